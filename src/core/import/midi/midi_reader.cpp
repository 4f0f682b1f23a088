#include "import/midi/midi_reader.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "base/text.h"
#include "import/import_error.h"
#include "io/utf8.h"

namespace plivora {

namespace {

[[noreturn]] void truncated() { throw ImportError("truncated", "unexpected end of file"); }
[[noreturn]] void notMidi() { throw ImportError("not-midi", "not a MIDI file"); }

constexpr int kPercussionChannel = 9;

// Big-endian reading; any byte beyond the data is "truncated". The position
// may lie past the end after a chunk that claims more than there is.
class Cursor {
public:
    explicit Cursor(ByteView bytes) : data_(bytes.data()), size_(bytes.size()) {}

    std::uint64_t pos() const { return pos_; }
    std::uint64_t size() const { return size_; }
    void seek(std::uint64_t pos) { pos_ = pos; }
    bool atEnd() const { return pos_ >= size_; }

    std::uint8_t byte() {
        if (pos_ >= size_) truncated();
        return data_[pos_++];
    }
    std::uint32_t u32() {
        const std::uint8_t* p = take(4);
        return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
    }
    // At most four bytes, even when the fourth still has its top bit set.
    std::uint32_t vlq() {
        std::uint32_t value = 0;
        for (int i = 0; i < 4; ++i) {
            std::uint8_t b = byte();
            value = (value << 7) | (b & 0x7F);
            if (!(b & 0x80)) break;
        }
        return value;
    }
    const std::uint8_t* take(std::uint64_t length) {
        if (pos_ > size_ || length > size_ - pos_) truncated();
        const std::uint8_t* p = data_ + pos_;
        pos_ += length;
        return p;
    }

private:
    const std::uint8_t* data_;
    std::uint64_t size_;
    std::uint64_t pos_ = 0;
};

// The sounding notes of one track: a first-in-first-out queue per (channel,
// pitch) of the notes' places in the output, kept in one pool so that no
// event allocates.
class OpenNotes {
public:
    struct Entry {
        std::size_t note = 0;
        std::uint32_t next = kNone;
    };

    OpenNotes() {
        head_.fill(kNone);
        tail_.fill(kNone);
    }

    void open(unsigned key, std::size_t note) {
        std::uint32_t slot = allocate();
        pool_[slot] = {note, kNone};
        if (head_[key] == kNone) {
            head_[key] = slot;
            if (!touched_[key]) {
                touched_[key] = true;
                order_.push_back(static_cast<std::uint16_t>(key));
            }
        } else {
            pool_[tail_[key]].next = slot;
        }
        tail_[key] = slot;
    }

    // The oldest open note of the key, if any, taken out of its queue.
    bool close(unsigned key, Entry& out) {
        std::uint32_t slot = head_[key];
        if (slot == kNone) return false;
        out = pool_[slot];
        head_[key] = out.next;
        if (head_[key] == kNone) tail_[key] = kNone;
        pool_[slot].next = free_;
        free_ = slot;
        return true;
    }

    // Closes every note still open, keys in the order they were first used,
    // and makes the table ready for the next track.
    template <class Emit>
    void drain(Emit emit) {
        for (std::uint16_t key : order_) {
            Entry e;
            while (close(key, e)) emit(key, e);
            touched_[key] = false;
        }
        order_.clear();
    }

private:
    static constexpr std::uint32_t kNone = UINT32_MAX;
    static constexpr unsigned kKeys = 16 * 128;

    std::uint32_t allocate() {
        if (free_ != kNone) {
            std::uint32_t slot = free_;
            free_ = pool_[slot].next;
            return slot;
        }
        pool_.emplace_back();
        return static_cast<std::uint32_t>(pool_.size() - 1);
    }

    std::vector<Entry> pool_;
    std::uint32_t free_ = kNone;
    std::array<std::uint32_t, kKeys> head_;
    std::array<std::uint32_t, kKeys> tail_;
    std::array<bool, kKeys> touched_{};
    std::vector<std::uint16_t> order_;
};

// Notes take their place in the output when they start, so that each track's
// notes come out in time order and only chords need sorting; the order in
// which they end decides between notes of one tick and pitch.
class MidiParser {
public:
    explicit MidiParser(ByteView bytes) : cursor_(bytes) {}

    MidiFile parse();

private:
    void readTrack(int index, std::uint64_t chunkEnd);
    void readMeta(std::int64_t time, MidiTrack& track);
    void close(std::size_t note, std::int64_t end) {
        MidiNote& n = out_.notes[note];
        n.dur = std::max<std::int64_t>(1, end - n.tick);
        closeOrder_[note] = closed_++;
    }
    void sortChords(std::size_t first);
    void mergeTracks();

    Cursor cursor_;
    OpenNotes open_;
    MidiFile out_;
    std::vector<std::uint32_t> closeOrder_;  // per note, while parsing
    std::uint32_t closed_ = 0;
    std::vector<std::size_t> trackStarts_;  // where each track's notes begin
};

MidiFile MidiParser::parse() {
    if (cursor_.size() < 14) notMidi();
    const std::uint8_t* magic = cursor_.take(14);
    if (std::memcmp(magic, "MThd", 4) != 0) notMidi();
    auto u16 = [&](int at) { return (unsigned{magic[at]} << 8) | magic[at + 1]; };
    std::uint64_t headerLength =
        (std::uint64_t{magic[4]} << 24) | (std::uint64_t{magic[5]} << 16) | (std::uint64_t{magic[6]} << 8) | magic[7];
    unsigned trackCount = u16(10);
    unsigned division = u16(12);
    if (division & 0x8000) throw ImportError("smpte", "SMPTE time division is not supported");
    if (division == 0) notMidi();
    out_.ppq = static_cast<int>(division);

    // A note that is switched off takes at least six bytes of events: room
    // for that many up front saves copying the list as it grows.
    out_.notes.reserve(cursor_.size() / 6);
    closeOrder_.reserve(cursor_.size() / 6);
    cursor_.seek(8 + headerLength);
    for (unsigned pass = 0; pass < trackCount && !cursor_.atEnd(); ++pass) {
        const std::uint8_t* id = cursor_.take(4);
        std::uint64_t length = cursor_.u32();
        std::uint64_t chunkEnd = cursor_.pos() + length;
        if (std::memcmp(id, "MTrk", 4) == 0) readTrack(static_cast<int>(pass), chunkEnd);
        cursor_.seek(chunkEnd);
    }
    mergeTracks();
    return std::move(out_);
}

void MidiParser::readTrack(int index, std::uint64_t chunkEnd) {
    MidiTrack track{index, "", 0};
    std::size_t firstNote = out_.notes.size();
    trackStarts_.push_back(firstNote);
    closed_ = 0;
    std::int64_t time = 0;
    std::uint8_t running = 0;
    while (cursor_.pos() < chunkEnd) {
        time += cursor_.vlq();
        if (time > kMaxMidiTick) notMidi();
        std::uint8_t b = cursor_.byte();
        if (b == 0xFF) {
            readMeta(time, track);
            continue;
        }
        if (b == 0xF0 || b == 0xF7) {
            cursor_.take(cursor_.vlq());
            continue;
        }
        std::uint8_t status = running;
        std::uint8_t first = b;
        if (b & 0x80) {
            running = status = b;
            first = cursor_.byte();
        }
        unsigned type = status >> 4;
        unsigned channel = status & 15;
        if (type == 0xC || type == 0xD) continue;
        std::uint8_t second = cursor_.byte();
        // Percussion notes never sound in an arrangement, and a "pitch" with
        // its top bit set is not a note at all.
        if ((type != 0x8 && type != 0x9) || channel == kPercussionChannel || first > 127) continue;
        unsigned key = channel << 7 | first;
        if (type == 0x9 && second > 0) {
            open_.open(key, out_.notes.size());
            out_.notes.push_back(
                {time, 0, static_cast<std::uint16_t>(index), static_cast<std::uint8_t>(channel), first, second});
            closeOrder_.push_back(0);
        } else {
            OpenNotes::Entry e;
            if (open_.close(key, e)) close(e.note, time);
        }
    }
    open_.drain([&](unsigned, const OpenNotes::Entry& e) { close(e.note, time); });
    track.noteCount = static_cast<int>(out_.notes.size() - firstNote);
    out_.tracks.push_back(std::move(track));
    sortChords(firstNote);
}

// Within the track's notes, already in time order: the notes of one tick by
// pitch, then by the order in which they ended.
void MidiParser::sortChords(std::size_t first) {
    std::vector<MidiNote>& notes = out_.notes;
    std::vector<std::pair<std::uint64_t, MidiNote>> group;
    for (std::size_t begin = first; begin < notes.size();) {
        std::size_t end = begin + 1;
        bool ordered = true;
        while (end < notes.size() && notes[end].tick == notes[begin].tick) {
            const MidiNote& a = notes[end - 1];
            const MidiNote& b = notes[end];
            ordered = ordered && (a.pitch < b.pitch || (a.pitch == b.pitch && closeOrder_[end - 1] < closeOrder_[end]));
            ++end;
        }
        if (!ordered) {
            group.clear();
            for (std::size_t i = begin; i < end; ++i)
                group.push_back({(std::uint64_t{notes[i].pitch} << 32) | closeOrder_[i], notes[i]});
            std::sort(group.begin(), group.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
            for (std::size_t i = begin; i < end; ++i) notes[i] = group[i - begin].second;
        }
        begin = end;
    }
}

// The tracks' sorted runs merged in one pass through a heap of their fronts;
// on equal tick and pitch the earlier track comes first.
void MidiParser::mergeTracks() {
    std::vector<MidiNote>& notes = out_.notes;
    struct Run {
        std::size_t pos, end;
    };
    std::vector<Run> heap;
    for (std::size_t i = 0; i < trackStarts_.size(); ++i) {
        std::size_t end = i + 1 < trackStarts_.size() ? trackStarts_[i + 1] : notes.size();
        if (trackStarts_[i] < end) heap.push_back({trackStarts_[i], end});
    }
    if (heap.size() < 2) return;
    // Runs start in track order, so the earlier run is the one whose notes lie earlier.
    auto after = [&](const Run& a, const Run& b) {
        const MidiNote& x = notes[a.pos];
        const MidiNote& y = notes[b.pos];
        if (x.tick != y.tick) return x.tick > y.tick;
        if (x.pitch != y.pitch) return x.pitch > y.pitch;
        return a.pos > b.pos;
    };
    std::make_heap(heap.begin(), heap.end(), after);
    std::vector<MidiNote> merged;
    merged.reserve(notes.size());
    // Take the front of the top run, then let the run sink to its place.
    while (!heap.empty()) {
        merged.push_back(notes[heap.front().pos]);
        if (++heap.front().pos == heap.front().end) {
            std::pop_heap(heap.begin(), heap.end(), after);
            heap.pop_back();
            continue;
        }
        std::size_t i = 0;
        while (true) {
            std::size_t child = 2 * i + 1;
            if (child >= heap.size()) break;
            if (child + 1 < heap.size() && after(heap[child], heap[child + 1])) ++child;
            if (!after(heap[i], heap[child])) break;
            std::swap(heap[i], heap[child]);
            i = child;
        }
    }
    notes.swap(merged);
}

void MidiParser::readMeta(std::int64_t time, MidiTrack& track) {
    std::uint8_t type = cursor_.byte();
    std::uint32_t length = cursor_.vlq();
    const std::uint8_t* data = cursor_.take(length);
    switch (type) {
        case 0x51:
            if (length == 3) {
                std::uint32_t micros = (std::uint32_t{data[0]} << 16) | (std::uint32_t{data[1]} << 8) | data[2];
                if (micros == 0) notMidi();
                out_.tempo.push_back({time, 60000000.0 / micros});
            }
            break;
        case 0x58:
            // A denominator beyond 2^30 cannot be represented and means nothing.
            if (length >= 2 && data[1] <= 30) out_.timeSignatures.push_back({time, data[0], 1 << data[1]});
            break;
        case 0x59:
            if (length >= 1) out_.keySignatures.push_back({time, static_cast<std::int8_t>(data[0])});
            break;
        case 0x03:
            if (track.name.empty()) {
                std::size_t kept = std::min<std::size_t>(length, kMaxMidiTrackNameBytes);
                track.name = std::string(trimText(decodeUtf8(ByteView(data, kept))));
            }
            break;
        default:
            break;
    }
}

// Sorted by tick; of several entries at one tick only the last one read stays.
template <class T>
void keepLastPerTick(std::vector<T>& list) {
    std::stable_sort(list.begin(), list.end(), [](const T& a, const T& b) { return a.tick < b.tick; });
    std::vector<T> kept;
    kept.reserve(list.size());
    for (const T& item : list) {
        if (!kept.empty() && kept.back().tick == item.tick)
            kept.back() = item;
        else
            kept.push_back(item);
    }
    list = std::move(kept);
}

}  // namespace

MidiFile readMidi(ByteView bytes) {
    MidiFile midi = MidiParser(bytes).parse();
    keepLastPerTick(midi.tempo);
    keepLastPerTick(midi.timeSignatures);
    keepLastPerTick(midi.keySignatures);
    for (const MidiTrack& track : midi.tracks) {
        if (!track.name.empty()) {
            midi.title = track.name;
            break;
        }
    }
    return midi;
}

ImportedScore midiToScore(const MidiFile& midi) {
    ImportedScore score;
    score.title = midi.title;
    score.ppq = kPpq;
    // The nearest whole tick at 960 per quarter, halves going up, exactly.
    const __int128 ppq = midi.ppq;
    auto convert = [&](std::int64_t tick) {
        return static_cast<Tick>((static_cast<__int128>(tick) * 2 * kPpq + ppq) / (2 * ppq));
    };

    for (const TempoPoint& t : midi.tempo) score.tempo.push_back({convert(t.tick), t.bpm});
    for (const TimeSignature& t : midi.timeSignatures) score.timeSignatures.push_back({convert(t.tick), t.num, t.den});
    std::vector<KeySignature> keys;
    for (const KeySignature& k : midi.keySignatures)
        if (std::optional<int> fifths = writtenFifths(k.fifths)) keys.push_back({convert(k.tick), *fifths});
    if (std::any_of(keys.begin(), keys.end(), [](const KeySignature& k) { return k.fifths != 0; }))
        score.keySignatures = std::move(keys);
    // A file finer than 960 per quarter can bring two entries onto one tick.
    keepLastPerTick(score.tempo);
    keepLastPerTick(score.timeSignatures);
    if (score.keySignatures) keepLastPerTick(*score.keySignatures);

    score.notes.reserve(midi.notes.size());
    for (const MidiNote& n : midi.notes) {
        ImportedNote note;
        note.tick = static_cast<double>(convert(n.tick));
        note.dur = static_cast<double>(std::max<Tick>(1, convert(n.dur)));
        note.pitch = n.pitch;
        note.source.track = n.track;
        note.source.channel = n.channel;
        score.notes.push_back(std::move(note));
    }
    // A file finer than 960 per quarter can also bring notes of different
    // ticks onto one, out of pitch order; the score's notes stay sorted.
    if (midi.ppq > kPpq) {
        std::stable_sort(score.notes.begin(), score.notes.end(), [](const ImportedNote& a, const ImportedNote& b) {
            return a.tick != b.tick ? a.tick < b.tick : a.pitch < b.pitch;
        });
    }
    for (const MidiTrack& track : midi.tracks) {
        if (track.noteCount == 0) continue;
        Source source;
        source.key = "track:" + std::to_string(track.index);
        source.name = track.name;
        source.track = track.index;
        score.sources.push_back(std::move(source));
    }
    return score;
}

}  // namespace plivora

/*
 * Notes live in a table of shared, immutable chunks beside a table of each chunk's first index.
 * The constructors and the updates hand a chunk table to build(), which derives the starts and the
 * size that lookups search. An update copies the pointer table, replaces the chunk it touches and
 * leaves the old list as it was. Editor does the same for many changes at once: it copies a chunk
 * on its first write, then gives up its table in finish().
 */
#include "project/note_list.h"

#include <algorithm>
#include <cassert>
#include <stdexcept>

namespace plivora {

namespace {

using ChunkPtr = std::shared_ptr<const NoteList::Chunk>;

// Chunks grow up to twice the nominal size before an insertion splits them.
constexpr std::size_t kMaxChunk = NoteList::kChunkSize * 2;

// Cuts the notes into runs of kChunkSize and moves them over: 150 notes give chunks of 64, 64 and
// 22. No notes give no chunks.
std::vector<ChunkPtr> chunked(std::vector<Note> notes) {
    std::vector<ChunkPtr> chunks;
    chunks.reserve(notes.size() / NoteList::kChunkSize + 1);
    for (std::size_t i = 0; i < notes.size(); i += NoteList::kChunkSize) {
        std::size_t end = std::min(notes.size(), i + NoteList::kChunkSize);
        chunks.push_back(std::make_shared<const NoteList::Chunk>(
            std::make_move_iterator(notes.begin() + static_cast<std::ptrdiff_t>(i)),
            std::make_move_iterator(notes.begin() + static_cast<std::ptrdiff_t>(end))));
    }
    return chunks;
}

}  // namespace

NoteList::NoteList() : rep_(build({})) {}

NoteList::NoteList(std::vector<Note> notes) : rep_(build(chunked(std::move(notes)))) {}

// Skips empty chunks so that the starts strictly increase, which the binary search in locate()
// relies on. Chunks of 64, 0 and 22 notes give starts 0 and 64 and size 86.
std::shared_ptr<const NoteList::Rep> NoteList::build(ChunkTable chunks) {
    auto rep = std::make_shared<Rep>();
    rep->chunks.reserve(chunks.size());
    rep->starts.reserve(chunks.size());
    for (auto& chunk : chunks) {
        if (chunk->empty()) continue;
        rep->starts.push_back(rep->size);
        rep->size += chunk->size();
        rep->chunks.push_back(std::move(chunk));
    }
    return rep;
}

// Finds the first chunk that starts after i and steps back one. With starts 0, 64 and 128, i = 64
// finds the third and gives chunk 1, offset 0. The range check also rules out an empty table, and
// since the first start is 0 the subtraction cannot go below zero.
std::pair<std::size_t, std::size_t> NoteList::locate(std::size_t i) const {
    if (i >= rep_->size) throw std::out_of_range("note index out of range");
    auto it = std::upper_bound(rep_->starts.begin(), rep_->starts.end(), i);
    std::size_t chunk = static_cast<std::size_t>(it - rep_->starts.begin()) - 1;
    return {chunk, i - rep_->starts[chunk]};
}

const Note& NoteList::operator[](std::size_t i) const {
    auto [chunk, offset] = locate(i);
    return (*rep_->chunks[chunk])[offset];
}

std::vector<Note> NoteList::toVector() const {
    std::vector<Note> out;
    out.reserve(size());
    for (const auto& chunk : rep_->chunks) out.insert(out.end(), chunk->begin(), chunk->end());
    return out;
}

NoteList NoteList::set(std::size_t i, Note note) const {
    auto [chunk, offset] = locate(i);
    ChunkTable chunks = rep_->chunks;
    // Other lists may point to this chunk, so the note is replaced in a copy.
    auto copy = std::make_shared<Chunk>(*chunks[chunk]);
    (*copy)[offset] = std::move(note);
    chunks[chunk] = std::move(copy);
    return NoteList(build(std::move(chunks)));
}

NoteList NoteList::pushed(Note note) const { return inserted(size(), std::move(note)); }

// Inserts before note i; i equal to size() appends. The last chunk then grows up to kMaxChunk like
// the others, where Editor::push_back starts a new one at kChunkSize.
NoteList NoteList::inserted(std::size_t i, Note note) const {
    if (i > size()) throw std::out_of_range("note index out of range");
    ChunkTable chunks = rep_->chunks;
    if (chunks.empty()) {
        chunks.push_back(std::make_shared<const Chunk>(Chunk{std::move(note)}));
        return NoteList(build(std::move(chunks)));
    }
    std::size_t chunk;
    std::size_t offset;
    // locate() throws for size(), so the position after the last note is worked out here.
    if (i == size()) {
        chunk = chunks.size() - 1;
        offset = chunks[chunk]->size();
    } else {
        std::tie(chunk, offset) = locate(i);
    }
    auto copy = std::make_shared<Chunk>(*chunks[chunk]);
    copy->insert(copy->begin() + static_cast<std::ptrdiff_t>(offset), std::move(note));
    // A chunk that reaches 129 notes is split into 64 and 65, which leaves both room to grow.
    if (copy->size() > kMaxChunk) {
        auto tail = std::make_shared<Chunk>(
            std::make_move_iterator(copy->begin() + static_cast<std::ptrdiff_t>(copy->size() / 2)),
            std::make_move_iterator(copy->end()));
        // The tail has to be built before this: it takes the upper half out of the copy, and both
        // steps compute the split point from the same size.
        copy->resize(copy->size() / 2);
        chunks[chunk] = std::move(copy);
        chunks.insert(chunks.begin() + static_cast<std::ptrdiff_t>(chunk) + 1, std::move(tail));
    } else {
        chunks[chunk] = std::move(copy);
    }
    return NoteList(build(std::move(chunks)));
}

// Small neighbouring chunks are not merged, so repeated erasing can leave many short ones.
NoteList NoteList::erased(std::size_t i) const {
    auto [chunk, offset] = locate(i);
    ChunkTable chunks = rep_->chunks;
    auto copy = std::make_shared<Chunk>(*chunks[chunk]);
    copy->erase(copy->begin() + static_cast<std::ptrdiff_t>(offset));
    chunks[chunk] = std::move(copy);  // an emptied chunk is dropped by build()
    return NoteList(build(std::move(chunks)));
}

// In a chunk that loses notes the predicate runs twice on some of them, so it must give the same
// answer each time.
NoteList NoteList::removedIf(const std::function<bool(const Note&)>& remove) const {
    ChunkTable chunks;
    chunks.reserve(rep_->chunks.size());
    bool changed = false;
    for (const auto& chunk : rep_->chunks) {
        if (std::none_of(chunk->begin(), chunk->end(), remove)) {
            chunks.push_back(chunk);
            continue;
        }
        changed = true;
        auto kept = std::make_shared<Chunk>();
        for (const Note& note : *chunk)
            if (!remove(note)) kept->push_back(note);
        chunks.push_back(std::move(kept));
    }
    // Keeps the same storage when nothing matched, so comparing the result with this list ends at
    // the pointer test.
    if (!changed) return *this;
    return NoteList(build(std::move(chunks)));
}

// Equal notes in separately copied chunks give false, and so does an index beyond either list.
bool NoteList::sharesStorageAt(const NoteList& other, std::size_t i) const {
    if (i >= size() || i >= other.size()) return false;
    return &(*this)[i] == &other[i];
}

// Walks note by note because equal lists may be cut into chunks at different places. The sizes are
// equal by then, so testing one iterator against its end is enough.
bool operator==(const NoteList& a, const NoteList& b) {
    if (a.rep_ == b.rep_) return true;
    if (a.size() != b.size()) return false;
    auto ia = a.begin();
    auto ib = b.begin();
    for (; ia != a.end(); ++ia, ++ib)
        if (!(&*ia == &*ib || *ia == *ib)) return false;
    return true;
}

// ---------------------------------------------------------------- Editor

NoteList::Editor::Editor(const NoteList& list)
    : chunks_(list.rep_->chunks),
      owned_(list.rep_->chunks.size(), false),
      starts_(list.rep_->starts),
      size_(list.rep_->size) {}

// Moves cursor_ even when called through the const operator[], so two threads must not read one
// editor at the same time.
std::pair<std::size_t, std::size_t> NoteList::Editor::locate(std::size_t i) const {
    if (i >= size_) throw std::out_of_range("note index out of range");
    // Editors mostly walk the notes in order: the chunk of the last note, or
    // the one after it, holds this one.
    auto holds = [&](std::size_t c) {
        // The last chunk has no following start to compare with; the range check above already
        // bounds i there.
        return c < starts_.size() && starts_[c] <= i && (c + 1 == starts_.size() || i < starts_[c + 1]);
    };
    if (!holds(cursor_)) {
        if (holds(cursor_ + 1)) {
            ++cursor_;
        } else {
            auto it = std::upper_bound(starts_.begin(), starts_.end(), i);
            cursor_ = static_cast<std::size_t>(it - starts_.begin()) - 1;
        }
    }
    return {cursor_, i - starts_[cursor_]};
}

const Note& NoteList::Editor::operator[](std::size_t i) const {
    auto [chunk, offset] = locate(i);
    return (*chunks_[chunk])[offset];
}

// Copies the chunk on the first write only; later writes find it owned. Don't keep the reference
// across push_back(), which may reallocate the last chunk, or across finish(), after which the
// chunk belongs to the resulting list.
Note& NoteList::Editor::mut(std::size_t i) {
    auto [chunk, offset] = locate(i);
    if (!owned_[chunk]) {
        chunks_[chunk] = std::make_shared<Chunk>(*chunks_[chunk]);
        owned_[chunk] = true;
    }
    // The chunk was created (non-const) by this editor and nobody else holds it yet.
    return const_cast<Chunk&>(*chunks_[chunk])[offset];
}

// The three tables grow together, and the new start is size_ before this note is counted. A last
// chunk that is shared and still has room is copied first.
void NoteList::Editor::push_back(Note note) {
    if (chunks_.empty() || chunks_.back()->size() >= kChunkSize) {
        auto chunk = std::make_shared<Chunk>();
        chunk->reserve(kChunkSize);
        chunks_.push_back(std::move(chunk));
        owned_.push_back(true);
        starts_.push_back(size_);
    } else if (!owned_.back()) {
        chunks_.back() = std::make_shared<Chunk>(*chunks_.back());
        owned_.back() = true;
    }
    const_cast<Chunk&>(*chunks_.back()).push_back(std::move(note));
    ++size_;
}

// build() derives the starts again from the chunks. Clearing owned_ matters as much as clearing
// chunks_: the result now holds those chunks, and the editor must not write to them. The editor is
// left empty and can be filled again.
NoteList NoteList::Editor::finish() {
    NoteList result(build(std::move(chunks_)));
    chunks_.clear();
    owned_.clear();
    starts_.clear();
    size_ = 0;
    return result;
}

}  // namespace plivora

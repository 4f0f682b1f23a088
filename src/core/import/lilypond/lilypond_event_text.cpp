/*
 * Parses tab-separated event text from LilyPond into events and picks the first score that has a
 * playable note. firstScoreWithNotes walks the text line by line, and parseLine cuts each line
 * into a moment, a kind and its values, which stay text until they are needed. The small
 * converters turn such values into integers, reals, ticks or trimmed text, and give nothing or 0
 * for a number they cannot read. ImportError is thrown only for text or scores over the size
 * limits.
 */
#include "import/lilypond/lilypond_event_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "base/text.h"
#include "import/import_error.h"
#include "io/utf8.h"

namespace plivora {

namespace {

std::string_view stripCarriageReturn(std::string_view line) {
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    return line;
}

bool isBlank(std::string_view line) {
    for (char c : line)
        if (c != ' ' && c != '\t' && c != '\r' && c != '\v' && c != '\f') return false;
    return true;
}

// Splits at tabs; the first field is the moment, the second the kind.
LilyPondEvent parseLine(std::string_view line) {
    LilyPondEvent event;
    std::vector<std::string_view> fields;
    std::size_t start = 0;
    // Two more than the values allowed, for the moment and the kind; fields beyond that are
    // dropped.
    while (fields.size() < kMaxLilyPondValues + 2) {
        std::size_t tab = line.find('\t', start);
        fields.push_back(line.substr(start, tab == std::string_view::npos ? std::string_view::npos : tab - start));
        if (tab == std::string_view::npos) break;
        start = tab + 1;
    }
    std::string_view moment = fields[0];
    std::size_t blank = moment.find(' ');
    // A moment "3/4 -1/8" gives main 2880 and grace -480. Main is held at 0 or above, while grace
    // may be negative.
    event.main = std::clamp<Tick>(lilypondTicks(moment.substr(0, blank)), 0, kMaxLilyPondTick);
    event.grace = blank == std::string_view::npos ? 0 : lilypondTicks(moment.substr(blank + 1));
    if (fields.size() > 1) event.kind = fields[1];
    if (fields.size() > 2) event.args.assign(fields.begin() + 2, fields.end());
    return event;
}

}  // namespace

std::optional<long long> lilypondInteger(std::string_view value) {
    long long n = 0;
    // from_chars does not accept a leading plus.
    if (!value.empty() && value.front() == '+') value.remove_prefix(1);
    auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), n);
    // from_chars stops at the first character it cannot use, so the end is compared as well: "12a"
    // is refused, not read as 12.
    if (error != std::errc() || end != value.data() + value.size() || value.empty()) return std::nullopt;
    return n;
}

std::optional<double> lilypondReal(std::string_view value) {
    double x = 0;
    if (!value.empty() && value.front() == '+') value.remove_prefix(1);
    auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), x);
    if (error != std::errc() || end != value.data() + value.size() || value.empty() || !std::isfinite(x))
        return std::nullopt;
    return x;
}

Tick lilypondTicks(std::string_view fraction) {
    std::size_t slash = fraction.find('/');
    if (slash == std::string_view::npos) return 0;
    std::optional<double> n = lilypondReal(fraction.substr(0, slash));
    std::optional<double> d = lilypondReal(fraction.substr(slash + 1));
    if (!n || !d || *d == 0) return 0;
    // A whole note is 3840 ticks, so 1/4 gives 960.
    double ticks = std::round(*n * 3840.0 / *d);
    if (!std::isfinite(ticks)) return 0;
    double bound = static_cast<double>(kMaxLilyPondTick);
    // Clamped while still a double, since casting a value outside Tick's range is undefined.
    return static_cast<Tick>(std::clamp(ticks, -bound, bound));
}

std::string lilypondText(std::string_view value) {
    // The four spare bytes let a character that straddles the limit arrive whole, so that the cut
    // below can drop it as a unit.
    std::string text(trimText(repairUtf8(value.substr(0, kMaxLilyPondTextBytes + 4))));
    if (text.size() > kMaxLilyPondTextBytes) {
        std::size_t cut = kMaxLilyPondTextBytes;
        while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;  // not inside a character
        text.resize(cut);
    }
    return text;
}

bool isPlayableNote(const LilyPondEvent& event) {
    if (event.kind != "note" || event.args.size() < 4) return false;
    std::optional<long long> pitch = lilypondInteger(event.args[2]);
    if (!pitch || *pitch < 0 || *pitch > 127) return false;
    return event.args.size() < 5 || event.args[4] != "paren";
}

std::vector<LilyPondEvent> firstScoreWithNotes(std::string_view text) {
    if (text.size() > kMaxLilyPondEventsBytes)
        throw ImportError(
            "too-large", "LilyPond wrote more than " + std::to_string(kMaxLilyPondEventsBytes >> 20) + " MB of events");
    std::vector<LilyPondEvent> group;
    bool hasNotes = false;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = stripCarriageReturn(text.substr(start, end - start));
        start = end + 1;
        if (isBlank(line)) continue;
        LilyPondEvent event = parseLine(line);
        if (event.kind == "score") {
            // A new score line closes the group once it holds a playable note; otherwise the group
            // is thrown away and collecting starts over with this line.
            if (hasNotes) return group;
            group.clear();
        }
        hasNotes = hasNotes || isPlayableNote(event);
        // The limit applies to the current group only, since a score without notes is cleared
        // before the next one.
        if (group.size() >= kMaxLilyPondScoreEvents)
            throw ImportError("too-large",
                              "the score has more than " + std::to_string(kMaxLilyPondScoreEvents) + " events");
        group.push_back(std::move(event));
    }
    if (!hasNotes) group.clear();
    return group;
}

}  // namespace plivora

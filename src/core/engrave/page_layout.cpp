/*
 * Breaks a score into systems and places them on pages. columnsFor turns the notation into one
 * column per distinct starting tick, with fixed and stretchable room; breakSystems fills systems
 * with those columns bar by bar; planPages justifies each system to the line, stacks them
 * downwards and starts new pages. Widths stay in staff spaces until planPages multiplies them by
 * the plan's space, and PlacedSystem keeps the resulting pixel positions, through which ticks and
 * x convert both ways. A relative spacing style takes its own branches, because its stretchable
 * room depends on the notes that share a system.
 */
#include "engrave/page_layout.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include "base/text.h"
#include "engrave/skyline.h"
#include "notation/key_spelling.h"

namespace plivora {

namespace {

constexpr double kTicksOutside = 0.05;  // pixels per tick before the first column and after the end

// Heads with an accidental in the fullest segment that starts at `tick`, at most 3.
int accidentalsAt(const Notation& n, Tick tick) {
    // Segments are compared, not added up: two accidentals in one and three in another give 3, and
    // so does a single chord with five. The binary search needs each voice sorted by tick.
    int most = 0;
    for (Hand hand : kHands) {
        for (const std::vector<NoteSegment>* voice : n.voicesOf(hand)) {
            const auto& segs = *voice;
            auto it = std::lower_bound(segs.begin(), segs.end(), tick,
                                       [](const NoteSegment& s, Tick t) { return s.tick < t; });
            for (; it != segs.end() && it->tick == tick; ++it) {
                int count = static_cast<int>(std::count_if(it->heads.begin(), it->heads.end(),
                                                           [](const NoteHead& h) { return h.accidental.has_value(); }));
                most = std::max(most, std::min(3, count));
            }
        }
    }
    return most;
}

bool arpeggioAt(const Notation& n, Tick tick) {
    for (Hand hand : kHands)
        for (const std::vector<NoteSegment>* voice : n.voicesOf(hand)) {
            auto it = std::lower_bound(voice->begin(), voice->end(), tick,
                                       [](const NoteSegment& s, Tick t) { return s.tick < t; });
            if (it != voice->end() && it->tick == tick && it->arpeggio) return true;
        }
    return false;
}

bool graceAt(const Notation& n, Tick tick) {
    for (Hand hand : kHands) {
        const auto& groups = n.gracesOf(hand);
        auto it = std::lower_bound(groups.begin(), groups.end(), tick,
                                   [](const GraceGroup& g, Tick t) { return g.tick < t; });
        if (it != groups.end() && it->tick == tick) return true;
    }
    return false;
}

// A chord label's width in spaces, by its letters at the label size.
double labelWidth(const std::string& text) {
    double letters = 0;
    // Continuation bytes have the form 10xxxxxx and are not counted, so a three-byte sharp sign
    // between two ASCII letters makes three letters, 2.55 spaces wide.
    for (unsigned char c : text) letters += (c & 0xC0) != 0x80;  // one per UTF-8 character
    return 0.85 * letters;
}

// Chord labels of one hand must not run into each other: the columns from a
// label to the next one of its hand get at least the label's width.
void makeRoomForLabels(const Notation& n, const SpacingStyle& style, std::vector<SpacingColumn>& columns) {
    auto at = [&](Tick t) {
        return std::lower_bound(columns.begin(), columns.end(), t,
                                [](const SpacingColumn& c, Tick v) { return c.tick < v; });
    };
    for (Hand hand : kHands) {
        std::vector<const Label*> labels;
        for (const Label& l : n.labels)
            if (l.hand == hand) labels.push_back(&l);
        std::stable_sort(labels.begin(), labels.end(),
                         [](const Label* a, const Label* b) { return a->tick < b->tick; });
        for (std::size_t i = 0; i + 1 < labels.size(); ++i) {
            auto from = at(labels[i]->tick), to = at(labels[i + 1]->tick);
            // Labels on the same column have no column between them to widen. Past this test `to`
            // lies after `from`, so std::prev(to) below is valid.
            if (from == to) continue;
            double room = 0;
            // The stretchable room is not known until the systems are broken, so style.shortest
            // stands in for it in each column.
            for (auto c = from; c != to; ++c) room += c->fixed + style.shortest;
            double needed = labelWidth(labels[i]->text) + 0.8;
            // The shortfall goes to the last column before the next label. With a column of 1.15
            // and a shortest of 0.8, a three-letter label over a single column needs 2.55 + 0.8 =
            // 3.35, has 1.95 and adds 1.4.
            if (needed > room) std::prev(to)->fixed += needed - room;
        }
    }
}

}  // namespace

SpacingStyle spacingStyle(PrintLayout layout) {
    SpacingStyle style;
    // The screen layout keeps SpacingStyle's own defaults; the values below, and the relative
    // branches they switch on, are for the other layout.
    if (layout == PrintLayout::Screen) return style;
    style.column = 1.15;
    style.barline = 1.2;
    style.accidental = 1.0;
    style.grace = 1.8;
    style.hint = 2.0;
    style.relative = true;
    style.shortest = 0.8;
    style.doubling = 0.95;
    style.clefs = 3.4 + kBraceSpaces;
    style.afterKey = 0.7;
    style.timeSignature = 2.4;
    return style;
}

// Each column reaches from its tick to the next one, or to the last bar's end. Segments starting
// at or after that end get no column, and a piece without bars gets none at all. The result is
// sorted by tick without duplicates, which the binary searches in makeRoomForLabels and
// PlacedSystem::x need.
std::vector<SpacingColumn> columnsFor(const Notation& n, const SpacingStyle& style) {
    if (n.bars.empty()) return {};
    const Tick end = n.bars.back().end;
    std::vector<Tick> ticks;
    for (const Bar& bar : n.bars) ticks.push_back(bar.tick);
    for (Hand hand : kHands)
        for (const std::vector<NoteSegment>* voice : n.voicesOf(hand))
            for (const NoteSegment& seg : *voice)
                if (seg.tick < end) ticks.push_back(seg.tick);
    std::sort(ticks.begin(), ticks.end());
    ticks.erase(std::unique(ticks.begin(), ticks.end()), ticks.end());
    std::vector<Tick> hints;
    for (const Hint& h : n.hints) hints.push_back(h.tick);
    std::sort(hints.begin(), hints.end());

    std::vector<SpacingColumn> columns;
    columns.reserve(ticks.size());
    for (std::size_t i = 0; i < ticks.size(); ++i) {
        // Whatever stands left of the next tick's heads, such as a barline, signature change,
        // accidentals, graces or a hint, needs its room in this column. That is why the tests
        // below ask about `next` and not about the column's own tick.
        Tick next = i + 1 < ticks.size() ? ticks[i + 1] : end;
        SpacingColumn column{ticks[i], style.column, 0, next - ticks[i]};
        auto bar =
            std::lower_bound(n.bars.begin(), n.bars.end(), next, [](const Bar& b, Tick t) { return b.tick < t; });
        bool startsBar = bar != n.bars.end() && bar->tick == next;
        if (startsBar || next == end) column.fixed += style.barline;
        if (startsBar)
            if (auto change = signatureChangeAt(n, static_cast<std::size_t>(bar - n.bars.begin())))
                column.fixed += change->width;
        column.fixed += style.accidental * accidentalsAt(n, next);
        if (graceAt(n, next)) column.fixed += style.grace;
        if (arpeggioAt(n, next)) column.fixed += style.arpeggio;
        if (std::binary_search(hints.begin(), hints.end(), next)) column.fixed += style.hint;
        // The logarithm gives long notes more room, but far less than in proportion: a sixteenth
        // gets log2(2) = 1 times the factor, a quarter log2(5), about 2.3, and a whole note
        // log2(17), about 4.1. A relative style leaves flex at 0 here, and breakSystems fills it
        // in.
        if (!style.relative)
            column.flex = style.logFactor * std::log2(1 + 4 * static_cast<double>(column.length) / n.ppq);
        columns.push_back(column);
    }
    if (style.relative) makeRoomForLabels(n, style, columns);
    return columns;
}

namespace {

// A relative style's durations count from a 32nd up.
double lengthFor(const Notation& n, Tick length) { return std::max(static_cast<double>(length), n.ppq / 8.0); }

// The duration that sets a system's scale: the shortest that is common in it
// (a few stray short notes do not spread out the whole line), at most a quarter.
double commonShortest(const Notation& n, std::vector<SpacingColumn>::const_iterator from,
                      std::vector<SpacingColumn>::const_iterator to) {
    std::vector<double> lengths;
    for (auto c = from; c != to; ++c) lengths.push_back(lengthFor(n, c->length));
    if (lengths.empty()) return n.ppq;
    // The value a sixth of the way up the sorted lengths: with 12 columns it is index 2, so two
    // shorter ones are passed over, while with fewer than six it is simply the shortest.
    auto at = lengths.begin() + static_cast<std::ptrdiff_t>(lengths.size() / 6);
    std::nth_element(lengths.begin(), at, lengths.end());
    return std::min(*at, static_cast<double>(n.ppq));
}

// A column of the scale's length gets style.shortest and each doubling adds style.doubling. With
// 0.8 and 0.95 and an eighth as the scale, a quarter gets 1.75, a half 2.7 and a sixteenth 0.4.
// Both formulas give style.shortest at l == scale, so there is no jump between them.
double relativeFlex(const Notation& n, const SpacingStyle& style, Tick length, double scale) {
    double l = lengthFor(n, length);
    if (l < scale) return style.shortest * l / scale;  // rarer shorter notes take less
    return style.shortest + style.doubling * std::log2(l / scale);
}

double naturalWidth(const Notation& n, std::vector<SpacingColumn>::const_iterator from,
                    std::vector<SpacingColumn>::const_iterator to, const SpacingStyle& style) {
    double width = 0;
    // The scale is worked out anew for the range given, so a bar of short notes joining a system
    // can change the width of the bars already in it. Widths of separate ranges therefore cannot
    // be added up for a relative style.
    const double scale = style.relative ? commonShortest(n, from, to) : 0;
    for (auto c = from; c != to; ++c)
        width += c->fixed + (style.relative ? relativeFlex(n, style, c->length, scale) : c->flex);
    return width;
}

// The header of a system starting at bar `index`: the key in force there on
// every system, the time signature on the first and where the metre changes.
void setHeader(const Notation& n, std::size_t index, const SpacingStyle& style, System& system) {
    if (!style.relative) {
        system.header = headerWidth(n, 1);
        system.timeSignature = true;
        return;
    }
    // Flats count as negative fifths, hence the absolute value.
    int signs = std::min(7, std::abs(fifthsAt(n.keys, n.fifths, n.bars[index].tick)));
    // The test for index 0 must come first, since index - 1 would wrap round there.
    system.timeSignature = index == 0 || writtenMetre(n, index - 1) != writtenMetre(n, index);
    system.header =
        style.clefs + style.keySign * signs + style.afterKey + (system.timeSignature ? style.timeSignature : 0);
}

}  // namespace

// Fills systems greedily: a bar joins the current system while the natural width of all its
// columns, the new bar's included, fits the line. A bar that does not fit opens a new system and
// stays whole there even if its natural width is too great, since planPages can compress the
// stretchable room. Only a bar whose fixed room passes the line is split. The columns must be
// sorted, as `column` only moves forward through them.
std::vector<System> breakSystems(const Notation& n, const std::vector<SpacingColumn>& columns, double line,
                                 const SpacingStyle& style) {
    std::vector<System> systems;
    double available = 0;
    auto systemStart = columns.begin();  // the current system's first column
    auto startSystem = [&](std::size_t bar, Tick from, bool continued) {
        // The system starts out empty, with its end at its start; `to` moves on as bars or parts
        // of bars are added.
        systems.push_back({from, from, {}});
        setHeader(n, bar, style, systems.back());
        if (continued && style.relative) {
            // The rest of a split bar: no metre to show again.
            systems.back().header -= systems.back().timeSignature ? style.timeSignature : 0;
            systems.back().timeSignature = false;
        }
        available = line - systems.back().header - kLeadInSpaces;
    };
    auto column = columns.begin();
    for (std::size_t b = 0; b < n.bars.size(); ++b) {
        const Bar& bar = n.bars[b];
        auto first = column;
        while (column != columns.end() && column->tick < bar.end) ++column;
        if (systems.empty() || naturalWidth(n, systemStart, column, style) > available) {
            startSystem(b, bar.tick, false);
            systemStart = first;
            double fixed = 0;
            for (auto c = first; c != column; ++c) fixed += c->fixed;
            // A bar whose fixed room alone passes the line is split, at a beat
            // where it can be, into systems of their own.
            if (fixed > available) {
                // In ticks: with 480 ticks to the quarter, a denominator of 8 gives 240. The lower
                // bounds of 1 keep the division and the remainder below from having a zero
                // divisor.
                const Tick beat = std::max<Tick>(1, 4 * static_cast<Tick>(n.ppq) / std::max(1, bar.den));
                auto chunk = first;
                while (chunk != column) {
                    double room = 0;
                    auto end = chunk, lastBeat = chunk;
                    // The first column is taken whether it fits or not, so every pass moves on and
                    // the loop ends. The later ones must leave space for the barline's room added
                    // at the break.
                    while (end != column && (end == chunk || room + end->fixed + style.barline <= available)) {
                        if (end != chunk && (end->tick - bar.tick) % beat == 0) lastBeat = end;
                        room += end->fixed;
                        ++end;
                    }
                    // Falls back to the last beat that was passed. With a beat of 480 and columns
                    // every 240 ticks, a run that stops at 1200 breaks at 960 instead; without a
                    // beat after the chunk's start, it breaks where the room ran out.
                    if (end != column && lastBeat != chunk) end = lastBeat;
                    // The first chunk uses the system opened for the bar above; only the later
                    // ones open their own.
                    if (chunk != first) startSystem(b, chunk->tick, true);
                    systems.back().gaps.insert(systems.back().gaps.end(), chunk, end);
                    systems.back().to = end == column ? bar.end : end->tick;
                    // Room before the system's end, as before a barline.
                    if (end != column) systems.back().gaps.back().fixed += style.barline;
                    // After the last chunk this is where the current system starts, so the next
                    // bar is measured together with the rest of the split bar and may join it.
                    systemStart = chunk;
                    chunk = end;
                }
                // The chunks have already stored the bar's columns and end; falling through would
                // add them a second time.
                continue;
            }
        }
        systems.back().to = bar.end;
        systems.back().gaps.insert(systems.back().gaps.end(), first, column);
    }
    if (style.relative) {
        for (System& system : systems) {
            // Now that each system's columns are settled, their stretchable room is worked out
            // from the scale of that system alone.
            double scale = commonShortest(n, system.gaps.begin(), system.gaps.end());
            for (SpacingColumn& c : system.gaps) c.flex = relativeFlex(n, style, c.length, scale);
        }
    }
    return systems;
}

// Needs one more entry in xs than there are columns, the last being the system's end. Between
// columns time runs linearly: with columns at 480 and 960 standing at 100 and 160 pixels, tick 600
// lies at 100 + 60 * 120 / 480 = 115. Outside the system a fixed slope carries on, so carried-over
// ticks still get a position.
double PlacedSystem::x(double t) const {
    const auto& gaps = system.gaps;
    if (gaps.empty()) return xs.empty() ? 0 : xs.front() + (t - static_cast<double>(system.from)) * kTicksOutside;
    if (t <= static_cast<double>(gaps.front().tick))
        return xs.front() - (static_cast<double>(gaps.front().tick) - t) * kTicksOutside;
    if (t >= static_cast<double>(system.to)) return xs.back() + (t - static_cast<double>(system.to)) * kTicksOutside;
    auto it = std::upper_bound(gaps.begin(), gaps.end(), t,
                               [](double v, const SpacingColumn& c) { return v < static_cast<double>(c.tick); });
    // The early returns leave t after the first column's tick, so upper_bound cannot return
    // begin() and the subtraction does not wrap.
    std::size_t i = static_cast<std::size_t>(it - gaps.begin()) - 1;
    double t0 = static_cast<double>(gaps[i].tick);
    double t1 = i + 1 < gaps.size() ? static_cast<double>(gaps[i + 1].tick) : static_cast<double>(system.to);
    return xs[i] + (xs[i + 1] - xs[i]) * (t - t0) / std::max(1.0, t1 - t0);
}

// The inverse of x(), with the same slope outside the system; a change to one has to be made in
// the other too, or a position and its tick no longer match.
double PlacedSystem::tick(double px) const {
    const auto& gaps = system.gaps;
    if (gaps.empty() || xs.size() < 2)
        return static_cast<double>(system.from) + (px - (xs.empty() ? 0 : xs.front())) / kTicksOutside;
    if (px <= xs.front()) return static_cast<double>(gaps.front().tick) - (xs.front() - px) / kTicksOutside;
    if (px >= xs.back()) return static_cast<double>(system.to) + (px - xs.back()) / kTicksOutside;
    auto it = std::upper_bound(xs.begin(), xs.end(), px);
    std::size_t i = static_cast<std::size_t>(it - xs.begin()) - 1;
    double t0 = static_cast<double>(gaps[i].tick);
    double t1 = i + 1 < gaps.size() ? static_cast<double>(gaps[i + 1].tick) : static_cast<double>(system.to);
    double span = xs[i + 1] - xs[i];
    return span > 0 ? t0 + (t1 - t0) * (px - xs[i]) / span : t0;
}

namespace {

// The copyright takes a second line only above the first page's last system.
std::vector<std::string> copyrightLines(const PagePlan& plan, const ScoreHeader& header) {
    if (!header.copyright) return {};
    std::vector<std::string> lines = printedLines(*header.copyright, 2);
    // The lowest edge of the first page's systems. It rests on their final tops, so the systems
    // must have been spread over the page before this is called.
    double bottom = kPageMargin;
    for (const PlacedSystem& s : plan.systems)
        if (s.page == 0) bottom = std::max(bottom, s.top + s.height);
    const double topOfUpperLine = kCopyrightBaseline - kCopyrightLineStep - kCopyrightSize;
    if (lines.size() == 2 && bottom > topOfUpperLine) lines = {lines[0] + " " + lines[1]};
    return lines;
}

}  // namespace

// Splits at either line-break character and drops blank lines, so the empty piece inside "\r\n"
// vanishes. Lines past `most` are joined to the last one with a space: "a\r\nb\nc" with a limit of
// 2 gives "a" and "b c". A limit of 0 means no limit.
std::vector<std::string> printedLines(std::string_view text, std::size_t most) {
    std::vector<std::string> lines;
    while (!text.empty()) {
        std::size_t br = text.find_first_of("\r\n");
        std::string_view line = trimText(text.substr(0, br));
        text = br == std::string_view::npos ? std::string_view() : text.substr(br + 1);
        if (line.empty()) continue;
        if (most > 0 && lines.size() == most)
            lines.back().append(" ").append(line);
        else
            lines.emplace_back(line);
    }
    return lines;
}

double pageSpaceFor(const PrintSettings& settings) {
    double mm = std::clamp(settings.staffSizeMm, PrintSettings::kMinStaffSizeMm, PrintSettings::kMaxStaffSizeMm);
    // Only NaN differs from itself, and clamping does not remove it; it would otherwise spread
    // into every position on the page.
    if (!(mm == mm)) mm = PrintSettings::kDefaultStaffSizeMm;
    // A staff is four spaces high; the rest converts millimetres to inches and then to pixels at
    // 300 to the inch. A 7 mm staff gives a space of about 20.7 pixels.
    return mm / 4 / 25.4 * 300;
}

PagePlan planPages(const Notation& n, const ScoreHeader& header, const PrintSettings& settings) {
    PagePlan plan;
    plan.layout = settings.layout;
    plan.space = settings.layout == PrintLayout::Screen ? kPageSpace : pageSpaceFor(settings);
    const double space = plan.space;
    const SpacingStyle style = spacingStyle(settings.layout);
    const EngravingStyle& st = kEngravingStyle;
    const StackedMarks marks{settings.fingers, settings.buttonRows};
    const double line = (kPageWidth - 2 * kPageMargin) / space;
    const double pageBottom = kPageHeight - kPageMargin;
    std::vector<System> systems = breakSystems(n, columnsFor(n, style), line, style);
    int page = 0;
    // Only the first page starts this far down, below the score's header; later pages start at the
    // margin.
    double cursor = kPageMargin + 260 + (header.subtitle ? 70 : 0);
    bool pageEmpty = true;
    std::optional<Skyline> previous;  // the outline of the system above on the page
    for (std::size_t i = 0; i < systems.size(); ++i) {
        PlacedSystem placed;
        double fixed = 0, flex = 0;
        for (const SpacingColumn& c : systems[i].gaps) {
            fixed += c.fixed;
            flex += c.flex;
        }
        const double available = line - systems[i].header - kLeadInSpaces;
        // Full systems are justified; a bar wider than the line is compressed
        // to it, down to its fixed room.
        double stretch = flex > 0 ? std::max(0.0, (available - fixed) / flex) : 1;
        // Without this cap a short last system would be pulled out to the full line. For a system
        // with fixed 20 and flex 30 on 80 spaces, the stretch above is 2; on 44 spaces it is 0.8.
        if (i + 1 == systems.size()) stretch = std::min(stretch, kLastSystemStretch);
        if (fixed + flex <= available) stretch = std::max(1.0, stretch);
        double x = kPageMargin + (systems[i].header + kLeadInSpaces) * space;
        placed.xs.reserve(systems[i].gaps.size() + 1);
        for (const SpacingColumn& c : systems[i].gaps) {
            placed.xs.push_back(x);
            x += (c.fixed + c.flex * stretch) * space;
        }
        // One entry past the columns, for the system's end. In a fully justified system it falls
        // on the right margin.
        placed.xs.push_back(x);
        // systems[i] is moved from here on; its columns and ticks must be read through
        // placed.system.
        placed.system = std::move(systems[i]);
        placed.stretch = stretch;
        if (!style.relative) {
            placed.extents = verticalExtents(n, {placed.system.from, placed.system.to}, kPageMinimums, marks);
            placed.height = totalHeight(placed.extents) * space;
            // A system taller than a page still gets a page of its own rather than none.
            if (cursor + placed.height > pageBottom && !pageEmpty) {
                ++page;
                cursor = kPageMargin;
            }
            placed.top = cursor;
            // In this branch the cursor is the top edge of the next system; in the other it is the
            // bottom line of the system just placed.
            cursor += placed.height + kSystemGapSpaces * space;
        } else {
            // Engraved: each system as close to the one above as their outlines let them.
            Skyline sky = systemSkyline(n, placed, kPageMargin, kPageWidth - kPageMargin, space, marks, st);
            placed.extents = extentsOf(sky, st);
            placed.height = totalHeight(placed.extents) * space;
            // From the top line to the system's lower edge: two staves of four spaces each, the
            // gap between them and the room below.
            const double below = (8 + placed.extents.gap + placed.extents.below) * space;
            double topLine = 0;
            if (!pageEmpty) {
                // `previous` holds a value here, because an engraved page stops being empty only
                // after a system's outline was stored.
                topLine = cursor + systemDistance(*previous, sky, st) * space;
                if (topLine + below > pageBottom) {
                    ++page;
                    cursor = kPageMargin;
                    pageEmpty = true;
                }
            }
            // The first system on a page has no outline above it, so its upper edge, not its top
            // line, goes to the cursor. This also replaces the position worked out for the page
            // that was full.
            if (pageEmpty) topLine = cursor + placed.extents.above * space;
            placed.top = topLine - placed.extents.above * space;
            cursor = topLine + (8 + placed.extents.gap) * space;  // the bottom line
            previous = std::move(sky);
        }
        placed.page = page;
        pageEmpty = false;
        plan.systems.push_back(std::move(placed));
    }
    plan.pages = page + 1;
    if (style.relative) {
        // Every page but the last spreads its leftover room evenly between its systems.
        std::size_t first = 0;
        while (first < plan.systems.size()) {
            std::size_t end = first;
            while (end < plan.systems.size() && plan.systems[end].page == plan.systems[first].page) ++end;
            // `end` short of the list means another page follows. A lone system has no distance to
            // widen, and end - first - 1 would be a zero divisor.
            if (end < plan.systems.size() && end - first > 1) {
                const PlacedSystem& last = plan.systems[end - 1];
                const double leftover = pageBottom - (last.top + last.height);
                const double step =
                    std::clamp(leftover / static_cast<double>(end - first - 1), 0.0, st.maxSystemSpread * space);
                // The first system stays put and the last moves furthest: 90 pixels left over
                // among four systems give a step of 30 and shifts of 0, 30, 60 and 90, if the cap
                // allows it.
                for (std::size_t k = first; k < end; ++k) plan.systems[k].top += step * static_cast<double>(k - first);
            }
            first = end;
        }
    }
    plan.copyright = copyrightLines(plan, header);
    return plan;
}

ScoreRect printedRect(const PlacedSystem& placed) {
    return {kPageMargin, placed.top, kPageWidth - 2 * kPageMargin, placed.height};
}

// The two conversion functions hold a reference to `placed`, not a copy. The options may be used
// only while that system exists at the same address, so the plan's list of systems must not be
// changed or destroyed before drawing is done.
RenderOptions printedSystemOptions(const PagePlan& plan, const PlacedSystem& placed, const PrintSettings& settings) {
    RenderOptions options;
    options.palette = PaletteName::Print;
    options.from = placed.system.from;
    options.until = placed.system.to;
    SystemLayout layout{plan.space,
                        placed.extents.above,
                        placed.extents.gap,
                        placed.extents.dynamics,
                        [&placed](double t) { return placed.x(t); },
                        [&placed](double x) { return placed.tick(x); }};
    layout.engraved = plan.layout == PrintLayout::Engraved;
    layout.header = placed.system.header;
    layout.timeSignature = placed.system.timeSignature;
    // The bar number setting counts for the engraved layout only; the other one numbers every bar.
    layout.everyBarNumber = !layout.engraved || settings.barNumbers == BarNumbering::EveryBar;
    layout.fingers = settings.fingers;
    layout.buttonRows = settings.buttonRows;
    options.layout = std::move(layout);
    return options;
}

}  // namespace plivora

#include "engrave/page_layout.h"

#include <algorithm>
#include <cmath>

#include "base/text.h"

namespace plivora {

namespace {

constexpr double kTicksOutside = 0.05;  // pixels per tick before the first column and after the end

// Heads with an accidental in the fullest segment that starts at `tick`, at most 3.
int accidentalsAt(const Notation& n, Tick tick) {
    int most = 0;
    for (Hand hand : kHands) {
        const auto& segs = n.segmentsOf(hand);
        auto it =
            std::lower_bound(segs.begin(), segs.end(), tick, [](const NoteSegment& s, Tick t) { return s.tick < t; });
        for (; it != segs.end() && it->tick == tick; ++it) {
            int count = static_cast<int>(std::count_if(it->heads.begin(), it->heads.end(),
                                                       [](const NoteHead& h) { return h.accidental.has_value(); }));
            most = std::max(most, std::min(3, count));
        }
    }
    return most;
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

}  // namespace

std::vector<SpacingColumn> columnsFor(const Notation& n) {
    if (n.bars.empty()) return {};
    const Tick end = n.bars.back().end;
    std::vector<Tick> ticks;
    for (const Bar& bar : n.bars) ticks.push_back(bar.tick);
    for (Hand hand : kHands)
        for (const NoteSegment& seg : n.segmentsOf(hand))
            if (seg.tick < end) ticks.push_back(seg.tick);
    std::sort(ticks.begin(), ticks.end());
    ticks.erase(std::unique(ticks.begin(), ticks.end()), ticks.end());
    std::vector<Tick> hints;
    for (const Hint& h : n.hints) hints.push_back(h.tick);
    std::sort(hints.begin(), hints.end());

    std::vector<SpacingColumn> columns;
    columns.reserve(ticks.size());
    for (std::size_t i = 0; i < ticks.size(); ++i) {
        Tick next = i + 1 < ticks.size() ? ticks[i + 1] : end;
        SpacingColumn column{ticks[i], 1.5, 0};
        auto bar =
            std::lower_bound(n.bars.begin(), n.bars.end(), next, [](const Bar& b, Tick t) { return b.tick < t; });
        bool startsBar = bar != n.bars.end() && bar->tick == next;
        if (startsBar || next == end) column.fixed += 2.4;
        if (startsBar)
            if (auto change = signatureChangeAt(n, static_cast<std::size_t>(bar - n.bars.begin())))
                column.fixed += change->width;
        column.fixed += 1.1 * accidentalsAt(n, next);
        if (graceAt(n, next)) column.fixed += 2;
        if (std::binary_search(hints.begin(), hints.end(), next)) column.fixed += 2;
        double length = static_cast<double>(next - ticks[i]);
        column.flex = 2.2 * std::log2(1 + 4 * length / n.ppq);
        columns.push_back(column);
    }
    return columns;
}

double availableSpaces(const Notation& n) {
    double gutter = headerWidth(n, kPageSpace) + kLeadInSpaces * kPageSpace;
    return (kPageWidth - 2 * kPageMargin - gutter) / kPageSpace;
}

std::vector<System> breakSystems(const Notation& n, const std::vector<SpacingColumn>& columns, double available) {
    std::vector<System> systems;
    double width = 0;
    auto column = columns.begin();
    for (const Bar& bar : n.bars) {
        auto first = column;
        double barWidth = 0;
        while (column != columns.end() && column->tick < bar.end) {
            barWidth += column->fixed + column->flex;
            ++column;
        }
        if (systems.empty() || width + barWidth > available) {
            systems.push_back({bar.tick, bar.end, {}});
            width = 0;
        }
        systems.back().to = bar.end;
        systems.back().gaps.insert(systems.back().gaps.end(), first, column);
        width += barWidth;
    }
    return systems;
}

double PlacedSystem::x(double t) const {
    const auto& gaps = system.gaps;
    if (gaps.empty()) return xs.empty() ? 0 : xs.front() + (t - static_cast<double>(system.from)) * kTicksOutside;
    if (t <= static_cast<double>(gaps.front().tick))
        return xs.front() - (static_cast<double>(gaps.front().tick) - t) * kTicksOutside;
    if (t >= static_cast<double>(system.to)) return xs.back() + (t - static_cast<double>(system.to)) * kTicksOutside;
    auto it = std::upper_bound(gaps.begin(), gaps.end(), t,
                               [](double v, const SpacingColumn& c) { return v < static_cast<double>(c.tick); });
    std::size_t i = static_cast<std::size_t>(it - gaps.begin()) - 1;
    double t0 = static_cast<double>(gaps[i].tick);
    double t1 = i + 1 < gaps.size() ? static_cast<double>(gaps[i + 1].tick) : static_cast<double>(system.to);
    return xs[i] + (xs[i + 1] - xs[i]) * (t - t0) / std::max(1.0, t1 - t0);
}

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
    double bottom = kPageMargin;
    for (const PlacedSystem& s : plan.systems)
        if (s.page == 0) bottom = std::max(bottom, s.top + s.height);
    const double topOfUpperLine = kCopyrightBaseline - kCopyrightLineStep - kCopyrightSize;
    if (lines.size() == 2 && bottom > topOfUpperLine) lines = {lines[0] + " " + lines[1]};
    return lines;
}

}  // namespace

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

PagePlan planPages(const Notation& n, const ScoreHeader& header) {
    PagePlan plan;
    plan.gutter = headerWidth(n, kPageSpace) + kLeadInSpaces * kPageSpace;
    double available = availableSpaces(n);
    std::vector<System> systems = breakSystems(n, columnsFor(n), available);
    int page = 0;
    double cursor = kPageMargin + 260 + (header.subtitle ? 70 : 0);
    bool pageEmpty = true;
    for (std::size_t i = 0; i < systems.size(); ++i) {
        PlacedSystem placed;
        placed.extents = verticalExtents(n, {systems[i].from, systems[i].to}, kPageMinimums);
        placed.height = totalHeight(placed.extents) * kPageSpace;
        // A system taller than a page still gets a page of its own rather than none.
        if (cursor + placed.height > kPageHeight - kPageMargin && !pageEmpty) {
            ++page;
            cursor = kPageMargin;
        }
        double fixed = 0, flex = 0;
        for (const SpacingColumn& c : systems[i].gaps) {
            fixed += c.fixed;
            flex += c.flex;
        }
        double stretch = flex > 0 ? std::max(1.0, (available - fixed) / flex) : 1;
        if (i + 1 == systems.size()) stretch = std::min(stretch, kLastSystemStretch);
        stretch = std::max(1.0, stretch);
        double x = kPageMargin + plan.gutter;
        placed.xs.reserve(systems[i].gaps.size() + 1);
        for (const SpacingColumn& c : systems[i].gaps) {
            placed.xs.push_back(x);
            x += (c.fixed + c.flex * stretch) * kPageSpace;
        }
        placed.xs.push_back(x);
        placed.system = std::move(systems[i]);
        placed.page = page;
        placed.top = cursor;
        placed.stretch = stretch;
        cursor += placed.height + kSystemGapSpaces * kPageSpace;
        pageEmpty = false;
        plan.systems.push_back(std::move(placed));
    }
    plan.pages = page + 1;
    plan.copyright = copyrightLines(plan, header);
    return plan;
}

}  // namespace plivora

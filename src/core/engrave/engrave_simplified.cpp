// The staff view's strip zoomed out past the size at which glyphs can be
// told apart: each head is a small mark on its line or space, as wide as the
// note lasts but never into the next one, with short ledger lines. The mark
// takes the selection's and the sounding colour and answers the mouse like
// the head it stands for.
#include <algorithm>
#include <cstddef>
#include <vector>

#include "engrave/engraver.h"

namespace plivora::engrave {

namespace {

void drawVoiceMarks(const Engraver& e, const std::vector<NoteSegment>& segs) {
    const EngravingStyle& st = e.st;
    const double height = st.simplifiedHeadHeight * e.sp;
    const double from = e.firstTick - static_cast<double>(e.n.maxLen);
    auto first = std::lower_bound(segs.begin(), segs.end(), from,
                                  [](const NoteSegment& s, double t) { return static_cast<double>(s.tick) < t; });
    for (auto seg = first; seg != segs.end() && static_cast<double>(seg->tick) <= e.lastTick; ++seg) {
        if (seg->rest || seg->heads.empty()) continue;
        const double left = e.x(static_cast<double>(seg->tick));
        const double room = static_cast<double>(seg->len) * e.o.scale - st.simplifiedHeadGap * e.sp;
        const double width = std::max(st.simplifiedHeadMinPixels, std::min(room, st.simplifiedHeadWidth * e.sp));
        e.fadeAt(seg->tick + seg->len);
        e.s.setFill(e.pal.lines);
        for (const NoteHead& head : seg->heads)
            drawLedgers(e, seg->hand, head.step, left, width, st.simplifiedLedgerReach * e.sp,
                        e.line(st.legerLineThickness));
        for (const NoteHead& head : seg->heads) {
            const double y = e.y(seg->hand, head.step);
            e.headFill(head);
            e.s.fillRect({left, y - height / 2, width, height});
            e.hit({left, y - st.hitHeight / 2 * e.sp, width, st.hitHeight * e.sp, e.n.events[head.event].id});
        }
    }
    e.fadeNever();
}

}  // namespace

Tick shorterNoteLength(const Notation& n) {
    std::vector<Tick> lengths;
    for (Hand hand : kHands)
        for (const NoteSegment& seg : n.segmentsOf(hand))
            if (!seg.rest) lengths.push_back(seg.len);
    if (lengths.empty()) return n.ppq;
    auto quartile = lengths.begin() + static_cast<std::ptrdiff_t>(lengths.size() / 4);
    std::nth_element(lengths.begin(), quartile, lengths.end());
    return *quartile;
}

void drawSimplifiedNotes(const Engraver& e) {
    for (Hand hand : kHands)
        for (const std::vector<NoteSegment>* voice : e.n.voicesOf(hand)) drawVoiceMarks(e, *voice);
}

}  // namespace plivora::engrave

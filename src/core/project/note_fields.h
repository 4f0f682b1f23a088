#pragma once

#include "base/ticks.h"
#include "io/json_fields.h"
#include "project/note.h"

namespace plivora {

// The fields of a note and its parts as the project file stores them
// (io/json_fields.h).

template <class V, RecordOf<SourceRef> R>
void fields(V& v, R& s) {
    v.optional("track", s.track);
    v.optional("channel", s.channel);
    v.optional("part", s.part);
    v.optional("staff", s.staff);
    v.optional("voice", s.voice);
}

template <class V, RecordOf<WrittenNote> R>
void fields(V& v, R& w) {
    v("tick", w.tick, kTickRule);
    v("dur", w.dur, kDurationRule);
    v("pitch", w.pitch, kPitchRule);
}

template <class V, RecordOf<Graces> R>
void fields(V& v, R& g) {
    v.constant("kind", "grace");
    v("pitches", g.pitches, kPitchRule);
    v("slash", g.slash);
}

// Each kind of ornament has its own fields.
template <class V, RecordOf<Ornament> R>
void fields(V& v, R& o) {
    v("kind", o.kind);
    v("startUpper", o.startUpper, {.when = o.kind == OrnamentKind::Trill});
    v.optional("speed", o.speed, {.positive = true, .when = o.kind == OrnamentKind::Trill});
    v("upper", o.upper, {.when = o.kind == OrnamentKind::Mordent});
    v("strokes", o.strokes, {.min = 0, .max = 16, .when = o.kind == OrnamentKind::Tremolo});
}

template <class V, RecordOf<Origin> R>
void fields(V& v, R& o) {
    v("group", o.group);
    v("fifths", o.fifths, kFifthsRule);
    v("written", o.written);
    v.optional("graces", o.graces);
    v.optional("ornament", o.ornament);
    v.optional("collapsed", o.collapsed);
}

template <class V, RecordOf<WrittenTuplet> R>
void fields(V& v, R& t) {
    v("tick", t.tick, kTickRule);
    v("dur", t.dur, kDurationRule);
    v("actual", t.actual, {.min = 1, .max = kMaxTupletNotes});
    v("normal", t.normal, {.min = 1, .max = kMaxTupletNotes});
}

// A finger the hand lacks is kept as saved: the checks report it as "bad-finger".
template <class V, RecordOf<Assignment> R>
void fields(V& v, R& a) {
    v("button", a.button);
    v.nullable("finger", a.finger);
    v("locked", a.locked);
}

// A note's hand and assignment are written as null when it has none.
template <class V, RecordOf<Note> R>
void fields(V& v, R& n) {
    v("id", n.id, {.min = 1});
    v("tick", n.tick, kTickRule);
    v("dur", n.dur, kDurationRule);
    v("pitch", n.pitch, kPitchRule);
    v.defaulted("source", n.source);
    v.optional("fingering", n.fingering, {.min = 1, .max = 5});
    v.optional("origin", n.origin);
    v.nullable("hand", n.hand);
    v.nullable("assignment", n.assignment);
    v.optional("alter", n.alter, {.min = -2, .max = 2});
    v.optional("articulations", n.articulations);
    v.optional("ghost", n.ghost);
    v.optional("skipped", n.skipped);
    v.optional("tuplet", n.tuplet);
}

}  // namespace plivora

/*
 * Gives the JSON keys, presence rules and value limits of the records a project file stores, in
 * one place for both directions. A visitor V is handed a record member by member, and the writer
 * behind jsonText and the reader behind readJsonRecord go through the same calls, so a key renamed
 * here changes in both. A plain v(...) is a required key, v.optional keeps a missing value unset,
 * and v.defaulted leaves the member at its starting value. Nested records, such as the Meta inside
 * Project, are reached through their own fields overload.
 */
#pragma once

#include "instrument/instrument_fields.h"
#include "io/json_fields.h"
#include "project/note_fields.h"
#include "project/project.h"

namespace plivora {

// The fields of the project's records as "project.json" stores them, in file
// order (io/json_fields.h). The player file shares the maps and marks.

template <class V, RecordOf<Meta> R>
void fields(V& v, R& m) {
    v("title", m.title);
    v.optional("subtitle", m.subtitle);
    v.optional("composer", m.composer);
    v.optional("copyright", m.copyright);
    v.optional("tempoMark", m.tempoMark);
}

template <class V, RecordOf<TempoPoint> R>
void fields(V& v, R& t) {
    v("tick", t.tick, kTickRule);
    // Zero and negative tempos are refused, so code that divides by bpm needs no check of its own
    // after a read.
    v("bpm", t.bpm, {.positive = true});
}

template <class V, RecordOf<TimeSignature> R>
void fields(V& v, R& t) {
    v("tick", t.tick, kTickRule);
    v("num", t.num, {.min = 0, .max = 255});
    // The upper limit, 1 << 30 = 1073741824, still fits a 32-bit int. A denominator of 0 is
    // refused, while a numerator of 0 passes.
    v("den", t.den, {.min = 1, .max = 1 << 30});
}

template <class V, RecordOf<KeySignature> R>
void fields(V& v, R& k) {
    v("tick", k.tick, kTickRule);
    v("fifths", k.fifths, kFifthsRule);
}

template <class V, RecordOf<ExpressionPoint> R>
void fields(V& v, R& e) {
    v("tick", e.tick, kTickRule);
    v("value", e.value);
    v("shape", e.shape);
}

template <class V, RecordOf<LeftModeChange> R>
void fields(V& v, R& c) {
    v("tick", c.tick, kTickRule);
    v("mode", c.mode);
}

template <class V, RecordOf<Source> R>
void fields(V& v, R& s) {
    v("key", s.key);
    v("name", s.name);
    v.optional("track", s.track);
    v.optional("part", s.part);
    v.optional("staff", s.staff);
}

template <class V, RecordOf<BellowsMark> R>
void fields(V& v, R& b) {
    v("tick", b.tick, kTickRule);
    v("dir", b.dir);
}

template <class V, RecordOf<Label> R>
void fields(V& v, R& l) {
    v("tick", l.tick, kTickRule);
    v("hand", l.hand);
    v("text", l.text);
}

template <class V, RecordOf<Slur> R>
void fields(V& v, R& s) {
    v("from", s.from);
    v("to", s.to);
}

template <class V, RecordOf<DynamicMark> R>
void fields(V& v, R& d) {
    v("tick", d.tick, kTickRule);
    // Left out for a mark without an end; when given, it is held to the same rule as tick.
    v.optional("end", d.end, kTickRule);
    v("mark", d.mark);
}

template <class V, RecordOf<Issue> R>
void fields(V& v, R& i) {
    v("code", i.code);
    v("level", i.level);
    v("noteIds", i.noteIds);
}

// Only the preferences the user changed are stored.
template <class V, RecordOf<FingeringPreferences> R>
void fields(V& v, R& f) {
    // Optional rather than defaulted, so a preference never set stays distinct from one set to the
    // value that would apply anyway.
    v.optional("thumb", f.thumb);
    v.optional("auxRows", f.auxRows);
    v.optional("rowFingers", f.rowFingers);
    v.optional("fifth", f.fifth);
    v.optional("repeatedNotes", f.repeatedNotes);
    v.optional("repeatedBasses", f.repeatedBasses);
    v.optional("written", f.written);
}

template <class V, RecordOf<HandAssignment> R>
void fields(V& v, R& h) {
    v("hand", h.hand);
    v("assignment", h.assignment);
}

// Assignments are keyed by note id.
template <class V, RecordOf<ArrangementSnapshot> R>
void fields(V& v, R& s) {
    v.optional("leftSystem", s.leftSystem);
    v.defaulted("leftMode", s.leftMode);
    v.defaulted("registers", s.registers);
    v.optional("fingering", s.fingering);
    // The JSON keys are the ids written as text, such as "12" for note 12. Ids start at 1, so a
    // key of "0" is refused.
    v.defaulted("assignments", s.assignments, {.minKey = 1});
}

template <class V, RecordOf<PrintSettings> R>
void fields(V& v, R& p) {
    v.defaulted("layout", p.layout);
    v.defaulted("staffSizeMm", p.staffSizeMm, {.positive = true});
    v.defaulted("fingers", p.fingers);
    v.defaulted("buttonRows", p.buttonRows);
    v.defaulted("barNumbers", p.barNumbers);
}

// Everything but the instrument, which has its own entry ("instrument.json").
// Lists a piece may simply not have read as empty when absent; the maps every
// piece has are required.
template <class V, RecordOf<Project> R>
void fields(V& v, R& p) {
    v.defaulted("format", p.format);
    v.defaulted("formatVersion", p.formatVersion, {.min = 0});
    v("meta", p.meta);
    // Zero is refused because ticks are counted in parts of a quarter note; the top is 1 << 20 =
    // 1048576.
    v.defaulted("ppq", p.ppq, {.min = 1, .max = 1 << 20});
    v("tempo", p.tempo);
    v("timeSignatures", p.timeSignatures);
    v.optional("keySignatures", p.keySignatures);
    v("expression", p.expression);
    v.defaulted("leftMode", p.leftMode);
    v.optional("leftSystem", p.leftSystem);
    v.defaulted("sources", p.sources);
    v.defaulted("sourceHands", p.sourceHands);
    v.defaulted("registers", p.registers);
    // Required, so projectFromJsonText must leave "[]" in its place when it reads the rest of the
    // text without the notes. It also finds the list by this key, so the two must agree.
    v("notes", p.notes);
    v.defaulted("bellows", p.bellows);
    v.defaulted("labels", p.labels);
    v.defaulted("slurs", p.slurs);
    v.defaulted("dynamics", p.dynamics);
    v.defaulted("issues", p.issues);
    v.optional("singleNoteChords", p.singleNoteChords);
    v.optional("fingering", p.fingering);
    v.optional("arrangements", p.arrangements);
    v.optional("variants", p.variants);
    v.optional("chordNotes", p.chordNotes);
    v.optional("print", p.print);
}

}  // namespace plivora

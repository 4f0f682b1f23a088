/*
 * Turns a Project into JSON text in one forward pass. projectJsonText holds the output string and
 * passes one JsonWriter down through the helpers, so the order of the calls is the order of the
 * keys in the text. Some helpers write a bare value, and their caller must have written the key
 * just before; others write their own keys into an object the caller has open. Some absent values
 * are left out together with their key and others are written as null, as each helper decides.
 */
#include "project/project_json.h"
#include "project/record_json.h"

namespace plivora {

namespace {

void writeName(JsonWriter& w, const LocalizedName& name) {
    w.beginObject();
    for (const auto& [lang, text] : name.entries()) w.field(lang, text);
    w.endObject();
}

// An empty optional writes nothing at all, not even the key. A present zero, false or empty string
// is still written, because the test is on the optional and not on the value inside it.
template <class T>
void writeOptional(JsonWriter& w, std::string_view key, const std::optional<T>& value) {
    if (value) w.field(key, *value);
}

void writeSource(JsonWriter& w, const SourceRef& s) {
    w.beginObject();
    writeOptional(w, "track", s.track);
    writeOptional(w, "channel", s.channel);
    writeOptional(w, "part", s.part);
    writeOptional(w, "staff", s.staff);
    writeOptional(w, "voice", s.voice);
    w.endObject();
}

// The kind decides which other keys appear. A trill carries startUpper and perhaps speed, a
// mordent upper, a tremolo strokes, and a turn only its kind. A value set on a member that does
// not belong to the kind is not written.
void writeOrnament(JsonWriter& w, const Ornament& o) {
    w.beginObject();
    w.field("kind", toString(o.kind));
    switch (o.kind) {
        case OrnamentKind::Trill:
            w.field("startUpper", o.startUpper);
            writeOptional(w, "speed", o.speed);
            break;
        case OrnamentKind::Mordent:
            w.field("upper", o.upper);
            break;
        case OrnamentKind::Tremolo:
            w.field("strokes", o.strokes);
            break;
        case OrnamentKind::Turn:
            break;
    }
    w.endObject();
}

void writeOrigin(JsonWriter& w, const Origin& o) {
    w.beginObject();
    w.field("group", o.group);
    w.field("fifths", o.fifths);
    w.key("written");
    w.beginObject();
    w.field("tick", o.written.tick);
    w.field("dur", o.written.dur);
    w.field("pitch", o.written.pitch);
    w.endObject();
    // The grace notes get a fixed "kind" of "grace", which is not read from the origin. Their
    // pitches are a plain array of numbers, so their order in the vector is kept.
    if (o.graces) {
        w.key("graces");
        w.beginObject();
        w.field("kind", "grace");
        writeIntList(w, "pitches", o.graces->pitches);
        w.field("slash", o.graces->slash);
        w.endObject();
    }
    if (o.ornament) {
        w.key("ornament");
        writeOrnament(w, *o.ornament);
    }
    writeOptional(w, "collapsed", o.collapsed);
    w.endObject();
}

// Writes a bare value, so the key must already be written, even when there is no assignment: the
// null completes the pair.
void writeAssignment(JsonWriter& w, const std::optional<Assignment>& a) {
    if (!a) return w.null();
    w.beginObject();
    w.field("button", a->button);
    // Here the key stays and the value becomes null, so an assignment with a button but no finger
    // is written with "finger": null.
    w.key("finger");
    if (a->finger)
        w.value(*a->finger);
    else
        w.null();
    w.field("locked", a->locked);
    w.endObject();
}

void writeNote(JsonWriter& w, const Note& n) {
    w.beginObject();
    w.field("id", n.id);
    w.field("tick", n.tick);
    w.field("dur", n.dur);
    w.field("pitch", n.pitch);
    w.key("source");
    writeSource(w, n.source);
    writeOptional(w, "fingering", n.fingering);
    if (n.origin) {
        w.key("origin");
        writeOrigin(w, *n.origin);
    }
    // Hand and assignment appear on each note, as null when unset, unlike the optional keys around
    // them.
    w.key("hand");
    if (n.hand)
        w.value(toString(*n.hand));
    else
        w.null();
    w.key("assignment");
    writeAssignment(w, n.assignment);
    writeOptional(w, "alter", n.alter);
    if (!n.articulations.empty()) writeArticulations(w, n.articulations);
    // The flag is written only when true, so a missing "ghost" stands for false.
    if (n.ghost) w.field("ghost", true);
    writeOptional(w, "skipped", n.skipped);
    w.endObject();
}

// Writes its own key, unlike writeAssignment, so call it directly inside an open object. Absent
// preferences leave out "fingering" altogether, while preferences with no member set give an empty
// object.
void writeFingering(JsonWriter& w, const std::optional<FingeringPreferences>& f) {
    if (!f) return;
    w.key("fingering");
    w.beginObject();
    if (f->thumb) w.field("thumb", toString(*f->thumb));
    if (f->auxRows) w.field("auxRows", toString(*f->auxRows));
    if (f->rowFingers) w.field("rowFingers", toString(*f->rowFingers));
    if (f->fifth) w.field("fifth", toString(*f->fifth));
    if (f->repeatedNotes) w.field("repeatedNotes", toString(*f->repeatedNotes));
    if (f->repeatedBasses) w.field("repeatedBasses", toString(*f->repeatedBasses));
    if (f->written) w.field("written", toString(*f->written));
    w.endObject();
}

void writeSnapshot(JsonWriter& w, const ArrangementSnapshot& s) {
    w.beginObject();
    if (s.leftSystem) w.field("leftSystem", toString(*s.leftSystem));
    writeLeftMode(w, s.leftMode);
    writeRegisters(w, s.registers);
    writeFingering(w, s.fingering);
    w.key("assignments");
    w.beginObject();
    // JSON names are strings, so the numeric id becomes decimal text: id 7 is written under "7". A
    // reader has to turn it back into a number.
    for (const auto& [id, entry] : s.assignments) {
        w.key(std::to_string(id));
        w.beginObject();
        w.field("hand", toString(entry.hand));
        w.key("assignment");
        writeAssignment(w, entry.assignment);
        w.endObject();
    }
    w.endObject();
    w.endObject();
}

void writeSettings(JsonWriter& w, const Project& p) {
    writeOptional(w, "singleNoteChords", p.singleNoteChords);
    writeFingering(w, p.fingering);
    if (p.arrangements) {
        w.key("arrangements");
        w.beginObject();
        for (const auto& [id, snapshot] : p.arrangements->get()) {
            w.key(id);
            writeSnapshot(w, snapshot);
        }
        w.endObject();
    }
    // An absent list and an empty one stay distinct: the first leaves out "variants", the second
    // writes an empty array.
    if (p.variants) {
        w.key("variants");
        w.beginArray();
        for (const std::string& id : *p.variants) w.value(id);
        w.endArray();
    }
    if (p.chordNotes) w.field("chordNotes", toString(*p.chordNotes));
}

void writeMarks(JsonWriter& w, const Project& p) {
    writeBellows(w, p.bellows.get());
    writeLabels(w, p.labels.get());
    writeSlurs(w, p.slurs.get());
    writeDynamics(w, p.dynamics.get());
    writeList(w, "issues", p.issues.get(), [&](const Issue& i) {
        w.field("code", i.code);
        w.field("level", toString(i.level));
        writeIntList(w, "noteIds", i.noteIds);
    });
}

void writeMaps(JsonWriter& w, const Project& p) {
    writeTempo(w, p.tempo.get());
    writeTimeSignatures(w, p.timeSignatures.get());
    // Key signatures are the one map here that can be absent. A present but empty list is still
    // written as an empty array.
    if (p.keySignatures) writeKeySignatures(w, *p.keySignatures);
    writeExpression(w, p.expression.get());
}

void writeSources(JsonWriter& w, const Project& p) {
    writeList(w, "sources", p.sources.get(), [&](const Source& s) {
        w.field("key", s.key);
        w.field("name", s.name);
        writeOptional(w, "track", s.track);
        writeOptional(w, "part", s.part);
        writeOptional(w, "staff", s.staff);
    });
    w.key("sourceHands");
    w.beginObject();
    for (const auto& [key, hand] : p.sourceHands) w.field(key, toString(hand));
    w.endObject();
}

}  // namespace

// Stands outside the unnamed namespace, so it can be linked from other files. It writes a bare
// object and leaves the "meta" key to the caller.
void writeMeta(JsonWriter& w, const Meta& meta) {
    w.beginObject();
    w.key("title");
    writeName(w, meta.title);
    writeOptional(w, "subtitle", meta.subtitle);
    writeOptional(w, "composer", meta.composer);
    writeOptional(w, "copyright", meta.copyright);
    writeOptional(w, "tempoMark", meta.tempoMark);
    w.endObject();
}

std::string projectJsonText(const Project& p) {
    std::string out;
    // A size estimate that saves repeated growth while writing: 100 notes reserve 256 + 100 * 160
    // = 16256 bytes. It is no limit, as the string grows past it when notes are longer.
    out.reserve(256 + p.notes.size() * 160);
    JsonWriter w(out);
    w.beginObject();
    w.field("format", p.format);
    w.field("formatVersion", p.formatVersion);
    w.key("meta");
    writeMeta(w, p.meta);
    w.field("ppq", p.ppq);
    writeMaps(w, p);
    writeLeftMode(w, p.leftMode.get());
    if (p.leftSystem) w.field("leftSystem", toString(*p.leftSystem));
    writeSources(w, p);
    writeRegisters(w, p.registers.get());
    w.key("notes");
    w.beginArray();
    for (const Note& n : p.notes) writeNote(w, n);
    w.endArray();
    writeMarks(w, p);
    writeSettings(w, p);
    w.endObject();
    return out;
}

}  // namespace plivora

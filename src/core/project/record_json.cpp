/*
 * Writes lists of project records as JSON arrays, with one lambda per record type naming its
 * fields. Each function writes its own key first, so the caller must have an object open and must
 * not write a key beforehand. The opening and closing of arrays and of the object around each
 * record lies in writeList, so the lambdas add fields only. An empty list still gives its key and
 * an empty array.
 */
#include "project/record_json.h"

namespace plivora {

void writeIntList(JsonWriter& w, std::string_view key, const std::vector<int>& list) {
    w.key(key);
    w.beginArray();
    for (int v : list) w.value(v);
    w.endArray();
}

void writeArticulations(JsonWriter& w, const std::vector<Articulation>& articulations) {
    w.key("articulations");
    w.beginArray();
    // Stored as names and not as enum numbers, so reordering the enum leaves the text unchanged,
    // while renaming a value in toString changes it.
    for (Articulation a : articulations) w.value(toString(a));
    w.endArray();
}

void writeTempo(JsonWriter& w, const std::vector<TempoPoint>& tempo) {
    writeList(w, "tempo", tempo, [&](const TempoPoint& t) {
        w.field("tick", t.tick);
        w.field("bpm", t.bpm);
    });
}

void writeTimeSignatures(JsonWriter& w, const std::vector<TimeSignature>& signatures) {
    writeList(w, "timeSignatures", signatures, [&](const TimeSignature& t) {
        w.field("tick", t.tick);
        w.field("num", t.num);
        w.field("den", t.den);
    });
}

void writeKeySignatures(JsonWriter& w, const std::vector<KeySignature>& keys) {
    writeList(w, "keySignatures", keys, [&](const KeySignature& k) {
        w.field("tick", k.tick);
        w.field("fifths", k.fifths);
    });
}

void writeExpression(JsonWriter& w, const std::vector<ExpressionPoint>& expression) {
    writeList(w, "expression", expression, [&](const ExpressionPoint& e) {
        w.field("tick", e.tick);
        w.field("value", e.value);
        w.field("shape", toString(e.shape));
    });
}

void writeLeftMode(JsonWriter& w, const std::vector<LeftModeChange>& changes) {
    writeList(w, "leftMode", changes, [&](const LeftModeChange& c) {
        w.field("tick", c.tick);
        w.field("mode", c.mode);
    });
}

// The one function here that writes an object around its lists: "right" and "left" are both
// present, even when one side has no changes.
void writeRegisters(JsonWriter& w, const RegisterChanges& registers) {
    w.key("registers");
    w.beginObject();
    // The pairs hold pointers, so neither list is copied. Both pairs must have one type for the
    // braced list to compile, which holds because std::pair turns each literal into a const char*.
    for (const auto& [key, list] : {std::pair{"right", &registers.right}, std::pair{"left", &registers.left}}) {
        writeList(w, key, *list, [&](const RegisterChange& c) {
            w.field("tick", c.tick);
            // The member cannot share the name of its key, since register is a reserved word in
            // C++.
            w.field("register", c.registerId);
        });
    }
    w.endObject();
}

void writeBellows(JsonWriter& w, const std::vector<BellowsMark>& bellows) {
    writeList(w, "bellows", bellows, [&](const BellowsMark& b) {
        w.field("tick", b.tick);
        w.field("dir", toString(b.dir));
    });
}

void writeLabels(JsonWriter& w, const std::vector<Label>& labels) {
    writeList(w, "labels", labels, [&](const Label& l) {
        w.field("tick", l.tick);
        w.field("hand", toString(l.hand));
        w.field("text", l.text);
    });
}

void writeSlurs(JsonWriter& w, const std::vector<Slur>& slurs) {
    writeList(w, "slurs", slurs, [&](const Slur& s) {
        w.field("from", s.from);
        w.field("to", s.to);
    });
}

void writeDynamics(JsonWriter& w, const std::vector<DynamicMark>& dynamics) {
    writeList(w, "dynamics", dynamics, [&](const DynamicMark& d) {
        w.field("tick", d.tick);
        // Without an end the key is left out, so a mark at a single tick has only "tick" and
        // "mark".
        if (d.end) w.field("end", *d.end);
        w.field("mark", d.mark);
    });
}

}  // namespace plivora

#pragma once

#include <string_view>
#include <vector>

#include "io/json_writer.h"
#include "project/project.h"

namespace plivora {

// The lists of records that the project file and the player file write alike,
// each under its key.

// A list of records, each written by `item` inside its own object.
template <class List, class Item>
void writeList(JsonWriter& w, std::string_view key, const List& list, Item item) {
    w.key(key);
    w.beginArray();
    for (const auto& element : list) {
        w.beginObject();
        item(element);
        w.endObject();
    }
    w.endArray();
}

// A list of whole numbers, and a note's articulations by name.
void writeIntList(JsonWriter& w, std::string_view key, const std::vector<int>& list);
void writeArticulations(JsonWriter& w, const std::vector<Articulation>& articulations);

void writeTempo(JsonWriter& w, const std::vector<TempoPoint>& tempo);
void writeTimeSignatures(JsonWriter& w, const std::vector<TimeSignature>& signatures);
void writeKeySignatures(JsonWriter& w, const std::vector<KeySignature>& keys);
void writeExpression(JsonWriter& w, const std::vector<ExpressionPoint>& expression);
void writeLeftMode(JsonWriter& w, const std::vector<LeftModeChange>& changes);
void writeRegisters(JsonWriter& w, const RegisterChanges& registers);
void writeBellows(JsonWriter& w, const std::vector<BellowsMark>& bellows);
void writeLabels(JsonWriter& w, const std::vector<Label>& labels);
void writeSlurs(JsonWriter& w, const std::vector<Slur>& slurs);
void writeDynamics(JsonWriter& w, const std::vector<DynamicMark>& dynamics);

}  // namespace plivora

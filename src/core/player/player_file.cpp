#include "player/player_file.h"

#include "instrument/instrument_file.h"
#include "io/json.h"
#include "io/json_writer.h"
#include "io/zip_archive.h"
#include "project/project_json.h"
#include "project/record_json.h"

namespace plivora {

namespace {

void writeEvent(JsonWriter& w, const PlayerEvent& e) {
    w.beginObject();
    w.field("id", e.id);
    w.field("hand", toString(e.hand));
    w.field("tick", e.tick);
    w.field("dur", e.dur);
    w.field("button", e.button);
    writeIntList(w, "pitches", e.pitches);
    w.key("finger");
    if (e.finger)
        w.value(*e.finger);
    else
        w.null();
    if (e.alter) w.field("alter", *e.alter);
    if (!e.articulations.empty()) writeArticulations(w, e.articulations);
    if (e.written) writeIntList(w, "written", *e.written);
    w.endObject();
}

void writeScore(JsonWriter& w, const PlayerScore& s) {
    w.beginObject();
    w.field("ppq", s.ppq);
    writeTempo(w, s.tempo);
    writeTimeSignatures(w, s.timeSignatures);
    if (s.keySignatures) writeKeySignatures(w, *s.keySignatures);
    if (s.chordNotes) w.field("chordNotes", toString(*s.chordNotes));
    writeExpression(w, s.expression);
    writeLeftMode(w, s.leftMode);
    writeRegisters(w, s.registers);
    w.key("events");
    w.beginArray();
    for (const PlayerEvent& e : s.events) writeEvent(w, e);
    w.endArray();
    if (!s.dynamics.empty()) writeDynamics(w, s.dynamics);
    if (!s.bellows.empty()) writeBellows(w, s.bellows);
    if (!s.labels.empty()) writeLabels(w, s.labels);
    if (!s.slurs.empty()) writeSlurs(w, s.slurs);
    if (!s.hints.empty()) {
        writeList(w, "hints", s.hints, [&](const PlayerHint& h) {
            w.field("hand", toString(h.hand));
            w.field("tick", h.tick);
            w.field("pitch", h.pitch);
            if (h.alter) w.field("alter", *h.alter);
        });
    }
    w.endObject();
}

}  // namespace

std::string playerManifestText(const PlayerManifest& m) {
    std::string compact;
    JsonWriter w(compact);
    w.beginObject();
    w.field("format", m.format);
    w.field("formatVersion", m.formatVersion);
    w.key("createdWith");
    w.beginObject();
    w.field("app", m.createdWith.app);
    w.field("version", m.createdWith.version);
    w.endObject();
    w.key("meta");
    writeMeta(w, m.meta);
    w.field("lengthTicks", m.lengthTicks);
    w.key("signature");
    w.null();
    w.endObject();
    // Small enough to indent through a parsed copy; the key order is kept.
    return dumpJsonIndented(parseJson(compact), 2);
}

std::string playerScoreText(const PlayerScore& score) {
    std::string out;
    out.reserve(512 + score.events.size() * 96);
    JsonWriter w(out);
    writeScore(w, score);
    return out;
}

std::string playerVariantsText(const std::vector<PlayerVariant>& variants) {
    std::string out;
    JsonWriter w(out);
    w.beginArray();
    for (const PlayerVariant& v : variants) {
        w.beginObject();
        w.key("instrument");
        w.raw(writeInstrument(*v.instrument));
        w.key("score");
        writeScore(w, v.score);
        w.endObject();
    }
    w.endArray();
    return out;
}

Bytes packPlayerFile(const PlayerDocument& document, const std::vector<PlayerVariant>& variants, std::time_t savedAt) {
    std::string manifest = playerManifestText(document.manifest);
    std::string instrument = writeInstrument(*document.instrument);
    std::string score = playerScoreText(document.score);
    std::string variantsText = variants.empty() ? std::string() : playerVariantsText(variants);
    std::vector<ZipEntryData> entries{
        {"manifest.json", asBytes(manifest)}, {"instrument.json", asBytes(instrument)}, {"score.json", asBytes(score)}};
    if (!variants.empty()) entries.push_back({"variants.json", asBytes(variantsText)});
    return writeZip(entries, savedAt);
}

}  // namespace plivora

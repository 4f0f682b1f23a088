/*
 * Writes the parts of a player document as JSON text and packs them into one zip archive, adding
 * the variants as a further entry when the list is not empty.
 */
#include "player/player_file.h"

#include "instrument/instrument_file.h"
#include "io/json_record_writer.h"
#include "io/zip_archive.h"
#include "player/player_fields.h"

namespace plivora {

std::string playerManifestText(const PlayerManifest& manifest) { return jsonText(manifest, 2); }

// The last argument grows with the score: 1000 events give 512 + 96000 = 96512.
std::string playerScoreText(const PlayerScore& score) { return jsonText(score, 0, 512 + score.events.size() * 96); }

std::string playerVariantsText(const std::vector<PlayerVariant>& variants) { return jsonText(variants, 0, 64 << 10); }

Bytes packPlayerFile(const PlayerDocument& document, const std::vector<PlayerVariant>& variants, std::time_t savedAt) {
    std::string manifest = playerManifestText(document.manifest);
    std::string instrument = writeInstrument(*document.instrument);
    std::string score = playerScoreText(document.score);
    std::string variantsText = variants.empty() ? std::string() : playerVariantsText(variants);
    // The texts are named locals that live until writeZip has returned, so the entries may refer
    // to them.
    std::vector<ZipEntryData> entries{
        {"manifest.json", asBytes(manifest)}, {"instrument.json", asBytes(instrument)}, {"score.json", asBytes(score)}};
    if (!variants.empty()) entries.push_back({"variants.json", asBytes(variantsText)});
    return writeZip(entries, savedAt);
}

}  // namespace plivora

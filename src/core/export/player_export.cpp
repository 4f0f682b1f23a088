/*
 * Checks a project before it goes to the player and packs the file. One function lists the missing
 * score information; the other stops on validation errors, prepares the instrument variants and
 * packs them with the document. Neither calls the other, so a missing title or composer does not
 * stop the packing here.
 */
#include "export/player_export.h"

#include <algorithm>

#include "base/text.h"
#include "instrument/display_name.h"
#include "player/player_file.h"
#include "player/variants.h"

namespace plivora {

namespace {

std::string titleIn(const LocalizedName& title, const std::string& language) {
    if (const std::string* own = title.find(language)) return *own;
    if (const std::string* en = title.find("en")) return *en;
    // front() needs at least one entry, hence the test for an empty title.
    return title.empty() ? std::string() : title.entries().front().second;
}

}  // namespace

std::vector<MissingInfo> missingScoreInfo(const Project& project, const std::string& language) {
    std::vector<MissingInfo> missing;
    std::string title = titleIn(project.meta.title, language);
    title = std::string(trimText(title));
    if (title.empty() || isBareAccordionTitle(lowerCaseText(title))) missing.push_back(MissingInfo::Title);
    if (trimText(project.meta.composer.value_or("")).empty()) missing.push_back(MissingInfo::Composer);
    return missing;
}

PlayerExport exportForPlayer(const ProjectPtr& project, const BuiltPlayerDocument& built,
                             const std::map<std::string, InstrumentPtr>& catalogue, std::time_t savedAt) {
    PlayerExport result;
    result.validationErrors = static_cast<int>(std::count_if(
        built.issues.begin(), built.issues.end(), [](const PlayerIssue& i) { return i.level == IssueLevel::Error; }));
    // Returning here leaves bytes and failedVariants empty, and no variant is prepared.
    if (result.validationErrors > 0) return result;
    PreparedVariants variants = prepareVariants(project, catalogue);
    result.failedVariants = std::move(variants.failed);
    result.bytes = packPlayerFile(built.document, variants.variants, savedAt);
    return result;
}

}  // namespace plivora

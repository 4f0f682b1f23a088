#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "notation/tempo_mark.h"
#include "project/project.h"

namespace plivora {

// Editing operations on marks only: they change what is written, never hands,
// buttons or fingers, so none of them re-arranges. Each returns the project
// unchanged (the same pointer) when there is nothing to do.

// The selected notes in editing order: by tick, then pitch.
std::vector<std::size_t> selectedInOrder(const Project& project, const std::vector<int>& ids);

ProjectPtr toggleArticulation(const ProjectPtr& project, const std::vector<int>& ids, Articulation mark);
ProjectPtr toggleSlur(const ProjectPtr& project, const std::vector<int>& ids);
ProjectPtr respell(const ProjectPtr& project, const std::map<int, int>& alterations);
ProjectPtr setBellows(const ProjectPtr& project, Tick tick, std::optional<BellowsDirection> dir);

// The volume lane's edited points, before rounding and clamping.
struct ExpressionEdit {
    double tick = 0;
    double value = 0.67;
    CurveShape shape = CurveShape::Step;
};
ProjectPtr setExpression(const ProjectPtr& project, const std::vector<ExpressionEdit>& points);

// A register change from the bar starting at `tick`; none removes it.
ProjectPtr setRegisterFromBar(const ProjectPtr& project, Hand hand, Tick tick,
                              const std::optional<std::string>& registerId);

struct ScoreInfo {
    std::string title;
    std::string subtitle;
    std::string composer;
    std::string copyright;
    std::string tempoText;
};
// What the score-info dialog shows for a project; `language` picks the title.
ScoreInfo scoreInfoOf(const Project& project, const std::string& language);
ProjectPtr applyScoreInfo(const ProjectPtr& project, const ScoreInfo& info);

// Dynamics over the selection, from its first note's tick to its latest end.
// Each rebuilds the volume curve from the marks, replacing manual edits.
ProjectPtr setDynamicLevel(const ProjectPtr& project, Tick from, const std::string& mark);      // "pp" ... "ff"
ProjectPtr setHairpin(const ProjectPtr& project, Tick from, Tick to, const std::string& mark);  // "cresc", "dim"
ProjectPtr clearDynamics(const ProjectPtr& project, Tick from, Tick to);

ProjectPtr setChordNotes(const ProjectPtr& project, std::optional<ChordNotes> chordNotes);
// How the score is printed; nothing is re-arranged.
ProjectPtr setPrintSettings(const ProjectPtr& project, const PrintSettings& settings);
ProjectPtr togglePlayerVariant(const ProjectPtr& project, const std::string& instrumentId);

}  // namespace plivora

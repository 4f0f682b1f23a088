#pragma once

#include <optional>
#include <ostream>
#include <string>

#include "base/error.h"
#include "edit/accompany.h"

#include "instrument/instrument.h"
#include "open/open_flow.h"

namespace plivora::cli {

// The instrument named on the command line, or the one the editor starts
// with; throws Error("unknown-instrument") for an unknown id.
InstrumentPtr chooseInstrument(const std::string& id);

// Reads INPUT and takes it through the editor's open flow, with every source
// of a several-source import on "auto", arranged as the editor arranges it.
// An import is made for the instrument and left-hand system given (the
// editor's first ones when none is); a project file is switched to them, as
// the editor's instrument and left-hand lists would, only when they are given.
// A failure names the file: Error(code, "INPUT: detail").
// Warnings (LilyPond without its sandbox) go to `err`.
OpenedDocument openInput(const std::string& input, const std::string& instrumentId,
                         std::optional<LeftSystem> leftSystem, std::ostream& err);

// The value of --accompany: a style, "none" (an empty style), or none when
// the word names neither.
std::optional<std::optional<AccompanyStyle>> accompanyOption(std::string_view value);

// The project with a left hand from its chord symbols; what was written, and
// the symbols left out, go to `err`.
ProjectPtr accompaniedWithReport(const ProjectPtr& project, AccompanyStyle style, std::ostream& err);

// The project after "Make playable"; what changed goes to `err`.
ProjectPtr playableWithReport(const ProjectPtr& project, std::ostream& err);

// Runs `work`; an Error it throws comes out naming the file it concerns.
template <class Work>
auto aboutFile(const std::string& path, Work&& work) -> decltype(work()) {
    try {
        return work();
    } catch (const Error& e) {
        throw Error(e.code(), path + ": " + e.detail());
    }
}

}  // namespace plivora::cli

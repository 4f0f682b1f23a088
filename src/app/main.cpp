/*
 * Decides from the arguments whether the process becomes the editor or a one-off command, and
 * returns the exit code of whichever ran.
 */
#include <QApplication>

#include <iostream>
#include <string>
#include <vector>

#include "app/cli/cli.h"
#include "app/shell/application.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (!args.empty() && args.front() == "--lang") {
        std::optional<plivora::app::EditorStart> start = plivora::app::editorStartWithLanguage(args, std::cerr);
        return start ? plivora::app::runEditor(argc, argv, *start) : plivora::cli::kExitUsage;
    }
    // Commands never touch the window system, so they run without a display.
    if (plivora::cli::isCommand(args)) return plivora::cli::run(args, std::cout, std::cerr);
    // The first argument goes to the editor as it stands, or an empty string when there is none.
    return plivora::app::runEditor(argc, argv, {args.empty() ? std::string() : args.front(), std::nullopt});
}

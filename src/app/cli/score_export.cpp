/*
 * Produces the MusicXML and PDF forms of a project's score, both from the same notation and score
 * header. Drawing a PDF also needs a Qt GUI application object: ensureGuiApplication makes a
 * lasting one ahead of time, while pdfFile makes one for itself if it finds none.
 */
#include "app/cli/score_export.h"

#include <memory>

#include <QGuiApplication>

#include "base/error.h"
#include "notation/musicxml_export.h"
#include "notation/notation_for_project.h"
#include "notation/score_header.h"
#include "render/pdf_export.h"

namespace plivora::cli {

Bytes musicXmlFile(const Project& project, const std::string& documentName, std::string_view language,
                   std::optional<PrintSettings> settings) {
    MusicXmlOptions options;
    // Settings passed in win over the project's own, and defaults serve when there are neither.
    // Only the fingers setting is taken over here.
    options.fingers = settings.value_or(project.print.value_or(PrintSettings{})).fingers;
    return toBytes(toMusicXml(notationForProject(project), scoreHeaderFor(project, language, documentName), options));
}

void ensureGuiApplication() {
    if (QCoreApplication::instance()) return;
    // Static because QGuiApplication refers to argc and argv for as long as it lives.
    static int argc = 3;
    static char name[] = "plivora", option[] = "-platform", platform[] = "offscreen";
    static char* argv[] = {name, option, platform, nullptr};
    // Kept to the end of the program, which takes it away with the process.
    new QGuiApplication(argc, argv);
}

Bytes pdfFile(const Project& project, const std::string& documentName, std::string_view language,
              std::optional<PrintSettings> settings) {
    // Stays empty when an application already exists, so the call never destroys one it did not
    // make.
    std::unique_ptr<QGuiApplication> own;
    if (!QCoreApplication::instance()) {
        // Fonts and the PDF writer need a GUI application, not a display.
        static int argc = 3;
        static char name[] = "plivora", option[] = "-platform", platform[] = "offscreen";
        static char* argv[] = {name, option, platform, nullptr};
        own = std::make_unique<QGuiApplication>(argc, argv);
    } else if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        // Qt allows a single application object, so one without GUI support cannot be joined by a
        // second.
        throw Error("no-display", "the PDF needs a graphical application object");
    }
    return render::exportPdf(notationForProject(project), scoreHeaderFor(project, language, documentName),
                             settings.value_or(project.print.value_or(PrintSettings{})));
}

}  // namespace plivora::cli

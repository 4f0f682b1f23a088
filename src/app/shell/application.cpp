/*
 * Reads the --lang form of the command line and runs the editor from start to exit. runEditor
 * checks for a display, creates the application, loads font and translations, then builds
 * controller, window and platform in that order. They are locals, so they are destroyed in
 * reverse: the platform finishes its workers while the window it points to still exists.
 */
#include "app/shell/application.h"

#include <QApplication>
#include <QMessageBox>
#include <QScreen>

#include <iostream>

#include "app/i18n/language_store.h"
#include "app/i18n/qt_translations.h"
#include "app/i18n/translations.h"
#include "app/platform/library_account.h"
#include "app/platform/qt_platform.h"
#include "app/platform/settings.h"
#include "app/shell/display_check.h"
#include "app/shell/editor_controller.h"
#include "app/shell/main_window.h"
#include "app/shell/style.h"
#include "base/error.h"
#include "editor/state/editor_state.h"
#include "editor/state/languages.h"
#include "editor/workflows/open_workflow.h"
#include "render/music_font.h"

namespace plivora::app {

std::optional<EditorStart> editorStartWithLanguage(const std::vector<std::string>& args, std::ostream& err) {
    // The size is tested first, so args[0] and args[1] exist when read. The program's name is not
    // expected in the list: "--lang de song.accproj" is three arguments.
    if (args.size() < 2 || args.size() > 3 || args[0] != "--lang") {
        err << "plivora: usage: plivora --lang CODE [FILE]\n";
        return std::nullopt;
    }
    if (!isInterfaceLanguage(args[1])) {
        std::string known;
        for (const std::string& code : interfaceLanguages()) known += (known.empty() ? "" : ", ") + code;
        err << "plivora: unknown-language: no interface language \"" << args[1] << "\" (known: " << known << ")\n";
        return std::nullopt;
    }
    return EditorStart{args.size() == 3 ? args[2] : std::string(), args[1]};
}

int runEditor(int& argc, char** argv, const EditorStart& start) {
    const std::string& file = start.file;
    // Has to come before QApplication, whose constructor ends the process when Qt cannot reach a
    // display.
    if (std::string why = missingDisplay(); !why.empty()) {
        std::cerr << "error while running plivora: " << why << "\n";
        return 1;
    }
    QApplication application(argc, argv);
    QApplication::setApplicationName("Plivora");
    QApplication::setApplicationVersion(PLIVORA_VERSION);
    QApplication::setOrganizationDomain(kSettingsOrganization);
    // The installed desktop entry (plivora.desktop) names the window's icon.
    QGuiApplication::setDesktopFileName("plivora");
    style::applyLook(application);

    try {
        // The music font must be there before anything is engraved.
        const render::MusicFont musicFont = render::MusicFont::load();
        (void)musicFont;  // the score views take it once they exist
        Translator translator = loadTranslations();
        // A language given at start wins over the stored one and the system's.
        translator.setLanguage(start.language ? *start.language : initialLanguage(storedLanguage(), systemLanguages()));
        EditorController editor(std::move(translator));
        // Connected after the start language is set on the translator, so that step does not pass
        // through the store.
        editor.setLanguageStore(storeLanguage);
        // Qt's own dialogs and menus speak the interface language too.
        QtTranslations qtTexts;
        qtTexts.setLanguage(editor.translator().language());
        // The first language was applied directly above; this follows later changes.
        QObject::connect(&editor, &EditorController::languageChanged, &editor,
                         [&] { qtTexts.setLanguage(editor.translator().language()); });
        MainWindow window(editor);
        QtPlatform platform(&window);
        window.setPlatform(&platform);
        window.libraryAccount().load();
        // Lets the window cancel running imports without knowing the platform's Qt class.
        QObject::connect(&window, &MainWindow::cancelImportRequested, &platform, &QtPlatform::cancelLilyPond);
        // No larger than the screen it opens on, a laptop's included.
        if (const QScreen* screen = window.screen())
            window.resize(window.size().boundedTo(screen->availableGeometry().size()));
        window.show();
        // File results come back as queued calls, so a file read through the platform is delivered
        // only once exec() below runs. The callback then tells the editor that its state has
        // changed.
        if (!file.empty())
            editor.update(
                [&](EditorState& state) { openPath(state, platform, file, [&editor] { editor.changed(); }); });
        return QApplication::exec();
    } catch (const Error& e) {
        // These errors carry a code, printed before the detail; other exceptions have only their
        // text. Both end with exit status 1.
        std::cerr << "plivora: " << e.code() << ": " << e.detail() << "\n";
        return 1;
    } catch (const std::exception& e) {
        std::cerr << "error while running plivora: " << e.what() << "\n";
        return 1;
    }
}

}  // namespace plivora::app

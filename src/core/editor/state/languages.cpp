/*
 * Settles which listed code the interface starts in and how a language is named in its own words.
 * initialLanguage tries the stored choice, then hands the system's codes one by one to match,
 * which returns a code as interfaceLanguages spells it. Both checks read that one list, and its
 * order decides between codes that match equally well.
 */
#include "editor/state/languages.h"

#include <algorithm>
#include <cctype>

namespace plivora {

namespace {

std::string lowered(std::string_view text) {
    std::string out(text);
    // tolower needs a value in the unsigned char range, hence the inner cast.
    for (char& c : out) c = c == '_' ? '-' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

std::string_view primary(std::string_view code) { return code.substr(0, code.find('-')); }

std::optional<std::string> match(std::string_view systemLanguage) {
    const std::string wanted = lowered(systemLanguage);
    if (wanted.empty()) return std::nullopt;
    for (const std::string& code : interfaceLanguages())
        if (lowered(code) == wanted) return code;
    // Runs only once no whole code has matched, so an exact match is not lost to an earlier entry:
    // "pt_PT" lowers to "pt-pt", fails above and finds "pt-BR" through "pt".
    for (const std::string& code : interfaceLanguages())
        if (primary(lowered(code)) == primary(wanted)) return code;
    return std::nullopt;
}

}  // namespace

const std::vector<std::string>& interfaceLanguages() {
    static const std::vector<std::string> codes{"uk", "en", "cs", "de",    "es", "fi",
                                                "fr", "it", "pl", "pt-BR", "sl", "sr"};
    return codes;
}

bool isInterfaceLanguage(std::string_view code) {
    const auto& codes = interfaceLanguages();
    return std::find(codes.begin(), codes.end(), code) != codes.end();
}

std::string initialLanguage(const std::optional<std::string>& stored, const std::vector<std::string>& systemLanguages) {
    if (stored && isInterfaceLanguage(*stored)) return *stored;
    for (const std::string& language : systemLanguages)
        if (std::optional<std::string> code = match(language)) return *code;
    return "en";
}

std::string languageOwnName(const Translator& translator, const std::string& code) {
    const std::string* name = translator.textIn(code, "languageName");
    return name && !name->empty() ? *name : code;
}

}  // namespace plivora

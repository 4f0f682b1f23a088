#pragma once

#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "editor/state/plural_rules.h"

namespace plivora {

// Values for the {{name}} placeholders of a text.
using TextParams = std::vector<std::pair<std::string, std::string>>;

// Looks texts up by key ("error.open") in the current language, falling back
// to English and then to the key itself. Translations are JSON trees whose
// leaves are texts; the English one is the reference.
//
// A text with a count is an object of plural forms named by their CLDR
// categories, {"one": "{{count}} note", "other": "{{count}} notes"}; the
// value of its "count" placeholder picks the form by the language's rules
// (editor/plural_rules.h), and a form the translation lacks takes its
// "other" wording.
class Translator {
public:
    Translator() = default;

    // Adds (or replaces) a language from its JSON text; throws Error on bad JSON.
    void addLanguage(const std::string& code, std::string_view jsonText);
    bool hasLanguage(const std::string& code) const { return languages_.count(code) != 0; }
    void setLanguage(const std::string& code) { current_ = code; }
    const std::string& language() const { return current_; }

    std::string text(std::string_view key, const TextParams& params = {}) const;
    // The text of a key with a count, its "count" placeholder set to it.
    std::string count(std::string_view key, long long count, TextParams params = {}) const;
    // The text of the key, or `fallback` when no language has one.
    std::string textOr(std::string_view key, std::string_view fallback, const TextParams& params = {}) const;
    bool has(std::string_view key) const;
    // The text of the key in that language only, or null; for a text with a
    // count, its "other" form (or the last written).
    const std::string* textIn(const std::string& code, std::string_view key) const;
    // One plural form of a text with a count in that language, or null when
    // the key has no such form there (or is no text with a count).
    const std::string* formIn(const std::string& code, std::string_view key, PluralForm form) const;
    // Whether the key is a text with a count in that language.
    bool isCounted(const std::string& code, std::string_view key) const;
    // Every key of a language, in no particular order.
    std::vector<std::string> keys(const std::string& code) const;

private:
    using Forms = std::map<PluralForm, std::string>;
    struct Language {
        std::unordered_map<std::string, std::string> texts;
        std::unordered_map<std::string, Forms> counted;
    };
    const std::string* find(const std::string& code, std::string_view key, const TextParams& params) const;
    std::unordered_map<std::string, Language> languages_;
    std::string current_ = "en";
};

// Replaces each {{name}} by its value; unknown placeholders stay as they are.
std::string fillPlaceholders(std::string_view text, const TextParams& params);

}  // namespace plivora

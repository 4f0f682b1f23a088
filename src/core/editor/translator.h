#pragma once

#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace plivora {

// Values for the {{name}} placeholders of a text.
using TextParams = std::vector<std::pair<std::string, std::string>>;

// Looks texts up by key ("error.open") in the current language, falling back
// to English and then to the key itself. Translations are JSON trees whose
// leaves are texts; the English one is the reference.
class Translator {
public:
    Translator() = default;

    // Adds (or replaces) a language from its JSON text; throws Error on bad JSON.
    void addLanguage(const std::string& code, std::string_view jsonText);
    bool hasLanguage(const std::string& code) const { return languages_.count(code) != 0; }
    void setLanguage(const std::string& code) { current_ = code; }
    const std::string& language() const { return current_; }

    std::string text(std::string_view key, const TextParams& params = {}) const;
    // The text of the key, or `fallback` when no language has one.
    std::string textOr(std::string_view key, std::string_view fallback, const TextParams& params = {}) const;
    bool has(std::string_view key) const;
    // The text of the key in that language only, or null.
    const std::string* textIn(const std::string& code, std::string_view key) const { return find(code, key); }
    // Every key of a language, in no particular order.
    std::vector<std::string> keys(const std::string& code) const;

private:
    const std::string* find(const std::string& code, std::string_view key) const;
    std::unordered_map<std::string, std::unordered_map<std::string, std::string>> languages_;
    std::string current_ = "en";
};

// Replaces each {{name}} by its value; unknown placeholders stay as they are.
std::string fillPlaceholders(std::string_view text, const TextParams& params);

}  // namespace plivora

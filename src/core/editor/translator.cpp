/*
 * Looks up interface texts in one flat table per language, built from JSON trees. addLanguage
 * parses and flattens a translation, and the other methods read the result through find or
 * directly. A request goes from the current language to English and then to the caller's fallback,
 * and whichever text is found passes through fillPlaceholders.
 */
#include "editor/translator.h"

#include <optional>

#include "base/error.h"
#include "io/json_reader.h"

namespace plivora {

namespace {

// Joins the names on the way down with dots, so "open" inside "error" becomes "error.open". Each
// object is walked as a branch, and a later text with the same path replaces the earlier one.
void flatten(const JsonValue& node, const std::string& prefix, std::unordered_map<std::string, std::string>& out) {
    for (JsonValue value : node) {
        std::string path = prefix.empty() ? std::string(value.key()) : prefix + "." + std::string(value.key());
        if (value.isObject())
            flatten(value, path, out);
        else if (value.isString())
            out[path] = std::string(value.string(path));
    }
}

}  // namespace

void Translator::addLanguage(const std::string& code, std::string_view jsonText) {
    std::optional<JsonDocument> document;
    try {
        document.emplace(jsonText);
    } catch (const JsonShapeError&) {
        // Reports a parse failure under the same error code as a root of the wrong kind, so
        // callers handle a single case.
        throw Error("bad-translation", "translation " + code + " is not valid JSON");
    }
    if (!document->root().isObject()) throw Error("bad-translation", "translation " + code + " is not an object");
    std::unordered_map<std::string, std::string> texts;
    flatten(document->root(), "", texts);
    // Stored only after the whole tree is read; a parse error leaves the language's earlier texts
    // untouched.
    languages_[code] = std::move(texts);
}

const std::string* Translator::find(const std::string& code, std::string_view key) const {
    auto lang = languages_.find(code);
    if (lang == languages_.end()) return nullptr;
    auto it = lang->second.find(std::string(key));
    return it == lang->second.end() ? nullptr : &it->second;
}

bool Translator::has(std::string_view key) const { return find(current_, key) || find("en", key); }

std::string Translator::textOr(std::string_view key, std::string_view fallback, const TextParams& params) const {
    // A current language that was never added gives null here as well, and so ends up with the
    // English text.
    const std::string* text = find(current_, key);
    if (!text) text = find("en", key);
    return fillPlaceholders(text ? std::string_view(*text) : fallback, params);
}

// The key doubles as the fallback, so a missing text shows up as its key.
std::string Translator::text(std::string_view key, const TextParams& params) const { return textOr(key, key, params); }

std::vector<std::string> Translator::keys(const std::string& code) const {
    std::vector<std::string> out;
    auto lang = languages_.find(code);
    if (lang == languages_.end()) return out;
    for (const auto& [key, text] : lang->second) out.push_back(key);
    return out;
}

std::string fillPlaceholders(std::string_view text, const TextParams& params) {
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        std::size_t open = text.find("{{", i);
        if (open == std::string_view::npos) break;
        std::size_t close = text.find("}}", open + 2);
        if (close == std::string_view::npos) break;
        out.append(text.substr(i, open - i));
        std::string_view name = text.substr(open + 2, close - open - 2);
        const std::string* value = nullptr;
        for (const auto& [n, v] : params)
            if (n == name) {
                value = &v;
                break;
            }
        // With only count = 3 given, "{{count}} of {{total}}" becomes "3 of {{total}}".
        if (value)
            out.append(*value);
        else
            out.append(text.substr(open, close + 2 - open));
        i = close + 2;
    }
    // Adds what follows the last complete placeholder, which is the whole text when there was
    // none.
    out.append(text.substr(i));
    return out;
}

}  // namespace plivora

/*
 * Turns JSON translations into lookup tables and answers text requests from them. addLanguage
 * flattens a tree into dotted keys, keeping plain texts apart from texts with plural forms; the
 * lookups then go through find, which picks a form from the "count" parameter. textOr tries the
 * current language before English and fills the placeholders last, so the form is chosen from the
 * raw parameters.
 */
#include "editor/state/translator.h"

#include <charconv>
#include <optional>

#include "base/error.h"
#include "io/json_reader.h"

namespace plivora {

namespace {

// An object whose every member is a plural form's text.
bool isCountedText(const JsonValue& node) {
    // Stays false for an empty object, so a stored counted text has at least one form; find relies
    // on this.
    bool any = false;
    for (JsonValue value : node) {
        if (!value.isString() || !pluralFormNamed(value.key())) return false;
        any = true;
    }
    return any;
}

// A template because Translator::Language is private: it cannot be named here, but it can be
// deduced from the argument. A text "open" inside an object "error" is stored under "error.open";
// values that are neither objects nor strings are skipped.
template <class Language>
void flatten(const JsonValue& node, const std::string& prefix, Language& out) {
    for (JsonValue value : node) {
        std::string path = prefix.empty() ? std::string(value.key()) : prefix + "." + std::string(value.key());
        // Has to come before the plain object case, which would store the forms as separate keys
        // such as "notes.one".
        if (value.isObject() && isCountedText(value)) {
            auto& forms = out.counted[path];
            // The optional can be dereferenced because isCountedText has already accepted each of
            // these names.
            for (JsonValue form : value) forms[*pluralFormNamed(form.key())] = std::string(form.string(path));
        } else if (value.isObject()) {
            flatten(value, path, out);
        } else if (value.isString()) {
            out.texts[path] = std::string(value.string(path));
        }
    }
}

// The count a text's "count" placeholder is given; none when it is no whole number.
std::optional<long long> countOf(const TextParams& params) {
    for (const auto& [name, value] : params) {
        if (name != "count") continue;
        long long n = 0;
        auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), n);
        // The number must use up the whole value: "12" gives 12, while "3.5" stops at the dot and
        // gives none.
        if (error == std::errc() && end == value.data() + value.size()) return n;
        return std::nullopt;
    }
    return std::nullopt;
}

}  // namespace

void Translator::addLanguage(const std::string& code, std::string_view jsonText) {
    std::optional<JsonDocument> document;
    try {
        document.emplace(jsonText);
    } catch (const JsonShapeError&) {
        throw Error("bad-translation", "translation " + code + " is not valid JSON");
    }
    if (!document->root().isObject()) throw Error("bad-translation", "translation " + code + " is not an object");
    // Filled apart and moved in at the end, so a failure on the way leaves an earlier translation
    // of the same code in place.
    Language language;
    flatten(document->root(), "", language);
    languages_[code] = std::move(language);
}

// The result points into languages_, so it must not be kept across an addLanguage that replaces
// this language.
const std::string* Translator::find(const std::string& code, std::string_view key, const TextParams& params) const {
    auto lang = languages_.find(code);
    if (lang == languages_.end()) return nullptr;
    const std::string name(key);
    if (auto it = lang->second.texts.find(name); it != lang->second.texts.end()) return &it->second;
    auto counted = lang->second.counted.find(name);
    if (counted == lang->second.counted.end()) return nullptr;
    const Forms& forms = counted->second;
    const std::optional<long long> n = countOf(params);
    if (n)
        if (auto form = forms.find(pluralForm(code, *n)); form != forms.end()) return &form->second;
    auto other = forms.find(PluralForm::Other);
    // The map is sorted by enumerator, so the last entry is the one latest in PluralForm's order,
    // whatever the order in the JSON.
    return other != forms.end() ? &other->second : &forms.rbegin()->second;
}

const std::string* Translator::textIn(const std::string& code, std::string_view key) const {
    return find(code, key, {});
}

const std::string* Translator::formIn(const std::string& code, std::string_view key, PluralForm form) const {
    auto lang = languages_.find(code);
    if (lang == languages_.end()) return nullptr;
    auto counted = lang->second.counted.find(std::string(key));
    if (counted == lang->second.counted.end()) return nullptr;
    auto it = counted->second.find(form);
    return it == counted->second.end() ? nullptr : &it->second;
}

bool Translator::isCounted(const std::string& code, std::string_view key) const {
    auto lang = languages_.find(code);
    return lang != languages_.end() && lang->second.counted.count(std::string(key)) != 0;
}

bool Translator::has(std::string_view key) const { return find(current_, key, {}) || find("en", key, {}); }

std::string Translator::textOr(std::string_view key, std::string_view fallback, const TextParams& params) const {
    const std::string* text = find(current_, key, params);
    // English is searched with its own plural rules, as find passes the code on: 21 takes One in
    // Ukrainian but Other here.
    if (!text) text = find("en", key, params);
    return fillPlaceholders(text ? std::string_view(*text) : fallback, params);
}

std::string Translator::text(std::string_view key, const TextParams& params) const { return textOr(key, key, params); }

std::string Translator::count(std::string_view key, long long n, TextParams params) const {
    // Added at the end, while countOf and fillPlaceholders both take the first pair of a name, so
    // params should come without a "count" of its own.
    params.emplace_back("count", std::to_string(n));
    return text(key, params);
}

std::vector<std::string> Translator::keys(const std::string& code) const {
    std::vector<std::string> out;
    auto lang = languages_.find(code);
    if (lang == languages_.end()) return out;
    for (const auto& [key, text] : lang->second.texts) out.push_back(key);
    for (const auto& [key, forms] : lang->second.counted) out.push_back(key);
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
        // Copies the text between the previous placeholder and this one; an opening without a
        // closing "}}" has already left the loop, and the append after it keeps that rest
        // unchanged.
        out.append(text.substr(i, open - i));
        std::string_view name = text.substr(open + 2, close - open - 2);
        const std::string* value = nullptr;
        for (const auto& [n, v] : params)
            if (n == name) {
                value = &v;
                break;
            }
        if (value)
            out.append(*value);
        else
            out.append(text.substr(open, close + 2 - open));
        // Continues behind the placeholder in the source text, so braces inside an inserted value
        // are not expanded again.
        i = close + 2;
    }
    out.append(text.substr(i));
    return out;
}

}  // namespace plivora

#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace plivora {

// A text per language code, in the order the record lists them; built-in
// records carry "uk" and "en".
class LocalizedName {
public:
    LocalizedName() = default;
    LocalizedName(std::initializer_list<std::pair<std::string, std::string>> entries) : entries_(entries) {}

    // Same text in Ukrainian and English: what every writer of a title does.
    static LocalizedName both(const std::string& text) { return {{"uk", text}, {"en", text}}; }

    const std::string* find(std::string_view lang) const {
        for (const auto& [code, text] : entries_)
            if (code == lang) return &text;
        return nullptr;
    }
    void set(const std::string& lang, std::string text) {
        for (auto& [code, value] : entries_)
            if (code == lang) {
                value = std::move(text);
                return;
            }
        entries_.emplace_back(lang, std::move(text));
    }
    const std::vector<std::pair<std::string, std::string>>& entries() const { return entries_; }
    bool empty() const { return entries_.empty(); }

    friend bool operator==(const LocalizedName&, const LocalizedName&) = default;

private:
    std::vector<std::pair<std::string, std::string>> entries_;
};

}  // namespace plivora

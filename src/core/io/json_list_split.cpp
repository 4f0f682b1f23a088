#include "io/json_list_split.h"

namespace plivora {

namespace {

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

bool blank(std::string_view text) {
    for (char c : text)
        if (!isSpace(c)) return false;
    return true;
}

}  // namespace

std::optional<JsonListSplit> splitTopLevelList(std::string_view text, std::string_view key, std::size_t runBytes) {
    JsonListSplit split;
    std::size_t depth = 0;
    std::size_t stringBegin = 0;  // the last string's first byte after its quote
    std::string_view lastString;  // the last string closed at depth 1
    std::string_view member;      // the key of the member being read at depth 1
    bool inList = false;          // inside the list sought, at depth 2 and below
    bool found = false;
    std::size_t itemBegin = 0;  // the item being read
    std::size_t runBegin = 0;   // the run being gathered
    bool inRun = false;

    auto endItem = [&](std::size_t at) {
        if (blank(text.substr(itemBegin, at - itemBegin))) return false;
        if (!inRun) {
            runBegin = itemBegin;
            inRun = true;
        }
        if (at - runBegin >= runBytes) {
            split.runs.push_back({runBegin, at});
            inRun = false;
        }
        return true;
    };

    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        switch (c) {
            case '"': {
                stringBegin = i + 1;
                for (++i; i < text.size() && text[i] != '"'; ++i)
                    if (text[i] == '\\') ++i;
                if (i >= text.size()) return std::nullopt;
                if (depth == 1) lastString = text.substr(stringBegin, i - stringBegin);
                break;
            }
            case ':':
                if (depth == 1) member = lastString;
                break;
            case '{':
            case '[':
                ++depth;
                if (depth == 2 && c == '[' && member == key && !inList) {
                    // A second list of that name: the parser finds the repeated key.
                    if (found) return std::nullopt;
                    found = true;
                    inList = true;
                    split.begin = i;
                    itemBegin = i + 1;
                }
                break;
            case '}':
            case ']':
                if (depth == 0) return std::nullopt;
                if (inList && depth == 2) {
                    if (c != ']') return std::nullopt;
                    // An empty list has no item; anything else ends with one.
                    if (!split.runs.empty() || inRun || !blank(text.substr(itemBegin, i - itemBegin)))
                        if (!endItem(i)) return std::nullopt;
                    if (inRun) split.runs.push_back({runBegin, i});
                    inList = false;
                    split.end = i + 1;
                }
                --depth;
                if (depth == 1) member = {};
                break;
            case ',':
                if (inList && depth == 2) {
                    if (!endItem(i)) return std::nullopt;
                    itemBegin = i + 1;
                }
                if (depth == 1) member = {};
                break;
            default:
                break;
        }
    }
    if (!found || inList || depth != 0) return std::nullopt;
    return split;
}

}  // namespace plivora

#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace plivora {

// Writes XML elements into a string as they come, without whitespace
// between them. Element and attribute names are the caller's constants;
// texts and attribute values are escaped.
class XmlWriter {
public:
    explicit XmlWriter(std::string& out) : out_(out) {}

    // Starts an element; attributes may follow until anything else is written.
    XmlWriter& open(std::string_view name);
    XmlWriter& attribute(std::string_view name, std::string_view value);
    XmlWriter& attribute(std::string_view name, std::int64_t value);
    XmlWriter& text(std::string_view text);
    // Ends the innermost open element (as an empty element when nothing was written inside).
    XmlWriter& close();

    // <name>text</name>, <name>number</name>, <name/>.
    XmlWriter& element(std::string_view name, std::string_view text);
    XmlWriter& element(std::string_view name, std::int64_t value);
    XmlWriter& empty(std::string_view name) { return open(name).close(); }

    std::size_t depth() const { return open_.size(); }

private:
    // <name>content</name>, where `content()` appends the content.
    template <class Content>
    XmlWriter& leaf(std::string_view name, const Content& content);
    void endStartTag();

    std::string& out_;
    std::vector<std::string_view> open_;
    bool inStartTag_ = false;
};

// Text as XML content: "&", "<" and ">" escaped, and (in attribute values)
// quotes too; ill-formed UTF-8 and the characters XML 1.0 cannot hold (the
// control characters but tab, line feed and return; U+FFFE, U+FFFF) replaced
// or dropped, so that any text from a project makes a well-formed document.
void appendEscaped(std::string& out, std::string_view text, bool attribute = false);

}  // namespace plivora

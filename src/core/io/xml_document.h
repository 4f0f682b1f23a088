#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <pugixml.hpp>

#include "io/bytes.h"

namespace plivora {

using XmlNode = pugi::xml_node;

// Elements nested deeper than this only come from generated hostile files.
inline constexpr int kMaxXmlDepth = 256;

// The text of an XML file: UTF-16 when it starts with a UTF-16 byte-order
// mark (some exporters write that; read as UTF-8 it would be refused), else
// UTF-8. A BOM is dropped and bad sequences become U+FFFD: decoding never fails.
std::string decodeXmlText(ByteView bytes);

// A parsed document. Only the five predefined entities and character
// references are expanded; a document type declaration is skipped, never
// loaded, so nothing outside the text is ever read.
class XmlDocument {
public:
    // Throws Error(errorCode, "not a valid XML file") when the text is not
    // well-formed or has no element, and Error("too-large") when elements nest
    // deeper than kMaxXmlDepth.
    XmlDocument(std::string text, const std::string& errorCode);
    XmlDocument(const XmlDocument&) = delete;
    XmlDocument& operator=(const XmlDocument&) = delete;

    // The first element of the document.
    XmlNode root() const { return root_; }

private:
    std::string text_;  // parsed in place: the nodes point into it
    pugi::xml_document document_;
    XmlNode root_;
};

// All character data directly inside the element, in document order, not
// trimmed; data between child elements included.
std::string ownText(XmlNode node);

// The first child element with that name, or a null node.
inline XmlNode child(XmlNode node, const char* name) { return node.child(name); }

std::vector<XmlNode> childrenNamed(XmlNode node, const char* name);

// Every element with that name below the node, in document order (an element
// before its own descendants).
std::vector<XmlNode> descendants(XmlNode node, const char* name);

// Follows first children by name; none when a step is missing.
template <class... Names>
XmlNode pathAt(XmlNode node, Names... names) {
    ((node = node ? node.child(names) : XmlNode()), ...);
    return node;
}

// The trimmed text of a node; none for a null node.
std::optional<std::string> trimmedText(XmlNode node);
// A number written as the whole trimmed text; none when absent, empty, not
// a number or not finite.
std::optional<double> numberText(XmlNode node);
std::optional<double> parseNumber(std::string_view text);

template <class... Names>
std::optional<std::string> textAt(XmlNode node, Names... names) {
    return trimmedText(pathAt(node, names...));
}

template <class... Names>
std::optional<double> numberAt(XmlNode node, Names... names) {
    return numberText(pathAt(node, names...));
}

// An attribute's value trimmed, and as a number.
std::string attributeText(XmlNode node, const char* name);
std::optional<double> attributeNumber(XmlNode node, const char* name);
bool hasAttribute(XmlNode node, const char* name);

inline bool named(XmlNode node, const char* name) { return std::string_view(node.name()) == name; }

}  // namespace plivora

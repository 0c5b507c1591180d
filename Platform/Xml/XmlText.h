#pragma once
// Internal helpers shared by the CMarkup kit and the DOM: parsing and writing over pugixml.
// Not a public header (it includes pugixml).

#include <string>
#include <string_view>

#include <pugixml.hpp>

namespace vemo::xml {

enum class ParseMode {
    Markup,      // text as written (line ends and attribute white space kept)
    Dom,         // line ends and attribute white space normalised as XML 1.0 says
    DomPreserve  // the same, keeping white-space-only text between elements
};

// Parses UTF-8 text. Well-formed means: parsed without error, exactly one root element and
// no text outside it. White space between elements is dropped (except in DomPreserve); an
// element holding only white space keeps it. On failure the document is emptied and *error
// (when given) says why.
bool ParseDocument(pugi::xml_document& doc, std::string_view utf8, ParseMode mode,
                   std::wstring* error);

// Bytes of a file, decoded to UTF-8: byte-order marks (UTF-8, UTF-16LE/BE), else the code
// page the XML declaration names, else UTF-8. False when the file cannot be read.
bool ReadXmlFile(std::wstring_view path, std::string& utf8);
bool WriteFileBytes(std::wstring_view path, std::string_view bytes);

// The bytes to save for a serialised document (UTF-8): in the encoding its XML declaration
// names (UTF-16 with a byte-order mark); UTF-8 when it names none or an unknown one. When
// the named code page cannot hold every character, UTF-8 with the declaration changed to say
// so, rather than a file that reads back wrong.
std::string EncodeForSave(const std::string& utf8);

enum class Layout {
    Markup,  // CR LF around the children of elements that hold only elements; <X/>
    Dom      // no added white space; <X/>
};

void WriteNode(std::string& out, pugi::xml_node n, Layout layout);
// Every top-level node, each followed by CR LF.
void WriteDocument(std::string& out, const pugi::xml_node& doc, Layout layout);

void AppendEscaped(std::string& out, std::string_view text, bool attribute);

// XML 1.0 names (letters, digits, "_", "-", ".", ":" and any non-ASCII character; not
// starting with a digit, "-" or ".").
bool IsXmlName(std::string_view name);

}  // namespace vemo::xml

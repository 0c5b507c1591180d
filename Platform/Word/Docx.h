#pragma once
// A .docx file as the model holds it: the package with every part as read, and the main
// story taken from `word/document.xml`. Saving writes the story back into that part and every
// other part unchanged.
//
// Fields are read from complex fields (fldChar begin/separate/end with instrText, split or
// nested, inside hyperlinks, insertions, smart tags, content controls, custom XML and table
// cells) and from simple fields (fldSimple); w:delInstrText is not code. They are written as
// complex fields; Field.Data is w:fldData inside the begin mark: Base64 of its UTF-16LE bytes.

#include <string>

#include <pugixml.hpp>

#include "Platform/Word/Package.h"
#include "Platform/Word/Story.h"

namespace vemo::platform::word {

class DocxFile {
public:
    // A new document: one empty paragraph on A4 pages, and the normal style with the
    // product locale's fonts (word/styles.xml).
    void New();
    // false with the reason when the file is not a package of a document, its XML does not
    // parse, holds more than 2,000,000 elements or more than the model takes in a gigabyte
    // (its elements, attributes and text counted before it is parsed, with the package's other
    // parts); the object is then unchanged.
    bool Load(const std::string& path, std::string* error);
    // Writes nothing the reader would refuse: false with the reason, the file left as it was.
    bool Save(const std::string& path, std::string* error);
    // The document part as it would be saved.
    std::string DocumentXml();

    Story& story() { return m_story; }
    const Story& story() const { return m_story; }
    Package& package() { return m_package; }

private:
    bool Parse(const std::string& xml, std::string* error, unsigned long long otherBytes = 0);

    Package m_package;
    pugi::xml_document m_doc;  // the document part without the body's content
    pugi::xml_node m_body;
    std::string m_prefix = "w";  // the prefix of the WordprocessingML namespace in the part
    std::string m_afterDeclaration;  // blank text between the XML declaration and the root
    Story m_story;
};

// The data of a field as stored (w:fldData text): decoded UTF-16LE, false when it is not
// Base64 of an even number of bytes.
bool DecodeFieldData(const std::string& text, std::u16string* data);
std::string EncodeFieldData(const std::u16string& data);

// A log line of the word processor stand-in (stderr).
void WordLog(const std::string& line);

}  // namespace vemo::platform::word

#pragma once
// CMarkup: the XML document class with a current position (the kit the programs use to read
// and write small XML texts and files).
//
// Position model: a parent position, a main position (an element among the parent's
// children, or none: before the first) and a child position (an element among the main
// element's children, or none). FindElem moves the main position to the next matching
// sibling, FindChildElem the child position to the next matching child; a failed find leaves
// every position as it was. IntoElem makes the main position the parent (and the child
// position the main one); OutOfElem goes back.
//
// Names passed to FindElem may be paths: "//X" is the next element X anywhere after the
// current position (in document order); "/A/B" is the first B in the root element A;
// "A/B" is the first B inside the next sibling A. A null or empty name matches any element.
//
// Texts are wide strings. GetData gives the text directly inside an element with character
// references resolved, or "" when the element holds child elements. The document text that
// GetDoc and Save give puts every element on its own line (CR LF, no indentation) where an
// element holds only elements; empty elements are written as <X/>. Load reads UTF-8 (the
// default), UTF-16 with a byte-order mark, and other encodings the XML declaration names;
// Save writes the encoding the declaration names, UTF-8 when there is none. Malformed input makes SetDoc and Load return false and leaves an empty
// document.

#include <memory>
#include <string>

#include "Platform/Xml/TextArg.h"

typedef vemo::xml::TextArg MCD_CSTR;

class CMarkup {
public:
    // Flags of SetData/AddElem/EscapeText.
    enum MarkupNodeFlags {
        MNF_WITHCDATA = 0x01,     // write the data as a CDATA section
        MNF_WITHNOLINES = 0x02,   // accepted; line layout is the writer's
        MNF_ESCAPEQUOTES = 0x100  // EscapeText: also escape " and '
    };

    CMarkup();
    explicit CMarkup(MCD_CSTR doc);
    CMarkup(const CMarkup& other);
    CMarkup& operator=(const CMarkup& other);
    ~CMarkup();

    // Document.
    bool SetDoc(MCD_CSTR doc);
    std::wstring GetDoc() const;
    bool IsWellFormed() const;
    std::wstring GetError() const { return m_error; }
    bool Load(MCD_CSTR path);
    bool Save(MCD_CSTR path) const;

    // Position.
    bool FindElem(MCD_CSTR name = MCD_CSTR());
    bool FindChildElem(MCD_CSTR name = MCD_CSTR());
    bool IntoElem();
    bool OutOfElem();
    void ResetPos();
    void ResetMainPos();
    void ResetChildPos();

    // Reading.
    std::wstring GetTagName() const;
    std::wstring GetChildTagName() const;
    std::wstring GetData() const;
    std::wstring GetChildData() const;
    std::wstring GetAttrib(MCD_CSTR name) const;
    std::wstring GetChildAttrib(MCD_CSTR name) const;
    std::wstring GetElemContent() const;

    // Writing.
    bool SetData(MCD_CSTR data, int flags = 0);
    bool SetData(int value);
    bool SetChildData(MCD_CSTR data, int flags = 0);
    bool SetChildData(int value);
    bool SetAttrib(MCD_CSTR name, MCD_CSTR value);
    bool SetAttrib(MCD_CSTR name, int value);
    bool AddAttrib(MCD_CSTR name, MCD_CSTR value) { return SetAttrib(name, value); }
    bool AddAttrib(MCD_CSTR name, int value) { return SetAttrib(name, value); }
    bool SetChildAttrib(MCD_CSTR name, MCD_CSTR value);
    bool SetChildAttrib(MCD_CSTR name, int value);
    bool AddChildAttrib(MCD_CSTR name, MCD_CSTR value) { return SetChildAttrib(name, value); }
    bool AddChildAttrib(MCD_CSTR name, int value) { return SetChildAttrib(name, value); }
    bool RemoveAttrib(MCD_CSTR name);
    bool RemoveChildAttrib(MCD_CSTR name);
    // Adds after the main position (or as the last sibling) / inserts before it (or first).
    bool AddElem(MCD_CSTR name, MCD_CSTR data = MCD_CSTR(), int flags = 0);
    bool AddElem(MCD_CSTR name, int value, int flags = 0);
    bool InsertElem(MCD_CSTR name, MCD_CSTR data = MCD_CSTR(), int flags = 0);
    bool AddChildElem(MCD_CSTR name, MCD_CSTR data = MCD_CSTR(), int flags = 0);
    bool AddChildElem(MCD_CSTR name, int value, int flags = 0);
    bool InsertChildElem(MCD_CSTR name, MCD_CSTR data = MCD_CSTR(), int flags = 0);
    // Removes the main (child) element; the position moves to the element before it, so the
    // next FindElem (FindChildElem) finds the element that followed.
    bool RemoveElem();
    bool RemoveChildElem();
    // Replaces the main element's content with a markup fragment; false when it is malformed.
    bool SetElemContent(MCD_CSTR content);

    static std::wstring EscapeText(MCD_CSTR text, int flags = 0);
    static std::wstring UnescapeText(MCD_CSTR text);

private:
    struct Impl;
    std::unique_ptr<Impl> m;
    std::wstring m_error;
};

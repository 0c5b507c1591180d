/*
 * Gathers the annotations kept in single notes into one XML package for the reader, and asks the
 * reader's COM objects about annotations. MergeNotePackage repairs each note's XML with
 * NormalizeAnnotationXml, finds its items and copies them into one shared NoteItems element. Old
 * comment items get the IsComment mark on the way, the same mark that ItemXmlIsComment later looks
 * for in the reader's own XML. The calls to the reader go through IDispatch and turn a failure
 * into an empty text, zero or null, so callers cannot tell a failure from an empty answer.
 */
#include "Code/VemoLumio/Reading/NotePackage.h"

#include <algorithm>
#include <cwctype>
#include <tuple>

#include "Header/DocReader/DocReaderIds.h"
#include "Platform/Text/NoCase.h"
#include "Platform/Text/Unicode.h"
#include "Platform/Xml/XmlDom.h"

namespace View {

// Used only when the note that starts the package brings no NoteItems attributes of its own.
const std::pair<const wchar_t*, const wchar_t*> kDefaultNoteItems[7] = {
    {L"Author", L"Default"},     {L"Guid", L"70C27FCA-B64F-4076-B3D4-FF893F048B06"},
    {L"TextEncode1", L"Unicode"}, {L"ReadOnly", L"False"},
    {L"IsImport", L"True"},      {L"Version", L"1.0"},
    {L"Unit", L"PointsM"},
};

namespace {

namespace com = vemo::platform::com;

bool EightHexDigits(const std::wstring& s) {
    if (s.size() != 8) return false;
    for (wchar_t c : s)
        if (!std::iswxdigit(c) || c > 0x7F) return false;
    return true;
}

// The element child of the node with the name, or null.
IXMLDOMNodePtr ChildElement(const IXMLDOMNodePtr& node, const wchar_t* name) {
    // Looks one level down only, and the name must match in letter case.
    for (IXMLDOMNodePtr c = node->firstChild(); c; c = c->nextSibling())
        if (c->nodeType() == NODE_ELEMENT && c->nodeName() == name) return c;
    return nullptr;
}

// An attribute already on the target is overwritten by one of the same name. A node without an
// attribute map copies nothing.
void CopyAttributes(const IXMLDOMNodePtr& from, const IXMLDOMNodePtr& to) {
    IXMLDOMNamedNodeMapPtr attrs = from->attributes();
    for (long i = 0; attrs && i < attrs->length(); ++i) {
        IXMLDOMNodePtr a = attrs->item(i);
        to->setAttribute(a->nodeName(), a->nodeValue());
    }
}

// Arguments are given in call order. They stay the caller's and are not cleared here; the caller
// also clears the result.
bool Invoke(IDispatch* object, DISPID id, std::vector<VARIANT> args, VARIANT* result) {
    if (!object) return false;
    // DISPPARAMS expects the last argument first.
    std::vector<VARIANT> reversed(args.rbegin(), args.rend());
    DISPPARAMS params{reversed.empty() ? nullptr : reversed.data(), nullptr, static_cast<UINT>(reversed.size()), 0};
    // Both flags are passed, so the member is reached whether the object offers it as a method or
    // as a property.
    return SUCCEEDED(object->Invoke(id, IID_IUnknown, 0, DISPATCH_METHOD | DISPATCH_PROPERTYGET, &params, result,
                                    nullptr, nullptr));
}

// A null object, a failed read and a value that is no number all give 0.
int IntProperty(IDispatch* object, DISPID id) {
    VARIANT v;
    VariantInit(&v);
    LONG out = 0;
    if (object && com::GetProperty(object, id, &v)) com::ArgInt(v, &out);
    VariantClear(&v);
    return static_cast<int>(out);
}

}  // namespace

// On false the text is left as it was. On true it is the document written out again, even if no
// item needed a change.
bool NormalizeAnnotationXml(std::wstring& xml) {
    if (xml.empty()) return false;
    IXMLDOMDocumentPtr doc = CreateDOMDocument();
    if (!doc || doc->loadXML(xml) != VARIANT_TRUE) return false;
    // The spellings that are written back: "highlight" becomes "Highlight". A type not listed here
    // keeps its own spelling.
    static const wchar_t* const kTypes[] = {L"Underline", L"Highlight", L"Line", L"Rectangle", L"Curve", L"Ellipse"};
    IXMLDOMNodeListPtr items = doc->selectNodes(L"//Item");
    for (long i = 0; items && i < items->length(); ++i) {
        IXMLDOMNodePtr item = items->item(i);
        if (IXMLDOMNodePtr type = item->getAttributeNode(L"Type")) {
            const std::wstring value = type->nodeValue();
            for (const wchar_t* t : kTypes)
                if (vemo::text::EqualsNoCaseInLocale(value, t)) item->setAttribute(L"Type", t);
        }
        if (IXMLDOMNodePtr color = item->getAttributeNode(L"Color")) {
            const std::wstring c = color->nodeValue();
            // The first pair is replaced by "00" and the other three change places: "FF112233"
            // becomes "00332211". A value that already begins with "00" is left alone, so a second
            // run does not turn the colours back.
            if (EightHexDigits(c) && c.compare(0, 2, L"00") != 0)
                item->setAttribute(L"Color", L"00" + c.substr(6, 2) + c.substr(4, 2) + c.substr(2, 2));
        }
    }
    xml = doc->xml();
    return true;
}

SNotePackage MergeNotePackage(const std::vector<const std::vector<std::shared_ptr<SNoteInfo>>*>& lists,
                              const std::wstring& doi) {
    SNotePackage out;
    IXMLDOMDocumentPtr package = CreateDOMDocument();
    IXMLDOMNodePtr target;  // the package's NoteItems
    for (size_t l = 0; l < lists.size(); ++l) {
        if (!lists[l]) continue;
        // The data server gives a list in no set order: notes saved within the same second come
        // back either way round. Ordered by creation time and then id, the package is the same
        // at every opening.
        std::vector<std::shared_ptr<SNoteInfo>> ordered(lists[l]->begin(), lists[l]->end());
        std::stable_sort(ordered.begin(), ordered.end(), [](const auto& a, const auto& b) {
            // Null entries sort before all others and equal to each other, which keeps the
            // ordering consistent; the loop below then skips them.
            if (!a || !b) return !a && b;
            return std::tie(a->sCreateTime, a->sNoteGuid) < std::tie(b->sCreateTime, b->sNoteGuid);
        });
        for (const std::shared_ptr<SNoteInfo>& note : ordered) {
            if (!note) continue;
            // Ids come from the first list only, and are noted before the XML is tested, so a note
            // with unreadable XML is still counted among them.
            if (l == 0) out.noteIds.insert(note->sPosID);
            // A copy, so that the repair does not alter the note itself.
            std::wstring text = note->sComments;
            if (!NormalizeAnnotationXml(text)) continue;
            IXMLDOMDocumentPtr doc = CreateDOMDocument();
            if (doc->loadXML(text) != VARIANT_TRUE) continue;
            // Goes down through the wrappers one at a time. Each is optional: where one is absent
            // the search goes on from the same node, so a bare NoteItems is found as well as a
            // fully wrapped one.
            IXMLDOMNodePtr at = doc;
            if (IXMLDOMNodePtr c = ChildElement(at, L"Comments")) at = c;
            IXMLDOMNodePtr packageLevel = ChildElement(at, L"Note-Package");
            if (packageLevel) at = packageLevel;
            IXMLDOMNodePtr itemsLevel = ChildElement(at, L"NoteItems");
            if (itemsLevel) at = itemsLevel;
            // The first readable note creates the package and gives it its attributes; later notes
            // add items only. If that note has no Note-Package level, the doi becomes the FileID.
            if (!target) {
                IXMLDOMNodePtr root = package->createElement(L"Note-Package");
                if (packageLevel) CopyAttributes(packageLevel, root);
                else root->setAttribute(L"FileID", doi);
                package->appendChild(root);
                target = package->createElement(L"NoteItems");
                IXMLDOMNamedNodeMapPtr itemsAttributes = itemsLevel ? itemsLevel->attributes() : nullptr;
                if (itemsAttributes && itemsAttributes->length() > 0) {
                    CopyAttributes(itemsLevel, target);
                } else {
                    for (const auto& [name, value] : kDefaultNoteItems) target->setAttribute(name, value);
                }
                root->appendChild(target);
            }
            if (IXMLDOMNodePtr c = ChildElement(at, L"Comment")) at = c;
            std::vector<IXMLDOMNodePtr> items;
            for (IXMLDOMNodePtr c = at->firstChild(); c; c = c->nextSibling())
                if (c->nodeType() == NODE_ELEMENT && c->nodeName() == L"Item") items.push_back(c);
            for (const IXMLDOMNodePtr& item : items) {
                IXMLDOMNodePtr copy = item->cloneNode(true);
                if (!copy) continue;
                // The older comment type is rewritten as a highlight with a mark, the form that
                // ItemXmlIsComment recognises.
                if (vemo::text::EqualsNoCaseInLocale(copy->getAttribute(L"Type"), L"NotationText")) {
                    copy->setAttribute(L"Type", L"Highlight");
                    copy->setAttribute(L"IsComment", L"1");
                }
                if (target->appendChild(copy)) ++out.items;
            }
        }
    }
    // If no note could be read, this is a document without a root and the item count is 0.
    out.xml = package->xml();
    return out;
}

// Returns the path of the written file, which the caller then has to delete, or an empty text on
// failure. No partly written file is left behind under a returned path.
std::wstring WritePrivateTempFile(const std::string& bytes) {
    wchar_t dir[MAX_PATH] = {};
    wchar_t name[MAX_PATH] = {};
    // With 0 as its number GetTempFileNameW creates the file as well as naming it. That is why the
    // open below expects an existing file, and why failures must delete it.
    if (!GetTempPathW(MAX_PATH, dir) || !GetTempFileNameW(dir, L"vnp", 0, name)) return L"";
    // The name was made for this call; it is opened again only as the file it is.
    HANDLE h = CreateFileW(name, GENERIC_WRITE, 0, nullptr, TRUNCATE_EXISTING, FILE_ATTRIBUTE_TEMPORARY, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        DeleteFileW(name);
        return L"";
    }
    bool ok = true;
    size_t done = 0;
    while (ok && done < bytes.size()) {
        DWORD wrote = 0;
        // At most 1 MiB goes out at a time, so the size always fits a DWORD; 2.5 MiB takes at
        // least three writes.
        const DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes.size() - done, 1u << 20));
        // A write that succeeds with no bytes counts as a failure, since the loop would otherwise
        // never end.
        ok = WriteFile(h, bytes.data() + done, chunk, &wrote, nullptr) && wrote > 0;
        done += wrote;
    }
    // Closed before any deletion, because the file was opened without sharing and could not be
    // deleted while open.
    CloseHandle(h);
    if (!ok) {
        DeleteFileW(name);
        return L"";
    }
    return name;
}

// The XML is asked of the reader, with the annotation as the argument, and not of the annotation
// itself.
std::wstring AnnotationItemXml(IDispatch* reader, IDispatch* annotation) {
    if (!reader || !annotation) return L"";
    VARIANT r;
    VariantInit(&r);
    std::wstring xml;
    if (Invoke(reader, kReaderAnnotationXml, {com::LentObjectVariant(annotation)}, &r)) com::ArgText(r, &xml);
    VariantClear(&r);
    return xml;
}

bool ItemXmlIsComment(const std::wstring& xml) {
    // The DOM over pugixml reads no DTD and resolves no external entity.
    IXMLDOMDocumentPtr doc = CreateDOMDocument();
    if (xml.empty() || doc->loadXML(xml) != VARIANT_TRUE) return false;
    IXMLDOMNodePtr root = doc->documentElement();
    if (!root || root->nodeName() != L"Item") return false;
    const std::wstring flag = root->getAttribute(L"IsComment");
    wchar_t* end = nullptr;
    const double v = std::wcstod(flag.c_str(), &end);
    // The whole value must be a number equal to 1: "1" and "1.0" pass, "1x" and "true" do not.
    return !flag.empty() && end && *end == L'\0' && v == 1.0;
}

// An annotation whose XML cannot be had counts as no comment.
bool IsCommentAnnotation(IDispatch* reader, IDispatch* annotation) {
    return ItemXmlIsComment(AnnotationItemXml(reader, annotation));
}

std::wstring AnnotationId(IDispatch* annotation) {
    std::wstring id;
    VARIANT v;
    VariantInit(&v);
    if (annotation && com::GetProperty(annotation, kAnnotationId, &v)) com::ArgText(v, &id);
    VariantClear(&v);
    return id;
}

int AnnotationKind(IDispatch* annotation) { return IntProperty(annotation, kAnnotationKind); }
int AnnotationInteger(IDispatch* annotation) { return IntProperty(annotation, kAnnotationInteger); }
int ReaderListCount(IDispatch* list) { return IntProperty(list, kListCount); }

// The caller receives a reference of its own and must release it. Null stands for a failed call or
// a result that is no object.
IDispatch* ReaderListItem(IDispatch* list, int index) {
    VARIANT r;
    VariantInit(&r);
    if (!Invoke(list, kListItem, {com::IntVariant(index)}, &r)) return nullptr;
    IDispatch* d = com::ArgObject(r);
    // Must come before VariantClear, which gives up the variant's reference and could otherwise
    // destroy the object.
    if (d) d->AddRef();
    VariantClear(&r);
    return d;
}

}  // namespace View

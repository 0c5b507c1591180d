// Request bodies of the web API.
#include "Code/CloudGate/Services/WebApiJson.h"

#include <openssl/rand.h>

#include <cstring>

#include <boost/property_tree/json_parser/error.hpp>

#include "Code/CloudGate/Services/WebApiForms.h"
#include "Platform/System/Time.h"
#include "Platform/Text/Format.h"
#include "Platform/Text/Unicode.h"

namespace {

// Appends one key with a text value (push_back keeps the order and avoids path look-ups).
void Put(WTree& node, const char* key, std::wstring value) {
    // Widening the key byte by byte is exact for the plain ASCII keys of the forms.
    node.push_back(WTree::value_type(std::wstring(key, key + std::strlen(key)), WTree(std::move(value))));
}

// The writing side of a form: every value as text, in the form's order.
class FormWriter {
public:
    explicit FormWriter(WTree& node) : m_node(node) {}
    void Text(webapi_forms::FormKey key, const std::wstring& value) {
        // A null write spelling drops the key from the body: ReadOnly("Recycled") in NoteForm
        // leaves no trace here.
        if (key.write) Put(m_node, key.write, value);
    }
    void TextOrNull(webapi_forms::FormKey key, const std::wstring& value) { Text(key, value); }
    void Int(webapi_forms::FormKey key, int32_t value) {
        if (key.write) Put(m_node, key.write, std::to_wstring(value));
    }
    void IntInText(webapi_forms::FormKey key, int32_t value) { Int(key, value); }
    void Flag(webapi_forms::FormKey key, int32_t value) { Int(key, value); }
    void Zero(const char* key) { Put(m_node, key, L"0"); }

private:
    WTree& m_node;
};

// Runs a form with the record as const, so writing cannot change a field; ids and times that need
// filling are set by the callers beforehand.
template <class R, class Form>
int WriteForm(const R& record, WTree& node, Form form) {
    FormWriter writer(node);
    form(writer, record);
    return 0;
}

template <class T, class F>
int ListToJson(const std::vector<std::shared_ptr<T>>& records, const wchar_t* rootKey, WTree& root, F writer) {
    WTree list;
    for (const auto& record : records) {
        WTree element;
        // A null record still gets an element, rendered as an empty string, so array positions
        // match the vector's.
        if (record) writer(record, element);
        // The empty key is what makes IsArray recognise the list later and Write print it in
        // brackets without names.
        list.push_back(WTree::value_type(std::wstring(), std::move(element)));
    }
    root.push_back(WTree::value_type(rootKey, std::move(list)));
    return 0;
}

void AppendEscaped(std::wstring& out, const std::wstring& text) {
    static const wchar_t kHex[] = L"0123456789ABCDEF";
    auto unicode = [&](unsigned u) {
        out += L"\\u";
        out += kHex[(u >> 12) & 15];
        out += kHex[(u >> 8) & 15];
        out += kHex[(u >> 4) & 15];
        out += kHex[u & 15];
    };
    for (wchar_t ch : text) {
        unsigned c = static_cast<unsigned>(ch);
        // Copied as they are: 0x20 to 0xFF except the quote (0x22), the slash (0x2F) and the
        // backslash (0x5C), which have short escapes below.
        if (c == 0x20 || c == 0x21 || (c >= 0x23 && c <= 0x2E) || (c >= 0x30 && c <= 0x5B) ||
            (c >= 0x5D && c <= 0xFF)) {
            out += ch;
        } else if (c == L'\b') {
            out += L"\\b";
        } else if (c == L'\f') {
            out += L"\\f";
        } else if (c == L'\n') {
            out += L"\\n";
        } else if (c == L'\r') {
            out += L"\\r";
        } else if (c == L'\t') {
            out += L"\\t";
        } else if (c == L'/') {
            out += L"\\/";
        } else if (c == L'"') {
            out += L"\\\"";
        } else if (c == L'\\') {
            out += L"\\\\";
        } else if (c > 0xFFFF && c <= 0x10FFFF) {
            // Reached where wchar_t is wider than 16 bits. U+1F600 less 0x10000 is 0xF600; its
            // upper bits 0x3D give D83D and its low ten bits 0x200 give DE00. With 16-bit units
            // the two surrogates arrive separately and each takes the last branch.
            c -= 0x10000;
            unicode(0xD800 | (c >> 10));
            unicode(0xDC00 | (c & 0x3FF));
        } else {
            unicode(c > 0xFFFF ? 0xFFFD : c);
        }
    }
}

// Walks the tree before any text is made. Write prints either a value or children, so a node with
// both would silently lose its value.
bool Representable(const WTree& node, int depth) {
    if (depth == 0 && !node.data().empty()) return false;
    if (!node.data().empty() && !node.empty()) return false;
    for (const auto& child : node) {
        if (!Representable(child.second, depth + 1)) return false;
    }
    return true;
}

// True for a childless node as well, which is why Write deals with leaves before asking.
bool IsArray(const WTree& node) {
    for (const auto& child : node) {
        if (!child.first.empty()) return false;
    }
    return true;
}

// The layout of the property tree's pretty JSON writer.
void Write(std::wstring& out, const WTree& node, int indent) {
    // Below the root, a childless node is a string, even an empty one. The root is exempt, so an
    // empty tree gives braces and not a quoted text.
    if (indent > 0 && node.empty()) {
        out += L'"';
        AppendEscaped(out, node.data());
        out += L'"';
        return;
    }
    // The root is kept an object even if its children have no names.
    const bool array = indent > 0 && IsArray(node);
    out += array ? L'[' : L'{';
    out += L'\n';
    for (auto it = node.begin(); it != node.end(); ++it) {
        out.append(4 * (indent + 1), L' ');
        if (!array) {
            out += L'"';
            AppendEscaped(out, it->first);
            out += L"\": ";
        }
        Write(out, it->second, indent + 1);
        if (std::next(it) != node.end()) out += L',';
        out += L'\n';
    }
    out.append(4 * indent, L' ');
    out += array ? L']' : L'}';
}

}  // namespace

std::wstring NewGuidText() {
    unsigned char b[16];
    // RAND_bytes returns 1 on success; any other answer gives an empty text, and the caller's id
    // then stays empty.
    if (RAND_bytes(b, sizeof(b)) != 1) return std::wstring();
    // Sets the version and variant bits of a random (version 4) GUID: a byte 0xA7 here becomes
    // 0x47, and 0xFF in b[8] becomes 0xBF.
    b[6] = static_cast<unsigned char>((b[6] & 0x0F) | 0x40);
    b[8] = static_cast<unsigned char>((b[8] & 0x3F) | 0x80);
    static const wchar_t kHex[] = L"0123456789ABCDEF";
    std::wstring out;
    out.reserve(32);
    for (unsigned char c : b) {
        out += kHex[c >> 4];
        out += kHex[c & 15];
    }
    return out;
}

std::wstring LocalTimeText() {
    SYSTEMTIME t{};
    GetLocalTime(&t);
    // Zero padding keeps the width fixed, so such texts sort in time order.
    return vemo::text::FormatW(L"%04d-%02d-%02d %02d:%02d:%02d", t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute,
                               t.wSecond);
}

std::wstring PtreeToJsonText(const WTree& tree) {
    if (!Representable(tree, 0)) {
        throw boost::property_tree::json_parser::json_parser_error(
            "ptree contains data that cannot be represented in JSON format", "", 0);
    }
    std::wstring out;
    out.reserve(256);
    Write(out, tree, 0);
    out += L'\n';
    return out;
}

std::string PtreeToJsonUtf8(const WTree& tree) {
    return vemo::text::WideToUtf8(PtreeToJsonText(tree));
}

std::string BatchArrayText(const std::string& json) {
    // The outermost brackets are taken, so brackets inside titles or notes do no harm: {"VunList":
    // [{...}]} gives [{...}]. An empty list was rendered as "" and has no brackets of its own, so
    // the text normally comes back whole.
    size_t open = json.find('[');
    size_t close = json.rfind(']');
    if (open == std::string::npos || close == std::string::npos || close < open) return json;
    return json.substr(open, close - open + 1);
}

int VunToJson(const std::shared_ptr<SVunInfo>& v, WTree& node) {
    // The record is dereferenced unchecked here and in the other single writers, so it must not be
    // null; ListToJson skips null records before calling them.
    return WriteForm(*v, node, webapi_forms::VunForm<FormWriter, const SVunInfo>);
}

int LiterFolderToJson(const std::shared_ptr<SLiteratureFolder>& f, WTree& node) {
    return WriteForm(*f, node, webapi_forms::FolderForm<FormWriter, const SLiteratureFolder>);
}

int CategoryLiteraToJson(const std::shared_ptr<SCategoryLiteraInfo>& l, WTree& node) {
    // Filled before writing, so the body and the caller's record carry the same id.
    if (l->sCategoryLiteraGuid.empty()) l->sCategoryLiteraGuid = NewGuidText();
    return WriteForm(*l, node, webapi_forms::LinkForm<FormWriter, const SCategoryLiteraInfo>);
}

int NoteLableToJson(const std::shared_ptr<SLabelInfo>& l, WTree& node) {
    return WriteForm(*l, node, webapi_forms::LabelForm<FormWriter, const SLabelInfo>);
}

int AdjunctInfoToJson(const std::shared_ptr<SAdjunctInfo>& a, WTree& node) {
    return WriteForm(*a, node, webapi_forms::AdjunctForm<FormWriter, const SAdjunctInfo>);
}

int LiteratureToJson(const std::shared_ptr<SLiteratureInfo>& r, WTree& node) {
    if (r->sLiterGuid.empty()) r->sLiterGuid = NewGuidText();
    return WriteForm(*r, node, webapi_forms::LiteratureForm<FormWriter, const SLiteratureInfo>);
}

int LiteraReadToJson(const std::shared_ptr<SLiteratureRelate>& r, WTree& node) {
    return WriteForm(*r, node, webapi_forms::RelateForm<FormWriter, const SLiteratureRelate>);
}

int NoteToJson(const std::shared_ptr<SNoteInfo>& n, WTree& node) {
    return WriteForm(*n, node, webapi_forms::NoteForm<FormWriter, const SNoteInfo>);
}

int NoteReplyToJson(const std::shared_ptr<SNoteReply>& r, WTree& node) {
    if (r->sReplyGuid.empty()) r->sReplyGuid = NewGuidText();
    // Each default is filled on its own; a time the caller has set is kept.
    if (r->sCreateTime.empty()) r->sCreateTime = LocalTimeText();
    if (r->sLocalModifyTime.empty()) r->sLocalModifyTime = LocalTimeText();
    return WriteForm(*r, node, webapi_forms::ReplyForm<FormWriter, const SNoteReply>);
}

int VunListToJson(const std::vector<std::shared_ptr<SVunInfo>>& vuns, WTree& root) {
    return ListToJson(vuns, L"VunList", root, VunToJson);
}

int LiterFolderListToJson(const std::vector<std::shared_ptr<SLiteratureFolder>>& folders, WTree& root) {
    return ListToJson(folders, L"FolderInfo", root, LiterFolderToJson);
}

int CategoryLiteraListToJson(const std::vector<std::shared_ptr<SCategoryLiteraInfo>>& links, WTree& root) {
    // Since the element writer fills empty link ids, a batch changes the caller's records too; the
    // same holds for literature GUIDs in LiteratureListToJson.
    return ListToJson(links, L"categoryLiteraList", root, CategoryLiteraToJson);
}

int NoteLableListToJson(const std::vector<std::shared_ptr<SLabelInfo>>& labels, WTree& root) {
    return ListToJson(labels, L"LableNoteInfo", root, NoteLableToJson);
}

int LiteratureListToJson(const std::vector<std::shared_ptr<SLiteratureInfo>>& list, WTree& root) {
    return ListToJson(list, L"LiteratureList", root, LiteratureToJson);
}

int LiteraReadListToJson(const std::vector<std::shared_ptr<SLiteratureRelate>>& list, WTree& root) {
    return ListToJson(list, L"Literis_readInfo", root, LiteraReadToJson);
}

int NoteListToJson(const std::vector<std::shared_ptr<SNoteInfo>>& notes, WTree& root) {
    return ListToJson(notes, L"NoteInfo", root, NoteToJson);
}

int LiteratureContextToJson(const std::shared_ptr<SLiteratureInfo>& literature,
                            const std::shared_ptr<SLiteratureRelate>& relate,
                            const std::shared_ptr<SCategoryLiteraInfo>& link, WTree& root) {
    // All three records must be non-null, as there is no list wrapper to skip a missing one. The
    // parts are built apart and then moved under their keys in this order.
    WTree a, b, c;
    LiteratureToJson(literature, a);
    LiteraReadToJson(relate, b);
    CategoryLiteraToJson(link, c);
    root.push_back(WTree::value_type(L"LiteraInfo", std::move(a)));
    root.push_back(WTree::value_type(L"LiteraReadInfo", std::move(b)));
    root.push_back(WTree::value_type(L"CategoryLitera", std::move(c)));
    return 0;
}

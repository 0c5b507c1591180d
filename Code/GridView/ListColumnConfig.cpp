/*
 * Turns the shared column file into SListColumn objects and writes changed ones back into the same
 * XML elements. Reading first settles on a path, the common documents copy or the one beside the
 * program, and loads that file whole before it fills the caller's containers. Writing loads the
 * file again instead of keeping the document from the read, so edits made to other lists in
 * between survive. Both ways go through LoadFile, which applies the size limit and gives the
 * reason for a failure. Nothing is kept between calls.
 */
#include "Code/GridView/ListColumnConfig.h"

#include <cwchar>

#include "Common/Log/CxLog.h"
#include "Platform/System/Files.h"
#include "Platform/System/ReplaceFile.h"
#include "Platform/System/SysInfo.h"
#include "Platform/Windows.h"
#include "Platform/Xml/XmlDom.h"

namespace GridView {

namespace {

constexpr long long kMaxFileBytes = 4 * 1024 * 1024;

// Here long has 32 bits, so a number out of range ends at 2147483647 or -2147483648 instead of
// wrapping.
int Number(const std::wstring& text) { return static_cast<int>(std::wcstol(text.c_str(), nullptr, 10)); }

// The text goes in as an argument of %s and not as the format, so a percent sign in a path is
// logged as it stands.
void LogError(const wchar_t* function, int line, const std::wstring& text) {
    CxLog::WriteNoThrow(L"SortListCtrl", function, line, CXLOG_LEVEL_ERROR, L"%s", text.c_str());
}

// The document of the file, or null when it is missing, too large or malformed.
// Written files keep their white space, so that what is not changed keeps its bytes.
IXMLDOMDocumentPtr LoadFile(const std::wstring& path, std::wstring& why, bool preserve = false) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    // A folder of that name counts as missing, and the size is known before the parser opens the
    // file.
    if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data) ||
        (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
        why = L"missing";
        return nullptr;
    }
    // The high half is widened before the shift, which would otherwise push it out of 32 bits. The
    // low half is unsigned, so it adds no sign bits.
    const long long size = (static_cast<long long>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    if (size > kMaxFileBytes) {
        why = L"larger than 4 MB";
        return nullptr;
    }
    IXMLDOMDocumentPtr doc = IXMLDOMDocument::Create();
    // White space handling has to be set before load, because the parser drops or keeps the blanks
    // while it builds the tree.
    if (doc && preserve) doc->put_preserveWhiteSpace(true);
    if (!doc || doc->load(path.c_str()) != VARIANT_TRUE) {
        why = doc ? doc->parseErrorReason() : L"no document";
        if (why.empty()) why = L"not well-formed";
        return nullptr;
    }
    return doc;
}

// The child element of that name (exact), or null.
IXMLDOMNodePtr ChildElement(const IXMLDOMNodePtr& node, const std::wstring& name) {
    IXMLDOMNodeListPtr children = node ? node->childNodes() : nullptr;
    // The first match in document order wins, and the name is compared with regard to case. A null
    // node gives a null list, so the loop does not run and lookups can be chained without a check.
    for (long i = 0; children && i < children->length(); ++i) {
        IXMLDOMNodePtr c = children->item(i);
        if (c && c->nodeType() == NODE_ELEMENT && c->nodeName() == name) return c;
    }
    return nullptr;
}

// The node must not be null here, unlike in ChildElement; a missing child reads as empty text.
std::wstring ChildText(const IXMLDOMNodePtr& node, const wchar_t* name) {
    IXMLDOMNodePtr child = node->selectSingleNode(name);
    return child ? child->text() : std::wstring();
}

}  // namespace

std::wstring SharedListConfigPath(const std::wstring& fileName) {
    wchar_t docs[MAX_PATH] = {};
    // An empty result means the folder is unknown; FindListConfigPath tests for it before it looks
    // for the file.
    if (FAILED(SHGetFolderPathW(nullptr, CSIDL_COMMON_DOCUMENTS, nullptr, 0, docs))) return {};
    return std::wstring(docs) + L"\\Ostar\\Vemo Lumio\\" + fileName;
}

std::wstring FindListConfigPath(const std::wstring& fileName) {
    const std::wstring shared = SharedListConfigPath(fileName);
    if (!shared.empty() && PathFileExistsW(shared.c_str())) return shared;
    wchar_t exe[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, exe, MAX_PATH);
    std::wstring folder = exe;
    const size_t cut = folder.find_last_of(L"\\/");
    folder = cut == std::wstring::npos ? std::wstring() : folder.substr(0, cut + 1);
    return folder + fileName;
}

int ReadListConfig(const std::wstring& path, const std::wstring& listName, std::map<std::wstring, ColumnList>& all,
                   ColumnList& own) {
    std::wstring why;
    IXMLDOMDocumentPtr doc = LoadFile(path, why);
    // Returning before either container is touched is what lets the caller try a second file after
    // -1.
    if (!doc) return -1;
    IXMLDOMNodePtr root = doc->selectSingleNode(L".//List_Column");
    if (!root) return 0;
    IXMLDOMNodeListPtr lists = root->childNodes();
    for (long i = 0; lists && i < lists->length(); ++i) {
        IXMLDOMNodePtr list = lists->item(i);
        // White space and comments between the elements are nodes as well and are passed over.
        if (list->nodeType() != NODE_ELEMENT || list->nodeName().empty()) continue;
        const std::wstring name = list->nodeName();
        ColumnList columns;
        IXMLDOMNodeListPtr items = list->childNodes();
        for (long j = 0; items && j < items->length(); ++j) {
            IXMLDOMNodePtr item = items->item(j);
            if (item->nodeType() != NODE_ELEMENT) continue;
            auto c = std::make_shared<SListColumn>();
            c->columnId = Number(item->getAttribute(L"ColumnId"));
            c->enName = ChildText(item, L"EnTxt");
            c->caption = ChildText(item, L"ShowTxt");
            c->mustDisplay = Number(ChildText(item, L"MustDisplay"));
            c->displayState = Number(ChildText(item, L"DisplayState"));
            c->width = Number(ChildText(item, L"DefaultWidth"));
            c->format = Number(ChildText(item, L"ListFormat"));
            columns.push_back(c);
            // Both containers hold the same object, so a width changed through own is also seen
            // through all. Columns are appended, so own should be empty on entry.
            if (name == listName) own.push_back(c);
        }
        // When a list name occurs twice, the later element replaces the earlier one in all, while
        // own has collected the columns of both.
        all[name] = columns;
    }
    return 1;
}

int ReadListConfigWithFallback(const std::wstring& fileName, const std::wstring& listName,
                               std::map<std::wstring, ColumnList>& all, ColumnList& own, std::wstring& usedPath) {
    usedPath = FindListConfigPath(fileName);
    int read = ReadListConfig(usedPath, listName, all, own);
    const std::wstring beside = [&] {
        wchar_t exe[MAX_PATH] = {};
        GetModuleFileNameW(nullptr, exe, MAX_PATH);
        std::wstring folder = exe;
        const size_t cut = folder.find_last_of(L"\\/");
        return (cut == std::wstring::npos ? std::wstring() : folder.substr(0, cut + 1)) + fileName;
    }();
    // Only -1 leads to the second file. A file that parses but has no List_Column gives 0 and
    // stays the one in use. When the first path already is the one beside the program, a second
    // try would read the same file.
    if (read == -1 && usedPath != beside) {
        LogError(L"CSortListCtrl::ReadListConfig", __LINE__,
                 L"column file " + usedPath + L" cannot be read; using " + beside);
        all.clear();
        own.clear();
        usedPath = beside;
        read = ReadListConfig(usedPath, listName, all, own);
    }
    if (read == -1) LogError(L"CSortListCtrl::ReadListConfig", __LINE__, L"no column file " + usedPath);
    else if (read == 0) LogError(L"CSortListCtrl::ReadListConfig", __LINE__, L"no List_Column in " + usedPath);
    return read;
}

int WriteListColumns(const std::wstring& path, const std::wstring& target, const std::wstring& listName,
                     const ColumnList& columns, bool widths) {
    std::wstring why;
    IXMLDOMDocumentPtr doc = LoadFile(path, why, true);
    if (!doc) {
        LogError(L"CSortListCtrl::WriteListConfig", __LINE__, L"column file " + path + L" not written: " + why);
        return 0;
    }
    // ChildElement accepts null, so a document without List_Column ends with a null list, every
    // column is skipped and the result is 0.
    IXMLDOMNodePtr list = ChildElement(doc->selectSingleNode(L".//List_Column"), listName);
    bool changed = false;
    for (const auto& c : columns) {
        if (!c || !list) continue;
        // The column's element: the ColumnItem of the list whose ColumnId is the column's.
        IXMLDOMNodeListPtr items = list->childNodes();
        IXMLDOMNodePtr item;
        for (long i = 0; items && i < items->length() && !item; ++i) {
            // The attribute must be present: missing text would be read as the number 0 and could
            // match a column whose id is 0. The loop stops at the first match.
            IXMLDOMNodePtr it = items->item(i);
            if (it && it->nodeType() == NODE_ELEMENT && it->nodeName() == L"ColumnItem" &&
                it->getAttributeNode(L"ColumnId") && Number(it->getAttribute(L"ColumnId")) == c->columnId)
                item = it;
        }
        if (!item) continue;
        const auto set = [&](const wchar_t* name, const std::wstring& value) {
            // The results of put_text are gathered over all columns and decide below whether
            // anything is saved.
            if (IXMLDOMNodePtr e = ChildElement(item, name)) changed |= e->put_text(value.c_str());
        };
        set(L"EnTxt", c->enName);
        set(L"ShowTxt", c->caption);
        set(L"MustDisplay", std::to_wstring(c->mustDisplay));
        set(L"DisplayState", std::to_wstring(c->displayState));
        if (widths) set(L"DefaultWidth", std::to_wstring(c->width));
    }
    // With nothing changed no file is written, not even when target differs from path. The result
    // then only tells whether the list's element exists.
    if (!changed) return list ? 1 : 0;
    // The new file beside the old one, then renamed over it.
    const size_t cut = target.find_last_of(L"\\/");
    if (cut != std::wstring::npos) SHCreateDirectoryExW(nullptr, target.substr(0, cut).c_str(), nullptr);
    // The callback saves the document to the temporary path it is handed. A nonzero result of the
    // replacement is taken as failure.
    if (vemo::platform::ReplaceFileAtomicallyWith(
            target, [&](const std::wstring& temp) { return SUCCEEDED(doc->save(temp.c_str())); })) {
        LogError(L"CSortListCtrl::WriteListConfig", __LINE__, L"column file " + target + L" could not be saved");
        return 0;
    }
    return 1;
}

}  // namespace GridView

#include "Code/GridView/ListColumnConfig.h"

#include <cwchar>

#include "Platform/Windows.h"
#include "Platform/Xml/XmlDom.h"

namespace GridView {

namespace {

int Number(const std::wstring& text) { return static_cast<int>(std::wcstol(text.c_str(), nullptr, 10)); }

std::wstring ChildText(const IXMLDOMNodePtr& node, const wchar_t* name) {
    IXMLDOMNodePtr child = node->selectSingleNode(name);
    return child ? child->text() : std::wstring();
}

}  // namespace

std::wstring FindListConfigPath(const std::wstring& fileName) {
    wchar_t docs[MAX_PATH] = {};
    if (SUCCEEDED(SHGetFolderPathW(nullptr, CSIDL_COMMON_DOCUMENTS, nullptr, 0, docs))) {
        const std::wstring shared = std::wstring(docs) + L"\\Ostar\\Vemo Lumio\\" + fileName;
        if (PathFileExistsW(shared.c_str())) return shared;
    }
    wchar_t exe[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, exe, MAX_PATH);
    std::wstring folder = exe;
    const size_t cut = folder.find_last_of(L"\\/");
    folder = cut == std::wstring::npos ? std::wstring() : folder.substr(0, cut + 1);
    return folder + fileName;
}

int ReadListConfig(const std::wstring& path, const std::wstring& listName, std::map<std::wstring, ColumnList>& all,
                   ColumnList& own) {
    IXMLDOMDocumentPtr doc = IXMLDOMDocument::Create();
    if (!doc || doc->load(path.c_str()) != VARIANT_TRUE) return 1;
    IXMLDOMNodePtr root = doc->selectSingleNode(L".//List_Column");
    if (!root) return 0;
    IXMLDOMNodeListPtr lists = root->childNodes();
    for (long i = 0; lists && i < lists->length(); ++i) {
        IXMLDOMNodePtr list = lists->item(i);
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
            if (name == listName) own.push_back(c);
        }
        all[name] = columns;
    }
    return 1;
}

}  // namespace GridView

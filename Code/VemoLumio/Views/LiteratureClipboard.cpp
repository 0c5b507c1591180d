#include "Code/VemoLumio/Views/LiteratureClipboard.h"

#include <algorithm>
#include <cstring>
#include <cwctype>

#include "Platform/Controls/Clipboard.h"
#include "Platform/Text/Unicode.h"
#include "Platform/Xml/XmlDom.h"

UINT LiteratureClipboardFormat() { return RegisterClipboardFormatW(kClipboardFormatName); }

bool IsIdText(const std::wstring& text, bool builtIn) {
    if (builtIn && (text == L"TempRead" || text == L"BroswerImport")) return true;
    auto hex = [](wchar_t c) { return c < 128 && std::iswxdigit(c); };
    if (text.size() == 32) {
        for (wchar_t c : text)
            if (!hex(c)) return false;
        return true;
    }
    std::wstring s = text;
    if (s.size() == 38 && s.front() == L'{' && s.back() == L'}') s = s.substr(1, 36);
    if (s.size() != 36) return false;
    for (size_t i = 0; i < s.size(); ++i) {
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash ? s[i] != L'-' : !hex(s[i])) return false;
    }
    return true;
}

std::wstring BuildClipboardXml(const ClipBrdItems& items) {
    IXMLDOMDocumentPtr doc = IXMLDOMDocument::Create();
    if (!doc) return L"";
    IXMLDOMElementPtr root = doc->createElement(L"ClipBoardData");
    if (!root || !doc->appendChild(root)) return L"";
    for (const auto& item : items) {
        if (!item) continue;
        IXMLDOMElementPtr e = doc->createElement(L"CopyItem");
        if (!e) return L"";
        e->setAttribute(L"id", item->sLiterGuid.c_str());
        e->setAttribute(L"foderid", item->sFolderGuid.c_str());
        e->setAttribute(L"type", std::to_wstring(item->nType).c_str());
        e->setAttribute(L"vunuuid", item->sVunGuid.c_str());
        e->setAttribute(L"bCut", std::to_wstring(item->bCut).c_str());
        root->appendChild(e);
    }
    return doc->xml();
}

bool ParseClipboardXml(const std::wstring& xml, ClipBrdItems& items) {
    IXMLDOMDocumentPtr doc = IXMLDOMDocument::Create();
    if (!doc || doc->loadXML(xml.c_str()) != VARIANT_TRUE) return false;
    IXMLDOMNodeListPtr nodes = doc->selectNodes(L".//CopyItem");
    for (long i = 0; nodes && i < nodes->length(); ++i) {
        IXMLDOMNodePtr n = nodes->item(i);
        auto item = std::make_shared<SClipBrdData>();
        item->sLiterGuid = n->getAttribute(L"id");
        item->sFolderGuid = n->getAttribute(L"foderid");
        item->nType = static_cast<int>(std::wcstol(n->getAttribute(L"type").c_str(), nullptr, 10));
        item->sVunGuid = n->getAttribute(L"vunuuid");
        item->bCut = static_cast<int>(std::wcstol(n->getAttribute(L"bCut").c_str(), nullptr, 10));
        // Only ids of this system's form go on to the data server.
        if (!IsIdText(item->sLiterGuid, false) || !IsIdText(item->sFolderGuid, true) ||
            !IsIdText(item->sVunGuid, true))
            continue;
        items.push_back(item);
    }
    return true;
}

HGLOBAL MakeItemsBlock(const ClipBrdItems& items) {
    const std::u16string text = vemo::text::WideToUtf16(BuildClipboardXml(items));
    const size_t bytes = (text.size() + 1) * sizeof(char16_t);
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes);
    if (!block) return nullptr;
    void* p = GlobalLock(block);
    if (!p) {
        GlobalFree(block);
        return nullptr;
    }
    std::memcpy(p, text.c_str(), bytes);
    GlobalUnlock(block);
    return block;
}

bool ReadItemsFromBlock(HGLOBAL block, ClipBrdItems& items) {
    if (!block) return false;
    const size_t size = std::min<size_t>(GlobalSize(block), kMaxClipboardBytes);
    const auto* p = static_cast<const char16_t*>(GlobalLock(block));
    if (!p) return false;
    const size_t units = size / sizeof(char16_t);
    size_t n = 0;
    while (n < units && p[n] != 0) ++n;
    const std::u16string text(p, n);
    GlobalUnlock(block);
    items.clear();
    return ParseClipboardXml(vemo::text::Utf16ToWide(text), items);
}

BOOL CopyLiteratureToClipboard(HWND owner, const ClipBrdItems& items) {
    if (!OpenClipboard(owner)) return FALSE;
    EmptyClipboard();
    HGLOBAL block = MakeItemsBlock(items);
    const bool set = block && SetClipboardData(LiteratureClipboardFormat(), block) != nullptr;
    if (block && !set) GlobalFree(block);
    CloseClipboard();
    return set ? TRUE : FALSE;
}

BOOL ReadClipboardItems(HWND owner, ClipBrdItems& items) {
    const UINT format = LiteratureClipboardFormat();
    if (!OpenClipboard(owner)) return FALSE;
    ClipBrdItems read;
    bool found = false, parsed = false;
    if (HANDLE block = GetClipboardData(format)) {
        found = true;
        parsed = ReadItemsFromBlock(static_cast<HGLOBAL>(block), read);
    }
    CloseClipboard();
    if (!found || !parsed) return FALSE;
    items = std::move(read);
    return TRUE;
}

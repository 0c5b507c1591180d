// Inserting citations by automation: other programs of the suite name records by learning unit
// and DOI in an XML text; the records are fetched from the data server and written into the
// citation field at the cursor as the insert command does, then every citation is renumbered.
//
// The XML comes from another process: it is parsed without DTDs or entities, only the units
// and DOIs it names are taken (at most kMaxUnits units of kMaxDois DOIs), and a unit id must
// have the syntax of a GUID before anything is asked of the data server.

#include <pugixml.hpp>

#include <set>

#include "Header/CiteForge/StyleFile.h"
#include "Header/Switchboard/ISwitchboard.h"
#include "Header/Switchboard/ZySysUser.h"
#include "Code/WordLinkX64/Commands.h"
#include "Code/WordLinkX64/Connect.h"
#include "Code/WordLinkX64/ToolBridge.h"
#include "Code/WordLinkX64/WordCalls.h"
#include "Common/Log/CxLog.h"
#include "Platform/Com/ErrorInfo.h"
#include "Platform/Text/Unicode.h"
#include "Platform/Window/WindowFunctions.h"

namespace wordlink {

namespace {

constexpr size_t kMaxUnits = 1000;
constexpr size_t kMaxDois = 10000;

std::wstring Trimmed(const std::wstring& text) {
    const size_t a = text.find_first_not_of(L" \t\r\n");
    if (a == std::wstring::npos) return L"";
    return text.substr(a, text.find_last_not_of(L" \t\r\n") - a + 1);
}

// The units map of the XML; false when it does not parse.
bool ReadUnits(const std::wstring& xml, CConnect::UnitDois& units) {
    const std::string utf8 = vemo::text::WideToUtf8(xml);
    pugi::xml_document doc;
    // No DOCTYPE node is kept and no entity but the five of XML is expanded.
    const pugi::xml_parse_result parsed = doc.load_buffer(utf8.data(), utf8.size(), pugi::parse_default & ~pugi::parse_doctype, pugi::encoding_utf8);
    if (!parsed) return false;
    pugi::xml_node root = doc.child("VunUuids");
    std::vector<pugi::xml_node> list;
    if (root) {
        for (pugi::xml_node u = root.child("VunUuid"); u && list.size() < kMaxUnits; u = u.next_sibling("VunUuid"))
            list.push_back(u);
    } else if (pugi::xml_node single = doc.child("VunUuid")) {
        list.push_back(single);
    }
    size_t total = 0;
    for (const pugi::xml_node& unit : list) {
        const std::wstring id = Trimmed(vemo::text::Utf8ToWide(unit.attribute("id").value()));
        std::vector<std::wstring> dois;
        std::set<std::wstring> named;  // a DOI named again asks for nothing more
        for (pugi::xml_node d = unit.child("DOI"); d && total < kMaxDois; d = d.next_sibling("DOI")) {
            const std::wstring doi = Trimmed(vemo::text::Utf8ToWide(d.text().get()));
            if (doi.empty() || !IsSendableKey(doi) || !named.insert(doi).second) continue;
            dois.push_back(doi);
            ++total;
        }
        // A unit without a GUID id names nothing the data server could answer.
        if (dois.empty() || !IsGuidText(id)) continue;
        units[id] = std::move(dois);
    }
    return true;
}

}  // namespace

HRESULT CConnect::AutomationFailure(const std::wstring& description, VARIANT_BOOL* pRet) {
    VEMO_LOG_AS(L"Connect", L"CConnect::InsertReferences", CXLOG_LEVEL_MESSAGE, L"%ls", description.c_str());
    if (pRet) *pRet = VARIANT_FALSE;
    CComPtr<ICreateErrorInfo> create;
    if (SUCCEEDED(CreateErrorInfo(&create)) && create) {
        std::wstring text = description, source = kProgId;
        create->SetGUID(GUID_NULL);
        create->SetDescription(text.data());
        create->SetSource(source.data());
        CComPtr<IErrorInfo> info;
        if (SUCCEEDED(create->QueryInterface(IID_IErrorInfo, reinterpret_cast<void**>(&info))) && info)
            SetErrorInfo(0, info);
    }
    return DISP_E_EXCEPTION;
}

void CConnect::BringWordToFront() {
    if (Object doc{ActiveDocument()}) {
        Value activated;
        // HRESULT dropped: refused, the document stays as it was and the command goes on.
        (void)Get(doc.get(), L"Activate", activated);
    }
    HWND main = FindWindowW(L"OpusApp", nullptr);
    if (!main) return;
    HWND popup = GetLastActivePopup(main);
    if (!popup) popup = main;
    const UINT flags = SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW;
    SetForegroundWindow(popup);
    BringWindowToTop(popup);
    SetWindowPos(popup, HWND_TOPMOST, 0, 0, 0, 0, flags);
    SetWindowPos(popup, HWND_NOTOPMOST, 0, 0, 0, 0, flags);
    SetWindowPos(popup, HWND_TOP, 0, 0, 0, 0, flags);
}

bool CConnect::GatherCitationsByDoi(IDispatch* field, const UnitDois& units, std::wstring& xml, CitationEntries& added) {
    CitationKeys keys;
    CitationEntries working;
    // A field whose data cannot be read is refused as the insert command refuses it: taking it
    // as empty would overwrite its citations.
    if (field && !ReadCitationField(field, keys, working)) return false;
    const std::wstring user = ZySysUser::Instance().GetUser();
    for (const auto& [unit, dois] : units) {
        for (const std::wstring& doi : dois) {
            std::shared_ptr<SLiteratureInfo> record;
            if (ISwitchboard::Instance().GetLiteratureInfoByDOI(record, unit, user, doi, -1, -1) != 0 || !record) continue;
            const std::wstring key = CitationKeyOf(*record);
            if (key.empty()) continue;
            if (!working.count(key)) keys.push_back(key);
            CopyLiteratureInfo(*record, *working[key].record);
            CopyLiteratureInfo(*record, *added[key].record);
        }
    }
    xml = CreateXML(working, keys);
    return true;
}

HRESULT CConnect::InsertReferences(BSTR bsRefsXML, VARIANT_BOOL* pRet) {
    VEMO_LOG_AS(L"Connect", L"CConnect::InsertReferences", CXLOG_LEVEL_MESSAGE, L"CConnect::InsertReferences");
    if (!pRet) return E_POINTER;
    *pRet = VARIANT_FALSE;
    if (!m_spApplication || DocumentCount() == 0) return AutomationFailure(L"文档不存在", pRet);
    if (!ParseStyleFromField()) {
        const std::wstring path = citeforge::DefaultStylePath(L"国标7714-2005.els");
        if (path.empty()) return AutomationFailure(L"文档中样式文件不存在。", pRet);
        literalstyle::Style style;
        if (!ParseFormFile(path, style) || !SaveStyleToWord(style) || !ParseStyleFromField())
            return AutomationFailure(L"默认样式文件格式错误。", pRet);
        PublishStyleName();
    }
    Object existing, range;
    if (!GetInsertPosition(&existing, &range)) {
        BringWordToFront();
        MessageBoxW(nullptr, L"当前选中位置不能插入引文。", LoadText(150).c_str(), MB_TASKMODAL);
        return S_OK;
    }
    UnitDois units;
    const std::wstring xmlText = bsRefsXML ? std::wstring(bsRefsXML, SysStringLen(bsRefsXML)) : L"";
    if (!ReadUnits(xmlText, units)) return S_OK;
    if (units.empty()) {
        VEMO_LOG_AS(L"Connect", L"CConnect::InsertReferences", CXLOG_LEVEL_MESSAGE, L"插入的题录条数为0");
        *pRet = VARIANT_TRUE;
        return S_OK;
    }
    std::wstring xml;
    CitationEntries added;
    if (!GatherCitationsByDoi(existing.get(), units, xml, added)) return AutomationFailure(L"外部获取题录信息失败", pRet);

    const int screen = SetScreenUpdating(-1);
    Object field = existing;
    int cut = 0;
    unsigned kept = 0;
    if (!WriteCitationField(&field, xml, range.get(), cut, kept)) {
        SetScreenUpdating(screen);
        return AutomationFailure(L"插入引文域失败", pRet);
    }
    CitationKeys order;
    CitationEntries data;
    if (!SummarizingAllCitationData(order, data, added, 0)) {
        // Only a field made here goes again; one that held citations before keeps them.
        if (!existing) {
            Value deleted;
            // HRESULT dropped: refused, the document stays as it was and the command goes on.
            (void)Get(field.get(), L"Delete", deleted);
        }
        SetScreenUpdating(screen);
        return AutomationFailure(L"更新文后参考文献题录失败", pRet);
    }
    CreateReferenceList(order, data);
    SetScreenUpdating(screen);

    VEMO_LOG_AS(L"Connect", L"CConnect::InsertReferences", CXLOG_LEVEL_MESSAGE, L"before spOwner->Select()");
    Value selected, moved;
    // HRESULT dropped: refused, the document stays as it was and the command goes on.
    (void)Get(field.get(), L"Select", selected);
    Object selection = Member(m_spApplication, L"Selection");
    // HRESULT dropped: refused, the document stays as it was and the command goes on.
    (void)Get(selection.get(), L"MoveRight", moved);
    if (cut) {
        // HRESULT dropped: a refused setting leaves the property as it was.
        (void)Put(m_spApplication, L"Visible", Flag(true));
        wchar_t text[256];
        std::swprintf(text, 256, L"由于当前域要插入的引文信息过长，因此在该域只能插入%d条引文。", static_cast<int>(kept));
        MessageBoxW(nullptr, text, LoadText(150).c_str(), MB_TOPMOST | MB_TASKMODAL);
    }
    ReportOperation(100);
    *pRet = VARIANT_TRUE;
    return S_OK;
}

}  // namespace wordlink

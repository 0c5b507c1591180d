// The main frame's writing and document commands: the word processor through its bridge (show
// it, insert references or notes, the report template), the user's list of report documents,
// the office-to-PDF converter, the submission program's pages and the environment check.
#include "Code/VemoLumio/Frame/CommandLog.h"
#include "Code/VemoLumio/Frame/SimpleFrame.h"
#include "Code/VemoLumio/Frame/TestResultDlg.h"
#include "Code/VemoLumio/NaviTree/ItemData.h"
#include "Code/VemoLumio/Workspace/DocBridge.h"
#include "Code/VemoLumio/Workspace/ReportList.h"
#include "Code/VemoLumio/Workspace/UsageRecords.h"
#include "Common/Stream/CMsgBuffer.h"
#include "Header/Switchboard/ZySysUser.h"
#include "Platform/Com/Bstr.h"
#include "Platform/System/SysInfo.h"
#include "Platform/Text/Format.h"
#include "Platform/Xml/XmlDom.h"

using frame_log::CLogged;

namespace {

constexpr wchar_t kAddThesisCaption[] = L"添加报告文档";

// Runs the bridge's command; its failures show in its own progress window.
void RunDocBridge(const std::wstring& data, EWordOperaType operation, const std::wstring& text, const wchar_t* caption) {
    if (std::shared_ptr<IDocBridge> bridge = vemo::lumio::NewDocBridge()) bridge->Execute(data, operation, text, caption);
}

std::wstring WindowNumber(HWND wnd) { return std::to_wstring(static_cast<long long>(reinterpret_cast<intptr_t>(wnd))); }

}  // namespace

// ---- the word processor ----------------------------------------------------------------------

LRESULT CSimpleFrame::OnDatumGoToWord(WORD, WORD, HWND, BOOL&) {
    CLogged log(L"CSimpleFrame::OnDatumGoToWord", L"进入Word撰写");
    RunDocBridge(L"", eShowWord, L"", L"进入Word撰写...");
    CollectOperation(302, L"");
    return 0;
}

LRESULT CSimpleFrame::OnInsertRefsToWord(UINT, WPARAM wParam, LPARAM lParam, BOOL&) {
    static constexpr wchar_t kFunction[] = L"CSimpleFrame::OnInsertRefsToWord";
    CLogged log(kFunction, L"出入资料到word");
    BSTR first = reinterpret_cast<BSTR>(wParam), second = reinterpret_cast<BSTR>(lParam);
    const std::wstring data = first ? std::wstring(first) : std::wstring();
    const std::wstring xml = second ? std::wstring(second) : std::wstring();
    SysFreeString(first);
    SysFreeString(second);
    // Notes carry a NoteId element somewhere; anything else (also a text that is no XML) is
    // references.
    bool notes = false;
    IXMLDOMDocumentPtr doc = IXMLDOMDocument::Create();
    if (doc && !xml.empty() && doc->loadXML(xml) == VARIANT_TRUE)
        notes = doc->selectSingleNode(vemo::text::FormatW(L".//%s", L"NoteId")) != nullptr;
    CLogged inner(kFunction, notes ? L"出入笔记资料到word" : L"出入题录资料到word");
    RunDocBridge(data, notes ? eInsertNotes : eInsertReferences, xml,
                 notes ? L"插入笔记素材到Word..." : L"插入题录到Word...");
    CollectOperation(notes ? 307 : 303, L"");
    return 0;
}

LRESULT CSimpleFrame::OnReportTemplate(WORD, WORD, HWND, BOOL&) {
    CLogged log(L"CSimpleFrame::OnReportTemplate", L"打开开题报告模板");
    RunDocBridge(L"", eOpenReportDot, L"", L"打开Vemo开题报告模板...");
    return 0;
}

// ---- the report documents --------------------------------------------------------------------

LRESULT CSimpleFrame::OnAddThesis(WORD, WORD, HWND, BOOL&) {
    static constexpr wchar_t kFunction[] = L"CSimpleFrame::OnAddThesis";
    const std::wstring key;  // the list's key text does not change its file
    CLogged log(kFunction, kAddThesisCaption);
    log.Quiet();  // the end line only after a document was added
    CGlobalRes& res = CGlobalRes::Instance();
    std::wstring chosen;
    for (;;) {
        if (!ReportList::ChooseReportDocument(GetActiveWindow(), chosen)) return 0;
        VEMO_DETAIL_AT(L"SimpleFrame", kFunction, 0, L"Lumio GetThesisProposals(开始)");
        SReportList list;
        if (!ReportList::Load(list, key)) {
            VEMO_DETAIL_AT(L"SimpleFrame", kFunction, 0, L"Lumio GetThesisProposals(失败)");
            return 0;
        }
        VEMO_DETAIL_AT(L"SimpleFrame", kFunction, 0, L"Lumio GetThesisProposals(完毕)");
        bool there = false;
        for (const SReportEntry& e : list.entries) there = there || e.path == chosen;
        if (!there) break;
        res.MessageBox(GetActiveWindow(), L"该文档已经添加，请重新选择。", kAddThesisCaption,
                       MB_OK | MB_TASKMODAL | MB_ICONINFORMATION);
    }

    VEMO_DETAIL_AT(L"SimpleFrame", kFunction, 0, L"Lumio ReadToMemory(开始)");
    CMsgBuffer bytes(0);
    if (!res.ReadToMemory(bytes, key)) {
        VEMO_DETAIL_AT(L"SimpleFrame", kFunction, 0, L"Lumio ReadToMemory(失败)");
        return 0;
    }
    VEMO_DETAIL_AT(L"SimpleFrame", kFunction, 0, L"Lumio ReadToMemory(完毕)");
    // The old entries stay as they are, in their order, and the new one follows with 0. A list
    // that is not whole is not rewritten: what it still holds would be lost.
    SReportList list = ReportList::Decode(bytes.GetData(), bytes.GetLength());
    if (list.damaged) {
        res.MessageBox(GetActiveWindow(),
                       ReportList::DamagedMessage(ReportList::FilePath(ZySysUser::Instance().GetUser()), list.fault).c_str(),
                       kAddThesisCaption, MB_OK | MB_TASKMODAL | MB_ICONWARNING);
        return 0;
    }
    list.entries.push_back({chosen, 0});
    const std::vector<BYTE> contents = ReportList::Encode(list.entries);
    CMsgBuffer out(static_cast<DWORD>(contents.size()));
    out.WriteBytes(contents);
    VEMO_DETAIL_AT(L"SimpleFrame", kFunction, 0, L"Lumio WriteMemoryToFile(开始)");
    if (!res.WriteMemoryToFile(out, key)) {
        VEMO_DETAIL_AT(L"SimpleFrame", kFunction, 0, L"Lumio WriteMemoryToFile(失败)");
        return 0;
    }
    VEMO_DETAIL_AT(L"SimpleFrame", kFunction, 0, L"Lumio WriteMemoryToFile(完毕)");
    auto item = std::make_shared<SItemData>();
    item->nType = eItemThesisReport;
    res.SendNotifyToFrame(item, 0, true);
    VEMO_DETAIL_AT(L"SimpleFrame", kFunction, 0, std::wstring(L"Lumio ") + kAddThesisCaption + L"(完毕)");
    return 0;
}

// ---- the helper programs ---------------------------------------------------------------------

std::wstring CSimpleFrame::GetHandIn() {
    VEMO_DETAIL_AT(L"SimpleFrame", L"CSimpleFrame::GetHandIn", 0, L"Lumio写作投稿(开始)");
    std::wstring module = vemo::platform::ModuleOfAddress(reinterpret_cast<const void*>(&CSimpleFrame::GetHandIn));
    if (module.empty()) module = vemo::platform::ExecutablePath();
    const size_t cut = module.find_last_of(L"\\/");
    const std::wstring path = (cut == std::wstring::npos ? std::wstring() : module.substr(0, cut + 1)) + L"HandIn.exe";
    VEMO_DETAIL_AT(L"SimpleFrame", L"CSimpleFrame::GetHandIn", 0, L"Lumio 写作投稿(完毕)");
    return path;
}

const wchar_t* CSimpleFrame::SubmitPageText(UINT id) {
    switch (id) {
        case 0x80BB: return L"论文撰写";
        case 0x80BC: return L"投稿";
        case 0x80BD: return L"Vemo投稿库";
        case 0x80BE: return L"我的投稿库";
        default: return L"";
    }
}

LRESULT CSimpleFrame::OnSubmitCmd(WORD, WORD id, HWND, BOOL&) {
    static constexpr wchar_t kFunction[] = L"CSimpleFrame::OnSubmitCmd";
    VEMO_DETAIL_AT(L"SimpleFrame", kFunction, 0, L"Lumio 投稿指令(开始)");
    const std::wstring page = SubmitPageText(id);
    if (page.empty()) return 0;
    // The page and this window as one argument of the program ("show|<page>@<window>").
    const std::wstring parameters = L"show|" + page + L"@" + WindowNumber(m_hWnd);
    if (CGlobalRes::StartProgramWithArguments(GetHandIn(), {parameters}))
        VEMO_DETAIL_AT(L"SimpleFrame", kFunction, 0, L"Lumio 投稿指令(完毕)");
    return 0;
}

LRESULT CSimpleFrame::OnFileConvert(WORD, WORD, HWND, BOOL&) {
    CLogged log(L"CSimpleFrame::OnFileConvert", L"文档格式转换进程启动");
    const std::wstring folder = CGlobalRes::ProgramFolder();
    if (!folder.empty()) CGlobalRes::StartProgramWithArguments(folder + L"Transmute.exe", {});
    return 0;
}

// ---- the environment check -------------------------------------------------------------------

LRESULT CSimpleFrame::OnSystemEnvironment(WORD, WORD, HWND, BOOL&) {
    CLogged log(L"CSimpleFrame::OnSystemEnvironment", L"系统环境监测");
    HWND owner = GetActiveWindow();
    CTestResultDlg dialog;
    dialog.DoModal(owner ? owner : m_hWnd);
    return 0;
}

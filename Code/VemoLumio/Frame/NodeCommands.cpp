// CSimpleTabView: the commands of the navigation tree's nodes and the tree queries of the
// other windows (SimpleTabView.h lists them).
#include <cwchar>
#include <vector>

#include "Code/VemoLumio/Frame/SimpleTabView.h"
#include "Code/VemoLumio/Panes/VunExportCommand.h"
#include "Code/VemoLumio/Reading/WndNoteEdit.h"
#include "Code/VemoLumio/Workspace/DocBridge.h"
#include "Code/VemoLumio/Workspace/GlobalRes.h"
#include "Code/VemoLumio/Workspace/SystemOptions.h"
#include "Code/VemoLumio/Workspace/UsageRecords.h"
#include "Common/Log/CxLog.h"
#include "Header/CiteForge/IBibliography.h"
#include "Header/Switchboard/ISwitchboard.h"
#include "Header/Switchboard/ZySysUser.h"
#include "Platform/Com/Dispatch.h"
#include "Platform/SiteSettings/SiteSettings.h"
#include "Platform/Windows.h"
#include "Common/Log/DetailLog.h"

namespace {

enum : UINT {
    kCmdRecycleVun = 32774,
    kCmdAddLiterature = 32776,
    kCmdExportLiterature = 32781,
    kCmdExportVun = 32784,
    kCmdProperty = 32789,
    kCmdNewLiterature = 32790,
    kCmdProposalSmith = 32860,
    kCmdNewNote = 32890,
    kCmdRevertAllNotes = 32935,
    kCmdDeleteAllNotes = 32936,
    kCmdExportAllNotes = 32942,
    kCmdFindVunDuplicates = 32953,
};

CSimpleTabView::SNodeServices& Services() {
    static CSimpleTabView::SNodeServices services;
    return services;
}

std::wstring Format(const wchar_t* format, const std::wstring& a, int b = 0) {
    wchar_t out[512];
    swprintf(out, 512, format, a.c_str(), b);
    return out;
}

std::wstring User() { return ZySysUser::Instance().GetUser(); }

std::shared_ptr<IBibliography> Bibliography() {
    return Services().bibliography ? Services().bibliography() : IBibliography::NewObj();
}

// A new GUID as 32 upper-case hexadecimal digits.
std::wstring MakeGuidText() {
    GUID g{};
    CoCreateGuid(&g);
    wchar_t out[40];
    swprintf(out, 40, L"%08X%04X%04X%02X%02X%02X%02X%02X%02X%02X%02X", static_cast<unsigned>(g.Data1), g.Data2, g.Data3,
             g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3], g.Data4[4], g.Data4[5], g.Data4[6], g.Data4[7]);
    return out;
}

std::wstring FormatLocalTime() {
    SYSTEMTIME t{};
    GetLocalTime(&t);
    wchar_t out[32];
    swprintf(out, 32, L"%04d-%02d-%02d %02d:%02d:%02d", t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond);
    return out;
}

bool SameGuid(const std::wstring& a, const std::wstring& b) {
    return CWndNaviTreePan::NormGuid(a) == CWndNaviTreePan::NormGuid(b);
}

}  // namespace

void CSimpleTabView::SetNodeServicesForTests(SNodeServices services) { Services() = std::move(services); }

std::shared_ptr<IBibliography> CSimpleTabView::NodeBibliography() { return Bibliography(); }

bool CSimpleTabView::ProcessNodeCommand(UINT msg, WPARAM wParam, LPARAM, LRESULT& lResult) {
    lResult = 0;
    switch (msg) {
        case WM_USER_SELECT_RECORD: {
            BSTR guid = reinterpret_cast<BSTR>(wParam);
            if (guid) m_host.SelectLiteratureInList(guid);
            SysFreeString(guid);
            return true;
        }
        case WM_USER_SELECTED_TREE_ITEM:
            lResult = reinterpret_cast<LRESULT>(m_tree.GetCurrentItem());
            return true;
        case WM_USER_PARENT_TREE_ITEM:
            lResult = reinterpret_cast<LRESULT>(m_tree.GetParentItem(reinterpret_cast<HTREEITEM>(wParam)));
            return true;
        case WM_USER_TREE_ITEM_DATA: {
            HTREEITEM item = reinterpret_cast<HTREEITEM>(wParam);
            lResult = item ? reinterpret_cast<LRESULT>(m_tree.Tree().GetItemData(item)) : 0;
            return true;
        }
        case WM_USER_OPEN_ZYN:
            OnOpenZyn(reinterpret_cast<BSTR>(wParam));
            return true;
        case WM_COMMAND:
            break;
        default:
            return false;
    }
    switch (LOWORD(wParam)) {
        case kCmdRecycleVun: OnRecycleVun(); return true;
        case kCmdAddLiterature: lResult = OnDatumAddLiterature(); return true;
        case kCmdExportLiterature: OnExportLiterature(); return true;
        case kCmdExportVun: OnExportVun(); return true;
        case kCmdProperty: OnVunProperty(); return true;
        case kCmdNewLiterature: OnNewLiterature(); return true;
        case kCmdProposalSmith: OnProposalSmith(); return true;
        case kCmdNewNote: OnDatumNewNote(); return true;
        case kCmdRevertAllNotes: OnRevertAllNotes(); return true;
        case kCmdDeleteAllNotes: OnDeleteAllNotes(); return true;
        case kCmdExportAllNotes: OnDatumExportAllNote(); return true;
        case kCmdFindVunDuplicates: OnFindVunDuplicates(); return true;
        default: return false;
    }
}

void CSimpleTabView::OnRecycleVun() {
    const std::wstring unit = GetCurSelUUid();
    if (unit.empty()) return;
    CGlobalRes& res = CGlobalRes::Instance();
    if (res.MessageBox(m_parent, L"确定要将该学习单元放入回收站吗？", L"删除学习单元", MB_OKCANCEL | MB_ICONQUESTION) !=
        IDOK)
        return;
    ISwitchboard& sb = ISwitchboard::Instance();
    // On success the data server's notice takes the unit out of the tree and closes its tabs.
    if (sb.DeleteOpenedVun(unit, User()) != 0) {
        const std::wstring text = sb.GetLastErrorText();
        res.MessageBox(nullptr, text.c_str(), L"删除学习单元", MB_OK);
    }
}

LRESULT CSimpleTabView::OnDatumAddLiterature() {
    const wchar_t* fn = L"CSimpleTabView::OnDatumAddLiterature";
    VEMO_DETAIL_AT(L"SimpleTabView", fn, 0, L"Lumio 导入文献(开始)");
    HTREEITEM h = nullptr;
    SItemData* node = m_tree.GetItemData(h);
    if (!node) return 0;
    if (node->nType == eItemFolder) {
        const std::wstring unit = node->sVunGuid, folder = node->sObjGuid;
        return CGlobalRes::Instance().AddLiteratureFromSelectFile(unit, folder, 1);
    }
    VEMO_DETAIL_AT(L"SimpleTabView", fn, 0, L"Lumio 导入文献(完毕)");
    return 0;
}

void CSimpleTabView::OnExportLiterature() {
    const wchar_t* fn = L"CSimpleTabView::OnExportLiterature";
    VEMO_DETAIL_AT(L"SimpleTabView", fn, 0, L"Lumio 导出题录(开始)");
    HTREEITEM h = nullptr;
    SItemData* node = m_tree.GetItemData(h);
    if (!node) return;
    std::shared_ptr<IBibliography> bibliography;
    if (node->nType == eItemVunOpened || node->nType == eItemFolder) bibliography = Bibliography();
    if (bibliography) {
        const std::wstring unit = node->sVunGuid, folder = node->sObjGuid;
        const int kind = node->nType;
        // Records selected in the list of another unit do not narrow this export.
        GridKeyMap keys;
        m_host.GetSelectedLiteratureKeys(keys);
        std::set<std::wstring> selected;
        for (const auto& [vun, set] : keys)
            if (SameGuid(vun, unit)) selected = set;
        const int scope = !selected.empty() ? 2 : kind == eItemVunOpened ? 1 : 3;
        bibliography->ExportReferences(m_parent, unit, folder, selected, scope);
        CollectOperation(26, L"");
    }
    VEMO_DETAIL_AT(L"SimpleTabView", fn, 0, L"Lumio 导出题录(完毕)");
}

void CSimpleTabView::OnExportVun() {
    const std::wstring unit = GetCurSelUUid();
    if (unit.empty()) return;
    if (Services().exportVun) Services().exportVun(m_parent, unit);
    else ExportVunFile(m_parent, unit);
    CollectOperation(3, L"");
}

void CSimpleTabView::OnVunProperty() {
    const wchar_t* fn = L"CSimpleTabView::OnVunProperty";
    VEMO_DETAIL_AT(L"SimpleTabView", fn, 0, L"Lumio 学习单元属性查看(开始)");
    HTREEITEM h = nullptr;
    SItemData* node = m_tree.GetItemData(h);
    if (!node) return;
    const std::wstring unit = node->sVunGuid, object = node->sObjGuid;
    const int kind = node->nType;
    if (auto property = Services().property ? Services().property() : IProperty::NewObj())
        property->ShowVunProperty(m_parent, unit, kind, object, 0);
    VEMO_DETAIL_AT(L"SimpleTabView", fn, 0, L"Lumio 学习单元属性查看(完毕)");
}

void CSimpleTabView::OnNewLiterature() {
    const wchar_t* fn = L"CSimpleTabView::OnNewLiterature";
    VEMO_DETAIL_AT(L"SimpleTabView", fn, 0, L"Lumio 新建题录(开始)");
    HTREEITEM h = nullptr;
    SItemData* node = m_tree.GetItemData(h);
    if (!node) return;
    if (node->nType == eItemVunOpened || node->nType == eItemFolder) {
        // The node is held: the dialog's saves reach the tree through notices meanwhile.
        const std::shared_ptr<SItemData> item = node->shared_from_this();
        if (auto bibliography = Bibliography()) {
            const int saved = bibliography->NewLiterature(m_parent, item->sVunGuid, item->sObjGuid);
            CollectOperation(27, L"");
            if (saved == 1) CGlobalRes::Instance().SendNotifyToFrame(item, 0, true);
        }
    }
    VEMO_DETAIL_AT(L"SimpleTabView", fn, 0, L"Lumio 新建题录(完毕)");
}

void CSimpleTabView::OnProposalSmith() {
    const wchar_t* fn = L"CSimpleTabView::OnProposalSmith";
    VEMO_DETAIL_AT(L"SimpleTabView", fn, 0, L"Lumio 生成开题报告(开始)");
    const std::wstring unit = GetCurSelUUid();
    if (unit.empty()) return;
    if (auto bridge = Services().docBridge ? Services().docBridge() : vemo::lumio::NewDocBridge())
        bridge->Execute(unit, eProposalSmith, L"", L"生成开题报告...");
    CollectOperation(804, L"");
    VEMO_DETAIL_AT(L"SimpleTabView", fn, 0, L"Lumio 生成开题报告(完毕)");
}

void CSimpleTabView::OnDatumNewNote() {
    const wchar_t* fn = L"CSimpleTabView::OnDatumNewNote";
    VEMO_DETAIL_AT(L"SimpleTabView", fn, 0, L"Lumio 新建笔记(开始)");
    HTREEITEM h = nullptr;
    SItemData* node = m_tree.GetItemData(h);
    if (!node) return;
    const std::wstring unit = node->sVunGuid;
    auto note = std::make_shared<SNoteInfo>();
    note->sVunGuid = unit;
    note->sPosID = MakeGuidText();
    note->sCreateTime = FormatLocalTime();
    note->sModifyTime = FormatLocalTime();
    std::set<std::wstring> labels;
    // The note editor, modal over the frame; 1 when the user saved the note there.
    int answer = 0;
    if (Services().noteEditor) {
        answer = Services().noteEditor(m_parent, note, 1, labels);
    } else {
        CWndNoteEdit editor(CWndNoteEdit::kEditorWindow);
        answer = editor.EditNote(m_parent, note, 1, &labels);
    }
    if (answer != 1) return;
    note->nMask = -1;
    note->nWebField51 = 0;
    // The note is named before it is stored, so that the node shown afterwards is this note.
    if (note->sNoteGuid.empty()) note->sNoteGuid = MakeGuidText();
    VEMO_DETAIL_AT(L"SimpleTabView", fn, 0, Format(L"Lumio 笔记<posID:%ls>写入数据库(开始)", note->sPosID));
    const int r = ISwitchboard::Instance().AddNote(note, std::vector<std::wstring>(labels.begin(), labels.end()), unit,
                                                   User(), 1);
    VEMO_DETAIL_AT(L"SimpleTabView", fn, 0,
                   Format(L"Lumio 笔记<posID:%ls>写入数据库(完毕),返回值：%d", note->sPosID, r));
    CollectOperation(600, note->sTitle);
    auto shown = std::make_shared<SItemData>();
    shown->nType = eItemNoteRoot;
    shown->sVunGuid = unit;
    shown->sObjGuid = note->sNoteGuid;
    CGlobalRes::Instance().SendNotifyToFrame(shown, 0, true);
    VEMO_DETAIL_AT(L"SimpleTabView", fn, 0, L"Lumio 新建笔记(完毕)");
}

namespace {

// The recycled notes of a unit, with the detail lines around the request; false on failure.
bool RecycledNotes(const wchar_t* fn, const std::wstring& unit, RecordList<SNoteInfo>& notes) {
    VEMO_DETAIL_AT(L"SimpleTabView", fn, 0, Format(L"Lumio 获取学习单元<%ls>回收站笔记(开始)", unit));
    const int r = ISwitchboard::Instance().GetMultiRecycleNoteInfo(notes, unit, User(), -1);
    VEMO_DETAIL_AT(L"SimpleTabView", fn, 0, Format(L"Lumio 获取学习单元(%ls)回收站笔记(完毕),返回值：%d", unit, r));
    return r == 0;
}

}  // namespace

void CSimpleTabView::OnDeleteAllNotes() {
    const wchar_t* fn = L"CSimpleTabView::OnDeleteAllNotes";
    VEMO_DETAIL_AT(L"SimpleTabView", fn, 0, L"Lumio 清空笔记回收站(开始)");
    CGlobalRes& res = CGlobalRes::Instance();
    int total = 0, failed = 0;
    if (res.MessageBox(m_parent, L"确实要彻底删除笔记吗？\r\n彻底删除之后不可恢复。", L"删除笔记",
                       MB_OKCANCEL | MB_ICONQUESTION) == IDOK) {
        ISwitchboard& sb = ISwitchboard::Instance();
        const std::vector<std::wstring> units = m_tree.VunList();
        for (const std::wstring& unit : units) {
            RecordList<SNoteInfo> notes;
            if (!RecycledNotes(fn, unit, notes)) continue;
            for (const auto& note : notes) {
                if (!note) continue;
                VEMO_DETAIL_AT(L"SimpleTabView", fn, 0, Format(L"Lumio 删除回收站笔记<%ls>(开始)", note->sNoteGuid));
                const int r = sb.DeleteRecycleNoteInfo(note->sNoteGuid, unit, User());
                VEMO_DETAIL_AT(L"SimpleTabView", fn, 0,
                               Format(L"Lumio 删除回收站笔记<%ls>(完毕),返回值：%d", note->sNoteGuid, r));
                if (r != 0) ++failed;
            }
            total += static_cast<int>(notes.size());
        }
    }
    VEMO_DETAIL_AT(L"SimpleTabView", fn, 0, L"Lumio 清空笔记回收站(完毕)");
    wchar_t text[128];
    if (failed > 0) swprintf(text, 128, L"笔记删除完毕，共计：%d条，失败：%d条", total, failed);
    else swprintf(text, 128, L"笔记删除完毕，共计：%d条", total);
    res.MessageBox(m_parent, text, L"删除状态提示", MB_OK | MB_ICONINFORMATION);
}

void CSimpleTabView::OnRevertAllNotes() {
    const wchar_t* fn = L"CSimpleTabView::OnRevertAllNotes";
    VEMO_DETAIL_AT(L"SimpleTabView", fn, 0, L"Lumio 还原所有笔记(开始)");
    CGlobalRes& res = CGlobalRes::Instance();
    ISwitchboard& sb = ISwitchboard::Instance();
    RecordList<SVunInfo> units;
    sb.GetAllVun(units, User(), -1);
    int restored = 0, failed = 0;
    for (const auto& u : units) {
        if (!u) continue;
        const std::wstring unit = u->sVunGuid;
        RecordList<SNoteInfo> notes;
        if (!RecycledNotes(fn, unit, notes) || notes.empty()) continue;
        std::shared_ptr<SVunInfo> info;
        if (sb.GetVun(info, unit, User(), -1, 0) == 0 && info && info->nIsClosed == 1) {
            wchar_t question[512];
            swprintf(question, 512, L"笔记<%ls>所属学习单元<%ls>为关闭状态，是否激活并还原？",
                     notes.front() ? notes.front()->sTitle.c_str() : L"", info->sVunName.c_str());
            if (res.MessageBox(m_parent, question, L"还原状态提示", MB_YESNO | MB_ICONQUESTION) != IDYES) continue;
            res.SendTextToFrame(unit, 1);
        }
        for (const auto& note : notes) {
            if (!note) continue;
            VEMO_DETAIL_AT(L"SimpleTabView", fn, 0, Format(L"Lumio 还原回收站笔记<%ls>(开始)", note->sNoteGuid));
            const int r = sb.RestoreRecycleNoteInfo(note->sNoteGuid, unit, User());
            VEMO_DETAIL_AT(L"SimpleTabView", fn, 0,
                           Format(L"Lumio 还原回收站笔记<%ls>(完毕),返回值：%d", note->sNoteGuid, r));
            ++(r == 0 ? restored : failed);
        }
    }
    // Success is told only when every restore succeeded; otherwise the counts.
    if (restored + failed > 0) {
        wchar_t text[128];
        if (failed == 0) swprintf(text, 128, L"笔记还原成功");
        else swprintf(text, 128, L"笔记还原完毕，成功：%d条，失败：%d条", restored, failed);
        res.MessageBox(m_parent, text, L"还原状态提示", MB_OK | MB_ICONINFORMATION);
    }
    VEMO_DETAIL_AT(L"SimpleTabView", fn, 0, L"Lumio 还原所有笔记(完毕)");
}

void CSimpleTabView::OnDatumExportAllNote() {
    const wchar_t* fn = L"CSimpleTabView::OnDatumExportAllNote";
    VEMO_DETAIL_AT(L"SimpleTabView", fn, 0, L"Lumio 树节点导出文献全部笔记(开始)");
    HTREEITEM h = nullptr;
    SItemData* node = m_tree.GetItemData(h);
    if (!node) return;
    const std::wstring unit = node->sVunGuid;
    VEMO_DETAIL_AT(L"SimpleTabView", fn, 0, Format(L"Lumio 获取文献%ls下的全部笔记(开始)", unit));
    RecordList<SNoteInfo> notes;
    const int r = ISwitchboard::Instance().GetNoteInfoByLiterGuid(notes, unit, User(), L"", -1);
    VEMO_DETAIL_AT(L"SimpleTabView", fn, 0, Format(L"Lumio 获取文献%ls下的全部笔记(完毕),返回值：%d", unit, r));
    std::vector<std::wstring> ids;
    if (r == 0)
        for (const auto& note : notes)
            if (note) ids.push_back(note->sNoteGuid);
    if (auto bibliography = Bibliography()) bibliography->ExportNotes(m_parent, unit, ids);
    VEMO_DETAIL_AT(L"SimpleTabView", fn, 0, L"Lumio 树节点导出文献全部笔记(完毕)");
}

void CSimpleTabView::OnFindVunDuplicates() {
    const wchar_t* fn = L"CSimpleTabView::OnFindVunDuplicates";
    VEMO_DETAIL_AT(L"SimpleTabView", fn, 0, L"Lumio 查找同名学习单元(开始)");
    HTREEITEM h = nullptr;
    SItemData* node = m_tree.GetItemData(h);
    if (!node) return;
    const std::wstring unit = node->sVunGuid;
    if (auto bibliography = Bibliography()) bibliography->CheckDuplicates(nullptr, unit);
    VEMO_DETAIL_AT(L"SimpleTabView", fn, 0, L"Lumio 查找同名学习单元(完毕)");
}

void CSimpleTabView::OnOpenZyn(BSTR text) {
    if (!text) return;
    const std::wstring path(text);
    SysFreeString(text);
    const wchar_t* fn = L"CSimpleTabView::OnOpenZyn";
    VEMO_DETAIL_AT(L"SimpleTabView", fn, 0, L"Lumio 导入题录(开始)");
    HTREEITEM h = nullptr;
    std::wstring unit, folder;
    if (SItemData* node = m_tree.GetItemData(h)) {
        unit = node->sVunGuid;
        if (node->nType == eItemFolder) folder = node->sObjGuid;
    }
    if (auto bibliography = Bibliography()) bibliography->ImportReferences(m_parent, unit, folder, path);
    VEMO_DETAIL_AT(L"SimpleTabView", fn, 0, L"Lumio 导入题录(完毕)");
}

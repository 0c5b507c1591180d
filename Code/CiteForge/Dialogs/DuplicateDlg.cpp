// The duplicate check dialog.

#include "Code/CiteForge/Dialogs/DuplicateDlg.h"

#include <algorithm>
#include <atomic>

#include "Code/CiteForge/Compare/MenuPlacement.h"
#include "Code/CiteForge/Dialogs/CompareDlg.h"
#include "Code/CiteForge/Dialogs/DialogHelpers.h"
#include "Code/CiteForge/Dialogs/DialogModule.h"
#include "Code/CiteForge/Duplicate/DuplicateFinder.h"
#include "Code/CiteForge/Duplicate/ReferenceTypes.h"
#include "Code/CiteForge/Duplicate/VaultRecords.h"
#include "Header/PaneWorks/SkinFactoryHolder.h"
#include "Header/Switchboard/ISwitchboard.h"
#include "Platform/Controls/CommCtrl.h"
#include "Platform/Controls/DialogItems.h"
#include "Platform/Controls/Dialogs.h"
#include "Platform/Controls/Menus.h"
#include "Platform/Controls/RichEdit.h"
#include "Platform/Text/Format.h"
#include "Platform/Window/UiScript.h"
#include "Platform/Text/Replace.h"

namespace citeforge {
namespace {

constexpr int kList = 220, kScope = 1019, kHint = 1020, kDelete = 1021, kCompare = 1022, kPreview = 1023,
              kSearch = 1018, kFolders = 1017;

struct SCondition {
    int id;
    int32_t bit;
};
// One row per check box: OnSearch ORs the bits of the checked ones, and SetConditionsEnabled walks
// the same table. The first row is the one checked when the dialog opens.
constexpr SCondition kConditions[] = {{1011, kDupTitle}, {1012, kDupAuthors}, {1013, kDupYear},
                                      {1014, kDupSource}, {1015, kDupType},   {1016, kDupFile}};

struct SColumn {
    const wchar_t* text;
    int width;
};
// The order is a contract: SetRecordColumns writes cells 1 to 5 by number, OnDone writes 0, 6 and
// 7, and Preview reads the unit back from 6.
constexpr SColumn kColumns[] = {{L"序号", 40}, {L"标题", 150}, {L"作者", 80},        {L"出版年", 80},
                                {L"来源", 100}, {L"类型", 50},  {L"所属学习单元", 100}, {L"全文", 100}};

constexpr int kBusyImage = 20024;  // the skin's busy animation
constexpr int kBusySide = 32;

constexpr COLORREF kLabelColour = RGB(148, 0, 0);
constexpr COLORREF kUnitColour = RGB(0, 0, 254);

// Learning-unit GUID -> name, kept for the life of the library (the dialog's thread only).
std::map<std::wstring, std::wstring>& UnitNames() {
    static std::map<std::wstring, std::wstring> names;
    return names;
}

// A row's parameter is its key in `m_rows`. Row indexes shift when a row is deleted while keys do
// not, so records are always looked up through this.
LPARAM ItemParam(HWND list, int row) {
    LVITEMW item{};
    item.mask = LVIF_PARAM;
    item.iItem = row;
    SendMessageW(list, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item));
    return item.lParam;
}

void SetRecordColumns(HWND list, int row, const SLiteratureInfo& r) {
    // The type is normalised on a copy, so the held record keeps its own value.
    std::wstring style = r.sStyle;
    SetListCell(list, row, 1, r.sTitle);
    SetListCell(list, row, 2, r.sAuthors);
    SetListCell(list, row, 3, r.sYear);
    SetListCell(list, row, 4, r.sSource);
    SetListCell(list, row, 5, NormalizeReferenceType(style));
}

void AppendPreview(HWND edit, const std::wstring& text, COLORREF colour) {
    const int end = GetWindowTextLengthW(edit);
    // The empty selection at the end makes the colour apply to the text inserted next and not to
    // what is already there.
    SendMessageW(edit, EM_SETSEL, static_cast<WPARAM>(end), end);
    CHARFORMAT2W cf{};
    cf.cbSize = sizeof(cf);
    cf.dwMask = CFM_COLOR;
    cf.crTextColor = colour;
    SendMessageW(edit, EM_SETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&cf));
    SendMessageW(edit, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(text.c_str()));
}

std::wstring ReplaceAll(std::wstring s, const std::wstring& what, const std::wstring& with) {
    vemo::text::ReplaceAll(s, what, with);
    return s;
}

}  // namespace

CDuplicateDlg::CDuplicateDlg(ISwitchboard& sb, std::wstring user) : m_sb(sb), m_user(std::move(user)) {
    // Registers for record changes, which arrive at OnUpdateLiteratureInfoNotice until the
    // destructor detaches.
    m_sb.AttachDataNotice(this);
}

CDuplicateDlg::~CDuplicateDlg() {
    // The stop flag is set before the join so that a running search can end early. The join has to
    // precede the end of the members, since the worker writes into them and destroying a joinable
    // std::thread terminates the process.
    DuplicateStopFlag().store(1);
    JoinWorker();
    m_sb.DetachDataNotice(this);
    m_busy.reset();
}

INT_PTR CDuplicateDlg::DoModal(HWND owner) {
    return DialogBoxParamW(DialogModule(), MAKEINTRESOURCEW(IDD), owner, &CDuplicateDlg::DialogProc,
                           reinterpret_cast<LPARAM>(this));
}

void CDuplicateDlg::JoinWorker() {
    if (m_worker.joinable()) m_worker.join();
}

void CDuplicateDlg::CreateBusyAnimation() {
    m_busy = IPictureEx::NewObj();
    m_busyWnd = m_busy->Create(m_hWnd, RECT{10, 10, 150, 50});
    std::shared_ptr<Oru::IUIFactory> factory;
    // Without a window or a skin factory the image is skipped; the dialog works the same without
    // the animation.
    if (m_busyWnd && CUIFactoryHolder::Instance().GetUIFactory(factory) && factory) {
        if (HGLOBAL image = factory->GetImageData(kBusyImage, 0)) {
            m_busy->Load(image, static_cast<DWORD>(GlobalSize(image)));
            // The image memory is released here once Load has returned.
            GlobalFree(image);
        }
    }
    m_busy->SetBkColor(RGB(255, 255, 255));
    m_busy->Draw();
    if (!m_busyWnd) return;
    RECT client{};
    GetClientRect(m_hWnd, &client);
    // Replaces the provisional rectangle given to Create: in a client area 600 wide, x becomes
    // (600 - 32) / 2 = 284. HWND_TOP puts it above the list.
    SetWindowPos(m_busyWnd, HWND_TOP, (client.right - kBusySide) / 2, (client.bottom - kBusySide) / 2, kBusySide,
                 kBusySide, SWP_NOACTIVATE);
}

void CDuplicateDlg::ShowBusy(bool show) {
    // SW_SHOWNA shows the animation without activating it.
    if (m_busyWnd && IsWindow(m_busyWnd)) ShowWindow(m_busyWnd, show ? SW_SHOWNA : SW_HIDE);
}

void CDuplicateDlg::OnInitDialog() {
    m_list = GetDlgItem(m_hWnd, kList);
    for (int i = 0; i < 8; ++i) {
        LVCOLUMNW col{};
        col.mask = LVCF_TEXT | LVCF_FMT | LVCF_WIDTH;
        col.fmt = LVCFMT_LEFT;
        col.cx = kColumns[i].width;
        col.pszText = const_cast<LPWSTR>(kColumns[i].text);
        SendMessageW(m_list, LVM_INSERTCOLUMNW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&col));
    }
    // A mask of 0 applies the given styles as a whole.
    SendMessageW(m_list, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LVS_EX_FULLROWSELECT | LVS_EX_DOUBLEBUFFER);
    // Comparing needs exactly two selected rows; OnItemChanged enables the button when that holds.
    EnableWindow(GetDlgItem(m_hWnd, kCompare), FALSE);
    CheckDlgButton(m_hWnd, kConditions[0].id, BST_CHECKED);
    SetForegroundWindow(m_hWnd);
    std::wstring scope;
    if (!m_vunGuid.empty()) {
        // This general wording stays when the unit's name cannot be read.
        scope = L"在当前学习单元中进行查重";
        std::shared_ptr<SVunInfo> vun;
        if (m_sb.GetVun(vun, m_vunGuid, m_user, -1, 0) == 0 && vun)
            scope = vemo::text::FormatW(L"在《%s》学习单元中进行查重", vun->sVunName.c_str());
    } else {
        scope = L"在所有打开的学习单元间进行查重";
    }
    SetDlgItemTextW(m_hWnd, kScope, scope.c_str());
    SetDlgItemTextW(m_hWnd, kHint, L"注：请设置查重条件后，点“查重”按钮开始。");
    CreateBusyAnimation();
    CentreOnDesktop(m_hWnd);
}

void CDuplicateDlg::SetConditionsEnabled(bool enabled) {
    for (const auto& c : kConditions) EnableWindow(GetDlgItem(m_hWnd, c.id), enabled);
    EnableWindow(GetDlgItem(m_hWnd, kFolders), enabled);
}

// Starts a search: it collects the conditions, locks the controls, and hands the work to a thread.
// FindDuplicates runs there and posts WM_DUPLICATE_DONE, upon which OnDone fills the list and
// unlocks the controls.
void CDuplicateDlg::OnSearch() {
    int32_t mask = 0;
    for (const auto& c : kConditions) {
        if (IsDlgButtonChecked(m_hWnd, c.id) == BST_CHECKED) mask |= c.bit;
    }
    const bool folders = IsDlgButtonChecked(m_hWnd, kFolders) == BST_CHECKED;
    m_folderMode = folders;
    // The folder option is enough by itself; only a search with neither a condition nor that
    // option is refused.
    if (mask == 0 && !folders) {
        MessageBoxW(m_hWnd, L"请设置查重条件再尝试", L"提示", MB_OK | MB_TASKMODAL | MB_ICONINFORMATION);
        return;
    }
    EnableWindow(GetDlgItem(m_hWnd, kCompare), FALSE);
    SendMessageW(m_list, LVM_DELETEALLITEMS, 0, 0);
    // Rows and their map are emptied together, because the keys are given out again from 0 for the
    // next result.
    m_rows.clear();
    SetConditionsEnabled(false);
    ShowBusy(true);
    SetDlgItemTextW(m_hWnd, kHint, L"正在检索...");
    // With the button disabled, a second search cannot be started from it while the worker is
    // writing `m_results`.
    EnableWindow(GetDlgItem(m_hWnd, kSearch), FALSE);
    SetDlgItemTextW(m_hWnd, kPreview, L"");
    DuplicateStopFlag().store(0);
    // A thread that has finished stays joinable until joined, and assigning a new one over a
    // joinable std::thread would terminate the process.
    JoinWorker();
    // The flag pairs each hold with one release, which happens in OnDone or, if the dialog closes
    // first, in OnClose.
    if (!m_holding) {
        vemo::platform::window::HoldUiScript();
        m_holding = true;
    }
    // The worker gets its own copies of the window handle, unit GUID and mask. It also uses the
    // object itself, so both OnClose and the destructor join it.
    m_worker = std::thread(&CDuplicateDlg::FindDuplicates, this, m_hWnd, m_vunGuid, mask, 0, folders);
}

// Runs on the worker thread. It leaves the controls alone and stores its outcome in `m_results`
// and `m_lostError`, which OnDone reads only after joining.
void CDuplicateDlg::FindDuplicates(CDuplicateDlg* self, HWND hwnd, std::wstring vunGuid, int32_t mask1, int32_t mask2,
                                   bool folders) {
    self->m_results.clear();
    self->m_lostError = 0;
    SVaultLoad load = LoadVaultRecords(self->m_sb, self->m_user, vunGuid);
    // Only an error that IsVaultLost recognises blocks the search; after another error it goes on
    // with the units that were loaded. The value is atomic because the folder counter shares it by
    // reference.
    std::atomic<int> lost{IsVaultLost(load.firstError) ? load.firstError : 0};
    if (!lost.load()) {
        SDuplicateQuery query;
        query.mask1 = mask1;
        query.mask2 = mask2;
        query.folders = folders;
        if (folders) query.folderCount = VaultFolderCounter(self->m_sb, self->m_user, DuplicateStopFlag(), lost);
        // The groups are flattened in order, so the members of one group end up next to each other
        // in the list. The `citeforge::` qualifier is needed because the unqualified name would
        // find this member function.
        for (auto& group : citeforge::FindDuplicates(load.units, query, DuplicateStopFlag()))
            for (auto& r : group) self->m_results.push_back(std::move(r));
    }
    // Read again after the search, as the folder counter may have recorded a loss meanwhile.
    self->m_lostError = lost.load();
    // Posting does not wait for the dialog's thread. A SendMessage here could deadlock with
    // OnClose, which blocks that thread in the join. The flag tells OnDone which mode this run
    // used.
    PostMessageW(hwnd, WM_DUPLICATE_DONE, folders ? 1 : 0, 0);
}

void CDuplicateDlg::OnDone(bool folders) {
    // The join makes the worker's results visible to this thread and ensures nothing writes to
    // them any more.
    JoinWorker();
    SendMessageW(m_list, LVM_DELETEALLITEMS, 0, 0);
    m_rows.clear();
    auto addRow = [&](const std::shared_ptr<SLiteratureInfo>& r, const std::wstring& column6, const std::wstring& folder) {
        // The key is the row count before the insertion, so it runs from 0 while the visible
        // number runs from 1: the third row has key 2 and shows "3".
        const int key = static_cast<int>(SendMessageW(m_list, LVM_GETITEMCOUNT, 0, 0));
        const std::wstring number = std::to_wstring(key + 1);
        LVITEMW item{};
        item.mask = LVIF_TEXT | LVIF_PARAM;
        item.iItem = key;
        item.pszText = const_cast<LPWSTR>(number.c_str());
        item.lParam = key;
        // Cells are set at the index the list returns, which need not be relied on to equal the
        // key.
        const int row = static_cast<int>(SendMessageW(m_list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)));
        SetRecordColumns(m_list, row, *r);
        SetListCell(m_list, row, 6, column6);
        SetListCell(m_list, row, 7, r->sPath);
        m_rows[key] = SDuplicateRow{r, folder};
    };
    for (const auto& r : m_results) {
        if (!r) continue;
        if (folders) {
            std::vector<std::wstring> holders;
            m_sb.GetVunAllContainedCategory(holders, r->sVunGuid, m_user, r->sLiterGuid, 0);
            // In folder mode a record gets one row per folder holding it: one found in three
            // folders gives three rows sharing the record, each with its own folder GUID for
            // OnDelete. A record in no folder gives no row.
            for (const auto& folder : holders) {
                std::wstring path;
                m_sb.GetCategoryFullPath(path, r->sVunGuid, m_user, folder, 1, 1, 1);
                addRow(r, path, folder);
            }
        } else {
            auto& names = UnitNames();
            auto found = names.find(r->sVunGuid);
            if (found == names.end()) {
                std::shared_ptr<SVunInfo> vun;
                // A unit that cannot be read drops the record from the list. Its name is not
                // cached, so the next record of that unit tries again.
                if (m_sb.GetVun(vun, r->sVunGuid, m_user, -1, 0) != 0 || !vun) continue;
                found = names.emplace(r->sVunGuid, vun->sVunName).first;
            }
            addRow(r, found->second, L"");
        }
    }
    SetCountText();
    ShowBusy(false);
    SetConditionsEnabled(true);
    EnableWindow(GetDlgItem(m_hWnd, kSearch), TRUE);
    // Released before the message box below, which would otherwise keep the hold until the user
    // closes it.
    if (m_holding) {
        m_holding = false;
        vemo::platform::window::ReleaseUiScript();
    }
    // Reported last, when the list and controls are usable again. Anything found before the loss
    // stays listed.
    if (m_lostError) {
        const std::wstring why = m_sb.GetErrorText(static_cast<uint32_t>(m_lostError));
        MessageBoxW(m_hWnd, vemo::text::FormatW(L"查重未能完成：%s", why.c_str()).c_str(), L"查重",
                    MB_OK | MB_TASKMODAL | MB_ICONINFORMATION);
    }
}

void CDuplicateDlg::SetCountText() {
    const int rows = static_cast<int>(SendMessageW(m_list, LVM_GETITEMCOUNT, 0, 0));
    SetDlgItemTextW(m_hWnd, kHint, vemo::text::FormatW(L"总共检索到 %d 条相似题录", rows).c_str());
}

std::vector<int> CDuplicateDlg::SelectedRows() const {
    std::vector<int> rows;
    // Starting at -1 includes row 0 in the search. The list answers -1 after the last selected
    // row, so the indexes come out in ascending order.
    for (int i = static_cast<int>(SendMessageW(m_list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED)); i >= 0;
         i = static_cast<int>(SendMessageW(m_list, LVM_GETNEXTITEM, static_cast<WPARAM>(i), LVNI_SELECTED)))
        rows.push_back(i);
    return rows;
}

void CDuplicateDlg::OnItemChanged(const NMLISTVIEW& nm) {
    const int selected = static_cast<int>(SendMessageW(m_list, LVM_GETSELECTEDCOUNT, 0, 0));
    EnableWindow(GetDlgItem(m_hWnd, kCompare), selected == 2);
    // Only a change from unselected to selected refreshes the preview; focus changes and
    // deselections also arrive here and are passed over.
    if ((nm.uChanged & LVIF_STATE) && (nm.uNewState & LVIS_SELECTED) && !(nm.uOldState & LVIS_SELECTED))
        Preview(nm.iItem);
}

void CDuplicateDlg::Preview(int item) {
    HWND edit = GetDlgItem(m_hWnd, kPreview);
    auto found = m_rows.find(static_cast<int32_t>(ItemParam(m_list, item)));
    // The old text is cleared before the lookup result is tested, so a row without a record leaves
    // an empty preview.
    SendMessageW(edit, EM_SETSEL, 0, -1);
    SendMessageW(edit, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(L""));
    if (found == m_rows.end()) return;
    const SLiteratureInfo& r = *found->second.record;
    // Taken from the cell, so in folder mode this line shows the folder path found by OnDone.
    const std::wstring unit = ListCellText(m_list, item, 6);
    AppendPreview(edit, L"所属学习单元：", kLabelColour);
    AppendPreview(edit, unit, kUnitColour);
    AppendPreview(edit, L"\r", 0);
    AppendPreview(edit, L"标题：", kLabelColour);
    AppendPreview(edit, r.sTitle, 0);
    AppendPreview(edit, L"\r", 0);
    AppendPreview(edit, L"关键词：", kLabelColour);
    AppendPreview(edit, r.sKeyWord, 0);
    AppendPreview(edit, L"\r", 0);
    AppendPreview(edit, L"摘要：", kLabelColour);
    // Each run of four line feeds becomes one paragraph break: "a", four feeds, "b" turns into two
    // lines. Shorter runs are left as they are.
    AppendPreview(edit, ReplaceAll(r.sSummary, L"\n\n\n\n", L"\r"), 0);
}

void CDuplicateDlg::OnContextMenu(int x, int y) {
    RECT list;
    GetWindowRect(m_list, &list);
    const POINT p{x, y};
    // Both the point and the rectangle are in screen coordinates; a request outside the list opens
    // no menu.
    if (!PtInRect(&list, p)) return;
    HMENU menu = CreatePopupMenu();
    const size_t selected = SelectedRows().size();
    // The items carry the ids of the dialog's buttons, so a choice arrives as WM_COMMAND and takes
    // the same path through DialogProc as a click.
    if (selected == 2) AppendMenuW(menu, MF_STRING, kCompare, L"题录比较");
    if (selected >= 1) AppendMenuW(menu, MF_STRING, kDelete, L"删除");
    TrackPopupMenu(menu, TPM_LEFTALIGN | TPM_RIGHTBUTTON, ClampMenuX(x, y), y, 0, m_hWnd, nullptr);
    DestroyMenu(menu);
}

void CDuplicateDlg::OnCompare() {
    const std::vector<int> rows = SelectedRows();
    if (rows.size() != 2) return;
    auto a = m_rows.find(static_cast<int32_t>(ItemParam(m_list, rows[0])));
    auto b = m_rows.find(static_cast<int32_t>(ItemParam(m_list, rows[1])));
    if (a == m_rows.end() || b == m_rows.end()) return;
    CCompareDlg compare(m_sb, m_user);
    // Only GUIDs are passed, so the comparison works on records it reads itself. The rows held
    // here are not touched by its edits directly; their cells change through
    // OnUpdateLiteratureInfoNotice.
    compare.SetPair(a->second.record->sVunGuid, a->second.record->sLiterGuid, b->second.record->sVunGuid,
                    b->second.record->sLiterGuid);
    HWND owner = GetActiveWindow();
    compare.DoModal(owner ? owner : m_hWnd);
}

// Deletes the selected rows one by one, asking once for all of them. Rows that fail stay in the
// list, and each failed call shows its own message.
void CDuplicateDlg::OnDelete() {
    const wchar_t* question =
        m_folderMode ? L"是否从所属文献夹中删除该文献信息？" : L"是否从所在学习单元中删除该文献信息？";
    if (MessageBoxW(m_hWnd, question, L"删除文献", MB_YESNO | MB_TASKMODAL | MB_ICONQUESTION) != IDYES) return;
    // The number is fixed before the loop, since deleting rows lowers the live selection count.
    const size_t wanted = SelectedRows().size();
    size_t handled = 0;
    auto failed = [&] {
        const std::wstring why = m_sb.GetLastErrorText();
        MessageBoxW(m_hWnd, why.c_str(), L"删除文献", MB_OK | MB_TASKMODAL | MB_ICONINFORMATION);
    };
    // `row` advances only past rows that stay. With rows 1 and 2 of four selected, deleting row 1
    // moves the old row 2 to index 1, where the next pass finds it; `handled` is then 2 and the
    // loop ends.
    for (int row = 0; handled < wanted && row < static_cast<int>(SendMessageW(m_list, LVM_GETITEMCOUNT, 0, 0));) {
        if (!(SendMessageW(m_list, LVM_GETITEMSTATE, static_cast<WPARAM>(row), LVIS_SELECTED) & LVIS_SELECTED)) {
            ++row;
            continue;
        }
        // Counted whatever the outcome, because a row that fails remains selected and must not be
        // waited for again.
        ++handled;
        auto found = m_rows.find(static_cast<int32_t>(ItemParam(m_list, row)));
        if (found == m_rows.end()) {
            ++row;
            continue;
        }
        const SLiteratureInfo& r = *found->second.record;
        bool ok = true;
        if (m_folderMode) {
            // Takes the record out of this row's folder only; rows for its other folders are
            // separate and stay unless selected too.
            if (m_sb.DeleteLiterature(r.sLiterGuid, r.sVunGuid, m_user, found->second.folderGuid, 1) != 0) {
                ok = false;
                failed();
            }
        } else {
            std::vector<std::wstring> holders;
            if (m_sb.GetVunAllContainedCategory(holders, r.sVunGuid, m_user, r.sLiterGuid, 0) != 0) {
                ok = false;
                failed();
            }
            // Outside folder mode the record is taken out of each folder that holds it. A failure
            // does not stop the remaining folders, but it keeps the row in the list.
            for (const auto& folder : holders) {
                if (m_sb.DeleteLiterature(r.sLiterGuid, r.sVunGuid, m_user, folder, 1) != 0) {
                    ok = false;
                    failed();
                }
            }
        }
        if (ok) {
            // `r` refers into this entry and must not be used after the erase. The other entries
            // keep their keys, so the remaining rows still find their records.
            m_rows.erase(found);
            SendMessageW(m_list, LVM_DELETEITEM, static_cast<WPARAM>(row), 0);
        } else {
            ++row;
        }
    }
    SetCountText();
    const int rows = static_cast<int>(SendMessageW(m_list, LVM_GETITEMCOUNT, 0, 0));
    // Only the visible numbers are closed up again; the keys in the row parameters stay, gaps
    // included.
    for (int i = 0; i < rows; ++i) SetListCell(m_list, i, 0, std::to_wstring(i + 1));
}

void CDuplicateDlg::OnUpdateLiteratureInfoNotice(std::shared_ptr<SLiteratureInfo> liter) {
    // OnClose sets `m_list` to null, so a notice that arrives between closing and detaching is
    // ignored.
    if (!liter || !m_list || !IsWindow(m_list)) return;
    if (!m_vunGuid.empty() && m_vunGuid != liter->sVunGuid) return;
    const int rows = static_cast<int>(SendMessageW(m_list, LVM_GETITEMCOUNT, 0, 0));
    for (int i = 0; i < rows; ++i) {
        auto found = m_rows.find(static_cast<int32_t>(ItemParam(m_list, i)));
        if (found == m_rows.end()) continue;
        const SLiteratureInfo& held = *found->second.record;
        // A record is identified by its own GUID together with its unit's. The loop does not stop
        // at a match, as folder mode can show the same record in several rows.
        if (held.sLiterGuid == liter->sLiterGuid && held.sVunGuid == liter->sVunGuid) SetRecordColumns(m_list, i, *liter);
    }
}

// Ends a running search before the dialog goes away: stop flag first, then the join, so closing
// waits only until the worker notices the flag. The script hold is released here because OnDone
// may not have run for that search.
void CDuplicateDlg::OnClose(int id) {
    DuplicateStopFlag().store(1);
    JoinWorker();
    if (m_holding) {
        m_holding = false;
        vemo::platform::window::ReleaseUiScript();
    }
    m_list = nullptr;
    EndDialog(m_hWnd, id);
}

INT_PTR CALLBACK CDuplicateDlg::DialogProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    auto* self = DialogObject<CDuplicateDlg>(h, m, l);
    if (!self) return FALSE;
    if (m == WM_INITDIALOG) {
        self->m_hWnd = h;
        self->OnInitDialog();
        return TRUE;
    }
    switch (m) {
        case WM_DUPLICATE_DONE:
            self->OnDone(w != 0);
            return TRUE;
        case WM_NOTIFY: {
            const auto* hdr = reinterpret_cast<const NMHDR*>(l);
            // The cast to NMLISTVIEW is valid only after both tests, since other notifications
            // carry different structures behind the same header.
            if (hdr->idFrom == kList && hdr->code == LVN_ITEMCHANGED)
                self->OnItemChanged(*reinterpret_cast<const NMLISTVIEW*>(l));
            return FALSE;
        }
        case WM_CONTEXTMENU:
            // The casts to short keep the sign of coordinates on monitors left of or above the
            // primary one: 0xFF38 becomes -200 and not 65336.
            self->OnContextMenu(static_cast<short>(LOWORD(l)), static_cast<short>(HIWORD(l)));
            return TRUE;
        case WM_COMMAND:
            switch (LOWORD(w)) {
                case kSearch: self->OnSearch(); return TRUE;
                case kCompare: self->OnCompare(); return TRUE;
                case kDelete: self->OnDelete(); return TRUE;
                // Both ids go through OnClose, so neither way out can skip stopping and joining
                // the worker.
                case IDOK:
                case IDCANCEL: self->OnClose(LOWORD(w)); return TRUE;
                default: break;
            }
            break;
        default:
            break;
    }
    return FALSE;
}

}  // namespace citeforge

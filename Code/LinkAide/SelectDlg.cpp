/*
 * Lets the user tick literature records in a tree and returns the ticked ones. OnInitDialog starts
 * a thread that fills m_units, m_records and the folder tree while an animation is shown; its
 * closing message makes OnLoadFinished set m_bLoaded and open the controls. Until then the loader
 * has the records to itself, so searching and OnOK turn back while m_bLoaded is unset. A search
 * fills a second tree from the same records, and the items of both trees carry pointers to entries
 * of m_records, which must therefore neither move nor go while the trees are in use. OnOK gathers
 * the ticks of both trees into m_vecResult.
 */
#include "Code/LinkAide/SelectDlg.h"

#include <cwctype>

#include "Code/LinkAide/FolderWalk.h"
#include "Header/Switchboard/ZySysUser.h"
#include "Platform/Com/ComSupport.h"
#include "Platform/System/Files.h"
#include "Platform/Window/UiScript.h"

namespace linkaide {
namespace {

// One set of hooks serves all dialogs. The loader thread reads it too, so it has to be set before
// a dialog opens.
CSelectDlg::Hooks& TheHooks() {
    static CSelectDlg::Hooks hooks;
    return hooks;
}

// Works on one wchar_t at a time, so the length stays the same. Records and search text must both
// pass through it for their comparison to ignore case.
std::wstring Lower(const std::wstring& s) {
    std::wstring out(s);
    for (wchar_t& c : out) c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
    return out;
}

// The record's image: 1 when its file can be opened for reading, else 2.
int RecordImage(const SLiteratureInfo& r) { return !r.sPath.empty() && _waccess_s(r.sPath.c_str(), 4) == 0 ? 1 : 2; }

// The values after the title, in the order of the column tables below; a change to one needs the
// same change to the other.
std::vector<std::wstring> Columns(const SLiteratureInfo& r) {
    // The literature type is the record's data type (sStyle); sType names its source database.
    return {r.sAuthors, r.sSource, TypeName(r.sStyle), r.sYear};
}

const std::pair<const wchar_t*, int> kTreeColumns[] = {
    {L"分类/题名", 240}, {L"作者", 100}, {L"来源", 170}, {L"类型", 60}, {L"出版年", 80}};
const std::pair<const wchar_t*, int> kSearchColumns[] = {
    {L"题名", 240}, {L"作者", 100}, {L"来源", 170}, {L"类型", 60}, {L"出版年", 80}};

void Tell(HWND owner, const wchar_t* text) { ::MessageBoxW(owner, text, L"提示", MB_OK | MB_ICONINFORMATION); }

}  // namespace

// Anything that is no known number gets the name of entry 5: an empty text, "5a" and "12" alike.
// Leading zeros do no harm, so "03" gives entry 3.
std::wstring TypeName(const std::wstring& dataType) {
    static const std::map<int, std::wstring> kNames = {
        {1, L"图书"},     {2, L"论文集"},   {3, L"学位论文"}, {4, L"会议论文"}, {5, L"期刊"},  {6, L"电子文献"},
        {7, L"通用"},     {8, L"标准"},     {9, L"报纸"},     {10, L"研究报告"}, {11, L"专利"}};
    int n = 0;
    // At most eight digits are accepted, so n stays at or below 99999999 and cannot overflow an
    // int.
    bool digits = !dataType.empty() && dataType.size() < 9;
    for (wchar_t c : dataType) {
        if (c < L'0' || c > L'9') {
            digits = false;
            break;
        }
        n = n * 10 + (c - L'0');
    }
    const auto it = digits ? kNames.find(n) : kNames.end();
    return it != kNames.end() ? it->second : kNames.at(5);
}

// Turns each run of four line feeds into one carriage return and copies the rest: five line feeds
// become a carriage return and one line feed. Near the end compare sees fewer than four
// characters, finds them unequal and they are copied singly.
std::wstring PreviewSummary(const std::wstring& summary) {
    std::wstring out;
    out.reserve(summary.size());
    for (size_t i = 0; i < summary.size();) {
        if (summary.compare(i, 4, L"\n\n\n\n") == 0) {
            out += L'\r';
            i += 4;
        } else {
            out += summary[i++];
        }
    }
    return out;
}

BEGIN_MESSAGE_MAP(CSelectDlg, CDialog)
    ON_COMMAND(kClearAllId, &CSelectDlg::OnClearAll)
    ON_MESSAGE(kLoadFinished, &CSelectDlg::OnLoadFinished)
    // Both views pass their tree's notices on as they come (the tree's child id).
    ON_NOTIFY(TVN_SELCHANGEDW, kTreeListTreeId, &CSelectDlg::OnSelChanged)
END_MESSAGE_MAP()

BEGIN_EVENTSINK_MAP(CSelectDlg, CDialog)
    ON_EVENT(CSelectDlg, kSearchFieldId, DISPID_QUERYFIELD_ONENCHANGE, &CSelectDlg::OnEnChangeSearch, VTS_BSTR)
END_EVENTSINK_MAP()

CSelectDlg::CSelectDlg(CWnd* parent) : CDialog(IDD, parent) {}

CSelectDlg::~CSelectDlg() {
    if (m_pSearchField) m_pSearchField->Release();
    // Both trees were given this one list, so it is destroyed here once, by the dialog.
    if (m_hImages) ImageList_Destroy(m_hImages);
}

void CSelectDlg::SetHooks(Hooks hooks) { TheHooks() = std::move(hooks); }

// The interface is fetched at the first call and kept. Its one reference belongs to the dialog and
// is released in the destructor, so callers must not release it. They must expect null when the
// control is missing; the next call then tries again.
IQueryField* CSelectDlg::SearchField() {
    if (!m_pSearchField) {
        CWnd* site = GetDlgItem(kSearchFieldId);
        IUnknown* control = site ? site->GetControlUnknown() : nullptr;
        if (control) control->QueryInterface(IID_IQueryField, reinterpret_cast<void**>(&m_pSearchField));
    }
    return m_pSearchField;
}

HWND CSelectDlg::SearchEditWindow() {
    // The control hands its window over as a number; 0 stays when there is no field and becomes a
    // null handle.
    ULONG wnd = 0;
    if (IQueryField* field = SearchField()) field->GetWnd(&wnd);
    return reinterpret_cast<HWND>(static_cast<uintptr_t>(wnd));
}

void CSelectDlg::FocusSearchField() {
    if (HWND edit = SearchEditWindow()) ::SetFocus(edit);
}

BOOL CSelectDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    if (!m_strCaption.IsEmpty()) SetWindowText(m_strCaption);
    // Read before the loader thread starts, which uses it for its queries.
    m_user = ZySysUser::Instance().GetUser();

    HINSTANCE module = AfxGetResourceHandle();
    m_hImages = ImageList_Create(16, 16, ILC_COLOR32 | ILC_MASK, 1, 1);
    // The order sets the image numbers: 213 becomes 0, used for units and folders, and 210 and 229
    // become 1 and 2, the values RecordImage returns.
    for (int id : {213, 210, 229}) {
        HICON icon = static_cast<HICON>(::LoadImageW(module, MAKEINTRESOURCEW(id), IMAGE_ICON, 16, 16, 0));
        ImageList_AddIcon(m_hImages, icon);
        // The image list keeps a copy of its own, so the icon can go.
        if (icon) ::DestroyIcon(icon);
    }

    RECT place{};
    // The control in the template only marks the place. Its rectangle is taken first, then it is
    // destroyed, because the tree view created below takes over its id.
    if (CWnd* frame = GetDlgItem(kTreeViewId)) {
        frame->GetWindowRect(&place);
        ScreenToClient(&place);
        frame->DestroyWindow();
    }
    auto makeView = [&](CTreeListView& view, UINT id, const std::pair<const wchar_t*, int>(&columns)[5]) {
        view.Create(this, place, id);
        view.Tree().SetImageList(m_hImages);
        int i = 0;
        for (const auto& [text, width] : columns) view.AddColumn(i++, text, width);
    };
    makeView(m_treeView, kTreeViewId, kTreeColumns);
    makeView(m_searchView, kSearchViewId, kSearchColumns);
    m_searchView.ShowWindow(SW_HIDE);
    // From here until OnLoadFinished the user can only wait or cancel, as the loader is still
    // filling the tree and the records.
    m_treeView.EnableWindow(FALSE);
    if (CWnd* clear = GetDlgItem(kClearAllId)) clear->EnableWindow(FALSE);
    if (CWnd* ok = GetDlgItem(IDOK)) ok->EnableWindow(FALSE);
    m_treeView.ShowWindow(SW_HIDE);

    if (CWnd* site = GetDlgItem(kSearchFieldId)) {
        // The rectangle must be read before the field is shrunk to nothing; OnLoadFinished uses it
        // to put the field back.
        site->GetWindowRect(&m_rcSearchField);
        ScreenToClient(&m_rcSearchField);
        site->MoveWindow(0, 0, 0, 0);
        if (IQueryField* field = SearchField()) {
            BSTR prompt = SysAllocString(L"搜索文献...");
            field->put_Prompt(prompt);
            SysFreeString(prompt);
            field->SetLimitText(50);
        }
    }

    if (CWnd* picture = GetDlgItem(kPictureId)) {
        m_picture.SubclassWindow(picture->m_hWnd);
        if (m_picture.Load(231)) m_picture.Draw();
    }

    // A UI script waits for the loading, as a user does.
    vemo::platform::window::HoldUiScript();
    // Remembers that the script is held, so that OnLoadFinished releases it exactly once.
    m_bHolding = true;
    if (TheHooks().started) TheHooks().started(*this);
    // The thread gets a bare pointer to the dialog, so the dialog must not end before
    // kLoadFinished has arrived; OnCancel keeps to this.
    HANDLE thread = ::CreateThread(nullptr, 0, &CSelectDlg::LoaderThread, this, 0, nullptr);
    if (thread) {
        ::CloseHandle(thread);
    } else {
        // With no thread the message is posted from here, so the dialog still leaves its waiting
        // state, with an empty tree.
        PostMessage(kLoadFinished);
    }
    return TRUE;
}

DWORD WINAPI CSelectDlg::LoaderThread(LPVOID p) {
    auto* self = static_cast<CSelectDlg*>(p);
    if (TheHooks().beforeLoad) TheHooks().beforeLoad();
    self->Load();
    // The dialog may end as soon as the message arrives: nothing of it is touched after. (The
    // layer has no COM apartments to enter or leave.)
    ::PostMessageW(self->m_hWnd, kLoadFinished, 0, 0);
    return 0;
}

// The item keeps the address of the map entry, not a copy; OnSelChanged and CollectChecked cast it
// back to the same type.
HTREEITEM CSelectDlg::InsertRecord(CTreeList& tree, HTREEITEM parent, LoadedRecords::value_type& entry) {
    const SLiteratureInfo& r = *entry.second.record;
    return tree.InsertItem(r.sTitle.c_str(), RecordImage(r), parent, Columns(r), &entry);
}

void CSelectDlg::LoadRecords(const SVunInfo& unit, const SLiteratureFolder& folder, HTREEITEM parent) {
    // Tested before the query as well as for each record, so that a cancel does not start another
    // query.
    if (!m_bKeepLoading) return;
    RecordList<SLiteratureInfo> records;
    ISwitchboard::Instance().GetLiteratureOfCategory(records, unit.sVunGuid, m_user, folder.sCategoryGuid, -1, -1);
    for (const auto& r : records) {
        if (!m_bKeepLoading) return;
        if (!r) continue;
        // One entry per record of a unit: a record filed in several folders shares it.
        auto [it, added] = m_records.try_emplace(LoadedKey(unit.sVunGuid, r->sLiterGuid));
        // The lower-case copies are made once here, so that a search at each keystroke need not
        // convert every record. An entry that already exists is left as it is.
        if (added) it->second = SLoadedRecord{r, Lower(r->sTitle), Lower(r->sAuthors)};
        // The item is added even when the entry is not new: a record in two folders has two items
        // that point to one entry.
        InsertRecord(m_treeView.Tree(), parent, *it);
    }
}

void CSelectDlg::Load() {
    ISwitchboard& sb = ISwitchboard::Instance();
    RecordList<SVunInfo> units;
    sb.GetAllVun(units, m_user, -1);
    CTreeList& tree = m_treeView.Tree();
    for (const auto& unit : units) {
        if (!m_bKeepLoading) break;
        if (!unit) continue;
        // Only units that are not null get in, which is why RunSearch uses them without a test.
        m_units.push_back(unit);
        HTREEITEM root = tree.InsertItem(unit->sVunName.c_str(), 0, TVI_ROOT);
        WalkUnitFolders(
            sb, m_user, *unit, root,
            [&](const SLiteratureFolder& folder, const std::wstring&, void* parent) -> void* {
                HTREEITEM item = tree.InsertItem(folder.sCategoryName.c_str(), 0, static_cast<HTREEITEM>(parent));
                LoadRecords(*unit, folder, item);
                return item;
            },
            [this] { return m_bKeepLoading != 0; });
        tree.Expand(root, TVE_EXPAND);
    }
}

// Arrives as a message, so it runs on the window's thread after the loader has finished its work
// on the dialog.
LRESULT CSelectDlg::OnLoadFinished(WPARAM, LPARAM) {
    m_picture.ShowWindow(SW_HIDE);
    m_treeView.ShowWindow(SW_SHOW);
    m_treeView.EnableWindow(TRUE);
    if (CWnd* clear = GetDlgItem(kClearAllId)) clear->EnableWindow(TRUE);
    if (CWnd* site = GetDlgItem(kSearchFieldId)) {
        site->MoveWindow(&m_rcSearchField);
        InvalidateRect(&m_rcSearchField);
    }
    if (CWnd* text = GetDlgItem(kWaitTextId)) text->ShowWindow(SW_HIDE);
    if (CWnd* ok = GetDlgItem(IDOK)) ok->EnableWindow(TRUE);
    if (CWnd* cancel = GetDlgItem(IDCANCEL)) cancel->EnableWindow(TRUE);
    if (CWnd* ok = GetDlgItem(IDOK)) GotoDlgCtrl(ok);
    // From here on the searches and OnOK are let through, and OnCancel may end the dialog itself.
    m_bLoaded = 1;
    if (m_bHolding) {
        m_bHolding = false;
        vemo::platform::window::ReleaseUiScript();
    }
    // A cancel during loading only cleared the flag; the dialog is ended here, now that the loader
    // no longer needs it.
    if (!m_bKeepLoading) {
        EndDialog(IDCANCEL);
        return 0;
    }
    if (TheHooks().loaded) TheHooks().loaded(*this);
    return 0;
}

void CSelectDlg::OnEnChangeSearch(const wchar_t* text) {
    if (!m_bLoaded) return;  // the loader still fills the records
    const std::wstring t = text ? text : L"";
    // Counted anew for each text; OnOK reads it to tell whether the last search found anything.
    m_nHitCount = 0;
    CWnd* ok = GetDlgItem(IDOK);
    if (t.empty()) {
        if (m_searchView.IsWindowVisible()) {
            if (ok) {
                ok->EnableWindow(TRUE);
                ok->SetFocus();
            }
            m_searchView.Tree().DeleteAllItems();
            m_searchView.ShowWindow(SW_HIDE);
            m_treeView.ShowWindow(SW_SHOW);
        }
    } else {
        // The old hits go together with their ticks, so a tick made in the search list counts only
        // while that result is shown.
        m_searchView.Tree().DeleteAllItems();
        if (!m_searchView.IsWindowVisible()) {
            if (ok) {
                ok->EnableWindow(TRUE);
                ok->SetFocus();
            }
            m_searchView.ShowWindow(SW_SHOW);
            m_treeView.ShowWindow(SW_HIDE);
        }
        RunSearch(t);
    }
    m_strSearch = t;
    // Showing or leaving the search list moves the focus to the OK button, so it is given back for
    // typing to go on.
    FocusSearchField();
}

// Lists under each unit the records whose title or authors contain the text: "Li" is searched as
// "li" and finds "Lithium". It goes through the records, not the folder tree, so a record filed in
// several folders appears and counts once per unit.
void CSelectDlg::RunSearch(const std::wstring& text) {
    const std::wstring t = Lower(text);
    CTreeList& tree = m_searchView.Tree();
    // Drawing is off while the items go in; it has to be turned on again below, followed by a
    // repaint of the whole tree.
    tree.SendMessage(WM_SETREDRAW, FALSE);
    for (const auto& unit : m_units) {
        HTREEITEM root = tree.InsertItem((L"学习单元 - " + unit->sVunName).c_str(), 0, TVI_ROOT);
        // Keys are ordered by unit first, so the records of one unit lie together and the loop can
        // end at the first key of another.
        for (auto it = m_records.lower_bound(LoadedKey(unit->sVunGuid, L""));
             it != m_records.end() && it->first.first == unit->sVunGuid; ++it) {
            const SLoadedRecord& e = it->second;
            if (e.lowerTitle.find(t) == std::wstring::npos && e.lowerAuthors.find(t) == std::wstring::npos) continue;
            InsertRecord(tree, root, *it);
            ++m_nHitCount;
        }
        tree.Expand(root, TVE_EXPAND);
    }
    tree.SendMessage(WM_SETREDRAW, TRUE);
    tree.Invalidate(FALSE);
}

void CSelectDlg::OnSelChanged(NMHDR*, LRESULT* result) {
    *result = 0;
    // Both trees send their notices under the same child id, so the view that is visible tells
    // which one is meant.
    CTreeList& tree = m_treeView.IsWindowVisible() ? m_treeView.Tree() : m_searchView.Tree();
    HTREEITEM item = tree.GetSelectedItem();
    // A repeated notice for the same item would only build the same preview again.
    if (item == m_hLastPreviewed) return;
    HWND preview = ::GetDlgItem(m_hWnd, kPreviewId);
    if (!preview) return;
    ::SetWindowTextW(preview, L"");
    m_hLastPreviewed = item;
    const INT_PTR user = tree.GetItemUser(item);
    // Unit and folder items carry no record; for them the preview is left without keywords or
    // summary.
    if (user == 0 || user == -1) return;
    const SLiteratureInfo& r = *reinterpret_cast<LoadedRecords::value_type*>(user)->second.record;
    // Sets the colour on the empty selection first and then replaces that selection with the text,
    // so only the added text takes the colour.
    auto add = [preview](const std::wstring& text, COLORREF colour) {
        CHARFORMATW cf{};
        cf.cbSize = 92;
        cf.dwMask = CFM_COLOR;
        cf.crTextColor = colour;
        ::SendMessageW(preview, EM_SETSEL, static_cast<WPARAM>(-1), -1);
        ::SendMessageW(preview, EM_SETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&cf));
        ::SendMessageW(preview, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(text.c_str()));
    };
    add(L"关键词:", RGB(148, 0, 0));
    add(r.sKeyWord, RGB(0, 0, 254));
    add(L"\r", RGB(0, 0, 254));
    add(L"摘要:", RGB(148, 0, 0));
    add(PreviewSummary(r.sSummary), RGB(0, 0, 0));
}

// Walks the whole tree with a stack of its own instead of recursion. Ticks on units and folders
// are passed over, as they have no record. The map's key removes duplicates: a record ticked in
// two folders and in the search list is taken once.
void CSelectDlg::CollectChecked(CTreeList& tree, std::map<LoadedKey, std::shared_ptr<SLiteratureInfo>>& into) {
    std::vector<HTREEITEM> stack;
    for (HTREEITEM root = tree.GetRoot(); root; root = tree.GetNextSibling(root)) stack.push_back(root);
    while (!stack.empty()) {
        HTREEITEM i = stack.back();
        stack.pop_back();
        const INT_PTR user = tree.GetItemUser(i);
        if (user != 0 && user != -1 && tree.GetCheck(i)) {
            const auto* entry = reinterpret_cast<const LoadedRecords::value_type*>(user);
            into.emplace(entry->first, entry->second.record);
        }
        for (HTREEITEM c = tree.GetChild(i); c; c = tree.GetNextSibling(c)) stack.push_back(c);
    }
}

void CSelectDlg::OnOK() {
    HWND edit = SearchEditWindow();
    // Enter in the search field also ends up here, and the focus tells it from a press of the
    // button. This branch never closes the dialog; with hits present it shows no message.
    if (edit && ::GetFocus() == edit) {
        // Enter in the search field.
        BSTR text = nullptr;
        if (IQueryField* field = SearchField()) field->get_EditText(&text);
        const bool empty = !text || SysStringLen(text) == 0;
        SysFreeString(text);
        if (empty) Tell(m_hWnd, L"检索词为空。");
        else if (m_nHitCount == 0) Tell(m_hWnd, L"没有符合条件的检索结果。");
        FocusSearchField();
        return;
    }
    if (!m_bLoaded) return;
    // An attempt refused below leaves its records behind, so each one starts from an empty
    // selection.
    m_selection.clear();
    CollectChecked(m_treeView.Tree(), m_selection);
    CollectChecked(m_searchView.Tree(), m_selection);
    // Zero or less means no limit. Different records are counted, not ticks: with a limit of 3,
    // four ticks on three records pass.
    if (m_nMaxCount > 0 && static_cast<int>(m_selection.size()) > m_nMaxCount) {
        wchar_t text[64];
        swprintf(text, 64, L"请选择%d篇以内的文献。", m_nMaxCount);
        Tell(m_hWnd, text);
        return;
    }
    if (m_selection.empty()) {
        Tell(m_hWnd, L"请选择文献！");
        return;
    }
    // Reached only when the checks have passed, so a refused attempt adds nothing to m_vecResult.
    // The results come in key order, by unit and then by record, not in the order of the trees.
    for (const auto& [key, record] : m_selection) {
        auto s = std::make_shared<SLiteratureStruct>();
        s->sVunGuid = key.first;
        // Shared, not copied, so the record lives on with the result after the dialog's own map is
        // gone.
        s->spLiterature = record;
        m_vecResult.push_back(s);
    }
    EndDialog(IDOK);
}

void CSelectDlg::OnCancel() {
    // The loader looks at this between records, folders and units, so it stops soon but not at
    // once.
    m_bKeepLoading = 0;
    CString caption;
    GetWindowText(caption);
    // A second cancel finds the note already in the caption and does not add it again.
    if (caption.find(L"正在取消") == std::wstring::npos) {
        SetWindowText((caption + L" - 正在取消...").c_str());
        // The value 1 asks for the whole frame, so the changed caption is drawn at once.
        SendMessage(WM_NCPAINT, 1);
    }
    // While the loader is still running the dialog has to stay; OnLoadFinished then ends it.
    if (m_bLoaded) EndDialog(IDCANCEL);
}

void CSelectDlg::OnClearAll() {
    // Both trees are cleared, the hidden one too, because OnOK collects from both whichever is
    // visible.
    for (CTreeListView* view : {&m_treeView, &m_searchView}) {
        CTreeList& tree = view->Tree();
        for (HTREEITEM root = tree.GetRoot(); root; root = tree.GetNextSibling(root)) tree.SetCheckDeep(root, FALSE);
        tree.Invalidate(FALSE);
    }
}

}  // namespace linkaide

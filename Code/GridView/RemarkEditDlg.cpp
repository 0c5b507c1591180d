/*
 * Runs the remarks page of a literature record: a list of titles beside an editor for one title
 * and its content. All remarks of a record live in a single XML text, which SetLiterature loads
 * and splits into a map by id and the list rows. An edit produces a new version of that text,
 * WriteRemarks stores it whole, and the copies in memory follow only when that has succeeded.
 * Messages from the list, the editor and the menu arrive in WindowProc, which passes them to the
 * matching method. Text in the editor is saved when the record changes or the window is destroyed,
 * and a selected remark also when another is chosen.
 */
#include "Code/GridView/RemarkEditDlg.h"

#include "Code/GridView/GridViewModule.h"
#include "Code/GridView/HeaderCtrlEx.h"
#include "Code/GridView/PageText.h"
#include "Code/GridView/XmlItemStore.h"
#include "Common/Markup/HtmlText.h"
#include "Header/NetCourier/INetCourier.h"
#include "Header/Records/LiteratureInfo.h"
#include "Header/Records/SharedRecords.h"
#include "Header/Switchboard/ISwitchboard.h"
#include "Platform/Controls/BarControls.h"
#include "Platform/Controls/Menus.h"

namespace GridView {

const wchar_t kUnreadableRemarks[] = L"备注数据无法读取，只能查看，不能修改。";

namespace {
// Passed to the parser and to each function that edits the XML, which must all agree on it.
constexpr wchar_t kPrefix[] = L"Remark";
constexpr int32_t kRemarkBit = 0x10;
// WindowProc tests for the range from kCmdNew to kCmdRename, so the values must stay consecutive
// and in this order.
constexpr UINT kCmdNew = 32768, kCmdDelete = 32769, kCmdRename = 32770;
}  // namespace

CRemarkEditDlg::CRemarkEditDlg() { CUIFactoryHolder::GetUIFactory(m_factory); }

CRemarkEditDlg::~CRemarkEditDlg() {
    // Done in the destructor's body, while the members still exist, because WM_DESTROY arrives
    // during this call and its handler reads the editor.
    if (m_hWnd && ::IsWindow(m_hWnd)) ::DestroyWindow(m_hWnd);
}

BOOL CRemarkEditDlg::OnInitDialog() {
    CVerticalSplitDlg::OnInitDialog();
    if (m_factory)
        if (HFONT font = m_factory->GetFont(30002, 0)) ::SendMessageW(m_hWnd, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    m_editor.CreatePane(m_hWnd);
    m_editor.Clear();
    ::ShowWindow(m_editor.m_hWnd, SW_SHOW);
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    {
        // The braces limit this object to the creation of the list.
        CGridViewModuleState module;
        m_list.Create(this, 0, &client, 0);
    }
    if (!m_hListTip) {
        m_hListTip = ::CreateWindowExW(0, TOOLTIPS_CLASSW, nullptr, 0, 0, 0, 0, 0, m_hWnd, nullptr, nullptr, nullptr);
        m_list.SetToolTip(m_hListTip);
        TOOLINFOW ti{};
        ti.cbSize = sizeof ti;
        ti.hwnd = m_list.m_hWnd;
        ti.uId = kTransferListId;
        ti.lpszText = const_cast<LPWSTR>(L"");
        ::SendMessageW(m_hListTip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&ti));
        ::SendMessageW(m_hListTip, TTM_SETDELAYTIME, TTDT_AUTOMATIC, 10000);
    }
    // Keeps the dialog from painting over its child panes.
    ModifyStyle(0, WS_CLIPSIBLINGS | WS_CLIPCHILDREN);
    // The first layout: the panes in their place for the present size.
    m_nLastWidth = client.right;
    m_nLastHeight = client.bottom;
    ::SendMessageW(m_hWnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(client.right, client.bottom));
    // FALSE tells the dialog manager that it should not set the keyboard focus itself.
    return FALSE;
}

// Escape and left clicks are reported to the outermost window by a WM_CONTEXTMENU with both
// parameters zero. Escape ends here and doesn't reach the base class, while a click goes on to its
// normal handling.
BOOL CRemarkEditDlg::PreTranslateMessage(MSG* msg) {
    HWND top = m_hWnd;
    while (HWND parent = ::GetParent(top)) top = parent;
    if ((msg->message == WM_KEYDOWN || msg->message == WM_SYSKEYDOWN) && msg->wParam == VK_ESCAPE) {
        if (top) ::SendMessageW(top, WM_CONTEXTMENU, 0, 0);
        return TRUE;
    }
    if ((msg->message == WM_LBUTTONDOWN || msg->message == WM_NCLBUTTONDOWN) && top)
        ::SendMessageW(top, WM_CONTEXTMENU, 0, 0);
    return CVerticalSplitDlg::PreTranslateMessage(msg);
}

// Type 0 content is HTML and is shown as plain text; other types are shown as stored. SaveRemark
// writes type 1, so an HTML remark turns into plain text once it is edited.
std::wstring CRemarkEditDlg::ShownContent(const RemarkItem& item) const {
    return item.Type == 0 ? HtmlToPlainText(item.Content) : item.Content;
}

int CRemarkEditDlg::SetLiterature(const std::wstring& unitKey, const std::wstring& literatureKey) {
    // Must come before the keys change: SaveRemark writes to the record named by m_sVunGuid and
    // m_sLiterGuid, and the text still belongs to the old one.
    if (!m_sLiterGuid.empty()) SaveRemark(m_editor.GetTitle(), m_editor.GetContent());
    m_editor.Clear();
    m_sVunGuid = unitKey;
    m_list.ClearItems();
    m_mapRemark.clear();
    m_sLiterGuid = literatureKey;
    m_nCurRemark = -1;
    m_strRemarkXml.clear();
    m_nLastID = 0;
    m_bUnreadable = false;
    m_editor.SetReadOnly(L"");
    if (literatureKey.empty()) return 0;
    m_strDefaultTitle = L"新建备注";
    ISwitchboard& sb = ISwitchboard::Instance();
    std::shared_ptr<SLiteratureRelate> relate;
    const int r = sb.GetLiteratureAppendix(relate, m_sVunGuid, CurrentUser(), m_sLiterGuid, -1);
    if (r != 0 || !relate) {
        // Unknown remarks are not to be written over: the page stays empty and read-only.
        m_bUnreadable = true;
        m_editor.SetReadOnly(kUnreadableRemarks);
        // The caller gets the switchboard's own code, or -1 when the call succeeded but gave no
        // data. Remarks that can't be parsed still return 0, although the page is then read-only.
        return r ? r : -1;
    }
    std::shared_ptr<SLiteratureInfo> record;
    // If the record can't be fetched, the general default title stays in use for new remarks.
    if (sb.GetLiteratureInfo(record, m_sVunGuid, CurrentUser(), m_sLiterGuid, 2, 0) == 0 && record)
        m_strDefaultTitle = record->sTitle;
    m_strRemarkXml = relate->sRemark;
    XmlDataItems items;
    if (!ParseXmlDataItems(kPrefix, m_strRemarkXml, items, m_nLastID)) {
        // An empty text only means that there are no remarks yet, so the page stays open for the
        // first one.
        m_bUnreadable = !m_strRemarkXml.empty();
        if (m_bUnreadable) m_editor.SetReadOnly(kUnreadableRemarks);
        return 0;
    }
    for (const auto& [id, item] : items) {
        m_mapRemark[id] = RemarkItem{item.Title, item.Text, item.Type};
        // The row's value is the remark's id. Methods that start from a row index go through
        // GetItemValue to reach the map, because the index can change when a row is removed.
        const int index = m_list.AddItem(0, item.Title.c_str(), id);
        m_list.SetItemTip(index, item.Title.c_str());
    }
    return 0;
}

void CRemarkEditDlg::SelectRemark(int index) {
    // Saves under the old index, so it must run before m_nCurRemark changes. With no current
    // remark nothing is saved, and the editor is simply cleared.
    if (m_nCurRemark >= 0) SaveRemark(m_editor.GetTitle(), m_editor.GetContent());
    m_editor.Clear();
    m_nCurRemark = index;
    const int id = index >= 0 && index < m_list.GetItemCount() ? m_list.GetItemValue(index) : 0;
    // The subscript creates an empty entry for an id the map lacks, so a row just added by the new
    // command shows a blank page.
    const RemarkItem& item = m_mapRemark[id];
    m_editor.SetTitle(item.Title);
    m_editor.SetContent(ShownContent(item));
}

bool CRemarkEditDlg::WriteRemarks(const std::wstring& xml) {
    // Never an empty text over stored remarks, never anything while they are unreadable.
    if (m_bUnreadable || xml.empty() || m_sLiterGuid.empty()) return false;
    auto relate = std::make_shared<SLiteratureRelate>();
    relate->sLiterGuid = m_sLiterGuid;
    relate->sRemark = xml;
    // The mask names the remark as the only field to update; the object carries nothing else but
    // the key.
    relate->nMask = kRemarkBit;
    return ISwitchboard::Instance().UpdateLiteratureAppendix(relate, m_sVunGuid, CurrentUser(), L"", 1) == 0;
}

// Adds a remark when none is current, otherwise updates the current one. A remark with neither
// title nor content is not stored.
void CRemarkEditDlg::SaveRemark(const std::wstring& title, const std::wstring& content) {
    if (m_sLiterGuid.empty() || m_bUnreadable) return;
    if (title.empty() && content.empty()) return;
    if (m_nCurRemark < 0) {
        // A local copy, so that a failed write doesn't use up an id; m_nLastID takes it over only
        // after WriteRemarks has succeeded.
        int newId = m_nLastID;
        const std::wstring xml = AppendXmlDataItem(kPrefix, m_strRemarkXml, title, content, 1, newId);
        if (xml == m_strRemarkXml || !WriteRemarks(xml)) return;
        m_nLastID = newId;
        m_strRemarkXml = xml;
        m_mapRemark[newId] = RemarkItem{title, content, 1};
        const int index = m_list.AddItem(0, title.c_str(), newId);
        m_list.SelectItem(index);
        m_list.SetItemTip(index, title.c_str());
        return;
    }
    const int index = m_nCurRemark;
    const int id = m_list.GetItemValue(index);
    auto found = m_mapRemark.find(id);
    // Compares with the text as shown, not as stored. Otherwise just opening and leaving an HTML
    // remark would count as an edit and rewrite it.
    if (!m_strRemarkXml.empty() && found != m_mapRemark.end() && found->second.Title == title &&
        ShownContent(found->second) == content)
        return;
    int lastId = m_nLastID;
    std::wstring xml;
    if (!m_strRemarkXml.empty()) {
        xml = UpdateXmlDataItem(kPrefix, m_strRemarkXml, title, content, 1, id, lastId);
    } else {
        // The first remark of a record can already have its list row, added by the new command,
        // while there is no XML to update yet.
        xml = AppendXmlDataItem(kPrefix, m_strRemarkXml, title, content, 1, lastId);
    }
    if (xml == m_strRemarkXml || !WriteRemarks(xml)) return;
    m_nLastID = lastId;
    m_strRemarkXml = xml;
    m_mapRemark[id] = RemarkItem{title, content, 1};
    m_list.SetItemTitle(index, title.c_str());
    m_list.SetItemTip(index, title.c_str());
}

void CRemarkEditDlg::ShowRemarkMenu(int index, POINT screen) {
    // Selecting first saves the remark being left and makes the clicked row current, so that
    // delete and rename act on the row under the pointer. The chosen item comes back as
    // WM_COMMAND.
    if (index >= 0) SelectRemark(index);
    if (m_bUnreadable || m_sLiterGuid.empty()) return;
    HMENU menu = ::CreatePopupMenu();
    ::AppendMenuW(menu, MF_STRING, kCmdNew, L"添加新备注");
    if (m_nCurRemark >= 0) {
        ::AppendMenuW(menu, MF_STRING, kCmdDelete, L"删除备注");
        ::AppendMenuW(menu, MF_STRING, kCmdRename, L"重命名备注");
    }
    ::TrackPopupMenu(menu, TPM_LEFTBUTTON, screen.x, screen.y, 0, m_hWnd, nullptr);
    ::DestroyMenu(menu);
}

void CRemarkEditDlg::OnRemarkCommand(UINT id) {
    if (m_bUnreadable || m_sLiterGuid.empty()) return;
    if (id == kCmdNew) {
        std::wstring title = m_editor.GetTitle(), content = m_editor.GetContent();
        // With a remark selected, its edits are saved and the new one starts blank. With none
        // selected, whatever was typed in the editor becomes the new remark.
        if (m_nCurRemark >= 0) {
            SaveRemark(title, content);
            title.clear();
            content.clear();
        }
        // An untitled remark gets the next number and the default title: after id 2, in a record
        // titled "Survey", it is named "3Survey".
        const std::wstring newTitle = !title.empty() ? title : std::to_wstring(m_nLastID + 1) + m_strDefaultTitle;
        const int index = m_list.AddItem(0, newTitle.c_str(), m_nLastID + 1);
        m_list.SelectItem(index);
        // Title and content are set after the selection, because SelectRemark clears the editor.
        m_editor.SetTitle(newTitle);
        m_editor.SetContent(content);
        SaveRemark(newTitle, content);
        if (INetCourier* net = INetCourier::Running()) net->OperationCollect(79, content);
    } else if (id == kCmdDelete) {
        if (m_nCurRemark < 0) return;
        const int index = m_nCurRemark;
        const int removed = m_list.GetItemValue(index);
        int lastId = m_nLastID;
        const std::wstring xml = DeleteXmlDataItem(kPrefix, m_strRemarkXml, removed, lastId);
        if (xml == m_strRemarkXml || !WriteRemarks(xml)) return;
        m_nLastID = lastId;
        m_mapRemark.erase(removed);
        m_strRemarkXml = xml;
        // Reset before the row goes, so that a selection made during the removal doesn't save the
        // deleted remark's text again.
        m_nCurRemark = -1;
        if (m_list.RemoveItem(index) < 0) m_editor.Clear();
    } else if (id == kCmdRename) {
        m_editor.FocusTitle();
        m_list.BeginRename();
    }
}

// Works on the current remark, whatever index comes with the message. FALSE goes back as the
// result of the message when title and content are both empty.
BOOL CRemarkEditDlg::RenameRemark(int, const std::wstring& title) {
    const std::wstring content = m_editor.GetContent();
    if (!title.empty() || !content.empty()) {
        m_editor.SetTitle(title);
        SaveRemark(title, content);
        return TRUE;
    }
    ::MessageBoxW(m_hWnd, L"重命名备注失败，标题和内容不能都为空！", L"重命名备注", MB_TASKMODAL | MB_ICONINFORMATION);
    return FALSE;
}

LRESULT CRemarkEditDlg::WindowProc(UINT m, WPARAM w, LPARAM l) {
    switch (m) {
        case WM_TRANSFERLIST_SELECT:
            SelectRemark(static_cast<int>(w));
            return 0;
        case WM_TRANSFERLIST_RCLICK:
            // The casts to short keep the sign of screen coordinates, which are negative on a
            // monitor left of or above the main one: 0xFFF6 must become -10, not 65526.
            ShowRemarkMenu(static_cast<int>(w), POINT{static_cast<short>(LOWORD(l)), static_cast<short>(HIWORD(l))});
            return 0;
        case kEndInPlaceEdit:
            return RenameRemark(static_cast<int>(w), l ? reinterpret_cast<const wchar_t*>(l) : L"");
        case kRemarkSave:
            // Both parameters are addresses of strings owned by the sender, so this message has to
            // be sent, not posted.
            SaveRemark(*reinterpret_cast<const std::wstring*>(w), *reinterpret_cast<const std::wstring*>(l));
            return 0;
        case kRemarkNew:
            OnRemarkCommand(kCmdNew);
            return 0;
        case WM_COMMAND:
            // A zero high word marks a menu command, as opposed to an accelerator or most control
            // notifications.
            if (LOWORD(w) >= kCmdNew && LOWORD(w) <= kCmdRename && HIWORD(w) == 0) {
                OnRemarkCommand(LOWORD(w));
                return 0;
            }
            break;
        case WM_DESTROY:
            // A parent gets WM_DESTROY before its child windows are destroyed, so the editor can
            // still be read here. The base class handles the message afterwards.
            if (!m_sLiterGuid.empty()) SaveRemark(m_editor.GetTitle(), m_editor.GetContent());
            break;
        default:
            break;
    }
    return CVerticalSplitDlg::WindowProc(m, w, l);
}

}  // namespace GridView

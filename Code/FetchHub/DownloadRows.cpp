// The task list's window: the skinned list, its rows by state, the filters, the control
// events, the sizes and icons, and the opening of a finished download.

#include <algorithm>
#include <cwctype>

#include "Code/FetchHub/DownloadWnd.h"
#include "Code/FetchHub/GlobalRes.h"
#include "Code/FetchHub/ServiceTrace.h"
#include "Code/FetchHub/SimpleFrame.h"
#include "Common/Log/CxLog.h"
#include "Common/Notify/CNotifyClient.h"
#include "Header/HostBook/IHostBook.h"
#include "Header/SystemOptions/ISysOption.h"
#include "Header/Switchboard/ISwitchboard.h"
#include "Platform/System/Files.h"
#include "Platform/System/Process.h"
#include "Platform/System/SysInfo.h"
#include "Platform/System/Thread.h"
#include "Platform/Text/Format.h"
#include "Platform/Window/Window.h"
#include "Platform/Xml/XmlDom.h"

namespace fetchhub {

namespace {

// Every control of a row, in the order the trace lists them.
constexpr int kRowCtrls[] = {kRowNumberId,  kRowIconId,        kRowTitleId,      kRowFailedTitleId, kRowDoneTitleId,
                             kRowStatusId,  kRowProgressId,    kRowSizeId,       kRowSpeedId,       kRowStopId,
                             kRowStopLabelId, kRowStartId,     kRowStartLabelId, kRowOpenId,        kRowErrorId,
                             kRowDeleteId};

// The icon table: ".pdf" and ".dov", and the maker's further formats, whose extensions are
// configuration values (HostBook, ";" separated), by default those the engine downloads.
struct IconRow {
    // Lower case and with the leading dot, the form GetIconID compares with.
    std::vector<std::wstring> extensions;
    int draw;
};

// Splits the configured list at semicolons, lowers it and adds a missing dot: "CAJ;;.Kdh" gives
// ".caj" and ".kdh", the empty part being dropped. Blanks are not trimmed. The last part ends at
// the list's size, which puts the next start beyond it and ends the loop. The fallback serves only
// when the value is empty.
std::vector<std::wstring> Extensions(const wchar_t* key, const wchar_t* fallback) {
    std::wstring list = IHostBook::NewObj()->GetValue(key);
    if (list.empty()) list = fallback;
    std::vector<std::wstring> out;
    size_t at = 0;
    for (size_t end; at <= list.size(); at = end + 1) {
        end = list.find(L';', at);
        if (end == std::wstring::npos) end = list.size();
        std::wstring one = list.substr(at, end - at);
        for (auto& c : one) c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
        if (!one.empty()) out.push_back(one[0] == L'.' ? one : L"." + one);
    }
    return out;
}

// Built at the first call and kept for the life of the process, so a later change of the
// configured extensions shows only after a restart.
const std::vector<IconRow>& IconTable() {
    static const std::vector<IconRow> table = [] {
        return std::vector<IconRow>{
            {{L".pdf"}, kIconPdf},
            {{L".dov"}, kIconDov},
            {Extensions(L"CompactDocumentExtensions", L".caj;.kdh"), kIconCompact},
            {Extensions(L"ThesisDocumentExtensions", L".nh"), kIconThesis},
            {Extensions(L"EbookExtensions", L".teb;.epub"), kIconEbook},
        };
    }();
    return table;
}

constexpr wchar_t kClosedUnitText[] = L"该文献所在学习单元已被关闭或删除!";
// The main program, in this program's folder.
constexpr wchar_t kMainProgram[] = L"VemoLumio";

std::wstring LowerText(std::wstring s) {
    for (auto& c : s) c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
    return s;
}

// The literature id is lowered, so two spellings of it share one cached record; the unit id is
// taken as it stands. The line break keeps the two parts apart.
std::wstring RecordKey(const std::wstring& vunGuid, const std::wstring& literGuid) {
    return vunGuid + L'\n' + LowerText(literGuid);
}

// Null is accepted because AddRow records only the controls the skin really has, and Find returns
// null for the rest.
void Show(const std::shared_ptr<Oru::ICtrlUnit>& c, bool on) {
    if (c) c->Show(on ? 1 : 0, FALSE, FALSE);
}

void SetTextAndTip(const std::shared_ptr<Oru::ICtrlUnit>& c, const std::wstring& text) {
    if (!c) return;
    c->SetText(text.c_str());
    c->SetToolTip(text.c_str());
}

ISwitchboard& Sb() { return ISwitchboard::Instance(); }

}  // namespace

// ---- sizes and icons ------------------------------------------------------------------------

int GetIconID(const std::wstring& path) {
    // The file name is cut off first, so that a dot in a folder name is not taken for an
    // extension: "C:\a.b\file" gets the icon for other files. Of several dots the last counts, so
    // "x.1.PDF" is looked up as ".pdf".
    const size_t slash = path.find_last_of(L"\\/");
    const std::wstring name = slash == std::wstring::npos ? path : path.substr(slash + 1);
    const size_t dot = name.rfind(L'.');
    if (dot == std::wstring::npos) return kIconOther;
    const std::wstring extension = LowerText(name.substr(dot));
    for (const auto& row : IconTable())
        for (const auto& e : row.extensions)
            if (extension == e) return row.draw;
    return kIconOther;
}

// Below 1000 KB the value is printed with two rounded decimals: 512 bytes give "0.50KB". From
// there on the whole part is grouped by commas and the decimals are cut, not rounded: 1500000
// bytes are 1464.84375 KB and give "1,464.84KB".
std::wstring FormatSizeBytes(unsigned long long size) {
    const double kb = static_cast<double>(size) / 1024.0;
    if (kb < 1000) return vemo::text::FormatW(L"%.2fKB", kb);
    std::wstring whole = std::to_wstring(size / 1024);
    // Works from the right, so earlier insertions do not shift the later positions: "1234567" gets
    // a comma at 4, then at 1, and becomes "1,234,567".
    for (int at = static_cast<int>(whole.size()) - 3; at > 0; at -= 3) whole.insert(static_cast<size_t>(at), 1, L',');
    const int hundredths = static_cast<int>(static_cast<long long>(kb * 100) % 100);
    return whole + vemo::text::FormatW(L".%02dKB", hundredths);
}

// An empty path, a missing file and a folder all count as size 0 and give "0.00KB".
std::wstring FormatFileSizeText(const std::wstring& path) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    unsigned long long size = 0;
    if (!path.empty() && GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data) &&
        !(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
        size = (static_cast<unsigned long long>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    return FormatSizeBytes(size);
}

// ---- the window -------------------------------------------------------------------------------

std::shared_ptr<Oru::ICtrlUnit> DownloadWnd::RowView::Find(int ctrlId) const {
    for (const auto& [id, c] : ctrls)
        if (id == ctrlId) return c;
    return nullptr;
}

// May be called again: it creates only what is still missing, so a call that found no factory can
// be repeated later.
void DownloadWnd::CreateListWindow() {
    if (!m_spUIWindow)
        if (auto factory = CGlobalRes::Instance().GetUIFactory())
            m_spUIWindow = factory->CreateUIWindow(kListWindowId, nullptr, TRUE);
    if (!m_spUIWindow || m_hUIWnd) return;
    RECT client{};
    GetClientRect(&client);
    m_hUIWnd = m_spUIWindow->Create(m_hWnd, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, 0, &client);
    // Hidden while the loading thread fills its list: neither painted nor clicked meanwhile.
    if (m_hUIWnd && !m_bInitFinished) ::ShowWindow(m_hUIWnd, SW_HIDE);
    m_spUIWindow->FindCtrl(m_spList, kListId);
    // The handler holds a bare pointer to this object, so the skinned window must not raise events
    // after the object is gone.
    m_spUIWindow->SetEventHandler(
        [this](Oru::EVENTTYPE event, const std::shared_ptr<Oru::ICtrlUnit>& ctrl, UINT wParam, LPARAM lParam) {
            return OnNotify(event, ctrl, wParam, lParam);
        });
}

// Until m_bInitFinished is set only the waiting window is placed. The first call after that sizes
// the list and makes it visible, so one is needed once loading ends.
void DownloadWnd::LayoutChildren() {
    if (!m_hUIWnd) return;
    RECT client{};
    GetClientRect(&client);
    if (m_waitWnd.IsWindow()) m_waitWnd.Layout(client);
    if (m_bInitFinished) {
        ::MoveWindow(m_hUIWnd, client.left, client.top, client.right - client.left, client.bottom - client.top, TRUE);
        if (!::IsWindowVisible(m_hUIWnd)) ::ShowWindow(m_hUIWnd, SW_SHOW);
    }
}

LRESULT DownloadWnd::OnSize(UINT, WPARAM, LPARAM, BOOL&) {
    LayoutChildren();
    return 0;
}

// Takes no lock itself, although m_rows is read elsewhere under m_csTasks, so the caller should
// hold it. The task's id becomes the id of the row widget, which is how OnNotify later finds the
// task of a clicked button. Null when the list or the new row is not a container; nothing is then
// recorded.
DownloadWnd::RowView* DownloadWnd::AddRow(int id) {
    auto* box = dynamic_cast<Oru::ICtrlContainer*>(m_spList.get());
    if (!box) return nullptr;
    RowView view;
    box->AddWidget(view.row, id, kRowWidgetId);
    auto* row = dynamic_cast<Oru::ICtrlContainer*>(view.row.get());
    if (!row) return nullptr;
    for (int ctrlId : kRowCtrls) {
        std::shared_ptr<Oru::ICtrlUnit> c;
        row->FindChild(c, ctrlId, FALSE);
        if (c) view.ctrls.emplace_back(ctrlId, c);
    }
    // A new row stays hidden until the filter shows it.
    view.row->Show(0, FALSE, FALSE);
    return &(m_rows[id] = std::move(view));
}

void DownloadWnd::RemoveRow(int id) {
    auto it = m_rows.find(id);
    if (it == m_rows.end()) return;
    // The widget leaves the list before the view is erased, because the view holds the pointer
    // needed to remove it.
    if (auto* box = dynamic_cast<Oru::ICtrlContainer*>(m_spList.get())) box->RemoveChild(it->second.row);
    m_rows.erase(it);
}

int DownloadWnd::RowCount() {
    std::lock_guard<std::recursive_mutex> hold(m_csTasks);
    return static_cast<int>(m_rows.size());
}

// Id 0 stands for the row widget itself. Null when the row is unknown or lacks the control.
std::shared_ptr<Oru::ICtrlUnit> DownloadWnd::RowCtrl(int id, int ctrlId) {
    std::lock_guard<std::recursive_mutex> hold(m_csTasks);
    auto it = m_rows.find(id);
    return it == m_rows.end() ? nullptr : (ctrlId == 0 ? it->second.row : it->second.Find(ctrlId));
}

std::shared_ptr<Oru::ICtrlUnit> DownloadWnd::SkinCtrl(int ctrlId) {
    std::shared_ptr<Oru::ICtrlUnit> c;
    if (m_spUIWindow) m_spUIWindow->FindCtrl(c, ctrlId);
    return c;
}

// Reads a record once and then answers from m_records; a failed read is cached as well, so a
// broken record is not asked for at every redraw. The result refers into that cache, and ResetItem
// copies it for its own use. m_recordReads counts only the real reads.
const DownloadWnd::RecordView& DownloadWnd::Record(const DownloadTask& task) {
    const std::wstring key = RecordKey(task.sVunGuid, task.sLiterGuid);
    auto it = m_records.find(key);
    if (it != m_records.end()) return it->second;
    ++m_recordReads;
    auto record = std::make_shared<SLiteratureInfo>();
    RecordView view;
    if (int rc = Timed([&] { return Sb().GetLiteratureInfo(record, task.sVunGuid, task.sUser, task.sLiterGuid, -1, -1); });
        rc == 0 && record) {
        view.title = record->sTitle;
        view.path = record->sPath;
    } else {
        // Shown from an empty record (an empty title, the icon of other files) until a notice
        // for the record has it read again.
        CXLOG_MSG(L"the record %s of row %d cannot be read: %d", task.sLiterGuid.c_str(), task.iUItemID, rc);
    }
    return m_records[key] = std::move(view);
}

// Rebuilds a row from its task, with the fields of entry taking precedence when one is given. It
// first hides the parts that depend on the state and then shows those the state calls for, so
// nothing of the former state remains. Returns 0 only for an unknown task; a task without a row
// still has its percentage updated and gives 1.
int DownloadWnd::ResetItem(int id, const std::shared_ptr<SDownloadInfo>& entry) {
    std::lock_guard<std::recursive_mutex> hold(m_csTasks);
    auto task = TaskLocked(id);
    if (!task) return 0;
    const RecordView record = Record(*task);
    const int state = entry ? entry->nStatus : task->nStatus;
    const int expand = entry ? entry->nExpand : task->nExpand;
    std::wstring text = entry ? entry->sShowText : task->sShowText;
    // A finished download without a text of its own shows the size of its file. The text is also
    // written into entry, so the caller gets it back with the entry.
    if (state == kSucceeded) {
        task->iPersent = 100;
        if (text.empty()) {
            text = FormatFileSizeText(record.path);
            if (entry) entry->sShowText = text;
        }
    }
    auto rowIt = m_rows.find(id);
    if (rowIt == m_rows.end()) return 1;
    RowView& row = rowIt->second;
    row.state = state;
    auto c = [&](int ctrlId) { return row.Find(ctrlId); };
    // The three title controls hold the same text and take turns: one for running or waiting, one
    // for failed or stopped, one for finished. Just one of them is visible at the end.
    for (int title : {kRowTitleId, kRowFailedTitleId, kRowDoneTitleId}) SetTextAndTip(c(title), record.title);
    Show(c(kRowTitleId), true);
    Show(c(kRowFailedTitleId), false);
    Show(c(kRowDoneTitleId), false);
    for (int part : {kRowProgressId, kRowSizeId, kRowSpeedId}) Show(c(part), false);
    if (auto icon = c(kRowIconId)) {
        icon->ClearDraws();
        icon->AddDraw(GetIconID(record.path));
    }
    SetTextAndTip(c(kRowStatusId), text);
    Show(c(kRowStatusId), false);
    // Hides by number range, so the ids from the stop button to the start label must stay
    // together; an id added between them is hidden too. Numbers without a control are skipped by
    // Show.
    for (int button = kRowStopId; button <= kRowStartLabelId; ++button) Show(c(button), false);
    // An entry may say it is downloading while no transfer runs. It then falls to the last branch
    // below and is offered a start button instead of a progress bar.
    const bool running = task->isRunning == 1;
    bool refresh = false;
    if (state == kSucceeded) {
        Show(c(kRowTitleId), false);
        Show(c(kRowDoneTitleId), true);
        Show(c(kRowOpenId), true);
        Show(c(kRowStatusId), true);
    } else if (state == kWaiting) {
        Show(c(kRowStopId), true);
        Show(c(kRowStopLabelId), true);
        Show(c(kRowStatusId), true);
    } else if (state == kDownloading && running) {
        Show(c(kRowStopId), true);
        Show(c(kRowStopLabelId), true);
        for (int part : {kRowProgressId, kRowSizeId, kRowSpeedId}) Show(c(part), true);
        refresh = true;
    } else {
        Show(c(kRowTitleId), false);
        Show(c(kRowFailedTitleId), true);
        Show(c(kRowStartId), true);
        Show(c(kRowStartLabelId), true);
        Show(c(kRowStatusId), true);
    }
    // Kinds 4 and 7 are the ones CDetailErrWnd lists, so the button appears only where there is a
    // page to show, and not while the download waits or runs.
    if (state != kWaiting && state != kDownloading && !running && (expand == 4 || expand == 7))
        Show(c(kRowErrorId), true);
    // While loading the whole list is laid out once at its end.
    if (m_bInitFinished)
        if (auto* box = dynamic_cast<Oru::ICtrlContainer*>(row.row.get())) box->LayoutChildren();
    // RefreshProgress traces the row itself, so exactly one of the two calls is made to avoid a
    // second line for the same change.
    if (refresh) RefreshProgress(id);
    else TraceRow(id);
    return 1;
}

// Updates only the parts that change during a transfer. A percentage outside 0 to 100 or a stopped
// task changes nothing and gives 0. On a thread other than the window's own, the areas are merely
// invalidated and the painting is left to the window's thread.
int DownloadWnd::RefreshProgress(int id) {
    std::lock_guard<std::recursive_mutex> hold(m_csTasks);
    auto task = TaskLocked(id);
    if (!task || task->iPersent < 0 || task->iPersent > 100 || task->isRunning == 0) {
        CXLOG_MSG(L"no progress shown for row %d", id);
        return 0;
    }
    auto rowIt = m_rows.find(id);
    if (rowIt == m_rows.end()) return 0;
    const RowView& row = rowIt->second;
    Show(row.Find(kRowStatusId), false);
    auto bar = row.Find(kRowProgressId), size = row.Find(kRowSizeId), speed = row.Find(kRowSpeedId);
    Show(bar, true);
    if (auto* progress = dynamic_cast<Oru::ICtrlProcessBar*>(bar.get())) progress->SetPercent(task->iPersent);
    // The total decides the unit for both numbers: 512 of 2048 KB gives "0.50MB / 2.00MB", while a
    // total of exactly 1024 still gives "512.00KB / 1024.00KB". load() is spelled out where a
    // field is passed directly, since an atomic object cannot go through a variable argument list.
    const std::wstring sizeText =
        task->dTotalKB > 1024 ? vemo::text::FormatW(L"%.2fMB / %.2fMB", task->dCurrentKB / 1024, task->dTotalKB / 1024)
                              : vemo::text::FormatW(L"%.2fKB / %.2fKB", task->dCurrentKB.load(), task->dTotalKB.load());
    const std::wstring speedText = task->dSpeedKB > 1024 ? vemo::text::FormatW(L"%.2fMB/S", task->dSpeedKB / 1024)
                                                         : vemo::text::FormatW(L"%.2fKB/S", task->dSpeedKB.load());
    SetTextAndTip(size, sizeText);
    SetTextAndTip(speed, speedText);
    Show(size, true);
    Show(speed, true);
    if (m_bInitFinished && m_hUIWnd) {
        if (auto* box = dynamic_cast<Oru::ICtrlContainer*>(row.row.get())) box->LayoutChildren();
        // Only the three changed areas are marked, so frequent reports do not repaint the whole
        // list.
        for (const auto& part : {bar, size, speed}) {
            RECT r{};
            if (part && part->GetRect(&r, 1)) ::InvalidateRect(m_hUIWnd, &r, FALSE);
        }
        // At once, unless more messages wait (a burst of progress reports is painted once,
        // when the queue has been served).
        if (GetCurrentThreadId() == GetWindowThreadProcessId(m_hUIWnd, nullptr) &&
            !(HIWORD(GetQueueStatus(QS_POSTMESSAGE)) & QS_POSTMESSAGE))
            ::UpdateWindow(m_hUIWnd);
    }
    TraceRow(id);
    return 1;
}

// Shows the name of the file being written in place of the literature's title until ResetItem next
// puts the title back. The partial file is remembered before the row is looked up, so that happens
// for a task without a row too.
LRESULT DownloadWnd::OnFileName(UINT, WPARAM wParam, LPARAM, BOOL&) {
    std::lock_guard<std::recursive_mutex> hold(m_csTasks);
    const int id = static_cast<int>(wParam);
    auto task = TaskLocked(id);
    auto rowIt = m_rows.find(id);
    if (!task) return 0;
    RememberPartialFile(*task);
    if (rowIt == m_rows.end()) return 0;
    const std::wstring& file = task->szTempFileName;
    const size_t slash = file.find_last_of(L"\\/");
    SetTextAndTip(rowIt->second.Find(kRowTitleId), slash == std::wstring::npos ? file : file.substr(slash + 1));
    if (auto icon = rowIt->second.Find(kRowIconId)) {
        icon->ClearDraws();
        icon->AddDraw(task->isRunning == 1 ? GetIconID(file) : kIconOther);
    }
    if (m_hUIWnd)
        for (int part : {kRowIconId, kRowTitleId}) {
            RECT r{};
            if (auto c = rowIt->second.Find(part); c && c->GetRect(&r, 1)) ::InvalidateRect(m_hUIWnd, &r, FALSE);
        }
    return 0;
}

// Also serves as a plain refresh: called with the current kind, it leaves the filter buttons alone
// and only filters and numbers the rows again.
void DownloadWnd::ListTypeChanged(int kind) {
    std::lock_guard<std::recursive_mutex> hold(m_csTasks);
    if (kind != m_nTaskType) {
        m_nTaskType = kind;
        ResetButtonCheck();
    }
    m_counters[0] = m_counters[1] = m_counters[2] = 0;
    // Clamping keeps the index within the three counters whatever kind was passed. Only the
    // current filter's counter is filled; the other two stay 0.
    int& counter = m_counters[std::clamp(m_nTaskType, 0, 2)];
    for (const auto& [id, task] : m_mapTasks) {
        auto rowIt = m_rows.find(id);
        if (rowIt == m_rows.end()) continue;
        const RowView& row = rowIt->second;
        const bool shown = IsSameTaskType(task, m_nTaskType) != 0;
        row.row->Show(shown ? 1 : 0, FALSE, TRUE);
        auto number = row.Find(kRowNumberId);
        Show(number, false);
        // The numbers run over the shown rows in the order of m_mapTasks: if the second of three
        // tasks is filtered out, the first and third become 1 and 2. A row without a number
        // control is not counted.
        if (!shown || !number) continue;
        ++counter;
        SetTextAndTip(number, std::to_wstring(counter));
        Show(number, true);
    }
    if (m_spUIWindow && m_hUIWnd) {
        m_spUIWindow->PostRelayout(1);
        // After the relayout: the rows' places are known.
        PostMessageW(m_hWnd, WMU_DOWNLOAD_ROWS_LAID_OUT, static_cast<WPARAM>(m_nTaskType), counter);
    }
}

// The rows are written first and the "list" line last, so that line marks the end of the set. The
// walk under the lock is skipped when tracing is off.
LRESULT DownloadWnd::OnRowsLaidOut(UINT, WPARAM wParam, LPARAM lParam, BOOL&) {
    if (TraceOn()) {
        std::lock_guard<std::recursive_mutex> hold(m_csTasks);
        for (const auto& [id, task] : m_mapTasks) TraceRow(id);
    }
    Trace({L"list", std::to_wstring(wParam), L"rows", std::to_wstring(lParam)});
    return 0;
}

void DownloadWnd::ResetButtonCheck() {
    if (!m_spUIWindow) return;
    std::shared_ptr<Oru::ICtrlUnit> box;
    m_spUIWindow->FindCtrl(box, kFilterBoxId);
    auto* filters = dynamic_cast<Oru::ICtrlContainer*>(box.get());
    if (!filters) return;
    // The order must match the task kinds 0, 1 and 2, because m_nTaskType is used as the index
    // below. All three are cleared before one is checked, so no earlier choice stays marked.
    const int ids[] = {kFilterAllId, kFilterDownloadingId, kFilterCompletedId};
    for (int i = 0; i < 3; ++i) {
        std::shared_ptr<Oru::ICtrlUnit> item;
        filters->FindChild(item, ids[i], FALSE);
        if (auto* check = dynamic_cast<Oru::ICtrlCheckItem*>(item.get())) check->SetCheck(0);
    }
    std::shared_ptr<Oru::ICtrlUnit> item;
    filters->FindChild(item, ids[std::clamp(m_nTaskType, 0, 2)], FALSE);
    if (auto* check = dynamic_cast<Oru::ICtrlCheckItem*>(item.get())) check->SetCheck(1);
}

// Writes a line only for a visible row after loading. It reads m_rows without locking, so callers
// hold m_csTasks, as ResetItem and OnRowsLaidOut do.
void DownloadWnd::TraceRow(int id) {
    if (!TraceOn() || !m_bInitFinished || !m_hUIWnd) return;
    auto rowIt = m_rows.find(id);
    if (rowIt == m_rows.end() || !rowIt->second.row->IsVisible()) return;
    const RowView& row = rowIt->second;
    // Positions are given relative to the parent frame, or to this window when it has none. The
    // rectangle is converted below as two points, its top left and bottom right corners.
    HWND frame = ::GetParent(m_hWnd) ? ::GetParent(m_hWnd) : m_hWnd;
    auto number = row.Find(kRowNumberId);
    std::vector<std::wstring> fields{L"row", std::to_wstring(id), number ? number->GetText() : L"",
                                     std::to_wstring(row.state)};
    for (const auto& [ctrlId, c] : row.ctrls) {
        if (!c->IsVisible()) continue;
        RECT r{};
        c->GetRect(&r, 1);
        ::MapWindowPoints(m_hUIWnd, frame, reinterpret_cast<POINT*>(&r), 2);
        fields.push_back(vemo::text::FormatW(L"%d@%ld,%ld,%ld,%ld", ctrlId, r.left, r.top, r.right, r.bottom));
    }
    auto status = row.Find(kRowStatusId);
    fields.push_back(std::wstring(L"text=") + (status ? status->GetText() : L""));
    TraceFields(fields);
}

// Events are ignored until loading has ended, as the rows are still being built.
int DownloadWnd::OnNotify(Oru::EVENTTYPE, const std::shared_ptr<Oru::ICtrlUnit>& ctrl, UINT, LPARAM) {
    if (!m_bInitFinished) return 0;
    if (!ctrl) return 1;
    const int ctrlId = ctrl->GetID();
    // The parent of a row's button is the row widget, whose id is the task's id. Without a parent
    // the result is -1, meant to match no task.
    auto rowId = [&] {
        std::shared_ptr<Oru::ICtrlUnit> parent;
        ctrl->GetParent(parent);
        return parent ? parent->GetID() : -1;
    };
    switch (ctrlId) {
        case kFilterAllId: ListTypeChanged(kAllTasks); break;
        case kFilterDownloadingId: ListTypeChanged(kDownloadingTasks); break;
        case kFilterCompletedId: ListTypeChanged(kCompletedTasks); break;
        case kDownloadSettingId:
        case kProxySettingId:
            if (auto options = ISysOption::NewObj()) {
                if (ctrlId == kDownloadSettingId) options->ShowDownloadSetting();
                else options->ShowProxySetting();
            } else {
                CXLOG_MSG(L"the options library is missing: no settings shown");
            }
            break;
        case kClearListId: ClearList(m_nTaskType); break;
        case kCloseId:
            // The close command after this is posted, not sent, so this handler returns to the
            // control that raised the event before the frame begins to close.
            if (m_sLoginUser.empty()) m_sLoginUser = ReadSignedInUser();
            ::PostMessageW(::GetParent(m_hWnd), WM_SYSCOMMAND, SC_CLOSE, 0);
            break;
        case kStopAllId: StopAllTask(); break;
        case kStartAllId: StartAllTask(); break;
        case kRowDeleteId: RemoveTask(rowId(), true, true); break;
        case kRowStopId: StopTask(rowId()); break;
        case kRowStartId: StartTask(rowId(), true, true); break;
        // A finished download opens from its title just as from the open button.
        case kRowDoneTitleId:
        case kRowOpenId: OpenLiterature(rowId()); break;
        case kRowErrorId: ShowErrorDetails(rowId()); break;
        default: break;
    }
    return 1;
}

// ---- opening a finished download -------------------------------------------------------------

std::wstring ConstructOpenLiterXml(const std::wstring& literGuid, const std::wstring& vunGuid, const std::wstring& user) {
    // Building the text through the DOM escapes characters such as "&" and "<" in a user name,
    // which joined strings would not. The result is empty when no document or root element can be
    // made.
    auto doc = CreateDOMDocument();
    if (!doc) return L"";
    auto root = doc->createElement(L"OpenLiterInfo");
    if (!root) return L"";
    doc->appendChild(root);
    const std::pair<const wchar_t*, const std::wstring*> children[] = {
        {L"VunGuid", &vunGuid}, {L"UserName", &user}, {L"LiterGuid", &literGuid}};
    for (const auto& [name, value] : children) {
        auto e = doc->createElement(name);
        if (!e) continue;
        e->put_text(*value);
        root->appendChild(e);
    }
    // The serializer may end the text with a line break, which is dropped because the text is sent
    // or passed on as one message.
    std::wstring xml = doc->xml();
    while (!xml.empty() && (xml.back() == L'\n' || xml.back() == L'\r')) xml.pop_back();
    return xml;
}

int ProcessIsOpen(const std::wstring& name) {
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    // Without a process list the program counts as running, so OpenText then tries to send its
    // message and does not start another copy.
    if (snapshot == INVALID_HANDLE_VALUE || !snapshot) return 1;
    // Names are compared in lower case and without ".exe", so "VemoLumio.exe" and "vemolumio" are
    // the same. The length test leaves a name that is nothing but ".exe" unchanged.
    auto bare = [](std::wstring n) {
        n = LowerText(n);
        if (n.size() > 4 && n.compare(n.size() - 4, 4, L".exe") == 0) n.resize(n.size() - 4);
        return n;
    };
    const std::wstring wanted = bare(name);
    PROCESSENTRY32W entry{};
    // Process32FirstW fails unless the size is set beforehand.
    entry.dwSize = sizeof(entry);
    int found = 0;
    for (BOOL more = Process32FirstW(snapshot, &entry); more && !found; more = Process32NextW(snapshot, &entry))
        // Only this machine's programs (the same root) count.
        if (bare(entry.szExeFile) == wanted && vemo::platform::IsProcessOfThisMachine(entry.th32ProcessID)) found = 1;
    CloseHandle(snapshot);
    return found;
}

// Hands the text to a main program that is already running through a local connection, and
// otherwise starts the program with the text as its command line.
void DownloadWnd::OpenText(const std::wstring& text) {
    std::wstring folder = vemo::platform::ExecutableDir();
    if (!folder.empty() && folder.back() != L'/' && folder.back() != L'\\') folder += L'/';
    const std::wstring program = folder + kMainProgram;
    if (ProcessIsOpen(std::wstring(kMainProgram) + L".exe")) {
        Trace({L"open", L"9526", text});
        // On a thread of its own: a main program that takes the connection and never reads
        // must not hold this window.
        m_senders.emplace_back([text] {
            // The text was captured by value, since the caller's string may be gone before this
            // thread gets to it.
            CNotifyClient client;
            client.SendText(text, L"localhost", L"localhost", L"9526");
        });
        return;
    }
    Trace({L"open", L"start", program, text});
    // CreateProcessW may write into the command line buffer, so it gets a copy of its own. The
    // program is named separately, which leaves the whole command line to the text.
    std::wstring commandLine = text;
    STARTUPINFOW si{};
    si.cb = sizeof(si);
    PROCESS_INFORMATION pi{};
    if (CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, DETACHED_PROCESS, nullptr,
                       nullptr, &si, &pi)) {
        // Closing the handles does not end the new process; it only gives up this program's hold
        // on it.
        CloseHandle(pi.hThread);
        CloseHandle(pi.hProcess);
    } else {
        CXLOG_MSG(L"the main program %s did not start: %u", program.c_str(), static_cast<unsigned>(GetLastError()));
    }
}

// Returns 1 once the text has been handed on, which does not tell whether the main program opened
// anything.
int DownloadWnd::OpenLiterature(int id) {
    auto task = TaskById(id);
    if (!task) return 0;
    std::shared_ptr<SVunInfo> vun = std::make_shared<SVunInfo>();
    // Both flags are cleared first, so a call that leaves them untouched does not make the unit
    // look closed. A unit that cannot be read does not stop the opening; only one read as removed
    // or closed does.
    vun->nIsRemoved = vun->nIsClosed = 0;
    if (Sb().GetVun(vun, task->sVunGuid, task->sUser, 0x300, 0) == 0 && vun && (vun->nIsRemoved || vun->nIsClosed)) {
        MessageBoxW(m_hWnd, kClosedUnitText, L"提示", MB_OK);
        return 0;
    }
    OpenText(ConstructOpenLiterXml(task->sLiterGuid, task->sVunGuid, task->sUser));
    return 1;
}

// ---- the error details --------------------------------------------------------------------------

void DownloadWnd::ShowErrorDetails(int id) {
    auto task = TaskById(id);
    if (!task) return;
    std::shared_ptr<SLiteratureInfo> record;
    std::wstring title;
    if (int rc = Sb().GetLiteratureInfo(record, task->sVunGuid, task->sUser, task->sLiterGuid, -1, -1); rc == 0 && record)
        title = record->sTitle;
    else
        CXLOG_MSG(L"the record %s cannot be read: %d", task->sLiterGuid.c_str(), rc);
    // Closing that window only hides it, so it normally still exists here. SetTree then adds or
    // refreshes the one item and the rest of the tree is kept.
    if (m_errWnd && m_errWnd->IsWindow()) {
        m_errWnd->SetTree(title, task->sVunGuid, task->sUser, task->sLiterGuid);
        m_errWnd->ShowWindow(SW_SHOWNORMAL);
        SetForegroundWindow(m_errWnd->m_hWnd);
        return;
    }
    // Reached the first time, or when the earlier window was destroyed; the assignment then frees
    // the old object with its records.
    m_errWnd = std::make_unique<CDetailErrWnd>();
    RECT r{0, 0, 800, 800};
    m_errWnd->Create(nullptr, r, L"详细错误", WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_CAPTION);
    // Must come after Create, because the tree it fills is made while the window is being created.
    // The window is shown last, with its items already in place.
    m_errWnd->InitTree(title);
    m_errWnd->ShowWindow(SW_SHOWNORMAL);
}

}  // namespace fetchhub

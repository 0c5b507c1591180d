#include "Code/FetchHub/DownloadWnd.h"

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <cwctype>

#include "Code/FetchHub/GlobalRes.h"
#include "Code/FetchHub/ServiceTrace.h"
#include "Code/FetchHub/SimpleFrame.h"
#include "Common/Log/CxLog.h"
#include "Common/Settings/SettingsStore.h"
#include "Header/NetCourier/INetCourier.h"
#include "Header/Switchboard/ISwitchboard.h"
#include "Platform/System/Error.h"
#include "Platform/System/Files.h"
#include "Platform/System/Sync.h"
#include "Platform/System/Time.h"
#include "Platform/Text/Format.h"
#include "Platform/Window/UiScript.h"
#include "Platform/Window/Window.h"

namespace fetchhub {

namespace {

std::wstring Lower(const std::wstring& s) {
    std::wstring out(s);
    for (auto& c : out) c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
    return out;
}

// The index keys: a unit and a literature (the task map compares the literature without case,
// the cache exactly).
std::wstring TaskKey(const std::wstring& vunGuid, const std::wstring& literGuid) {
    return vunGuid + L'\n' + Lower(literGuid);
}
std::wstring CacheKey(const std::wstring& vunGuid, const std::wstring& literGuid) {
    return vunGuid + L'\n' + literGuid;
}

bool FileExists(const std::wstring& path) {
    if (path.empty()) return false;
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

ISwitchboard& Sb() { return ISwitchboard::Instance(); }

// The presence bits of a download entry's path column and of the literature GUID that names the
// entry to change (the data server finds it by that GUID).
constexpr int kEntryPathBit = (1 << 0) | (1 << 6);

}  // namespace

DWORD PaceMs(DWORD defaultMs) {
    const char* text = std::getenv("VEMO_FETCHHUB_PACE_MS");
    if (!text || !*text) return defaultMs;
    char* end = nullptr;
    const long v = std::strtol(text, &end, 10);
    return (end && *end == 0 && v >= 0) ? static_cast<DWORD>(v) : defaultMs;
}

int GetAutoDownloadSetting(const std::wstring& user) {
    const std::wstring key = vemo::text::FormatW(L"%s\\%s\\%s", L"SyncroSet", user.c_str(), L"DownloadSetting");
    return static_cast<int>(std::wcstol(RegReadAppString(key, L"AutoDownload", L"").c_str(), nullptr, 10));
}

DownloadWnd::DownloadWnd(bool startLoading, bool withPool) : m_startLoading(startLoading), m_withPool(withPool) {
    // The list's own hold on both clients (the process set them up already; a host that did
    // not, such as a test, gets them here).
    INetCourier::Initialize();
    ISwitchboard::Initialize(-1);
    Sb().AttachDataNotice(this);
    CGlobalRes::Instance().SetIpAccess(0);
    SetRegistryRoot(L"Ostar", L"Vemo Lumio");
    m_sLoginUser = ReadSignedInUser();
}

DownloadWnd::~DownloadWnd() {
    EndLoading();
    EndPool();
    for (auto& sender : m_senders)
        if (sender.joinable()) sender.join();
    m_errWnd.reset();
    Sb().DetachDataNotice(this);
    if (IsWindow()) ::DestroyWindow(m_hWnd);
    ISwitchboard::Uninitialize();
    INetCourier::Uninitialize();
}

void DownloadWnd::EndLoading() {
    m_bInitRunning.store(0, std::memory_order_relaxed);
    if (m_loading.joinable()) m_loading.join();
}

LRESULT DownloadWnd::OnCreate(UINT, WPARAM, LPARAM, BOOL&) {
    m_bInitFinished = 0;
    RECT client{};
    GetClientRect(&client);
    m_waitWnd.Create(m_hWnd, client, nullptr, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN);
    m_waitWnd.ShowWait(TRUE);
    CreateListWindow();
    // VEMO_FETCHHUB_WORKER=0 (test infrastructure): a list that only records its requests.
    const char* worker = std::getenv("VEMO_FETCHHUB_WORKER");
    if (worker && std::strcmp(worker, "0") == 0) m_withPool = false;
    if (m_withPool && !m_pThreadPool) CreatePool();
    if (m_startLoading) {
        EndLoading();
        m_bInitRunning.store(1, std::memory_order_relaxed);
        // A UI script goes on once the list is there.
        vemo::platform::window::HoldUiScript();
        m_holdingScript = true;
        m_loading = std::thread([this] { InitTask(); });
    }
    return 0;
}

LRESULT DownloadWnd::OnReleaseScript(UINT, WPARAM, LPARAM, BOOL&) {
    vemo::platform::window::ReleaseUiScript();
    return 0;
}

LRESULT DownloadWnd::OnDestroy(UINT, WPARAM, LPARAM, BOOL& handled) {
    if (m_holdingScript) {
        m_holdingScript = false;
        vemo::platform::window::ReleaseUiScript();
    }
    EndLoading();
    ResetAllTasks();
    StopDownloadRun();
    EndPool();
    handled = FALSE;
    return 0;
}

// ---- loading ----------------------------------------------------------------------------------

int DownloadWnd::InitTask() {
    const auto stop = [this] {
        PostMessageW(m_hWnd, WMU_DOWNLOAD_INIT_FINISH, 0, 0);
        return 0;
    };
    if (!InitRunning()) return stop();
    // Here, not before the frame: the first request may wait while the data server starts.
    Sb().TestConnect();
    CGlobalRes& res = CGlobalRes::Instance();
    // The IP login check asks the web-access program only when it is up (its readiness mutex
    // exists): the list never starts it, and each answer is awaited kIpCheckReplyMs at most, so
    // that closing the service never waits long on the web.
    if (HANDLE ready = OpenMutexW(SYNCHRONIZE, FALSE, L"Global\\WebServerStart")) {
        CloseHandle(ready);
        INetCourier& courier = INetCourier::Instance();
        courier.SetTimeOut(kIpCheckReplyMs);
        for (int attempt = 0; attempt < 2; ++attempt) {
            std::wstring sid;
            if (courier.GetOdataSID(sid, L"", L"") == 0 && !sid.empty()) {
                res.SetIpAccess(1);
                break;
            }
            if (!InitRunning()) break;
        }
        courier.SetTimeOut(0xFFFFFFFFu);
        if (!InitRunning()) return stop();
    } else {
        CXLOG_MSG(L"the web-access program is not running: no IP login check");
    }
    res.RefreshProxySet(m_sLoginUser);
    const ProxySettings proxy = res.Proxy();
    if (proxy.use == 1 && !proxy.host.empty() && !proxy.port.empty()) res.SetIpAccess(1);
    if (!InitRunning()) return stop();

    const bool autoOn = GetAutoDownloadSetting(m_sLoginUser) != 0;
    const std::wstring user = ReadSignedInUser();
    std::vector<std::wstring> units;
    RecordList<SVunInfo> vuns;
    if (int rc = Sb().GetAllVun(vuns, user, -1); rc != 0) CXLOG_MSG(L"GetAllVun failed: %d", rc);
    for (const auto& v : vuns)
        if (v) units.push_back(v->sVunGuid);
    units.push_back(kTempReadUnit);
    units.push_back(kBrowserImportUnit);
    if (int rc = Sb().ResetDownloadStatus(L"", user, autoOn ? 1 : 0); rc != 0)
        CXLOG_MSG(L"ResetDownloadStatus failed: %d", rc);

    const DWORD pace = PaceMs(kLoadPaceMs);
    {
        std::unique_lock<std::recursive_mutex> hold(m_csTasks);
        for (const std::wstring& unit : units) {
            if (!InitRunning()) break;
            RecordList<SDownloadInfo> entries;
            // The unit goes first on the wire (the data server reads unit, then user), whatever
            // the middle layer's parameter names say.
            if (int rc = Sb().GetAllDownloadInfo(entries, unit, user, -1); rc != 0) {
                CXLOG_MSG(L"GetAllDownloadInfo of %s failed: %d", unit.c_str(), rc);
                continue;
            }
            for (auto& entry : entries) {
                if (!InitRunning()) break;
                if (!entry) continue;
                if (entry->sLiterGuid.empty()) {
                    CXLOG_MSG(L"a download entry of %s without literature is skipped", unit.c_str());
                    continue;
                }
                entry->sVunGuid = unit;
                RemoveLeftPart(*entry, unit, user);
                m_vDownloadInfo[CacheKey(unit, entry->sLiterGuid)].push_back(entry);
                bool rewrite = false;
                if (!autoOn) {
                    const bool waitingText =
                        entry->sShowText.empty() || entry->sShowText.rfind(L"等待下载", 0) == 0;
                    if (entry->nStatus == kWaiting || entry->nStatus == kDownloading ||
                        (entry->nStatus == kStopped && waitingText)) {
                        entry->nStatus = kStopped;
                        entry->sShowText = L"已停止";
                        rewrite = true;
                    }
                } else if (entry->nStatus != kSucceeded && entry->sShowText.find(L"等待下载") == std::wstring::npos) {
                    entry->nStatus = kWaiting;
                    entry->sShowText = L"等待下载";
                    rewrite = true;
                }
                if (rewrite) {
                    entry->nMask = -1;
                    UpdateCachedDownInfo(entry, user, unit, entry->sLiterGuid);
                    if (int rc = Sb().UpdateDownloadInfo(entry, unit, user); rc != 0)
                        CXLOG_MSG(L"UpdateDownloadInfo failed: %d", rc);
                }
                AddToUiList(unit, user, entry->sLiterGuid, 0, false, entry);
                if (pace) {
                    hold.unlock();
                    Sleep(pace);
                    hold.lock();
                }
            }
        }
    }
    if (autoOn && InitRunning()) AwakeThreadPool(-1);
    PostMessageW(m_hWnd, WMU_DOWNLOAD_INIT_FINISH, InitRunning() ? 1 : 0, 0);
    return InitRunning() ? 1 : 0;
}

LRESULT DownloadWnd::OnInitFinish(UINT, WPARAM wParam, LPARAM, BOOL&) {
    if (m_loading.joinable()) m_loading.join();
    if (m_waitWnd.IsWindow()) m_waitWnd.ShowWait(FALSE);
    m_bInitFinished = 1;
    LayoutChildren();
    ResetButtonCheck();
    ListTypeChanged(m_nTaskType);
    if (m_holdingScript) {
        m_holdingScript = false;
        // After the rows' relayout, which ListTypeChanged has just asked for.
        PostMessageW(m_hWnd, WMU_DOWNLOAD_RELEASE_SCRIPT, 0, 0);
    }
    size_t listed = 0;
    {
        std::lock_guard<std::recursive_mutex> hold(m_csTasks);
        listed = m_mapTasks.size();
    }
    Trace({L"loaded", std::to_wstring(listed)});
    std::vector<std::shared_ptr<SDownloadTask>> waiting;
    waiting.swap(m_vNewTasks);
    if (wParam == 1)
        for (const auto& request : waiting) HandleRequest(request->guids, request->vunGuid, request->user);
    return 0;
}

// ---- requests ---------------------------------------------------------------------------------

void DownloadWnd::AddDownloadTask(const std::set<std::wstring>& guids, const std::wstring& vunGuid,
                                  const std::wstring& user) {
    std::wstring list;
    for (const auto& g : guids) {
        if (!list.empty()) list += L',';
        list += g;
    }
    Trace({L"task", user, vunGuid, list});
    HandleRequest(guids, vunGuid, user);
}

void DownloadWnd::HandleRequest(const std::set<std::wstring>& guids, const std::wstring& vunGuid,
                                const std::wstring& user) {
    if (m_sLoginUser.empty()) m_sLoginUser = ReadSignedInUser();
    if (user != m_sLoginUser) {
        CXLOG_MSG(L"a download request for %s, not for %s, is ignored", user.c_str(), m_sLoginUser.c_str());
        return;
    }
    if (guids.empty()) {
        CXLOG_MSG(L"a download request without literature is ignored");
        return;
    }
    if (!m_bInitFinished) {
        m_vNewTasks.push_back(std::make_shared<SDownloadTask>(SDownloadTask{guids, vunGuid, user}));
        return;
    }
    const std::wstring now = EntryTimeNow();
    std::lock_guard<std::recursive_mutex> hold(m_csTasks);
    RecordList<SDownloadInfo> added;
    for (const std::wstring& g : guids) {
        std::shared_ptr<DownloadTask> task = GetTaskPtr(vunGuid, g);
        std::shared_ptr<SLiteratureInfo> record;
        if (Timed([&] { return Sb().GetLiteratureInfo(record, vunGuid, user, g, -1, -1); }) != 0 || !record) {
            // One unreadable record costs only itself: the rest of the request goes on.
            CXLOG_MSG(L"the record %s of %s cannot be read; it is skipped", g.c_str(), vunGuid.c_str());
            continue;
        }
        if (task) {
            if (FileExists(record->sPath)) continue;
            auto entry = MakeEntry(task->sVunGuid, task->sLiterGuid, kWaiting, now);
            UpdateCachedDownInfo(entry, user, task->sVunGuid, task->sLiterGuid);
            StartTask(task->iUItemID, true, true);
            ListTypeChanged(m_nTaskType);
            continue;
        }
        int valid = 0;
        const std::wstring& literature = record->sLiterGuid.empty() ? g : record->sLiterGuid;
        if (int rc = Timed([&] { return Sb().CheckLiteratureExist(literature, vunGuid, user, valid); }); rc != 0) {
            CXLOG_MSG(L"CheckLiteratureExist of %s failed: %d", g.c_str(), rc);
            valid = 0;
        }
        if (!valid) continue;
        added.push_back(MakeEntry(vunGuid, g, kWaiting, now));
        // The row shows the record just read.
        m_records[TaskKey(vunGuid, g)] = RecordView{record->sTitle, record->sPath};
    }
    if (added.empty()) {
        AwakeThreadPool(-1);
    } else {
        if (int rc = Timed([&] { return Sb().AddDownloadInfo(added, vunGuid, user); }); rc != 0)
            CXLOG_MSG(L"AddDownloadInfo failed: %d", rc);
        for (const auto& entry : added) {
            if (entry->sLiterGuid.empty()) continue;
            m_vDownloadInfo[CacheKey(vunGuid, entry->sLiterGuid)].push_back(entry);
            AddToUiList(vunGuid, user, entry->sLiterGuid, 0, true, entry);
        }
        ListTypeChanged(m_nTaskType);
    }
    if (IsWindow()) SetForegroundWindow(m_hWnd);
}

void DownloadWnd::AddToUiList(const std::wstring& vunGuid, const std::wstring& user, const std::wstring& literGuid,
                              int insert, bool queue, std::shared_ptr<SDownloadInfo> entry) {
    (void)insert;  // every row is appended
    std::lock_guard<std::recursive_mutex> hold(m_csTasks);
    if (GetTaskPtr(vunGuid, literGuid)) return;
    auto task = std::make_shared<DownloadTask>();
    task->sVunGuid = vunGuid;
    task->sUser = user;
    task->sLiterGuid = literGuid;
    task->bIPVerified = CGlobalRes::Instance().IpAccess();
    if (entry) {
        task->nStatus = entry->nStatus;
        task->nExpand = entry->nExpand;
        task->sShowText = entry->sShowText;
        task->sErrUrl = entry->sErrUrl;
    }
    const int id = m_iNextItemID++;
    task->iUItemID = id;
    m_mapTasks.emplace(id, task);
    m_taskIndex.emplace(TaskKey(vunGuid, literGuid), id);
    AddRow(id);
    ResetItem(id, entry);
    TraceState(*task);
    if (queue) AwakeThreadPool(id);
}

// ---- task operations --------------------------------------------------------------------------

std::shared_ptr<DownloadTask> DownloadWnd::TaskLocked(int id) {
    auto it = m_mapTasks.find(id);
    return it == m_mapTasks.end() ? nullptr : it->second;
}

void DownloadWnd::StartTask(int id, bool queue, bool reset) {
    std::lock_guard<std::recursive_mutex> hold(m_csTasks);
    auto task = TaskLocked(id);
    if (!task || task->isRunning == 1) return;
    if (reset) {
        task->iTryTimes = 0;
        task->FirstFaild = 0;
        task->nIPStatus = 0;
        task->nPdfStatus = 0;
    }
    task->dCurrentKB = task->dTotalKB = task->dSpeedKB = 0;
    task->iPersent = 0;
    task->bIPVerified = CGlobalRes::Instance().IpAccess();
    std::shared_ptr<SDownloadInfo> entry;
    FindCachedDownInfo(entry, task->sUser, task->sVunGuid, task->sLiterGuid);
    if (!entry) entry = MakeEntry(task->sVunGuid, task->sLiterGuid, kWaiting);
    if (entry->nStatus == kFailed || entry->nStatus == kStopped || entry->nStatus == kDailyMaximum) {
        entry->nStatus = kWaiting;
        entry->nExpand = 0;
        entry->sShowText = GetDownloadErrString(entry);
        entry->nMask = -1;
        UpdateCachedDownInfo(entry, task->sUser, task->sVunGuid, task->sLiterGuid);
    }
    if (entry->nStatus == kWaiting) {
        task->nStatus = kWaiting;
        task->nExpand = 0;
        task->sShowText = GetDownloadErrString(entry);
    }
    ResetItem(id, entry);
    TraceState(*task);
    if (queue) AwakeThreadPool(id);
}

void DownloadWnd::StopTask(int id) {
    std::lock_guard<std::recursive_mutex> hold(m_csTasks);
    auto task = TaskLocked(id);
    if (!task) return;
    if (task->isRunning == 1) {
        task->isRunning = 0;
        if (task->hDoneEvent) WaitForSingleObject(task->hDoneEvent, 0);
    }
    const bool complete = task->iPersent == 100;
    task->iPersent = 0;
    task->dSpeedKB = task->dCurrentKB = task->dTotalKB = 0;
    std::shared_ptr<SDownloadInfo> entry;
    FindCachedDownInfo(entry, task->sUser, task->sVunGuid, task->sLiterGuid);
    if (!entry) entry = MakeEntry(task->sVunGuid, task->sLiterGuid, kWaiting);
    if (entry->nStatus == kSucceeded) {
        task->nStatus = kSucceeded;
        task->iPersent = 100;
        TraceState(*task);
        return;
    }
    if (entry->nStatus != kWaiting && entry->nStatus != kDownloading) return;
    if (task->nStatus != kWaiting && task->nStatus != kDownloading)
        CXLOG_MSG(L"task %d ended on its own (state %d) while its entry said %d", id, task->nStatus, entry->nStatus);
    task->nStatus = kStopped;
    task->nExpand = 0;
    task->sShowText = L"已停止";
    entry->nStatus = kStopped;
    entry->nExpand = 0;
    entry->sShowText = GetDownloadErrString(entry);
    entry->nMask = -1;
    UpdateCachedDownInfo(entry, task->sUser, task->sVunGuid, task->sLiterGuid);
    ResetItem(id, entry);
    TraceState(*task);
    if (!complete) DeleteTempFile(task->szTempFileName);
}

void DownloadWnd::RememberPartialFile(const DownloadTask& task) {
    if (task.szTempFileName.empty()) return;
    std::lock_guard<std::recursive_mutex> hold(m_csTasks);
    std::shared_ptr<SDownloadInfo> cached;
    FindCachedDownInfo(cached, task.sUser, task.sVunGuid, task.sLiterGuid);
    if (cached) cached->sPath = task.szTempFileName;
    auto entry = std::make_shared<SDownloadInfo>();
    entry->nMask = kEntryPathBit;
    entry->sLiterGuid = task.sLiterGuid;
    entry->sVunGuid = task.sVunGuid;
    entry->sPath = task.szTempFileName;
    if (int rc = Sb().UpdateDownloadInfo(entry, task.sVunGuid, task.sUser); rc != 0)
        CXLOG_MSG(L"the file of %s is not noted: %d", task.sLiterGuid.c_str(), rc);
}

void DownloadWnd::RemoveLeftPart(SDownloadInfo& entry, const std::wstring& unit, const std::wstring& user) {
    if (entry.nStatus == kSucceeded || entry.sPath.empty() || !FileExists(entry.sPath)) return;
    std::shared_ptr<SLiteratureInfo> record;
    if (Sb().GetLiteratureInfo(record, unit, user, entry.sLiterGuid, -1, -1) == 0 && record && record->sPath == entry.sPath)
        return;
    CXLOG_MSG(L"the part %s of an unfinished download is removed", entry.sPath.c_str());
    DeleteTempFile(entry.sPath);
    entry.sPath.clear();
    auto cleared = std::make_shared<SDownloadInfo>();
    cleared->nMask = kEntryPathBit;
    cleared->sLiterGuid = entry.sLiterGuid;
    cleared->sVunGuid = unit;
    if (int rc = Sb().UpdateDownloadInfo(cleared, unit, user); rc != 0) CXLOG_MSG(L"UpdateDownloadInfo failed: %d", rc);
}

void DownloadWnd::DeleteTempFile(const std::wstring& path) {
    if (!FileExists(path)) return;
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (DeleteFileW(path.c_str())) return;
        CXLOG_MSG(L"the partial file %s cannot be deleted: %u", path.c_str(), static_cast<unsigned>(GetLastError()));
    }
}

void DownloadWnd::RemoveTask(int id, bool deleteEntry, bool refresh) {
    std::unique_lock<std::recursive_mutex> hold(m_csTasks);
    auto task = TaskLocked(id);
    if (!task) return;
    if (task->isRunning == 1) {
        task->isRunning = 0;
        // The engine still writes the task until it signals its event: wait for that event
        // itself, with the lock released (the worker takes it as it leaves) and this thread's
        // messages served meanwhile. Callers hold no level of the lock of their own.
        HANDLE done = task->hDoneEvent;
        hold.unlock();
        if (done) {
            for (;;) {
                const DWORD w = MsgWaitForMultipleObjects(1, &done, FALSE, INFINITE, QS_ALLINPUT);
                if (w == WAIT_OBJECT_0 || w == WAIT_FAILED) break;
                MSG m;
                while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
                    TranslateMessage(&m);
                    DispatchMessageW(&m);
                }
            }
        }
        hold.lock();
        // The task may have gone while messages were served.
        if (!TaskLocked(id)) return;
    }
    if (deleteEntry) {
        if (int rc = Sb().DeleteDownloadInfo(task->sLiterGuid, task->sVunGuid, task->sUser); rc != 0)
            CXLOG_MSG(L"DeleteDownloadInfo failed: %d", rc);
    }
    RemoveCachedDownInfo(task->sUser, task->sVunGuid, task->sLiterGuid);
    m_taskIndex.erase(TaskKey(task->sVunGuid, task->sLiterGuid));
    m_records.erase(TaskKey(task->sVunGuid, task->sLiterGuid));
    RemoveRow(id);
    m_mapTasks.erase(id);
    if (refresh) ListTypeChanged(m_nTaskType);
}

void DownloadWnd::StartAllTask() {
    std::lock_guard<std::recursive_mutex> hold(m_csTasks);
    for (int id : TaskIds()) StartTask(id, false, true);
    AwakeThreadPool(-1);
}

void DownloadWnd::StopAllTask() {
    std::lock_guard<std::recursive_mutex> hold(m_csTasks);
    for (int id : TaskIds()) StopTask(id);
}

void DownloadWnd::ClearList(int kind) {
    TaskMap groups;
    GetTaskMap(groups, kind);
    for (const auto& [unit, tasks] : groups) {
        std::set<std::wstring> literature;
        for (const auto& task : tasks) {
            RemoveTask(task->iUItemID, false, false);
            literature.insert(task->sLiterGuid);
        }
        if (tasks.empty()) continue;
        if (int rc = Sb().DeleteMultiDownloadInfo(literature, unit, tasks.front()->sUser); rc != 0)
            CXLOG_MSG(L"DeleteMultiDownloadInfo failed: %d", rc);
    }
    ListTypeChanged(m_nTaskType);
}

void DownloadWnd::ResetAllTasks() {
    std::lock_guard<std::recursive_mutex> hold(m_csTasks);
    for (auto& [id, task] : m_mapTasks) task->lExit = 1;
}

void DownloadWnd::OnUpdateLiteratureInfoNotice(std::shared_ptr<SLiteratureInfo> record) {
    if (record) {
        // The row reads the record's title and path again when it is next shown.
        std::lock_guard<std::recursive_mutex> hold(m_csTasks);
        m_records.erase(TaskKey(record->sVunGuid, record->sLiterGuid));
    }
    // While loading runs the window ignores its events (the loading thread holds the list).
    if (!m_bInitFinished || !record || record->sLink.empty()) return;
    auto task = GetTaskPtr(record->sVunGuid, record->sLiterGuid);
    if (!task) return;
    if (task->iTryTimes >= 1) task->iTryTimes = 0;
    int valid = 0;
    const int rc = Sb().CheckLiteratureExist(task->sLiterGuid, task->sVunGuid, task->sUser, valid);
    if (rc == 0 && valid == 0 && task->iPersent == 100) return;
    StartTask(task->iUItemID, true, true);
}

// ---- lookups and the cache ---------------------------------------------------------------------

std::shared_ptr<DownloadTask> DownloadWnd::GetTaskPtr(const std::wstring& vunGuid, const std::wstring& literGuid) {
    std::lock_guard<std::recursive_mutex> hold(m_csTasks);
    auto it = m_taskIndex.find(TaskKey(vunGuid, literGuid));
    return it == m_taskIndex.end() ? nullptr : TaskLocked(it->second);
}

void DownloadWnd::GetTaskMap(TaskMap& out, int kind) {
    std::lock_guard<std::recursive_mutex> hold(m_csTasks);
    for (const auto& [id, task] : m_mapTasks)
        if (IsSameTaskType(task, kind)) out[task->sVunGuid].push_back(task);
}

int DownloadWnd::IsSameTaskType(const std::shared_ptr<DownloadTask>& task, int kind) {
    if (!task) return 0;
    switch (kind) {
        case kAllTasks: return 1;
        case kDownloadingTasks: return task->iPersent < 100 ? 1 : 0;
        case kCompletedTasks: return task->iPersent == 100 ? 1 : 0;
        default: return 0;
    }
}

void DownloadWnd::FindCachedDownInfo(std::shared_ptr<SDownloadInfo>& out, const std::wstring&,
                                     const std::wstring& vunGuid, const std::wstring& literGuid) {
    std::lock_guard<std::recursive_mutex> hold(m_csTasks);
    auto it = m_vDownloadInfo.find(CacheKey(vunGuid, literGuid));
    if (it != m_vDownloadInfo.end() && !it->second.empty()) out = it->second.front();
}

void DownloadWnd::UpdateCachedDownInfo(const std::shared_ptr<SDownloadInfo>& entry, const std::wstring&,
                                       const std::wstring& vunGuid, const std::wstring& literGuid) {
    if (!entry) return;
    std::lock_guard<std::recursive_mutex> hold(m_csTasks);
    auto it = m_vDownloadInfo.find(CacheKey(vunGuid, literGuid));
    if (it == m_vDownloadInfo.end() || it->second.empty()) return;
    SDownloadInfo& cached = *it->second.front();
    if (&cached == entry.get()) return;
    cached.nExpand = entry->nExpand;
    cached.nStatus = entry->nStatus;
    cached.sShowText = entry->sShowText;
    cached.sErrUrl = entry->sErrUrl;
}

void DownloadWnd::RemoveCachedDownInfo(const std::wstring&, const std::wstring& vunGuid, const std::wstring& literGuid) {
    std::lock_guard<std::recursive_mutex> hold(m_csTasks);
    auto it = m_vDownloadInfo.find(CacheKey(vunGuid, literGuid));
    if (it == m_vDownloadInfo.end() || it->second.empty()) return;
    it->second.erase(it->second.begin());
    if (it->second.empty()) m_vDownloadInfo.erase(it);
}

std::shared_ptr<DownloadTask> DownloadWnd::TaskById(int id) {
    std::lock_guard<std::recursive_mutex> hold(m_csTasks);
    return TaskLocked(id);
}

std::vector<int> DownloadWnd::TaskIds() {
    std::lock_guard<std::recursive_mutex> hold(m_csTasks);
    std::vector<int> ids;
    ids.reserve(m_mapTasks.size());
    for (const auto& [id, task] : m_mapTasks) ids.push_back(id);
    return ids;
}

std::vector<int> DownloadWnd::Queued() {
    std::lock_guard<std::mutex> hold(m_queueLock);
    return m_queued;
}

int DownloadWnd::Timed(const std::function<int()>& request) {
    const auto start = std::chrono::steady_clock::now();
    const int rc = request();
    m_requestNs += std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start).count();
    return rc;
}

// ---- the worker pool and its reports --------------------------------------------------------------

void DownloadWnd::CreatePool() {
    auto pool = std::make_unique<DownloadPool>();
    if (FAILED(pool->Initialize(this, 1, 0, INVALID_HANDLE_VALUE))) {
        CXLOG_MSG(L"the download pool did not start: tasks stay waiting");
    } else {
        ResumeDownloadRun();
    }
    m_pThreadPool = std::move(pool);
    Trace({L"pool", L"new"});
}

void DownloadWnd::EndPool() {
    if (!m_pThreadPool) return;
    // The engine ends a transfer on the tasks' exit flags; a worker that still has not returned
    // after the wait is abandoned, never killed.
    m_pThreadPool->Shutdown(kPoolShutdownMs);
    m_pThreadPool.reset();
}

void DownloadWnd::AwakeThreadPool(int id) {
    std::lock_guard<std::recursive_mutex> hold(m_csTasks);
    {
        std::lock_guard<std::mutex> q(m_queueLock);
        m_queued.push_back(id);
    }
    Trace({L"queue", std::to_wstring(id)});
    if (!m_pThreadPool || !m_pThreadPool->GetQueueHandle()) return;
    if (id != -1) {
        auto task = TaskLocked(id);
        if (!task || task->isRunning == 1 || !UrlDownload::NeedDownload(task)) return;
    }
    m_pThreadPool->QueueRequest(id);
}

LRESULT DownloadWnd::OnProgress(UINT, WPARAM wParam, LPARAM lParam, BOOL&) {
    std::unique_ptr<DownloadProgress> progress(reinterpret_cast<DownloadProgress*>(lParam));
    std::lock_guard<std::recursive_mutex> hold(m_csTasks);
    auto task = TaskLocked(static_cast<int>(wParam));
    if (task && progress && task->isRunning == 1 && IsSameTaskType(task, m_nTaskType)) {
        task->dSpeedKB = progress->sDownSpeed;
        task->dCurrentKB = progress->sCurFileLen;
        RefreshProgress(task->iUItemID);
    }
    return 0;
}

LRESULT DownloadWnd::OnDownloadStart(UINT, WPARAM wParam, LPARAM, BOOL&) {
    std::lock_guard<std::recursive_mutex> hold(m_csTasks);
    (void)TaskLocked(static_cast<int>(wParam));
    return 0;
}

void DownloadWnd::StoreResult(const DownloadTask& copy) {
    std::shared_ptr<SDownloadInfo> entry;
    FindCachedDownInfo(entry, copy.sUser, copy.sVunGuid, copy.sLiterGuid);
    if (!entry) entry = MakeEntry(copy.sVunGuid, copy.sLiterGuid, copy.nStatus);
    entry->nStatus = copy.nStatus;
    entry->sShowText = copy.sShowText;
    entry->nExpand = copy.nExpand;
    entry->sErrUrl = copy.sErrUrl;
    entry->nMask = -1;
    UpdateCachedDownInfo(entry, copy.sUser, copy.sVunGuid, copy.sLiterGuid);
    if (int rc = Sb().UpdateDownloadInfo(entry, copy.sVunGuid, copy.sUser); rc != 0)
        CXLOG_MSG(L"UpdateDownloadInfo of %s failed: %d", copy.sLiterGuid.c_str(), rc);
    ResetItem(copy.iUItemID, entry);
    TraceState(copy);
}

LRESULT DownloadWnd::OnDownloadFinish(UINT, WPARAM wParam, LPARAM, BOOL&) {
    DownloadTask copy;
    {
        std::lock_guard<std::recursive_mutex> hold(m_csTasks);
        auto task = TaskLocked(static_cast<int>(wParam));
        if (!task) return 0;
        copy = *task;
        copy.iPersent = task->nStatus == kSucceeded ? 100 : task->iPersent.load();
    }
    StoreResult(copy);
    ListTypeChanged(m_nTaskType);
    return 0;
}


LRESULT DownloadWnd::OnDownloading(UINT, WPARAM wParam, LPARAM lParam, BOOL&) {
    std::unique_ptr<SDownloadInfo> posted(reinterpret_cast<SDownloadInfo*>(lParam));
    if (!posted) return 0;
    auto entry = std::make_shared<SDownloadInfo>();
    entry->nStatus = posted->nStatus;
    entry->nExpand = posted->nExpand;
    entry->sShowText = posted->sShowText;
    entry->sVunGuid = posted->sVunGuid;
    entry->sLiterGuid = posted->sLiterGuid;
    entry->sTitle = posted->sTitle;
    std::lock_guard<std::recursive_mutex> hold(m_csTasks);
    ResetItem(static_cast<int>(wParam), entry);
    return 0;
}

LRESULT DownloadWnd::OnExitThread(UINT, WPARAM wParam, LPARAM, BOOL&) {
    std::shared_ptr<DownloadTask> task = TaskById(static_cast<int>(wParam));
    if (!task) return 0;
    task->lExit = 1;
    StopDownloadRun();
    Trace({L"pool", L"shutdown"});
    EndPool();
    DownloadTask copy;
    {
        std::lock_guard<std::recursive_mutex> hold(m_csTasks);
        copy = *task;
    }
    StoreResult(copy);
    CreatePool();
    if (!m_pThreadPool || !m_pThreadPool->GetQueueHandle()) return 0;
    std::lock_guard<std::recursive_mutex> hold(m_csTasks);
    std::set<std::wstring> waiting;
    for (const auto& [key, entries] : m_vDownloadInfo)
        for (const auto& e : entries)
            if (e->nStatus == kWaiting || e->nStatus == kDownloading) waiting.insert(e->sLiterGuid);
    for (int id : TaskIds()) {
        auto t = TaskLocked(id);
        if (t && waiting.count(t->sLiterGuid)) StartTask(id, true, true);
    }
    return 0;
}

void DownloadWnd::TraceState(const DownloadTask& task) {
    Trace({L"task-state", std::to_wstring(task.iUItemID), task.sVunGuid, task.sLiterGuid, std::to_wstring(task.nStatus),
           std::to_wstring(task.nExpand), std::to_wstring(task.iPersent), task.sShowText});
}

}  // namespace fetchhub

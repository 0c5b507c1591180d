/*
 * Runs the service's background jobs on a thread pool and builds the table views from the loaded
 * journal tables. Start queues the manager itself as the load job; DoTask loads the registry and
 * wakes whoever waits in WaitLoaded. Copies and downloads enter m_running under their key before
 * they reach the pool, and their finish callbacks lead to Finished, which takes them out again and
 * wakes WaitNoRunningTasks. EnsureTableTools waits for the load and then sends the configured
 * tables through OnTableConfig, where the fill type decides where a view's keys come from and may
 * queue further copies or downloads.
 */
#include "Code/ManuscriptPost/Data/DataManager.h"

#include <cstdio>
#include <filesystem>

#include "Code/ManuscriptPost/Data/DbManager.h"
#include "Code/ManuscriptPost/Data/DBTableData.h"
#include "Code/ManuscriptPost/Data/GlobalConfig.h"
#include "Code/ManuscriptPost/Data/Utilities.h"
#include "Code/ManuscriptPost/Dialogs/HtmlTableDataTool.h"
#include "Common/Log/CxLog.h"
#include "Platform/System/Bitness.h"
#include "Platform/System/Path.h"
#include "Platform/System/SysInfo.h"
#include "Platform/Text/CodePage.h"

namespace {

constexpr DWORD kShutdownWaitMs = 36000;

}  // namespace

// ---- manager ----

CDataManager::CDataManager() {
    SYSTEM_INFO info{};
    GetSystemInfo(&info);
    // A reported count of 0 is taken as 1, so the pool is asked for at least 4 threads; 8
    // processors give 32.
    int processors = info.dwNumberOfProcessors > 0 ? static_cast<int>(info.dwNumberOfProcessors) : 1;
    m_pool.Initialize(this, 4 * processors);
}

// The pool is shut down in the body, before the members go, because the task callbacks hold a bare
// this and use m_running, its lock and m_copyFinish.
CDataManager::~CDataManager() {
    {
        std::lock_guard<std::mutex> g(m_taskLock);
        for (auto& [key, task] : m_running) task->RequestStop();
    }
    // m_taskLock is free again by now: a task that ends during this wait needs it in Finished and
    // would otherwise hold up the shutdown.
    m_pool.Shutdown(kShutdownWaitMs);
    if (m_hWnd) DestroyWindow();
}

void CDataManager::Queue(ITask* task) { m_pool.QueueRequest(task); }

void CDataManager::Start() {
    m_loaded.store(0);
    CDbManager::Instance();
    if (CGlobalConfig::Instance().GetCheckState() == 1) Queue(&m_update);
    Queue(this);
}

void CDataManager::DoTask(void*, OVERLAPPED*) {
    {
        std::lock_guard<std::mutex> g(m_startLock);
        CDbManager& registry = CDbManager::Instance();
        // A registry whose state has left -1 is not loaded a second time; m_loaded still becomes
        // 1, so the waiters are released either way.
        if (registry.State() == -1) registry.LoadAll();
        // The flag changes under the waiters' mutex. Otherwise WaitLoaded could test it, miss the
        // notification and then sleep on.
        std::lock_guard<std::mutex> l(m_loadedLock);
        m_loaded.store(1);
    }
    m_loadedChanged.notify_all();
}

void CDataManager::WaitLoaded() {
    std::unique_lock<std::mutex> l(m_loadedLock);
    m_loadedChanged.wait(l, [this] { return m_loaded.load() == 1; });
}

size_t CDataManager::RunningTasks() {
    std::lock_guard<std::mutex> g(m_taskLock);
    return m_running.size();
}

void CDataManager::AddCopyTask(const std::string& source, const std::string& target, const std::string& key,
                               DWORD user) {
    // Test, insert and queueing share one hold of the lock. The pool gets a bare pointer, so the
    // map must own the task before Queue, and a task that ends at once waits in Finished until its
    // entry is there.
    std::lock_guard<std::mutex> g(m_taskLock);
    if (m_running.count(key)) return;
    auto task = std::make_shared<CCopyFileTask>();
    task->SetContent(
        source, target,
        [this](ETaskState s, DWORD d, DWORD t, const std::string& k, DWORD u) { TaskProgressNotify(s, d, t, k, u); },
        key, user, [this](int ok, const std::string& k, void* p) { TaskFinishNotify(ok, k, p); });
    m_running[key] = task;
    Queue(task.get());
}

void CDataManager::AddDownloadTask(const std::string& url, const std::string& file, const std::string& unzipFolder,
                                   const std::string& key, DWORD user) {
    // Same order as in AddCopyTask. The finish goes to DownloadFinishNotify, so m_copyFinish hears
    // nothing of downloads.
    std::lock_guard<std::mutex> g(m_taskLock);
    if (m_running.count(key)) return;
    auto task = std::make_shared<CDownLoadFileTask>();
    task->SetContent(
        url, file, unzipFolder,
        [this](ETaskState s, DWORD d, DWORD t, const std::string& k, DWORD u) { TaskProgressNotify(s, d, t, k, u); },
        key, user, [this](int ok, const std::string& k, void* p) { DownloadFinishNotify(ok, k, p); });
    m_running[key] = task;
    Queue(task.get());
}

void CDataManager::SetCopyFinishNotify(std::function<void(const std::string&, const std::string&)> fn) {
    std::lock_guard<std::mutex> g(m_notifyLock);
    m_copyFinish = std::move(fn);
}

// The callback comes before Finished, because Finished may drop the last owner and leave copy
// dangling. The success value is not looked at: the callback runs for whatever result the task
// reports. The pointer must be that of the CCopyFileTask itself, since it is cast straight back to
// that type.
void CDataManager::TaskFinishNotify(int, const std::string& key, void* task) {
    OutputDebugStringA("CDataManager::TaskFinishNotify\r\n");
    OutputDebugStringA(key.c_str());
    std::function<void(const std::string&, const std::string&)> notify;
    {
        std::lock_guard<std::mutex> g(m_notifyLock);
        // A callback replaced after this copy was taken can still run once more, for this task.
        notify = m_copyFinish;
    }
    if (notify && task) {
        auto* copy = static_cast<CCopyFileTask*>(task);
        VEMO_LOG_AS(L"DataManager", L"CDataManager::TaskFinishNotify", CXLOG_LEVEL_MESSAGE,
                                      L"From: %s\r\nTo: %s\r\n", vemo::text::AnsiToWide(copy->Source()).c_str(),
                                      vemo::text::AnsiToWide(copy->Target()).c_str());
        OutputDebugStringA(key.c_str());
        notify(copy->Source(), copy->Target());
    }
    Finished(key);
}

void CDataManager::DownloadFinishNotify(int, const std::string& key, void*) { Finished(key); }

void CDataManager::Finished(const std::string& key) {
    // Moving the owner out of the map puts off the task's destruction until this variable leaves
    // scope, after the waiters are woken. An unknown key removes nothing.
    std::shared_ptr<ITask> last;  // released after the lock
    {
        std::lock_guard<std::mutex> g(m_taskLock);
        auto it = m_running.find(key);
        if (it != m_running.end()) {
            last = std::move(it->second);
            m_running.erase(it);
        }
    }
    m_taskEnded.notify_all();
}

// Covers copies and downloads only. The start-up load and the update do not enter m_running, so
// they may still be at work when this returns.
void CDataManager::WaitNoRunningTasks() {
    std::unique_lock<std::mutex> g(m_taskLock);
    m_taskEnded.wait(g, [this] { return m_running.empty(); });
}

void CDataManager::TaskProgressNotify(ETaskState, DWORD, DWORD, const std::string&, DWORD) {}

std::shared_ptr<CDBTableData> CDataManager::GetNamedObject(const std::string& id) {
    return CDbManager::Instance().GetTable(id);
}

void CDataManager::EnsureTableTools() {
    // DoTask calls LoadAll with m_startLock held, so once the state has left -1 that lock comes
    // free only after the load. Without this wait a caller could get the lock ahead of DoTask and
    // fill views from tables not yet loaded. It blocks until a load begins, so Start has to come
    // first.
    CDbManager::Instance().WaitLoadStarted();  // then the start lock waits for its end
    // This mutex is not recursive and stays held through InitTableTools, so nothing called from
    // OnTableConfig may come back here.
    std::lock_guard<std::mutex> g(m_startLock);
    if (m_tableTools.empty()) InitTableTools();
}

void CDataManager::InitTableTools() {
    CGlobalConfig::Instance().EnumTables([this](const std::string& id, const std::string& db1, const std::string& db2,
                                                int styleSave, int fill, const std::wstring& rowFile,
                                                const std::string& sort) {
        OnTableConfig(id, db1, db2, styleSave, fill, rowFile, sort);
    });
}

void CDataManager::OnTableConfig(const std::string& id, const std::string& db1, const std::string& db2,
                                 int styleSaveType, int fillType, std::wstring rowFile, const std::string& defaultSort) {
    if (m_tableTools.count(id)) return;
    auto view = std::make_shared<CHtmlTableDataTool>(id);
    m_tableTools[id] = view;
    // Null when the registry has no such id; fill types 4 and 5 then add no keys.
    auto display = GetNamedObject(db1);
    view->Bind(display, GetNamedObject(db2));
    view->m_nStyleSaveType = styleSaveType;
    view->SetDefaultSort(defaultSort);
    auto copy = [this](const std::string& a, const std::string& b, const std::string& k, DWORD u) {
        AddCopyTask(a, b, k, u);
    };
    auto download = [this](const std::string& a, const std::string& b, const std::string& c, const std::string& k,
                           DWORD u) { AddDownloadTask(a, b, c, k, u); };
    switch (fillType) {
    case 0:
        view->FillFromPersonalList();
        break;
    case 1:
        view->FillAndQueueDownloads(download);
        break;
    case 2:
        view->FillAndCopyLocalFiles(copy);
        break;
    case 3: {
        std::string joined;
        std::string path = vemo::platform::NativePath(GetProductDocumentsPathW() + rowFile);
        if (FILE* f = std::fopen(path.c_str(), "rbe")) {
            // Line ends are cut and the pieces joined with nothing between, so only a comma ends a
            // key: the lines "K1,K" and "2" give K1 and K2. A line longer than the buffer arrives
            // in pieces and is put together the same way.
            char buf[4096];
            while (std::fgets(buf, sizeof(buf), f)) {
                std::string line(buf);
                while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
                joined += line;
            }
            std::fclose(f);
        }
        std::vector<std::string> keys;
        SplitString(keys, joined, ",");
        for (const auto& k : keys) {
            view->AddRow(k);
            view->QueueDownloadsForKey(k, download);
        }
        break;
    }
    case 4:
        if (display) {
            for (int i = 0; i < display->GetRowCount(); ++i) {
                const std::string key = *display->DataByColumnName(i, "p_id");
                std::vector<std::string> codes, names;
                SplitString(codes, *display->DataByColumnName(i, "p_sub_type"), ";");
                SplitString(names, *display->DataByColumnName(i, "p_sub_type_name"), "|");
                // Codes and names pair up by position, so a row whose counts differ is left out,
                // even from the main view.
                if (codes.size() != names.size()) continue;
                view->AppendKey(key);
                for (size_t j = 0; j < codes.size(); ++j) {
                    // Each pair feeds two views: id "T1", code "B02" and name "Steel" give
                    // "T1,工程科技I" at level 0 and "T1,工程科技I,Steel" at level 1. A view is made on
                    // first use and then collects the keys of later rows with the same name.
                    std::string name = id + "," + CodeToName(codes[j]);
                    for (int level = 0; level < 2; ++level) {
                        auto& sub = m_tableTools[name];
                        if (!sub) {
                            sub = std::make_shared<CHtmlTableDataTool>(name);
                            sub->Bind(display, display);
                            sub->m_nStyleSaveType = styleSaveType;
                            sub->SetDefaultSort(defaultSort);
                        }
                        sub->AppendKey(key);
                        name += "," + names[j];
                    }
                }
            }
        }
        break;
    case 5:
        if (display)
            for (int i = 0; i < display->GetRowCount(); ++i) view->AppendKey(*display->DataByColumnName(i, "p_id"));
        break;
    default:
        break;
    }
}

std::shared_ptr<CHtmlTableDataTool> CDataManager::GetTableTool(const std::string& name) {
    // Uses find, not operator[], because the filled map is read without a lock and an insert would
    // change it under other readers.
    auto it = m_tableTools.find(name);
    if (it == m_tableTools.end()) {
        static const std::shared_ptr<CHtmlTableDataTool> empty = std::make_shared<CHtmlTableDataTool>(std::string());
        return empty;
    }
    it->second->m_nRefresh = 1;
    return it->second;
}

std::string CodeToName(const std::string& code) {
    static const wchar_t* const kNames[] = {L"基础科学",     L"工程科技I",      L"工程科技II", L"农业科技",
                                            L"医药卫生科技", L"哲学与人文科学", L"社会科学I",  L"社会科学II",
                                            L"信息科技",     L"经济与管理科学"};
    // The letter's distance from a picks the entry, so the order of kNames is the mapping: "C012"
    // gives c, index 2, 工程科技II. An empty code becomes 0 and falls through to the last return, as K
    // to Z and digits do.
    char c = code.empty() ? 0 : code[0];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c >= 'a' && c <= 'j') return vemo::text::WideToAnsi(kNames[c - 'a']);
    return vemo::text::WideToAnsi(L"未定义");
}

std::shared_ptr<CDataManager> CreateDataManager() {
    auto manager = std::make_shared<CDataManager>();
    RECT empty = {0, 0, 0, 0};
    manager->Create(nullptr, &empty, L"DataManger", WS_POPUP, WS_EX_LAYERED | WS_EX_APPWINDOW);
    return manager;
}

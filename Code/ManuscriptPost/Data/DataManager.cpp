#include "Code/ManuscriptPost/Data/DataManager.h"

#include <cstdio>
#include <filesystem>

#include "Code/ManuscriptPost/Data/DbManager.h"
#include "Code/ManuscriptPost/Data/GlobalConfig.h"
#include "Common/Log/CxLog.h"
#include "Platform/System/Bitness.h"
#include "Platform/System/Path.h"
#include "Platform/System/SysInfo.h"
#include "Platform/Text/CodePage.h"

namespace {

constexpr DWORD kShutdownWaitMs = 36000;
constexpr size_t kChunkBytes = 256 * 1024;

std::string NativeOf(const std::string& ansiPath) { return vemo::platform::NativePath(vemo::text::AnsiToWide(ansiPath)); }

}  // namespace

// ---- copy task ----

CCopyFileTask::CCopyFileTask() = default;
CCopyFileTask::~CCopyFileTask() = default;

void CCopyFileTask::SetContent(const std::string& source, const std::string& target, TaskProgressCallback progress,
                               const std::string& key, DWORD user, TaskFinishCallback finish) {
    m_source = source;
    m_target = target;
    m_progress = std::move(progress);
    m_key = key;
    m_user = user;
    m_finish = std::move(finish);
}

void CCopyFileTask::DoTask(void*, OVERLAPPED*) {
    const std::string from = NativeOf(m_source), to = NativeOf(m_target);
    const std::string temp = to + ".part";
    bool ok = false;
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(to).parent_path(), ec);
    FILE* in = std::fopen(from.c_str(), "rbe");
    FILE* out = in ? std::fopen(temp.c_str(), "wbe") : nullptr;
    if (in && out) {
        std::vector<char> buf(kChunkBytes);
        DWORD done = 0;
        ok = true;
        if (m_progress) m_progress(TASK_STATE_START, 0, 0, m_key, m_user);
        while (!StopRequested()) {
            size_t n = std::fread(buf.data(), 1, buf.size(), in);
            if (n == 0) break;
            if (std::fwrite(buf.data(), 1, n, out) != n) {
                ok = false;
                break;
            }
            done += static_cast<DWORD>(n);
            if (m_progress) m_progress(TASK_STATE_PROGRESS, done, 0, m_key, m_user);
        }
        if (std::ferror(in) || StopRequested()) ok = false;
    }
    if (out && std::fclose(out) != 0) ok = false;
    if (in) std::fclose(in);
    if (ok) {
        std::filesystem::rename(temp, to, ec);
        ok = !ec;
    }
    if (!ok) std::filesystem::remove(temp, ec);
    if (m_progress) m_progress(ok ? TASK_STATE_FINISH : TASK_STATE_FAILED, 0, 0, m_key, m_user);
    // The finish callback may drop the last owner of this task: nothing of it is used after.
    TaskFinishCallback finish = std::move(m_finish);
    std::string key = m_key;
    if (finish) finish(ok ? 1 : 0, key, this);
}

// ---- download task ----

CDownLoadFileTask::CDownLoadFileTask() = default;
CDownLoadFileTask::~CDownLoadFileTask() = default;

void CDownLoadFileTask::SetContent(const std::string& url, const std::string& file, const std::string& unzipFolder,
                                   TaskProgressCallback progress, const std::string& key, DWORD user,
                                   TaskFinishCallback finish) {
    m_url = url;
    m_file = file;
    m_unzip = unzipFolder;
    m_progress = std::move(progress);
    m_key = key;
    m_user = user;
    m_finish = std::move(finish);
}

void CDownLoadFileTask::DoTask(void*, OVERLAPPED*) {
    if (m_progress) m_progress(TASK_STATE_FAILED, 0, 0, m_key, m_user);
    TaskFinishCallback finish = std::move(m_finish);
    std::string key = m_key;
    if (finish) finish(0, key, this);
}

// ---- manager ----

CDataManager::CDataManager() {
    SYSTEM_INFO info{};
    GetSystemInfo(&info);
    int processors = info.dwNumberOfProcessors > 0 ? static_cast<int>(info.dwNumberOfProcessors) : 1;
    m_pool.Initialize(this, 4 * processors);
}

CDataManager::~CDataManager() {
    {
        std::lock_guard<std::mutex> g(m_taskLock);
        for (auto& [key, task] : m_running) task->RequestStop();
    }
    m_pool.Shutdown(kShutdownWaitMs);
    if (m_hWnd) DestroyWindow();
}

void CDataManager::Queue(ITask* task) { m_pool.QueueRequest(task); }

void CDataManager::Start() {
    m_loaded.store(0);
    CDbManager::Instance();
    Queue(this);
}

void CDataManager::DoTask(void*, OVERLAPPED*) {
    {
        std::lock_guard<std::mutex> g(m_startLock);
        CDbManager& registry = CDbManager::Instance();
        if (registry.State() == -1) registry.LoadAll();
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

void CDataManager::TaskFinishNotify(int, const std::string& key, void* task) {
    OutputDebugStringA("CDataManager::TaskFinishNotify\r\n");
    OutputDebugStringA(key.c_str());
    std::function<void(const std::string&, const std::string&)> notify;
    {
        std::lock_guard<std::mutex> g(m_notifyLock);
        notify = m_copyFinish;
    }
    if (notify && task) {
        auto* copy = static_cast<CCopyFileTask*>(task);
        CxLog::Instance().WriteFormat(L"DataManager", L"CDataManager::TaskFinishNotify", __LINE__, CXLOG_LEVEL_MESSAGE,
                                      L"From: %s\r\nTo: %s\r\n", vemo::text::AnsiToWide(copy->Source()).c_str(),
                                      vemo::text::AnsiToWide(copy->Target()).c_str());
        OutputDebugStringA(key.c_str());
        notify(copy->Source(), copy->Target());
    }
    Finished(key);
}

void CDataManager::DownloadFinishNotify(int, const std::string& key, void*) { Finished(key); }

void CDataManager::Finished(const std::string& key) {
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

void CDataManager::WaitNoRunningTasks() {
    std::unique_lock<std::mutex> g(m_taskLock);
    m_taskEnded.wait(g, [this] { return m_running.empty(); });
}

void CDataManager::TaskProgressNotify(ETaskState, DWORD, DWORD, const std::string&, DWORD) {}

std::shared_ptr<CDBTableData> CDataManager::GetNamedObject(const std::string& id) {
    return CDbManager::Instance().GetTable(id);
}

std::shared_ptr<CDataManager> CreateDataManager() {
    auto manager = std::make_shared<CDataManager>();
    RECT empty = {0, 0, 0, 0};
    manager->Create(nullptr, &empty, L"DataManger", WS_POPUP, WS_EX_LAYERED | WS_EX_APPWINDOW);
    return manager;
}

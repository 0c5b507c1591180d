#pragma once
// The work behind the progress window, without its window: importing records into a folder
// (task 3; task 4 also queues their full-text downloads) and saving a web page as a record
// (task 0).
//
// Contract:
// - SetTask copies everything; the record list is not changed while the worker runs.
// - WordProc is the worker body: it runs on the calling thread, calls only the data middle
//   layer (and, for task 4, the download service; for task 0, the web-page downloader) and
//   reports through the sink, which the progress window makes a posted WM_PROGRESS_RESULT:
//     task 3: (3, 0) then (1, 0); task 4: (4, 0) then (1, 0);
//     task 0: (0, 0|1|2) on failure, or (2, SWebPageResult*) whose payload the receiver owns;
//     any other code: (1, 0).
//   The counts and the imported GUIDs are written before the completion message is posted,
//   the percentage (one atomic value) while the worker runs.
// - Import: paced (10 ms unless set otherwise), one AddLiterature per record, then the pause;
//   unpaced, the records go in file order in batches of up to 500 (and 4 MB), each batch one
//   request and one transaction (AddMultiLiteratureEach), the percentage moving on by batch.
//   Either way 0 counts as added (a new record, or one of the user's records that the folder
//   gains), 0x20001F4A as present (the folder holds the record already: it was merged into
//   that one, its empty fields filled), any other result as a failure; added and present
//   together are the successes. So the added count is what the folder gained. Every present
//   record is logged ("导入题录已存在，标题=%s，guid=%s") and listed in Present(). When the data
//   server cannot be reached any more, or the target folder is gone, the records not yet sent
//   are counted as failures at once and the worker ends as it would after the last record
//   (LostCode() tells why).
// - OnProgressResult is what the window does with a result on its own thread: the message
//   to show (empty: none) and whether and how the window ends (1, or 2 when an import
//   stored nothing).

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Header/Records/LiteratureInfo.h"

class ISwitchboard;

namespace citeforge {

enum EProgressTask {
    eProgressSaveWebPage = 0,
    eProgressImport = 3,
    eProgressImportDownload = 4,
};

// The private message the worker posts to the progress window (wParam the code).
constexpr unsigned kWmProgressResult = 0x0400 + 257;

// A web page on disk, waiting for its record (task 0).
struct SWebPageResult {
    std::shared_ptr<SLiteratureInfo> record;
    std::wstring folderGuid;
    std::wstring vunGuid;
};

// The web-page downloader of the web capture: saves a page with its resources into a folder
// as <name>.html; non-zero on success. While it runs it tells how far it is.
class IHTMLDownloader {
public:
    virtual ~IHTMLDownloader() = default;
    virtual int Download(const std::wstring& url, const std::wstring& folder, const std::wstring& name) = 0;
    virtual double PagePercent() const = 0;
    virtual int32_t ResourcesTotal() const = 0;
    virtual int32_t ResourcesRemaining() const = 0;
};

// Where the worker's results go.
class IProgressSink {
public:
    virtual ~IProgressSink() = default;
    virtual void PostProgressResult(uintptr_t code, intptr_t value) = 0;
};

// What the window does with one result.
struct SProgressOutcome {
    std::wstring text;     // the message box text; empty for none
    std::wstring caption;
    int endCode = 0;       // 0 the window stays, 1 or 2 the modal result
};

// The message of an import that stored something (task 3, or 4 with its downloads):
// "导入题录完成，成功%d条，已存在%d条，失败%d条。" and its kin.
std::wstring ImportDoneText(int task, int32_t added, int32_t present, int32_t failed);

// The web-page file name of a title: \ / : * ? " < > | become "_".
std::wstring CleanWebPageName(const std::wstring& title);

class CProgressTask {
public:
    using Records = std::vector<std::shared_ptr<SLiteratureInfo>>;
    using DownloadQueue =
        std::function<int(const std::wstring& vun, const std::wstring& user, const std::set<std::wstring>& guids)>;

    CProgressTask(ISwitchboard& sb, std::wstring user);

    void SetTask(const std::wstring& vunGuid, const std::wstring& folderGuid, int task, const std::wstring& title,
                 const std::wstring& link, const std::wstring& caption, const Records& records);
    void SetPace(std::chrono::milliseconds pace) { m_pace = pace; }
    // The entries of the file the reader could not take: they count as failed, so that the
    // three counts add up to the entries of the file.
    void SetUnreadRecords(int32_t count) { m_unread = count < 0 ? 0 : count; }
    // Import the records of a reference file instead of the record list: the worker reads it
    // a piece at a time (ReadReferenceFileInPieces) and stores each piece's records before it
    // reads on, so that a file of any size is imported in bounded memory; the percentage is
    // the share of the file read and stored. `entries`: the entries of the file as a preview
    // found them (read or not), for the failures of an import that ended early. The entries
    // the reader could not take count as failed.
    void SetFileSource(const std::wstring& path, unsigned codePage, int format, int64_t entries);
    // The download service's queue (DownloadLiterature::AddDownloadTask unless replaced).
    void SetDownloadQueue(DownloadQueue queue) { m_queue = std::move(queue); }
    // The web-page downloader of task 0 (not owned).
    void SetDownloader(IHTMLDownloader* downloader) { m_downloader = downloader; }

    void WordProc(IProgressSink& sink);
    SProgressOutcome OnProgressResult(uintptr_t code, intptr_t value);
    // Adds the web page's record (the payload is freed); the message to show, or empty.
    std::wstring HtmlDownloadFinish(std::unique_ptr<SWebPageResult> result);

    // The timer tick: the percentage, for task 0 recomputed from the downloader first.
    double Tick();
    // "正在导入题录，已完成 %.1f%%" and its kin.
    std::wstring ProgressText() const;

    int Task() const { return m_task; }
    const std::wstring& Caption() const { return m_caption; }
    double Percent() const { return m_percent.load(); }
    // Added and present together (the successes); Failed() includes the unread entries.
    int32_t Succeeded() const { return m_added + m_present; }
    int32_t Added() const { return m_added; }
    int32_t Present() const { return m_present; }
    int32_t Failed() const { return m_failed; }
    // The records merged into one the folder held (title, GUID), in file order.
    const std::vector<std::pair<std::wstring, std::wstring>>& PresentRecords() const { return m_presentRecords; }
    // The records that were not stored (title, result code), in file order.
    const std::vector<std::pair<std::wstring, int>>& FailedRecords() const { return m_failedRecords; }
    int LostCode() const { return m_lost; }
    const std::set<std::wstring>& ImportedGuids() const { return m_guids; }

private:
    void Import(IProgressSink& sink);
    // Stores records into the folder, adding to the counts and lists; the percentage goes from
    // `from` to `to` as they are stored.
    void StoreRecords(Records& records, double from, double to);
    // The two ways of storing them; results[i] gets the result of records[i] once it is sent.
    void StoreOneByOne(Records& records, std::vector<int>& results, double from, double to);
    void StoreInBatches(Records& records, std::vector<int>& results, double from, double to);
    // Counts and logs the result of one record; a result that ends the import ends it.
    void Settle(const std::shared_ptr<SLiteratureInfo>& record, int rc);
    void SaveWebPage(IProgressSink& sink);

    ISwitchboard& m_sb;
    std::wstring m_user;
    std::wstring m_vunGuid, m_folderGuid, m_title, m_link;
    std::wstring m_caption = L"保存网页资料...";
    int m_task = eProgressImport;
    Records m_records;
    std::wstring m_file;
    unsigned m_codePage = 0;
    int m_format = -1;
    int64_t m_entries = 0;
    std::chrono::milliseconds m_pace{10};
    DownloadQueue m_queue;
    IHTMLDownloader* m_downloader = nullptr;
    std::atomic<double> m_percent{0};
    int32_t m_added = 0, m_present = 0, m_failed = 0, m_unread = 0;
    std::vector<std::pair<std::wstring, std::wstring>> m_presentRecords;
    std::vector<std::pair<std::wstring, int>> m_failedRecords;
    int m_lost = 0;
    std::set<std::wstring> m_guids;
};

}  // namespace citeforge

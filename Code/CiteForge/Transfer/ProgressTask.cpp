// The work behind the progress window.

#include "Code/CiteForge/Transfer/ProgressTask.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <thread>
#include <vector>

#include "Code/CiteForge/Capture/TextFunctions.h"
#include "Code/CiteForge/Duplicate/VaultRecords.h"
#include "Code/CiteForge/Exchange/Md5Helper.h"
#include "Code/CiteForge/Transfer/DownloadTask.h"
#include "Common/Log/CxLog.h"
#include "Common/Stream/RecordCodec.h"
#include "Header/CiteForge/ReferenceFile.h"
#include "Header/Switchboard/ISwitchboard.h"
#include "Platform/SiteSettings/SiteSettings.h"
#include "Platform/System/Files.h"
#include "Platform/System/Path.h"
#include "Platform/System/Shell.h"
#include "Platform/System/Time.h"
#include "Common/Log/DetailLog.h"

namespace citeforge {
namespace {

// Imports literature records or saves a web page on a worker thread, then turns the posted results
// into what the window shows. WordProc picks the job by m_task. Import feeds records, from the
// list or from a file piece by piece, to StoreRecords, which stores them singly or in batches,
// while Settle books each result. The first result that ends the import sets m_lost, which the
// loops test before sending more. Counts and lists are plain members, written before a result is
// posted and read afterwards; m_percent is atomic because Tick reads it while the worker runs.
const wchar_t kImportCaption[] = L"导入题录";
const wchar_t kWebPageCaption[] = L"保存网页";
const wchar_t kNoMd5[] = L"保存网页失败：获取MD5失败。";

// Results that end the import: the data server is gone, or the target folder is.
bool EndsImport(int rc) { return IsVaultLost(rc) || rc == SWB_ERR_FOLDER_NOT_EXIST; }

// The result of a record the import never sent (it ended before the record).
constexpr int kNotSent = INT32_MIN;

// The records of one request of an unpaced import: at most kBatchRecords, and at most
// kBatchBytes on the wire unless a single record takes more.
constexpr size_t kBatchRecords = 500;
constexpr size_t kBatchBytes = 4u << 20;

}  // namespace

std::wstring ImportDoneText(int task, int32_t added, int32_t present, int32_t failed) {
    wchar_t text[200];
    // Three 32-bit counts add at most 33 characters to the fixed wording, so the text fits the 200
    // places.
    std::swprintf(text, 200,
                  task == eProgressImport ? L"导入题录完成，成功%d条，已存在%d条，失败%d条。"
                                          : L"导入题录完成，并添加到下载列表，成功%d条，已存在%d条，失败%d条。",
                  added, present, failed);
    return text;
}

std::wstring CleanWebPageName(const std::wstring& title) {
    std::wstring name = title;
    // Each forbidden character is replaced one for one, so the length stays the same: "a/b?"
    // becomes "a_b_". An empty title stays empty.
    for (auto& c : name) {
        if (std::wstring_view(L"\\/:*?\"<>|").find(c) != std::wstring_view::npos) c = L'_';
    }
    return name;
}

// The queue starts as the real download service; SetDownloadQueue can replace it before the worker
// starts.
CProgressTask::CProgressTask(ISwitchboard& sb, std::wstring user)
    : m_sb(sb), m_user(std::move(user)), m_queue(DownloadLiterature::AddDownloadTask) {}

void CProgressTask::SetTask(const std::wstring& vunGuid, const std::wstring& folderGuid, int task,
                            const std::wstring& title, const std::wstring& link, const std::wstring& caption,
                            const Records& records) {
    m_vunGuid = vunGuid;
    m_folderGuid = folderGuid;
    m_task = task;
    m_title = title;
    m_link = link;
    m_caption = caption;
    m_records.clear();
    m_records = records;
}

void CProgressTask::WordProc(IProgressSink& sink) {
    // An import posts its own code 3 or 4 first and the closing (1, 0) follows from here.
    // SaveWebPage returns directly because it posts exactly one result on each of its paths.
    switch (m_task) {
    case eProgressSaveWebPage:
        SaveWebPage(sink);
        return;
    case eProgressImport:
    case eProgressImportDownload:
        Import(sink);
        break;
    default:
        break;
    }
    sink.PostProgressResult(1, 0);
}

// A path that is not empty is what makes Import read from the file; the record list is then
// ignored, so it is released here.
void CProgressTask::SetFileSource(const std::wstring& path, unsigned codePage, int format, int64_t entries) {
    m_file = path;
    m_codePage = codePage;
    m_format = format;
    m_entries = entries;
    m_records.clear();
}

void CProgressTask::Import(IProgressSink& sink) {
    // The totals are reset here and not in StoreRecords, which runs once for each piece of a file
    // and adds to them.
    m_added = 0;
    m_present = 0;
    m_failed = 0;
    m_lost = 0;
    m_guids.clear();
    m_presentRecords.clear();
    m_failedRecords.clear();
    if (m_file.empty()) {
        StoreRecords(m_records, 0.0, 100.0);
        m_failed += m_unread;
    } else {
        // A file read a piece at a time, each piece's records stored before the next is read:
        // the percentage is the share of the file read, moving on within a piece as its
        // records are stored.
        double read = 0, step = 0;
        // Entries handed over so far, readable or not. It is compared with m_entries at the end to
        // find those never reached.
        int64_t reached = 0;
        ReadReferenceFileInPieces(
            m_file, m_codePage, m_format,
            [&](SReferenceReadResult& piece) {
                m_failed += piece.nFailed;
                // The whole piece counts as reached before it is stored. If the import ends inside
                // it, StoreRecords books the unsent rest as failed, and the sum after the reading
                // does not count them again.
                reached += static_cast<int64_t>(piece.vecLiterature.size()) + piece.nFailed;
                // The piece's records take about the share the last piece of the file took.
                const double from = m_percent.load();
                // The end of the range is a forecast. After a report of 25 of 100, read and step
                // are both 25, so the next piece moves the percentage from 25 to 50. Before the
                // first report both are 0 and the percentage holds still. The max keeps the range
                // from running backwards.
                StoreRecords(piece.vecLiterature, from, std::min(100.0, std::max(from, read + step)));
                // Returning false tells the reader to stop, as no later piece could be stored.
                return m_lost == 0;
            },
            [&](int64_t done, int64_t total) {
                const double now = total > 0 ? static_cast<double>(done) * 100.0 / static_cast<double>(total) : 100.0;
                step = now - read;
                read = now;
                // Raises the percentage only, so a forecast that ran ahead is not pulled back.
                // After a lost import it stays at the 100 that Settle stored.
                if (m_lost == 0 && now > m_percent.load()) m_percent.store(now);
            });
        // The entries an import that ended early never reached failed too.
        if (m_entries > reached) m_failed += static_cast<int32_t>(m_entries - reached);
        m_percent.store(100.0);
    }
    if (m_task == eProgressImport) {
        sink.PostProgressResult(3, 0);
        return;
    }
    // The GUIDs cover added and present records alike, so a record merged into an existing one
    // gets its download as well. The queue is filled before the result is posted, and left alone
    // when nothing succeeded.
    if (Succeeded() >= 1 && m_queue) m_queue(m_vunGuid, m_user, m_guids);
    sink.PostProgressResult(4, 0);
}

// Books added and failed records at once. Present ones are counted later by StoreRecords, which
// also lists them, so counting them here would double them.
void CProgressTask::Settle(const std::shared_ptr<SLiteratureInfo>& record, int rc) {
    if (rc == 0 || rc == SWB_ERR_LITERATURE_EXISTS) {
        if (rc == 0) ++m_added;
        // Read after the store call has returned, when the record carries the GUID it is kept
        // under.
        if (m_task == eProgressImportDownload) m_guids.insert(record->sLiterGuid);
        VEMO_DETAIL_AT(L"ProgressDlg", L"CProgressDlg::WordProc", 0, L"导入题录成功，标题=%s，guid=%s",
                       record->sTitle.c_str(), record->sLiterGuid.c_str());
        return;
    }
    // The record may be null here, since the storing loops pass empty entries on as
    // SWB_ERR_PARAMETER; hence the check before its title is logged.
    ++m_failed;
    VEMO_DETAIL_AT(L"ProgressDlg", L"CProgressDlg::WordProc", 0, L"导入题录失败%d，标题=%s", rc,
                   record ? record->sTitle.c_str() : L"");
    // Every later request would fail the same way (or wait in vain for the server): the
    // records not sent are not stored either.
    if (EndsImport(rc) && m_lost == 0) {
        // The first ending code is kept even if later records of the same batch report another
        // one. StoreRecords gives this code as the reason for all unsent records.
        m_lost = rc;
        m_percent.store(100.0);
    }
}

void CProgressTask::StoreOneByOne(Records& records, std::vector<int>& results, double from, double to) {
    const size_t n = records.size();
    for (size_t i = 0; i < n && m_lost == 0; ++i) {
        auto& record = records[i];
        results[i] = record ? m_sb.AddLiterature(record, m_vunGuid, m_user, m_folderGuid, 0, 1) : SWB_ERR_PARAMETER;
        Settle(record, results[i]);
        // Skipped once the import is lost, or it would overwrite the 100 set by Settle. With 4
        // records and a range from 25 to 50, the first one moves it to 31.25.
        if (m_lost == 0) m_percent.store(from + (to - from) * static_cast<double>(i + 1) / static_cast<double>(n));
        if (m_pace.count() > 0) std::this_thread::sleep_for(m_pace);
    }
}

void CProgressTask::StoreInBatches(Records& records, std::vector<int>& results, double from, double to) {
    const size_t n = records.size();
    size_t at = 0;
    while (at < n && m_lost == 0) {
        // The next request's records, in file order: the data server stores them in their
        // order, so which of two equal records is stored and which merged is as in the file.
        Records batch;
        // Maps a position in the batch back to the position in records, because null entries are
        // left out of the request. For A, null, B the batch is A, B and places is 0, 2.
        std::vector<size_t> places;
        size_t bytes = 0, end = at;
        for (; end < n && batch.size() < kBatchRecords; ++end) {
            auto& record = records[end];
            if (!record) {
                // Settled without being sent; the entry still uses up its place, so the loop moves
                // past it.
                results[end] = SWB_ERR_PARAMETER;
                Settle(record, results[end]);
                continue;
            }
            record->nMask = record->nMask2 = -1;
            const size_t size = LiteratureInfoWireBytes(*record);
            // The record that does not fit is not consumed and opens the next batch: 3 MB followed
            // by 2 MB makes two requests. An empty batch takes a record of whatever size,
            // otherwise an oversized one would keep the outer loop from advancing.
            if (!batch.empty() && bytes + size > kBatchBytes) break;
            bytes += size;
            batch.push_back(record);
            places.push_back(end);
        }
        // The batch is empty when the remaining entries were all null, and then no request is
        // made.
        if (!batch.empty()) {
            std::vector<int> outcomes;
            m_sb.AddMultiLiteratureEach(batch, m_vunGuid, m_user, m_folderGuid, 0, outcomes);
            for (size_t k = 0; k < batch.size(); ++k) {
                // outcomes[k] belongs to batch[k], and places[k] leads back to the record and its
                // result slot.
                results[places[k]] = outcomes[k];
                Settle(records[places[k]], outcomes[k]);
            }
        }
        // end counts skipped nulls too, so the percentage reflects places in the list and not only
        // records sent.
        at = end;
        if (m_lost == 0) m_percent.store(from + (to - from) * static_cast<double>(at) / static_cast<double>(n));
    }
}

// Stores first and builds the lists afterwards from the results by index, which keeps both lists
// in file order even though batches settle null entries before the records around them.
void CProgressTask::StoreRecords(Records& records, double from, double to) {
    const size_t n = records.size();
    // The result of each record by its place in the file.
    std::vector<int> results(n, kNotSent);
    // Paced, the records go one by one (the pause spreads the notices for the windows);
    // unpaced, in batches of one request each.
    if (m_pace.count() > 0)
        StoreOneByOne(records, results, from, to);
    else
        StoreInBatches(records, results, from, to);
    int32_t notSent = 0;
    for (size_t i = 0; i < n; ++i) {
        const std::wstring title = records[i] ? records[i]->sTitle : L"";
        // Both loops cover the full list unless m_lost is set, so a slot still holding kNotSent
        // means that the import ended earlier and m_lost holds the code.
        if (results[i] == kNotSent) {
            // Not sent: failed too, for the reason the import ended.
            ++notSent;
            m_failedRecords.emplace_back(title, m_lost);
        } else if (results[i] == SWB_ERR_LITERATURE_EXISTS) {
            ++m_present;
            m_presentRecords.emplace_back(title, records[i]->sLiterGuid);
            // Always written: the user asked for these records and finds them only as the
            // records they were merged into.
            ::CxLog::WriteNoThrow(L"ProgressDlg", L"CProgressDlg::WordProc", 0, CXLOG_LEVEL_MESSAGE,
                                  L"导入题录已存在，标题=%s，guid=%s", title.c_str(), records[i]->sLiterGuid.c_str());
        } else if (results[i] != 0) {
            // Only the list is extended here, since Settle has already counted this failure.
            m_failedRecords.emplace_back(title, results[i]);
        }
    }
    m_failed += notSent;
}

void CProgressTask::SaveWebPage(IProgressSink& sink) {
    std::wstring folder;
    if (m_sb.GetSyncRootPath(folder, m_vunGuid, m_user) != 0) {
        sink.PostProgressResult(0, 0);
        return;
    }
    if (!folder.empty() && folder.back() != L'\\' && folder.back() != L'/') folder += L'\\';
    folder += L"webpage\\";
    SHCreateDirectoryExW(nullptr, folder.c_str(), nullptr);

    const std::wstring clean = CleanWebPageName(m_title);
    std::wstring name = clean;
    // Looks for the first free name: "page", then "page(1)", then "page(2)", so a page saved
    // earlier is not overwritten.
    for (int counter = 1; PathFileExistsW((folder + name + L".html").c_str()); ++counter) {
        name = clean + L"(" + std::to_wstring(counter) + L")";
    }
    // Creating the empty file tests whether the system accepts the name. If it does not, a GUID
    // serves as the file name, while the record keeps the real title.
    HANDLE h = CreateFileW((folder + name + L".html").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE || h == nullptr) {
        name = MakeGuidText();
    } else {
        CloseHandle(h);
    }
    // Download returns non-zero on success, unlike the switchboard calls, where 0 means success.
    if (!m_downloader || m_downloader->Download(m_link, folder, name) == 0) {
        sink.PostProgressResult(0, 2);
        return;
    }
    auto result = std::make_unique<SWebPageResult>();
    result->record = std::make_shared<SLiteratureInfo>();
    result->record->sTitle = m_title;
    result->record->sLink = m_link;
    const std::wstring full = folder + name + L".html";
    const size_t at = full.rfind(L"webpage");
    result->record->sPath = at == std::wstring::npos ? full : full.substr(at);
    result->record->sStyle = L"6";
    result->folderGuid = m_folderGuid;
    result->vunGuid = m_vunGuid;
    // Ownership travels through the message as an integer. OnProgressResult wraps it in a
    // unique_ptr again for code 2, so each such result must be handed to it exactly once.
    sink.PostProgressResult(2, reinterpret_cast<intptr_t>(result.release()));
}

std::wstring CProgressTask::HtmlDownloadFinish(std::unique_ptr<SWebPageResult> result) {
    if (!result || !result->record) return L"";
    auto& record = result->record;
    // Works with this task's own GUIDs; only the record is taken from the payload.
    int rc = m_sb.AddLiterature(record, m_vunGuid, m_user, m_folderGuid, 1, 1);
    if (rc == 0) {
        VEMO_DETAIL_AT(L"ProgressDlg", L"CProgressDlg::HtmlDownloadFinish", 0, L"添加网页资料成功，标题=%s，guid=%s",
                       record->sTitle.c_str(), record->sLiterGuid.c_str());
        return L"";
    }
    if (rc != SWB_ERR_LITERATURE_EXISTS) {
        VEMO_DETAIL_AT(L"ProgressDlg", L"CProgressDlg::HtmlDownloadFinish", 0, L"添加网页资料失败%d，标题=%s", rc,
                       record->sTitle.c_str());
        return L"";
    }
    // The same page lies in the folder already: this one becomes a record of its own.
    SYSTEMTIME now{};
    GetSystemTime(&now);
    wchar_t stamp[64];
    std::swprintf(stamp, 64, L"%d%d%d%d%d%d", now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond);
    std::wstring md5;
    // The title joined with the current UTC time, down to the second, gives a hash that differs
    // from one saving to the next.
    if (!CMd5Helper().TextMd5(record->sTitle + stamp, md5)) {
        VEMO_DETAIL_AT(L"ProgressDlg", L"CProgressDlg::HtmlDownloadFinish", 0, L"保存网页失败：获取MD5失败。标题=%s",
                       record->sTitle.c_str());
        return kNoMd5;
    }
    record->sDOI = md5;
    // Cleared so that the second attempt does not carry over the GUID from the first one.
    record->sLiterGuid.clear();
    rc = m_sb.AddLiterature(record, m_vunGuid, m_user, m_folderGuid, 1, 1);
    if (rc == 0) {
        VEMO_DETAIL_AT(L"ProgressDlg", L"CProgressDlg::HtmlDownloadFinish", 0, L"添加网页资料成功，标题=%s，guid=%s",
                       record->sTitle.c_str(), record->sLiterGuid.c_str());
    } else {
        VEMO_DETAIL_AT(L"ProgressDlg", L"CProgressDlg::HtmlDownloadFinish", 0, L"添加网页资料失败%d，标题=%s", rc,
                       record->sTitle.c_str());
    }
    // A failed second attempt is only logged. The MD5 failure is the one case that returns a
    // message.
    return L"";
}

// Runs after the worker has posted, so it can read the counts without a lock. An end code of 0, as
// for code 1, leaves the window open.
SProgressOutcome CProgressTask::OnProgressResult(uintptr_t code, intptr_t value) {
    SProgressOutcome out;
    switch (code) {
    case 0:
        out.caption = kWebPageCaption;
        out.text = value == 0   ? L"保存网页失败：无法获得学习单元路径。"
                   : value == 1 ? kNoMd5
                                : L"保存网页失败";
        out.endCode = 1;
        return out;
    case 1:
        return out;
    case 2:
        out.caption = kWebPageCaption;
        out.text = HtmlDownloadFinish(std::unique_ptr<SWebPageResult>(reinterpret_cast<SWebPageResult*>(value)));
        out.endCode = 1;
        return out;
    case 3:
    case 4: {
        // Present records are successes too, so an import that only merged still shows its
        // message. With none at all the window ends with 2 and no text.
        if (Succeeded() == 0) {
            out.endCode = 2;
            return out;
        }
        // Codes 3 and 4 have the same values as eProgressImport and eProgressImportDownload, so
        // the code can be passed as the task.
        out.text = ImportDoneText(static_cast<int>(code), m_added, m_present, m_failed);
        out.caption = kImportCaption;
        out.endCode = 1;
        return out;
    }
    default:
        out.endCode = 1;
        return out;
    }
}

double CProgressTask::Tick() {
    // The downloader is queried here while Download may still be running on the worker.
    if (m_task == eProgressSaveWebPage && m_downloader) {
        const int32_t total = m_downloader->ResourcesTotal();
        const double resources =
            total == 0 ? 0.0 : (total - m_downloader->ResourcesRemaining()) * 100.0 / static_cast<double>(total);
        // The page weighs 30 percent and its resources 70. A finished page with 4 of 10 resources
        // remaining gives 30 + 42 = 72. A total of 0 counts as no resource progress and avoids the
        // division.
        m_percent.store(0.3 * m_downloader->PagePercent() + 0.7 * resources);
    }
    return m_percent.load();
}

std::wstring CProgressTask::ProgressText() const {
    wchar_t text[96];
    const wchar_t* format = m_task == eProgressSaveWebPage ? L"正在保存网页资料，已完成 %.1f%%"
                            : (m_task == eProgressImport || m_task == eProgressImportDownload)
                                ? L"正在导入题录，已完成 %.1f%%"
                                : L"已完成 %.1f%%";
    std::swprintf(text, 96, format, m_percent.load());
    return text;
}

}  // namespace citeforge

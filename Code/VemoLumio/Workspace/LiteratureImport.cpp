// Importing document files and disk folders into a learning unit (see LiteratureImport.h).
#include "Code/VemoLumio/Workspace/LiteratureImport.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <cwctype>
#include <filesystem>
#include <fstream>
#include <set>
#include <system_error>
#include <thread>
#include <chrono>

#include "Code/VemoLumio/Services/LateServices.h"
#include "Common/Log/CxLog.h"
#include "Platform/System/Path.h"
#include "Platform/Text/Unicode.h"

namespace literature_import {

namespace {

namespace fs = std::filesystem;

// Windows error codes for the checks made here before the data server is asked.
constexpr int kErrFileNotFound = 2;
constexpr int kErrPathNotFound = 3;
// Covers a directory given as a file, a file that cannot be opened and, in the scan, any listing
// error other than a missing folder.
constexpr int kErrAccessDenied = 5;
constexpr int kErrHandleEof = 38;

// Maps character by character under the current C locale, which is enough for the ASCII extensions
// compared here.
std::wstring Lower(std::wstring s) {
    for (auto& c : s) c = static_cast<wchar_t>(std::towlower(c));
    return s;
}

// Accepts both separators. A path that ends in one gives an empty name.
std::wstring LastComponent(const std::wstring& path) {
    const size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

// 0 when the file can be read and holds something, else the code with its text.
int CheckReadable(const std::wstring& path, std::wstring& text) {
    const std::string native = vemo::platform::NativePath(path);
    struct stat st {};
    // Any failure of stat, not just a missing file, is reported as the file not existing.
    if (::stat(native.c_str(), &st) != 0) {
        text = L"文件不存在";
        return kErrFileNotFound;
    }
    // Tested before the open, because on some systems a directory can be opened as a stream.
    if (S_ISDIR(st.st_mode)) {
        text = L"不是文件";
        return kErrAccessDenied;
    }
    // stat can succeed on a file the user may not read, so opening it is the real test. The size
    // is judged afterwards, so an unreadable empty file is reported as unreadable.
    std::ifstream in(native, std::ios::binary);
    if (!in) {
        text = L"文件无法读取";
        return kErrAccessDenied;
    }
    if (st.st_size == 0) {
        text = L"文件为空";
        return kErrHandleEof;
    }
    return 0;
}

}  // namespace

// The dot is part of the comparison: ".DOV" matches, "dov" does not.
bool IsDoiFormat(const std::wstring& extension) {
    static const std::set<std::wstring> kFormats = {L".dov", L".vpx", L".zq"};
    return kFormats.count(Lower(extension)) != 0;
}

// Only the last component is searched, so a dot in a folder name does not count: "v1.2/readme"
// gives "", while "a.tar.gz" gives ".gz".
std::wstring ExtensionOf(const std::wstring& path) {
    const std::wstring name = LastComponent(path);
    const size_t dot = name.find_last_of(L'.');
    return dot == std::wstring::npos ? std::wstring() : name.substr(dot);
}

// Cuts at the last dot only: "report.v2.pdf" becomes "report.v2". A name such as ".pdf" leaves an
// empty title.
std::wstring TitleOf(const std::wstring& path) {
    const std::wstring name = LastComponent(path);
    const size_t dot = name.find_last_of(L'.');
    return dot == std::wstring::npos ? name : name.substr(0, dot);
}

// Goes by the code alone, so a literature that already existed gets a line too. A failure without
// text shows its number instead.
std::wstring FailureReport(const std::vector<SFileOutcome>& outcomes) {
    std::wstring text;
    for (const SFileOutcome& o : outcomes) {
        if (o.code == 0) continue;
        if (!text.empty()) text += L"\n";
        text += LastComponent(o.source) + L"：" + (o.text.empty() ? std::to_wstring(o.code) : o.text);
    }
    return text;
}

std::vector<std::pair<std::wstring, std::wstring>> FilterPairs(const wchar_t* filter, size_t length) {
    std::vector<std::wstring> texts;
    // Reading ends at the first empty text or at length. Each text is read up to its zero, so the
    // filter must be zero-terminated. A trailing label without a pattern is dropped by the pairing
    // loop.
    for (size_t i = 0; i < length && filter[i] != L'\0';) {
        std::wstring t(filter + i);
        i += t.size() + 1;
        texts.push_back(std::move(t));
    }
    std::vector<std::pair<std::wstring, std::wstring>> pairs;
    for (size_t i = 0; i + 1 < texts.size(); i += 2) pairs.emplace_back(texts[i], texts[i + 1]);
    return pairs;
}

// No extension appears in two of the sets, so the order of the tests does not matter. Plain ".txt"
// files count as reference files, not as documents.
EOpenFileKind OpenFileKind(const std::wstring& path) {
    static const std::set<std::wstring> kUnits = {L".vun", L".qrk"};
    static const std::set<std::wstring> kDocuments = {L".vpx", L".pdf", L".zq", L".dov", L".qra"};
    static const std::set<std::wstring> kReferences = {L".zyn", L".enw", L".ris", L".bib", L".txt"};
    const std::wstring ext = Lower(ExtensionOf(path));
    if (kUnits.count(ext)) return eOpenUnitFile;
    if (kDocuments.count(ext)) return eOpenDocument;
    if (kReferences.count(ext)) return eOpenReferenceFile;
    return eOpenNothing;
}

int ProgressPercent(int handled, int total) {
    // Guards the division when there is nothing to handle.
    if (total <= 0) return 0;
    const double percent = static_cast<double>(handled) / total * 100.0;
    // 1 of 3 gives 33 and 199 of 200 gives 99 by truncation; only the exact 100 of 3 of 3 needs
    // the replacement.
    return percent == 100.0 ? 99 : static_cast<int>(percent);
}

// Empty readers are replaced by the defaults, so ImportFile can call both without a test. The
// switchboard is held by reference and must outlive this object.
CLiteratureImport::CLiteratureImport(ISwitchboard& sb, std::wstring user, DoiReader doi, TitleReader title)
    : m_sb(sb), m_user(std::move(user)), m_doi(std::move(doi)), m_title(std::move(title)) {
    if (!m_doi) m_doi = [](const std::wstring& p) { return vemo::lumio::LateDocumentDoi(p); };
    if (!m_title) m_title = [](const std::wstring& p) { return vemo::lumio::LateDocumentTitle(p); };
}

// Checks the file, builds the record, copies the file, reads the DOI and sends the add request, in
// that order. An early return leaves the later fields of the outcome empty, so callers must test
// literGuid and copyPath before relying on them.
SFileOutcome CLiteratureImport::ImportFile(const std::wstring& path, const std::wstring& vunGuid,
                                           const std::wstring& folderGuid, ECopy copy, bool refreshExisting) {
    SFileOutcome out;
    out.source = path;
    if ((out.code = CheckReadable(path, out.text)) != 0) return out;

    auto record = std::make_shared<SLiteratureInfo>();
    record->sTitle = TitleOf(path);
    // A PDF that names its own title is recorded by it (its information's "Title", blanks
    // and line breaks at its ends taken off), else by its file name.
    if (Lower(ExtensionOf(path)) == L".pdf") {
        std::wstring own = m_title(path);
        // U+3000 is the full-width space, common in Chinese titles. For "  Deep Nets" followed by
        // a line break, first is 2 and the last kept index is 10, so 9 characters remain. A title
        // of blanks only becomes empty and the file name stays.
        const size_t first = own.find_first_not_of(L" \t\r\n\x3000");
        own = first == std::wstring::npos ? std::wstring() : own.substr(first, own.find_last_not_of(L" \t\r\n\x3000") - first + 1);
        if (!own.empty()) record->sTitle = own;
    }
    record->sPath = vemo::platform::FullPath(path);
    // -1 sets every bit of the mask, in contrast to the single bit used for the path update
    // further down.
    record->nMask = -1;
    record->nMask2 = -1;
    if (copy != eNoCopy) {
        std::wstring copied;
        // The copy precedes the add request so that the record is sent with its final path. It is
        // therefore also made for a literature that turns out to exist, and the refresh below uses
        // it.
        const int rc = m_sb.CopyFileToSycPath(copied, record->sPath, m_user, vunGuid);
        if (rc == 0) {
            record->sPath = copied;
        } else if (copy == eCopyOrKeepPath) {
            CXLOG_MSG(L"复制文件失败：%d", rc);
        } else {
            // The record would point at the user's own file: the file fails instead.
            out.code = rc;
            out.text = L"复制文件失败：" + m_sb.GetErrorText(static_cast<uint32_t>(rc));
            return out;
        }
    }
    // Without a copy, or after a failed one that was let pass, this is the full path of the source
    // file.
    out.copyPath = record->sPath;
    if (IsDoiFormat(ExtensionOf(path))) record->sDOI = m_doi(record->sPath);

    out.code = m_sb.AddLiterature(record, vunGuid, m_user, folderGuid, 0, 1);
    // Taken before the code is checked: for an existing literature the record's GUID is also what
    // the lookup below searches by.
    out.literGuid = record->sLiterGuid;
    if (out.code == 0) return out;
    out.text = m_sb.GetErrorText(static_cast<uint32_t>(out.code));
    // A folder import passes refreshExisting as false and ends here, leaving the stored path of an
    // existing literature as it was.
    if (out.code != SWB_ERR_LITERATURE_EXISTS || !refreshExisting) {
        out.existed = out.code == SWB_ERR_LITERATURE_EXISTS;
        return out;
    }

    std::shared_ptr<SLiteratureInfo> existing;
    const int read = m_sb.GetLiteratureInfo(existing, vunGuid, m_user, record->sLiterGuid, -1, -1);
    if (read != 0 || !existing) {
        // A read that succeeds without giving a record keeps the "exists" code, so the outcome can
        // never turn into 0 here. existed stays false, which keeps callers from trying to open it.
        out.code = read != 0 ? read : out.code;
        out.text = m_sb.GetErrorText(static_cast<uint32_t>(out.code));
        return out;
    }
    // The code stays at "exists" even when the refresh succeeds, so callers must look at existed
    // to tell this case from a real failure.
    out.existed = true;
    out.literGuid = existing->sLiterGuid.empty() ? record->sLiterGuid : existing->sLiterGuid;
    // The stored path is replaced only by a different one that is really on disk; otherwise the
    // outcome reports the path already stored.
    if (PathFileExistsW(record->sPath.c_str()) && record->sPath != existing->sPath) {
        existing->sPath = record->sPath;
        existing->nMask = 0x200;  // the file path only
        existing->nMask2 = 0;
        if (const int rc = m_sb.UpdateLiteratureInfo(existing, vunGuid, m_user, folderGuid); rc != 0) {
            out.code = rc;
            out.text = m_sb.GetErrorText(static_cast<uint32_t>(rc));
        }
    } else {
        out.copyPath = existing->sPath;
    }
    return out;
}

std::vector<SFileOutcome> CLiteratureImport::ImportFiles(const std::list<std::wstring>& paths,
                                                         const std::wstring& vunGuid, const std::wstring& folderGuid,
                                                         bool copy, const ProgressFn& progress,
                                                         const volatile int* keepGoing) {
    std::vector<SFileOutcome> outcomes;
    // GUIDs of added and existing literatures. The progress count is the size of this set, so
    // three files of which two lead to the same literature give a count of 2, while the percentage
    // covers all three.
    std::set<std::wstring> seen;
    const int total = static_cast<int>(paths.size());
    int handled = 0;
    for (const std::wstring& path : paths) {
        // Leaving early makes the result shorter than paths, which is how NewLiteratureFromFile
        // recognises a stop.
        if (keepGoing && *keepGoing == 0) break;
        outcomes.push_back(ImportFile(path, vunGuid, folderGuid, copy ? eCopyOrFail : eNoCopy, true));
        if (outcomes.back().code == 0 || outcomes.back().existed) seen.insert(outcomes.back().literGuid);
        ++handled;
        if (progress) {
            // The callback takes references, so it gets fresh local values; whatever it writes to
            // them is dropped.
            int percent = ProgressPercent(handled, total);
            int count = static_cast<int>(seen.size());
            progress(percent, count);
        }
    }
    return outcomes;
}

namespace {

// State shared by all levels of one scan. Both kinds of folder path are canonical because IsBelow
// compares them component by component without resolving anything.
struct SScanContext {
    fs::path root;                  // the imported folder, canonical
    std::vector<fs::path> excluded;  // canonical
    int count = 0;
    std::vector<SScanProblem>* problems = nullptr;
};

// Compares whole components, so "/a/bc" is not below "/a/b", as a plain prefix test would say. A
// folder counts as below itself.
bool IsBelow(const fs::path& path, const fs::path& folder) {
    auto p = path.begin();
    for (auto f = folder.begin(); f != folder.end(); ++f, ++p)
        if (p == path.end() || *p != *f) return false;
    return true;
}

// Fills node with the folder's own files first and descends only after the listing has ended. A
// folder that cannot be listed keeps its empty node, and the scan goes on with its siblings.
void ScanInto(treestruct& node, const fs::path& folder, int depth, SScanContext& scan) {
    std::error_code ec;
    fs::directory_iterator it(folder, fs::directory_options::none, ec);
    auto problem = [&](const fs::path& p, const std::error_code& e) {
        if (!scan.problems) return;
        const int code = e == std::errc::no_such_file_or_directory ? kErrPathNotFound : kErrAccessDenied;
        scan.problems->push_back({vemo::platform::WidePath(p.string()), code, vemo::text::Utf8ToWide(e.message())});
    };
    if (ec) {
        problem(folder, ec);
        return;
    }
    std::vector<fs::path> dirs;
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (ec) break;
        const fs::directory_entry& entry = *it;
        const std::string name = entry.path().filename().string();
        std::error_code se;
        // is_symlink looks at the entry itself while is_directory follows the link; both are
        // needed to recognise a link to a folder.
        const bool link = entry.is_symlink(se);
        if (link && entry.is_directory(se)) continue;  // no loops through links
        if (entry.is_directory(se)) {
            std::error_code ce;
            // The real path is compared, so an excluded folder is recognised even when the scan
            // reached it by a differently written path.
            const fs::path real = fs::weakly_canonical(entry.path(), ce);
            bool excluded = false;
            for (const fs::path& x : scan.excluded) excluded = excluded || (!ce && IsBelow(real, x));
            if (!excluded) dirs.push_back(entry.path());
            continue;
        }
        // Placed after the folder branch, so a leading dot drops files but not folders.
        if (!name.empty() && name[0] == '.') continue;  // hidden file
        if (link) {
            // A link is taken only when it leads to a file inside the imported folder.
            std::error_code ce;
            const fs::path target = fs::canonical(entry.path(), ce);
            // A broken link has no canonical path and is dropped here too.
            if (ce || !IsBelow(target, scan.root)) continue;
        }
        node.files.push_back(vemo::platform::WidePath(entry.path().string()));
        ++scan.count;
    }
    // Reports a listing that broke off midway; the entries gathered until then are still used.
    if (ec) problem(folder, ec);
    // The imported folder is depth 0. A folder at depth 64 still has its files listed, but not its
    // sub-folders.
    if (depth >= kMaxScanDepth) return;
    std::set<std::wstring> taken;
    for (const fs::path& dir : dirs) {
        auto child = std::make_shared<treestruct>();
        std::wstring name = vemo::text::Utf8ToWide(dir.filename().string());
        std::wstring free = name;
        // Listed as "Data", "data", "DATA", the folders become "Data", "data_1" and "DATA_2",
        // since the third also finds "data_1" taken. Only the name in the tree changes; the scan
        // goes on with the real disk path.
        for (int n = 1; taken.count(Lower(free)) != 0; ++n) free = name + L"_" + std::to_wstring(n);
        taken.insert(Lower(free));
        child->sFolderName = free;
        ScanInto(*child, dir, depth + 1, scan);
        node.children.push_back(child);
    }
}

}  // namespace

std::shared_ptr<treestruct> CLiteratureImport::Scan(const std::wstring& folder, int& count,
                                                    std::vector<SScanProblem>* problems,
                                                    const std::vector<std::wstring>& excluded) {
    auto root = std::make_shared<treestruct>();
    SScanContext scan;
    std::error_code ec;
    const fs::path start(vemo::platform::NativePath(folder));
    // The canonical form serves only to judge where links lead. The walk begins at start, so the
    // collected paths keep the form the caller gave.
    scan.root = fs::weakly_canonical(start, ec);
    if (ec) scan.root = start;
    for (const std::wstring& x : excluded) {
        // An empty path has no components, so IsBelow would accept every folder as below it and
        // all sub-folders would be left out.
        if (x.empty()) continue;
        std::error_code xe;
        const fs::path real = fs::weakly_canonical(fs::path(vemo::platform::NativePath(x)), xe);
        if (!xe) scan.excluded.push_back(real);
    }
    scan.problems = problems;
    ScanInto(*root, start, 0, scan);
    count = scan.count;
    return root;
}

int CLiteratureImport::ImportFolder(const std::wstring& vunGuid, const std::wstring& topGuid,
                                    const std::wstring& diskFolder, const ProgressFn& progress,
                                    const volatile int* keepGoing) {
    // Cleared before the first return, so the accessors never show the results of an earlier run.
    m_folders.clear();
    m_files.clear();
    m_problems.clear();
    m_imported = 0;
    if (diskFolder.empty()) return 0;
    int total = 0;
    std::shared_ptr<treestruct> root = Scan(diskFolder, total, &m_problems, m_excluded);
    root->sFolderName = topGuid;
    root->sFolderGuid = topGuid;
    // A tree without a single file creates no folders. Once there is one file, empty sub-folders
    // are created as well.
    if (total == 0) return 0;
    int handled = 0;
    // The root is passed with create false because topGuid already names its literature folder;
    // only the sub-folders are made.
    return NewCategory(*root, false, topGuid, L"", vunGuid, total, handled, progress, keepGoing);
}

int CLiteratureImport::NewCategory(treestruct& node, bool create, const std::wstring& parentGuid,
                                   const std::wstring& relative, const std::wstring& vunGuid, int total, int& handled,
                                   const ProgressFn& progress, const volatile int* keepGoing) {
    if (create) {
        auto folder = std::make_shared<SLiteratureFolder>();
        folder->sCategoryName = node.sFolderName;
        folder->sParentGuid = parentGuid;
        folder->sVunGuid = vunGuid;
        folder->nMask = -1;
        if (const int rc = m_sb.AddCategory(folder, vunGuid, m_user, 1); rc != 0) return rc;
        // The GUID is known only after the add request, and both the files and the sub-folders
        // below are filed under it.
        node.sFolderGuid = folder->sCategoryGuid;
        m_folders.push_back({node.sFolderGuid, relative});
    }
    for (const std::wstring& path : node.files) {
        // -1 ends the recursion at every level through the result check below. The flag is read
        // before a file, not before a folder is created.
        if (keepGoing && *keepGoing == 0) return -1;
        m_files.push_back(ImportFile(path, vunGuid, node.sFolderGuid, eCopyOrKeepPath, false));
        ++handled;
        if (m_files.back().code == 0) ++m_imported;
        // A file that could not be added (one already there included) still counts as handled.
        if (progress) {
            int percent = ProgressPercent(handled, total);
            int count = handled;
            progress(percent, count);
        }
        // The pause ends early on a stop.
        for (int left = m_pauseMs; left > 0 && !(keepGoing && *keepGoing == 0); left -= 10)
            std::this_thread::sleep_for(std::chrono::milliseconds(left < 10 ? left : 10));
    }
    for (const auto& child : node.children) {
        // Built from the tree's names, suffixes included: "a" below the root, then "a/b" one level
        // down.
        const std::wstring below = relative.empty() ? child->sFolderName : relative + L"/" + child->sFolderName;
        // Any result other than 0, a failed folder or a stop, skips the remaining siblings and
        // travels up to ImportFolder.
        if (const int rc =
                NewCategory(*child, true, node.sFolderGuid, below, vunGuid, total, handled, progress, keepGoing);
            rc != 0)
            return rc;
    }
    return 0;
}

}  // namespace literature_import

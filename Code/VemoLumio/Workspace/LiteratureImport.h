#pragma once
// Importing document files of the user's disk into a learning unit, through the data middle
// layer, without any window: the per-file step, a batch of chosen files, and a whole disk
// folder mirrored as literature folders. CGlobalRes runs these on the progress windows'
// workers; host-vemolumio-import runs them from the command line.
//
// Contract:
// - One file: the file must be readable and not empty; it is copied into the unit's folder of
//   the sync tree (CopyFileToSycPath: a clash with another content gets "_1", "_2", ...), the
//   record gets the file name without extension as title and the copy as its path, the DOI is
//   read for ".dov", ".vpx" and ".zq" (whole extension, any case), then it is added with
//   request 10041. A failed copy fails the file of a chosen batch: its record never points at
//   the original. In a folder import a failed copy is logged ("复制文件失败：%d") and the record
//   keeps the disk path the file came with.
// - A literature already in the folder (0x20001F4A) is not added again; in a batch of chosen
//   files its stored path is refreshed when the new copy lies elsewhere, and it is kept for
//   opening. It still counts as failed: only added records count as imported.
// - Every failed file is reported with its code and text; the others go on. The count of a
//   folder import's progress is the files handled, added or not.
// - The folder scan lists the whole tree first: hidden files are skipped (hidden folders are
//   scanned), symbolic links to folders are not followed, nothing below kMaxScanDepth levels is
//   read, and sub-folder names that differ only in case get "_1", "_2", ... Folders are then
//   created depth first (request 10022), each followed by its own files.
// - A folder import leaves out the folders it is told to (the sync folder, which it copies
//   into) and files whose link leads out of the imported folder; a file gone by the time its
//   turn comes fails as a missing file and the rest go on.
// - The continue flag is read before every file; a stop keeps what was imported.
// - No fixed waits: every request waits for the data server's own answer; a folder import
//   may be given a pause after each file (SetFilePause), which a stop cuts short.

#include <functional>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "Header/Switchboard/ISwitchboard.h"

// One disk folder of a scan.
struct treestruct {
    std::wstring sFolderName;  // the folder's own name (the root: the top literature folder's GUID)
    std::wstring sFolderGuid;  // the literature folder made for it, empty until made
    std::list<std::shared_ptr<treestruct>> children;
    std::vector<std::wstring> files;  // full paths of the folder's own files, in listing order
};

namespace literature_import {

constexpr int kMaxScanDepth = 64;

// True for the formats whose DOI is read from the document (".dov", ".vpx", ".zq").
bool IsDoiFormat(const std::wstring& extension);
// The extension of a path with its leading dot ("" when it has none).
std::wstring ExtensionOf(const std::wstring& path);
// The last component of a path, without its extension.
std::wstring TitleOf(const std::wstring& path);

// What became of one file.
struct SFileOutcome {
    std::wstring source;     // the path as handed in
    int code = 0;            // 0: added
    std::wstring text;       // why it failed
    std::wstring literGuid;  // the new or the existing literature
    std::wstring copyPath;   // the copy in the sync tree
    bool existed = false;    // the literature was already in the folder (0x20001F4A)
};

// A literature folder made by a folder import.
struct SFolderOutcome {
    std::wstring guid;
    std::wstring relativePath;  // below the imported disk folder, '/'-separated
};

// A problem met by the scan (a folder that vanished or cannot be listed).
struct SScanProblem {
    std::wstring path;
    int code = 0;
    std::wstring text;
};

// Progress: (percent, count), percent 99 when all is done (the window closes at 100); in a
// folder import count is the files handled so far.
using ProgressFn = std::function<void(int& percent, int& count)>;

class CLiteratureImport {
public:
    // The readers of a document's DOI and of its own title; the defaults read them with the
    // platform reader.
    using DoiReader = std::function<std::wstring(const std::wstring& path)>;
    using TitleReader = std::function<std::wstring(const std::wstring& path)>;

    CLiteratureImport(ISwitchboard& sb, std::wstring user, DoiReader doi = {}, TitleReader title = {});

    // How the per-file step copies the file into the sync tree.
    enum ECopy {
        eNoCopy,          // the record names the file where it is
        eCopyOrFail,      // a failed copy fails the file
        eCopyOrKeepPath,  // a failed copy is logged and the record names the file where it is
    };
    // The per-file step. refreshExisting: refresh the path of an existing literature.
    SFileOutcome ImportFile(const std::wstring& path, const std::wstring& vunGuid, const std::wstring& folderGuid,
                            ECopy copy, bool refreshExisting);

    // A batch of chosen files, in order. Returns the outcomes of the files handled (fewer when
    // stopped); the existing literatures kept for opening are those with existed set and a GUID.
    std::vector<SFileOutcome> ImportFiles(const std::list<std::wstring>& paths, const std::wstring& vunGuid,
                                          const std::wstring& folderGuid, bool copy, const ProgressFn& progress,
                                          const volatile int* keepGoing);

    // The tree under a disk folder; count receives the number of files found.
    static std::shared_ptr<treestruct> Scan(const std::wstring& folder, int& count,
                                            std::vector<SScanProblem>* problems = nullptr,
                                            const std::vector<std::wstring>& excluded = {});

    // Folders (and everything below them) a folder import leaves out.
    void SetExcludedFolders(std::vector<std::wstring> folders) { m_excluded = std::move(folders); }
    // The pause after each file of a folder import, in milliseconds (0: none).
    void SetFilePause(int ms) { m_pauseMs = ms; }

    // A whole disk folder into the literature folder topGuid of the unit. Returns 0, the code of
    // a folder that could not be made (the rest of the tree is skipped), or -1 when stopped.
    int ImportFolder(const std::wstring& vunGuid, const std::wstring& topGuid, const std::wstring& diskFolder,
                     const ProgressFn& progress, const volatile int* keepGoing);

    // What the last ImportFolder did, in order.
    const std::vector<SFolderOutcome>& Folders() const { return m_folders; }
    const std::vector<SFileOutcome>& Files() const { return m_files; }
    const std::vector<SScanProblem>& ScanProblems() const { return m_problems; }
    // The files the last ImportFolder added.
    int Imported() const { return m_imported; }
    // The files the last ImportFolder handled, added or not (what its progress counted).
    int Handled() const { return static_cast<int>(m_files.size()); }

private:
    int NewCategory(treestruct& node, bool create, const std::wstring& parentGuid, const std::wstring& relative,
                    const std::wstring& vunGuid, int total, int& handled, const ProgressFn& progress,
                    const volatile int* keepGoing);

    ISwitchboard& m_sb;
    std::wstring m_user;
    DoiReader m_doi;
    TitleReader m_title;
    std::vector<SFolderOutcome> m_folders;
    std::vector<SFileOutcome> m_files;
    std::vector<SScanProblem> m_problems;
    std::vector<std::wstring> m_excluded;
    int m_pauseMs = 0;
    int m_imported = 0;
};

// The text that reports the failed files of a batch, one line each ("name: reason"); "" when
// every file was added.
std::wstring FailureReport(const std::vector<SFileOutcome>& outcomes);

// A dialog filter (label and pattern texts, each ended by a zero, the list by an empty one)
// as (label, pattern) pairs.
std::vector<std::pair<std::wstring, std::wstring>> FilterPairs(const wchar_t* filter, size_t length);

// What opening a file from outside does with it, by its extension.
enum EOpenFileKind { eOpenNothing, eOpenUnitFile, eOpenDocument, eOpenReferenceFile };
EOpenFileKind OpenFileKind(const std::wstring& path);

// The progress percentage: handled / total * 100 truncated, 99 in place of 100.
int ProgressPercent(int handled, int total);

}  // namespace literature_import

#pragma once
// Zip archives: packs queued files under names relative to a base folder, and extracts an
// archive below a base folder.
//
// Paths are narrow texts in the ANSI code page (UTF-8 here) and may use "\" or "/". Names
// inside the archives written here use "/" and are marked as UTF-8, so any zip reader reads
// them. Extraction refuses items whose name would leave the base folder (a ".." component,
// a leading separator or a drive letter); the other items are still extracted, and the
// result tells whether every item made it.

#include <set>
#include <string>
#include <vector>

#include "Header/Toolbox/ToolboxExport.h"

class TOOLBOX_API CZipHelper {
public:
    CZipHelper();
    ~CZipHelper();
    CZipHelper(const CZipHelper&);
    CZipHelper(CZipHelper&&) noexcept;
    CZipHelper& operator=(const CZipHelper&);
    CZipHelper& operator=(CZipHelper&&) noexcept;

    // The archive to write or read, and the base folder: removed from queued paths to form the
    // item names, and put in front of item names when extracting.
    void SetZipFilePath(std::string zipPath, std::string baseDir);

    // Queues the file when it exists.
    void AddZipFile(std::string filePath);

    // Queues every file lying directly in the folder (sub-folders are not entered), in name
    // order. An empty path queues nothing.
    void AddFolder(std::string folderPath);

    // Writes the archive from the queued files (deflate), replacing an existing one. The item
    // name is the path with every occurrence of the base folder removed (either separator).
    // A file that cannot be added is left out and the others are still written. The archive is
    // written beside its final place and moved there when closed, so a failure leaves no
    // partial archive. True when the archive was written with every queued file. The queue is
    // kept: a second call writes the same files again.
    bool ZipFile();

    // Extracts every item below the base folder, creating folders and replacing existing
    // files. False when the archive is missing or unreadable, or when any item failed (refused
    // name, damaged data, failed write); the other items are extracted all the same.
    bool UnZip();

    // Extracts the item at the index; false for an index out of range or a failed item.
    bool UnZip(int index);

    // Extracts the items selected by the set: those whose name inside the archive or whose
    // target path equals one of the texts (either separator). False when the archive is
    // missing or unreadable, or when a selected item failed.
    bool UnZip(const std::set<std::string>& names);

    // True when the file opens as a zip archive and every item's data reads back with a
    // matching checksum; the archive is closed again at once.
    bool CheckZipFileValidate(std::string zipPath);

    // After an UnZip: whether the archive opened (and, but for the index form, all its items
    // were walked), and the names (as stored in the archive) of the items that were refused or
    // failed.
    bool LastArchiveWalked() const { return m_walked; }
    const std::vector<std::string>& LastFailedItems() const { return m_failed; }

private:
    std::vector<std::string> m_vecFiles;
    std::string m_strBaseDir;
    std::string m_strZipPath;
    bool m_walked = false;
    std::vector<std::string> m_failed;
};

#pragma once
// CZipFile: the zip archives of the submission service's downloads and of the dialogs' export and
// import of journal entries, over the toolbox's zip helper.
//
// Contract:
//  - Paths are narrow texts of the ANSI code page. Zip packs the listed files (AddFile keeps
//    only files that exist) under their paths with every occurrence of the folder text removed.
//  - UnZip puts every entry below the folder (a separator added when the folder text has none);
//    entries whose names would leave the folder are refused and logged, the others are still
//    unpacked. Results: 1 when the archive opened and was walked (single failed entries are
//    logged and do not change it); with an index, 1 only when that entry was unpacked.
//  - A missing archive logs "解压文件不存在| PATH", one that is no archive "不是正确的解压文件|
//    PATH" (both at the error level, not for the list form).

#include <set>
#include <string>
#include <vector>

class CZipFile {
public:
    void SetPaths(const std::string& archive, const std::string& folder);
    void AddFile(const std::string& path);
    // 1 when the archive was written.
    int Zip();
    int UnZip();
    int UnZip(int index);
    // Every entry but those whose name contains one of the texts ("\\" and "/" alike).
    int UnZip(const std::set<std::string>& skip);

private:
    int Unpack(bool logged, int index);

    std::vector<std::string> m_files;
    std::string m_folder;
    std::string m_archive;
};

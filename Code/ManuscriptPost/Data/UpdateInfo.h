#pragma once
// CUpdateInfo: the journal-data update, run once at the service's start when the configuration's
// update check state is 1.
//
// Contract:
//  - It downloads the server's description (the configured description path) to the product
//    folder's "Temp\", lists the data archives ("JES": "DB_CNT" and "DB_DATA_01"...) that the
//    local description does not, and downloads and unpacks each, in name order, into
//    "Temp\updateFile\"; once all arrived the description is moved there too, where the next
//    start applies it. A failure stops the loop: what was unpacked stays staged, the description
//    is not, so the next run fetches again.
//  - A data-file name of the description is cut after its last ASCII letter and appended to the
//    download root; a name that is absolute or climbs out with ".." is refused and logged as a
//    failed download (the description comes from the server).
//  - Check states: 2 while comparing, 3 once there is something to fetch, 0 at the end whatever
//    happened. Logged under "UpdateInfo" / "CUpdateInfo::DoTask".

#include <set>
#include <string>

#include "Code/ManuscriptPost/Data/FileTasks.h"

class CUpdateInfo : public ITask {
public:
    void DoTask(void* workerParam, OVERLAPPED* overlapped) override;
    // True when the server lists data files the local description does not (filled in).
    bool FindNewDataFiles(std::set<std::string>& names);

private:
    std::string m_descriptionName;
    std::string m_downloadedDescription;
};

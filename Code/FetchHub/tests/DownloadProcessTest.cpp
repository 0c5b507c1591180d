// Downloads across processes: the FetchHub program takes a task document on its port and its
// worker downloads through a real CloudGate login from the host-publisher-double program, the results
// stored in the data server and the files in the task folder.
#include <gtest/gtest.h>

#include <cstdio>
#include <set>

#include "Code/FetchHub/FileDownload.h"
#include "Code/FetchHub/tests/TaskListFixture.h"
#include "Common/Notify/DownloadTask.h"
#include "Common/Settings/CommonSettings.h"
#include "Header/Switchboard/ZySysUser.h"
#include "Platform/System/Ini.h"
#include "tests/harness/CloudGateProcess.h"

namespace fetchhub_test {

class DownloadProcess : public PublisherTest {};

TEST_F(DownloadProcess, TheServiceDownloadsWhatItIsSentAndStoresEachOutcome) {
    StartPublisher({"--answer", "p-ok=pdf:x.PDF", "--answer", "p-404=not-found", "--answer", "p-page=unknown"});
    if (HasFatalFailure()) return;
    const std::wstring unit = AddUnit(L"单元");
    std::map<std::string, std::wstring> records;
    for (const char* file : {"p-ok", "p-404", "p-page"}) {
        const std::wstring title = file == std::string("p-ok") ? L"a/b" : vemo::text::Utf8ToWide(file);
        const std::wstring literature = AddLinkedRecord(unit, title, file);
        records[file] = literature;
    }
    std::set<std::wstring> guids;
    for (const auto& [file, literature] : records) guids.insert(literature);
    ChildProcess& service = Start({U8(DownloadLiterature::ConstructCmdTxt(unit, kUser, guids))});
    auto state = [&](const std::string& file) {
        auto e = Stored(unit, records[file]);
        return e ? e->nStatus : -1;
    };
    ASSERT_TRUE(recordvault_test::WaitUntil(kDeadline, [&] {
        return state("p-ok") == 1 && state("p-404") == 2 && state("p-page") == 2;
    })) << vemo::test::ReadFile(m_trace);
    EXPECT_EQ(Stored(unit, records["p-404"])->nExpand, 4);
    auto page = Stored(unit, records["p-page"]);
    EXPECT_EQ(page->nExpand, 7);
    EXPECT_NE(page->sErrUrl.find(L"DownloadErr\\" + records["p-page"] + L".html"), std::wstring::npos);
    std::shared_ptr<SLiteratureInfo> stored;
    ASSERT_EQ(sb().GetLiteratureInfo(stored, unit, kUser, records["p-ok"], -1, -1), 0);
    std::string path = U8(stored->sPath);
    for (auto& c : path)
        if (c == '\\') c = '/';
    EXPECT_EQ(fs::path(path).filename(), "a_b.pdf");
    EXPECT_EQ(vemo::test::ReadFile(path).rfind("%PDF-", 0), 0u);
    EXPECT_TRUE(HasLine("usage\t81\ta/b|FileName=p-ok|DbName=cjfd|")) << vemo::test::ReadFile(m_trace);
    EXPECT_GE(Count("http\t200\t"), 3);
    ASSERT_TRUE(OrderExit());
    EXPECT_EQ(service.Wait(kDeadline), 0);
}

}  // namespace fetchhub_test

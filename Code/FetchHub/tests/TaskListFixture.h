#pragma once
// The task list's fixture: the data server of ServiceTest with a signed-in user, units and
// records made through this process's middle layer, download entries stored and read back.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Code/FetchHub/DownloadTask.h"
#include "Code/FetchHub/tests/ServiceFixture.h"
#include "Common/Settings/CommonSettings.h"
#include "Common/Settings/SettingsStore.h"
#include "Header/Switchboard/ZySysUser.h"
#include "Platform/Text/Unicode.h"
#include "Platform/System/Ini.h"
#include "Platform/Window/Window.h"
#include "tests/harness/CloudGateProcess.h"

namespace fetchhub_test {

// A wide text in UTF-8 (for messages, file names and comparisons with UTF-8 literals).
inline std::string U8(const std::wstring& s) { return vemo::text::WideToUtf8(s); }

class TaskListTest : public ServiceTest {
protected:
    static constexpr const wchar_t* kUser = L"reader";

    void SetUp() override {
        ServiceTest::SetUp();
        setenv("VEMO_FETCHHUB_PACE_MS", "0", 1);
        SetRegistryRoot(L"Ostar", L"Vemo Lumio");
        RegWriteAppString(L"SyncroSet", L"SyncroName", vemo::switchboard::ShiftScramble(kUser).c_str());
    }

    void SetAutoDownload(int on) {
        RegWriteAppString(L"SyncroSet\\reader\\DownloadSetting", L"AutoDownload", std::to_wstring(on).c_str());
    }

    // A unit of the user with one folder; its GUID (the folder in *folder).
    std::wstring AddUnit(const std::wstring& name, std::wstring* folder = nullptr) {
        auto unit = std::make_shared<SVunInfo>();
        unit->sVunName = name;
        EXPECT_EQ(sb().AddVun(unit, kUser, 0, 0), 0);
        auto f = std::make_shared<SLiteratureFolder>();
        f->sCategoryName = L"夹";
        f->sVunGuid = f->sParentGuid = unit->sVunGuid;
        EXPECT_EQ(sb().AddCategory(f, unit->sVunGuid, kUser, 0), 0);
        m_folders[unit->sVunGuid] = f->sCategoryGuid;
        if (folder) *folder = f->sCategoryGuid;
        return unit->sVunGuid;
    }

    // A record in the unit's folder; with `withFile` its full text is a file of the root.
    std::wstring AddRecord(const std::wstring& unit, const std::wstring& title, bool withFile = false) {
        auto rec = std::make_shared<SLiteratureInfo>();
        rec->sTitle = title;
        EXPECT_EQ(sb().AddLiterature(rec, unit, kUser, m_folders[unit], 0, 0), 0);
        if (withFile) SetFile(unit, rec->sLiterGuid, FileOf(title));
        return rec->sLiterGuid;
    }

    // A record in the unit's folder whose download link names the publisher's file `file`.
    std::wstring AddLinkedRecord(const std::wstring& unit, const std::wstring& title, const std::string& file) {
        const std::wstring literature = AddRecord(unit, title);
        auto rec = std::make_shared<SLiteratureInfo>();
        rec->sLiterGuid = literature;
        rec->sVunGuid = unit;
        rec->sLink = L"http://x/detail.aspx?filename=" + vemo::text::Utf8ToWide(file) + L"&dbname=CJFD2021";
        rec->nMask = 0x400;  // the link alone
        rec->nMask2 = 0;
        EXPECT_EQ(sb().UpdateLiteratureInfo(rec, unit, kUser, m_folders[unit]), 0);
        return literature;
    }

    // A file of the root for a title (made when `create`).
    fs::path FileOf(const std::wstring& title, bool create = true) {
        const fs::path p = vemo::test::Root() / "texts" / (vemo::text::WideToUtf8(title) + ".pdf");
        if (create) {
            fs::create_directories(p.parent_path());
            std::ofstream(p) << "%PDF-1.4";
        }
        return p;
    }

    // Gives the record a full text as the programs attach one (copied into the sync tree, the
    // path stored); the copy's path.
    std::wstring SetFile(const std::wstring& unit, const std::wstring& literature, const fs::path& source) {
        std::wstring copy;
        EXPECT_EQ(sb().CopyFileToSycPath(copy, vemo::text::Utf8ToWide(source.string()), kUser, unit), 0);
        auto rec = std::make_shared<SLiteratureInfo>();
        rec->sLiterGuid = literature;
        rec->sVunGuid = unit;
        rec->sPath = copy;
        rec->nMask = 512;
        rec->nMask2 = 0;
        EXPECT_EQ(sb().UpdateLiteratureInfo(rec, unit, kUser, m_folders[unit]), 0);
        std::shared_ptr<SLiteratureInfo> stored;
        EXPECT_EQ(sb().GetLiteratureInfo(stored, unit, kUser, literature, -1, -1), 0);
        return stored ? stored->sPath : copy;
    }

    void Seed(const std::wstring& unit, const std::wstring& literature, int status, int expand = 0,
              const std::wstring* text = nullptr) {
        auto e = fetchhub::MakeEntry(unit, literature, status, fetchhub::EntryTimeNow());
        e->nExpand = expand;
        e->sShowText = text ? *text : fetchhub::GetDownloadErrString(e);
        ASSERT_EQ(sb().AddDownloadInfo({e}, unit, kUser), 0);
    }

    // The stored entry of a literature (null when none).
    std::shared_ptr<SDownloadInfo> Stored(const std::wstring& unit, const std::wstring& literature) {
        RecordList<SDownloadInfo> entries;
        EXPECT_EQ(sb().GetAllDownloadInfo(entries, unit, kUser, -1), 0);
        for (const auto& e : entries)
            if (e->sLiterGuid == literature) return e;
        return nullptr;
    }

    std::map<std::wstring, std::wstring> m_folders;
};

// The task list's fixture with the host-publisher-double program and a real CloudGate beside the
// data server, for downloads that go the whole way.
class PublisherTest : public TaskListTest {
protected:
    void TearDown() override {
        if (m_double) {
            m_double->Signal(SIGTERM);
            m_double->Wait(kDeadline);
        }
        m_cloudGate.reset();
        TaskListTest::TearDown();
    }
    // Starts host-publisher-double with the further arguments (answers, log) once it is ready, then
    // CloudGate in place of the data server's stand-in, and points the sync folder at the
    // root's "data".
    void StartPublisher(const std::vector<std::string>& more) {
        const std::string out = (vemo::test::Root() / "double-output.txt").string();
        std::vector<std::string> args{"--root", vemo::test::Root().string(), "--ip-account", "1"};
        args.insert(args.end(), more.begin(), more.end());
        m_double = std::make_unique<ChildProcess>();
        ASSERT_TRUE(m_double->Start((vemo::test::TestBinDir() / "host-publisher-double").string(), args, out));
        ASSERT_TRUE(
            recordvault_test::WaitUntil(kDeadline, [&] { return vemo::test::ReadFile(out).rfind("ready ", 0) == 0; }));
        m_vault.ReleaseCloudGateStandIn();
        m_cloudGate = std::make_unique<cloudgate::test::CloudGateProgram>();
        ASSERT_TRUE(m_cloudGate->WaitReady());
        const fs::path data = vemo::test::Root() / "data";
        WritePrivateProfileStringW(L"SyncroSet", L"SyncPath", vemo::text::Utf8ToWide(data.string() + "/").c_str(),
                                   SyncroSetIniPath().c_str());
    }
    std::unique_ptr<ChildProcess> m_double;
    std::unique_ptr<cloudgate::test::CloudGateProgram> m_cloudGate;
};

// Serves this thread's messages until the condition holds (or the deadline passes).
inline bool PumpUntil(const std::function<bool()>& done) {
    return recordvault_test::WaitUntil(kDeadline, [&] {
        MSG m;
        while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&m);
            DispatchMessageW(&m);
        }
        return done();
    });
}

}  // namespace fetchhub_test

#pragma once
// What the views' scenario tests share: the data server under the test's root with the data
// middle layer attached, a unit with two folders seeded through it, and the test host.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "Code/VemoLumio/tests/hosts/DemoSupport.h"
#include "Code/VemoLumio/Entry/MainRun.h"
#include "Code/VemoLumio/Panes/WndContainer.h"
#include "Code/VemoLumio/Reading/ReaderEngine.h"
#include "Code/VemoLumio/Views/ViewSplitLiterature.h"
#include "Header/NetCourier/INetCourier.h"
#include "Code/VemoLumio/Settings/AppSettings.h"
#include "Header/Switchboard/ISwitchboard.h"
#include "Header/Switchboard/ZySysUser.h"
#include "Platform/Text/Unicode.h"
#include "Platform/Windows.h"
#include "tests/harness/VaultSeed.h"
#include "tests/harness/VaultWithSwitchboard.h"
#include "tests/support/TestSupport.h"

namespace views_test {

namespace rv = recordvault_test;

inline const std::wstring kUser = L"views";
inline std::string U(const std::wstring& s) { return vemo::text::WideToUtf8(s); }
inline std::wstring W(const std::string& s) { return vemo::text::Utf8ToWide(s); }

inline std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) out.push_back(line);
    return out;
}

// Lines that are rows of --dump-rows (a 32-digit GUID, then a tab).
inline std::vector<std::string> RowLines(const std::string& text) {
    std::vector<std::string> out;
    for (const std::string& l : Lines(text))
        if (l.size() > 33 && l[32] == '\t') out.push_back(l);
    return out;
}

// The tab-separated fields of a line.
inline std::vector<std::string> Fields(const std::string& line) {
    std::vector<std::string> f;
    std::istringstream in(line);
    for (std::string x; std::getline(in, x, '\t');) f.push_back(x);
    return f;
}

// What the programs of this root handed to the shell (VEMO_SHELL_RECORD=1): "verb|file|parameters"
// per call, in order.
inline std::vector<std::string> ShellOpened() {
    std::vector<std::string> opened;
    for (const std::string& l : Lines(vemo::test::ReadFile(vemo::test::Root() / "shell.log")))
        if (auto f = Fields(l); f.size() >= 5) opened.push_back(f[2] + "|" + f[3] + "|" + f[4]);
    return opened;
}

// Serves this thread's messages until `done` holds or 20 s have passed; whether it holds.
inline bool PumpUntil(const std::function<bool()>& done) {
    CMessageLoop* loop = _Module.GetMessageLoop();
    static CMessageLoop none;  // for a thread without a loop of its own: no idle handlers
    return demohost::ServeUntil(loop ? *loop : none, done, 20000);
}

class ViewsVault : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        ASSERT_TRUE(vault.Start(vemo::test::Root().string(), &why)) << why;
        ZySysUser::Instance().SetUser(kUser);
        RegWriteAppString(L"SyncroSet", L"SyncroName", vemo::switchboard::ShiftScramble(kUser).c_str());
        unit = rv::SeedUnit(sb(), kUser, L"单元甲");
        folderA = rv::SeedFolder(sb(), kUser, unit, unit, L"文献夹一");
        folderB = rv::SeedFolder(sb(), kUser, unit, unit, L"文献夹二");
    }
    ISwitchboard& sb() { return vault.sb(); }
    // A record in the folder; with a full text written under the root when `withFile`.
    std::wstring Seed(const std::wstring& folder, const std::wstring& title, bool withFile = false,
                      const std::wstring& link = L"", const std::wstring& year = L"2020") {
        auto r = std::make_shared<SLiteratureInfo>();
        r->sTitle = title;
        r->sAuthors = L"作者" + title;
        r->sYear = year;
        r->sSource = L"期刊";
        r->sLink = link;
        r->sDOI = L"10.1000/" + std::to_wstring(++m_seeded);
        if (withFile) {
            const auto file = vemo::test::Root() / ("full" + std::to_string(m_seeded) + ".pdf");
            vemo::test::WriteFile(file, "%PDF-1.4\n%%EOF\n");
            r->sPath = file.wstring();
        }
        const std::wstring guid = rv::SeedRecord(sb(), kUser, unit, folder, r);
        if (withFile) {
            // The server files the text under the unit's folder of the sync tree: put it there.
            std::shared_ptr<SLiteratureInfo> stored;
            EXPECT_EQ(sb().GetLiteratureInfo(stored, unit, kUser, guid, 512, 0), 0);
            std::string path = U(stored->sPath);
            for (char& c : path)
                if (c == '\\') c = '/';
            std::filesystem::create_directories(std::filesystem::path(path).parent_path());
            vemo::test::WriteFile(path, "%PDF-1.4\n%%EOF\n");
        }
        return guid;
    }
    // The record stored in the unit's folder with a full text that `write` makes where the
    // server files it; that path (with / separators) in *path.
    std::wstring SeedFullText(const std::wstring& vun, const std::wstring& folder, std::shared_ptr<SLiteratureInfo> r,
                              const std::function<bool(const std::string&)>& write, std::string* path = nullptr) {
        const auto source = vemo::test::Root() / ("src" + std::to_string(++m_sources) + ".pdf");
        vemo::test::WriteFile(source, "x");
        r->sPath = source.wstring();
        const std::wstring guid = rv::SeedRecord(sb(), kUser, vun, folder, r);
        std::shared_ptr<SLiteratureInfo> stored;
        EXPECT_EQ(sb().GetLiteratureInfo(stored, vun, kUser, guid, 512, 0), 0);
        std::string filed = stored ? U(stored->sPath) : std::string();
        std::replace(filed.begin(), filed.end(), '\\', '/');
        std::filesystem::create_directories(std::filesystem::path(filed).parent_path());
        EXPECT_TRUE(write(filed));
        if (path) *path = filed;
        return guid;
    }
    std::string Host(const std::vector<std::string>& args, int* status) {
        std::vector<std::string> all{"--user", U(kUser), "--unit", U(unit)};
        all.insert(all.end(), args.begin(), args.end());
        return vemo::test::ProgramOutput("host-vemolumio-views", all, status);
    }

    rv::VaultWithSwitchboard vault;
    std::wstring unit, folderA, folderB;
    int m_seeded = 0, m_sources = 0;
};

// The view host of this process over the data server, in a 900 x 600 window.
class InProcess {
public:
    InProcess() {
        _Module.Init(nullptr, nullptr);
        _Module.AddMessageLoop(&m_loop);
        INetCourier::Initialize();
        vemo::lumio::InstallReaderEngine(vemo::test::BinDir().wstring());
        top = CreateWindowExW(0, L"Static", L"", WS_POPUP, 0, 0, 900, 600, nullptr, nullptr, nullptr, nullptr);
    }
    ~InProcess() {
        DestroyWindow(top);
        INetCourier::Uninitialize();
        _Module.RemoveMessageLoop();
    }
    // The host made over the whole top window shows the item: its split reading view, or null.
    View::CViewSplitLiterature* Show(CWndContainer& host, const std::shared_ptr<SItemData>& item) {
        host.Create(top, RECT{0, 0, 900, 600});
        host.ShowView(item.get(), nullptr);
        return dynamic_cast<View::CViewSplitLiterature*>(host.CurrentView().get());
    }
    std::shared_ptr<SItemData> Item(int type, const std::wstring& vun, const std::wstring& obj) {
        auto item = std::make_shared<SItemData>();
        item->nType = type;
        item->sVunGuid = vun;
        item->sObjGuid = obj;
        return item;
    }
    HWND top = nullptr;

private:
    CMessageLoop m_loop;
};

}  // namespace views_test

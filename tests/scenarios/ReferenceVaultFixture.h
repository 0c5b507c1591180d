#pragma once
// What the import and export scenarios share: a data server of the test's own with the
// middle layer on it, citeforge-exchange run as a process, and its "added" line read.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <filesystem>
#include <iostream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <thread>

#include "Code/CiteForge/Exchange/ReferenceFile.h"
#include "Code/CiteForge/Style/LiteralDataHanding.h"
#include "Code/CiteForge/Style/StyleFile.h"
#include "Code/CiteForge/Style/literalstyle.pb.h"
#include "Code/CiteForge/Transfer/ProgressTask.h"
#include "Code/CiteForge/Transfer/ReferenceExport.h"
#include "tests/support/DownloadServiceStandIn.h"
#include "Header/Records/Doi.h"
#include "Header/Switchboard/ISwitchboard.h"
#include "Platform/Base/Root.h"
#include "Platform/System/Path.h"
#include "Platform/System/Sync.h"
#include "Platform/Text/CodePage.h"
#include "Platform/Text/Unicode.h"
#include "Platform/Window/Window.h"
#include "tests/harness/RecordVaultProcess.h"
#include "tests/harness/VaultWithSwitchboard.h"
#include "tests/harness/VaultSeed.h"
#include "tests/support/ProcessLog.h"
#include "tests/support/TestSupport.h"

namespace reference_vault_test {

namespace rv = recordvault_test;
namespace fs = std::filesystem;

inline const std::wstring kUser = L"importer";
inline const std::string kUserArg = "importer";

inline std::string T(const std::wstring& s) { return vemo::text::WideToUtf8(s); }
inline std::wstring W(const std::string& s) { return vemo::text::Utf8ToWide(s); }

inline fs::path Data(const std::string& name) { return fs::path(EXCHANGE_TEST_DATA) / name; }

struct SRun {
    int status = -1;
    std::string out;
};

inline SRun Exchange(const std::vector<std::string>& args) {
    SRun run;
    run.out = vemo::test::ProgramOutput("citeforge-exchange", args, &run.status);
    return run;
}

// The fields of "added <ok> present <present> failed <bad> unit <GUID> folder <GUID>".
struct SImported {
    int ok = -1, present = -1, bad = -1;
    std::wstring unit, folder;
};

inline SImported ParseImported(const std::string& out) {
    static const std::regex line("added (\\d+) present (\\d+) failed (\\d+) unit (\\S+) folder (\\S+)");
    std::smatch m;
    SImported r;
    if (std::regex_search(out, m, line)) {
        r.ok = std::stoi(m[1]);
        r.present = std::stoi(m[2]);
        r.bad = std::stoi(m[3]);
        r.unit = W(m[4]);
        r.folder = W(m[5]);
    }
    return r;
}


class ImportExportVaultTest : public ::testing::Test {
protected:
    static std::string Root() { return vemo::test::Root().string(); }

    void SetUp() override {
        // The machine's ANSI code page is GBK here, as on the systems these files come from.
        setenv("VEMO_ANSI_CODEPAGE", "936", 1);
        std::string why;
        ASSERT_TRUE(running.Start(Root(), &why)) << why;
        sb = running.get();
    }

    void TearDown() override {
        sb = nullptr;
        running.Stop();
        if (HasFailure()) std::cerr << vemo::test::ReadFile(running.OutputFile());
    }

    std::wstring AddUnit(const std::wstring& name) { return recordvault_test::SeedUnit(*sb, kUser, name); }
    std::wstring AddFolder(const std::wstring& vun, const std::wstring& parent, const std::wstring& name) {
        return recordvault_test::SeedFolder(*sb, kUser, vun, parent, name);
    }
    RecordList<SLiteratureInfo> Folder(const std::wstring& vun, const std::wstring& folder) {
        RecordList<SLiteratureInfo> records;
        EXPECT_EQ(sb->GetLiteratureOfCategory(records, vun, kUser, folder, -1, -1), 0);
        return records;
    }
    // Imports a file into a new folder of the unit (a new unit when none is given).
    SImported Import(const fs::path& file, const std::vector<std::string>& extra, const std::wstring& vun = L"",
                     std::string* out = nullptr, int* status = nullptr, const std::string& user = kUserArg) {
        std::vector<std::string> args{"import", file.string(), "--user", user, "--pace-ms", "0"};
        if (vun.empty()) {
            args.insert(args.end(), {"--new-unit", "导入单元"});
        } else {
            args.insert(args.end(), {"--unit", T(vun)});
        }
        args.insert(args.end(), extra.begin(), extra.end());
        SRun run = Exchange(args);
        if (out) *out = run.out;
        if (status) *status = run.status;
        return ParseImported(run.out);
    }

    rv::VaultWithSwitchboard running;
    ISwitchboard* sb = nullptr;
};

}  // namespace reference_vault_test

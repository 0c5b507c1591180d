/*
 * Gives each scenario test its own started data server with a unit, a folder and a record, and
 * carries notes between that server and the editor's host program. A test seeds a note through
 * this process's switchboard, runs the host as a separate process with its actions as arguments,
 * then reads the note back and compares it with the lines the host printed. The user, unit and
 * record are shared by seeding, reading and launching, so the helpers work only after SetUp has
 * finished. Text is wide on the switchboard side and UTF-8 on the host side.
 */
#pragma once
// What the note editor's scenario tests share: the data server under the test's root with
// this process's data middle layer attached (the second process beside the editor), a unit
// with a record, notes seeded with a position id, and the editor's test host.

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "Code/VemoLumio/tests/hosts/DemoSupport.h"
#include "Header/Switchboard/ISwitchboard.h"
#include "Platform/Text/Unicode.h"
#include "tests/harness/VaultSeed.h"
#include "tests/harness/VaultWithSwitchboard.h"
#include "tests/support/TestSupport.h"

namespace noteedit_test {

namespace rv = recordvault_test;

inline const std::wstring kUser = L"noteuser";
inline std::string U(const std::wstring& s) { return vemo::text::WideToUtf8(s); }
inline std::wstring W(const std::string& s) { return vemo::text::Utf8ToWide(s); }

// 32 upper-case hexadecimal digits, new each call.
inline std::wstring NewHexId() {
    // Only the process id and this counter vary: the first call in process 0x1234 gives
    // 0000123400C0FFEE00005EED00000001.
    static int n = 0;
    wchar_t out[40];
    std::swprintf(out, 40, L"%08X%08X%08X%08X", static_cast<unsigned>(::getpid()), 0xC0FFEEu, 0x5EEDu,
                  static_cast<unsigned>(++n));
    return out;
}

// The set drops order and repeats, so a test that cares about duplicates must also check the
// vector's size.
inline std::set<std::string> Texts(const std::vector<std::wstring>& labels) {
    std::set<std::string> out;
    for (const auto& l : labels) out.insert(U(l));
    return out;
}

// The host's "key=value" lines.
inline std::map<std::string, std::string> Dumped(const std::string& output) {
    std::map<std::string, std::string> out;
    std::istringstream in(output);
    for (std::string line; std::getline(in, line);) {
        // Splitting at the first '=' keeps later ones in the value, as in a body holding href="x".
        // Lines without '=' are dropped, and a repeated key keeps its last value.
        const size_t eq = line.find('=');
        if (eq != std::string::npos) out[line.substr(0, eq)] = line.substr(eq + 1);
    }
    return out;
}

class NoteEditVault : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        // A fatal failure here also keeps the test body from running.
        ASSERT_TRUE(vault.Start(vemo::test::Root().string(), &why)) << why;
        demohost::SignIn(kUser);
        unit = rv::SeedUnit(sb(), kUser, L"笔记单元");
        const std::wstring folder = rv::SeedFolder(sb(), kUser, unit, unit, L"文献夹");
        auto record = std::make_shared<SLiteratureInfo>();
        record->sTitle = L"关于笔记的文献";
        record->sYear = L"2021";
        literature = rv::SeedRecord(sb(), kUser, unit, folder, record);
    }
    ISwitchboard& sb() { return vault.sb(); }

    std::wstring SeedNote(const std::wstring& title, const std::wstring& html, const std::wstring& text,
                          const std::vector<std::wstring>& labels = {}, bool placed = true) {
        auto note = std::make_shared<SNoteInfo>();
        note->sVunGuid = unit;
        note->sNoteGuid = NewHexId();
        note->sLiterGuid = literature;
        note->sUserId = kUser;
        note->sTitle = title;
        note->sHtmlContent = html;
        note->sTxtContent = text;
        // Without this the position id stays empty, which the picture tests use to provoke a
        // refusal.
        if (placed) note->sPosID = NewHexId();
        EXPECT_EQ(sb().AddNote(note, labels, unit, kUser, 0), 0) << "note";
        return note->sNoteGuid;
    }
    std::shared_ptr<SNoteInfo> Stored(const std::wstring& note) {
        std::shared_ptr<SNoteInfo> out;
        // The pointer can still be null after a failure, so callers assert it before reading
        // fields.
        EXPECT_EQ(sb().GetNoteInfo(out, unit, kUser, note, 0, -1), 0);
        return out;
    }
    std::vector<std::wstring> LabelsOf(const std::wstring& note) {
        RecordList<SLabelInfo> labels;
        std::vector<std::wstring> out;
        // A failed read looks the same as a note without labels.
        if (sb().GetLabelInfoByNote(labels, unit, kUser, note, -1) == 0)
            for (const auto& l : labels) out.push_back(l->sLabelText);
        return out;
    }
    std::vector<std::string> HostArgs(const std::vector<std::string>& args) {
        std::vector<std::string> all{"--user", U(kUser), "--unit", U(unit)};
        all.insert(all.end(), args.begin(), args.end());
        return all;
    }
    std::map<std::string, std::string> Host(const std::vector<std::string>& args, int* status = nullptr) {
        int code = -1;
        const std::string out = vemo::test::ProgramOutput("host-vemolumio-noteedit", HostArgs(args), &code);
        // Passing status hands the exit code check to the caller.
        if (status) *status = code;
        else EXPECT_EQ(code, 0) << out;
        return Dumped(out);
    }
    // The note's folder in the user's sync tree.
    std::filesystem::path NoteFolder(const std::wstring& note) {
        std::wstring path;
        auto n = Stored(note);
        EXPECT_EQ(sb().BuildNoteHtml(path, n, kUser, 1, 0), 0);
        // On POSIX a backslash is an ordinary path character, so parent_path would not split
        // there.
        std::string p = U(path);
        for (char& c : p)
            if (c == '\\') c = '/';
        return std::filesystem::path(p);
    }

    rv::VaultWithSwitchboard vault;
    std::wstring unit, literature;
};

}  // namespace noteedit_test

#pragma once
// The main window over a seeded unit, driven by a UI script as a user drives it: a unit "单元甲"
// with a folder "文献夹" holding one record with a six-page PDF, and three notes of that record
// in the unit's notes; the last session ended on the folder, so its list shows at the start.
// The window is the frame's test host at 1280 x 800 (toolbar shown), headless or on an X server
// of the test's own.
//
// Where things stand in the window's client area at the start: the tree's rows from y 117
// (units' root), 139 (the unit), 161 (the folder), 183 (the unit's notes), 249 (the bin); the
// list's first row at y 190 and its search box at (1080, 126).

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Code/VemoLumio/Frame/ExitState.h"
#include "Code/VemoLumio/NaviTree/ItemData.h"
#include "Code/VemoLumio/Settings/AppSettings.h"
#include "Code/VemoLumio/tests/frame/FrameFixture.h"
#include "Platform/Reader/tests/support/TestPdf.h"
#include "Platform/System/Path.h"
#include "tests/support/DisplayedRun.h"

namespace frame_test {

class SeededFrame : public FrameVault {
protected:
    static constexpr int kNotes = 3;

    void SetUp() override {
        FrameVault::SetUp();
        if (HasFatalFailure()) return;
        unit = rv::SeedUnit(sb(), kUser, L"单元甲");
        folder = rv::SeedFolder(sb(), kUser, unit, unit, L"文献夹");
        const auto pdf = vemo::test::Root() / "essay.pdf";
        ASSERT_TRUE(vemo::platform::reader::testing::WriteTextPdf(pdf.string(), 6, 595, 842, "Germany TUD Contest essay"));
        auto r = std::make_shared<SLiteratureInfo>();
        r->sTitle = L"第一篇";
        r->sPath = vemo::text::Utf8ToWide(pdf.string());
        record = rv::SeedRecord(sb(), kUser, unit, folder, r);
        std::shared_ptr<SLiteratureInfo> stored;
        ASSERT_EQ(sb().GetLiteratureInfo(stored, unit, kUser, record, -1, -1), 0);
        const std::filesystem::path copy = vemo::platform::NativePath(stored->sPath);
        if (copy != pdf) {
            std::filesystem::create_directories(copy.parent_path());
            std::filesystem::copy_file(pdf, copy, std::filesystem::copy_options::overwrite_existing);
        }
        for (int i = 0; i < kNotes; ++i) {
            auto note = std::make_shared<SNoteInfo>();
            note->sVunGuid = unit;
            note->sNoteGuid = NoteId(i);
            note->sLiterGuid = record;
            note->sUserId = kUser;
            note->sTitle = L"笔记标题" + std::to_wstring(i);
            note->sHtmlContent = L"<p>alpha beta gamma " + std::to_wstring(i) + L"</p>";
            note->sTxtContent = L"alpha beta gamma " + std::to_wstring(i);
            note->sPosID = NoteId(i + kNotes);
            ASSERT_EQ(sb().AddNote(note, {}, unit, kUser, 0), 0) << "note " << i;
        }
        SetRegistryRoot(L"Ostar", L"Vemo Lumio");
        EndedOnTheFolder();
    }

    // The last session ended on the folder (again, after a walk that ended elsewhere).
    void EndedOnTheFolder() {
        SExitState last;
        last.vunGuid = unit;
        last.type = eItemFolder;
        last.objGuid = folder;
        SaveExitStateText(kUser, EncodeExitState(last));
    }

    // The id of the seeded note i: 32 hexadecimal digits.
    static std::wstring NoteId(int i) {
        wchar_t id[40];
        std::swprintf(id, 40, L"%08X%08X%08X%08X", 0xA11CEu, 0xC0FFEEu, 0x5EEDu, static_cast<unsigned>(i + 1));
        return id;
    }
    std::shared_ptr<SNoteInfo> StoredNote(int i) {
        std::shared_ptr<SNoteInfo> out;
        EXPECT_EQ(sb().GetNoteInfo(out, unit, kUser, NoteId(i), 0, -1), 0);
        return out;
    }

    static std::vector<std::string> FrameArgs() { return {"--frame-set", "1", "--toolbar-set", "1", "--size", "1280x800"}; }

    // The walk headless, to its end (the script then closes the window).
    void WalkHeadless(const std::string& script) {
        const std::filesystem::path file = vemo::test::Root() / "walk.txt";
        vemo::test::WriteFile(file, script + "close\n");
        setenv("VEMO_UI_SCRIPT", file.c_str(), 1);
        int status = -1;
        const std::string out = Host(FrameArgs(), &status);
        unsetenv("VEMO_UI_SCRIPT");
        ASSERT_EQ(status, 0) << out;
    }
    // The walk on a display of its own, its files in `dir` (DisplayedRun.h); `before` is a shell
    // command run on that display before the program starts (another program's clipboard),
    // `whileShown` one run once the walk is done (the screen then in root.png).
    void WalkShown(const std::filesystem::path& dir, const std::string& script, const std::string& before = "true",
                   const std::string& whileShown = "") {
        std::string command = before + "; exec '" + (vemo::test::TestBinDir() / "host-vemolumio-frame").string() + "'";
        for (const std::string& a : FrameArgs()) command += " '" + a + "'";
        ASSERT_EQ(vemo::test::displayed::RunDisplayed(dir, "/bin/sh", {"-c", command}, script + "snap done.png\nwait 600000\n",
                                                      whileShown),
                  0);
    }

    std::wstring unit, folder, record;
};

}  // namespace frame_test

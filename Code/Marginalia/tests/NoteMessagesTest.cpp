// The registered note messages seen from another process of the root, the highlight setting
// as another process stores it, and error texts logged as text.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "Common/Log/CxLog.h"
#include "Common/Settings/SettingsStore.h"
#include "Code/Marginalia/NoteMessages.h"
#include "Platform/Text/Unicode.h"
#include "Platform/Window/RegisteredNames.h"
#include "tests/harness/RecordVaultProcess.h"
#include "tests/support/TestSupport.h"

namespace {

// Upper-case hexadecimal padded to four digits, as the registering tool prints it: 0xC01A gives
// "C01A". The buffer has room for all eight digits of a UINT.
std::string Hex(UINT id) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04X", id);
    return buf;
}

}  // namespace

TEST(NoteMessages, EightNamesHaveTheirNumbersBeforeAnyWindow) {
    // Registered while the library loaded: before this test made anything.
    const NoteMessageIds& ids = NoteMessages();
    // Has to follow the order of kNoteMessageNames, because the loop pairs number and name by
    // index.
    const UINT numbers[8] = {ids.noteOmit,   ids.noteSelect,              ids.noteContextMenu, ids.jumpToSourceLiteral,
                             ids.deleteNote, ids.literatureInTempReading, ids.getContextMenu,  ids.menuUpdate};
    std::vector<std::string> args;
    std::string expected;
    for (int i = 0; i < 8; ++i) {
        // Registered window messages lie from 0xC000 to 0xFFFF; a smaller number would mean that
        // the registration failed.
        EXPECT_GE(numbers[i], 0xC000u);
        EXPECT_EQ(vemo::platform::window::RegisteredMessageName(numbers[i]), kNoteMessageNames[i]);
        for (int k = 0; k < i; ++k) EXPECT_NE(numbers[i], numbers[k]);
        args.push_back(vemo::text::WideToUtf8(kNoteMessageNames[i]));
        expected += args.back() + " " + Hex(numbers[i]) + "\n";
    }
    // Another program of the root registering the same names (in any case) gets the same numbers.
    EXPECT_EQ(vemo::test::ProgramOutput("host-marginalia-register", args), expected);
    // The tool repeats the name as it was given, so only the number shows that both spellings are
    // one message.
    EXPECT_EQ(vemo::test::ProgramOutput("host-marginalia-register", {"noteomit"}), "noteomit " + Hex(ids.noteOmit) + "\n");
}

TEST(NoteMessages, HighlightSettingFollowsWhatAnotherProcessStores) {
    EXPECT_EQ(GetHighlightNoteSet(1), 1);  // missing: the default
    // A second default shows that the first call neither stored nor remembered its own.
    EXPECT_EQ(GetHighlightNoteSet(7), 7);
    for (const char* stored : {"0", "-1", "1"}) {
        int status = -1;
        vemo::test::ProgramOutput("host-inspector-settings", {"set", "HighlightNoteSet", stored}, &status);
        ASSERT_EQ(status, 0);
        // Read with two different defaults, so at least one of them differs from the stored value
        // and a returned default cannot pass for it. Each round also needs a fresh read, since
        // another process has just changed the value.
        EXPECT_EQ(GetHighlightNoteSet(1), std::stoi(stored)) << stored;
        EXPECT_EQ(GetHighlightNoteSet(0), std::stoi(stored)) << stored;
    }
    // Text that is not a number still counts as stored, so the default is not used: "abc" reads as
    // 0, and " 12x" as 12, because parsing skips the space and stops at the x.
    for (const wchar_t* text : {L"", L"abc", L" 12x"}) {
        ASSERT_TRUE(RegWriteAppString(L"MainSetting", L"HighlightNoteSet", text));
        EXPECT_EQ(GetHighlightNoteSet(1), std::wcstol(text, nullptr, 10));
    }
}

TEST(NoteMessages, ErrorTextsAreLoggedAsText) {
    // Full of sequences that printf or FormatMessage would interpret. The text must be passed as
    // an argument, never as the format, or it would be altered and %n could even write to memory.
    const std::wstring text = L"拒绝访问 %1 %s %n 100%";
    LogErrorText(L"NotePane", L"CNotePane::SetObjColor", 42, text);
    const auto folder = vemo::test::Root() / "User" / "AppData" / "Roaming" / "Ostar" / "Vemo Lumio" / "Log";
    const std::string wanted = vemo::text::WideToUtf8(text);
    std::string found;
    // Polls for up to 20 seconds, since the entry may reach the file after the call returns. The
    // error code keeps a folder that does not exist yet from throwing; that round simply finds
    // nothing.
    const bool logged = recordvault_test::WaitUntil(std::chrono::milliseconds(20000), [&] {
        std::error_code ec;
        for (const auto& e : std::filesystem::directory_iterator(folder, ec)) {
            const std::string bytes = vemo::test::ReadFile(e.path());
            if (bytes.find(wanted) != std::string::npos) {
                found = bytes;
                return true;
            }
        }
        return false;
    });
    ASSERT_TRUE(logged) << "nothing logged below " << folder;
    // Searches the file that held the text, so the function name has to be logged there too,
    // though not necessarily on the same line.
    EXPECT_NE(found.find("CNotePane::SetObjColor"), std::string::npos) << found;
}

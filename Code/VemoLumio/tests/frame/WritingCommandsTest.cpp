// The frame's writing and document commands: the word processor's bridge gets the command,
// texts and caption of each (a recording double; references or notes told apart by the XML),
// the report list grows byte for byte across processes through the add command of the main
// window (its dialogs answered by the UI script) and is never rewritten when it is not whole,
// and the submission and converter programs start from the program's folder by full path with
// their argument as one argument (sleeper programs record it).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "Code/VemoLumio/Settings/AppSettings.h"
#include "Code/VemoLumio/Workspace/DocBridge.h"
#include "Code/VemoLumio/Workspace/ReportList.h"
#include "Code/VemoLumio/Workspace/UsageRecords.h"
#include "Code/VemoLumio/tests/OwnProgramFolder.h"
#include "Code/VemoLumio/tests/RecordedBoxes.h"
#include "Code/VemoLumio/tests/StartSleeper.h"
#include "Code/VemoLumio/tests/frame/MainWindowFixture.h"
#include "Common/CipherDb/CipherDb.h"
#include "Platform/Com/Bstr.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/ProcessLog.h"

using namespace frame_test;
using namespace std::chrono_literals;

namespace {

namespace fs = std::filesystem;

struct SBridgeCall {
    std::wstring data;
    int command;
    std::wstring text, caption;
    bool operator==(const SBridgeCall&) const = default;
};

class RecordingBridge : public IDocBridge {
public:
    RecordingBridge(std::vector<SBridgeCall>& calls, int result) : m_calls(calls), m_result(result) {}
    int Execute(const std::wstring& data, EWordOperaType command, const std::wstring& text,
                const std::wstring& caption) override {
        m_calls.push_back({data, static_cast<int>(command), text, caption});
        return m_result;
    }

private:
    std::vector<SBridgeCall>& m_calls;
    int m_result;
};

class WritingCommands : public MainWindow {
protected:
    void SetUp() override {
        MainWindow::SetUp();
        if (HasFatalFailure()) return;
        SetUsageRecorder([this](int code, const std::wstring& text) { usage.emplace_back(code, text); });
    }
    void TearDown() override {
        vemo::lumio::SetDocBridgeMakerForTests({});
        SetUsageRecorder(nullptr);
        MainWindow::TearDown();
    }
    void Insert(const wchar_t* data, const wchar_t* xml) {
        SendMessageW(frame->m_hWnd, WM_USER_INSERT_REFS_TO_WORD, reinterpret_cast<WPARAM>(SysAllocString(data)),
                     reinterpret_cast<LPARAM>(SysAllocString(xml)));
    }
    std::vector<std::pair<int, std::wstring>> usage;
    std::vector<SBridgeCall> calls;
};

TEST_F(WritingCommands, TheBridgeGetsEachCommandWithItsTextsAndCaptionAndFailuresAreItsOwn) {
    for (const int result : {1, -1}) {  // a bridge that succeeds, then one whose work fails
        calls.clear();
        usage.clear();
        vemo::lumio::SetDocBridgeMakerForTests([&] { return std::make_shared<RecordingBridge>(calls, result); });
        Open();
        vemo::lumio::test::RecordedBoxes boxes;
        SendMessageW(frame->m_hWnd, WM_COMMAND, CSimpleFrame::kCmdGoToWord, 0);
        SendMessageW(frame->m_hWnd, WM_COMMAND, CSimpleFrame::kCmdReportTemplate, 0);
        const wchar_t* notes = L"<Items><Item><Data><NoteId>n1</NoteId></Data></Item></Items>";
        const wchar_t* refs = L"<Items><Item><Id>r1</Id></Item></Items>";
        Insert(L"数据一", notes);
        Insert(L"数据二", refs);
        Insert(L"数据三", L"<Items><NoteId>");  // not XML: references
        EXPECT_EQ(calls, (std::vector<SBridgeCall>{
                             {L"", 9, L"", L"进入Word撰写..."},
                             {L"", 3, L"", L"打开Vemo开题报告模板..."},
                             {L"数据一", 2, notes, L"插入笔记素材到Word..."},
                             {L"数据二", 1, refs, L"插入题录到Word..."},
                             {L"数据三", 1, L"<Items><NoteId>", L"插入题录到Word..."},
                         }))
            << result;
        // The usage records follow every run, failed or not; the bridge shows its own failures.
        EXPECT_EQ(usage, (std::vector<std::pair<int, std::wstring>>{{302, L""}, {307, L""}, {303, L""}, {303, L""}}));
        EXPECT_TRUE(boxes.texts.empty());
        frame.reset();
    }
}

// The bytes of a report list as the file holds them.
std::string ListBytes(const std::vector<std::wstring>& paths) {
    std::vector<SReportEntry> entries;
    for (const auto& p : paths) entries.push_back({p, 0});
    const auto bytes = ReportList::Encode(entries);
    return std::string(bytes.begin(), bytes.end());
}

std::string Le32(uint32_t v) {
    return std::string{static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16), static_cast<char>(v >> 24)};
}

class ReportDocuments : public FrameVault {
protected:
    void SetUp() override {
        FrameVault::SetUp();
        if (HasFatalFailure()) return;
        docs = vemo::test::Root() / "文档";
        fs::create_directories(docs);
        for (const char* name : {"开题.docx", "综述.DOC", "提纲.rtf"}) vemo::test::WriteFile(docs / name, "x");
        std::wstring root;
        ASSERT_EQ(sb().GetSyncRootPath(root, L"", kUser), 0);
        // The file the program reads: the user's folder of the sync tree and the skin's name.
        std::replace(root.begin(), root.end(), L'\\', L'/');
        listFile = fs::path(vemo::text::WideToUtf8(root)) / "ReportList.dat";
    }
    // Runs the main window, sends it the add command `times` times; the script answers the
    // dialogs. The host's output.
    std::string Add(int times, const std::string& script) {
        const fs::path file = vemo::test::Root() / "add.txt";
        vemo::test::WriteFile(file, script);
        setenv("VEMO_UI_SCRIPT", file.c_str(), 1);
        std::vector<std::string> args;
        for (int i = 0; i < times; ++i) args.insert(args.end(), {"--frame-command", "32941"});
        int status = -1;
        const std::string out = Host(args, &status);
        unsetenv("VEMO_UI_SCRIPT");
        EXPECT_EQ(status, 0) << out;
        return out;
    }
    std::string Doc(const char* name) const { return (docs / name).string(); }
    std::wstring WDoc(const char* name) const { return vemo::text::Utf8ToWide(Doc(name)); }
    std::string Boxes() const { return vemo::test::ReadFile(vemo::test::Root() / "messagebox.log"); }

    fs::path docs, listFile;
};

TEST_F(ReportDocuments, AddedDocumentsAreWrittenByteForByteAndTheNextProcessReadsThem) {
    // Two documents; the first chosen again in between is refused and the dialog comes back.
    Add(2, "answer " + Doc("开题.docx") + "\nanswer " + Doc("开题.docx") + "\nanswer IDOK\nanswer " + Doc("综述.DOC") + "\n");
    ASSERT_TRUE(fs::exists(listFile));
    const std::string two = vemo::test::ReadFile(listFile);
    EXPECT_EQ(two, ListBytes({WDoc("开题.docx"), WDoc("综述.DOC")}));
    // The layout itself: the count, then per entry the byte count, UTF-16LE, a 2-byte zero, 0.
    EXPECT_EQ(two.substr(0, 4), Le32(2));
    EXPECT_EQ(two.substr(4, 4), Le32(static_cast<uint32_t>(2 * WDoc("开题.docx").size() + 2)));
    EXPECT_NE(Boxes().find("该文档已经添加，请重新选择。"), std::string::npos) << Boxes();

    // The next process adds a third behind the two.
    Add(1, "answer " + Doc("提纲.rtf") + "\n");
    EXPECT_EQ(vemo::test::ReadFile(listFile), ListBytes({WDoc("开题.docx"), WDoc("综述.DOC"), WDoc("提纲.rtf")}));

    // A cancelled dialog changes nothing.
    Add(1, "answer IDCANCEL\n");
    EXPECT_EQ(vemo::test::ReadFile(listFile), ListBytes({WDoc("开题.docx"), WDoc("综述.DOC"), WDoc("提纲.rtf")}));
}

TEST_F(ReportDocuments, AListThatIsNotWholeIsNeverRewritten) {
    // A count beyond what the file holds, a path without its end, random bytes.
    const std::string whole = ListBytes({L"/a.doc"});
    const std::vector<std::string> damaged = {
        Le32(5) + whole.substr(4),
        whole.substr(0, whole.size() - 7),
        std::string("\x13\x9a\xff\x00\x41\x00\x00\x80\x7f\x01\x02\x03\x04\x05", 14),
    };
    fs::create_directories(listFile.parent_path());
    for (const std::string& bytes : damaged) {
        vemo::test::WriteFile(listFile, bytes);
        fs::remove(vemo::test::Root() / "messagebox.log");
        Add(1, "answer " + Doc("提纲.rtf") + "\nanswer IDOK\n");
        EXPECT_EQ(vemo::test::ReadFile(listFile), bytes);
        EXPECT_NE(Boxes().find("已损坏"), std::string::npos) << Boxes();
    }
}

// What the sleeper programs of the folder were started with: one argv list per start of the
// program, in no particular order.
std::vector<std::vector<std::string>> Started(const std::string& name) {
    std::vector<std::vector<std::string>> out;
    for (const fs::path& record : SleeperRecords(name)) {
        std::vector<std::string> argv;
        for (const std::string& line : Lines(vemo::test::ReadFile(record)))
            if (line.rfind("argv ", 0) == 0) argv.push_back(line.substr(5));
        out.push_back(argv);
    }
    return out;
}

// The command lines of the running processes of this test's root whose program is `program`.
std::vector<std::vector<std::string>> ProgramsRunning(const fs::path& program) {
    std::vector<std::vector<std::string>> out;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator("/proc", ec)) {
        std::error_code e2;
        if (fs::read_symlink(e.path() / "exe", e2) != program) continue;
        // Other tests' data servers start the program too, each in a root of its own.
        const std::string env = vemo::test::ReadFile(e.path() / "environ");
        if (env.find(std::string("VEMO_ROOT=") + vemo::test::Root().string() + '\0') == std::string::npos) continue;
        const std::string line = vemo::test::ReadFile(e.path() / "cmdline");
        std::vector<std::string> argv;
        for (size_t at = 0; at < line.size();) {
            const size_t end = line.find('\0', at);
            argv.push_back(line.substr(at, end - at));
            at = end == std::string::npos ? line.size() : end + 1;
        }
        out.push_back(argv);
    }
    return out;
}

TEST_F(FrameVault, SubmissionPagesAndTheConverterStartFromTheProgramsFolderWithOneArgument) {
    struct EndSleepers {
        ~EndSleepers() {
            for (const wchar_t* p : {L"HandIn.exe", L"Transmute.exe", L"SafeKeep.exe"})
                CGlobalRes::Instance().TerminateProcessByName(p, 2000);
        }
    } end;
    // The frame from a folder of its own, with the submission program's stand-in recording
    // its starts. The programs outlive the host and keep its standard output: it goes to a file.
    const fs::path folder = OwnProgramFolder({{"host-vemolumio-frame", "host-vemolumio-frame"},
                                              {"vemo_standin_HandIn", "HandIn"},
                                              {"Transmute", "Transmute"},
                                              {"SafeKeep", "SafeKeep"}});
    // The option that ends the data server after the frame: the backup the frame starts waits
    // for that (it is found running, with its command line, while the test's server runs on).
    SetRegistryRoot(L"Ostar", L"Vemo Lumio");
    RegWriteAppString(L"MainSetting", L"ExitProgramSet", L"2");
    const fs::path output = vemo::test::Root() / "host.out";
    const int status = vemo::test::RunProgram(
        "/bin/sh", {"-c", "exec \"$0\" \"$@\" > \"" + output.string() + "\"", (folder / "host-vemolumio-frame").string(),
                    "--close-programs", "--frame-command", "32957", "--frame-command", "32998"});
    const std::string out = vemo::test::ReadFile(output);
    ASSERT_EQ(status, 0) << out;
    std::string hwnd;
    for (const std::string& line : Lines(out))
        if (line.rfind("frame ", 0) == 0 && line.find("command") == std::string::npos) hwnd = line.substr(6);
    ASSERT_FALSE(hwnd.empty()) << out;
    const std::string bin = folder.string();
    // The backup program is the real one: it waits for the data server to end, so it is found
    // running with its command line; so is the converter front end, whose dialog stays open.
    std::vector<std::vector<std::string>> backup, converter;
    ASSERT_TRUE(recordvault_test::WaitUntil(10s, [&] {
        backup = ProgramsRunning(fs::path(bin) / "SafeKeep");
        converter = ProgramsRunning(fs::path(bin) / "Transmute");
        return Started("HandIn").size() == 2 && converter.size() == 1 && backup.size() == 1;
    }));
    // The page, then at the close the request to close every submission window.
    const auto handIn = Started("HandIn");
    for (const auto& argv : handIn) {
        ASSERT_EQ(argv.size(), 2u);
        EXPECT_EQ(fs::path(argv[0]), fs::path(bin) / "HandIn.exe");  // the full path as the frame names it
    }
    std::vector<std::string> arguments{handIn[0][1], handIn[1][1]};
    std::sort(arguments.begin(), arguments.end());
    EXPECT_EQ(arguments, (std::vector<std::string>{"closeAll|" + hwnd, "show|Vemo投稿库@" + hwnd}));
    // By its full path, without arguments.
    ASSERT_EQ(converter[0].size(), 1u);
    EXPECT_EQ(fs::path(converter[0][0]).parent_path(), fs::path(bin));
    EXPECT_EQ(fs::path(converter[0][0]).stem(), "Transmute");
    EXPECT_EQ(backup[0].size(), 1u);  // no argument: an ordinary backup
}

// The frame's submission command through the real HandIn to the real submission service: the
// window opens for the frame's window, and HandIn's "closeAll" with the frame's window (what the
// frame starts when it closes with --close-programs) closes it and ends the show.
TEST_F(FrameVault, TheSubmissionCommandOpensTheServicesWindowAndTheCloseRequestClosesIt) {
    const fs::path product = vemo::test::Root() / "Documents" / "Ostar" / "Vemo Lumio";
    fs::create_directories(product / "投稿");
    vemo::test::WriteFile(product / "config.xml",
                          "<?xml version=\"1.0\" encoding=\"utf-8\"?><root><UpdateCfgUrl checkState=\"0\"/><windows>"
                          "<window id=\"Vemo投稿库\" filename=\"lib.html\" type=\"0\"/>"
                          "<window id=\"我的投稿库\" filename=\"mine.html\" type=\"0\"/></windows>"
                          "<DatabaseTables><DatabaseTable id=\"journal\" filename=\"j.db\" tablename=\"journal\"/>"
                          "</DatabaseTables><tables><table id=\"AllJournals\" db1=\"journal\" db2=\"journal\" "
                          "fillType=\"5\"/></tables></root>");
    vemo::test::WriteFile(product / "投稿" / "lib.html", "<html><head><title>投稿库页</title></head><body></body></html>");
    vemo::test::WriteFile(product / "投稿" / "mine.html", "<html><head><title>我的库页</title></head><body></body></html>");
    {
        vemo::db::CipherDb db;
        ASSERT_TRUE(db.Open((product / "j.db").wstring(), ""));
        ASSERT_TRUE(db.Exec("create table if not exists journal(p_id text, p_cname text);")) << db.Error();
    }
    ASSERT_EQ(vemo::test::RunProgram("ManuscriptPost", {"-RegServer"}), 0);
    struct EndAll {
        ~EndAll() {
            for (const char* program : {"HandIn", "ManuscriptPost"})
                for (pid_t pid : vemo::test::ProgramsOfRoot(program))
                    if (!vemo::test::ProcessEndsWithin(pid, 10000)) ADD_FAILURE() << program << " left", kill(pid, SIGKILL);
        }
    } end;
    unsetenv("VEMO_UI_SCRIPT");
    int status = -1;
    const std::string out = Host({"--frame-command", "32957"}, &status);
    ASSERT_EQ(status, 0) << out;
    std::string hwnd;
    for (const std::string& line : Lines(out))
        if (line.rfind("frame ", 0) == 0 && line.find("command") == std::string::npos) hwnd = line.substr(6);
    ASSERT_FALSE(hwnd.empty()) << out;
    const std::string entry = "Vemo投稿库@" + hwnd;
    const std::string open = "IsWindowExist(s:" + entry + ",out:b)";
    std::string asked;
    // (What the submission program met is in the logs: it ends once its call returns.)
    ASSERT_TRUE(recordvault_test::WaitUntil(20s, [&] {
        asked = vemo::test::ProgramOutput("host-comcall", {"ManuscriptPost.PaperSubmitObj", open});
        return asked == "IsWindowExist hr=0x00000000 ret= out=1\n";
    })) << "the object answered: " << asked << "running: " << vemo::test::ProgramsOfRoot("ManuscriptPost").size()
        << " ManuscriptPost, " << vemo::test::ProgramsOfRoot("HandIn").size() << " HandIn\nthe frame said:\n"
        << out << "the logs:\n" << vemo::test::ProcessLogText();
    EXPECT_EQ(vemo::test::RunProgram("HandIn", {"closeAll|" + hwnd}), 0);
    EXPECT_EQ(vemo::test::ProgramOutput("host-comcall", {"ManuscriptPost.PaperSubmitObj", open, "GetNumContainID(s:@" + hwnd + ",out:i)"}),
              "IsWindowExist hr=0x00000000 ret= out=0\nGetNumContainID hr=0x00000000 ret= out=0\n");
}

}  // namespace

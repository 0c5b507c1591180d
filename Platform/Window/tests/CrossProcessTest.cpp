// Windows of another process of the same root: found, posted to, sent WM_COPYDATA, forgotten
// when the process ends.

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "Platform/System/Handle.h"
#include "Platform/Text/Unicode.h"
#include "Platform/Window/Window.h"
#include "tests/support/TestSupport.h"

namespace {

using namespace std::chrono_literals;

// Read it straight after the call being checked, since a later platform call may replace the
// value.
DWORD LastError() { return vemo::platform::LastErrorValue(); }

// Passed to the peer as UTF-8 and used here as the wide search key, so a match also shows that the
// non-ASCII characters survived the conversion.
const wchar_t kTitle[] = L"Vemo Lumio3.3数据初始化";

// Filled by ReceiverProc while this process dispatches messages and polled by the predicates given
// to PumpUntil. SetUp resets it for each test.
struct Received {
    HWND peerMain = nullptr;
    HWND peerChild = nullptr;
    std::string copyData;
    ULONG_PTR copyDwData = 0;
    HWND copyFrom = nullptr;
} g_got;

LRESULT CALLBACK ReceiverProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    // The peer's ready message carries its main window in wParam and a child window in lParam. A
    // non-null peerMain is what ends the wait in StartPeer.
    if (m == WM_APP + 7) {
        g_got.peerMain = reinterpret_cast<HWND>(w);
        g_got.peerChild = reinterpret_cast<HWND>(l);
        return 0;
    }
    if (m == WM_COPYDATA) {
        auto* cds = reinterpret_cast<const COPYDATASTRUCT*>(l);
        // Copies the bytes out because the buffer does not outlive this call. The explicit length
        // keeps any zero bytes.
        g_got.copyData.assign(static_cast<const char*>(cds->lpData), cds->cbData);
        g_got.copyDwData = cds->dwData;
        g_got.copyFrom = reinterpret_cast<HWND>(w);
        // A distinctive result that travels back to the peer, which logs it as "reply 555".
        return 555;
    }
    return DefWindowProcW(h, m, w, l);
}

// Dispatches messages until the predicate holds, or returns false once the deadline has passed.
// The predicate is tested before the clock, so a condition that is already true succeeds without
// waiting.
bool PumpUntil(const std::function<bool()>& pred, std::chrono::milliseconds deadline = 30s) {
    auto end = std::chrono::steady_clock::now() + deadline;
    while (!pred()) {
        if (std::chrono::steady_clock::now() > end) return false;
        // Waits on no handles, only for input, and for at most 100 ms. The timeout matters to
        // predicates that read the peer's files, since a file change wakes nothing here.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 100, QS_ALLINPUT);
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    }
    return true;
}

class WindowCrossProcess : public ::testing::Test {
protected:
    void SetUp() override {
        // The fixture is set up once per test, but a class name can be registered only once in a
        // process; the static keeps the first result for later tests.
        static const bool registered = [] {
            WNDCLASSEXW wc{};
            wc.cbSize = sizeof(wc);
            wc.lpfnWndProc = ReceiverProc;
            wc.lpszClassName = L"PeerTestReceiver";
            return RegisterClassExW(&wc) != 0;
        }();
        ASSERT_TRUE(registered);
        // Without this reset, StartPeer would see the preceding test's peerMain and return before
        // the new peer is ready.
        g_got = Received();
        // A message-only window: it has no place on the screen and serves purely as the address
        // the peer sends to.
        m_receiver = CreateWindowExW(0, L"PeerTestReceiver", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr,
                                     nullptr);
        ASSERT_NE(m_receiver, nullptr);
        m_dir = vemo::test::Root() / "peer";
        std::filesystem::create_directories(m_dir);
    }
    void TearDown() override {
        // The guard matters beyond tidiness: kill with -1 would signal every process this user may
        // signal. WaitPeer restores -1 once the peer has been reaped.
        if (m_pid > 0) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
        DestroyWindow(m_receiver);
    }

    // Starts the peer and waits for its "ready" message.
    void StartPeer() {
        // Room for the 16 hex digits of a 64-bit handle and the terminator. The peer gets the
        // handle as text because it is a separate program.
        char hex[32];
        std::snprintf(hex, sizeof(hex), "%llx", static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(m_receiver)));
        std::string prog = (vemo::test::TestBinDir() / "host-window-peer").string();
        std::string title = vemo::text::WideToUtf8(kTitle);
        std::string dir = m_dir.string();
        // Built before the fork so that the child only has to call execv. The pointers refer to
        // the local strings above, which must stay unchanged until then, and the null ends the
        // list.
        std::vector<char*> argv = {prog.data(), title.data(), dir.data(), hex, nullptr};
        m_pid = fork();
        ASSERT_GE(m_pid, 0);
        if (m_pid == 0) {
            execv(prog.c_str(), argv.data());
            // Reached only if execv fails. _exit keeps the child from running the test program's
            // exit handlers; the parent then sees no ready message and its wait times out.
            _exit(127);
        }
        ASSERT_TRUE(PumpUntil([] { return g_got.peerMain != nullptr; }));
    }

    // Blocks until the peer ends, without dispatching messages, so call it only when the peer is
    // already on its way out. Returns the exit code, or -1 if a signal ended it.
    int WaitPeer() {
        int status = 0;
        waitpid(m_pid, &status, 0);
        // The pid may be reused once reaped, so TearDown must no longer signal it.
        m_pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    HWND m_receiver = nullptr;
    std::filesystem::path m_dir;
    pid_t m_pid = -1;
};

TEST_F(WindowCrossProcess, PeerWindowIsFoundPostedToAndSentCopyData) {
    StartPeer();
    const HWND peer = g_got.peerMain;
    const HWND child = g_got.peerChild;

    // Found by class, title or both, without regard to case.
    EXPECT_EQ(FindWindowW(L"VemoPeerWnd", kTitle), peer);
    EXPECT_EQ(FindWindowW(nullptr, kTitle), peer);
    EXPECT_EQ(FindWindowW(L"vemopeerwnd", nullptr), peer);
    EXPECT_TRUE(IsWindow(peer));
    EXPECT_TRUE(IsWindow(child));
    DWORD pid = 0, childPid = 0;
    DWORD tid = GetWindowThreadProcessId(peer, &pid);
    // execv keeps the pid that fork returned, so the window's owner must be m_pid.
    EXPECT_EQ(pid, static_cast<DWORD>(m_pid));
    EXPECT_EQ(GetWindowThreadProcessId(child, &childPid), tid);
    EXPECT_EQ(childPid, pid);
    wchar_t buf[64];
    // The returned length excludes the terminator.
    EXPECT_EQ(GetWindowTextW(peer, buf, 64), static_cast<int>(std::wstring(kTitle).size()));
    EXPECT_EQ(std::wstring(buf), kTitle);
    EXPECT_EQ(GetClassNameW(peer, buf, 64), 11);

    // The data server's search for the main program: top-level windows with a property.
    EXPECT_EQ(GetPropW(peer, L"Vemo Lumio"), reinterpret_cast<HANDLE>(0x1234));
    HWND found = nullptr;
    // Top-level windows are the children of the desktop; the walk follows the sibling order and
    // stops at the first one that has the property.
    for (HWND w = GetWindow(GetDesktopWindow(), GW_CHILD); w && !found; w = GetWindow(w, GW_HWNDNEXT)) {
        if (GetPropW(w, L"Vemo Lumio")) found = w;
    }
    EXPECT_EQ(found, peer);

    // Registered messages agree between the processes.
    std::string peerId = vemo::test::ReadFile(m_dir / "msgid");
    // The peer wrote its own id for this name as decimal text.
    EXPECT_EQ(std::to_string(RegisterWindowMessageW(L"wmu_datasrv_start")), peerId);
    EXPECT_GE(RegisterWindowMessageW(L"Another"), 0xC000u);
    EXPECT_NE(RegisterWindowMessageW(L"Another"), RegisterWindowMessageW(L"WMU_DATASRV_START"));

    // A posted message arrives with its parameters; the peer answers with WM_COPYDATA.
    ASSERT_TRUE(PostMessageW(peer, WM_USER + 1, reinterpret_cast<WPARAM>(m_receiver), 42));
    ASSERT_TRUE(PumpUntil([] { return !g_got.copyData.empty(); }));
    EXPECT_EQ(g_got.copyData, "got 42");
    EXPECT_EQ(g_got.copyDwData, 77u);
    EXPECT_EQ(g_got.copyFrom, peer);

    // A WM_COPYDATA payload crosses byte for byte; the sender gets the result.
    std::string payload(65536, '\0');
    // 131 is odd, so each run of 256 bytes contains every byte value once, zero included: bytes 0,
    // 1 and 2 are 0, 131 and 6. A copy that stopped at a zero byte would be caught.
    for (size_t i = 0; i < payload.size(); ++i) payload[i] = static_cast<char>((i * 131) & 0xFF);
    COPYDATASTRUCT cds{9, static_cast<DWORD>(payload.size()), payload.data()};
    // The expected 66536 is the payload size plus 1000, which also differs from the 555 that
    // ReceiverProc returns, so the result is recognisably the peer's.
    EXPECT_EQ(SendMessageW(peer, WM_COPYDATA, reinterpret_cast<WPARAM>(m_receiver), reinterpret_cast<LPARAM>(&cds)),
              65536 + 1000);
    EXPECT_EQ(vemo::test::ReadFile(m_dir / "copydata"), payload);

    // A window that is not published is reached through its process too.
    EXPECT_TRUE(PostMessageW(child, WM_USER + 2, 0, 7));
    // Keys cross; the texts below a window are searched where they live.
    EXPECT_TRUE(PostMessageW(peer, WM_KEYDOWN, VK_RETURN, 1));
    EXPECT_TRUE(PostMessageW(peer, WM_KEYUP, VK_RETURN, 1));
    EXPECT_TRUE(vemo::platform::window::DescendantHasText(peer, L"文件类型"));
    EXPECT_TRUE(vemo::platform::window::DescendantHasText(child, L"确定"));
    EXPECT_FALSE(vemo::platform::window::DescendantHasText(peer, L"另一段文字"));
    // A handle that belongs to no window yields false.
    EXPECT_FALSE(vemo::platform::window::DescendantHasText(reinterpret_cast<HWND>(static_cast<uintptr_t>(0x7FFFFFF0)), L"x"));
    // Posting does not wait for the peer, so the log is polled. The key-up was posted last, and
    // once it is logged (VK_RETURN is 13) the earlier posts have been handled too.
    ASSERT_TRUE(PumpUntil([&] { return vemo::test::ReadFile(m_dir / "log").find("keyup 13") != std::string::npos; }));
    EXPECT_NE(vemo::test::ReadFile(m_dir / "log").find("keydown 13\n"), std::string::npos);

    // Messages whose parameters point into this process do not cross.
    EXPECT_FALSE(PostMessageW(peer, WM_SETTEXT, 0, 0));
    EXPECT_EQ(LastError(), static_cast<DWORD>(ERROR_MESSAGE_SYNC_ONLY));
    // The address of buf means nothing in the peer, so the call returns 0 and sets the error
    // instead of filling the buffer.
    EXPECT_EQ(SendMessageW(peer, WM_GETTEXT, 64, reinterpret_cast<LPARAM>(buf)), 0);
    EXPECT_EQ(LastError(), static_cast<DWORD>(ERROR_MESSAGE_SYNC_ONLY));

    // WM_QUIT ends the peer's loop; its windows are gone with it.
    ASSERT_TRUE(PostMessageW(peer, WM_QUIT, 0, 0))
        << "error " << LastError() << ", the peer's log:\n" << vemo::test::ReadFile(m_dir / "log");
    // Exit code 0 shows that the peer left its loop normally; the log is complete from here on.
    EXPECT_EQ(WaitPeer(), 0);
    // The peer serves the message sent to it while it waits for its own reply, so the reply and the
    // incoming WM_COPYDATA may be logged in either order.
    const auto receiver = static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(m_receiver));
    char post[64], copy[64];
    // 1025 is WM_USER + 1, that is 0x400 + 1. The handle is printed in decimal, as the peer logs
    // it.
    std::snprintf(post, sizeof(post), "post 1025 %llu 42", receiver);
    std::snprintf(copy, sizeof(copy), "copydata 9 65536 from %llu", receiver);
    const std::string log = vemo::test::ReadFile(m_dir / "log");
    // "child 7" comes from the WM_USER + 2 posted to the child window. These lines have a fixed
    // order because their messages were posted one after another.
    const std::string tail = "\nchild 7\nkeydown 13\nkeyup 13\nquit\n";
    const std::string replyFirst = std::string(post) + "\nreply 555\n" + copy + tail;
    const std::string copyFirst = std::string(post) + "\n" + copy + "\nreply 555" + tail;
    EXPECT_TRUE(log == replyFirst || log == copyFirst) << log;
    EXPECT_EQ(FindWindowW(nullptr, kTitle), nullptr);
    EXPECT_FALSE(IsWindow(peer));
    EXPECT_FALSE(PostMessageW(peer, WM_USER, 0, 0));
    EXPECT_EQ(LastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
    EXPECT_EQ(GetPropW(peer, L"Vemo Lumio"), nullptr);
}

TEST_F(WindowCrossProcess, KilledPeerIsForgotten) {
    StartPeer();
    const HWND peer = g_got.peerMain;
    ASSERT_EQ(FindWindowW(nullptr, kTitle), peer);
    // SIGKILL cannot be handled, so the peer gets no chance to withdraw its windows; this process
    // has to notice that the owner is dead.
    kill(m_pid, SIGKILL);
    // Reaps the peer, since a killed process keeps its pid until it is waited for. The result
    // would be -1 here and is not needed.
    WaitPeer();

    EXPECT_EQ(FindWindowW(nullptr, kTitle), nullptr);
    EXPECT_FALSE(IsWindow(peer));
    // Goes through the whole list, so a stale entry anywhere in it would be seen.
    for (HWND w = GetWindow(GetDesktopWindow(), GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT)) EXPECT_NE(w, peer);
    COPYDATASTRUCT cds{1, 3, const_cast<char*>("abc")};
    EXPECT_EQ(SendMessageW(peer, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&cds)), 0);
    EXPECT_EQ(LastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
    EXPECT_FALSE(PostMessageW(peer, WM_USER, 0, 0));
    // The entry it left behind is removed by the first reader.
    char name[16];
    // The entry's file name is the handle in upper-case hex padded to eight digits: 0x1234 would
    // be 00001234.
    std::snprintf(name, sizeof(name), "%08llX", static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(peer)));
    EXPECT_FALSE(std::filesystem::exists(vemo::test::Root() / "window" / "top" / name));
}

}  // namespace

namespace {

TEST_F(WindowCrossProcess, PlacementCallsOnAPeerWindowRunInItsProcessAndAreTraced) {
    const std::filesystem::path trace = m_dir / "trace.txt";
    // Set before StartPeer so that the peer inherits it; both processes then write to the same
    // trace file.
    setenv("VEMO_UI_TRACE", trace.c_str(), 1);
    StartPeer();
    const HWND peer = g_got.peerMain;
    // Asks again at each use, so every check sees the style as it is after the preceding call.
    const auto exStyle = [&] { return GetWindowLongPtrW(peer, GWL_EXSTYLE); };

    // What the word processor's raiser does: the placement read and written back shown, the
    // window made the foreground, raised, topmost, not topmost and top.
    EXPECT_EQ(GetLastActivePopup(peer), peer);
    WINDOWPLACEMENT wp{};
    wp.length = sizeof wp;
    ASSERT_TRUE(GetWindowPlacement(peer, &wp));
    // The peer's window starts hidden and 10 by 10, which the trace below shows as 0,0,10,10.
    EXPECT_EQ(wp.showCmd, static_cast<UINT>(SW_HIDE));
    EXPECT_EQ(wp.rcNormalPosition.right - wp.rcNormalPosition.left, 10);
    wp.showCmd = SW_SHOW;
    ASSERT_TRUE(SetWindowPlacement(peer, &wp));
    EXPECT_TRUE(IsWindowVisible(peer));
    EXPECT_TRUE(SetForegroundWindow(peer));
    EXPECT_TRUE(BringWindowToTop(peer));
    // These combine to 0x0043 (0x0002, 0x0001 and 0x0040), the value expected in the trace. The
    // zero position and size in the calls are therefore ignored.
    const UINT flags = SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW;
    ASSERT_TRUE(SetWindowPos(peer, HWND_TOPMOST, 0, 0, 0, 0, flags));
    EXPECT_TRUE(exStyle() & WS_EX_TOPMOST);
    ASSERT_TRUE(SetWindowPos(peer, HWND_NOTOPMOST, 0, 0, 0, 0, flags));
    EXPECT_FALSE(exStyle() & WS_EX_TOPMOST);
    ASSERT_TRUE(SetWindowPos(peer, HWND_TOP, 0, 0, 0, 0, flags));
    // Moved and sized there, read back from there.
    ASSERT_TRUE(SetWindowPos(peer, nullptr, 40, 30, 200, 100, SWP_NOZORDER));
    ASSERT_TRUE(GetWindowPlacement(peer, &wp));
    // The window was shown with SW_SHOW (5) but reads back as SW_SHOWNORMAL (1): a placement
    // reports the state, not the command that led to it.
    EXPECT_EQ(wp.showCmd, static_cast<UINT>(SW_SHOWNORMAL));
    EXPECT_EQ(wp.rcNormalPosition.left, 40);
    // Top 30 plus height 100.
    EXPECT_EQ(wp.rcNormalPosition.bottom, 130);

    char id[32];
    std::snprintf(id, sizeof id, "#%llX", static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(peer)));
    const std::string h(id);
    // The calls this process made (the peer traces its shown window there too).
    std::string calls;
    std::istringstream lines(vemo::test::ReadFile(trace));
    // Keeps this process's calls only. getline strips the newline, so it is put back for the
    // comparison.
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("call\t", 0) == 0) calls += line + "\n";
    // The order is part of the check, and the reads made above leave no line. The 5 is SW_SHOW.
    // The last call passed a null insert-after, which equals HWND_TOP and so prints as TOP, though
    // its 0x0004 (SWP_NOZORDER) leaves the order alone.
    EXPECT_EQ(calls,
              "call\t" + h + "\tSetWindowPlacement\t5\t0,0,10,10\ncall\t" + h + "\tSetForegroundWindow\ncall\t" + h +
                  "\tBringWindowToTop\tTOP\t0x0003\ncall\t" + h + "\tSetWindowPos\tTOPMOST\t0x0043\ncall\t" + h +
                  "\tSetWindowPos\tNOTOPMOST\t0x0043\ncall\t" + h + "\tSetWindowPos\tTOP\t0x0043\ncall\t" + h +
                  "\tSetWindowPos\tTOP\t0x0004\n");
    // The environment belongs to the whole test process, so later tests would otherwise go on
    // tracing.
    unsetenv("VEMO_UI_TRACE");

    // Gone with its process: the calls fail.
    ASSERT_TRUE(PostMessageW(peer, WM_QUIT, 0, 0));
    EXPECT_EQ(WaitPeer(), 0);
    // The handle still holds its old value, but its owner has exited, so the calls fail.
    EXPECT_FALSE(SetWindowPos(peer, HWND_TOP, 0, 0, 0, 0, flags));
    EXPECT_FALSE(GetWindowPlacement(peer, &wp));
    EXPECT_EQ(GetLastActivePopup(peer), nullptr);
}

}  // namespace

// The notify port over real loopback connections, and what the dispatcher does with each kind
// of text.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Code/VemoLumio/Frame/NotifyDispatch.h"
#include "Code/VemoLumio/Frame/NotifySrv.h"
#include "Common/Notify/CNotifyClient.h"
#include "Header/Records/LiteratureInfo.h"
#include "Platform/Base/Root.h"
#include "Platform/Net/WinSock2.h"
#include "Platform/Text/Unicode.h"
#include "Platform/Windows.h"
#include "tests/support/TestSupport.h"

namespace {

// Global because a window procedure has no object to keep state in. ReceiverProc runs on the
// thread that created the window, the one that also reads the list, so the sender threads never
// touch it and no lock is needed.
std::vector<std::wstring> g_texts;

LRESULT CALLBACK ReceiverProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m == CNotifySrv::TextMessage()) {
        auto* buffer = reinterpret_cast<wchar_t*>(l);
        // w is one more than the number of characters kept: a message with w of 4 yields three.
        // The buffer belongs to the receiver once the message arrives, so it is copied first and
        // then freed with delete[].
        g_texts.emplace_back(buffer, w - 1);
        delete[] buffer;
        return 0;
    }
    // Messages sent while the window is being created come through here too; answering them with 0
    // instead would make CreateWindowExW fail.
    return DefWindowProcW(h, m, w, l);
}

// Serves messages until `count` texts arrived or 10 s passed; then a little longer to see that
// nothing else comes.
void WaitTexts(size_t count) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // GetMessageW blocks while the queue is empty, so without a tick every 20 ms the deadline
    // would not be looked at again when texts fail to arrive.
    UINT_PTR timer = SetTimer(nullptr, 0, 20, nullptr);
    MSG msg;
    while (g_texts.size() < count && std::chrono::steady_clock::now() < deadline && GetMessageW(&msg, nullptr, 0, 0) > 0)
        DispatchMessageW(&msg);
    KillTimer(nullptr, timer);
}

// Connects to the notify port and writes the bytes in pieces of `piece`, then closes.
bool SendInPieces(const std::string& bytes, size_t piece) {
    const SOCKET s = socket(AF_INET, SOCK_STREAM, 0);
    if (s == INVALID_SOCKET) return false;
    const int one = 1;
    // Stops the stack from gathering small writes into larger segments, so the pieces tend to
    // reach the server separately.
    setsockopt(s, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&one), sizeof one);
    SOCKADDR_IN a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<WORD>(vemo::platform::LoopbackPort(9526)));
    a.sin_addr.S_un.S_addr = htonl(INADDR_LOOPBACK);
    bool ok = connect(s, reinterpret_cast<const SOCKADDR*>(&a), sizeof a) == 0;
    // piece must be above 0 or the loop never advances. Ten bytes in pieces of 4 go out as 4, 4
    // and 2; empty bytes skip the loop and leave a connection that carries nothing. A short send
    // counts as a failure.
    for (size_t at = 0; ok && at < bytes.size(); at += piece) {
        const int n = static_cast<int>(std::min(piece, bytes.size() - at));
        ok = send(s, bytes.data() + at, n, 0) == n;
    }
    if (ok) {
        // Closes only the sending half: the server sees the end of the text while this side can
        // still wait for it to close.
        shutdown(s, SD_SEND);
        char c;
        recv(s, &c, 1, 0);  // until the server closes
    }
    closesocket(s);
    return ok;
}

class NotifyPort : public ::testing::Test {
protected:
    void SetUp() override {
        // The list outlives a test, so texts of the previous one have to go.
        g_texts.clear();
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = ReceiverProc;
        wc.lpszClassName = L"NotifyPortReceiver";
        // The result is not checked: when a second test runs in the same process the class is
        // already registered and serves again.
        RegisterClassExW(&wc);
        wnd = CreateWindowExW(0, wc.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
        server = std::make_unique<CNotifySrv>();
        // Set before Start, so the first connection already has a window to post to.
        server->SetTargetWnd(wnd);
        ASSERT_TRUE(server->Start());
    }
    void TearDown() override {
        // The server goes before the window, so it cannot post to a handle that no longer exists.
        server.reset();
        DestroyWindow(wnd);
    }
    HWND wnd = nullptr;
    std::unique_ptr<CNotifySrv> server;
};

TEST_F(NotifyPort, EachConnectionIsOneWholeTextAndEmptyConnectionsPostNothing) {
    // 100 kB in writes of 700 bytes, with multi-byte characters cut between writes.
    std::wstring big;
    while (big.size() < 100000) big += L"论文C:\\path\\a.pdf ";
    // big ends at 6,250 copies of 16 characters, 125,000 bytes in UTF-8, which makes 178 full
    // writes and a last one of 400 bytes.
    ASSERT_TRUE(SendInPieces(vemo::text::WideToUtf8(big), 700));
    CNotifyClient client;
    // Sent between two real texts on purpose: a message posted for it would take the place of
    // g_texts[1].
    EXPECT_TRUE(client.SendText(L"", L"localhost", L"localhost", L"9526"));
    EXPECT_TRUE(client.SendText(L"<Param><Type>1</Type><Title>t</Title><Url>http://x</Url></Param>", L"localhost",
                                L"localhost", L"9526"));
    WaitTexts(2);
    ASSERT_EQ(g_texts.size(), 2u);
    EXPECT_EQ(g_texts[0], big);
    EXPECT_EQ(g_texts[1], L"<Param><Type>1</Type><Title>t</Title><Url>http://x</Url></Param>");
}

TEST_F(NotifyPort, ABurstOfConnectionsIsServedAndTheServerStops) {
    constexpr int kClients = 8, kEach = 1250;  // 10,000 connections, half of them empty
    std::vector<std::thread> senders;
    for (int c = 0; c < kClients; ++c)
        senders.emplace_back([c] {
            // Even rounds send a text such as "t3-0", written as "t3-" and "0"; odd rounds send
            // nothing. That is 625 texts from each client, 5,000 in all. A failed send is not
            // reported here but shows up in the count.
            for (int i = 0; i < kEach; ++i) SendInPieces(i % 2 ? "" : "t" + std::to_string(c) + "-" + std::to_string(i), 3);
        });
    // This thread dispatches nothing until the joins are done, so the senders can finish only if
    // the server closes connections without waiting for ReceiverProc.
    for (auto& t : senders) t.join();
    WaitTexts(kClients * kEach / 2);
    // Only the number is compared, because texts of different clients may arrive in any order.
    EXPECT_EQ(g_texts.size(), size_t(kClients * kEach / 2));
    server->Stop();
    EXPECT_FALSE(server->IsRunning());
    // A server that never started stops at once.
    CNotifySrv idle;
    idle.Stop();
}

// A recording workspace.
struct Target : INotifyTarget {
    std::wstring user = L"locallumio", remembered = L"locallumio";
    std::vector<std::wstring> calls;
    CNotifyDispatcher* dispatcher = nullptr;
    std::wstring nested;  // handed to the dispatcher while a save runs, as a dialog's loop would
    std::wstring CurrentUser() override { return user; }
    std::wstring RememberedLoginName() override { return remembered; }
    int ReadLiterature(const std::wstring& vun, const std::wstring& u, const std::wstring& liter,
                       std::shared_ptr<SLiteratureInfo>& record) override {
        calls.push_back(L"read " + vun + L" " + u + L" " + liter);
        // Fails with a nonzero result and leaves record unset, so a dispatcher that ignored the
        // result would have no record to show.
        if (liter == L"missing") return 1;
        record = std::make_shared<SLiteratureInfo>();
        record->sPath = L"/full/" + liter + L".pdf";
        return 0;
    }
    void ShowLiterature(const std::wstring& vun, const std::wstring& liter) override {
        calls.push_back(L"show " + vun + L" " + liter);
    }
    void OpenFile(const std::wstring& path) override { calls.push_back(L"open " + path); }
    void BringToFront() override { calls.push_back(L"front"); }
    void SelectedFolder(std::wstring& vun, std::wstring& folder, bool& have) override {
        vun = L"U";
        folder = L"F";
        have = true;
    }
    void SavePageAsLiterature(const std::wstring& vun, const std::wstring& folder, const std::wstring& title,
                              const std::wstring& url) override {
        calls.push_back(L"page " + vun + L" " + folder + L" " + title + L" " + url);
        if (!nested.empty()) {
            // Taken out and cleared before OnText, so a save started from inside that call finds
            // nested empty and does not feed the text in again.
            std::wstring t = std::move(nested);
            nested.clear();
            dispatcher->OnText(t);
            calls.push_back(L"page done");
        }
    }
    void SaveSelectionAsNote(const std::wstring& vun, const std::wstring& title, const std::wstring& url) override {
        calls.push_back(L"note " + vun + L" " + title + L" " + url);
    }
};

std::wstring OpenLiterInfo(const std::wstring& user, const std::wstring& liter) {
    return L"<OpenLiterInfo><VunGuid>V</VunGuid><UserName>" + user + L"</UserName><LiterGuid>" + liter +
           L"</LiterGuid></OpenLiterInfo>";
}

TEST(NotifyDispatch, EachKindReachesItsWorkspaceCallAndBadTextsOpenNothing) {
    Target t;
    CNotifyDispatcher d(t);
    // Set after construction because the two refer to each other: the dispatcher takes the target
    // by reference, the target needs the dispatcher for nested texts.
    t.dispatcher = &d;
    const auto file = vemo::test::Root() / "given.pdf";
    vemo::test::WriteFile(file, "%PDF-1.4\n");
    // calls is the exact sequence expected, and an empty one means the text must reach no recorded
    // workspace call.
    struct Case {
        std::wstring text;
        std::vector<std::wstring> calls;
    } cases[] = {
        {L"<Param><Type>1</Type><Title>t</Title><Url>http://x</Url></Param>", {L"page U F t http://x"}},
        {L"<Param><Type>0</Type><Title>t</Title><Url>u</Url></Param>", {L"note U t u"}},
        {L"<Param><Type>2</Type></Param>", {}},
        {L"<Param><Title>t</Title></Param>", {}},
        {OpenLiterInfo(L"locallumio", L"L1"), {L"read V locallumio L1", L"show V L1", L"front"}},
        {OpenLiterInfo(L"someoneelse", L"L1"), {}},
        {OpenLiterInfo(L"locallumio", L"missing"), {L"read V locallumio missing"}},
        {file.wstring(), {L"open " + file.wstring(), L"front"}},
        {L"/no/such/file.pdf", {}},
        {L"", {}},
        {L"<Param><Type>1</Type>", {}},
        {std::wstring(L"bin\x0001\x0002ary"), {}},
    };
    // One dispatcher takes the cases in turn, so anything a malformed text left behind would
    // disturb the case after it.
    for (const Case& c : cases) {
        t.calls.clear();
        d.OnText(c.text);
        EXPECT_EQ(t.calls, c.calls) << vemo::text::WideToUtf8(c.text);
    }
    // The remembered name differs from the current user: the record's file opens instead.
    t.remembered = L"other";
    t.calls.clear();
    d.OnText(OpenLiterInfo(L"locallumio", L"L2"));
    EXPECT_EQ(t.calls, (std::vector<std::wstring>{L"read V locallumio L2", L"open /full/L2.pdf", L"front"}));
    // A text arriving while a save is under way waits for it.
    t.calls.clear();
    t.nested = L"<Param><Type>0</Type><Title>n</Title><Url>v</Url></Param>";
    d.OnText(L"<Param><Type>1</Type><Title>p</Title><Url>w</Url></Param>");
    // "page done" is recorded once the inner OnText has returned; the note coming after it shows
    // that the inner call only queued the text and the outer one ran it after the save.
    EXPECT_EQ(t.calls, (std::vector<std::wstring>{L"page U F p w", L"page done", L"note U n v"}));
    EXPECT_EQ(d.Queued(), 0u);
}

}  // namespace

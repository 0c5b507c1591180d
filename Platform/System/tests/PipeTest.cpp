// Named pipes between two processes over the real sockets of the test's root, and the blocking
// calls of one process ended from another thread.

#include <gtest/gtest.h>

#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "Platform/System/Error.h"
#include "Platform/System/Files.h"
#include "Platform/System/Pipe.h"
#include "Platform/System/Sync.h"
#include "Platform/System/Thread.h"
#include "Platform/Text/Unicode.h"
#include "tests/support/AccountCopy.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/TestSupport.h"
#include "tests/support/NeededTools.h"

namespace fs = std::filesystem;
using vemo::test::ChildProcess;

namespace {

std::wstring PipePath(const std::wstring& name) { return L"\\\\.\\pipe\\" + name; }

// A blocking byte-mode server instance. The 200 is the pipe's default wait in milliseconds, which
// clients get when they pass NMPWAIT_USE_DEFAULT_WAIT. Access and the instance count are the parts
// the tests vary; a failure comes back as INVALID_HANDLE_VALUE with the reason in GetLastError.
HANDLE MakeServer(const std::wstring& name, DWORD access = PIPE_ACCESS_INBOUND, DWORD instances = 255) {
    return CreateNamedPipeW(PipePath(name).c_str(), access, PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT,
                            instances, 0, 0, 200, nullptr);
}

HANDLE OpenClient(const std::wstring& name, DWORD access = GENERIC_WRITE) {
    return CreateFileW(PipePath(name).c_str(), access, 0, nullptr, OPEN_EXISTING, 0, nullptr);
}

// A server probe that has printed "ready".
struct Server {
    // Starts the probe and blocks until its first line arrives. That line means the pipe exists,
    // so a writer started afterwards cannot come too early and find no such name. Tests must check
    // ready before they go on: it stays false if the probe ended or printed something else.
    explicit Server(const std::string& name, std::vector<std::string> more = {},
                    const ChildProcess::Options& options = {})
        : child("host-pipeprobe", Args(name, std::move(more)), options) {
        std::string line;
        ready = child.ReadLine(&line) && line == "ready";
    }
    // Static because it runs while child is still being built, before the object is complete.
    static std::vector<std::string> Args(const std::string& name, std::vector<std::string> more) {
        std::vector<std::string> a{"serve", name};
        a.insert(a.end(), more.begin(), more.end());
        return a;
    }
    // The bytes of every read line, and the lines that are no reads.
    void Collect(std::string* bytes, std::vector<std::string>* others) {
        for (const auto& l : child.RemainingLines()) {
            size_t tab = l.find('\t');
            // A read line is a number, a tab and the bytes read; the rest, such as \"end 109\",
            // has no tab and goes to the other list. Joining the bytes hides how the stream was
            // split into reads, which the tests cannot foresee.
            if (tab != std::string::npos && tab > 0 && std::isdigit(static_cast<unsigned char>(l[0])))
                *bytes += l.substr(tab + 1);
            else
                others->push_back(l);
        }
    }
    ChildProcess child;
    bool ready = false;
};

// How a writer run ended: its exit status and the error code it printed. The tests see 0 for
// success, 2 when the pipe could not be opened and 3 when a write failed.
struct WriteResult {
    int status;
    std::string error;
};

// The writer probe (or its copy at `program`) writing the texts to the pipe of that name.
WriteResult Write(const std::string& name, const std::vector<std::string>& texts,
                  const ChildProcess::Options& options = {}, const std::string& program = "host-pipeprobe") {
    std::vector<std::string> args{"write", name};
    args.insert(args.end(), texts.begin(), texts.end());
    ChildProcess w(program, args, options);
    // The output is read to its end before the wait, so that the writer cannot hang on output
    // nobody takes.
    w.RemainingLines();
    int status = w.Wait();
    std::string error = w.ErrorText();
    while (!error.empty() && error.back() == '\n') error.pop_back();
    return {status, error};
}

// True once the thread sits in a poll of the layer (the blocking call has begun waiting).
bool ThreadIsPolling(DWORD tid) {
    // Reads the thread's current system call from /proc, where tid has to be the kernel's thread
    // id. A thread that is running shows a word in place of a number, so the extraction fails and
    // the loop tries again. The numbers 7 and 271 are those of x86-64; another processor type
    // needs its own. After 20000 tries the answer is false, so a call that does not block fails
    // the test in place of hanging it.
    for (int i = 0; i < 20000; ++i) {
        std::ifstream f("/proc/self/task/" + std::to_string(tid) + "/syscall");
        long nr = -1;
        if (f >> nr && (nr == 7 || nr == 271)) return true;  // poll, ppoll
        std::this_thread::yield();
    }
    return false;
}

}  // namespace

TEST(Pipe, WriterNumbersReachTheServerThenTheEndIsBrokenPipe) {
    Server server("progress");
    ASSERT_TRUE(server.ready);
    WriteResult w = Write("progress", {"2", "20", "35"});
    EXPECT_EQ(w.status, 0) << w.error;
    std::string bytes;
    std::vector<std::string> others;
    server.Collect(&bytes, &others);
    // The three writes join into one stream without borders: 2, 20 and 35 arrive as 22035. The end
    // line carries 109, which is ERROR_BROKEN_PIPE.
    EXPECT_EQ(bytes, "22035");
    EXPECT_EQ(others, std::vector<std::string>{"end 109"});
    EXPECT_EQ(server.child.Wait(), 0);
}

TEST(Pipe, OpenFailuresOfTheWriterAreImmediateErrorCodes) {
    // A second root gives a separate set of pipe names; the child picks it up from VEMO_ROOT in
    // its environment.
    vemo::test::TempDir otherRoot("vemo-pipe-root");
    Server server("here");
    ASSERT_TRUE(server.ready);
    struct Case {
        const char* what;
        std::string name;
        std::string root;  // another root, or empty
        std::string error;
    } cases[] = {
        {"no server of the name", "elsewhere", "", "2"},
        {"another root is another machine", "here", otherRoot.str(), "2"},
        {"an empty name", "", "", "123"},
        {"a name of 1,000 characters", std::string(1000, 'n'), "", "123"},
    };
    for (const auto& c : cases) {
        ChildProcess::Options options;
        if (!c.root.empty()) options.env["VEMO_ROOT"] = c.root;
        WriteResult w = Write(c.name, {"x"}, options);
        // Status 2 is a failed open. The printed codes are 2 (ERROR_FILE_NOT_FOUND) for a name
        // nobody serves and 123 (ERROR_INVALID_NAME) for an empty or overlong name.
        EXPECT_EQ(w.status, 2) << c.what;
        EXPECT_EQ(w.error, c.error) << c.what;
    }
    // None of them reached the server, whose one instance still takes a writer.
    EXPECT_EQ(Write("HERE", {"ok"}).status, 0) << "names are compared without case";
    std::string bytes;
    std::vector<std::string> others;
    server.Collect(&bytes, &others);
    EXPECT_EQ(bytes, "ok");
}

TEST(Pipe, AKilledServerTakesItsNameAlong) {
    {
        Server server("killed");
        ASSERT_TRUE(server.ready);
        // A kill gives the server no chance to tidy up, so whatever it left behind must neither
        // look like a live server to a writer nor stop a new server from taking the name.
        server.child.Kill();
    }
    EXPECT_EQ(Write("killed", {"x"}).error, "2");
    Server again("killed");
    ASSERT_TRUE(again.ready);
    EXPECT_EQ(Write("killed", {"y"}).status, 0);
    std::string bytes;
    std::vector<std::string> others;
    again.Collect(&bytes, &others);
    EXPECT_EQ(bytes, "y");
    EXPECT_EQ(others, std::vector<std::string>{"end 109"});
}

TEST(Pipe, TwoHundredFiftyFiveInstancesServeAsManyClientsAndTheNextIsBusy) {
    Server server("many", {"--instances", "255"});
    ASSERT_TRUE(server.ready);
    std::vector<HANDLE> clients;
    for (int i = 0; i < 255; ++i) {
        // The clients live in this process and stay open, which keeps all 255 instances taken for
        // the busy checks below.
        HANDLE h = OpenClient(L"many");
        ASSERT_NE(h, INVALID_HANDLE_VALUE) << "client " << i << ": " << GetLastError();
        clients.push_back(h);
    }
    EXPECT_EQ(OpenClient(L"many"), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PIPE_BUSY));
    // Both waits have to run out, since no client lets go meanwhile: one uses its own 20 ms, the
    // other the default the server set.
    for (DWORD wait : {DWORD(20), DWORD(NMPWAIT_USE_DEFAULT_WAIT)}) {  // the server's 200 ms
        EXPECT_FALSE(WaitNamedPipeW(PipePath(L"many").c_str(), wait));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SEM_TIMEOUT));
    }
    for (size_t i = 0; i < clients.size(); ++i) {
        // The order in which the instances are read is not fixed, so each text ends in a semicolon
        // and the check counts those: 255 texts, and one end line for each instance.
        std::string text = std::to_string(i) + ";";
        DWORD n = 0;
        EXPECT_TRUE(WriteFile(clients[i], text.data(), static_cast<DWORD>(text.size()), &n, nullptr));
        CloseHandle(clients[i]);
    }
    std::string bytes;
    std::vector<std::string> others;
    server.Collect(&bytes, &others);
    EXPECT_EQ(others, std::vector<std::string>(255, "end 109"));
    EXPECT_EQ(std::count(bytes.begin(), bytes.end(), ';'), 255);
    EXPECT_EQ(server.child.Wait(), 0);
}

TEST(Pipe, AServerThatClosesDuringAWriteFailsTheWriterWithoutKillingIt) {
    Server server("closing", {"--reads", "1"});
    ASSERT_TRUE(server.ready);
    // More than the socket keeps: the writer is still writing when the server goes.
    std::vector<std::string> texts(15, std::string(100000, 'w'));
    WriteResult w = Write("closing", texts);
    // On Linux a write to a closed socket can raise SIGPIPE, which ends a process by default. Exit
    // status 3 shows that the writer got an error code to report and lived on.
    EXPECT_EQ(w.status, 3) << "the writer ended by a signal: " << w.status;
    // Either code passes: 232 is ERROR_NO_DATA and 109 is ERROR_BROKEN_PIPE.
    EXPECT_TRUE(w.error == "232" || w.error == "109") << w.error;
    EXPECT_EQ(server.child.Wait(), 0);
}

TEST(Pipe, AWriterKilledMidWayLeavesWhatItWroteThenTheBrokenPipe) {
    HANDLE server = MakeServer(L"dying", PIPE_ACCESS_INBOUND, 1);
    ASSERT_NE(server, INVALID_HANDLE_VALUE);
    // Far more than the socket keeps: the writer blocks in a write until it is killed.
    ChildProcess writer("host-pipeprobe", {"write", "dying", "first", std::string(100000, 'w'), std::string(100000, 'w'),
                                           std::string(100000, 'w'), std::string(100000, 'w')});
    // The writer may open the pipe before this call. ConnectNamedPipe then returns FALSE with
    // ERROR_PIPE_CONNECTED, which is a working connection too, so any other error is what fails
    // the test.
    if (!ConnectNamedPipe(server, nullptr)) {
        ASSERT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PIPE_CONNECTED));
    }
    char buf[511];
    DWORD n = 0;
    std::string got;
    while (got.size() < 5 && ReadFile(server, buf, sizeof buf, &n, nullptr)) got.append(buf, n);
    EXPECT_EQ(got.substr(0, 5), "first");
    // The kill waits for the first five bytes, so the writer is known to be connected and writing
    // by then.
    writer.Kill();
    size_t total = got.size();
    while (ReadFile(server, buf, sizeof buf, &n, nullptr)) total += n;
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_BROKEN_PIPE));
    // The writer had 5 + 4 * 100000 bytes to send. A smaller total proves it was stopped midway,
    // and the loop above shows that bytes already sent are still delivered before the broken pipe
    // is reported.
    EXPECT_LT(total, 5u + 400000u) << "the writer was still writing when it was killed";
    CloseHandle(server);
}

TEST(Pipe, AProcessOfAnotherUserCannotConnect) {
    // Changing to another user id takes root, so the test is skipped or failed here before any
    // process is started.
    if (!vemo::test::Needs(geteuid() == 0, "needs root to run a writer as another user"))
        GTEST_SKIP() << "needs root to run a writer as another user";
    passwd* nobody = getpwnam("nobody");
    if (!vemo::test::Needs(nobody != nullptr, "no user \"nobody\" to run the writer as"))
        GTEST_SKIP() << "no user \"nobody\" to run the writer as";
    // A copy of the probe made for the other account, so that a refusal comes from the pipe and
    // not from a program file that account cannot run.
    const vemo::test::AccountCopy writer("host-pipeprobe", nobody->pw_uid, nobody->pw_gid);
    ASSERT_FALSE(writer.path().empty()) << writer.failure();
    // A short name is a socket in the root's private folder; a long one an abstract socket,
    // which only the peer's user id check keeps out.
    const std::string names[] = {"guarded", std::string(200, 'g')};
    for (const auto& name : names) {
        Server server(name);
        ASSERT_TRUE(server.ready);
        ChildProcess::Options asNobody;
        asNobody.uid = static_cast<int>(nobody->pw_uid);
        asNobody.gid = static_cast<int>(nobody->pw_gid);
        // Expected is a failed open (2) with code 5, ERROR_ACCESS_DENIED, and not the code for an
        // unknown name.
        WriteResult refused = Write(name, {"intruder"}, asNobody, writer.path());
        EXPECT_EQ(refused.status, 2) << name.size();
        EXPECT_EQ(refused.error, "5") << name.size();
        // The refused writer must not have used up the server: the owner still gets in, and the
        // server sees one connection with the owner's bytes alone.
        EXPECT_EQ(Write(name, {"owner"}).status, 0);
        std::string bytes;
        std::vector<std::string> others;
        server.Collect(&bytes, &others);
        EXPECT_EQ(bytes, "owner") << name.size();
        EXPECT_EQ(others, std::vector<std::string>{"end 109"});
    }
}

TEST(Pipe, NamesStayInThePrivateFolderOfTheRoot) {
    // This name tries a parent step, both separators, capitals and letters beyond ASCII, all of
    // which have to end up in one flat file name.
    const std::wstring name = L"../Up/报告\\x";
    HANDLE server = MakeServer(name);
    ASSERT_NE(server, INVALID_HANDLE_VALUE) << GetLastError();
    const fs::path folder = vemo::test::Root() / "pipe";
    struct stat sb;
    ASSERT_EQ(stat(folder.c_str(), &sb), 0);
    // Read, write and search for the owner and nothing for group or others.
    EXPECT_EQ(sb.st_mode & 0777, 0700u);
    std::vector<std::string> entries;
    for (const auto& e : fs::directory_iterator(folder)) entries.push_back(e.path().filename().string());
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].find('/'), std::string::npos);
    EXPECT_NE(entries[0].substr(0, 1), ".");
    // Where the name would have landed if its parent step had been followed: from the pipe folder,
    // ../up is this path in lower case.
    EXPECT_FALSE(fs::exists(vemo::test::Root() / "up"));
    // The same name in other capitals reaches the same server, so the case folding happens on both
    // sides.
    HANDLE client = OpenClient(L"../UP/报告\\X");
    EXPECT_NE(client, INVALID_HANDLE_VALUE) << GetLastError();
    CloseHandle(client);
    CloseHandle(server);
    EXPECT_TRUE(fs::is_empty(folder)) << "the name goes with the last server handle";
    EXPECT_EQ(OpenClient(name), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));

    // A name too long for a socket path (an abstract socket) is free again once closed.
    const std::wstring longName(200, L'L');
    // Several rounds, because a name that stayed taken after the close would show up when the next
    // round creates it.
    for (int round = 0; round < 3; ++round) {
        HANDLE again = MakeServer(longName);
        ASSERT_NE(again, INVALID_HANDLE_VALUE) << round << ": " << GetLastError();
        HANDLE c = OpenClient(longName);
        EXPECT_NE(c, INVALID_HANDLE_VALUE) << round;
        CloseHandle(c);
        CloseHandle(again);
    }
    // The long name left no entry in the folder, as an abstract socket has no file.
    EXPECT_TRUE(fs::is_empty(folder));
}

// One argument is wrong in each row, so the error can be traced to it. A bad name gives
// ERROR_INVALID_NAME; the modes and counts not offered give ERROR_INVALID_PARAMETER, with 1 to 255
// as the range for instances.
TEST(Pipe, CreateRefusesWhatItDoesNotOffer) {
    struct Case {
        const char* what;
        std::wstring name;
        DWORD openMode, pipeMode, instances;
        DWORD error;
    } cases[] = {
        {"empty name", L"", PIPE_ACCESS_INBOUND, PIPE_TYPE_BYTE, 1, ERROR_INVALID_NAME},
        {"1,000 characters", std::wstring(1000, L'p'), PIPE_ACCESS_INBOUND, PIPE_TYPE_BYTE, 1, ERROR_INVALID_NAME},
        {"no access", L"a", 0, PIPE_TYPE_BYTE, 1, ERROR_INVALID_PARAMETER},
        {"message mode", L"a", PIPE_ACCESS_INBOUND, PIPE_TYPE_MESSAGE | PIPE_READMODE_MESSAGE, 1,
         ERROR_INVALID_PARAMETER},
        {"not blocking", L"a", PIPE_ACCESS_INBOUND, PIPE_NOWAIT, 1, ERROR_INVALID_PARAMETER},
        {"overlapped", L"a", PIPE_ACCESS_INBOUND | FILE_FLAG_OVERLAPPED, PIPE_TYPE_BYTE, 1, ERROR_INVALID_PARAMETER},
        {"no instances", L"a", PIPE_ACCESS_INBOUND, PIPE_TYPE_BYTE, 0, ERROR_INVALID_PARAMETER},
        {"256 instances", L"a", PIPE_ACCESS_INBOUND, PIPE_TYPE_BYTE, 256, ERROR_INVALID_PARAMETER},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CreateNamedPipeW(PipePath(c.name).c_str(), c.openMode, c.pipeMode, c.instances, 0, 0, 0, nullptr),
                  INVALID_HANDLE_VALUE)
            << c.what;
        EXPECT_EQ(GetLastError(), c.error) << c.what;
    }
    // The first instance's count caps the name; the first instance flag wants none before it.
    HANDLE first = MakeServer(L"capped", PIPE_ACCESS_INBOUND, 1);
    ASSERT_NE(first, INVALID_HANDLE_VALUE);
    // The one allowed instance exists, so a second is ERROR_PIPE_BUSY. With the first-instance
    // flag the same situation is ERROR_ACCESS_DENIED, so the flag is looked at before the count.
    EXPECT_EQ(MakeServer(L"capped", PIPE_ACCESS_INBOUND, 1), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PIPE_BUSY));
    EXPECT_EQ(CreateNamedPipeW(PipePath(L"capped").c_str(), PIPE_ACCESS_INBOUND | FILE_FLAG_FIRST_PIPE_INSTANCE,
                               PIPE_TYPE_BYTE, 1, 0, 0, 0, nullptr),
              INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    CloseHandle(first);
    // A name another process serves is not served here too.
    Server other("taken");
    ASSERT_TRUE(other.ready);
    EXPECT_EQ(MakeServer(L"taken"), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
}

TEST(Pipe, ConnectReadWritePeekAndDisconnectOnOneInstance) {
    HANDLE server = MakeServer(L"duplex", PIPE_ACCESS_DUPLEX, 1);
    ASSERT_NE(server, INVALID_HANDLE_VALUE);
    char buf[16];
    DWORD n = 0;
    // No client has come yet, so the read fails at once and does not wait for one.
    EXPECT_FALSE(ReadFile(server, buf, sizeof buf, &n, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PIPE_LISTENING));
    // Succeeds because an instance is free, but takes no connection: the instance is still there
    // for the open that follows.
    EXPECT_TRUE(WaitNamedPipeW(PipePath(L"duplex").c_str(), NMPWAIT_USE_DEFAULT_WAIT));

    // The client came first: ConnectNamedPipe says so.
    HANDLE client = OpenClient(L"duplex", GENERIC_READ | GENERIC_WRITE);
    ASSERT_NE(client, INVALID_HANDLE_VALUE) << GetLastError();
    EXPECT_FALSE(ConnectNamedPipe(server, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PIPE_CONNECTED));
    EXPECT_EQ(OpenClient(L"duplex"), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PIPE_BUSY));

    ASSERT_TRUE(WriteFile(server, "abcdef", 6, &n, nullptr));
    EXPECT_EQ(n, 6u);
    // left starts at 9 so that the 0 checked below must have been written by the call.
    DWORD copied = 0, available = 0, left = 9;
    // Peek until everything has arrived (one write may reach the reader in parts).
    do {
        // A peek takes nothing out, so it can be repeated, and the reads further down still get
        // all six bytes from the start.
        ASSERT_TRUE(PeekNamedPipe(client, buf, 2, &copied, &available, &left));
    } while (available < 6);
    EXPECT_EQ(copied, 2u);
    EXPECT_EQ(std::string(buf, 2), "ab");
    EXPECT_EQ(left, 0u);
    std::memset(buf, '#', sizeof buf);
    // Takes 4 of the 6 bytes; the other two stay for the next read, as a byte pipe has no message
    // borders.
    ASSERT_TRUE(ReadFile(client, buf, 4, &n, nullptr));
    EXPECT_EQ(std::string(buf, n), "abcd");
    EXPECT_EQ(buf[4], '#') << "a read writes no more than its count";
    ASSERT_TRUE(ReadFile(client, buf, sizeof buf, &n, nullptr));
    EXPECT_EQ(std::string(buf, n), "ef");

    // After the server disconnects, the two ends report different errors: the client reads
    // ERROR_BROKEN_PIPE and writes ERROR_NO_DATA, while the server's own handle says
    // ERROR_PIPE_NOT_CONNECTED. The server handle stays usable for a new client.
    ASSERT_TRUE(DisconnectNamedPipe(server));
    EXPECT_FALSE(ReadFile(client, buf, sizeof buf, &n, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_BROKEN_PIPE));
    EXPECT_FALSE(PeekNamedPipe(client, nullptr, 0, nullptr, &available, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_BROKEN_PIPE));
    EXPECT_FALSE(WriteFile(client, "x", 1, &n, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_DATA));
    EXPECT_FALSE(ReadFile(server, buf, sizeof buf, &n, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PIPE_NOT_CONNECTED));
    CloseHandle(client);

    // Listening again: a second client, which came after ConnectNamedPipe began.
    std::thread second([] {
        // The instance is not offered again until ConnectNamedPipe runs on the main thread, so
        // this waits for that call. The client therefore comes second and the call returns TRUE,
        // unlike the first time.
        ASSERT_TRUE(WaitNamedPipeW(PipePath(L"duplex").c_str(), NMPWAIT_WAIT_FOREVER));
        HANDLE c = OpenClient(L"duplex");
        DWORD written = 0;
        EXPECT_TRUE(WriteFile(c, "2nd", 3, &written, nullptr));
        CloseHandle(c);
    });
    EXPECT_TRUE(ConnectNamedPipe(server, nullptr)) << GetLastError();
    // The client has written and closed by the time of the read, so this also shows that its bytes
    // outlive its handle.
    second.join();
    ASSERT_TRUE(ReadFile(server, buf, sizeof buf, &n, nullptr));
    EXPECT_EQ(std::string(buf, n), "2nd");
    EXPECT_FALSE(ReadFile(server, buf, sizeof buf, &n, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_BROKEN_PIPE));
    CloseHandle(server);
}

TEST(Pipe, AccessThePipeDoesNotOfferIsRefused) {
    // Inbound means from client to server: the client may only write and the server only read.
    HANDLE inbound = MakeServer(L"inbound");
    ASSERT_NE(inbound, INVALID_HANDLE_VALUE);
    EXPECT_EQ(OpenClient(L"inbound", GENERIC_READ), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    // This open succeeds on the same single instance, so the refused one before it did not use it
    // up.
    HANDLE writer = OpenClient(L"inbound", GENERIC_WRITE);
    ASSERT_NE(writer, INVALID_HANDLE_VALUE);
    char c;
    DWORD n = 0;
    EXPECT_FALSE(ReadFile(writer, &c, 1, &n, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    EXPECT_FALSE(WriteFile(inbound, "x", 1, &n, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    CloseHandle(writer);
    CloseHandle(inbound);
}

TEST(Pipe, ABlockedCallEndsWhenAnotherThreadClosesItsHandleOrCancelsIt) {
    struct Case {
        const char* what;
        bool read;    // ReadFile on a connected server instance, else ConnectNamedPipe
        bool cancel;  // CancelSynchronousIo, else CloseHandle of the server handle
    } cases[] = {
        {"connect, handle closed", false, false},
        {"connect, thread cancelled", false, true},
        {"read, handle closed", true, false},
        {"read, thread cancelled", true, true},
    };
    for (const auto& c : cases) {
        HANDLE server = MakeServer(L"blocked");
        ASSERT_NE(server, INVALID_HANDLE_VALUE) << c.what;
        HANDLE client = INVALID_HANDLE_VALUE;
        if (c.read) {
            client = OpenClient(L"blocked");
            ASSERT_NE(client, INVALID_HANDLE_VALUE) << c.what;
        }
        // Shared with the thread through a pointer to this stack object, so the thread must have
        // ended before the loop body is left.
        struct Blocked {
            HANDLE server;
            bool read;
            BOOL ok = TRUE;
            DWORD error = 0;
        } blocked{server, c.read};
        auto body = [](LPVOID p) -> DWORD {
            auto* b = static_cast<Blocked*>(p);
            char buf[8];
            DWORD n = 0;
            // The last error belongs to the calling thread, so it is saved here, straight after
            // the call, for the test thread to look at.
            b->ok = b->read ? ReadFile(b->server, buf, sizeof buf, &n, nullptr) : ConnectNamedPipe(b->server, nullptr);
            b->error = GetLastError();
            return 0;
        };
        DWORD tid = 0;
        HANDLE thread = CreateThread(nullptr, 0, body, &blocked, 0, &tid);
        ASSERT_NE(thread, nullptr);
        // The close or cancel must hit a call that is already waiting. Done sooner, it could find
        // nothing to cancel or hand the thread a handle that is closed already, and test something
        // else.
        ASSERT_TRUE(ThreadIsPolling(tid)) << c.what;
        if (c.cancel) EXPECT_TRUE(CancelSynchronousIo(thread)) << c.what << ": " << GetLastError();
        else CloseHandle(server);
        // A call that is not woken fails the test after 30 seconds. The wait also makes it sound
        // to read the thread's results below.
        ASSERT_EQ(WaitForSingleObject(thread, 30000), WAIT_OBJECT_0);
        const BOOL ok = blocked.ok;
        const DWORD error = blocked.error;
        EXPECT_FALSE(ok) << c.what;
        EXPECT_EQ(error, static_cast<DWORD>(ERROR_OPERATION_ABORTED)) << c.what;
        EXPECT_FALSE(CancelSynchronousIo(thread)) << "nothing is blocked any more";
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_FOUND));
        CloseHandle(thread);
        // In the other cases the server handle was closed above to end the call, and must not be
        // closed twice.
        if (c.cancel) CloseHandle(server);
        // Only the read cases have a client. With the server handle closed by now in either way,
        // its write has to fail.
        if (client != INVALID_HANDLE_VALUE) {
            DWORD n = 0;
            EXPECT_FALSE(WriteFile(client, "x", 1, &n, nullptr)) << c.what;
            CloseHandle(client);
        }
    }
}

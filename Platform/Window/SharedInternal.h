#pragma once
// Inside the window facility: what its cross-process files share (the process's entry under
// VEMO_ROOT/window, handle blocks, file helpers). Not a public header.
//
// What windows share between the processes of one root, under VEMO_ROOT/window:
//   handles        blocks of window values, one line per block: first count pid incarnation
//   messages       registered message ids: id name
//   proc/<pid>.lock  the incarnation of a live process, read-locked (OFD lock) while it lives
//   proc/<pid>.sock  its endpoint for posted and sent messages (same user only)
//   top/<hwnd>     one published top-level or message-only window
// A process is alive when its lock file is locked and holds the incarnation an entry names,
// so entries left behind by a process that died (or by an earlier process with the same pid)
// are ignored and removed by whoever reads them.

#include <sys/socket.h>
#include <sys/un.h>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "Platform/Window/Internal.h"

namespace vemo::platform::window::detail {

constexpr uint32_t kFirstHandle = 0x20000;
constexpr uint32_t kBlock = 1024;
constexpr uint32_t kLastHandle = 0x7FFFFFFF;
constexpr uint32_t kMagic = 0x314D5756;  // "VWM1"
constexpr uint32_t kMaxPayload = 256u << 20;
constexpr int kIoTimeoutSec = 10;

enum Kind : uint32_t { kPost = 1, kSend = 2, kQuery = 3, kFindText = 4, kWindowCall = 5, kFindState = 6 };

// A placement function called on a window of another process (ForeignWindows.cpp): the caller
// sends it to the window's process, which runs the function on the window's thread (as the
// platform-internal message kForeignCallMessage, which never crosses processes itself) and
// answers with the call's outputs.
enum ForeignOp : int64_t {
    kCallSetWindowPos = 1,
    kCallSetPlacement = 2,
    kCallGetPlacement = 3,
    kCallSetForeground = 4,
    kCallLastActivePopup = 5,
};
struct ForeignCall {
    int64_t op = 0;
    int64_t insertAfter = 0, x = 0, y = 0, cx = 0, cy = 0, flags = 0;  // SetWindowPos
    int64_t showCmd = 0, left = 0, top = 0, right = 0, bottom = 0;      // the placements
    int64_t result = 0;                                                 // BOOL, or the pop-up's handle
    int64_t error = 0;
};
constexpr size_t kForeignCallFields = 14;
constexpr UINT kForeignCallMessage = 0x03FE;
// The caller's side: false (the error set) when the window's process cannot be reached.
bool RemoteWindowCall(HWND h, ForeignCall* call);
// The window's side, on its thread: runs a call the endpoint is serving.
LRESULT RunForeignCall(HWND h, LPARAM call);
// The endpoint's side: the call run on h's thread (false when h has gone).
bool ServeForeignCall(HWND h, ForeignCall* call);
// The public functions' side: whether h is a window of another live process of the root, and
// the calls made on it there (traced).
bool ForeignWindow(HWND h);
BOOL ForeignSetWindowPos(const char* function, HWND h, HWND after, int x, int y, int cx, int cy, UINT flags);
BOOL ForeignSetPlacement(HWND h, const WINDOWPLACEMENT& wp);
BOOL ForeignGetPlacement(HWND h, WINDOWPLACEMENT* wp);
BOOL ForeignSetForeground(HWND h);
HWND ForeignLastActivePopup(HWND h);

struct Block {
    uint32_t first;
    uint32_t count;
    DWORD pid;
    uint64_t inc;
};

struct ProcState {
    std::once_flag once;
    bool ok = false;
    std::string dir;
    DWORD pid = 0;
    uint64_t inc = 0;
    int lockFd = -1;
    std::string lockPath;

    std::mutex handleLock;
    uint32_t next = 0;
    uint32_t end = 0;
    uint32_t fallback = kFirstHandle;

    std::mutex blockLock;
    std::vector<Block> blocks;

    std::once_flag serverOnce;
    std::string sockPath;
    // Requests the endpoint's thread is serving whose reply is not written yet: the process's
    // end waits for them (a message posted to a window whose process then ends at once, such as
    // WM_QUIT, was posted, and its sender hears so).
    std::atomic<int> inlineReplies{0};

    std::mutex pubLock;
    std::set<uint32_t> published;

    std::mutex msgLock;
    std::unordered_map<std::wstring, UINT> messages;
    UINT localNextMessage = 0xC000;

    std::atomic<uint64_t> lastSeq{0};
};


ProcState& P();
std::string Hex(uint64_t v, int width);
bool ReadWholeFd(int fd, std::string* out);
bool ReadWholeFile(const std::string& path, std::string* out);
bool WriteWholeFd(int fd, const std::string& s);
// File text: UTF-8 with backslash, tab and line breaks escaped.
std::string Escape(const std::wstring& w);
std::wstring Unescape(std::string_view s);
std::vector<std::string_view> Lines(std::string_view s);
// Makes this process's entry (once).
void Init();
// The incarnation of a live process, 0 when it is gone.
uint64_t LiveIncarnation(DWORD pid);
bool Alive(DWORD pid, uint64_t inc);
// The live process another process's window value belongs to.
bool ForeignOwner(HWND h, DWORD* pid);
void SockAddr(DWORD pid, sockaddr_un* a, socklen_t* len);

}  // namespace vemo::platform::window::detail

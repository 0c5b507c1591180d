#pragma once
// Routines the service's dialogs share with its data side: the process-wide folder lock, narrow
// path helpers, the text after a separator, and the registry of running windows by entry text.

#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "Platform/Window/WindowTypes.h"

// The lock every creation of folders for downloads, copies, unpacking and the start-up update holds.
std::recursive_mutex& GetSharedCriticalSection();

// "/" to "\", then doubled "\" collapsed until none is left (in place).
void NormalizePathSeparators(std::string& path);
// Creates the folders of a path up to its last "\" (the rest is a file name); 1 when they exist.
int CreateDirectoryTree(const std::string& path);
// The text after the last separator; empty when the separator does not occur.
std::shared_ptr<std::string> TextAfterLast(const std::string& text, const std::string& separator);

// A window entry text "ID[@HWND][#N]" read strictly: the id is the text before the first "@"
// (all of it without one); the caller's window and number count only when everything after
// that "@" is decimal digits, optionally followed by "#" and decimal digits, each within 32
// bits (anything else gives no caller window and number 0).
struct EntryText {
    std::wstring id;
    HWND caller = nullptr;
    unsigned number = 0;
};
EntryText ParseEntryText(const std::wstring& entry);

// Closes a running window: SC_CLOSE (WM_SYSCOMMAND) sent to its enabled pop-up, a modal box or
// sub-dialog of it, and then posted to the window itself; a window without pop-ups gets the
// request once, sent. A pop-up that is itself a running window (another entry's dialog, shown
// while this one was modal) is not this window's to close: the window alone gets the request.
void CloseRunningWindow(HWND window);

// Whether an entry text is meant by a text to match: a text that begins with "@" names an owner
// exactly (the entry's text from its "@" up to "#" or its end equals it, so "@11" is not "@111");
// any other text matches the entries that contain it.
bool EntryMatches(const std::wstring& entry, const std::wstring& part);

// Running windows by entry text, process-wide, under a re-entrant lock of their own.
class RunningWindows {
public:
    static void Add(const std::wstring& entry, HWND window);
    static void Remove(const std::wstring& entry);
    static HWND Find(const std::wstring& entry);
    // Whether the window is registered under any entry.
    static bool Holds(HWND window);
    // The entries in key order as they stand now (a walk that closes windows uses the copy).
    static std::map<std::wstring, HWND> Snapshot();
    // The entries that EntryMatches the text.
    static size_t CountContaining(const std::wstring& part);

private:
    static std::recursive_mutex& Lock();
    static std::map<std::wstring, HWND>& Map();
};

// The registry of open dialogs as the service's object asks it: the window of exactly that id
// (0 when none), the number of ids the text matches (EntryMatches), and closing every matching
// window but the excluded id. The matching windows are copied under the registry's lock and
// asked to close outside it (a dialog takes the lock itself as it ends); one gone meanwhile is
// skipped.
HWND FindSubmissionWindow(const std::wstring& id);
size_t CountSubmissionWindows(const std::wstring& text);
void CloseSubmissionWindows(const std::wstring& text, const std::wstring& excluded);


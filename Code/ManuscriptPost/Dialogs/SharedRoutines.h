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

// Running windows by entry text ("id[@hwnd][#n]"), process-wide.
class RunningWindows {
public:
    static void Add(const std::wstring& entry, HWND window);
    static void Remove(const std::wstring& entry);
    static HWND Find(const std::wstring& entry);

private:
    static std::mutex& Lock();
    static std::map<std::wstring, HWND>& Map();
};

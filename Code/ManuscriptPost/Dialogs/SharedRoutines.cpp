#include "Code/ManuscriptPost/Dialogs/SharedRoutines.h"

#include "Code/ManuscriptPost/Data/StartupUpdate.h"
#include "Code/ManuscriptPost/Data/Utilities.h"
#include "Platform/Text/CodePage.h"

std::recursive_mutex& GetSharedCriticalSection() { return vemo::manuscript::SharedFolderLock(); }

void NormalizePathSeparators(std::string& path) {
    path = vemo::text::WideToAnsi(vemo::manuscript::NormalizePathSeparatorsW(vemo::text::AnsiToWide(path)));
}

int CreateDirectoryTree(const std::string& path) {
    return vemo::manuscript::CreateDirectoryTreeW(vemo::text::AnsiToWide(path)) ? 1 : 0;
}

std::shared_ptr<std::string> TextAfterLast(const std::string& text, const std::string& separator) {
    size_t at = separator.empty() ? std::string::npos : text.rfind(separator);
    if (at == std::string::npos) return std::make_shared<std::string>();
    return std::make_shared<std::string>(text.substr(at + separator.size()));
}

std::mutex& RunningWindows::Lock() {
    static std::mutex lock;
    return lock;
}

std::map<std::wstring, HWND>& RunningWindows::Map() {
    static std::map<std::wstring, HWND> windows;
    return windows;
}

void RunningWindows::Add(const std::wstring& entry, HWND window) {
    std::lock_guard<std::mutex> g(Lock());
    Map()[entry] = window;
}

void RunningWindows::Remove(const std::wstring& entry) {
    std::lock_guard<std::mutex> g(Lock());
    Map().erase(entry);
}

HWND RunningWindows::Find(const std::wstring& entry) {
    std::lock_guard<std::mutex> g(Lock());
    auto it = Map().find(entry);
    return it == Map().end() ? nullptr : it->second;
}

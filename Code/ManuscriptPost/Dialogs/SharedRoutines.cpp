#include "Code/ManuscriptPost/Dialogs/SharedRoutines.h"

#include "Code/ManuscriptPost/Data/StartupUpdate.h"
#include "Code/ManuscriptPost/Data/Utilities.h"
#include "Platform/Text/CodePage.h"
#include "Platform/Window/PopupWindows.h"
#include "Platform/Window/WindowFunctions.h"

#include <cstdint>
#include <vector>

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

std::recursive_mutex& RunningWindows::Lock() {
    static std::recursive_mutex lock;
    return lock;
}

std::map<std::wstring, HWND>& RunningWindows::Map() {
    static std::map<std::wstring, HWND> windows;
    return windows;
}

void RunningWindows::Add(const std::wstring& entry, HWND window) {
    std::lock_guard<std::recursive_mutex> g(Lock());
    Map()[entry] = window;
}

void RunningWindows::Remove(const std::wstring& entry) {
    std::lock_guard<std::recursive_mutex> g(Lock());
    Map().erase(entry);
}

HWND RunningWindows::Find(const std::wstring& entry) {
    std::lock_guard<std::recursive_mutex> g(Lock());
    auto it = Map().find(entry);
    return it == Map().end() ? nullptr : it->second;
}

bool RunningWindows::Holds(HWND window) {
    std::lock_guard<std::recursive_mutex> g(Lock());
    for (const auto& [entry, held] : Map())
        if (held == window) return true;
    return false;
}

std::map<std::wstring, HWND> RunningWindows::Snapshot() {
    std::lock_guard<std::recursive_mutex> g(Lock());
    return Map();
}

bool EntryMatches(const std::wstring& entry, const std::wstring& part) {
    if (part.empty() || part[0] != L'@') return entry.find(part) != std::wstring::npos;
    const size_t at = entry.find(L'@');
    if (at == std::wstring::npos) return false;
    const size_t hash = entry.find(L'#', at);
    const size_t end = hash == std::wstring::npos ? entry.size() : hash;
    return entry.compare(at, end - at, part) == 0;
}

size_t RunningWindows::CountContaining(const std::wstring& part) {
    std::lock_guard<std::recursive_mutex> g(Lock());
    size_t n = 0;
    for (const auto& [entry, window] : Map()) n += EntryMatches(entry, part);
    return n;
}

namespace {

// Decimal digits within 32 bits; false for anything else (an empty text included).
bool ReadUnsigned(const std::wstring& text, unsigned long long* value) {
    if (text.empty() || text.size() > 10) return false;
    unsigned long long v = 0;
    for (wchar_t c : text) {
        if (c < L'0' || c > L'9') return false;
        v = v * 10 + static_cast<unsigned>(c - L'0');
    }
    if (v > 0xFFFFFFFFull) return false;
    *value = v;
    return true;
}

}  // namespace

EntryText ParseEntryText(const std::wstring& entry) {
    EntryText out;
    const size_t at = entry.find(L'@');
    out.id = entry.substr(0, at);
    if (at == std::wstring::npos) return out;
    const std::wstring rest = entry.substr(at + 1);
    const size_t hash = rest.find(L'#');
    unsigned long long window = 0, number = 0;
    if (!ReadUnsigned(rest.substr(0, hash), &window)) return out;
    if (hash != std::wstring::npos && !ReadUnsigned(rest.substr(hash + 1), &number)) return out;
    out.caller = reinterpret_cast<HWND>(static_cast<uintptr_t>(window));
    out.number = static_cast<unsigned>(number);
    return out;
}

void CloseRunningWindow(HWND window) {
    if (!IsWindow(window)) return;
    HWND popup = GetWindow(window, GW_ENABLEDPOPUP);
    if (!popup || popup == window || RunningWindows::Holds(popup)) {
        SendMessageW(window, WM_SYSCOMMAND, SC_CLOSE, 0);
        return;
    }
    SendMessageW(popup, WM_SYSCOMMAND, SC_CLOSE, 0);
    if (IsWindow(window)) PostMessageW(window, WM_SYSCOMMAND, SC_CLOSE, 0);
}

HWND FindSubmissionWindow(const std::wstring& id) { return RunningWindows::Find(id); }

size_t CountSubmissionWindows(const std::wstring& text) { return RunningWindows::CountContaining(text); }

void CloseSubmissionWindows(const std::wstring& text, const std::wstring& excluded) {
    std::vector<HWND> closing;
    for (const auto& [entry, window] : RunningWindows::Snapshot())
        if (entry != excluded && EntryMatches(entry, text)) closing.push_back(window);
    for (HWND window : closing) CloseRunningWindow(window);
}


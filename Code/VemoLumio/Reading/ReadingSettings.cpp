/*
 * Reads the reading options from the application's settings and passes them on when the options
 * change. ModifySystemSet takes the kind of change and reads the values anew; the kinds that touch
 * the engine or the page-note pane do nothing unless a document is open, while the interface kind
 * only refreshes the kept texts. Clearing the cache folder is separate and shares no state with
 * the rest.
 */
#include "Code/VemoLumio/Reading/ReadingSettings.h"

#include <cwchar>
#include <filesystem>

#include "Code/VemoLumio/Reading/ReaderEngine.h"
#include "Code/VemoLumio/Settings/AppSettings.h"
#include "Common/Log/CxLog.h"
#include "Header/Marginalia/IMarginalia.h"
#include "Platform/System/Path.h"

namespace {

// Reads leading digits and stops at the first other character: "12x" gives 12, and a text without
// a number gives 0.
int Decimal(const std::wstring& text) { return static_cast<int>(std::wcstol(text.c_str(), nullptr, 10)); }

}  // namespace

int ReadBkColor() { return static_cast<int>(GetBkColor()); }

int ReadForceBkColor() { return GetForceBkColor(); }

int ReadHighlightNoteSet(int defaultValue) { return GetHighlightNoteSet(defaultValue); }

int ReadLiteratureOptimize(int defaultValue) {
    return Decimal(RegReadAppString(L"MainSetting", L"LiteratureOptimize", std::to_wstring(defaultValue)));
}

void SaveLiteratureOptimizeSetting(int value) {
    RegWriteAppString(L"MainSetting", L"LiteratureOptimize", std::to_wstring(value).c_str());
}

void ClearReadingCache(const std::wstring& folder) {
    namespace fs = std::filesystem;
    if (folder.empty()) return;
    const fs::path root = vemo::platform::NativePath(folder);
    std::error_code ec;
    const fs::file_status top = fs::symlink_status(root, ec);
    if (ec || !fs::is_directory(top)) return;  // a link to a folder is not cleared through
    // Depth first, by hand, so that no link is followed: a link is an entry like a file.
    std::vector<fs::path> pending{root}, folders;
    while (!pending.empty()) {
        fs::path dir = pending.back();
        pending.pop_back();
        // A folder is listed before its subfolders are taken up, so the reversed list below
        // removes root/a/b, then root/a, then root.
        folders.push_back(dir);
        for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
            const fs::path p = it->path();
            const fs::file_status st = fs::symlink_status(p, ec);
            // The next increment resets ec, so one entry that fails does not end the walk of its
            // folder.
            if (ec) continue;
            if (fs::is_directory(st)) {
                pending.push_back(p);
                continue;
            }
            // Changing permissions follows a link and would alter its target, so links are left
            // out here.
            if (!fs::is_symlink(st) && (st.permissions() & fs::perms::owner_write) == fs::perms::none)
                fs::permissions(p, fs::perms::owner_write, fs::perm_options::add, ec);
            fs::remove(p, ec);
        }
    }
    for (auto it = folders.rbegin(); it != folders.rend(); ++it) {
        fs::permissions(*it, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove(*it, ec);
    }
}

void CReadingSettings::ModifySystemSet(int kind) {
    const bool open = documentOpen && documentOpen();
    switch (kind) {
        case 4: {
            if (!open) return;
            SetReaderEngineBackground(static_cast<COLORREF>(ReadBkColor()));
            SetReaderEngineOption("ForceBackground", ReadForceBkColor());
            if (redrawReader) redrawReader();
            const int state = ReadLiteratureOptimize(0);
            // The flag is set for exactly 1, while the engine gets the number as read: 2 leaves
            // the flag false and is still passed on.
            m_bLiteratureOptimize = state == 1;
            CXLOG_MSG(L"EnableScaleImageCache的状态nState 为：%d，m_bLiteratureOptimize 为%d ", state,
                      m_bLiteratureOptimize ? 1 : 0);
            SetReaderEngineOption("EnableStrictScale", state);
            CXLOG_MSG(L"EnableScaleImageCache的状态nState设置完成");
            break;
        }
        case 10:
            if (!open) return;
            // The current value serves as the default, so a missing setting keeps what the view
            // already uses.
            m_nHighlightNoteSet = ReadHighlightNoteSet(m_nHighlightNoteSet);
            if (marginalia) marginalia->ReloadSettings();
            m_strFloatbarNoteSet = RegReadAppString(L"MainSetting", L"FloatbarNoteSet", L"1");
            break;
        case 11:
            ReadInterfaceSettings();
            break;
        default:
            break;
    }
}

void CReadingSettings::ReadForRecord() {
    m_strFloatbarNoteSet = RegReadAppString(L"MainSetting", L"FloatbarNoteSet", L"1");
    m_nHighlightNoteSet = ReadHighlightNoteSet(1);
}

void CReadingSettings::ReadInterfaceSettings() {
    m_strUIFrameSet = RegReadAppString(L"MainSetting", L"UIFrameSet", L"1");
    m_strUIToolbarSet = RegReadAppString(L"MainSetting", L"UIToolbarSet", L"1");
}

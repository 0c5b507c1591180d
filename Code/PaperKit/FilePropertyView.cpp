/*
 * Collects a record's file details from the switchboard and the file system and writes them as
 * seven text lines into a skin window. The window object is made in the constructor and its handle
 * in Create; without a UI factory both stay null and SetFile ends without writing. SetFile first
 * settles the path, since type, size, times and the path line depend on it, and touches the
 * controls only after the seven texts are complete.
 */
#include "Code/PaperKit/FilePropertyView.h"

#include <cwchar>

#include "Code/PaperKit/PaneText.h"
#include "Code/PaperKit/UIFactoryHolder.h"
#include "Common/Files/FileInfo.h"
#include "Header/Switchboard/ISwitchboard.h"
#include "Platform/Gdi/FileIcons.h"
#include "Platform/Text/Format.h"
#include "Platform/Text/Locale.h"
#include "Platform/Windows.h"

namespace paperkit {
namespace {

// A failed conversion gives an empty text, so the line keeps just its label.
// FileTimeToLocalFileTime applies the daylight saving in force now, not the one at the file's
// date.
std::wstring LocalTimeText(const FILETIME& utc) {
    FILETIME local{};
    SYSTEMTIME st{};
    if (!FileTimeToLocalFileTime(&utc, &local) || !FileTimeToSystemTime(&local, &st)) return {};
    return FileTimeText(st);
}

}  // namespace

std::wstring FileSizeText(uint64_t bytes) { return CFileInfo::SizeText(bytes); }

std::wstring FileTimeText(const SYSTEMTIME& t) {
    return vemo::text::FormatW(L"%d-%d-%d %d:%02d:%02d", t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond);
}

std::wstring FileTypeDescription(const std::wstring& extension) { return CFileInfo::ShellTypeName(extension); }

CFilePropertyView::CFilePropertyView() {
    if (auto factory = CUIFactoryHolder::Instance().GetUIFactory()) m_window = factory->CreateUIWindow(900113, nullptr, TRUE);
}

HWND CFilePropertyView::Create(HWND parent) {
    if (m_window) m_hWnd = m_window->Create(parent, WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, 0, nullptr);
    return m_hWnd;
}

void CFilePropertyView::SetFile(const std::wstring& vunGuid, const std::wstring& literGuid) {
    m_vunGuid = vunGuid;
    m_literGuid = literGuid;
    ISwitchboard& sb = ISwitchboard::Instance();
    const std::wstring user = CurrentUser();
    std::shared_ptr<SLiteratureInfo> record;
    // Leaving here or after the next request comes before any line is written, so the lines never
    // mix two records.
    if (sb.GetLiteratureInfo(record, vunGuid, user, literGuid, -1, -1) != 0 || !record) return;
    std::shared_ptr<SLiteratureRelate> relate;
    if (sb.GetLiteratureAppendix(relate, vunGuid, user, literGuid, -1) != 0 || !relate) return;

    std::wstring path = record->sPath;
    CFileInfo parts(path);
    // The prefix test counts case and looks only at the first seven characters.
    if (relate->nFileType > 0 && parts.IsWebPage() && path.compare(0, 7, L"webpage") == 0) {
        std::wstring root;
        if (sb.GetSyncRootPath(root, vunGuid, user) == 0) {
            // Joined without a separator, so the root must bring its own: "D:\Sync\" and
            // "webpage\a.htm" give "D:\Sync\webpage\a.htm". If the root cannot be read, the path
            // stays relative.
            path = vemo::text::FormatW(L"%s%s", root.c_str(), path.c_str());
            parts.SetPath(path);
        }
    }
    const std::wstring extension = path.empty() ? std::wstring() : parts.GetExtension();
    std::wstring lines[7];
    // A record without a path shows its own title instead of a file name.
    lines[0] = L"名称：" + (record->sPath.empty() ? record->sTitle : parts.GetFileTitle());
    const std::wstring type = FileTypeDescription(extension);
    lines[1] = L"类型：" + (type.empty() ? extension : vemo::text::FormatW(L"%s (%s)", type.c_str(), extension.c_str()));
    lines[2] = L"大小：" + (path.empty() ? FileSizeText(0) : parts.GetSizeText());
    lines[3] = L"创建时间：";
    lines[4] = L"修改时间：";
    lines[5] = L"上次学习时间：";
    WIN32_FIND_DATAW found{};
    // The times come from the directory entry, so the file itself is not opened. The find handle
    // can be closed at once because the data was copied into found.
    HANDLE find = path.empty() ? INVALID_HANDLE_VALUE : FindFirstFileW(path.c_str(), &found);
    if (find != INVALID_HANDLE_VALUE) {
        FindClose(find);
        lines[3] += LocalTimeText(found.ftCreationTime);
        lines[4] += LocalTimeText(found.ftLastWriteTime);
        lines[5] += LocalTimeText(found.ftLastAccessTime);
    }
    // Replaces the access time set above, also when the file is missing; an empty last-read time
    // leaves the label alone.
    if (relate->nFileType == 0 || relate->nFileType == 1)
        lines[5] = vemo::text::FormatW(L"上次学习时间：%s", relate->sLastReadTime.c_str());
    lines[6] = vemo::text::FormatW(L"保存路径：%s", path.c_str());
    if (!m_window) return;
    for (int i = 0; i < 7; ++i) {
        std::shared_ptr<Oru::ICtrlUnit> ctrl;
        // A control the skin does not have leaves ctrl null, and that line is skipped.
        m_window->FindCtrl(ctrl, kLineIds[i]);
        if (ctrl) ctrl->SetText(lines[i].c_str());
    }
}

}  // namespace paperkit

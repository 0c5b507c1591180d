// The note page files in the sync folder: "<sync><unit>\Notes\<pos>\note.html" (or
// note_conflict.html) in UTF-16LE with a byte-order mark, image references into the note's
// own folder made relative.
#include <string>

#include "Code/Switchboard/CDataRecvMiddle.h"
#include "Code/Switchboard/ClientSettings.h"
#include "Code/Switchboard/NameRules.h"
#include "Code/Switchboard/NoteHtml.h"
#include "Code/Switchboard/RequestOps.h"
#include "Platform/Text/Format.h"
#include "Platform/Text/Unicode.h"
#include "Platform/System/Files.h"
#include "Platform/System/Handle.h"
#include "Platform/System/Shell.h"

using namespace switchboard;

namespace {

constexpr wchar_t kPageHead[] =
    L"<html ver='1'><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\" />"
    L"<style type=\"text/css\">body{ font-family: 宋体;overflow-y:auto;}</style></head><body>";
constexpr wchar_t kPageTail[] = L"</body></html> ";

bool MakeFolder(const std::wstring& folder) {
    DWORD a = GetFileAttributesW(folder.c_str());
    if (a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY) != 0) return true;
    int e = SHCreateDirectoryExW(nullptr, folder.c_str(), nullptr);
    if (e == ERROR_SUCCESS || e == ERROR_ALREADY_EXISTS) return true;
    SetLastError(static_cast<DWORD>(e));
    return false;
}

}  // namespace

namespace switchboard {

std::wstring RelativeNoteImages(std::wstring text, const std::wstring& posId) {
    const std::wstring absolute = L"src=\"file:///";
    const std::wstring own = L"/Notes/" + posId + L"/Note";
    const std::wstring relative = L"src=\"./Note";
    size_t from = 0;
    for (;;) {
        size_t a = text.find(absolute, from);
        if (a == std::wstring::npos) break;
        size_t b = text.find(own, a + absolute.size());
        if (b == std::wstring::npos) break;
        size_t end = b + own.size();
        // The span must stay inside this one attribute value; otherwise this reference points
        // elsewhere and is left as it is.
        if (text.find_first_of(L"\">", a + absolute.size()) < b) {
            from = a + absolute.size();
            continue;
        }
        const std::wstring span = text.substr(a, end - a);
        for (size_t at = text.find(span); at != std::wstring::npos; at = text.find(span, at + relative.size()))
            text.replace(at, span.size(), relative);
        from = 0;
    }
    return text;
}

}  // namespace switchboard

int CDataRecvMiddle::BuildNoteHtml(std::wstring& path, std::shared_ptr<SNoteInfo> note, const std::wstring& vunGuid,
                                   int folderOnly, int conflict) {
    if (!note) return Refuse(SWB_ERR_PARAMETER);
    const std::wstring pos = SafePathComponent(note->sPosID);
    const std::wstring notes =
        vemo::text::FormatW(L"%s%s\\%s\\", GetSyncPath().c_str(), SafePathComponent(vunGuid).c_str(), L"Notes");
    if (folderOnly != 0) {
        std::wstring folder = vemo::text::FormatW(L"%s%s\\Note\\", notes.c_str(), pos.c_str());
        if (!MakeFolder(folder)) return SWB_ERR_CLIENT_UNKNOWN;
        path = folder;
        return 0;
    }
    std::wstring file = vemo::text::FormatW(conflict != 0 ? L"%s%s\\note_conflict.html" : L"%s%s\\note.html",
                                            notes.c_str(), pos.c_str());
    if (note->sHtmlContent.empty() && !note->sTxtContent.empty()) note->sHtmlContent = note->sTxtContent;
    if (!MakeFolder(notes + pos + L"\\")) return SWB_ERR_CLIENT_UNKNOWN;

    std::wstring page = kPageHead + RelativeNoteImages(note->sHtmlContent, note->sPosID) + kPageTail;
    HANDLE h = CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h != INVALID_HANDLE_VALUE) {
        std::u16string units = vemo::text::WideToUtf16(page);
        std::string bytes = "\xFF\xFE";
        for (char16_t u : units) {
            bytes.push_back(static_cast<char>(u & 0xFF));
            bytes.push_back(static_cast<char>(u >> 8));
        }
        DWORD written = 0;
        WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
        CloseHandle(h);
    }
    path = file;
    return 0;
}

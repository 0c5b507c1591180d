/*
 * Saves and closes documents for the host window's commands, reporting each cancel, missing
 * document or failure as false so the caller can stop. Both closing paths pass through AskToSave,
 * which hands a Yes to SaveFromWindow; that can still open the Save As dialog or fail.
 * SaveFromWindow works on the application's active document, so the document in question has to be
 * activated first.
 */
#include "Platform/Word/Host/FileCommands.h"

#include <cwchar>

#include "Platform/Controls/FileDialog.h"
#include "Platform/Window/WindowFunctions.h"

namespace vemo::platform::word::host {

namespace {

constexpr const wchar_t* kCaption = L"wordhost";

// "/a/b.docx" gives "/a"; a bare "b.docx" gives an empty string, for which AskForPlace passes no
// initial folder.
std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// The Save As dialog for the document; false when cancelled.
bool AskForPlace(HWND owner, const DocumentObj* doc, std::string* target) {
    std::wstring name = ToWide(DocumentTitle(doc));
    const std::size_t dot = name.find_last_of(L'.');
    // A name that merely starts with a dot keeps it. "notes.v2.doc" becomes "notes.v2" and is then
    // offered as "notes.v2.docx".
    if (dot != std::wstring::npos && dot > 0) name.resize(dot);
    name += L".docx";
    wchar_t buffer[4096] = {};
    // At most 4000 of the 4096 zeroed characters are filled, so the text stays terminated.
    std::wcsncpy(buffer, name.c_str(), 4000);
    const std::wstring folder = ToWide(ToU16(FolderOf(doc->path)));
    OPENFILENAMEW ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = owner;
    ofn.lpstrFilter = L"Word 文档 (*.docx)\0*.docx\0";
    ofn.lpstrFile = buffer;
    ofn.nMaxFile = 4096;
    ofn.lpstrInitialDir = folder.empty() ? nullptr : folder.c_str();
    ofn.lpstrTitle = L"另存为";
    ofn.lpstrDefExt = L"docx";
    ofn.Flags = OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST;
    if (!GetSaveFileNameW(&ofn)) return false;
    *target = ToUtf8(ToU16(std::wstring(buffer)));
    return !target->empty();
}

}  // namespace

std::u16string DocumentTitle(const DocumentObj* doc) {
    if (!doc) return u"";
    if (doc->path.empty()) return doc->fullName;
    const std::size_t slash = doc->path.find_last_of('/');
    return ToU16(slash == std::string::npos ? doc->path : doc->path.substr(slash + 1));
}

bool SaveFromWindow(HWND owner, ApplicationObj* app, bool ask) {
    DocumentObj* doc = app ? app->active() : nullptr;
    if (!doc) return false;
    std::string target = doc->path;
    // A file of another format opened here is not written over as a package.
    if ((ask || target.empty() || doc->foreign) && !AskForPlace(owner, doc, &target)) return false;
    if (FAILED(doc->SaveTo(target))) {
        const std::wstring text = L"无法保存文档“" + ToWide(ToU16(target)) + L"”。\r\n" + ToWide(LastFailureText());
        MessageBoxW(owner, text.c_str(), kCaption, MB_OK | MB_ICONERROR);
        return false;
    }
    // Cleared only after a successful save: after a cancel or a failure the next save asks for a
    // place again.
    doc->foreign = false;
    return true;
}

namespace {

// The question about one document's unsaved changes; false when it is to stay open.
bool AskToSave(HWND owner, ApplicationObj* app, DocumentObj* doc) {
    if (doc->closed || !doc->story().modified()) return true;
    // SaveFromWindow takes the active document, so without this a Yes could save another one.
    app->Activate(doc);
    const std::wstring text = L"是否保存对“" + ToWide(DocumentTitle(doc)) + L"”的更改？";
    const int answer = MessageBoxW(owner, text.c_str(), kCaption, MB_YESNOCANCEL | MB_ICONWARNING);
    if (answer == IDNO) return true;
    return answer == IDYES && SaveFromWindow(owner, app, false);
}

}  // namespace

bool AskToSaveChanges(HWND owner, ApplicationObj* app) {
    if (!app) return true;
    // A copy of counted references keeps the loop and its documents valid while the message boxes
    // let other code run.
    const std::vector<CComPtr<DocumentObj>> documents = app->documents();
    for (DocumentObj* doc : documents)
        if (!AskToSave(owner, app, doc)) return false;
    return true;
}

bool CloseFromWindow(HWND owner, ApplicationObj* app) {
    CComPtr<DocumentObj> doc = app ? app->active() : nullptr;
    if (!doc || !AskToSave(owner, app, doc)) return false;
    return app->CloseDocument(doc);
}

}  // namespace vemo::platform::word::host

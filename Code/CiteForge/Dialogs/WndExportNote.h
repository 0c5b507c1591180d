#pragma once
// CWndExportNote: the export of notes of one learning unit into one document (dialog 116
// "导出笔记"): a Word document (".doc", the notes as an HTML page) or a web archive (".mht").
//
// Contract:
// - ExportNotes proposes "<documents>\Lumio\<unit name>" (or "\Lumio\导出笔记") with the
//   format's extension, runs the window and, after "导出" with an accepted path, gathers the
//   passed notes (or all of the unit's), renders them into the template "exportnote.html" of
//   "<common documents>\Ostar\Vemo Lumio\" at its "<body></body>" (each note's HTML without
//   its scripts, event attributes and javascript: links, StripActiveHtml), writes the document and
//   tells the result in the skinned message box: "导出笔记成功。" with "打开" (the document
//   itself; a web archive no program opens goes to "iexplore.exe"), "打开所在文件夹" (its
//   folder in "explorer.exe") and "关闭", or "导出笔记失败。" with "确定". Cancelled, nothing
//   is written.
// - Pictures come only from each note's own folder of the sync tree, each note's kept apart
//   from every other's (two notes may hold pictures of one name): ".doc" points at copies in a
//   temporary folder per note (kept, the document shows them from there; removed when the
//   export fails), ".mht" carries each referenced picture once per note as a part of its own.
// - The document is written beside its target under a temporary name and moved onto it only
//   when complete: a failed export leaves no partial document and no temporary file.
// - A format the machine cannot make is disabled and its hint shown; the caller runs the
//   window only when one of the two can be made.
// - The path check refuses an empty path, a path without a name, a folder that cannot be
//   made, names with / ? * : " \ & | # < > “ ”, an existing file the user does not want to
//   replace or one another program holds; a wrong extension gets the format's appended.
// - Every message box is owned by the parent; everything runs on the caller's UI thread.

#include <memory>
#include <string>
#include <vector>

#include "Code/CiteForge/Dialogs/DialogsExport.h"
#include "Header/Records/SharedRecords.h"
#include "Platform/Windows.h"

class ISwitchboard;

namespace citeforge {

class CITEFORGE_DIALOG_API CWndExportNote {
public:
    enum { IDD = 116 };
    // The detail lines written per note.
    enum : unsigned { eTitle = 0x01, eCreated = 0x02, eStudied = 0x04, eCount = 0x08, eLabels = 0x10, eSource = 0x20 };

    CWndExportNote(ISwitchboard& sb, std::wstring user) : m_sb(sb), m_user(std::move(user)) {}
    void ExportNotes(HWND parent, const std::wstring& vunGuid, const std::vector<std::wstring>& noteIds,
                     BOOL wordAvailable, BOOL mhtAvailable);

    // What a user sets in the window before "导出", applied as each window opens (test hosts):
    // format 1 Word or 0 web archive (a format the machine cannot make stays off), the path,
    // scope 0 the passed notes or 1 the whole unit, sort kind 0/1/2/4, the detail-line mask;
    // -1 or an empty path keeps the window's own choice.
    struct SPresets {
        int format = -1;
        std::wstring path;
        int scope = -1, sort = -1, details = -1;
    };
    static void SetPresetsForTests(const SPresets& presets);
    // The last export of this process: 1 written, 0 failed, -1 cancelled (2 before any), and the
    // document's path when written.
    static int LastResult();
    static std::wstring LastPath();

    // The document of the notes (grouping 2: under the title of each run of one literature's
    // notes, numbered afresh in each); false without a usable template.
    bool CreateHTML(const std::vector<std::shared_ptr<SNoteInfo>>& notes, std::wstring& html, unsigned fields,
                    int grouping);
    std::wstring CreateNoteHTML(int number, const SNoteInfo& note, unsigned fields);

private:
    static INT_PTR CALLBACK DialogProc(HWND, UINT, WPARAM, LPARAM);
    void OnInitDialog();
    void ApplyPresets();
    void OnFormat(bool word);
    void OnBrowse();
    bool CheckExportPath();
    // The note's HTML with each picture reference of its own folder ("./Note/NAME") pointing
    // at its copy: for ".doc" a file copied into this export's folder for the note, for ".mht"
    // a part of the archive. A reference that leaves the note's folder (".." or an absolute
    // local path) or names a picture that cannot be read is emptied.
    std::wstring LinkNoteImages(const std::wstring& html, const SNoteInfo& note);
    // The pictures' folder of one note in the sync tree; empty without one.
    std::wstring NoteImageFolder(const SNoteInfo& note);
    std::vector<std::shared_ptr<SNoteInfo>> Gather();
    bool SaveNotesToFile(const std::vector<std::shared_ptr<SNoteInfo>>& notes);

    ISwitchboard& m_sb;
    std::wstring m_user;
    HWND m_parent = nullptr, m_hWnd = nullptr;
    std::wstring m_vunGuid;
    std::vector<std::wstring> m_noteIds;
    std::wstring m_exportPath;
    int m_isWordFormat = 1;
    int m_scope = 0;
    int m_wordAvailable = 1, m_mhtAvailable = 1;
    int m_sortKind = 2;
    unsigned m_fieldFlags = 0;
    int m_confirmed = 2;
    // Of the export being written: the temporary folder of the ".doc" pictures (one folder
    // per note), the archive's picture parts, and the notes already given a folder.
    struct SImagePart {
        std::string location, type, bytes;
    };
    std::wstring m_imageRoot;
    std::vector<SImagePart> m_images;
    int m_notesLinked = 0;
};

}  // namespace citeforge

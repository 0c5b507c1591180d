#pragma once
// IBibliography: the reference-exchange dialogs the main program opens, exported by the
// CiteForge library. IBibliography::NewObj makes a new object each call; objects hold no
// state, so callers may keep one or make one per use.
//
// Contract:
// - Every operation runs its modal dialog over the parent on the caller's UI thread and
//   returns when the dialog has closed; no operation reports an error to its caller (the
//   dialogs tell the user).
// - The records are read and written through the data middle layer (ISwitchboard, initialised
//   by the caller); the dialogs work for the user whose learning unit is given.
// - ExportReferences with an empty folder GUID exports from the unit as its folder.
// - ExportNotes refuses, with a box, without Word and without Internet Explorer 7 or later.
// - SelectDirectory writes the GUIDs and the download flag back only when its dialog returns 1.

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Platform/Windows.h"

#define CITEFORGE_API __attribute__((visibility("default")))

class CITEFORGE_API IBibliography {
public:
    IBibliography() = default;
    IBibliography(const IBibliography&) = default;
    virtual ~IBibliography() = default;
    IBibliography& operator=(const IBibliography&) { return *this; }

    static std::shared_ptr<IBibliography> NewObj();

    // The import of a reference file into the unit and folder, the file preset when given.
    virtual void ImportReferences(HWND parent, const std::wstring& vunGuid, const std::wstring& folderGuid,
                                  const std::wstring& filePath) = 0;
    // The export of the unit's, the folder's or the selected records, opening on the scope
    // preferred (1 the unit, 2 the selection, 3 the folder, 4 the folder with its sub-folders).
    virtual void ExportReferences(HWND parent, const std::wstring& vunGuid, const std::wstring& folderGuid,
                                  std::set<std::wstring> selected, int preferredScope) = 0;
    // A new record for the unit and folder: 1 saved, 2 cancelled.
    virtual int NewLiterature(HWND parent, const std::wstring& vunGuid, const std::wstring& folderGuid) = 0;
    // The export of notes of the unit.
    virtual void ExportNotes(HWND parent, const std::wstring& vunGuid, const std::vector<std::wstring>& noteGuids) = 0;
    // The choice of a unit and folder: 1 when one was chosen.
    virtual int SelectDirectory(std::wstring& vunGuid, std::wstring& folderGuid, int& download, HWND parent,
                                int newFolder, const std::wstring& title, const std::wstring& groupText) = 0;
    // The duplicate check over the unit, or every unit when the GUID is empty.
    virtual void CheckDuplicates(HWND parent, const std::wstring& vunGuid) = 0;
    // The export of the program's log files into one archive.
    virtual void ExportLogs(HWND parent) = 0;
};

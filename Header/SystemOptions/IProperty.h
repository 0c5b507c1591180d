#pragma once
// IProperty: the read-only properties dialog of a learning unit, a literature record with its
// full-text file, or any file, run modally over the owner.
//
// - NewObj makes a new dialog object; the caller's shared pointer owns it. One object serves
//   one dialog: a later call on the same object shows the values of the earlier one where it
//   sets none.
// - ShowVunProperty(owner, unit, kind, literature, folderPath): kind 1 shows the unit (its
//   name, id, creation and modification times as the data server stores them); kind 4 the
//   record `literature` of the unit (its full text's name, registered type, size, file times,
//   storage path, the last reading time; with folderPath non-zero also the folder path of the
//   first folder holding it, "<unit>\<folder>\"). Another kind, or a unit or record the data
//   server does not answer, shows nothing.
// - ShowFileProperty(owner, path): the file's name, type, size, place and file times; an empty
//   path shows nothing.
// File times are shown in local time by the time zone's rules for that date
// ("%d年%d月%d日, %d:%02d:%02d").

#include <memory>
#include <string>

#include "Header/SystemOptions/ISysOption.h"

struct HWND__;
typedef HWND__* HWND;

class INSPECTOR_API IProperty {
public:
    virtual ~IProperty() = default;
    virtual void ShowVunProperty(HWND owner, const std::wstring& vunGuid, int kind, const std::wstring& literGuid,
                                 int folderPath) = 0;
    virtual void ShowFileProperty(HWND owner, const std::wstring& path) = 0;
    static std::shared_ptr<IProperty> NewObj();
};

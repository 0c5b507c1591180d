#pragma once
// The literature chooser's service (shared library LinkAide): ILinkAide::NewObj makes one; it
// holds one use of the data middle layer (ISwitchboard) from its making to its release.
//
// - SelectLiterature runs the modal chooser (owned by `parent`, null for none) with the title
//   as caption (empty: "选择文献") and puts the checked records at the front of `out`, in the
//   chooser's order (by unit, then by record), each with its unit's GUID and an empty folder
//   path. maxCount > 0 limits how many may be confirmed. It answers 1 (confirmed), 2
//   (cancelled; `out` unchanged) or -1 (the dialog could not be made). The calling thread must
//   have initialised COM as a single-threaded apartment (the dialog hosts an ActiveX control).
// - GetAllLiterature replaces `out` with every record of every unit of the current user, folder
//   by folder in pre-order (a folder's records before its sub-folders'), each with its unit's
//   GUID and its folder's path ("<unit>/<folder>/<sub-folder>"); a record filed in two folders
//   is listed twice, records in no folder not at all. Failed data calls leave out what they
//   would have given. A folder reached twice in a unit (a parent cycle of synced data) is
//   walked once, and no deeper than 64 levels.
// Both read the data as the user ZySysUser names.

#include <memory>
#include <string>
#include <vector>

#include "Header/LinkAide/LinkAideExport.h"
#include "Header/Records/LiteratureInfo.h"
#include "Platform/Windows.h"

struct SLiteratureStruct {
    std::wstring sVunGuid;
    std::wstring sFolderPath;
    std::shared_ptr<SLiteratureInfo> spLiterature;
};

using LiteratureStructList = std::vector<std::shared_ptr<SLiteratureStruct>>;

class LINKAIDE_API ILinkAide {
public:
    virtual ~ILinkAide();
    virtual int SelectLiterature(LiteratureStructList& out, HWND parent, const std::wstring& title, int maxCount) = 0;
    virtual void GetAllLiterature(LiteratureStructList& out) = 0;

    static std::shared_ptr<ILinkAide> NewObj();

    ILinkAide(const ILinkAide&) {}
    ILinkAide& operator=(const ILinkAide&) { return *this; }

protected:
    ILinkAide() = default;
};

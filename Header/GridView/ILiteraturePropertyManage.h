#pragma once
// ILiteraturePropertyManage: the literature detail panel of the list library, the one area
// beside the host's literature lists that shows one aspect of the selected record at a time.
//
// Contract:
// - The host makes one object with NewObj (no windows yet), calls Create once with its panel
//   window, Move whenever the panel's page rectangle changes, SetLiterature when the
//   selection changes, RefreshType when the user picks another page, and Destroy when its
//   panel window is destroyed. Everything runs on the host's user-interface thread; the host
//   has initialised ISwitchboard and INetCourier before Create and keeps them until the object
//   is gone.
// - Pages by type, all on the same rectangle of the panel, exactly one visible afterwards:
//   0 the literature pushed for the record, 1 the record's fields, 2 the formatted citation
//   of the selected records (of the one record when the set is empty), 3 the summary, 4 the
//   full-text file's properties, 5 the attachments, 6 the remarks; 7 to 10 no page at all;
//   any other type, or no literature key, the empty panel "没有选中文献".
// - The comment view and the organisation-assembly page are made by Create but no type shows
//   them, and Move does not place them.
// - An empty unit key given to SetLiterature keeps the previous one for later RefreshType
//   calls; the page shown by that call gets the keys of the call as they are.
// - The remarks page stacks its editor over its list when MainSetting\UIDetailShowSet is a
//   non-zero number (side by side for "0" or when missing); RefreshLayout makes it read the
//   setting again.

#include <memory>
#include <set>
#include <string>

#include "Platform/Windows.h"

#ifndef GRIDVIEW_API
#define GRIDVIEW_API __attribute__((visibility("default")))
#endif

class GRIDVIEW_API ILiteraturePropertyManage {
public:
    ILiteraturePropertyManage();
    ILiteraturePropertyManage(const ILiteraturePropertyManage&);
    ILiteraturePropertyManage& operator=(const ILiteraturePropertyManage&);
    virtual ~ILiteraturePropertyManage();

    // A new panel without windows, owned by the returned pointer.
    static std::shared_ptr<ILiteraturePropertyManage> NewObj();

    // Makes every page as a hidden child of `parent` and shows the empty panel. 1.
    virtual int Create(HWND parent) = 0;
    // 1; the windows go with the object or with the panel window.
    virtual int Destroy() = 0;
    // The page of `type` for the selection held.
    virtual void RefreshType(int type) = 0;
    // Keeps the selection and shows the page of `type` for it.
    virtual void SetLiterature(const std::wstring& unitKey, int type, const std::wstring& literatureKey,
                               const std::set<std::wstring>& keys) = 0;
    // Places the pages on the rectangle (client coordinates of the panel window).
    virtual void Move(const RECT* rect) = 0;
    // Runs the reference import dialog modally for that unit and folder, owned by the panel.
    virtual void ShowImportDialog(const std::wstring& unitKey, const std::wstring& folderKey) = 0;
    // 1.
    virtual int QueryState(int32_t first, int32_t second) = 0;
    // The attachments page's keyboard handling of the message; FALSE without that page.
    virtual BOOL PreTranslateMessage(MSG* msg) = 0;
    // The remarks page reads the detail layout setting again.
    virtual void RefreshLayout() = 0;
};

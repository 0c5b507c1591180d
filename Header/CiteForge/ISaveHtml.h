#pragma once
// ISaveHtml: the web capture exported by the CiteForge library. ISaveHtml::NewObj makes a new
// object each call; making it initialises the web-service client library (INetCourier) and
// destroying it uninitialises it again.
//
// Contract:
// - SaveHtmlToVun shows the save-page dialog ("保存网页--Vemo Lumio") over the owner, preset
//   with the unit, folder, title and address; after OK it saves the whole page (the progress
//   window's web-page save) or a record holding only the address into the chosen folder.
//   Returns the dialog's result: 1 after OK, 2 after cancel.
// - SaveHtmlToNote turns the page selection copied to the clipboard ("HTML Format") into a
//   note of the unit; without a selection (or with an address given) it says
//   "请先选择需要添加的笔记内容" and returns false.
// - Both run on the caller's UI thread and return when their windows have closed.

#include <memory>
#include <string>

#include "Header/CiteForge/IBibliography.h"
#include "Platform/Windows.h"

class CITEFORGE_API ISaveHtml {
public:
    ISaveHtml() = default;
    ISaveHtml(const ISaveHtml&) = default;
    virtual ~ISaveHtml() = default;
    ISaveHtml& operator=(const ISaveHtml&) { return *this; }

    static std::shared_ptr<ISaveHtml> NewObj();

    virtual int SaveHtmlToVun(HWND owner, const std::wstring& vunGuid, const std::wstring& folderGuid,
                              const std::wstring& title, const std::wstring& url) = 0;
    virtual bool SaveHtmlToNote(HWND owner, const std::wstring& vunGuid, const std::wstring& title,
                                const std::wstring& url) = 0;
};

#pragma once
// The record panes of the pane library PaperKit: child windows that each show one aspect of
// the literature record the host has selected. Each interface has a factory NewObj that makes
// an independent pane owned by the returned pointer; an empty pointer means "no pane".
//
// Contract:
// - Everything runs on the host's user-interface thread. The host has initialised
//   ISwitchboard and INetCourier before the first pane is made and keeps them until the last
//   pane is gone.
// - Per pane the host calls: the factory; Create with its panel; the data slot (ShowCitation,
//   SetFile or SetLiterature) whenever the selection changes; Move when the panel is laid out;
//   Show (or ShowWindow on the handle Create returned) to switch panes. The panes' windows die
//   with the host's panel; the host drops its pointers afterwards. A pane with a Close slot is
//   closed before it is dropped. A pane never given Create is dropped without any window.
// - Every slot that names a record takes the unit GUID first and the literature GUID second.
// - Rectangles are in the client coordinates of the parent window.

#include <memory>
#include <set>
#include <string>

#include "Platform/Windows.h"

#define PAPERKIT_API __attribute__((visibility("default")))

// The search-platform pane of a record.
class PAPERKIT_API ITrelWnd {
public:
    ITrelWnd() = default;
    ITrelWnd(const ITrelWnd&) = default;
    virtual ~ITrelWnd() = default;
    ITrelWnd& operator=(const ITrelWnd&) { return *this; }
    static std::shared_ptr<ITrelWnd> NewObj();

    virtual int Create(HWND parent, const RECT* rect) = 0;
    virtual int Close() = 0;
    virtual int ReloadIfHidden(int pushKind) = 0;
    virtual int SetLiterature(const std::wstring& vunGuid, const std::wstring& literGuid, int pushKind) = 0;
    virtual BOOL Show(BOOL show) = 0;
    virtual BOOL Move(const RECT* rect) = 0;
};

// The selected records formatted as reference-list entries by the national standard, with a
// grey closing line naming it; reformatted when a shown record changes.
class PAPERKIT_API ICitationPreview {
public:
    ICitationPreview() = default;
    ICitationPreview(const ICitationPreview&) = default;
    virtual ~ICitationPreview() = default;
    ICitationPreview& operator=(const ICitationPreview&) { return *this; }
    static std::shared_ptr<ICitationPreview> NewObj();

    // Always 1.
    virtual int Create(HWND parent) = 0;
    // The pane fills the rectangle less 16 pixels on every side.
    virtual BOOL Move(const RECT* rect) = 0;
    virtual BOOL Show(BOOL show) = 0;
    // The records of the unit, in ascending order of their GUIDs; those not found are left out.
    virtual void ShowCitation(const std::wstring& vunGuid, std::set<std::wstring> literGuids) = 0;
};

// The full-text file of a record: name, type, size, times and saved path.
class PAPERKIT_API IFilePropertyView {
public:
    IFilePropertyView() = default;
    IFilePropertyView(const IFilePropertyView&) = default;
    virtual ~IFilePropertyView() = default;
    IFilePropertyView& operator=(const IFilePropertyView&) { return *this; }
    static std::shared_ptr<IFilePropertyView> NewObj();

    // The pane's window, made hidden.
    virtual HWND Create(HWND parent) = 0;
    virtual void SetFile(const std::wstring& vunGuid, const std::wstring& literGuid) = 0;
};

// Comments and replies of a record.
class PAPERKIT_API IReplyView {
public:
    IReplyView() = default;
    IReplyView(const IReplyView&) = default;
    virtual ~IReplyView() = default;
    IReplyView& operator=(const IReplyView&) { return *this; }
    static std::shared_ptr<IReplyView> NewObj();

    virtual HWND Create(HWND parent) = 0;
    virtual void SetLiterature(const std::wstring& vunGuid, const std::wstring& literGuid) = 0;
    virtual int Move(const RECT* rect) = 0;
};

// The organisation-assembly web page of a record.
class PAPERKIT_API IAssemblyWnd {
public:
    IAssemblyWnd() = default;
    IAssemblyWnd(const IAssemblyWnd&) = default;
    virtual ~IAssemblyWnd() = default;
    IAssemblyWnd& operator=(const IAssemblyWnd&) { return *this; }
    static std::shared_ptr<IAssemblyWnd> NewObj();

    virtual HWND Create(HWND parent) = 0;
    virtual void SetLiterature(const std::wstring& vunGuid, const std::wstring& literGuid) = 0;
    virtual int Move(const RECT* rect) = 0;
    virtual BOOL Show(BOOL show) = 0;
};

// The literature pushed for a record (references, citing and similar literature, reader
// recommendations).
class PAPERKIT_API ILiterPushPropWnd {
public:
    ILiterPushPropWnd() = default;
    ILiterPushPropWnd(const ILiterPushPropWnd&) = default;
    virtual ~ILiterPushPropWnd() = default;
    ILiterPushPropWnd& operator=(const ILiterPushPropWnd&) { return *this; }
    static std::shared_ptr<ILiterPushPropWnd> NewObj();

    virtual HWND Create(HWND parent) = 0;
    virtual void SetLiterature(const std::wstring& vunGuid, const std::wstring& literGuid) = 0;
    virtual int Move(const RECT* rect) = 0;
    virtual BOOL Show(BOOL show) = 0;
    virtual int MoveTo(const RECT* rect) = 0;
};

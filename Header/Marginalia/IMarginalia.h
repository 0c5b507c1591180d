#pragma once
// IMarginalia: the page-note pane beside the reader, as the reading view drives it. Every
// call is made on the user-interface thread that owns the reading view and the pane's window.
//
// Until the page-note library is built, NewObject gives a recording stand-in: it makes no
// window of its own (CreateMarginalia answers a hidden child of the parent), keeps the zoom,
// the active flag and the current page, and appends one line per call to Calls() (the call's
// name and its arguments, "SetZoom 150"; a reader annotation as its kind and id,
// "AddNoteAtSelection 0 1 {GUID}", Header/DocReader/DocReaderIds.h), so that the reading
// view's use of the pane can be checked.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Platform/Windows.h"

struct IDispatch;

enum ENoteSetsWndNotify : int {};

class IMarginalia {
public:
    virtual ~IMarginalia() = default;
    static std::shared_ptr<IMarginalia> NewObject();

    virtual HWND CreateMarginalia(HWND parent) = 0;
    virtual HRESULT AttachReader(IDispatch* reader) = 0;
    virtual void SetNotifyCallback(std::function<int(std::wstring, int, ENoteSetsWndNotify)> callback) = 0;
    virtual int SetActive(int active) = 0;
    virtual void SyncCurrentPage() = 0;
    virtual void SetCurrentPage(int page) = 0;
    virtual int AddNoteAtSelection(short eventKind, IDispatch* annotation) = 0;
    virtual void OnAnnotationSelected(IDispatch* annotation) = 0;
    virtual void SelectAnnotation(IDispatch* annotation) = 0;
    virtual int DeleteNote(const std::wstring& annotationId, BOOL flag, int how) = 0;
    virtual void SetZoom(int percentage) = 0;
    virtual int LocateNote(const std::wstring& annotationId, const std::wstring& unitGuid, int unused) = 0;
    virtual void ReloadSettings() = 0;

    // The stand-in's record of the calls made to it (empty for a real pane).
    virtual std::vector<std::string> Calls() const { return {}; }
};

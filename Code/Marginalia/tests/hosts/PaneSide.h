#pragma once
// The document reader and the page-note pane side by side in one top-level window, showing one
// record of the running data server as the reading view shows it: the reader (left) opens the
// record's full text in its continuous layout and is given the objects of the record's notes
// and plain highlights; the pane (right) is made, given the reader and the notes, and made
// active. The caller then sets the pane's callback, forwards the reader's events, zooms and
// shows the window. For host-marginalia-pane, the pane's tests and its benchmark; the includer
// links Marginalia, DocReader, Switchboard and Platform::Controls.

#include <memory>
#include <string>

#include "Code/Marginalia/NotePane.h"
#include "Header/DocReader/DocReaderIds.h"
#include "Header/Switchboard/ISwitchboard.h"
#include "Platform/Controls/AxHost.h"
#include "Platform/Window/Window.h"

class PaneSide {
public:
    PaneSide() = default;
    PaneSide(const PaneSide&) = delete;
    PaneSide& operator=(const PaneSide&) = delete;
    ~PaneSide() {
        if (pane) pane->SetActive(0);
        pane.reset();
        reader.Reset();
        if (top && IsWindow(top)) DestroyWindow(top);
    }

    // False, with the reason, when the record has no full text the reader can open. The top
    // window is of class `topClass` (registered by the caller), or a static window without one.
    bool Open(const std::wstring& unit, const std::wstring& literature, const std::wstring& user, int width, int height,
              int paneWidth, const wchar_t* topClass, std::string* why) {
        docreader::RegisterReaderControl();
        ISwitchboard& sb = ISwitchboard::Instance();
        std::shared_ptr<SLiteratureInfo> record;
        if (sb.GetLiteratureInfo(record, unit, user, literature, -1, -1) != 0 || !record || record->sPath.empty()) {
            *why = "the record has no full text";
            return false;
        }
        top = CreateWindowExW(0, topClass ? topClass : L"Static", L"页面笔记", WS_POPUP | WS_CLIPCHILDREN, 0, 0, width,
                              height, nullptr, nullptr, nullptr, nullptr);
        HWND host = CreateWindowExW(0, L"AtlAxWin140", kDocReaderClsidText, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0,
                                    width - paneWidth, height, top, nullptr, nullptr, nullptr);
        IUnknown* unk = nullptr;
        IDispatch* control = nullptr;
        if (host && SUCCEEDED(AtlAxGetControl(host, &unk)) && unk) {
            unk->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&control));
            unk->Release();
        }
        const bool attached = reader.Attach(control);
        if (control) control->Release();
        VARIANT opened;
        VariantInit(&opened);
        if (!attached ||
            !reader.CallReader(kReaderOpen, DISPATCH_METHOD, {vemo::platform::com::TextVariant(record->sPath)}, &opened) ||
            opened.vt != VT_BOOL || opened.boolVal != VARIANT_TRUE) {
            *why = "the full text cannot be read";
            return false;
        }
        reader.CallReader(kReaderPageWindow, DISPATCH_PROPERTYPUT, {vemo::platform::com::IntVariant(1)});
        RecordList<SNoteInfo> notes, comments;
        if (sb.GetNoteInfoByLiterGuid(notes, unit, user, literature, -1) == 0) ShowNoteObjects(reader, notes);
        if (sb.GetCommentsByLiterGuid(comments, unit, user, literature, -1) == 0) ShowNoteObjects(reader, comments);
        reader.Redraw();
        pane = std::make_shared<CNotePane>();
        MoveWindow(pane->CreateMarginalia(top), width - paneWidth, 0, paneWidth, height, TRUE);
        IDispatch* r = reader.Get();
        pane->AttachReader(r);
        pane->LoadNotes(unit, literature);
        pane->SetActive(1);
        return true;
    }

    HWND top = nullptr;
    PaneReader reader;
    std::shared_ptr<CNotePane> pane;
};

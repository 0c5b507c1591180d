#pragma once
// The word processor stand-in: its object model over real .docx files, as add-ins and other
// programs drive a word processor.
//
// Every object is an IDispatch answering the members by name (GetIDsOfNames, without regard
// to case) and, where the automation table of the word processor fixes one, by that DISPID:
// Application Visible 23, Documents 6, Selection 5, COMAddIns 111, Quit 1105; Documents Count
// 2, Item 0, Add 14, Open 19; Document Activate 113, Bookmarks 4, SaveAs 376, Close 1105;
// Bookmarks Count 2, Item 0; Bookmark Name 0, Select 65535; Selection TypeText 507;
// COMAddIns Item 0; COMAddIn Object 7, Description 0. Arguments are VARIANTs in the forms
// automation passes (BSTR, I2, I4, BOOL, R4, R8, DISPATCH, by reference or not); an omitted
// optional argument is VT_ERROR DISP_E_PARAMNOTFOUND. A failing member answers a failing
// HRESULT with a description: DISP_E_EXCEPTION with EXCEPINFO (scode and description) when
// the caller passes one.
//
// Positions are UTF-16 code units of the main story: a field is begin mark (1), code,
// separator (1), result, end mark (1); paragraph marks, tabs, breaks, symbols, hyphens, inline
// objects, footnote references and table cell and row ends count 1; bookmark marks and field
// data count 0. Ranges, the selection, bookmarks and fields follow edits.
//
// Selection.Type tells what is selected: 1 a cursor, 2 text, 4 cells of a table without a
// whole row, 5 a stretch holding a row's end, 7 one picture alone.
//
// The object model runs on one thread (the host's UI thread).

#include <functional>
#include <string>
#include <vector>

#include "Platform/Com/Dispatch.h"

// --- The add-in interfaces of the office suite, as the host calls them ---------------------

struct tagSAFEARRAY;

extern const IID IID__IDTExtensibility2;       // {B65AD801-ABAF-11D0-BB8B-00A0C90F2744}
extern const IID IID_IRibbonExtensibility;     // {000C0396-0000-0000-C000-000000000046}
extern const IID IID_IRibbonUI;                // {000C03A7-0000-0000-C000-000000000046}
extern const IID IID_IRibbonControl;           // {000C0395-0000-0000-C000-000000000046}
extern const IID IID_ICustomTaskPaneConsumer;  // {000C033E-0000-0000-C000-000000000046}
extern const IID IID_ICTPFactory;              // {000C033D-0000-0000-C000-000000000046}
extern const IID IID__CustomTaskPane;          // {000C033B-0000-0000-C000-000000000046}

// ext_ConnectMode: 0 after start-up, 1 at start-up, 2 external, 3 from the command line.
// ext_DisconnectMode: 0 host shutting down, 1 user closed.
struct _IDTExtensibility2 : IDispatch {
    virtual HRESULT OnConnection(IDispatch* application, int connectMode, IDispatch* addInInst,
                                 tagSAFEARRAY** custom) = 0;
    virtual HRESULT OnDisconnection(int removeMode, tagSAFEARRAY** custom) = 0;
    virtual HRESULT OnAddInsUpdate(tagSAFEARRAY** custom) = 0;
    virtual HRESULT OnStartupComplete(tagSAFEARRAY** custom) = 0;
    virtual HRESULT OnBeginShutdown(tagSAFEARRAY** custom) = 0;
};

struct IRibbonExtensibility : IDispatch {
    // The customUI XML (2006/01) of the ribbon "Microsoft.Word.Document".
    virtual HRESULT GetCustomUI(BSTR ribbonId, BSTR* ribbonXml) = 0;
};

struct IRibbonUI : IDispatch {
    virtual HRESULT Invalidate() = 0;
    // The host asks the control's getLabel (and getImage) again.
    virtual HRESULT InvalidateControl(BSTR controlId) = 0;
};

struct IRibbonControl : IDispatch {
    virtual HRESULT get_Id(BSTR* id) = 0;
    virtual HRESULT get_Context(IDispatch** context) = 0;
    virtual HRESULT get_Tag(BSTR* tag) = 0;
};

struct _CustomTaskPane : IDispatch {
    virtual HRESULT get_Title(BSTR* title) = 0;
    virtual HRESULT get_Application(IDispatch** application) = 0;
    virtual HRESULT get_Window(IDispatch** window) = 0;
    virtual HRESULT get_Visible(VARIANT_BOOL* visible) = 0;
    virtual HRESULT put_Visible(VARIANT_BOOL visible) = 0;
    virtual HRESULT get_ContentControl(IDispatch** control) = 0;
    virtual HRESULT get_Height(int* height) = 0;
    virtual HRESULT put_Height(int height) = 0;
    virtual HRESULT get_Width(int* width) = 0;
    virtual HRESULT put_Width(int width) = 0;
    virtual HRESULT get_DockPosition(int* position) = 0;
    virtual HRESULT put_DockPosition(int position) = 0;
    virtual HRESULT get_DockPositionRestrict(int* restrict) = 0;
    virtual HRESULT put_DockPositionRestrict(int restrict) = 0;
    virtual HRESULT Delete() = 0;
};

struct ICTPFactory : IDispatch {
    // A task pane hosting the control of that ProgID (through the ActiveX host).
    virtual HRESULT CreateCTP(BSTR ctpAxId, BSTR ctpTitle, VARIANT ctpParentWindow, _CustomTaskPane** ctpInst) = 0;
};

struct ICustomTaskPaneConsumer : IDispatch {
    virtual HRESULT CTPFactoryAvailable(ICTPFactory* factory) = 0;
};

namespace vemo::platform::word {

// ApplicationEvents2: DocumentOpen(Doc) 4, DocumentBeforeClose(Doc, Cancel*) 6,
// WindowActivate(Doc, Wn) 10.
extern const IID DIID_ApplicationEvents2;
// _CommandBarButtonEvents {000C0351-0000-0000-C000-000000000046}: Click(Ctrl, CancelDefault*)
// is DISPID 1 (command bars are offered while Version compares below "12.0").
extern const IID DIID_CommandBarButtonEvents;

struct ApplicationSettings {
    std::wstring version = L"16.0";  // Application.Version
};

// A new Application object; the caller holds its one reference.
IDispatch* CreateApplication(const ApplicationSettings& settings = {});

// Makes puts of a property fail from now on ("Font.Name", "ParagraphFormat.LeftIndent"), so
// that callers' "write the old value back" paths can be driven.
void RefuseProperty(const std::wstring& name);
void ClearRefusedProperties();

// Asked for the path when a never-saved document is saved (false: cancelled, a failing call).
// By default the Save-As dialog (GetSaveFileNameW) asks.
using SaveAsQuestion = std::function<bool(const std::wstring& suggestedName, std::wstring* path)>;
void SetSaveAsQuestion(SaveAsQuestion question);

// The lines of `host-wordctl dump`: one JSON object per field in Fields order (n, type, code,
// result, data, begin, codeStart, resultEnd, end, nested), one per bookmark (bookmark, start,
// end, hidden) and, withText, one per paragraph (p, text, style of its first run).
bool DumpFile(const std::wstring& path, bool withText, std::vector<std::string>* lines, std::string* error);
// The same for a document object of this process's object model.
bool DumpDocument(IDispatch* document, bool withText, std::vector<std::string>* lines);

// A new document file holding text (paragraph breaks "\n"); a document loaded and saved again.
bool WriteNewFile(const std::wstring& path, const std::wstring& text, std::string* error);
bool RoundTripFile(const std::wstring& in, const std::wstring& out, std::string* error);

// Calls a member by name: args first to last; flags DISPATCH_METHOD, _PROPERTYGET or
// _PROPERTYPUT (the value last in args). The description of a failure in *failure.
[[nodiscard]] HRESULT InvokeByName(IDispatch* object, const std::wstring& name, WORD flags,
                                   const std::vector<VARIANT>& args, VARIANT* result,
                                   std::wstring* failure = nullptr);
// The same with the name and the `count` arguments as they are held (nothing copied).
[[nodiscard]] HRESULT InvokeByName(IDispatch* object, const wchar_t* name, WORD flags, const VARIANT* args,
                                   std::size_t count, VARIANT* result, std::wstring* failure = nullptr);
// Follows a property path from an object ("Documents.Count", "ActiveDocument.FullName").
[[nodiscard]] HRESULT GetPropertyPath(IDispatch* root, const std::wstring& path, VARIANT* result,
                                      std::wstring* failure = nullptr);

// Whether the office stand-ins can write a fixed-format (PDF) export: their layout engine is
// installed. It takes the place of the print service the office applications export through.
bool FixedFormatExportAvailable();

}  // namespace vemo::platform::word

#pragma once
// The object model's objects (inside the facility and its programs).

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Platform/Com/ComPtr.h"
#include "Platform/Word/Automation.h"
#include "Platform/Word/CommandBars.h"
#include "Platform/Word/Docx.h"
#include "Platform/Word/Engine.h"
#include "Platform/Word/Word.h"

namespace vemo::platform::word {

class ApplicationObj;

class DocumentObj : public DispatchObject {
public:
    explicit DocumentObj(ApplicationObj* app);
    ~DocumentObj() override;

    Story& story() { return m_file.story(); }
    DocxFile& file() { return m_file; }
    ApplicationObj* app() const { return m_app; }
    void Detach() { m_app = nullptr; }

    std::u16string fullName;
    std::string path;          // empty while never saved
    LiveRange selection;       // the document window's selection
    Piece pending;             // the character format of the next typed text (w:rPr)
    bool showHidden = false;   // Bookmarks.ShowHidden
    bool closed = false;
    // A file of another format than the package (.doc, .rtf, .txt, web pages...): opened as an
    // empty story, exported from the file itself.
    bool foreign = false;

    // The edits made while the document opened (what add-ins wrote on DocumentOpen, such as
    // a style field at 0), and a position of the document as it was read mapped past them.
    std::vector<std::pair<int, int>> openingEdits;
    int OpenedPosition(int pos) const;
    int OpenedLength();

    // Saves to path (the document then has that name) in SaveAs's FileFormat (-1: by the
    // name), the binary format of older word processors through the layout engine; false with
    // the failure recorded.
    HRESULT SaveTo(const std::string& path, long fileFormat = -1);
    // ExportAsFixedFormat: the document as a PDF file through the layout engine (Engine.h).
    HRESULT ExportPdf(const std::string& target, const PdfOptions& options);

protected:
    const std::vector<MemberName>& Names() const override;
    HRESULT Call(DISPID id, WORD flags, const Args& args, VARIANT* result) override;

private:
    ApplicationObj* m_app;
    DocxFile m_file;
};

struct AddInEntry {
    std::u16string progId;
    std::u16string description;
    CComPtr<IDispatch> spObject;  // while loaded
};

class ApplicationObj : public DispatchObject, public IConnectionPointContainer {
public:
    explicit ApplicationObj(const ApplicationSettings& settings);
    ~ApplicationObj() override;

    // IUnknown through the dispatch base.
    HRESULT QueryInterface(REFIID riid, void** ppv) override { return DispatchObject::QueryInterface(riid, ppv); }
    ULONG AddRef() override { return DispatchObject::AddRef(); }
    ULONG Release() override { return DispatchObject::Release(); }
    HRESULT FindConnectionPoint(REFIID riid, IConnectionPoint** ppCP) override;

    std::vector<CComPtr<DocumentObj>>& documents() { return m_documents; }
    DocumentObj* active() const { return m_active; }
    // Makes a document active, raising WindowActivate when the active one changes.
    void Activate(DocumentObj* doc);
    // A new document (from a template package when given); null with the failure recorded.
    DocumentObj* AddDocument(const std::string& templatePath);
    DocumentObj* OpenDocument(const std::string& path);
    // An HTML page as a new document of its shown text (Documents.Open with Format 7).
    DocumentObj* ImportHtml(const std::string& path);
    // Closes after DocumentBeforeClose (false when a sink cancelled).
    bool CloseDocument(DocumentObj* doc);
    void Fire(DISPID id, std::vector<VARIANT> args, VARIANT* result = nullptr);

    std::vector<AddInEntry>& addIns() { return m_addIns; }
    // The command bars (while Version compares below "12.0"; else null).
    CommandBarSet* commandBars();
    std::u16string version;
    bool visible = false;
    bool screenUpdating = true;
    bool quitRequested = false;
    // Called with the path before Documents.Open opens a file (the host's prompts).
    std::function<void(const std::string& path)> beforeOpen;

protected:
    const std::vector<MemberName>& Names() const override;
    HRESULT Call(DISPID id, WORD flags, const Args& args, VARIANT* result) override;
    HRESULT QueryMore(REFIID riid, void** ppv) override;

private:
    std::vector<CComPtr<DocumentObj>> m_documents;
    DocumentObj* m_active = nullptr;
    int m_newCount = 0;
    std::vector<AddInEntry> m_addIns;
    CComPtr<CommandBarSet> m_spBars;
    com::ConnectionPoint m_events;
};

// A new Range object over [a, b) of the document.
DispatchObject* NewRange(DocumentObj* doc, int a, int b);
DispatchObject* NewSelection(DocumentObj* doc);
DispatchObject* NewFields(DocumentObj* doc, bool whole, int a, int b);
DispatchObject* NewField(DocumentObj* doc, std::uint64_t id);
DispatchObject* NewBookmarks(DocumentObj* doc, bool whole, int a, int b);
DispatchObject* NewBookmark(DocumentObj* doc, std::uint64_t id);
DispatchObject* NewParagraphs(DocumentObj* doc);
// The COMAddIn object of an entry of the application's add-in list.
DispatchObject* NewAddInObject(ApplicationObj* app, std::size_t index);
// Range of a Range object of this model (false for anything else).
bool RangeOf(IDispatch* object, DocumentObj** doc, int* a, int* b);

bool IsRefused(const std::string& property);

}  // namespace vemo::platform::word

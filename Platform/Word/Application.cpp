// The Application, its Documents and Document objects, and the COM add-in collection.

#include <algorithm>
#include <cwctype>

#include <cstdio>
#include <filesystem>
#include <unistd.h>

#include "Platform/Controls/FileDialog.h"
#include "Platform/Base/Root.h"
#include "Platform/System/Path.h"
#include "Platform/Text/Unicode.h"
#include "Platform/Word/Engine.h"
#include "Platform/Word/Editing.h"
#include "Platform/Word/Objects.h"

const IID vemo::platform::word::DIID_ApplicationEvents2 = {
    0x000209FE, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

namespace vemo::platform::word {

namespace {

enum Member : DISPID {
    kActiveDocument = 4001, kVersion, kScreenUpdating, kLinesToPoints, kCommandBars, kName, kFullName, kFields,
    kContent, kParagraphs, kSave, kRange, kPath, kSaved, kCount, kItem, kConnect, kProgId, kDocumentOf, kCaption,
};

SaveAsQuestion& Question() {
    static SaveAsQuestion q = [](const std::wstring& suggested, std::wstring* path) {
        wchar_t buffer[4096] = {};
        std::wcsncpy(buffer, suggested.c_str(), 4000);
        OPENFILENAMEW ofn{};
        ofn.lStructSize = sizeof ofn;
        ofn.lpstrFilter = L"Word 文档 (*.docx)\0*.docx\0";
        ofn.lpstrFile = buffer;
        ofn.nMaxFile = 4096;
        ofn.lpstrDefExt = L"docx";
        ofn.Flags = OFN_OVERWRITEPROMPT;
        if (!GetSaveFileNameW(&ofn)) return false;
        *path = buffer;
        return true;
    };
    return q;
}

std::string Narrow(const std::u16string& s) { return ToUtf8(s); }

std::u16string BaseName(const std::string& path) {
    std::size_t slash = path.find_last_of("/\\");
    return ToU16(slash == std::string::npos ? path : path.substr(slash + 1));
}

class WindowObj : public DispatchObject {
public:
    explicit WindowObj(DocumentObj* doc) : m_spDoc(doc) {}

protected:
    const std::vector<MemberName>& Names() const override {
        static const std::vector<MemberName> n = {{"Caption", kCaption}, {"Document", kDocumentOf}};
        return n;
    }
    HRESULT Call(DISPID id, WORD, const Args&, VARIANT* result) override {
        if (id == kCaption) SetText(result, m_spDoc->fullName + u" - wordhost");
        else SetObject(result, m_spDoc);
        return S_OK;
    }

private:
    CComPtr<DocumentObj> m_spDoc;
};

class DocumentsObj : public DispatchObject {
public:
    explicit DocumentsObj(ApplicationObj* app) : m_spApp(app) {}

protected:
    const std::vector<MemberName>& Names() const override {
        static const std::vector<MemberName> n = {{"Count", 2}, {"Item", 0}, {"Add", 14}, {"Open", 19}, {"OpenNoRepairDialog", 12}};
        return n;
    }
    HRESULT Call(DISPID id, WORD, const Args& args, VARIANT* result) override {
        auto& docs = m_spApp->documents();
        switch (id) {
            case 2: SetInt(result, static_cast<long>(docs.size())); return S_OK;
            case 0: {
                long i;
                std::u16string name;
                if (args.Int(0, &i)) {
                    if (i < 1 || i > static_cast<long>(docs.size()))
                        return Fail(kBadValue, "The requested member of the collection does not exist.");
                    SetObject(result, docs[i - 1]);
                    return S_OK;
                }
                if (!args.Text(0, &name)) return Fail(DISP_E_PARAMNOTFOUND, "A required argument is missing.");
                for (DocumentObj* d : docs)
                    if (d->fullName == name || BaseName(Narrow(d->fullName)) == name) {
                        SetObject(result, d);
                        return S_OK;
                    }
                return Fail(kBadValue, "The requested member of the collection does not exist.");
            }
            case 14: {
                std::u16string templ;
                args.Text(0, &templ);
                DocumentObj* d = m_spApp->AddDocument(Narrow(templ));
                if (!d) return E_FAIL;
                SetObject(result, d);
                return S_OK;
            }
            case 12:
            case 19: {
                std::u16string file;
                if (!args.Text(0, &file)) return Fail(DISP_E_PARAMNOTFOUND, "A file name is required.");
                if (m_spApp->beforeOpen) m_spApp->beforeOpen(Narrow(file));
                long format = 0;
                args.Int(9, &format);  // wdOpenFormatWebPages: the page imported as a document
                DocumentObj* d = format == 7 ? m_spApp->ImportHtml(Narrow(file)) : m_spApp->OpenDocument(Narrow(file));
                if (!d) return E_FAIL;
                SetObject(result, d);
                return S_OK;
            }
            default: return DISP_E_MEMBERNOTFOUND;
        }
    }

private:
    CComPtr<ApplicationObj> m_spApp;
};

class AddInObj : public DispatchObject {
public:
    AddInObj(ApplicationObj* app, std::size_t index) : m_spApp(app), m_index(index) {}

protected:
    const std::vector<MemberName>& Names() const override {
        static const std::vector<MemberName> n = {{"Object", 7}, {"Description", 0}, {"ProgId", kProgId}, {"Connect", kConnect}};
        return n;
    }
    HRESULT Call(DISPID id, WORD, const Args& args, VARIANT* result) override {
        if (m_index >= m_spApp->addIns().size()) return Fail(kObjectDeleted, "The add-in is gone.");
        AddInEntry& e = m_spApp->addIns()[m_index];
        switch (id) {
            case 7: {
                if (!args.IsPut()) {
                    SetObject(result, e.spObject);
                    return S_OK;
                }
                e.spObject = com::ArgObject(*args.Put());
                return S_OK;
            }
            case 0: SetText(result, e.description); return S_OK;
            case kProgId: SetText(result, e.progId); return S_OK;
            case kConnect: SetBool(result, e.spObject.p != nullptr); return S_OK;
            default: return DISP_E_MEMBERNOTFOUND;
        }
    }

private:
    CComPtr<ApplicationObj> m_spApp;
    std::size_t m_index;
};

class AddInsObj : public DispatchObject {
public:
    explicit AddInsObj(ApplicationObj* app) : m_spApp(app) {}

protected:
    const std::vector<MemberName>& Names() const override {
        static const std::vector<MemberName> n = {{"Item", 0}, {"Count", kCount}};
        return n;
    }
    HRESULT Call(DISPID id, WORD, const Args& args, VARIANT* result) override {
        auto& list = m_spApp->addIns();
        if (id == kCount) {
            SetInt(result, static_cast<long>(list.size()));
            return S_OK;
        }
        std::u16string progId;
        long index;
        if (args.Text(0, &progId) && !args.Int(0, &index)) {
            for (std::size_t i = 0; i < list.size(); ++i) {
                std::u16string a = list[i].progId, b = progId;
                for (auto& c : a) c = static_cast<char16_t>(std::towlower(c));
                for (auto& c : b) c = static_cast<char16_t>(std::towlower(c));
                if (a == b) {
                    TakeObject(result, new AddInObj(m_spApp, i));
                    return S_OK;
                }
            }
            return Fail(kBadValue, "The requested member of the collection does not exist.");
        }
        if (!args.Int(0, &index)) return Fail(DISP_E_PARAMNOTFOUND, "A required argument is missing.");
        if (index < 1 || index > static_cast<long>(list.size()))
            return Fail(kBadValue, "The requested member of the collection does not exist.");
        TakeObject(result, new AddInObj(m_spApp, index - 1));
        return S_OK;
    }

private:
    CComPtr<ApplicationObj> m_spApp;
};

}  // namespace

void SetSaveAsQuestion(SaveAsQuestion question) { Question() = std::move(question); }

// --- Document ---

DocumentObj::DocumentObj(ApplicationObj* app) : m_app(app) {
    m_file.New();
    story().Register(&selection);
}

DocumentObj::~DocumentObj() { story().Unregister(&selection); }

// Word-processing packages (zip files, whatever their name) are this model's own, and so is
// the refusal of the binary format of older word processors; every other file (RTF, text, web
// pages, other formats) is the layout engine's.
static bool IsForeignFormat(const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;  // the model's load reports the missing file
    unsigned char head[4] = {};
    const std::size_t n = std::fread(head, 1, 4, f);
    std::fclose(f);
    const bool package = n >= 2 && head[0] == 'P' && head[1] == 'K';
    const bool binary = n == 4 && head[0] == 0xD0 && head[1] == 0xCF && head[2] == 0x11 && head[3] == 0xE0;
    return !package && !binary;
}

// ExportAsFixedFormat's options after the file and the format, each missing one at its default:
// OpenAfterExport (2; no viewer is opened), OptimizeFor (3: 0 print, 1 the screen: pictures at
// 150 dpi and JPEG quality 80), Range (4: 0 all, 3 From (5) To (6); 1 the selection and 2 the
// current page write the whole document), Item (7: 0 the content, 7 with its comments),
// IncludeDocProps (8), KeepIRM (9), CreateBookmarks (10: 0 none, 1 the headings as the
// outline, 2 also the document's bookmarks as named destinations), DocStructureTags (11, on
// by default), BitmapMissingFonts (12), UseISO19005_1 (13: PDF/A-1b).
static PdfOptions ExportPdfOptions(const Args& args) {
    PdfOptions o;
    long v = 0;
    if (args.Int(3, &v) && v == 1) o.imageDpi = 150, o.jpegQuality = 80;
    if (args.Int(4, &v) && v == 3) {
        long from = 0, to = 0;
        args.Int(5, &from);
        args.Int(6, &to);
        o.firstPage = static_cast<int>(std::max(1L, from));
        o.lastPage = static_cast<int>(std::max(0L, to));
    }
    o.comments = args.Int(7, &v) && v == 7;
    const long bookmarks = args.Int(10, &v) ? v : 0;
    o.outline = bookmarks == 1 || bookmarks == 2;
    o.namedDestinations = bookmarks == 2;
    o.tagged = !args.Int(11, &v) || v != 0;
    o.pdfA = args.Int(13, &v) && v != 0;
    return o;
}

HRESULT DocumentObj::ExportPdf(const std::string& target, const PdfOptions& options) {
    std::string why;
    bool ok = false;
    if (foreign || (!path.empty() && !story().modified())) {
        ok = word::ExportPdf(path, target, nullptr, &why, options);
    } else {
        // Unsaved edits: the engine reads a copy of the document as it stands.
        static unsigned counter = 0;
        std::filesystem::path copy = std::filesystem::path(vemo::platform::RootSubdir("office")) /
                                     ("edit-" + std::to_string(getpid()) + "-" + std::to_string(++counter));
        std::error_code ec;
        std::filesystem::create_directories(copy, ec);
        std::string name = path.empty() ? ToUtf8(fullName) : std::filesystem::path(path).stem().string();
        std::filesystem::path file = copy / (name + ".docx");
        std::string error;
        if (!m_file.Save(file.string(), &error)) why = error;
        else ok = word::ExportPdf(file.string(), target, nullptr, &why, options);
        std::filesystem::remove_all(copy, ec);
    }
    if (!ok) return Fail(static_cast<HRESULT>(0x800A1066), ToU16("The export failed: " + why));
    return S_OK;
}

int DocumentObj::OpenedPosition(int pos) const {
    for (const auto& [at, change] : openingEdits) {
        if (change > 0 && pos >= at) pos += change;
        else if (change < 0 && pos > at) pos = std::max(at, pos + change);
    }
    return pos;
}

int DocumentObj::OpenedLength() {
    int length = story().Length();
    for (const auto& edit : openingEdits) length -= edit.second;
    return length;
}

// Whether a document saved as `target` in `fileFormat` (SaveAs's FileFormat; -1 when none is
// given) is written in the binary format of older word processors: wdFormatDocument (0) or
// wdFormatTemplate (1), or without a format a name ending in ".doc" or ".dot"; and then as a
// template.
static bool SavedAsBinary(const std::string& target, long fileFormat, bool* asTemplate) {
    std::string ext = std::filesystem::path(target).extension().string();
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    *asTemplate = fileFormat == 1 || (fileFormat < 0 && ext == ".dot");
    return fileFormat == 0 || fileFormat == 1 || (fileFormat < 0 && (ext == ".doc" || ext == ".dot"));
}

HRESULT DocumentObj::SaveTo(const std::string& target, long fileFormat) {
    std::string error;
    bool asTemplate = false;
    if (SavedAsBinary(target, fileFormat, &asTemplate)) {
        // Written as a package, which the layout engine converts into place.
        static unsigned counter = 0;
        const std::filesystem::path folder = std::filesystem::path(vemo::platform::RootSubdir("office")) /
                                             ("save-" + std::to_string(getpid()) + "-" + std::to_string(++counter));
        std::error_code ec;
        std::filesystem::create_directories(folder, ec);
        const std::filesystem::path package = folder / (std::filesystem::path(target).stem().string() + ".docx");
        bool saved = m_file.Save(package.string(), &error);
        // The engine's binary export leaves out every field it does not know, results and all
        // (a citation's included): its copy holds the fields' results as text.
        DocxFile flat;
        if (saved) saved = flat.Load(package.string(), &error);
        if (saved) {
            for (std::vector<FieldSpan> fields = flat.story().Fields(); !fields.empty(); fields = flat.story().Fields())
                UnlinkField(flat.story(), fields.front().id);
            saved = flat.Save(package.string(), &error);
        }
        if (saved)
            saved = ConvertDocument(package.string(), target, asTemplate ? kConvertToBinaryTemplate : kConvertToBinaryDocument,
                                    &error);
        std::filesystem::remove_all(folder, ec);
        if (!saved) {
            story().SetModified(true);
            return Fail(E_FAIL, ToU16("The document could not be saved in the binary format: " + error));
        }
    } else if (!m_file.Save(target, &error)) {
        return Fail(E_FAIL, ToU16(error));
    }
    path = target;
    fullName = ToU16(target);
    return S_OK;
}

const std::vector<MemberName>& DocumentObj::Names() const {
    static const std::vector<MemberName> n = {
        {"Fields", kFields}, {"Content", kContent}, {"Paragraphs", kParagraphs}, {"Bookmarks", 4},
        {"FullName", kFullName}, {"Name", kName}, {"Path", kPath}, {"Save", kSave}, {"SaveAs", 376},
        {"SaveAs2", 376}, {"Close", 1105}, {"Activate", 113}, {"Range", kRange}, {"Saved", kSaved},
        {"ExportAsFixedFormat", 552}};
    return n;
}

HRESULT DocumentObj::Call(DISPID id, WORD, const Args& args, VARIANT* result) {
    if (closed) return Fail(kObjectDeleted, "The document has been closed.");
    Story& s = story();
    switch (id) {
        case kFields: TakeObject(result, NewFields(this, true, 0, s.Length())); return S_OK;
        case kContent: TakeObject(result, NewRange(this, 0, s.Length())); return S_OK;
        case kRange: {
            long a = 0, b = s.Length();
            args.Int(0, &a);
            args.Int(1, &b);
            TakeObject(result, NewRange(this, a, b));
            return S_OK;
        }
        case kParagraphs: TakeObject(result, NewParagraphs(this)); return S_OK;
        case 4: TakeObject(result, NewBookmarks(this, true, 0, s.Length())); return S_OK;
        case kFullName: SetText(result, fullName); return S_OK;
        case kName: SetText(result, path.empty() ? fullName : BaseName(path)); return S_OK;
        case kPath: {
            std::size_t slash = path.find_last_of('/');
            SetText(result, slash == std::string::npos ? u"" : ToU16(path.substr(0, slash)));
            return S_OK;
        }
        case kSaved: SetBool(result, !s.modified()); return S_OK;
        case kSave: {
            if (!path.empty()) return SaveTo(path);
            std::wstring chosen;
            if (!Question()(ToWide(fullName) + L".docx", &chosen))
                return Fail(static_cast<HRESULT>(0x800A1066), "The Save As dialog was cancelled.");
            return SaveTo(ToUtf8(ToU16(chosen)));
        }
        case 376: {
            std::u16string file;
            if (!args.Text(0, &file)) return Fail(DISP_E_PARAMNOTFOUND, "A file name is required.");
            long format = -1;
            if (!args.Int(1, &format)) format = -1;
            return SaveTo(ToUtf8(file), format);
        }
        case 1105: {
            long save = 0;
            args.Int(0, &save);
            if (save == -1 && s.modified()) {
                HRESULT hr = path.empty() ? Call(kSave, DISPATCH_METHOD, Args(nullptr, 0), nullptr) : SaveTo(path);
                if (FAILED(hr)) return hr;
            }
            if (m_app) m_app->CloseDocument(this);
            return S_OK;
        }
        case 113:
            if (m_app) m_app->Activate(this);
            return S_OK;
        case 552: {
            // OutputFileName, ExportFormat (17 PDF; 18, XPS, is not offered), then the options,
            // each carried to the engine's PDF export (ExportPdfOptions).
            std::u16string file;
            if (!args.Text(0, &file)) return Fail(DISP_E_PARAMNOTFOUND, "A file name is required.");
            long format = 0;
            if (!args.Int(1, &format)) return Fail(DISP_E_PARAMNOTFOUND, "An export format is required.");
            if (format != 17) return Fail(kBadValue, "Only the PDF format (17) can be exported.");
            return ExportPdf(ToUtf8(file), ExportPdfOptions(args));
        }
        default: return DISP_E_MEMBERNOTFOUND;
    }
}

// --- Application ---

ApplicationObj::ApplicationObj(const ApplicationSettings& settings)
    : version(ToU16(settings.version)), m_events(static_cast<IDispatch*>(this), this, DIID_ApplicationEvents2) {}

ApplicationObj::~ApplicationObj() {
    m_events.DropAll();
    if (m_spBars) {
        m_spBars->Drop();
        m_spBars.Release();
    }
    for (AddInEntry& e : m_addIns) e.spObject.Release();
    for (CComPtr<DocumentObj>& d : m_documents) {
        d->Detach();
        d.Release();
    }
}

HRESULT ApplicationObj::QueryMore(REFIID riid, void** ppv) {
    if (IsEqualIID(riid, IID_IConnectionPointContainer)) {
        *ppv = static_cast<IConnectionPointContainer*>(this);
        DispatchObject::AddRef();
        return S_OK;
    }
    return E_NOINTERFACE;
}

HRESULT ApplicationObj::FindConnectionPoint(REFIID riid, IConnectionPoint** ppCP) {
    if (!ppCP) return E_POINTER;
    if (!IsEqualIID(riid, DIID_ApplicationEvents2)) {
        *ppCP = nullptr;
        return CONNECT_E_NOCONNECTION;
    }
    *ppCP = &m_events;
    m_events.AddRef();
    return S_OK;
}

void ApplicationObj::Fire(DISPID id, std::vector<VARIANT> args, VARIANT* result) { m_events.Fire(id, std::move(args), result); }

void ApplicationObj::Activate(DocumentObj* doc) {
    if (doc == m_active) return;
    m_active = doc;
    if (!doc) return;
    const CComPtr<WindowObj> window = Adopt(new WindowObj(doc));
    Fire(10, {com::LentObjectVariant(doc), com::LentObjectVariant(window)});
}

DocumentObj* ApplicationObj::AddDocument(const std::string& templatePath) {
    CComPtr<DocumentObj> held = Adopt(new DocumentObj(this));
    DocumentObj* doc = held;
    if (!templatePath.empty()) {
        // A platform path ("\" separators, drive letters) as the file system knows it.
        std::string error;
        if (!doc->file().Load(NativePath(vemo::text::Utf8ToWide(templatePath)), &error)) {
            Fail(E_FAIL, ToU16(error));
            return nullptr;
        }
    }
    doc->fullName = u"Document" + ToU16(std::to_string(++m_newCount));
    m_documents.push_back(std::move(held));
    doc->story().SetJournal(&doc->openingEdits);
    Activate(doc);
    doc->story().SetJournal(nullptr);
    return doc;
}

DocumentObj* ApplicationObj::OpenDocument(const std::string& path) {
    for (DocumentObj* d : m_documents)
        if (d->path == path) {
            Activate(d);
            return d;
        }
    CComPtr<DocumentObj> held = Adopt(new DocumentObj(this));
    DocumentObj* doc = held;
    std::string error;
    std::error_code ec;
    const std::string native = NativePath(vemo::text::Utf8ToWide(path));
    if (std::filesystem::is_regular_file(native, ec) && IsForeignFormat(native)) {
        doc->foreign = true;  // read by the layout engine when exported
    } else if (!doc->file().Load(native, &error)) {
        Fail(E_FAIL, ToU16(error));
        return nullptr;
    }
    doc->path = path;
    doc->fullName = ToU16(path);
    m_documents.push_back(std::move(held));
    // While DocumentOpen runs the opened document is already the active one (handlers work
    // on ActiveDocument); its window's activation follows the event.
    DocumentObj* previous = m_active;
    m_active = doc;
    doc->story().SetJournal(&doc->openingEdits);
    Fire(4, {com::LentObjectVariant(doc)});
    if (m_active == doc) m_active = previous;
    Activate(doc);
    if (!doc->closed) doc->story().SetJournal(nullptr);
    return doc;
}

bool ApplicationObj::CloseDocument(DocumentObj* doc) {
    auto it = std::find(m_documents.begin(), m_documents.end(), doc);
    if (it == m_documents.end()) return false;
    VARIANT_BOOL cancel = VARIANT_FALSE;
    VARIANT cancelArg;
    VariantInit(&cancelArg);
    cancelArg.vt = VT_BYREF | VT_BOOL;
    cancelArg.pboolVal = &cancel;
    Fire(6, {com::LentObjectVariant(doc), cancelArg});
    if (cancel) return false;  // a sink keeps the document open
    it = std::find(m_documents.begin(), m_documents.end(), doc);
    if (it == m_documents.end()) return false;
    CComPtr<DocumentObj> closing = std::move(*it);
    m_documents.erase(it);
    doc->closed = true;
    if (m_active == doc) {
        m_active = nullptr;
        if (!m_documents.empty()) Activate(m_documents.back());
    }
    doc->Detach();
    closing.Release();
    return true;
}

const std::vector<MemberName>& ApplicationObj::Names() const {
    static const std::vector<MemberName> n = {
        {"Documents", 6}, {"ActiveDocument", kActiveDocument}, {"Selection", 5}, {"Version", kVersion},
        {"Visible", 23}, {"ScreenUpdating", kScreenUpdating}, {"LinesToPoints", kLinesToPoints},
        {"COMAddIns", 111}, {"CommandBars", kCommandBars}, {"Quit", 1105}, {"Name", kName}};
    return n;
}

HRESULT ApplicationObj::Call(DISPID id, WORD, const Args& args, VARIANT* result) {
    switch (id) {
        case 6: TakeObject(result, new DocumentsObj(this)); return S_OK;
        case kActiveDocument:
            if (!m_active) return Fail(kNoDocument, "This command is not available because no document is open.");
            SetObject(result, m_active);
            return S_OK;
        case 5:
            if (!m_active) return Fail(kNoDocument, "This command is not available because no document is open.");
            TakeObject(result, NewSelection(m_active));
            return S_OK;
        case kVersion: SetText(result, version); return S_OK;
        case kName: SetText(result, u"wordhost"); return S_OK;
        case 23:
        case kScreenUpdating: {
            bool& flag = id == 23 ? visible : screenUpdating;
            if (!args.IsPut()) {
                SetBool(result, flag);
                return S_OK;
            }
            long v = 0;
            if (!args.PutInt(&v)) return Fail(DISP_E_TYPEMISMATCH, "The value is of the wrong type.");
            flag = v != 0;
            return S_OK;
        }
        case kLinesToPoints: {
            double lines;
            if (!args.Double(0, &lines)) return Fail(DISP_E_PARAMNOTFOUND, "A required argument is missing.");
            SetFloat(result, lines * 12);
            return S_OK;
        }
        case 111: TakeObject(result, new AddInsObj(this)); return S_OK;
        case kCommandBars:
            if (!commandBars()) return Fail(kNotAvailable, "Command bars are offered to versions before 12.0 only.");
            SetObject(result, m_spBars);
            return S_OK;
        case 1105:
            quitRequested = true;
            while (!m_documents.empty()) {
                const CComPtr<DocumentObj> d = m_documents.back();
                if (!CloseDocument(d)) break;
            }
            return S_OK;
        default: return DISP_E_MEMBERNOTFOUND;
    }
}

// Versions compare as texts, without case, as the add-ins compare them ("9.0" is above "12.0").
CommandBarSet* ApplicationObj::commandBars() {
    std::u16string v = version;
    for (auto& c : v) c = static_cast<char16_t>(std::towlower(c));
    if (!(v < std::u16string(u"12.0"))) return nullptr;
    if (!m_spBars) m_spBars.Attach(new CommandBarSet(true));
    return m_spBars;
}

IDispatch* CreateApplication(const ApplicationSettings& settings) { return new ApplicationObj(settings); }

DispatchObject* NewAddInObject(ApplicationObj* app, std::size_t index) { return new AddInObj(app, index); }

HRESULT InvokeByName(IDispatch* object, const std::wstring& name, WORD flags, const std::vector<VARIANT>& args,
                     VARIANT* result, std::wstring* failure) {
    return InvokeByName(object, name.c_str(), flags, args.data(), args.size(), result, failure);
}

HRESULT InvokeByName(IDispatch* object, const wchar_t* name, WORD flags, const VARIANT* args, std::size_t count,
                     VARIANT* result, std::wstring* failure) {
    if (!object) return E_POINTER;
    DISPID id = DISPID_UNKNOWN;
    // The callee only reads the name.
    LPOLESTR names[1] = {const_cast<LPOLESTR>(name)};
    HRESULT hr = object->GetIDsOfNames(IID_IUnknown, names, 1, 0, &id);
    if (FAILED(hr)) {
        if (failure) *failure = L"unknown member " + std::wstring(name);
        return hr;
    }
    // Automation's order, last argument first: on the stack for the usual few.
    VARIANT few[8];
    std::vector<VARIANT> many;
    VARIANT* reversed = few;
    if (count > std::size(few)) {
        many.resize(count);
        reversed = many.data();
    }
    for (std::size_t k = 0; k < count; ++k) reversed[k] = args[count - 1 - k];
    DISPID put = DISPID_PROPERTYPUT;
    DISPPARAMS params{count ? reversed : nullptr, nullptr, static_cast<UINT>(count), 0};
    if (flags & DISPATCH_PROPERTYPUT) {
        params.rgdispidNamedArgs = &put;
        params.cNamedArgs = 1;
    }
    EXCEPINFO excep{};
    CComVariant local;
    hr = object->Invoke(id, IID_IUnknown, 0, flags, &params, result ? result : &local, &excep, nullptr);
    if (hr == DISP_E_EXCEPTION) {
        if (failure && excep.bstrDescription) *failure = std::wstring(excep.bstrDescription, SysStringLen(excep.bstrDescription));
        hr = excep.scode ? excep.scode : hr;
    }
    SysFreeString(excep.bstrSource);
    SysFreeString(excep.bstrDescription);
    SysFreeString(excep.bstrHelpFile);
    return hr;
}

HRESULT GetPropertyPath(IDispatch* root, const std::wstring& path, VARIANT* result, std::wstring* failure) {
    VariantInit(result);
    CComPtr<IDispatch> current(root);
    std::size_t start = 0;
    while (true) {
        std::size_t dot = path.find(L'.', start);
        std::wstring part = path.substr(start, dot == std::wstring::npos ? std::wstring::npos : dot - start);
        CComVariant v;
        HRESULT hr = InvokeByName(current, part, DISPATCH_PROPERTYGET | DISPATCH_METHOD, {}, &v, failure);
        current.Release();
        if (FAILED(hr)) return hr;
        if (dot == std::wstring::npos) return v.Detach(result);
        if (v.vt != VT_DISPATCH || !v.pdispVal) {
            if (failure) *failure = part + L" is not an object";
            return DISP_E_TYPEMISMATCH;
        }
        current = v.pdispVal;
        start = dot + 1;
    }
}

}  // namespace vemo::platform::word

// The spreadsheet and presentation stand-ins' object models (OfficeApps.h).

#include "Platform/Word/OfficeApps.h"

#include <algorithm>
#include <filesystem>
#include <vector>

#include "Platform/System/Path.h"
#include "Platform/Text/Unicode.h"
#include "Platform/Word/Automation.h"
#include "Platform/Word/Engine.h"
#include "Platform/Word/Story.h"

namespace vemo::platform::word {

namespace {

// Both a missing file in Open and a failed export return this code; the text passed to Fail tells
// them apart.
constexpr HRESULT kFileNotFound = static_cast<HRESULT>(0x800A03EC);

// The dispatch ids of one application kind, so that a single Call body serves both object models
// by comparing with the table of its own kind.
struct Ids {
    DISPID visible, collection, quit, count, open, openOld, exportPdf, close, fullName;
};
constexpr Ids kSheet{558, 572, 302, 118, 1923, 682, 2493, 277, 289};
// This kind has one id for opening, so openOld repeats 2004 and the test for either id in
// OfficeFiles::Call still holds. The exportPdf slot is the member named SaveAs here.
constexpr Ids kShow{2030, 2001, 2021, 11, 2004, 2004, 2036, 2039, 2035};

class OfficeApp;

// An opened document is just its path and a closed flag: no content is loaded, and each export
// hands the path to the engine.
class OfficeFile : public DispatchObject {
public:
    OfficeFile(OfficeApp* app, std::string path);
    // Defined below OfficeApp, because releasing m_spApp needs the complete type.
    ~OfficeFile() override;
    std::string path;
    bool closed = false;

protected:
    const std::vector<MemberName>& Names() const override;
    HRESULT Call(DISPID id, WORD flags, const Args& args, VARIANT* result) override;

private:
    // The application's list refers to this file and this refers back to the application, a cycle
    // that lasts until OfficeApp::Close takes the file off the list.
    CComPtr<OfficeApp> m_spApp;
};

// A view without state of its own: every request for the collection makes a new one, and all of
// them work on the application's one list.
class OfficeFiles : public DispatchObject {
public:
    explicit OfficeFiles(OfficeApp* app);
    ~OfficeFiles() override;

protected:
    const std::vector<MemberName>& Names() const override;
    HRESULT Call(DISPID id, WORD flags, const Args& args, VARIANT* result) override;

private:
    CComPtr<OfficeApp> m_spApp;
};

class OfficeApp : public DispatchObject {
public:
    explicit OfficeApp(OfficeKind kind) : kind(kind), ids(kind == OfficeKind::Spreadsheet ? kSheet : kShow) {}
    OfficeKind kind;
    Ids ids;
    // Kept only so that it reads back as set; no other behaviour depends on it.
    bool visible = false;
    bool quitRequested = false;
    std::vector<CComPtr<OfficeFile>> files;

    // Takes a file off the list and marks it closed; a file that is not listed is left alone.
    void Close(OfficeFile* f) {
        auto it = std::find(files.begin(), files.end(), f);
        if (it == files.end()) return;
        // Holds a reference across the erase, so that f still exists when its flag is set. The
        // release comes last because it may destroy f.
        CComPtr<OfficeFile> closing = std::move(*it);
        files.erase(it);
        f->closed = true;
        closing.Release();
    }

protected:
    const std::vector<MemberName>& Names() const override {
        static const std::vector<MemberName> sheet = {
            {"Visible", kSheet.visible}, {"Workbooks", kSheet.collection}, {"Quit", kSheet.quit}, {"Name", 110}};
        static const std::vector<MemberName> show = {
            {"Visible", kShow.visible}, {"Presentations", kShow.collection}, {"Quit", kShow.quit}, {"Name", 2001 + 100}};
        return kind == OfficeKind::Spreadsheet ? sheet : show;
    }
    HRESULT Call(DISPID id, WORD, const Args& args, VARIANT* result) override {
        if (id == ids.visible) {
            long v = 0;
            if (!args.IsPut()) {
                SetBool(result, visible);
                return S_OK;
            }
            if (!args.PutInt(&v)) return Fail(DISP_E_TYPEMISMATCH, "The value is of the wrong type.");
            // Any nonzero number counts as true, so both 1 and -1 turn it on.
            visible = v != 0;
            return S_OK;
        }
        if (id == ids.collection) {
            TakeObject(result, new OfficeFiles(this));
            return S_OK;
        }
        if (id == ids.quit) {
            // Nothing resets this, so OfficeQuitRequested can still see it after the files are
            // gone. The loop below ends because each Close removes one entry.
            quitRequested = true;
            while (!files.empty()) Close(files.back());
            return S_OK;
        }
        // 2101 is the 2001 + 100 of the presentation's name list. Either id is answered for both
        // kinds; the kind alone picks the text.
        if (id == 110 || id == 2101) {
            SetText(result, kind == OfficeKind::Spreadsheet ? u"Microsoft Excel" : u"Microsoft PowerPoint");
            return S_OK;
        }
        return DISP_E_MEMBERNOTFOUND;
    }
};

OfficeFile::OfficeFile(OfficeApp* app, std::string p) : path(std::move(p)), m_spApp(app) {}
OfficeFile::~OfficeFile() = default;

const std::vector<MemberName>& OfficeFile::Names() const {
    static const std::vector<MemberName> sheet = {
        {"ExportAsFixedFormat", kSheet.exportPdf}, {"Close", kSheet.close}, {"FullName", kSheet.fullName}};
    static const std::vector<MemberName> show = {
        {"SaveAs", kShow.exportPdf}, {"Close", kShow.close}, {"FullName", kShow.fullName}};
    return m_spApp->kind == OfficeKind::Spreadsheet ? sheet : show;
}

HRESULT OfficeFile::Call(DISPID id, WORD, const Args& args, VARIANT* result) {
    // A caller may keep its reference after Close or Quit; from then on every member fails here,
    // FullName and a second Close included.
    if (closed) return Fail(kObjectDeleted, "The object has been closed.");
    const Ids& ids = m_spApp->ids;
    if (id == ids.exportPdf) {
        // Spreadsheet: ExportAsFixedFormat(Type, Filename, ...); presentation: SaveAs(FileName,
        // FileFormat, ...).
        const bool sheet = m_spApp->kind == OfficeKind::Spreadsheet;
        long format = -1;
        std::u16string file;
        // The two kinds take these arguments in opposite order, hence the swapped positions.
        if (!args.Int(sheet ? 0 : 1, &format) || !args.Text(sheet ? 1 : 0, &file))
            return Fail(DISP_E_PARAMNOTFOUND, "A file name and a format are required.");
        if (format != (sheet ? 0 : 32)) return Fail(kBadValue, "Only the PDF format can be written.");
        // The spreadsheet's Quality (2: 0 standard, 1 minimum: pictures at 150 dpi and JPEG
        // quality 50) and From (5) To (6) pages; its document properties (3), print areas (4) and
        // opening after publishing (7), and the presentation's TrueType fonts (2, embedded by the
        // engine in any case) have no counterpart.
        PdfOptions options;
        options.filter = sheet ? PdfOptions::Filter::Spreadsheet : PdfOptions::Filter::Presentation;
        long v = 0;
        // An omitted quality, or 0, leaves the option defaults. The sheet test matters: position 2
        // of a presentation's SaveAs is the font argument.
        if (sheet && args.Int(2, &v) && v == 1) options.imageDpi = 150, options.jpegQuality = 50;
        long from = 0, to = 0;
        // The single | reads both arguments even when the first is present. To = 3 alone gives
        // pages 1 and 3; From = 2 alone gives 2 and 0.
        if (sheet && (args.Int(5, &from) | args.Int(6, &to))) {
            options.firstPage = static_cast<int>(std::max(1L, from));
            options.lastPage = static_cast<int>(std::max(0L, to));
        }
        std::string why;
        if (!ExportPdf(path, ToUtf8(file), nullptr, &why, options))
            return Fail(kFileNotFound, ToU16("The export failed: " + why));
        return S_OK;
    }
    if (id == ids.close) {
        // This may drop the last reference to the file, so no member is touched afterwards.
        m_spApp->Close(this);
        return S_OK;
    }
    if (id == ids.fullName) {
        SetText(result, ToU16(path));
        return S_OK;
    }
    return DISP_E_MEMBERNOTFOUND;
}

OfficeFiles::OfficeFiles(OfficeApp* app) : m_spApp(app) {}
OfficeFiles::~OfficeFiles() = default;

const std::vector<MemberName>& OfficeFiles::Names() const {
    static const std::vector<MemberName> sheet = {{"Count", kSheet.count}, {"Open", kSheet.open}};
    static const std::vector<MemberName> show = {{"Count", kShow.count}, {"Open", kShow.open}};
    return m_spApp->kind == OfficeKind::Spreadsheet ? sheet : show;
}

HRESULT OfficeFiles::Call(DISPID id, WORD, const Args& args, VARIANT* result) {
    const Ids& ids = m_spApp->ids;
    if (id == ids.count) {
        SetInt(result, static_cast<long>(m_spApp->files.size()));
        return S_OK;
    }
    if (id == ids.open || id == ids.openOld) {
        std::u16string file;
        if (!args.Text(0, &file)) return Fail(DISP_E_PARAMNOTFOUND, "A file name is required.");
        const std::string p = ToUtf8(file);
        std::error_code ec;
        // With ec the test yields false instead of throwing, so a folder or an unreadable path is
        // reported like a missing file.
        if (!std::filesystem::is_regular_file(NativePath(vemo::text::Utf8ToWide(p)), ec)) return Fail(kFileNotFound, ToU16("The file cannot be found: " + p));
        // Paths are not compared with those already listed: opening the same file twice gives two
        // objects and a Count of 2.
        m_spApp->files.push_back(Adopt(new OfficeFile(m_spApp, p)));
        SetObject(result, m_spApp->files.back());
        return S_OK;
    }
    return DISP_E_MEMBERNOTFOUND;
}

}  // namespace

IDispatch* CreateOfficeApplication(OfficeKind kind) { return new OfficeApp(kind); }

bool OfficeQuitRequested(IDispatch* application) {
    // The casts are unchecked, so the pointer must come from CreateOfficeApplication; null gives
    // false.
    return application && static_cast<OfficeApp*>(static_cast<DispatchObject*>(application))->quitRequested;
}

}  // namespace vemo::platform::word

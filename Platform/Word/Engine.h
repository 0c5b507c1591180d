#pragma once
// The layout engine behind the office stand-ins' fixed-format export: LibreOffice run headless
// (`soffice --headless --convert-to pdf`), one private user profile per conversion below
// VEMO_ROOT/office, a time limit, and the written file checked before it counts: a PDF that
// Poppler opens with at least one page. The PDF is written into a temporary folder beside the
// target and renamed into place, so a failed export leaves no part of a file behind.
//
// The program is VEMO_OFFICE_ENGINE when that is set (a path; one that does not exist means
// the machine has no engine), else "soffice" found on PATH.

#include <functional>
#include <string>

namespace vemo::platform::word {

// The engine program's path; empty when there is none.
std::string EngineProgram();

// The office programs' fixed-format export options, as the engine's PDF export filter takes
// them (`--convert-to 'pdf:FILTER:{...}'`, the filter's options in JSON); the defaults leave
// the filter's own settings. What has no counterpart in the filter is listed in docs/tools.md.
struct PdfOptions {
    enum class Filter { Text, Spreadsheet, Presentation };  // writer_, calc_, impress_pdf_Export
    Filter filter = Filter::Text;
    int firstPage = 0, lastPage = 0;  // pages from 1 (PageRange); 0: from the first, to the last
    bool outline = false;             // the headings as the PDF's outline (ExportBookmarks)
    bool namedDestinations = false;   // the document's bookmarks as named destinations
    bool tagged = false;              // document structure tags (UseTaggedPDF)
    bool pdfA = false;                // PDF/A-1b (SelectPdfVersion 1)
    bool comments = false;            // the document's comments as annotations (ExportNotes)
    int imageDpi = 0;                 // pictures reduced to this resolution (0: as they are)
    int jpegQuality = 0;              // pictures' JPEG quality, 1 to 100 (0: the filter's)
    bool operator==(const PdfOptions&) const = default;
};

// The `--convert-to` argument for the options: "pdf" for the defaults, else
// "pdf:FILTER:{...}" with each option that differs from them.
std::string ConvertToArgument(const PdfOptions& options);

// Converts a document (word processing, spreadsheet, presentation, text, web page: the engine
// decides by its content and name) to the PDF target with the options. True with the page
// count when the target is in place; false with the reason, the target untouched.
bool ExportPdf(const std::string& source, const std::string& target, int* pages, std::string* why,
               const PdfOptions& options = {});

// Converts a document with the engine into the target, of the format `convertTo` names (the
// engine's `--convert-to` argument: "docx:MS Word 2007 XML", "doc:MS Word 97", ...), written
// in a folder beside the target and renamed into place once `check` (when given) accepts it;
// false with the reason, the target untouched.
// `infilter` names the engine's import filter the source must be read with (else the engine
// picks one by the content, and reads any file as text at worst).
bool ConvertDocument(const std::string& source, const std::string& target, const std::string& convertTo,
                     std::string* why,
                     const std::function<bool(const std::string& written, std::string* why)>& check = {},
                     const std::string& infilter = "");

// The engine's Word formats: the package (.docx), and the binary format of older word
// processors, a document (.doc) and a template (.dot).
inline constexpr const char* kConvertToPackage = "docx:MS Word 2007 XML";
inline constexpr const char* kConvertToBinaryDocument = "doc:MS Word 97";
inline constexpr const char* kConvertToBinaryTemplate = "dot:MS Word 97 Vorlage";
// The engine's import filter of the binary format.
inline constexpr const char* kBinaryWordFilter = "MS Word 97";

// The time one conversion may take (VEMO_OFFICE_TIMEOUT_MS, else 120 s).
int ExportTimeLimitMs();

}  // namespace vemo::platform::word

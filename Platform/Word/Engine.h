#pragma once
// The layout engine behind the office stand-ins' fixed-format export: LibreOffice run headless
// (`soffice --headless --convert-to pdf`), one private user profile per conversion below
// VEMO_ROOT/office, a time limit, and the written file checked before it counts: a PDF that
// Poppler opens with at least one page. The PDF is written into a temporary folder beside the
// target and renamed into place, so a failed export leaves no part of a file behind.
//
// The program is VEMO_OFFICE_ENGINE when that is set (a path; one that does not exist means
// the machine has no engine), else "soffice" found on PATH.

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

// The time one conversion may take (VEMO_OFFICE_TIMEOUT_MS, else 120 s).
int ExportTimeLimitMs();

}  // namespace vemo::platform::word

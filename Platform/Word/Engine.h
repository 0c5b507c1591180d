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

// Converts a document (word processing, spreadsheet, presentation, text, web page: the engine
// decides by its content and name) to the PDF target. True with the page count when the
// target is in place; false with the reason, the target untouched.
bool ExportPdf(const std::string& source, const std::string& target, int* pages, std::string* why);

// The time one conversion may take (VEMO_OFFICE_TIMEOUT_MS, else 120 s).
int ExportTimeLimitMs();

}  // namespace vemo::platform::word

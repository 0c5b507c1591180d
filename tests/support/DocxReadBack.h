#pragma once
// A .docx read back by other readers than ours: python-docx's paragraphs, and the text a word
// processor (LibreOffice, with a profile of the test's root) writes out when it opens the file;
// one paragraph a line.

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/TestSupport.h"

namespace vemo::test {

inline std::vector<std::string> DocxParagraphs(const std::filesystem::path& file) {
    int status = -1;
    const std::string text = ProgramOutput(
        "/usr/bin/python3",
        {"-c", "import docx,sys\nfor p in docx.Document(sys.argv[1]).paragraphs: print(p.text)", file.string()},
        &status);
    std::vector<std::string> lines;
    if (status != 0) return {"<unreadable: " + text + ">"};
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The file LibreOffice writes when it opens `file` and saves it in another format (a
// --convert-to filter such as "html" or "docx:MS Word 2007 XML") into `dir`; empty when it
// wrote none, with what it printed in *log.
inline std::filesystem::path OfficeConvert(const std::filesystem::path& file, const std::string& filter,
                                           const std::filesystem::path& dir, std::string* log = nullptr) {
    std::filesystem::create_directories(dir);
    int status = -1;
    const std::string printed = ProgramOutput(
        "/usr/bin/soffice",
        {"--headless", "-env:UserInstallation=file://" + (Root() / "office-profile").string(), "--convert-to", filter,
         "--outdir", dir.string(), file.string()},
        &status);
    if (log) *log = printed;
    const std::filesystem::path out = dir / (file.stem().string() + "." + filter.substr(0, filter.find(':')));
    std::error_code ec;
    return status == 0 && std::filesystem::exists(out, ec) ? out : std::filesystem::path();
}

inline std::vector<std::string> OfficeText(const std::filesystem::path& file) {
    std::string log;
    const std::filesystem::path out = OfficeConvert(file, "txt:Text (encoded):UTF8", Root() / "office-text", &log);
    std::string text = out.empty() ? std::string() : ReadFile(out);
    if (text.empty()) return {"<not opened: " + log + ">"};
    if (text.rfind("\xEF\xBB\xBF", 0) == 0) text.erase(0, 3);
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

inline std::vector<std::string> NonEmpty(std::vector<std::string> lines) {
    lines.erase(std::remove(lines.begin(), lines.end(), std::string()), lines.end());
    return lines;
}

}  // namespace vemo::test

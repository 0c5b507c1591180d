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

inline std::vector<std::string> OfficeText(const std::filesystem::path& file) {
    const std::filesystem::path out = Root() / "office-text";
    std::filesystem::create_directories(out);
    int status = -1;
    const std::string log = ProgramOutput(
        "/usr/bin/soffice",
        {"--headless", "-env:UserInstallation=file://" + (Root() / "office-profile").string(), "--convert-to",
         "txt:Text (encoded):UTF8", "--outdir", out.string(), file.string()},
        &status);
    std::string text = ReadFile(out / (file.stem().string() + ".txt"));
    if (status != 0 || text.empty()) return {"<not opened: " + log + ">"};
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

#pragma once
// Small helpers of the submission service: the product folder in the common documents
// folder, the names of journal packages, ANSI to UTF-8 and splitting at delimiter characters.
// Texts that name files are narrow texts in the ANSI code page (UTF-8 here unless
// VEMO_ANSI_CODEPAGE names another one).

#include <mutex>
#include <string>
#include <vector>

// "<common documents>\Ostar\Vemo Lumio\" (the common documents folder is created when missing,
// the product folder is not).
std::wstring GetProductDocumentsPathW();
std::string GetProductDocumentsPathA();

// base + "download\" + first + "\" + second + ".zip"
std::string MakeDownloadZipPath(const std::string& first, const std::string& second, const std::string& base);
// base + "unzip\" + first + "\" + second + "\"
std::string MakeUnzipPath(const std::string& first, const std::string& second, const std::string& base);
// base + first + "/" + second + ".zip"
std::string MakeZipUrl(const std::string& first, const std::string& second, const std::string& base);

// ANSI text to UTF-8 through the platform's code pages (no locale is switched, so pool threads
// may call it at any time); characters beyond the basic plane become four-byte sequences.
std::string AnsiToUtf8(const std::string& text);

// The pieces between runs of delimiter characters, empty pieces skipped.
void SplitString(std::vector<std::string>& out, const std::string& text, const std::string& delimiters);

namespace vemo::manuscript {

// Every occurrence of `from` replaced by `to`, left to right, going on after each inserted text.
template <class Text>
Text ReplaceEvery(Text text, const Text& from, const Text& to) {
    if (from.empty()) return text;
    size_t pos = 0;
    while ((pos = text.find(from, pos)) != Text::npos) {
        text.replace(pos, from.size(), to);
        pos += to.size();
    }
    return text;
}

// The Linux path of a platform path, as wide text (what Common/CipherDb and std::filesystem take).
std::wstring NativeWide(const std::wstring& path);

// Process-wide lock of folder creation, shared by the start-up update and the file tasks.
std::recursive_mutex& SharedFolderLock();

}  // namespace vemo::manuscript

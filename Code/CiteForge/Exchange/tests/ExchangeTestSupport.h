/*
 * Lets a test go through the reader in two ways: by direct calls that return the result by value,
 * and by running the tool as a child process through the shell. Direct calls work on wide text, so
 * UTF-8 literals and file bytes pass through W first. A process run comes back as exit status,
 * output and error text, which tests then split with Lines.
 */
#pragma once
// Helpers of the exchange tests: the fixture folder, reading a text or file with one
// format, and running citeforge-exchange with its output captured.

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Code/CiteForge/Exchange/ReferenceFile.h"
#include "Platform/Text/Unicode.h"
#include "tests/support/TestSupport.h"

namespace exchange_test {

inline std::filesystem::path Data(const std::string& name) { return std::filesystem::path(EXCHANGE_TEST_DATA) / name; }

// The format is the number that detect prints: 0 xml, 1 endnote, 2 noteexpress, 3 ris, 4 bibtex.
inline SReferenceReadResult ReadText(const std::wstring& text, int format) {
    SReferenceReadResult r;
    ReadReferenceText(text, format, r);
    return r;
}

inline SReferenceReadResult ReadFile(const std::filesystem::path& path, unsigned codePage, int format) {
    SReferenceReadResult r;
    ReadReferenceFile(path.wstring(), codePage, format, r);
    return r;
}

inline std::wstring W(const std::string& utf8) { return vemo::text::Utf8ToWide(utf8); }
inline std::string U8(const std::wstring& w) { return vemo::text::WideToUtf8(w); }

struct SRun {
    // Stays -1 when the command could not be started, and is -1 when it did not exit by itself.
    int status = -1;
    std::string out;
    std::string err;
};

// Inside single quotes the shell takes every character as it stands, so a quote in the text has to
// close, escape and reopen: it's becomes 'it'\''s'. An empty string becomes '' and still arrives
// as an argument.
inline std::string Quote(const std::string& s) {
    std::string q = "'";
    for (char c : s) {
        if (c == '\'') {
            q += "'\\''";
        } else {
            q += c;
        }
    }
    return q + "'";
}

// Runs build/bin/citeforge-exchange with the arguments (and extra environment settings
// "NAME=value" in front of it).
inline SRun RunTool(const std::vector<std::string>& args, const std::vector<std::string>& env = {}) {
    vemo::test::TempDir tmp("exchange-run");
    std::string cmd;
    // The settings are not quoted, so a value must hold no spaces or shell characters.
    for (const auto& e : env) cmd += e + " ";
    cmd += Quote((vemo::test::BinDir() / "citeforge-exchange").string());
    for (const auto& a : args) cmd += " " + Quote(a);
    const auto errFile = tmp.path() / "stderr";
    // popen gives one pipe, which carries standard output; the errors go to a file.
    cmd += " 2>" + Quote(errFile.string());
    SRun run;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return run;
    char buf[65536];
    size_t n;
    while ((n = fread(buf, 1, sizeof(buf), p)) > 0) run.out.append(buf, n);
    // Waits for the process to end, so the error file is complete when it is read next. It has to
    // be read before tmp goes out of scope.
    int status = pclose(p);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.err = vemo::test::ReadFile(errFile);
    return run;
}

// The lines of a text.
inline std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    size_t at = 0;
    while (at < text.size()) {
        size_t e = text.find('\n', at);
        if (e == std::string::npos) e = text.size();
        lines.push_back(text.substr(at, e - at));
        // A line end at the very end adds no empty line: "a\nb" and "a\nb\n" both give two lines,
        // and an empty text gives none.
        at = e + 1;
    }
    return lines;
}

}  // namespace exchange_test

#pragma once
// What the add-in's host tests share: the add-in linked into a folder of the test's root and
// registered there, wordhost run on documents with its output, errors and the add-in's log,
// the JSON lines of its dumps, and the fixture of a running data server.

#include <gtest/gtest.h>

#include <ctime>
#include <sstream>

#include "Header/CiteForge/StyleFile.h"
#include "Header/CiteForge/StyleText.h"
#include "Header/CiteForge/LiteralStyle.h"
#include "Platform/Text/Unicode.h"
#include "Platform/Word/Word.h"
#include "tests/harness/VaultWithSwitchboard.h"
#include "tests/support/TestSupport.h"

namespace wordlink_test {

namespace fs = std::filesystem;
using vemo::test::ProgramOutput;
using vemo::test::ReadFile;
using vemo::test::WriteFile;

inline std::string Quote(const std::string& s) {
    std::string out = "'";
    for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

inline std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        out.push_back(line);
    }
    return out;
}

// The add-in's own folder for one test: a link to the built library in a folder of the
// root, so that its log and the tools it starts are the test's own.
inline fs::path AddInFolder() { return vemo::test::Root() / "addin"; }
inline fs::path AddInModule() { return AddInFolder() / "libWordLinkX64.so"; }
// The other build (32-bit identities) in the same folder.
inline fs::path AddInModuleX86() { return AddInFolder() / "libWordLink.so"; }

// The sync folder of the root's ini file (the data folder the add-in needs lies below it).
inline void SetSyncPath(const fs::path& sync) {
    const fs::path docs = vemo::test::Root() / "Documents/Ostar/Vemo Lumio";
    fs::create_directories(docs);
    WriteFile(docs / "SyncroSet.ini", "[SyncroSet]\r\nSyncPath=" + sync.string() + "/\r\n");
}

// Registers the linked library with vemo-regsvr; its printed line.
inline std::string Register(const fs::path& module, bool unregister = false) {
    fs::create_directories(module.parent_path());
    std::error_code ec;
    if (!fs::exists(module, ec)) fs::create_symlink(vemo::test::BinDir() / module.filename(), module, ec);
    std::vector<std::string> args;
    if (unregister) args.push_back("/u");
    args.push_back(module.string());
    return ProgramOutput((vemo::test::BinDir() / "vemo-regsvr").string(), args);
}

struct HostRun {
    int status = -1;
    std::string out, err;
};

// wordhost with those arguments (and a UI script when given), its output and errors.
inline HostRun Host(const std::vector<std::string>& args, const std::string& script = "") {
    const fs::path errFile = vemo::test::Root() / "host.err";
    // The loading trace (debugger output) goes to standard error.
    std::string command = "VEMO_DEBUG_OUTPUT=1 ";
    if (!script.empty()) {
        WriteFile(vemo::test::Root() / "script.txt", script);
        command += "VEMO_UI_SCRIPT=" + Quote((vemo::test::Root() / "script.txt").string()) + " ";
    }
    command += Quote((vemo::test::BinDir() / "wordhost").string());
    for (const std::string& a : args) command += " " + Quote(a);
    command += " 2>" + Quote(errFile.string());
    HostRun r;
    r.out = ProgramOutput("/bin/sh", {"-c", command}, &r.status);
    r.err = ReadFile(errFile);
    return r;
}

// The lines of the add-in's tab among wordhost's --ribbon lines.
// The `--ribbon` lines of the add-in's tab, without the place each control is drawn at.
inline std::vector<std::string> TabLines(const std::string& out) {
    std::vector<std::string> tab;
    for (const std::string& line : Lines(out))
        if (line.rfind("Vemo Lumio\t", 0) == 0) tab.push_back(line.substr(0, line.rfind('\t')));
    return tab;
}

// Where wordhost draws a ribbon control of the shown tab (its `--ribbon` line's place):
// left, top, right, bottom, or none.
inline std::vector<int> ControlRect(const std::string& out, const std::string& id) {
    for (const std::string& line : Lines(out)) {
        std::vector<std::string> cols;
        std::istringstream in(line);
        for (std::string c; std::getline(in, c, '\t');) cols.push_back(c);
        if (cols.size() < 10 || cols[4] != id || cols[9] == "-") continue;
        std::vector<int> r;
        std::istringstream place(cols[9]);
        for (std::string v; std::getline(place, v, ',');) r.push_back(std::atoi(v.c_str()));
        return r;
    }
    return {};
}

inline std::string LabelOf(const std::string& out) {
    for (const std::string& line : TabLines(out))
        if (line.find("\tCurrentStyle\t") != std::string::npos) {
            std::vector<std::string> cols;
            std::istringstream in(line);
            for (std::string c; std::getline(in, c, '\t');) cols.push_back(c);
            return cols.size() > 7 ? cols[7] : "";
        }
    return "<none>";
}

inline std::string Today() {
    std::time_t t = std::time(nullptr);
    char buf[16];
    std::strftime(buf, sizeof buf, "%Y%m%d", std::localtime(&t));
    return buf;
}

// The add-in's log of today, in the user's log folder of the root.
inline fs::path AddInLogFile() {
    return vemo::test::Root() / "User" / "AppData" / "Roaming" / "Ostar" / "Vemo Lumio" / "Log" /
           ("WordLinkX64_" + Today() + ".log");
}
inline std::string AddInLog() { return ReadFile(AddInLogFile()); }

inline fs::path NewDocument(const std::string& name, const std::string& text = "正文") {
    const fs::path path = vemo::test::Root() / name;
    EXPECT_TRUE(vemo::platform::word::WriteNewFile(path.wstring(), std::wstring(text.begin(), text.end()), nullptr));
    return path;
}

inline std::string Value(const std::string& json, const std::string& key) {
    const std::string k = "\"" + key + "\":";
    size_t at = json.find(k);
    if (at == std::string::npos) return "";
    at += k.size();
    if (json[at] == '"') {
        std::string out;
        for (size_t i = at + 1; i < json.size() && json[i] != '"'; ++i) out += json[i] == '\\' ? json[++i] : json[i];
        return out;
    }
    return json.substr(at, json.find_first_of(",}", at) - at);
}

inline std::vector<std::string> FieldLines(const std::string& out) {
    std::vector<std::string> fields;
    for (const std::string& line : Lines(out))
        if (line.rfind("{\"n\":", 0) == 0) fields.push_back(line);
    return fields;
}

inline std::string StyleNameOf(const std::string& data) {
    literalstyle::Style style;
    std::wstring name;
    if (!citeforge::DecodeStyleFromDocument(data, style, &name)) return "<undecodable>";
    return vemo::text::WideToUtf8(name);
}


class WordLinkHost : public ::testing::Test {
protected:
    void SetUp() override {
        SetSyncPath(vemo::test::Root() / "Sync");
        ASSERT_EQ(Register(AddInModule()), "DllRegisterServer 0x00000000\n");
        // The data server of the root runs first, so the add-in registers with it (and none is
        // started on demand to outlive the test).
        std::string why;
        ASSERT_TRUE(m_vault.Start(vemo::test::Root().string(), &why)) << why;
    }
    recordvault_test::VaultWithSwitchboard m_vault;
};

}  // namespace wordlink_test

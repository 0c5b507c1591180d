#pragma once
// What the style editor's tests share: the library registered by vemo-regsvr into the test
// root's registry and made by ProgID in host-shapecraft-edit (another process that does not link
// it), driven by UI scripts; style fixtures made and read back by citeforge-cite; positions of
// the editor's controls in dialog units.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/DisplayedRun.h"
#include "tests/support/TestSupport.h"

namespace shapecraft_test {

namespace fs = std::filesystem;
using vemo::test::ProgramOutput;
using vemo::test::ReadFile;
using vemo::test::Root;
using vemo::test::WriteFile;

// Dialog units of the editor's font to pixels (base units 7 x 14), as the templates convert.
inline int Px(int du) { return (du * 7 + 2) / 4; }
// The page place (control 202 at 129,6) in the frame's client area.
const int kPageX = Px(129), kPageY = Px(6);
// The frame's buttons' middles.
const int kButtonY = Px(301 + 7);
const int kSaveAsX = Px(140 + 25), kConfirmX = Px(265 + 23), kCloseX = Px(318 + 25);

inline std::string Click(int x, int y) { return "click " + std::to_string(x) + " " + std::to_string(y) + "\n"; }
// A control of a page, by its template rectangle's middle.
inline std::string ClickPage(int x, int y, int w, int h) { return Click(kPageX + Px(x + w / 2), kPageY + Px(y + h / 2)); }
// The general page's name box: the whole text replaced.
inline std::string TypeName(const std::string& name) {
    return ClickPage(66, 20, 180, 14) + "key End\nkey shift+Home\ntype " + name + "\n";
}

inline std::string Cite(const std::vector<std::string>& args, int* status = nullptr) {
    return ProgramOutput("citeforge-cite", args, status);
}


// The value of `field` in the first block `block` (a line of the text form such as
// "  Reflist_pinyin_rule {") at or after `from`: its line's text after "field: ".
inline std::string FieldIn(const std::string& text, const std::string& block, const std::string& field) {
    const size_t at = text.find(block);
    if (at == std::string::npos) return "<no " + block + ">";
    const size_t f = text.find(" " + field + ":", at);
    if (f == std::string::npos) return "<no " + field + ">";
    const size_t v = f + field.size() + 3;
    return text.substr(v, text.find('\n', v) - v);
}
inline std::string SetIn(std::string text, const std::string& block, const std::string& field, const std::string& value) {
    const size_t at = text.find(block);
    const size_t f = at == std::string::npos ? at : text.find(" " + field + ":", at);
    if (f == std::string::npos) return text;
    const size_t v = f + field.size() + 3;
    text.replace(v, text.find('\n', v) - v, value);
    return text;
}
// The fields of a dump's control line: visible, checked and text.
inline std::vector<std::string> Shown(const std::string& line) {
    std::vector<std::string> fields;
    size_t at = 0;
    while (at <= line.size()) {
        size_t end = line.find('\t', at);
        if (end == std::string::npos) end = line.size();
        fields.push_back(line.substr(at, end - at));
        at = end + 1;
    }
    if (fields.size() < 8) return {"<no control>"};
    return {fields[4], fields[6], fields[7]};
}

class StyleEditor : public ::testing::Test {
protected:
    void SetUp() override {
        int status = -1;
        ASSERT_EQ(ProgramOutput("vemo-regsvr", {(vemo::test::BinDir() / "libShapeCraft.so").string()}, &status),
                  "DllRegisterServer 0x00000000\n");
        ASSERT_EQ(status, 0);
        dir = Root() / ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::create_directories(dir);
        std::string shipped = Cite({"default-style"});
        while (!shipped.empty() && shipped.back() == '\n') shipped.pop_back();
        numeric = dir / "numeric.els";
        fs::copy_file(shipped, numeric);
        numericText = Cite({"style-text", numeric.string()});
        ASSERT_NE(numericText.find("RS_NUMERIC_REFERENCES_METHOD"), std::string::npos);
        authorYear = Make("author-year.els", Replace(numericText, "RS_NUMERIC_REFERENCES_METHOD", "RS_AUTHORS_PUBLISHING_YEAR"));
    }

    static std::string Replace(std::string text, const std::string& from, const std::string& to) {
        const size_t at = text.find(from);
        if (at != std::string::npos) text.replace(at, from.size(), to);
        return text;
    }

    fs::path Make(const std::string& name, const std::string& text, bool partial = false) {
        const fs::path source = dir / (name + ".txt"), out = dir / name;
        WriteFile(source, text);
        std::vector<std::string> args{"style-make"};
        if (partial) args.push_back("--partial");
        args.push_back(source.string());
        args.push_back(out.string());
        int status = -1;
        Cite(args, &status);
        EXPECT_EQ(status, 0) << name;
        return out;
    }

    // The host, headless, with a UI script (none when empty); its standard output. A run that
    // does not end within a minute is ended (and fails the comparison of its output).
    std::string Edit(const fs::path& file, const std::vector<std::string>& args, const std::string& script = "",
                     int* status = nullptr) {
        const fs::path run = dir.string() + "-run" + std::to_string(++runs);
        fs::create_directories(run);
        trace = run / "trace.txt";
        if (!script.empty()) {
            WriteFile(run / "script.txt", script);
            setenv("VEMO_UI_SCRIPT", (run / "script.txt").c_str(), 1);
        }
        setenv("VEMO_UI_TRACE", trace.c_str(), 1);
        setenv("VEMO_HEADLESS", "1", 1);
        std::vector<std::string> all{"60", (vemo::test::TestBinDir() / "host-shapecraft-edit").string(), file.string()};
        all.insert(all.end(), args.begin(), args.end());
        const std::string out = ProgramOutput("/usr/bin/timeout", all, status);
        unsetenv("VEMO_UI_SCRIPT");
        unsetenv("VEMO_UI_TRACE");
        unsetenv("VEMO_HEADLESS");
        return out;
    }

    // The lines of a dump that start with `kind`.
    static std::vector<std::string> Lines(const std::string& out, const std::string& kind) {
        std::vector<std::string> lines;
        size_t at = 0;
        while (at < out.size()) {
            size_t end = out.find('\n', at);
            if (end == std::string::npos) end = out.size();
            const std::string line = out.substr(at, end - at);
            if (line.rfind(kind + "\t", 0) == 0) lines.push_back(line);
            at = end + 1;
        }
        return lines;
    }
    static std::string Control(const std::string& out, int id) {
        for (const auto& line : Lines(out, "control"))
            if (line.rfind("control\t" + std::to_string(id) + "\t", 0) == 0) return line;
        return "";
    }

    std::string MessageBoxes() const { return ReadFile(Root() / "messagebox.log"); }

    fs::path dir, numeric, authorYear, trace;
    std::string numericText;
    int runs = 0;
};

}  // namespace shapecraft_test

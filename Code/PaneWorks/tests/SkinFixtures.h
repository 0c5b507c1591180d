#pragma once
// Helpers of the skin engine's tests: skin files written below a temporary folder, the
// fixtures folder, the test host's output, and the log lines the engine wrote.

#include <cstdio>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "Code/PaneWorks/AttrParse.h"
#include "Code/PaneWorks/EngineLog.h"
#include "Code/PaneWorks/ResValues.h"
#include "Code/PaneWorks/SkinElements.h"
#include "Platform/Text/Unicode.h"
#include "tests/support/TestSupport.h"

namespace pwtest {

inline std::filesystem::path Fixtures() { return PANEWORKS_FIXTURES; }

inline std::wstring W(const std::string& s) { return vemo::text::Utf8ToWide(s); }
inline std::string U(const std::wstring& s) { return vemo::text::WideToUtf8(s); }

// Runs the test host with arguments (each quoted) and returns what it printed; `rc` gets its
// exit status.
inline std::string RunDump(const std::vector<std::string>& args, int* rc = nullptr) {
    std::string cmd = "'" + (vemo::test::BinDir() / "paneworks-skindump").string() + "'";
    for (const std::string& a : args) {
        std::string q;
        for (char c : a) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
        cmd += " '" + q + "'";
    }
    cmd += " 2>/dev/null";
    std::string out;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return out;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof(buf), p)) > 0) out.append(buf, n);
    const int status = pclose(p);
    if (rc) *rc = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return out;
}

// Collects the engine's log lines while it lives ("LEVEL SOURCE TEXT").
class LogCapture {
public:
    LogCapture() {
        Lines().clear();
        Oru::SetEngineLogObserver(&Keep);
    }
    ~LogCapture() { Oru::SetEngineLogObserver(nullptr); }
    std::vector<std::string> Take() {
        std::lock_guard<std::mutex> g(Lock());
        std::vector<std::string> out;
        out.swap(Lines());
        return out;
    }

private:
    static void Keep(int level, const wchar_t* source, const wchar_t* text) {
        std::lock_guard<std::mutex> g(Lock());
        Lines().push_back(std::to_string(level) + " " + U(source) + " " + U(text));
    }
    static std::mutex& Lock() {
        static std::mutex m;
        return m;
    }
    static std::vector<std::string>& Lines() {
        static std::vector<std::string> v;
        return v;
    }
};

// A draw kind of the tests' own: reads "id" and "fillcolor", records the ids it drew, and
// measures 10 pixels per unit of its id.
struct RecordingDraw : Oru::IUIDraw {
    int id = -1;
    bool read = false;
    std::shared_ptr<Oru::CResColor> fill;
    std::wstring KindName() const override { return L"DrawRect"; }
    int GetID() const override { return id; }
    void InitFromXml(CMarkup& doc, Oru::CUIResMgr* mgr) override {
        read = true;
        Oru::ParseAttrInt(&id, L"id", doc, mgr);
        Oru::ParseAttrColor(&fill, L"fillcolor", doc, mgr);
    }
    int Draw(HDC, const RECT&, int, const wchar_t*, int) override {
        Drawn().push_back(id);
        return 0;
    }
    BOOL Measure(HDC, RECT* rect, int, const wchar_t*, int) override {
        rect->right = rect->left + 10 * id;
        return TRUE;
    }
    static std::vector<int>& Drawn() {
        static std::vector<int> d;
        return d;
    }
    static std::shared_ptr<Oru::IUIDraw> Make() { return std::make_shared<RecordingDraw>(); }
};

}  // namespace pwtest

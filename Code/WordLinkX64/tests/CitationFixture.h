#pragma once
// The citation tests' fixture: a data server with one unit of four records (DOIs 10.1000/182
// to 185), the tool double as Restyler and HandIn, documents made with a style field and
// citation fields of chosen records, and readers of the saved documents.

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <map>
#include <sstream>

#include "Code/WordLinkX64/CitationData.h"
#include "Code/WordLinkX64/tests/HostSupport.h"
#include "Common/Settings/SettingsStore.h"
#include "Header/CiteForge/StyleFile.h"
#include "tests/harness/RecordVaultProcess.h"
#include "tests/harness/VaultSeed.h"

namespace wordlink_test {

namespace rv = recordvault_test;

inline const std::wstring kUser = L"引文用户";

struct Dump {
    std::vector<std::string> fields, bookmarks, paragraphs;
};

inline Dump DumpOf(const fs::path& file) {
    std::vector<std::string> lines;
    std::string error;
    EXPECT_TRUE(vemo::platform::word::DumpFile(file.wstring(), true, &lines, &error)) << error;
    Dump d;
    for (const auto& l : lines) {
        if (l.rfind("{\"n\":", 0) == 0) d.fields.push_back(l);
        else if (l.rfind("{\"bookmark\":", 0) == 0) d.bookmarks.push_back(l);
        else if (l.rfind("{\"p\":", 0) == 0) d.paragraphs.push_back(l);
    }
    return d;
}

class Citations : public WordLinkHost {
protected:
    void SetUp() override {
        WordLinkHost::SetUp();
        if (HasFatalFailure()) return;
        SetSyncroName(kUser);
        ISwitchboard& sb = *m_vault.get();
        unit = rv::SeedUnit(sb, kUser, L"单元");
        folder = rv::SeedFolder(sb, kUser, unit, unit, L"文献夹");
        const wchar_t* rows[][5] = {
            {L"Alpha study", L"Smith, John", L"2001", L"Journal A", L"10.1000/182"},
            {L"Beta study", L"Doe, Jane", L"2002", L"Journal B", L"10.1000/183"},
            {L"Gamma study", L"Roe, Rich", L"2003", L"Journal C", L"10.1000/184"},
            {L"Delta study", L"Poe, Edgar", L"2004", L"Journal D", L"10.1000/185"},
        };
        for (const auto& row : rows) {
            auto r = std::make_shared<SLiteratureInfo>();
            r->sTitle = row[0];
            r->sAuthors = row[1];
            r->sYear = row[2];
            r->sMedia = row[3];
            r->sDOI = row[4];
            r->sStyle = L"5";
            r->sLCID = L"1033";
            r->sVolume = L"3";
            r->sPeriod = L"2";
            r->sPage = L"10-20";
            records.push_back(rv::SeedRecord(sb, kUser, unit, folder, r));
        }
        for (const char* tool : {"Restyler", "HandIn"})
            fs::create_symlink(vemo::test::TestBinDir() / "host-wordlink-tooldouble", AddInFolder() / tool);
    }
    void TearDown() override { unsetenv("VEMO_TEST_CHOICE"); }

    // Chooses the records (by index) in the next chooser runs.
    void Choose(std::initializer_list<int> which) {
        std::string choice;
        for (int i : which) {
            if (!choice.empty()) choice += ",";
            choice += vemo::text::WideToUtf8(unit) + ":" + vemo::text::WideToUtf8(records[i]);
        }
        setenv("VEMO_TEST_CHOICE", choice.c_str(), 1);
    }

    std::wstring unit, folder;
    std::vector<std::wstring> records;
};

// A document without the add-in: the style field (the shipped style `styleFile`, changed by
// `edit`) at 0, the text "正文 ", then one citation field per group of record indexes, a blank
// after each. `raw` replaces a group's data when given.
struct Fixture {
    fs::path file;
    std::vector<long> ends;  // each citation field's end mark
};

inline std::string Utf8(const std::wstring& s) { return vemo::text::WideToUtf8(s); }

class CitationsWithFixture : public Citations {
protected:
    std::wstring DataOf(const std::vector<int>& group) {
        wordlink::CitationKeys keys;
        wordlink::CitationEntries entries;
        for (int i : group) {
            std::shared_ptr<SLiteratureInfo> record;
            EXPECT_EQ(m_vault.get()->GetLiteratureInfo(record, unit, kUser, records[i], -1, -1), 0);
            if (!record) continue;
            keys.push_back(records[i]);
            *entries[records[i]].record = *record;
        }
        return wordlink::CreateXML(entries, keys);
    }

    Fixture Make(const std::string& name, const std::vector<std::vector<int>>& groups,
                 const std::function<void(literalstyle::Style&)>& edit = nullptr, const std::wstring& styleFile = L"国标7714-2005.els",
                 const std::vector<std::wstring>& raw = {}) {
        literalstyle::Style style;
        EXPECT_TRUE(citeforge::ReadStyleFile(citeforge::DefaultStylePath(styleFile), style));
        if (edit) edit(style);
        std::string encoded;
        EXPECT_TRUE(citeforge::EncodeStyleForDocument(style, encoded));
        Fixture f;
        f.file = vemo::test::Root() / name;
        const fs::path blank = NewDocument(name + ".blank.docx", "");
        // The style field: 1 + 22 + 1 + 0 + 1 positions; then "正文 ".
        std::vector<std::string> args{blank.string(), "--no-addins", "--select", "0", "--add-field", "ADDIN VemoSM.UserStyle", "",
                                      encoded, "--select", "25", "--type", "正文 "};
        long at = 28;
        for (size_t g = 0; g < groups.size(); ++g) {
            const std::string code = Utf8(wordlink::NewCitationFieldCode());
            const std::string mark = "[" + std::to_string(g + 1) + "]";
            args.insert(args.end(), {"--select", std::to_string(at), "--add-field", code, mark,
                                     Utf8(g < raw.size() && !raw[g].empty() ? raw[g] : DataOf(groups[g]))});
            const long end = at + 1 + static_cast<long>(code.size()) + 1 + static_cast<long>(mark.size());
            f.ends.push_back(end);
            args.insert(args.end(), {"--select", std::to_string(end + 1), "--type", " "});
            at = end + 2;
        }
        args.insert(args.end(), {"--save", f.file.string(), "--quit"});
        HostRun r = Host(args);
        EXPECT_EQ(r.status, 0) << r.err;
        return f;
    }

    // Inserts the chosen records at the selection into `in`, saved to `out`.
    HostRun Insert(const fs::path& in, const std::string& select, std::initializer_list<int> chosen, const fs::path& out) {
        Choose(chosen);
        return Host({in.string(), "--select", select, "--press", "InsertRef", "--save", out.string(), "--quit"});
    }
};

inline std::vector<std::string> Marks(const Dump& d) {
    std::vector<std::string> out;
    for (const auto& f : d.fields)
        if (Value(f, "code").rfind("ADDIN VemoSM.Ref.", 0) == 0) out.push_back(Value(f, "result"));
    return out;
}

inline std::string ListOf(const Dump& d) {
    for (const auto& f : d.fields)
        if (Value(f, "code") == "ADDIN VemoSM.Bib") return Value(f, "result");
    return "<none>";
}

using Rects = std::map<int, std::vector<int>>;

// The dialog's controls and rows as host-wordlink-dialog dumps them: id → l,t,r,b (rows of a list
// as -1000 - index).
inline Rects DialogLayout(const std::vector<std::string>& args) {
    HostRun r;
    const fs::path err = vemo::test::Root() / "dialog.err";
    std::string command = Quote((vemo::test::TestBinDir() / "host-wordlink-dialog").string());
    for (const auto& a : args) command += " " + Quote(a);
    command += " --dump 2>" + Quote(err.string());
    r.out = vemo::test::ProgramOutput("/bin/sh", {"-c", "unset VEMO_UI_SCRIPT; " + command}, &r.status);
    Rects rects;
    for (const std::string& line : Lines(r.out)) {
        std::vector<std::string> f;
        std::istringstream in(line);
        for (std::string x; std::getline(in, x, '\t');) f.push_back(x);
        auto box = [](const std::string& t) {
            std::vector<int> v;
            std::istringstream in(t);
            for (std::string x; std::getline(in, x, ',');) v.push_back(std::atoi(x.c_str()));
            return v;
        };
        if (f.size() >= 4 && f[0] == "control") rects[std::atoi(f[1].c_str())] = box(f[3]);
        if (f.size() >= 4 && f[0] == "row" && !f[3].empty()) rects[-1000 - std::atoi(f[2].c_str())] = box(f[3]);
        if (f.size() >= 5 && f[0] == "tab") rects[-2000 - std::atoi(f[1].c_str())] = box(f[4]);
    }
    return rects;
}

inline std::string Click(const std::vector<int>& r, const char* how = "") {
    if (r.size() < 4) return "# no such control\n";
    return "click " + std::to_string((r[0] + r[2]) / 2) + " " + std::to_string((r[1] + r[3]) / 2) +
           (*how ? std::string(" ") + how : std::string()) + "\n";
}

// How many of the lines contain `part`.
inline size_t Count(const std::vector<std::string>& lines, const std::string& part) {
    size_t n = 0;
    for (const auto& l : lines) n += l.find(part) != std::string::npos;
    return n;
}

inline std::vector<std::string> ToolLines() { return Lines(ReadFile(vemo::test::Root() / "tooldouble.log")); }

// The tool double's lines once `part` stands in `n` of them, or as they are after 30 s: the
// add-in starts its tool programs without waiting for them, so a tool's line may come after
// the word processor has ended.
inline std::vector<std::string> ToolLinesWith(const std::string& part, size_t n) {
    recordvault_test::WaitUntil(std::chrono::seconds(30), [&] { return Count(ToolLines(), part) >= n; });
    return ToolLines();
}


}  // namespace wordlink_test

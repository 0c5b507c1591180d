#include "Code/ManuscriptPost/tests/hosts/ToolVerbs.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Code/ManuscriptPost/Data/DBTableData.h"
#include "Code/ManuscriptPost/Data/DataManager.h"
#include "Code/ManuscriptPost/Data/GlobalConfig.h"
#include "Code/ManuscriptPost/Data/Utilities.h"
#include "Code/ManuscriptPost/Dialogs/HtmlTableDataTool.h"
#include "Code/ManuscriptPost/Dialogs/TextHelpers.h"
#include "Common/Console/ResultOutput.h"
#include "Platform/Text/CodePage.h"
#include "Platform/Text/Unicode.h"

namespace {

std::string U8(const std::wstring& w) { return vemo::text::WideToUtf8(w); }
std::string U8(const std::string& ansi) { return U8(vemo::text::AnsiToWide(ansi)); }
std::string Ansi(const char* utf8) { return vemo::text::WideToAnsi(vemo::text::Utf8ToWide(utf8)); }

bool Number(const char* s, long long& out) {
    char* end = nullptr;
    out = std::strtoll(s, &end, 10);
    return *s && end && *end == '\0';
}

// The probe's filter: mode 0 every search word occurs in the cell (A-Z folded), mode 1 the
// cell's pinyin initials begin with the text (folded), other modes the cell equals the text.
bool Matches(const std::vector<DBCell>& cells, int mode, const std::string& text) {
    const std::string cell = cells.empty() || !cells.back() ? std::string() : *cells.back();
    std::wstring c = vemo::text::AnsiToWide(mode == 1 ? PinyinInitialsOfAnsi(cell) : cell);
    std::wstring t = vemo::text::AnsiToWide(text);
    ToLowerAscii(c);
    ToLowerAscii(t);
    if (mode == 0) {
        std::vector<std::wstring> words;
        SplitWideString(words, t, L" ");
        if (words.empty()) return false;
        for (const auto& w : words)
            if (c.find(w) == std::wstring::npos) return false;
        return true;
    }
    if (mode == 1) return !t.empty() && c.compare(0, t.size(), t) == 0;
    return c == t;
}

std::vector<std::string> CommaList(const std::string& s) {
    std::vector<std::string> out;
    SplitString(out, s, ",");
    return out;
}

int Tool(int argc, char** argv) {
    const std::string id = argv[2];
    std::string action, actionArg;
    std::vector<std::string> filterColumns;
    long long filterMode = 0, sortIndex = -1, sortMode = 0, from = 0, to = -1;
    std::string filterText, html, highlight, edit;
    bool sort = false, ascending = true, requests = false;
    for (int i = 3; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--filter" && i + 3 < argc) {
            filterColumns = CommaList(argv[i + 1]);
            if (!Number(argv[i + 2], filterMode)) return 2;
            filterText = Ansi(argv[i + 3]);
            i += 3;
        } else if (a == "--sort" && i + 3 < argc) {
            if (!Number(argv[i + 1], sortIndex) || !Number(argv[i + 2], sortMode)) return 2;
            const std::string dir = argv[i + 3];
            if (dir != "asc" && dir != "desc") return 2;
            ascending = dir == "asc";
            sort = true;
            i += 3;
        } else if (a == "--html" && i + 1 < argc) {
            html = argv[++i];
        } else if (a == "--highlight" && i + 1 < argc) {
            highlight = argv[++i];
        } else if (a == "--from" && i + 1 < argc) {
            if (!Number(argv[++i], from)) return 2;
        } else if (a == "--to" && i + 1 < argc) {
            if (!Number(argv[++i], to)) return 2;
        } else if (a == "--edit" && i + 1 < argc) {
            edit = argv[++i];
        } else if (a == "--requests") {
            requests = true;
        } else if ((a == "--click" || a == "--write" || a == "--submit") && i + 1 < argc) {
            action = a.substr(2);
            actionArg = Ansi(argv[++i]);
        } else {
            return 2;
        }
    }
    std::vector<TableColumn> columns;
    for (const auto& k : CommaList(html)) {
        long long kind = 0;
        if (!Number(k.c_str(), kind)) return 2;
        columns.push_back({L"", static_cast<int32_t>(kind)});
    }
    std::set<int> kinds;
    for (const auto& k : CommaList(highlight)) kinds.insert(std::atoi(k.c_str()));

    auto manager = CreateDataManager();
    manager->Start();
    manager->WaitLoaded();
    std::shared_ptr<CHtmlTableDataTool> tool;
    if (requests) {
        std::string db1, db2;
        int fill = -1;
        CGlobalConfig::Instance().EnumTables([&](const std::string& t, const std::string& a, const std::string& b, int,
                                                 int f, const std::wstring&, const std::string&) {
            if (t == id && fill < 0) db1 = a, db2 = b, fill = f;
        });
        if (fill < 0) {
            std::fprintf(stderr, "no view %s\n", id.c_str());
            return 1;
        }
        tool = std::make_shared<CHtmlTableDataTool>(id);
        tool->Bind(manager->GetNamedObject(db1), manager->GetNamedObject(db2));
        auto download = [](const std::string& url, const std::string& file, const std::string&, const std::string& key,
                           DWORD) {
            const size_t colon = key.rfind(':');
            std::fprintf(vemo::console::ResultOutput(), "download %s %s %s %s\n", U8(key.substr(0, colon)).c_str(), U8(key.substr(colon + 1)).c_str(),
                        U8(url).c_str(), U8(file).c_str());
        };
        auto copy = [](const std::string& src, const std::string& dst, const std::string& key, DWORD) {
            std::fprintf(vemo::console::ResultOutput(), "copy %s %s %s\n", U8(src).c_str(), U8(dst).c_str(), U8(key.substr(0, key.rfind(':'))).c_str());
        };
        if (fill == 1) tool->FillAndQueueDownloads(download);
        else if (fill == 2) tool->FillAndCopyLocalFiles(copy);
        else tool->FillFromPersonalList();
        for (int i = 0; i < tool->GetShownCount(); ++i) std::fprintf(vemo::console::ResultOutput(), "%s\n", U8(tool->GetShownKey(i)).c_str());
        return 0;
    }
    manager->EnsureTableTools();
    tool = manager->GetTableTool(id);
    if (id.empty() || tool->GetName() != id) {
        std::fprintf(stderr, "no view %s\n", id.c_str());
        return 1;
    }
    int status = 0;
    if (!filterColumns.empty()) {
        std::optional<std::set<int>> marks;
        if (!highlight.empty()) marks = kinds;
        if (!tool->Filter(filterColumns, static_cast<int>(filterMode), filterText, Matches, marks)) status = 1;
    }
    if (sort) {
        const int column = tool->CatalogueColumn(static_cast<int>(sortIndex));
        if (column < 0) status = 1;
        tool->Sort(column, static_cast<int>(sortMode), ascending);
    }
    for (int i = 0; i < tool->GetShownCount(); ++i) std::fprintf(vemo::console::ResultOutput(), "%s\n", U8(tool->GetShownKey(i)).c_str());
    if (!edit.empty()) {
        std::string personal;
        CGlobalConfig::Instance().EnumTables([&](const std::string& t, const std::string&, const std::string& b, int,
                                                 int, const std::wstring&, const std::string&) {
            if (t == id && personal.empty()) personal = b;
        });
        const int edited = RunEditScript(personal, edit, [&tool] {
            std::string line = "shown";
            for (int i = 0; i < tool->GetShownCount(); ++i) line += " " + U8(tool->GetShownKey(i));
            std::fprintf(vemo::console::ResultOutput(), "%s\n", line.c_str());
        });
        if (edited != 0) return edited;
    }
    if (!action.empty()) {
        int result = 0;
        if (action == "click") {
            result = tool->OnLinkClick(actionArg, [](DBCell path, DBCell name) {
                std::fprintf(vemo::console::ResultOutput(), "style %s|%s\n", U8(path ? *path : "").c_str(), U8(name ? *name : "").c_str());
                return 1;
            });
        } else if (action == "write") {
            result = tool->WriteFromTemplate(actionArg, 0, 0);
        } else {
            result = tool->OpenSubmissionPage(actionArg);
        }
        std::fprintf(vemo::console::ResultOutput(), "%s %d\n", action.c_str(), result);
    }
    if (!html.empty()) {
        std::wstring text;
        tool->BuildTableHtml(text, columns, L"", static_cast<int>(from), static_cast<int>(to), true);
        std::fprintf(vemo::console::ResultOutput(), "%s\n", U8(text).c_str());
    }
    return status;
}

}  // namespace

int RunToolVerb(int argc, char** argv) {
    if (argc < 2) return -1;
    const std::string verb = argv[1];
    if (verb == "pinyin") {
        if (argc != 3) return 2;
        const std::string gbk = vemo::text::ConvertToCodePage(vemo::text::Utf8ToWide(argv[2]), 936);
        std::fprintf(vemo::console::ResultOutput(), "%s\n", U8(vemo::text::ConvertCodePage(GetPinyinInitials(gbk), 936)).c_str());
        return 0;
    }
    if (verb == "split") {
        if (argc != 4) return 2;
        std::vector<std::wstring> parts;
        SplitWideString(parts, vemo::text::Utf8ToWide(argv[2]), vemo::text::Utf8ToWide(argv[3]));
        for (const auto& p : parts) std::fprintf(vemo::console::ResultOutput(), "%s\n", U8(p).c_str());
        return 0;
    }
    if (verb == "lower") {
        if (argc != 3) return 2;
        std::wstring w = vemo::text::Utf8ToWide(argv[2]);
        ToLowerAscii(w);
        std::fprintf(vemo::console::ResultOutput(), "%s\n", U8(w).c_str());
        return 0;
    }
    if (verb == "tool") {
        if (argc < 3) return 2;
        return Tool(argc, argv);
    }
    return -1;
}

// host-manuscriptpost-probe: the submission service's data side, one verb per run, over the product
// folder of VEMO_ROOT; UTF-8 output. Exit 0, 1 when the verb's work failed, 2 for bad arguments.
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "Common/Console/ResultOutput.h"
#include "Code/ManuscriptPost/Data/DataManager.h"
#include "Code/ManuscriptPost/Data/DbManager.h"
#include "Code/ManuscriptPost/Dialogs/HtmlTableDataTool.h"
#include "Code/ManuscriptPost/Dialogs/SubmitCentreLoginDlg.h"
#include "Code/ManuscriptPost/Data/GlobalConfig.h"
#include "Code/ManuscriptPost/Data/StartupUpdate.h"
#include "Code/ManuscriptPost/Data/Utilities.h"
#include "Code/ManuscriptPost/tests/hosts/TaskDialogVerb.h"
#include "Code/ManuscriptPost/tests/hosts/TaskVerbs.h"
#include "Code/ManuscriptPost/tests/hosts/ToolVerbs.h"
#include "Common/Log/CxLog.h"
#include "Platform/System/Files.h"
#include "Platform/Text/CodePage.h"
#include "Platform/Text/Unicode.h"

namespace {

std::string U8(const std::wstring& w) { return vemo::text::WideToUtf8(w); }
// Text held as ANSI bytes goes through UTF-16 first, because the output is UTF-8 and the raw code
// page bytes would be garbled there for anything beyond ASCII.
std::string U8(const std::string& ansi) { return U8(vemo::text::AnsiToWide(ansi)); }

int Usage() {
    std::fprintf(stderr,
                 "usage: host-manuscriptpost-probe config | update | tables | view ID [--sort COLUMN [--desc]] |\n"
                 "       subjects CODE | edit ID SCRIPT | pinyin TEXT | split TEXT DELIMS | lower TEXT |\n"
                 "       tool VIEW [--filter COLUMNS MODE TEXT [--highlight KINDS]] [--sort INDEX MODE asc|desc]\n"
                 "            [--html KINDS [--from N --to M]] [--edit SCRIPT] [--requests]\n"
                 "            [--click ID | --write KEY | --submit KEY] |\n"
                 "       row write ID KEY FILE | row read FILE |\n"
                 "       copy SRC DST [--key K] | download URL FILE [--unzip DIR] [--key K] |\n"
                 "       zip OUT.zip BASE FILE... | unzip ARCHIVE DIR [--index N] | update-data |\n"
                 "       taskdialog SPEC.json [--callback-log] | centre-address KEY ABBREVIATION\n");
    return 2;
}

// Prints one tab-separated line per setting, the first field naming its kind, so a caller can pick
// lines by that word. The exception is "dbtable", which takes three lines.
int Config() {
    CGlobalConfig& c = CGlobalConfig::Instance();
    c.EnumWindows([](const std::wstring& id, const std::wstring& focus, const std::wstring& file, int type) {
        std::fprintf(vemo::console::ResultOutput(), "window\t%s\t%s\t%s\t%d\n", U8(id).c_str(), U8(focus).c_str(), U8(file).c_str(), type);
    });
    // The fields are not printed in the order the callback receives them: fill and rowFile come
    // before styleSave. A reader of the "table" line has to follow the format string, not the
    // parameter list.
    c.EnumTables([](const std::string& id, const std::string& db1, const std::string& db2, int styleSave,
                    int fill, const std::wstring& rowFile, const std::string& sort) {
        std::fprintf(vemo::console::ResultOutput(), "table\t%s\t%s\t%s\t%d\t%s\t%d\t%s\n", U8(id).c_str(), U8(db1).c_str(), U8(db2).c_str(), fill,
                    U8(rowFile).c_str(), styleSave, U8(sort).c_str());
    });
    c.EnumDatabaseTables([](const std::string& id, const std::string& file, const std::string& table,
                            const std::string& create, const std::string& select) {
        // The create and select texts go on two further lines, each indented by two spaces, which
        // tells them apart from lines that start a new record.
        std::fprintf(vemo::console::ResultOutput(), "dbtable\t%s\t%s\t%s\n  create %s\n  select %s\n", U8(id).c_str(), U8(file).c_str(),
                    U8(table).c_str(), U8(create).c_str(), U8(select).c_str());
    });
    c.EnumDelRelations([](const std::string& a, const std::string& b) {
        std::fprintf(vemo::console::ResultOutput(), "relation\t%s\t%s\n", U8(a).c_str(), U8(b).c_str());
    });
    std::fprintf(vemo::console::ResultOutput(), "updateurl\t%s\n", U8(c.GetUpdateCfgUrl()).c_str());
    std::fprintf(vemo::console::ResultOutput(), "downloadurl\t%s\n", U8(c.GetDownloadUrl()).c_str());
    std::fprintf(vemo::console::ResultOutput(), "timeout\t%d\n", c.GetDownloadTimeout());
    std::fprintf(vemo::console::ResultOutput(), "loglevel\t%d\n", c.GetLogLevel());
    std::fprintf(vemo::console::ResultOutput(), "funcname\t%d\n", c.GetShowFunctionName() ? 1 : 0);
    std::fprintf(vemo::console::ResultOutput(), "checkstate\t%d\n", c.GetCheckState());
    std::fprintf(vemo::console::ResultOutput(), "notice\t%d\n", c.m_nNotifyWritting);
    std::fprintf(vemo::console::ResultOutput(), "defaultstyle\t%s\n", U8(c.GetDefaultStyle()).c_str());
    std::fflush(vemo::console::ResultOutput());
    return 0;  // the object goes at exit: "user.xml" is written and empty folders removed
}

// Prints the lines the update run collected. The exit code is 0 whatever they say, so a caller has
// to read them to learn how it went.
int Update() {
    std::vector<std::wstring> lines;
    vemo::manuscript::RunStartupUpdate(GetProductDocumentsPathW(), &lines);
    for (const auto& l : lines) std::fprintf(vemo::console::ResultOutput(), "%s\n", U8(l).c_str());
    return 0;
}

// The registry with every table loaded.
CDbManager& LoadedTables() {
    // LoadAll is started only while the state is -1, but the wait happens in either case, so a
    // caller gets the registry after loading has ended even if something else began it.
    CDbManager& m = CDbManager::Instance();
    if (m.State() == -1) m.LoadAll();
    m.WaitLoaded();
    return m;
}

// Goes through a data manager instead of LoadedTables, so the tables are loaded by the manager's
// own start. The row counts are read only after WaitLoaded returns, and the manager stays in scope
// until the last line is printed.
int Tables() {
    auto manager = CreateDataManager();
    manager->Start();
    manager->WaitLoaded();
    CDbManager& m = CDbManager::Instance();
    for (const auto& id : m.Ids()) {
        auto t = m.GetTable(id);
        // An id in the registry may have no table behind it; it is left out of the list and does
        // not fail the verb.
        if (!t) continue;
        // The fields are id, rows, columns and m_nMaxKey, the last being the number from which an
        // "insert" line without a key makes its own.
        std::fprintf(vemo::console::ResultOutput(), "%s\t%d\t%d\t%d\n", U8(id).c_str(), t->GetRowCount(), t->GetColumnCount(), t->m_nMaxKey);
    }
    return 0;
}

std::string Trim(const std::string& s) {
    size_t a = s.find_first_not_of(" \t\r\n");
    // Text of nothing but blanks ends here; without this check substr would be given npos as its
    // start and throw.
    if (a == std::string::npos) return std::string();
    size_t b = s.find_last_not_of(" \t\r\n");
    return s.substr(a, b - a + 1);
}

// "col=value;col=value" -> map (a value may be empty).
std::map<std::string, DBCell> Assignments(const std::string& text) {
    // Only the first "=" of a part divides it, names are trimmed and values are kept as written: "
    // p_id = 7;p_note=a=b" gives p_id the value " 7" and p_note the value "a=b". A part without
    // "=" is dropped, a name given twice keeps its last value, and a value cannot hold ";" because
    // that ends the part.
    std::map<std::string, DBCell> out;
    std::vector<std::string> parts;
    SplitString(parts, text, ";");
    for (const auto& p : parts) {
        size_t eq = p.find('=');
        if (eq == std::string::npos) continue;
        out[Trim(p.substr(0, eq))] = std::make_shared<std::string>(p.substr(eq + 1));
    }
    return out;
}

// Runs a script of one verb per line against one table, "-" meaning standard input. A line that
// fails is reported and the run goes on, ending with 1; an unknown verb stops it at once with 2.
// The optional afterSignal runs after each printed signal line, so a caller can show its own state
// at that moment.
int Edit(const std::string& id, const std::string& script, const std::function<void()>& afterSignal = {}) {
    FILE* f = script == "-" ? stdin : std::fopen(script.c_str(), "rbe");
    if (!f) {
        std::fprintf(stderr, "cannot read %s\n", script.c_str());
        return 1;
    }
    auto table = LoadedTables().GetTable(id);
    if (!table) {
        std::fprintf(stderr, "no table %s\n", id.c_str());
        if (f != stdin) std::fclose(f);
        return 1;
    }
    for (const std::string& what : table->ForeignObjects())
        std::fprintf(stderr, "%s: the file holds %s: not run\n", id.c_str(), what.c_str());
    // The check is needed because "edit" passes no function, and calling an empty std::function
    // throws. Holding afterSignal by reference is enough: the scoped connections below are
    // destroyed before this lambda and disconnect when Edit returns.
    auto after = [&afterSignal] {
        if (afterSignal) afterSignal();
    };
    // The slots print from inside the table's call, so a signal raised while a verb runs appears
    // above that verb's own result line. The comma makes the callback follow the print.
    boost::signals2::scoped_connection c1 = table->SigInserted.connect(
        [&](const std::string& k) { std::fprintf(vemo::console::ResultOutput(), "inserted %s\n", k.c_str()), after(); });
    boost::signals2::scoped_connection c2 = table->SigDeleted.connect(
        [&](const std::string& k) { std::fprintf(vemo::console::ResultOutput(), "deleted %s\n", k.c_str()), after(); });
    // The signal's two arguments are printed in reverse: a signal with ("9", "7") prints "updated
    // 7 9".
    boost::signals2::scoped_connection c3 = table->SigUpdated.connect([&](const std::string& n, const std::string& o) {
        std::fprintf(vemo::console::ResultOutput(), "updated %s %s\n", o.c_str(), n.c_str()), after();
    });
    boost::signals2::scoped_connection c4 =
        table->SigCommitted.connect([&](int) { std::fprintf(vemo::console::ResultOutput(), "committed\n"), after(); });
    bool failed = false;
    char buf[65536];
    // A script line has to fit in 65,535 bytes with its line end, since fgets hands over the rest
    // of a longer one as a line of its own.
    while (std::fgets(buf, sizeof(buf), f)) {
        std::string line = Trim(buf);
        // The line is already trimmed, so an indented "#" also starts a comment.
        if (line.empty() || line[0] == '#') continue;
        size_t sp = line.find(' ');
        // With no space in the line sp is npos and substr takes the whole line, which is how
        // "begin" and "end" are read.
        std::string verb = line.substr(0, sp);
        std::string rest = sp == std::string::npos ? std::string() : Trim(line.substr(sp + 1));
        long result = 0;
        bool ok = true;
        if (verb == "begin") {
            ok = table->BeginTransaction();
            result = table->TransactionLevel();
        } else if (verb == "end") {
            ok = table->EndTransaction();
            result = ok ? 1 : 0;
        } else if (verb == "insert") {
            auto values = Assignments(rest);
            auto row = table->NewRow();
            std::string keyName = *table->GetColumnName(0);
            // Column 0 is the key. A key in the script wins; otherwise the next number is used, so
            // a m_nMaxKey of 41 gives "42". The 1LL makes the sum 64-bit, so 2147483647 gives
            // 2147483648 instead of overflowing an int.
            if (!values.count(keyName)) values[keyName] = std::make_shared<std::string>(std::to_string(table->m_nMaxKey + 1LL));
            for (const auto& [name, value] : values) {
                int c = table->GetColumnIndex(name);
                // The loop goes on after an unknown name so that each one is reported, but the row
                // is then not inserted and the printed result stays 0.
                if (c < 0) {
                    ok = false;
                    std::fprintf(stderr, "no column %s\n", name.c_str());
                } else {
                    (*row)[c] = value;
                }
            }
            // A negative result from Insert means failure; 0 and above count as done.
            if (ok) result = table->Insert(row);
            ok = ok && result >= 0;
        } else if (verb == "update" || verb == "rekey") {
            // The key ends at the first space. "update 7 p_cname=abc;p_ename=" changes row 7,
            // setting p_cname to "abc" and p_ename to empty text, while "rekey 7 9" writes "9"
            // into the key column of row 7.
            size_t at = rest.find(' ');
            std::string key = rest.substr(0, at);
            std::map<std::string, DBCell> values;
            if (verb == "rekey") {
                values[*table->GetColumnName(0)] = std::make_shared<std::string>(at == std::string::npos ? "" : Trim(rest.substr(at)));
            } else {
                values = Assignments(at == std::string::npos ? std::string() : rest.substr(at + 1));
                // Names are checked before Update is called, so one unknown column keeps the whole
                // line from being applied.
                for (const auto& [name, value] : values)
                    if (table->GetColumnIndex(name) < 0) {
                        ok = false;
                        std::fprintf(stderr, "no column %s\n", name.c_str());
                    }
            }
            if (ok) result = table->Update(values, key);
            // Only a result of exactly 1 counts as success.
            ok = ok && result == 1;
        } else if (verb == "delete") {
            // Everything after the verb is the key, inner spaces included, unlike "update", where
            // a space ends it.
            ok = table->DeleteByKey(rest);
            result = ok ? 1 : 0;
        } else {
            std::fprintf(stderr, "bad line: %s\n", line.c_str());
            if (f != stdin) std::fclose(f);
            return 2;
        }
        std::fprintf(vemo::console::ResultOutput(), "%s %ld\n", verb.c_str(), result);
        // Flushed line by line so that a program reading through a pipe sees each result as it
        // happens, in step with the messages on standard error.
        std::fflush(vemo::console::ResultOutput());
        if (!ok) {
            failed = true;
            if (!table->LastError().empty()) std::fprintf(stderr, "%s: %s\n", verb.c_str(), table->LastError().c_str());
        }
    }
    if (f != stdin) std::fclose(f);
    return failed ? 1 : 0;
}

// The row is looked up before the file is opened, because CREATE_ALWAYS empties an existing file:
// a wrong table or key leaves FILE as it was.
int RowWrite(const std::string& id, const std::string& key, const std::string& file) {
    auto table = LoadedTables().GetTable(id);
    if (!table || table->GetRowIndex(key) < 0) {
        std::fprintf(stderr, "no row %s in %s\n", key.c_str(), id.c_str());
        return 1;
    }
    HANDLE h = CreateFileW(vemo::text::Utf8ToWide(file).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        std::fprintf(stderr, "cannot write %s\n", file.c_str());
        return 1;
    }
    BOOL ok = table->WriteRow(h, key);
    CloseHandle(h);
    return ok ? 0 : 1;
}

// Prints "NAME\tVALUE" per pair of a row record, in record order.
int RowRead(const std::string& file) {
    HANDLE h = CreateFileW(vemo::text::Utf8ToWide(file).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        std::fprintf(stderr, "cannot read %s\n", file.c_str());
        return 1;
    }
    std::vector<std::pair<DBCell, DBCell>> pairs;
    // The record is read in full before anything is printed, so a bad one gives an error and exit
    // 1 with no partial list on the output.
    BOOL ok = ReadRowPairs(h, pairs);
    CloseHandle(h);
    if (!ok) {
        std::fprintf(stderr, "bad row record %s\n", file.c_str());
        return 1;
    }
    for (const auto& [n, v] : pairs) std::fprintf(vemo::console::ResultOutput(), "%s\t%s\n", n->c_str(), v->c_str());
    return 0;
}

// Prints the keys a view shows, one per line, in the view's own order or sorted by a column of its
// first table.
int View(const std::string& id, const std::string& sort, bool descending) {
    auto manager = CreateDataManager();
    manager->Start();
    manager->EnsureTableTools();
    auto view = manager->GetTableTool(id);
    // An unknown view is recognised by its name differing from the one asked for, not by a null
    // result. The empty id is refused separately, since it could match a view with an empty name.
    if (view->GetName() != id || id.empty()) {
        std::fprintf(stderr, "no view %s\n", id.c_str());
        return 1;
    }
    if (!sort.empty()) {
        auto table = view->GetTable(0);
        const int column = table ? table->GetColumnIndex(sort) : -1;
        if (column < 0) {
            std::fprintf(stderr, "no column %s\n", sort.c_str());
            return 1;
        }
        // The column's declared type picks integer, real or byte-wise text order.
        const std::string type = table->GetColumnType(column);
        // The type is searched for substrings, "int" first: "bigint" gives 1, "double" gives 2,
        // and "text" or an empty type falls through to 5.
        const int mode = type.find("int") != std::string::npos ? 1
                         : (type.find("real") != std::string::npos || type.find("double") != std::string::npos) ? 2
                                                                                                              : 5;
        // The last argument asks for ascending order, hence the inverted flag.
        view->Sort(column, mode, !descending);
    }
    for (const auto& k : view->Shown()) std::fprintf(vemo::console::ResultOutput(), "%s\n", U8(k).c_str());
    return 0;
}

}  // namespace

// Edit has internal linkage; this wrapper lets the other verb sources run the same script format
// with a callback of their own.
int RunEditScript(const std::string& tableId, const std::string& script, const std::function<void()>& afterSignal) {
    return Edit(tableId, script, afterSignal);
}

int main(int argc, char** argv) {
    // Before anything starts that writes its own lines to standard output (the data layer of a
    // process started here shares it): those go to standard error, the documented lines here.
    vemo::console::ResultOutput();
    if (argc < 2) return Usage();
    std::string verb = argv[1];
    // Each of the three dispatchers returns a negative number when the verb is not its own, and
    // otherwise the exit code. Task verbs are tried first, so they run without the login installed
    // below, while tool and dialog verbs run with it.
    if (const int task = RunTaskVerb(argc, argv); task >= 0) return task;
    vemo::manuscript::InstallSubmitCentreLogin();
    if (const int tool = RunToolVerb(argc, argv); tool >= 0) return tool;
    if (const int dialog = RunTaskDialogVerb(argc, argv); dialog >= 0) return dialog;
    if (verb == "centre-address" && argc == 4) {
        std::fprintf(vemo::console::ResultOutput(), "%s\n", U8(vemo::manuscript::SubmitCentreAddress(vemo::text::Utf8ToWide(argv[2]),
                                                                    vemo::text::Utf8ToWide(argv[3]))).c_str());
        return 0;
    }
    if (verb == "config" && argc == 2) return Config();
    if (verb == "update" && argc == 2) return Update();
    if (verb == "tables" && argc == 2) return Tables();
    if (verb == "subjects" && argc == 3) {
        std::fprintf(vemo::console::ResultOutput(), "%s\n", U8(CodeToName(argv[2])).c_str());
        return 0;
    }
    // Four arguments are left out on purpose: that would be "--sort" without a column, which falls
    // through to the usage text.
    if (verb == "view" && (argc == 3 || argc == 5 || argc == 6)) {
        std::string sort;
        bool desc = false;
        if (argc >= 5) {
            if (std::strcmp(argv[3], "--sort") != 0) return Usage();
            sort = argv[4];
            if (argc == 6 && std::strcmp(argv[5], "--desc") != 0) return Usage();
            desc = argc == 6;
        }
        return View(argv[2], sort, desc);
    }
    if (verb == "edit" && argc == 4) return Edit(argv[2], argv[3]);
    if (verb == "row" && argc == 6 && std::strcmp(argv[2], "write") == 0) return RowWrite(argv[3], argv[4], argv[5]);
    if (verb == "row" && argc == 4 && std::strcmp(argv[2], "read") == 0) return RowRead(argv[3]);
    // A known verb with the wrong number of arguments ends here too, with exit code 2.
    return Usage();
}

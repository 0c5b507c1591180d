// host-wordlink-dialog grid: a field grid of rows read from a JSON file in a window of its own.

#include <json/json.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "Code/WordLinkX64/Controls/MultiLineListView.h"
#include "Code/WordLinkX64/tests/hosts/Commands.h"
#include "Code/WordLinkX64/tests/hosts/HostSupport.h"

namespace wordlink_dialog {

namespace {

// One row as ReadRows checked it, kept apart from the grid so that the whole file is validated
// before a window is made.
struct RowSpec {
    std::wstring name, value, hint;
    // nameFlags go to InsertRow and valueFlags to SetCellText. A limit of -1 stands for a row
    // whose file entry gives none.
    int nameFlags = 0, valueFlags = 0, limit = -1;
    // Tells an empty hint, which is passed to the grid, from no hint at all.
    bool hasHint = false;
};

int GridUsage() {
    std::fprintf(stderr,
                 "usage: host-wordlink-dialog grid --rows FILE.json [--line-height N] [--width W] [--height H] "
                 "[--value-width N] [--editable] [--snap FILE.png] [--dump] [--events FILE]\n");
    return 2;
}

// 0 when the file holds a list of rows; 3 (with the reason on stderr) otherwise.
int ReadRows(const std::string& path, std::vector<RowSpec>& rows) {
    Json::Value root;
    if (!ReadJsonList(path, root)) return 3;
    // Prints the reason with the row's index, counted from 0, and yields 3, so that each check can
    // report and leave in one statement.
    auto fail = [&](Json::ArrayIndex i, const std::string& what) {
        std::fprintf(stderr, "host-wordlink-dialog: %s: row %u: %s\n", path.c_str(), static_cast<unsigned>(i), what.c_str());
        return 3;
    };
    for (Json::ArrayIndex i = 0; i < root.size(); ++i) {
        const Json::Value& r = root[i];
        if (!r.isObject()) return fail(i, "not an object");
        RowSpec row;
        // Unknown keys are refused rather than ignored, so a misspelt "hnit" stops the run instead
        // of quietly producing a row without a hint.
        for (const std::string& key : r.getMemberNames())
            if (key != "name" && key != "value" && key != "entries" && key != "flags" && key != "hint" && key != "limit")
                return fail(i, "unknown key " + key);
        if (!r.isMember("name") || !r["name"].isString()) return fail(i, "no name");
        row.name = Wide(r["name"].asString());
        // Both would fill the same value cell, so a row may have one or the other. With neither,
        // the value stays empty.
        if (r.isMember("value") && r.isMember("entries")) return fail(i, "both a value and entries");
        if (r.isMember("value")) {
            if (!r["value"].isString()) return fail(i, "the value is no text");
            row.value = Wide(r["value"].asString());
        } else if (r.isMember("entries")) {
            if (!r["entries"].isArray()) return fail(i, "the entries are no list");
            for (const Json::Value& e : r["entries"]) {
                if (!e.isString()) return fail(i, "an entry is no text");
                // Each entry is followed by a semicolon, the last one too: ["A", "B"] becomes
                // "A;B;".
                row.value += Wide(e.asString()) + L";";
            }
            // Set for an empty list as well, so the cell is still a list cell although its text is
            // empty.
            row.valueFlags |= MLC_LIST;
        }
        if (r.isMember("hint")) {
            if (!r["hint"].isString()) return fail(i, "the hint is no text");
            row.hint = Wide(r["hint"].asString());
            row.hasHint = true;
        }
        if (r.isMember("limit")) {
            if (!r["limit"].isInt()) return fail(i, "the limit is no number");
            row.limit = r["limit"].asInt();
        }
        if (r.isMember("flags")) {
            if (!r["flags"].isArray()) return fail(i, "the flags are no list");
            for (const Json::Value& f : r["flags"]) {
                // An item that is not a text becomes an empty string, matches no flag and ends in
                // the error branch, which then reports "(not a text)".
                const std::string flag = f.isString() ? f.asString() : std::string();
                // "list" and "cleanbreaks" act on the value cell, "combo" and "edit" on the name
                // cell. They are added to what "entries" has already set.
                if (flag == "list") row.valueFlags |= MLC_LIST;
                else if (flag == "cleanbreaks") row.valueFlags |= MLC_CLEANBREAKS;
                else if (flag == "combo") row.nameFlags |= MLC_COMBO;
                else if (flag == "edit") row.nameFlags |= MLC_EDIT;
                else return fail(i, "unknown flag " + (f.isString() ? flag : std::string("(not a text)")));
            }
        }
        rows.push_back(std::move(row));
    }
    return 0;
}

// Writes one line per row: index, top, height, top of the text, then the cells, all parted by
// tabs.
void Dump(wordlink::CMultiLineListView& view) {
    wordlink::CMultiLineListCtrl& list = view.List();
    // Without a header window the count falls back to the two columns that GridCommand inserts.
    const int columns = view.Header() && ::IsWindow(view.Header())
                            ? static_cast<int>(::SendMessageW(view.Header(), HDM_GETITEMCOUNT, 0, 0))
                            : 2;
    for (int row = 0; row < list.GetRowCount(); ++row) {
        const int top = list.GetRowTop(row), height = list.GetRowHeight(row);
        // The fourth number is where text centred in the row starts: top 20, height 30 and text
        // height 16 give 20 + (30 - 16) / 2 = 27.
        std::fprintf(Out(), "%d\t%d\t%d\t%d", row, top, height, top + (height - list.GetRowTextHeight(row)) / 2);
        for (int column = 0; column < columns; ++column) std::fprintf(Out(), "\t%s", Field(list.GetCellText(row, column)).c_str());
        std::fputc('\n', Out());
    }
}

}  // namespace

int GridCommand(int argc, char** argv) {
    std::string rowsFile, snap, eventsFile;
    // A line height of 0 and a value width of -1 mean "not given". Neither can come from the
    // command line, as the checks below refuse them.
    int lineHeight = 0, width = 520, height = 360, valueWidth = -1;
    bool editable = false, dump = false;
    for (int i = 0; i < argc; ++i) {
        const std::string a = argv[i];
        // An option that needs a value but stands last matches no branch and ends in the usage
        // text.
        const bool more = i + 1 < argc;
        if (a == "--rows" && more) rowsFile = argv[++i];
        else if (a == "--snap" && more) snap = argv[++i];
        else if (a == "--events" && more) eventsFile = argv[++i];
        else if (a == "--line-height" && more) {
            if (!ToInt(argv[++i], lineHeight) || lineHeight <= 0 || lineHeight > 1000) return GridUsage();
        } else if (a == "--width" && more) {
            if (!ToInt(argv[++i], width) || width < 50 || width > 4000) return GridUsage();
        } else if (a == "--height" && more) {
            if (!ToInt(argv[++i], height) || height < 50 || height > 4000) return GridUsage();
        } else if (a == "--value-width" && more) {
            // 0 is a valid width here, which is why "not given" has to be -1.
            if (!ToInt(argv[++i], valueWidth) || valueWidth < 0 || valueWidth > 100000) return GridUsage();
        } else if (a == "--editable") editable = true;
        else if (a == "--dump") dump = true;
        else return GridUsage();
    }
    if (rowsFile.empty()) return GridUsage();
    std::vector<RowSpec> rows;
    // Rows are read before the events file is opened and the window made, so a bad rows file
    // leaves neither behind.
    if (const int r = ReadRows(rowsFile, rows); r) return r;
    FILE* events = nullptr;
    // Mode "w" empties an existing file. Without --events the pointer stays null and notices are
    // not recorded.
    if (!eventsFile.empty() && !(events = std::fopen(eventsFile.c_str(), "w"))) {
        std::fprintf(stderr, "host-wordlink-dialog: %s cannot be written\n", eventsFile.c_str());
        return 3;
    }
    (void)Out();

    // Declared before the window because the handler below refers to it.
    auto view = std::make_unique<wordlink::CMultiLineListView>();
    // The view's notices reach the window that holds it, as they reach a dialog.
    HWND top = CreateTopWindow(width, height, [&](HWND, UINT m, WPARAM w, LPARAM l, LRESULT* result) {
        // Other messages go on to the default window procedure. The two notices count as handled
        // even when no events file is open.
        if (m != WMU_CELLEDIT && m != WMU_CELLSELCHANGE) return false;
        if (events) {
            // An edit notice carries a pointer to its text in wParam, and the row is taken from
            // the list's selection. A selection notice carries plain numbers, written as lParam, a
            // fixed 1, then wParam.
            if (m == WMU_CELLEDIT)
                std::fprintf(events, "WMU_CELLEDIT\t%d\t1\t%s\n", view->List().GetSelectedRow(),
                             Field(reinterpret_cast<const wchar_t*>(w)).c_str());
            else
                std::fprintf(events, "WMU_CELLSELCHANGE\t%d\t1\t%d\n", static_cast<int>(l), static_cast<int>(w));
            // Flushed after each notice, so the file holds them all even if the run ends abruptly.
            std::fflush(events);
        }
        *result = 0;
        return true;
    });
    RECT client{};
    GetClientRect(top, &client);
    // top is tested first, so the view is not created when there is no parent. Exit code 4 is used
    // for this case only.
    if (!top || !view->Create(top, client, nullptr, 0x56010000, 0, 1000U)) {
        std::fprintf(stderr, "host-wordlink-dialog: the window cannot be made\n");
        if (events) std::fclose(events);
        return 4;
    }
    // Set only when asked for, so the view otherwise keeps its own line height.
    if (lineHeight > 0) view->SetLineHeight(lineHeight);
    view->InsertColumn(0, L"字段", HDF_LEFT, 100);
    // By default the value column takes the client width less 125, but not below 0: a width of 520
    // gives 395, a width of 100 gives 0.
    view->InsertColumn(1, L"内容", HDF_LEFT, valueWidth >= 0 ? valueWidth : std::max(0, static_cast<int>(client.right) - 125));
    view->SetEditable(editable ? 1 : 0);
    for (const RowSpec& r : rows) {
        const int at = view->InsertRow(-1, r.name.c_str(), r.limit, 0, r.nameFlags);
        // A negative position means the row was not inserted; its value and hint are skipped and
        // the next row is tried.
        if (at < 0) continue;
        view->SetCellText(at, 1, r.value.c_str(), r.valueFlags);
        if (r.hasHint) view->SetRowHint(at, r.hint);
    }
    view->RecalcLayout();

    int status = 0;
    // Returns after the script has ended, or soon after showing the window when there is none. The
    // dump and the picture therefore show the state the script left.
    const bool shown = ShowAndRun(top);
    if (dump) Dump(*view);
    // A picture that was asked for counts as failed when the window is already gone; Snap is not
    // called then.
    if (!snap.empty() && (!shown || !Snap(top, snap))) status = 3;
    std::fflush(Out());
    view.reset();
    if (IsWindow(top)) DestroyWindow(top);
    // Closed after the window is destroyed, because the handler writes to it.
    if (events) std::fclose(events);
    return status;
}

}  // namespace wordlink_dialog

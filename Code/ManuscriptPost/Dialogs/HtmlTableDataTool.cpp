/*
 * Turns the catalogue and the personal journal table into the HTML rows of a dialog's table, and
 * derives the paths, addresses and link ids of a journal's template files. Bind must come first:
 * it looks up the column indexes and subscribes to the personal table, and the fill methods then
 * collect keys in m_rows. Filter and Sort write their result to m_derived and point m_shown at it,
 * and BuildTableHtml draws whichever list m_shown points to. Changes to what is shown set
 * m_nRefresh, which the drawing can clear. File functions share an index from 0 to 5 that picks
 * code, catalogue column and folder together.
 */
#include "Code/ManuscriptPost/Dialogs/HtmlTableDataTool.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "Code/ManuscriptPost/Data/DBTableData.h"
#include "Code/ManuscriptPost/Data/GlobalConfig.h"
#include "Code/ManuscriptPost/Data/Utilities.h"
#include "Code/ManuscriptPost/Dialogs/TextHelpers.h"
#include "Common/Log/CxLog.h"
#include "Platform/System/Files.h"
#include "Platform/Text/CodePage.h"

// The position in this list is the index used in m_cat and, plus 100, the column kind in
// BuildCell: kind 102 is p_cname. Entries must not be reordered, and the spellings are the names
// Bind looks up in the table.
const char* const kCatalogueColumnNames[kCatalogueColumnCount] = {
    "p_id", "p_ename", "p_cname", "p_main_org", "p_cycle", "p_type", "p_sub_type", "p_sub_type_name",
    "p_impack_factor", "p_main_impack_factor", "p_filecnt", "p_ref_frequency", "p_dload_frequency",
    "p_collection_of_source", "p_level", "p_contributors_address", "p_post_type", "p_com_template_c",
    "p_com_template_e", "p_area_template_c", "p_area_template_e", "p_template_remark", "p_stytle",
    "p_Prepartory_1", "p_Prepartory_2", "p_Prepartory_3", "p_Prepartory_4", "p_Prepartory_5", "p_Prepartory_6",
    "p_Prepartory_7", "p_Prepartory_8", "p_Prepartory_9", "p_Prepartory_10",
};
// The order gives the indexes of m_per, in the same way as the list above does for m_cat.
const char* const kPersonalColumnNames[kPersonalColumnCount] = {
    "p_id", "p_cname", "p_ename", "p_refDBid", "p_refEname", "p_localTemplatePath", "p_localRemarkPath",
    "p_localStylePath", "p_submitURL",
};

namespace {

// The codes serve as zip and folder names, in task ids and in link ids, so a changed code no
// longer matches files already unpacked.
const char* const kCodes[6] = {"C", "E", "AC", "AE", "RM", "ST"};
// Runs in parallel to kCodes: code i has its file entries in catalogue column kCodeColumns[i].
const int kCodeColumns[6] = {kColComTemplateC, kColComTemplateE, kColAreaTemplateC,
                             kColAreaTemplateE, kColTemplateRemark, kColStyle};
// Runs in parallel to kIndices in QueueLocalTemplateCopies: the local files for the codes C, RM
// and ST.
const char* const kPathColumns[3] = {"p_localTemplatePath", "p_localRemarkPath", "p_localStylePath"};

void Log(const wchar_t* function, const std::string& text) {
    ::CxLog::WriteTextNoThrow(L"HtmlTableDataTool", function, __LINE__, CXLOG_LEVEL_ERROR,
                            vemo::text::AnsiToWide(text).c_str());
}

// A null cell reads as empty text; the static string keeps the returned reference valid in that
// case. Otherwise the reference lives no longer than the cell's string.
const std::string& Text(const DBCell& cell) {
    static const std::string empty;
    return cell ? *cell : empty;
}

std::string CellOf(const std::shared_ptr<CDBTableData>& table, const std::string& key, const char* column) {
    if (!table) return {};
    return Text(table->DataByKeyAndIndex(key, table->GetColumnIndex(column)));
}

// A plain folder name: not empty, no separator, drive or parent step.
bool IsPlainName(const std::string& s) {
    // Dots within a name pass, so "A.B" is plain, while "..", "a\b" and "C:" are not.
    return !s.empty() && s != "." && s != ".." && s.find_first_of("/\\:") == std::string::npos;
}

// An entry that stays inside its unpack folder: relative, no ".." step, no drive.
bool StaysInside(const std::string& entry) {
    if (entry.empty() || entry[0] == '/' || entry[0] == '\\' || entry.find(':') != std::string::npos) return false;
    size_t start = 0;
    // Compares whole steps, so "a/../b" is refused and "a..b.doc" passes. Both kinds of slash end
    // a step, and the last step is examined although no slash follows it.
    while (start <= entry.size()) {
        size_t end = entry.find_first_of("/\\", start);
        if (end == std::string::npos) end = entry.size();
        if (entry.compare(start, end - start, "..") == 0) return false;
        start = end + 1;
    }
    return true;
}

void SplitEntries(const std::string& cell, std::vector<std::string>& out) {
    out.clear();
    std::vector<std::string> parts;
    SplitString(parts, cell, "|");
    for (auto& p : parts) {
        if (p.empty()) continue;
        if (!StaysInside(p)) {
            Log(L"SplitEntries", "refused file entry " + p);
            continue;
        }
        out.push_back(std::move(p));
    }
}

// An existing folder counts as present too.
bool FileExists(const std::string& path) {
    return GetFileAttributesW(vemo::text::AnsiToWide(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

// The name becomes part of local paths and of the download address, so one that is not a plain
// folder name is logged and answered with an empty string. Callers treat that like a journal
// without an abbreviation.
std::string Abbreviation(const std::shared_ptr<CDBTableData>& catalogue, const std::string& key) {
    std::string abbr = CellOf(catalogue, key, "p_ename");
    if (!abbr.empty() && !IsPlainName(abbr)) {
        Log(L"Abbreviation", "refused abbreviation " + abbr);
        return {};
    }
    return abbr;
}

// Key 12 with code 4 gives "12:RM".
std::string TaskId(const std::string& key, int code) { return key + ":" + kCodes[code]; }

// Replaces each of the forms (tried in order at every "&") by its text, left to right.
std::string ReplaceEntities(const std::string& s, std::initializer_list<std::pair<const char*, const char*>> forms) {
    if (s.find('&') == std::string::npos) return s;
    std::string out;
    out.reserve(s.size());
    // One pass whose output is not looked at again, so each text is unescaped by one level:
    // "&amp;lt;" becomes "&lt;" and not "<". An "&" that starts none of the forms is copied as it
    // is.
    for (size_t i = 0; i < s.size();) {
        bool done = false;
        if (s[i] == '&') {
            for (const auto& [from, to] : forms) {
                const size_t n = std::strlen(from);
                if (s.compare(i, n, from) == 0) {
                    out += to;
                    i += n;
                    done = true;
                    break;
                }
            }
        }
        if (!done) out += s[i++];
    }
    return out;
}

// The publication form's stored escaping undone ("&quot;" stands for the apostrophe there).
std::string UnescapeStored(const std::string& s) {
    return ReplaceEntities(s, {{"&lsb;", "["}, {"&rsb;", "]"}, {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "'"},
                               {"&amp;", "&"}});
}

// Quotes are escaped only for attributes. It works byte by byte, which suits code page 936, where
// the second byte of a character is 0x40 or higher and so cannot equal one of these five signs.
std::string Escape(const std::string& raw, bool attribute) {
    std::string out;
    out.reserve(raw.size() + 8);
    for (char c : raw) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += attribute ? "&quot;" : "\""; break;
        case '\'': out += attribute ? "&#39;" : "'"; break;
        default: out += c;
        }
    }
    return out;
}

// The inverse of Escape with attribute set. Here "&quot;" is the double quote, whereas
// UnescapeStored turns it into an apostrophe, so the two must not be exchanged.
std::string UnescapeAttribute(const std::string& s) {
    return ReplaceEntities(s, {{"&amp;", "&"}, {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&#39;", "'"}});
}

int CodeIndex(const std::string& code) {
    for (int i = 0; i < 6; ++i)
        if (code == kCodes[i]) return i;
    return -1;
}

}  // namespace

// Unescaping first keeps text that is stored escaped from being escaped twice: both "A&amp;B" and
// a plain "A&B" come out as "A&amp;B".
std::string EscapeHtmlText(const std::string& stored) { return Escape(UnescapeStored(stored), false); }
std::string EscapeHtmlAttribute(const std::string& stored) { return Escape(UnescapeStored(stored), true); }
std::string UnescapeHtmlStored(const std::string& stored) { return UnescapeStored(stored); }

std::string JournalAbbreviation(const std::shared_ptr<CDBTableData>& catalogue, const std::string& key) {
    return Abbreviation(catalogue, key);
}
bool IsPlainFolderName(const std::string& name) { return IsPlainName(name); }
bool EntryStaysInside(const std::string& entry) { return StaysInside(entry); }

// Table 0 gives the codes, 1 the catalogue columns for them and 2 the three local path columns of
// the personal table. Anything out of range gives null.
const char* TemplateFieldName(int table, int index) {
    if (table == 0 && index >= 0 && index < 6) return kCodes[index];
    if (table == 1 && index >= 0 && index < 6) return kCatalogueColumnNames[kCodeColumns[index]];
    if (table == 2 && index >= 0 && index < 3) return kPathColumns[index];
    return nullptr;
}

// The abbreviation goes into the path unchecked, so callers in this file pass one that
// Abbreviation or IsPlainName has accepted.
std::string MakeZipPath(const std::string& abbr, const std::string& code) {
    return GetProductDocumentsPathA() + "download\\" + abbr + "\\" + code + ".zip";
}
std::string MakeUnzipPath(const std::string& abbr, const std::string& code) {
    // Ends in a backslash, so that callers can append a file entry directly.
    return GetProductDocumentsPathA() + "unzip\\" + abbr + "\\" + code + "\\";
}
std::string MakeDownloadUrl(const std::string& abbr, const std::string& code) {
    return CGlobalConfig::Instance().GetDownloadUrl() + abbr + "/" + code + ".zip";
}

// "[A]b.dot" gives the label "[A]" and the name "b.dot"; without a closing bracket the whole entry
// is the name.
void SplitBracketLabel(const std::string& entry, std::string& label, std::string& name) {
    const size_t end = entry.find(']');
    if (end == std::string::npos) {
        label.clear();
        name = entry;
        return;
    }
    label = entry.substr(0, end + 1);
    name = entry.substr(end + 1);
}

// Asks for the zip of each code that has at least one file missing on disk. False means that there
// is no usable abbreviation; if nothing is missing the result is still true.
bool QueueMissingTemplateDownloads(const std::shared_ptr<CDBTableData>& catalogue, const std::string& key,
                                   const DownloadRequest& request) {
    const std::string abbr = Abbreviation(catalogue, key);
    if (abbr.empty()) return false;
    for (int code = 0; code < 6; ++code) {
        std::vector<std::string> entries;
        SplitEntries(CellOf(catalogue, key, TemplateFieldName(1, code)), entries);
        const std::string folder = MakeUnzipPath(abbr, kCodes[code]);
        for (const auto& e : entries) {
            if (FileExists(folder + e)) continue;
            if (request)
                request(MakeDownloadUrl(abbr, kCodes[code]), MakeZipPath(abbr, kCodes[code]), folder,
                        TaskId(key, code), static_cast<DWORD>(code));
            // One zip serves all entries of a code, so the first missing file settles it and a
            // second request would fetch the same archive again.
            break;
        }
    }
    return true;
}

// Asks for a copy of the user's own files to where the catalogue's files would be unpacked. The
// result is 1 whether or not there was anything to copy.
int QueueLocalTemplateCopies(const std::shared_ptr<CDBTableData>& catalogue,
                             const std::shared_ptr<CDBTableData>& personal, const std::string& key,
                             const CopyRequest& request) {
    static const int kIndices[3] = {0, 4, 5};
    const std::string abbr = Abbreviation(catalogue, key);
    if (abbr.empty()) return 1;
    for (int i = 0; i < 3; ++i) {
        const int code = kIndices[i];
        std::vector<std::string> entries;
        SplitEntries(CellOf(catalogue, key, TemplateFieldName(1, code)), entries);
        const std::string source = CellOf(personal, key, kPathColumns[i]);
        if (entries.empty() || source.empty()) continue;
        // The local file takes the name of the code's first catalogue entry, so later lookups by
        // that entry find it. The last argument is the position 0 to 2 in the path columns, not
        // the code index.
        if (request) request(source, MakeUnzipPath(abbr, kCodes[code]) + entries.front(), TaskId(key, code), i);
    }
    return 1;
}

// Collects only files that exist on disk. False means an unknown key; a journal without a usable
// abbreviation gives true and an empty list.
bool CollectTemplateFiles(const std::shared_ptr<CDBTableData>& catalogue, const std::string& key,
                          std::vector<std::string>& files) {
    files.clear();
    if (!catalogue || catalogue->GetRowIndex(key) < 0) return false;
    const std::string abbr = Abbreviation(catalogue, key);
    if (abbr.empty()) return true;
    for (int code = 0; code < 6; ++code) {
        std::vector<std::string> entries;
        SplitEntries(CellOf(catalogue, key, TemplateFieldName(1, code)), entries);
        const std::string folder = MakeUnzipPath(abbr, kCodes[code]);
        for (const auto& e : entries)
            if (FileExists(folder + e)) files.push_back(folder + e);
    }
    return true;
}

std::string MakeLinkId(const std::string& key, const std::string& code, const std::string& name,
                       const std::string& label) {
    // Builds an id such as "download:12|@C:a.dot|@[x]". The parts are unescaped first and the
    // whole is escaped once, so that a single UnescapeAttribute in ParseLinkId brings back the
    // plain text.
    return Escape("download:" + UnescapeStored(key) + "|@" + code + ":" + UnescapeStored(name) + "|@" +
                      UnescapeStored(label),
                  true);
}

// Takes apart what MakeLinkId wrote; out is changed only on success. In
// "download:12|@C:a.dot|@[x]" the separators stand at 11 and 20, which gives key 12, code C, name
// a.dot and label [x]. An unknown code or an empty key is refused.
bool ParseLinkId(const std::string& escaped, LinkId& out) {
    const std::string id = UnescapeAttribute(escaped);
    if (id.compare(0, 9, "download:") != 0) return false;
    const size_t first = id.find("|@", 9);
    if (first == std::string::npos) return false;
    const size_t second = id.find("|@", first + 2);
    if (second == std::string::npos) return false;
    const std::string middle = id.substr(first + 2, second - first - 2);
    // The first colon ends the code, so a colon further on stays in the name.
    const size_t colon = middle.find(':');
    if (colon == std::string::npos) return false;
    LinkId r{id.substr(9, first - 9), middle.substr(0, colon), middle.substr(colon + 1), id.substr(second + 2)};
    if (CodeIndex(r.code) < 0 || r.key.empty()) return false;
    out = std::move(r);
    return true;
}

CHtmlTableDataTool::CHtmlTableDataTool(const std::string& name) : m_name(name) {
    // An index of -1 stands for a column that is not there, and Cell answers it with an empty
    // text.
    std::fill(std::begin(m_cat), std::end(m_cat), -1);
    std::fill(std::begin(m_per), std::end(m_per), -1);
}

CHtmlTableDataTool::~CHtmlTableDataTool() { m_connections.clear(); }

// Can be called again: old subscriptions are dropped before the tables change, and all indexes
// start from -1, so none is left over from the former tables. Keys already in m_rows are kept.
// Only the personal table is watched for changes.
int CHtmlTableDataTool::Bind(std::shared_ptr<CDBTableData> catalogue, std::shared_ptr<CDBTableData> personal) {
    m_connections.clear();
    m_catalogue = std::move(catalogue);
    m_personal = std::move(personal);
    std::fill(std::begin(m_cat), std::end(m_cat), -1);
    std::fill(std::begin(m_per), std::end(m_per), -1);
    if (m_catalogue)
        for (int i = 0; i < kCatalogueColumnCount; ++i) m_cat[i] = m_catalogue->GetColumnIndex(kCatalogueColumnNames[i]);
    if (m_personal) {
        for (int i = 0; i < kPersonalColumnCount; ++i) m_per[i] = m_personal->GetColumnIndex(kPersonalColumnNames[i]);
        // The slots hold a bare this, so the connections must not outlive the tool; the destructor
        // clears them.
        m_connections.emplace_back(m_personal->SigInserted.connect([this](const std::string& k) { AddRow(k); }));
        m_connections.emplace_back(m_personal->SigDeleted.connect([this](const std::string& k) { RemoveRow(k); }));
        m_connections.emplace_back(m_personal->SigUpdated.connect(
            [this](const std::string& n, const std::string& o) { RenameRow(n, o); }));
        m_connections.emplace_back(m_personal->SigCommitted.connect([this](int v) { OnTableCommitted(v); }));
    }
    return 1;
}

// Takes only keys the catalogue knows, since the cells are read from there. A key added twice
// gives two rows.
void CHtmlTableDataTool::AddRow(const std::string& key) {
    if (!m_catalogue || m_catalogue->GetRowIndex(key) < 0) return;
    m_rows.push_back(key);
    // While a filtered or sorted list is shown the new key goes to its end, without being tested
    // against the filter or put in order.
    if (m_shown == &m_derived) m_derived.push_back(key);
    m_nRefresh = 1;
}

void CHtmlTableDataTool::RemoveRow(const std::string& key) {
    auto drop = [&key](std::vector<std::string>& v) {
        auto it = std::find(v.begin(), v.end(), key);
        if (it != v.end()) v.erase(it);
    };
    drop(m_rows);
    // m_derived needs care only while it is shown, because Filter and Sort build it anew.
    if (m_shown == &m_derived) drop(m_derived);
    m_nRefresh = 1;
}

// Replaces the key where it stands, so the row keeps its place in both lists. It sets no redraw
// mark itself.
void CHtmlTableDataTool::RenameRow(const std::string& newKey, const std::string& oldKey) {
    if (newKey == oldKey) return;
    for (auto* v : {&m_rows, &m_derived}) {
        auto it = std::find(v->begin(), v->end(), oldKey);
        if (it != v->end()) *it = newKey;
    }
}

// Row changes alone only set the mark; the commit is what informs the dialog. The mark has to be
// set before the callback, which may draw at once.
void CHtmlTableDataTool::OnTableCommitted(int) {
    if (!m_onChange) return;
    m_nRefresh = 1;
    m_onChange(m_name);
}

// Unlike AddRow this asks no catalogue and leaves m_derived alone, so under a filter or sort the
// key stays unseen until m_rows is shown or filtered again.
void CHtmlTableDataTool::AppendKey(const std::string& key) {
    m_rows.push_back(key);
    m_nRefresh = 1;
}

// Appends to the rows already there, so a second call adds the same keys once more.
void CHtmlTableDataTool::FillFromPersonalList() {
    if (!m_personal) return;
    for (int i = 0; i < m_personal->GetRowCount(); ++i) AddRow(Text(m_personal->DataByColumnName(i, "p_id")));
}

void CHtmlTableDataTool::FillAndQueueDownloads(const DownloadRequest& request) {
    if (!m_personal) return;
    for (int i = 0; i < m_personal->GetRowCount(); ++i) {
        const std::string key = Text(m_personal->DataByColumnName(i, "p_id"));
        AddRow(key);
        QueueMissingTemplateDownloads(m_catalogue, key, request);
    }
}

void CHtmlTableDataTool::FillAndCopyLocalFiles(const CopyRequest& request) {
    if (!m_personal) return;
    for (int i = 0; i < m_personal->GetRowCount(); ++i) {
        const std::string key = Text(m_personal->DataByColumnName(i, "p_id"));
        // The row is listed whether or not a copy is requested for it; the same holds for the
        // downloads above.
        AddRow(key);
        QueueLocalTemplateCopies(m_catalogue, m_personal, key, request);
    }
}

bool CHtmlTableDataTool::QueueDownloadsForKey(const std::string& key, const DownloadRequest& request) {
    return QueueMissingTemplateDownloads(m_catalogue, key, request);
}

// Goes on after a key that could not be deleted and still ends the transaction, so true means that
// each deletion and the commit succeeded. The keys leave m_rows through the deletion signal that
// Bind connected to RemoveRow.
bool CHtmlTableDataTool::DeletePersonalRows(const std::set<std::string>& keys) {
    if (!m_personal) return false;
    bool all = true;
    m_personal->BeginTransaction();
    for (const auto& k : keys)
        if (!m_personal->DeleteByKey(k)) all = false;
    if (!m_personal->EndTransaction()) all = false;
    m_nRefresh = 1;
    return all;
}

// The position counts in the list shown, not in m_rows. Out of range gives an empty key, which
// OnListTimer relies on.
std::string CHtmlTableDataTool::GetShownKey(int position) const {
    if (position < 0 || position >= GetShownCount()) return {};
    return (*m_shown)[position];
}

void CHtmlTableDataTool::GetRowValues(const std::string& key, std::map<std::string, DBCell>& values,
                                      int which) const {
    // The bits of which choose the tables: 1 is the catalogue, 2 the personal list and 3 both. A
    // table without the key adds nothing, and the personal values overwrite those of equally named
    // catalogue columns.
    auto enter = [&](const std::shared_ptr<CDBTableData>& t) {
        if (!t || t->GetRowIndex(key) < 0) return;
        for (int c = 0; c < t->GetColumnCount(); ++c) values[Text(t->GetColumnName(c))] = t->DataByKeyAndIndex(key, c);
    };
    if (which & 1) enter(m_catalogue);
    if (which & 2) enter(m_personal);
}

// Starts from m_rows each time, so a new filter does not narrow the former one and an earlier sort
// order is lost. Without a catalogue or predicate nothing changes and the result is false.
bool CHtmlTableDataTool::Filter(const std::vector<std::string>& columns, int mode, const std::string& text,
                                const FilterPredicate& predicate, const std::optional<std::set<int>>& highlightKinds) {
    if (!m_catalogue || !predicate) return false;
    std::vector<int> indices;
    for (const auto& c : columns) indices.push_back(m_catalogue->GetColumnIndex(c));
    std::vector<DBCell> cells(indices.size());
    // With highlight kinds the text is cut at blanks into the words that Mark looks for in columns
    // of these kinds. Without them the old words must go, or the next drawing would still mark
    // them.
    if (highlightKinds) {
        SplitWideString(m_words, vemo::text::AnsiToWide(text), L" ");
        m_highlight = *highlightKinds;
    } else {
        m_words.clear();
        m_highlight.clear();
    }
    std::vector<std::string> derived;
    for (const auto& key : m_rows) {
        for (size_t i = 0; i < indices.size(); ++i) {
            cells[i] = m_catalogue->DataByKeyAndIndex(key, indices[i]);
            if (predicate(cells, mode, text)) derived.push_back(key);
        }
    }
    m_derived.swap(derived);
    m_shown = &m_derived;
    m_nRefresh = 1;
    return true;
}

// Also undoes a sort, since m_rows keeps the order in which keys were added. The stale content of
// m_derived does no harm while m_shown points elsewhere.
const std::vector<std::string>& CHtmlTableDataTool::ClearFilter() {
    m_words.clear();
    m_highlight.clear();
    m_shown = &m_rows;
    m_nRefresh = 1;
    return m_rows;
}

namespace {

// Holds a row's sort value, worked out once so that comparisons need no table lookup. The key
// points into the list being sorted and is valid only until that list is replaced.
struct SortEntry {
    const std::string* key = nullptr;
    long long keyNumber = 0;
    int kind = 0;  // 0 text, 1 integer, 2 double
    DBCell cell;   // the text compared: the cell itself or its initials
    long long integer = 0;
    double real = 0;
};

// The base sets the number of the first entry; text that is not in the list gives -1 and so sorts
// below all listed ones.
int Position(const std::string& cell, const char* const* list, int count, int base) {
    for (int i = 0; i < count; ++i)
        if (cell == list[i]) return i + base;
    return -1;
}

}  // namespace

// Sorts the list shown, so a filter and its marked words stay in force. Modes are 0 pinyin
// initials, 1 integer, 2 decimal number, 3 cycle and 4 level; any other compares the text as
// stored. An invalid column is logged and changes nothing.
void CHtmlTableDataTool::Sort(int column, int mode, bool ascending) {
    if (!m_catalogue || column < 0 || column >= m_catalogue->GetColumnCount()) {
        Log(L"CHtmlTableDataTool::Sort", "no column " + std::to_string(column) + " to sort by");
        return;
    }
    // The order within these two lists is the sort order.
    static const char* const kCycles[] = {"周刊", "双周", "旬刊", "半月", "月刊", "双月", "季刊", "半年", "年刊"};
    static const char* const kLevels[] = {"北大核心", "ISTP", "EI", "SCI", "SSCI"};
    std::vector<SortEntry> entries;
    entries.reserve(m_shown->size());
    for (const auto& key : *m_shown) {
        SortEntry e;
        e.key = &key;
        e.keyNumber = std::strtoll(key.c_str(), nullptr, 10);
        const DBCell& stored = m_catalogue->DataByKeyAndIndex(key, column);
        const std::string& cell = Text(stored);
        switch (mode) {
        case 0: e.cell = std::make_shared<std::string>(PinyinInitialsOfAnsi(cell)); break;
        case 1: e.kind = 1; e.integer = std::strtoll(cell.c_str(), nullptr, 10); break;
        case 2: e.kind = 2; e.real = std::strtod(cell.c_str(), nullptr); break;
        case 3:
            e.kind = 1;
            // Lengths count GBK bytes: a cycle is at most two Chinese characters.
            if (vemo::text::ConvertToCodePage(vemo::text::AnsiToWide(cell), 936).size() > 4) e.integer = 0;
            else e.integer = Position(cell, kCycles, 9, 1);
            break;
        // The whole cell must equal one level: "EI" gives 2, while a cell naming several levels
        // gives -1.
        case 4: e.kind = 1; e.integer = Position(cell, kLevels, 5, 0); break;
        default: e.cell = stored; break;
        }
        // The comparison dereferences the cell without a test, so an empty database value needs a
        // string here.
        if (e.kind == 0 && !e.cell) e.cell = std::make_shared<std::string>();
        entries.push_back(std::move(e));
    }
    auto compare = [](const SortEntry& a, const SortEntry& b) -> int {
        // Testing a.kind is enough, as the mode is the same for all entries and so they share one
        // kind.
        if (a.kind == 1) return a.integer < b.integer ? -1 : a.integer > b.integer ? 1 : 0;
        if (a.kind == 2) return a.real < b.real ? -1 : a.real > b.real ? 1 : 0;
        const int c = a.cell->compare(*b.cell);  // std::string compares as unsigned char
        return c < 0 ? -1 : c > 0 ? 1 : 0;
    };
    // Pointers are sorted so that the entries with their shared cells need not be moved.
    std::vector<const SortEntry*> order(entries.size());
    for (size_t i = 0; i < entries.size(); ++i) order[i] = &entries[i];
    std::sort(order.begin(), order.end(), [&](const SortEntry* a, const SortEntry* b) {
        int c = compare(*a, *b);
        // std::sort does not keep equal elements in order, so ties go by the key as a number: 9
        // comes before 10, which a text comparison would turn round. Descending order reverses the
        // ties too.
        if (c == 0) c = a->keyNumber < b->keyNumber ? -1 : a->keyNumber > b->keyNumber ? 1 : 0;
        return ascending ? c < 0 : c > 0;
    });
    // The keys are copied before the swap, because the entries may point into m_derived itself
    // when a filtered or sorted list is sorted again.
    std::vector<std::string> sorted;
    sorted.reserve(order.size());
    for (const SortEntry* e : order) sorted.push_back(*e->key);
    m_derived.swap(sorted);
    m_shown = &m_derived;
    m_nRefresh = 1;
}

std::string CHtmlTableDataTool::Cell(int row, int column) const {
    // Covers the -1 of a missing column, so callers can pass an entry of m_cat without testing it.
    if (!m_catalogue || column < 0) return {};
    return Text(m_catalogue->Data(row, column));
}

std::string CHtmlTableDataTool::GetUnzipFolder(int row, int code) const {
    if (code < 0 || code > 5) return {};
    std::string abbr = Cell(row, m_cat[kColEname]);
    if (!IsPlainName(abbr)) abbr.clear();
    return MakeUnzipPath(abbr, kCodes[code]);
}

// True says only that the cell has text; names can still be empty if its entries were refused. On
// false names is left as it was.
bool CHtmlTableDataTool::GetFileNames(int row, std::vector<std::string>& names, int code) const {
    if (code < 0 || code > 5) return false;
    const std::string cell = Cell(row, m_cat[kCodeColumns[code]]);
    if (cell.empty()) return false;
    SplitEntries(cell, names);
    return true;
}

// Lists the paths of the entries whether or not the files exist; the result is 1 in every case.
// allPresent becomes 1 only if there is at least one entry and all files are on disk.
int CHtmlTableDataTool::GetFilePaths(int row, std::vector<std::string>& paths, int code, int* allPresent) const {
    if (allPresent) *allPresent = 0;
    std::vector<std::string> names;
    paths.clear();
    if (!GetFileNames(row, names, code)) return 1;
    if (!IsPlainName(Cell(row, m_cat[kColEname]))) return 1;  // no folder of its own
    const std::string folder = GetUnzipFolder(row, code);
    bool present = !names.empty();
    for (const auto& n : names) {
        paths.push_back(folder + n);
        // The disk is asked only if the caller wants to know, and no longer after the first
        // missing file.
        if (present && allPresent && !FileExists(paths.back())) present = false;
    }
    if (allPresent) *allPresent = present ? 1 : 0;
    return 1;
}

// Looks the row up by key for GetFilePaths. False means a bad code, no catalogue or an unknown
// key, and then neither output is touched.
bool CHtmlTableDataTool::GetFilePathsByKey(const std::string& key, std::vector<std::string>& paths, int code,
                                           int* allPresent) const {
    if (code < 0 || code > 5 || !m_catalogue) return false;
    const int row = m_catalogue->GetRowIndex(key);
    if (row < 0) return false;
    GetFilePaths(row, paths, code, allPresent);
    return true;
}

std::string CHtmlTableDataTool::FileLink(const std::string& key, int code, const std::string& entry,
                                         const std::string& text) const {
    std::string label, name;
    // The label is kept apart from the name so that it travels as the third part of the link id,
    // while the visible text is the caller's choice.
    SplitBracketLabel(entry, label, name);
    return "<a  href=\"#1\" id=\"" + MakeLinkId(key, kCodes[code], name, label) + "\">" + EscapeHtmlText(text) +
           "</a>";
}

// One link per entry, showing the name without its bracket label.
std::string CHtmlTableDataTool::FileLinks(int row, int code, const std::string& key) const {
    std::vector<std::string> names;
    if (!GetFileNames(row, names, code)) return {};
    std::string out;
    for (const auto& n : names) {
        std::string label, name;
        SplitBracketLabel(n, label, name);
        out += FileLink(key, code, n, name) + "</br>";
    }
    return out;
}

// Shows the fixed text if one is given, otherwise the name of the first file. No usable entry
// gives an empty cell.
std::string CHtmlTableDataTool::FirstFileLink(int row, int code, const std::string& key, const char* text) const {
    std::vector<std::string> names;
    if (!GetFileNames(row, names, code) || names.empty()) return {};
    std::string label, name;
    SplitBracketLabel(names.front(), label, name);
    return FileLink(key, code, names.front(), text ? std::string(text) : name) + "</br>";
}

bool CHtmlTableDataTool::SubmitHidden(const std::string& key, const char* value) const {
    // A journal outside the personal list, or a missing address column, hides nothing, so the
    // submit link is then drawn.
    if (!m_personal || m_personal->GetRowIndex(key) < 0 || m_per[kPerSubmitUrl] < 0) return false;
    return Text(m_personal->DataByKeyAndIndex(key, m_per[kPerSubmitUrl])) == value;
}

// Gives the HTML of one cell. The kind comes from the header cell's id by way of HeaderColumns,
// and kinds not listed here, -1 among them, give an empty cell. The position counts from 0, the
// number shown from 1.
std::string CHtmlTableDataTool::BuildCell(int row, int kind, int position) const {
    // Kinds from 100 show a catalogue column as plain text: 104 reads m_cat[4], which is p_cycle.
    if (kind >= 100 && kind <= 132) return EscapeHtmlText(Cell(row, m_cat[kind - 100]));
    const std::string key = Cell(row, m_cat[kColId]);
    const std::string n = std::to_string(position + 1);
    const std::string cname = Cell(row, m_cat[kColCname]);
    std::vector<std::string> names;
    switch (kind) {
    case 0: return "<span class= \"td_high\"></span>" + n;
    // The dialog cuts the key off after "checkID:" and expects the box as the first element of its
    // cell, so both must stay as they are.
    case 1: return "<input type=\"checkbox\" id = \"checkID:" + EscapeHtmlAttribute(key) + "\"/>" + n;
    case 2: return EscapeHtmlText(cname);
    case 3:
        // The journal's name opens its first file of code C; without one it is plain text.
        if (GetFileNames(row, names, 0) && !names.empty()) return FileLink(key, 0, names.front(), cname);
        return "<div>" + EscapeHtmlText(cname) + "</div>";
    case 4: return FileLinks(row, 0, key) + FileLinks(row, 1, key) + FileLinks(row, 2, key) + FileLinks(row, 3, key);
    case 5: return FileLinks(row, 5, key);
    case 6:
        if (SubmitHidden(key, "http://")) return {};
        return "<a  href=\"#1\" id=\"submit:" + EscapeHtmlAttribute(key) + "\">投稿</a>";
    case 7: {
        int present = 0;
        std::vector<std::string> paths;
        // The cell says that the files are there only if all entries of code C exist on disk.
        if (GetFileNames(row, names, 0) && !names.empty()) GetFilePaths(row, paths, 0, &present);
        return present ? "有" : "无";
    }
    case 8: return FileLinks(row, 4, key);
    case 9: return EscapeHtmlText(Cell(row, m_cat[kColCycle]));
    case 10: return EscapeHtmlText(Cell(row, m_cat[kColImpactFactor]));
    case 11: return EscapeHtmlText(Cell(row, m_cat[kColLevel]));
    case 12: return EscapeHtmlText(Cell(row, m_cat[kColMainOrg]));
    case 13: return "<a  href=\"#1\" id=\"delete:" + EscapeHtmlAttribute(key) + "\">删除</a>";
    case 14: return FirstFileLink(row, 0, key, "模板.dot");
    case 15: return FirstFileLink(row, 4, key, "投稿说明.doc");
    case 16: return FirstFileLink(row, 5, key, "参考文献样式.els");
    case 17:
        if (SubmitHidden(key, "#")) return {};
        return "<a  href=\"#1\" id=\"submit:" + EscapeHtmlAttribute(key) + "\">" + EscapeHtmlText(cname) + "</a>";
    case 18: return FirstFileLink(row, 0, key, nullptr);
    case 19: return FirstFileLink(row, 4, key, nullptr);
    case 20: return FirstFileLink(row, 5, key, nullptr);
    default: return {};
    }
}

// Marks every occurrence of every search word (A-Z folded) in the text between tags; a word
// is searched in the text as already marked, but tags (the marks included) are never searched.
std::wstring CHtmlTableDataTool::Mark(const std::wstring& cell) const {
    std::wstring text = cell;
    for (const auto& raw : m_words) {
        // The cell is HTML already, so the word is escaped in the same way: a search for "&" has
        // to look for "&amp;".
        std::wstring word = vemo::text::AnsiToWide(EscapeHtmlText(vemo::text::WideToAnsi(raw)));
        if (word.empty()) continue;
        ToLowerAscii(word);
        // Made anew for each word, since the marks of the word before have lengthened the text.
        // Folding must keep the length, because text and folded are read with the same index.
        std::wstring folded = text;
        ToLowerAscii(folded);
        std::wstring out;
        size_t i = 0;
        while (i < text.size()) {
            if (text[i] == L'<') {
                const size_t close = text.find(L'>', i);
                // A tag without an end takes the rest of the text with it, unmarked.
                const size_t end = close == std::wstring::npos ? text.size() : close + 1;
                out.append(text, i, end - i);
                i = end;
                continue;
            }
            size_t stop = text.find(L'<', i);
            if (stop == std::wstring::npos) stop = text.size();
            // A match has to end before the next tag, so a word split by a tag is not marked.
            // Comparison uses the folded text but the original is copied: "ab" in "xAb" wraps "Ab"
            // with its capital kept.
            if (stop - i >= word.size() && folded.compare(i, word.size(), word) == 0) {
                out += L"<span class=\"highlight\">";
                out.append(text, i, word.size());
                out += L"</span>";
                i += word.size();
                continue;
            }
            out += text[i++];
        }
        text.swap(out);
    }
    return text;
}

// Appends to out, so the caller starts with an empty string. A negative or too large end means up
// to the last row, and a negative first means from the beginning.
int CHtmlTableDataTool::BuildTableHtml(std::wstring& out, const std::vector<TableColumn>& columns,
                                       const std::wstring& style, int first, int end, bool clearRedraw) {
    out += L"<table id=\"idDataTable\" class=\"table\"";
    if (!style.empty())
        out += L" style=\"" + vemo::text::AnsiToWide(Escape(vemo::text::WideToAnsi(style), true)) + L"\"";
    out += L"><tbody>";
    const int count = GetShownCount();
    if (end < 0 || end > count) end = count;
    for (int p = std::max(first, 0); p < end; ++p) {
        // p is the position in the whole list, so numbering goes on across pages: with first at 20
        // the first row drawn is number 21.
        const std::string key = GetShownKey(p);
        const int row = m_catalogue ? m_catalogue->GetRowIndex(key) : -1;
        // A key the catalogue does not know still gets a row, with empty cells and the bare id
        // "row:", from which GetSelectedKey reads an empty key.
        out += L"<tr id=\"row:" + vemo::text::AnsiToWide(EscapeHtmlAttribute(row >= 0 ? Cell(row, m_cat[kColId]) : ""))
               + L"\">";
        for (const auto& c : columns) {
            out += L"<td";
            if (!c.width.empty())
                out += L" width = \"" + vemo::text::AnsiToWide(Escape(vemo::text::WideToAnsi(c.width), true)) + L"\"";
            out += L">";
            std::wstring cell = row >= 0 ? vemo::text::AnsiToWide(BuildCell(row, c.kind, p)) : std::wstring();
            // Words are marked only in the kinds that Filter was given, so a match in another
            // column stays plain.
            if (!m_words.empty() && m_highlight.count(c.kind)) cell = Mark(cell);
            out += cell;
            out += L"</td>";
        }
        out += L"</tr>";
    }
    out += L"</tbody></table>";
    // Clearing the mark makes RenderRows skip further drawings until something changes; a caller
    // that passes false leaves it set.
    if (clearRedraw) m_nRefresh = 0;
    return 1;
}

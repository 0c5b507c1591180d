// host-vemolumio-seed: writes learning units with folders, records, notes, labels and recycled
// records into the running data server through the data middle layer, and prints what it
// made as one JSON object (UTF-8) on stdout:
//
//   {"user": NAME, "units": [{"guid", "name", "closed", "folders": [{"guid", "name",
//     "parent", "records": [{"guid", "title", "file"}]}], "bin": [{"guid", "title"}]}]}
//
//   host-vemolumio-seed [--user NAME] [--units N] [--closed N] [--folders N] [--depth D]
//                  [--records N] [--labels N] [--notes N] [--note-times DAYS] [--star N]
//                  [--files DIR] [--bin N] [--records-from FILE.jsonl] [--current]
//   host-vemolumio-seed [--user NAME] --unit UNITGUID --note LITGUID --annot-xml FILE
//   host-vemolumio-seed [--user NAME] --unit UNITGUID --literature LITGUID --full-text PATH
//   host-vemolumio-seed [--user NAME] --unit UNITGUID --folder FOLDER (--add-title TITLE | --remove LITGUID)
//
// Every unit ("单元1", "单元2", ...) gets --folders folders ("文献夹1", ...) in chains of
// --depth levels: folder i lies at level i mod D, below folder i-1 (the unit at level 0);
// "parent" is "" for a folder at the unit's top. Every folder gets --records records. With
// --files, the files of DIR in name order are handed out to the records in turn, each copied
// into the unit's folder of the sync tree (the copy is the record's full text, "file"). Each
// unit gets --notes notes on its records in turn and --labels labels ("标签1", ...), label i
// on note i mod notes (one note is made when labels are asked for without notes). With
// --note-times the notes' change times go back from now (the platform's clock) over DAYS days,
// note n DAYS * n / notes days and n seconds back, each made five days before its change;
// with --star every Nth note (the Nth, the 2Nth, ...) is starred. Then the
// first --bin records of each unit are deleted to the recycle bin: they leave their folder's
// "records" and are listed under the unit's "bin". The last --closed units are closed.
// --records-from files one more record per line of FILE.jsonl in the first folder of the
// first unit, after the others: a JSON object whose keys are the element names of the citation
// XML the word processor's add-in writes ("Title", "Authors", "Year", "Media", "DOI", "Style",
// "Language", "Volume", "Issue", "PageScope", "Press", "Place", ...; another key is refused);
// every record in the JSON carries its "doi" as well. --current stores the user as the
// current one that the other processes read ("SyncroName"), as the main program does after a
// login.
//
// The second form adds one note to the record LITGUID of the unit, with the annotation XML
// of FILE (UTF-8) as its text and the id of the XML's first `Item` as its annotation id, as
// another client of the data server would (a client of the Word add-in's kind, so that the
// running program's client still gets the notices); it prints {"note": GUID}. The third form
// gives the record LITGUID the full-text path PATH, as such a client too, and prints where
// the data server files it ({"path": PATH}). The fourth form, as such a client too, files a
// new record of the title in the folder ({"record": GUID}) or takes the record out of it.
//
// One change at a time, as such a client too (each one request; what they print, a line
// each, replaces the JSON; several run in the order given):
//
//   --add-unit NAME                    a unit (prints its GUID)
//   --rename-unit UNIT NAME            the unit's name
//   --add-folder UNIT PARENT NAME      a folder; PARENT "" for the unit's top (prints its GUID)
//   --rename-folder UNIT FOLDER NAME   the folder's name
//   --delete-folder UNIT FOLDER        the folder with its content, to the recycle bin
//   --add-label UNIT NAME              a note of the unit carrying the label (prints its GUID)
//   --add-note UNIT LITGUID TEXT       a note on the record, titled TEXT (prints its GUID)
//   --delete-note UNIT NOTE            the note, to the note bin
//   --delete-unit UNIT                 the unit, to the unit bin
//   --restore-item UNIT ITEM           a bin item (link key or folder GUID) back to its place
//   --purge-item UNIT ITEM             a bin item deleted for good
//   --retitle UNIT LITGUID TITLE       the record's title
//   --retitle-note UNIT NOTE TITLE     the note's title
//   --star-note UNIT NOTE 0|1          the note's star
//   --label-note UNIT NOTE LABEL       a label on the note
//   --unlabel-note UNIT NOTE LABEL     the label off the note
//   --restore-note UNIT NOTE           the note out of the note bin
//
// Exit 0 when everything was written; 2 with the reason on stderr when the data server
// cannot be reached; 3 when a write failed (what was written so far is not printed);
// 1 on bad arguments.

#include <json/json.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "Common/Console/ResultOutput.h"
#include "Common/Settings/SettingsStore.h"
#include "Header/Records/CitationElements.h"
#include "Header/Switchboard/ISwitchboard.h"
#include "Platform/System/Time.h"
#include "Platform/Text/Unicode.h"
#include "Platform/Xml/XmlDom.h"

namespace {

std::wstring W(const std::string& s) { return vemo::text::Utf8ToWide(s); }
std::string U(const std::wstring& s) { return vemo::text::WideToUtf8(s); }

struct SOptions {
    std::string user = "test";
    int units = 1, closed = 0, folders = 1, depth = 1, records = 0, labels = 0, notes = 0, bin = 0, noteDays = 0, star = 0;
    std::string files, recordsFrom;
    bool current = false;
    std::string unit, note, annotXml, literature, fullText, markPos, folder, addTitle, remove;
};

// What --help prints, and a usage error on standard error.
const char kUsage[] =
    "usage: host-vemolumio-seed [--user NAME] [--units N] [--closed N] [--folders N] [--depth D] [--records N]\n"
    "                      [--labels N] [--notes N] [--note-times DAYS] [--star N] [--files DIR] [--bin N]\n"
    "                      [--records-from FILE.jsonl] [--current]\n"
    "       host-vemolumio-seed [--user NAME] --unit GUID --literature LITGUID --full-text PATH\n"
    "       host-vemolumio-seed [--user NAME] --unit GUID --literature LITGUID --mark-pos FILE\n"
    "       host-vemolumio-seed [--user NAME] --unit GUID --note LITGUID --annot-xml FILE\n"
    "       host-vemolumio-seed [--user NAME] --unit GUID --folder FOLDER (--add-title TITLE | --remove LITGUID)\n"
    "       host-vemolumio-seed [--user NAME] {--add-unit NAME | --rename-unit UNIT NAME | --add-folder UNIT PARENT NAME |\n"
    "                      --rename-folder UNIT FOLDER NAME | --delete-folder UNIT FOLDER | --delete-unit UNIT |\n"
    "                      --restore-item UNIT ITEM | --purge-item UNIT ITEM | --retitle UNIT LITGUID TITLE |\n"
    "                      --add-label UNIT NAME | --add-note UNIT LITGUID TEXT | --delete-note UNIT NOTE |\n"
    "                      --retitle-note UNIT NOTE TITLE | --star-note UNIT NOTE 0|1 | --label-note UNIT NOTE LABEL |\n"
    "                      --unlabel-note UNIT NOTE LABEL | --restore-note UNIT NOTE}...\n";

int Usage() {
    std::fputs(kUsage, stderr);
    return 1;
}

bool ParseCount(const char* text, int& out) {
    char* end = nullptr;
    const long v = std::strtol(text, &end, 10);
    if (!end || *end || v < 0 || v > 1000000) return false;
    out = static_cast<int>(v);
    return true;
}

// A write that failed: the request and the data server's text, then exit 3.
struct SFailed {
    std::string what;
};
void Check(ISwitchboard& sb, int result, const std::string& what) {
    if (result != 0) throw SFailed{what + ": " + U(sb.GetErrorText(static_cast<uint32_t>(result)))};
}

// One change: its option and its values.
struct SChange {
    std::string what;
    std::vector<std::wstring> v;
};
constexpr std::pair<const char*, int> kChanges[] = {
    {"--add-unit", 1},    {"--rename-unit", 2}, {"--add-folder", 3}, {"--rename-folder", 3},
    {"--delete-folder", 2}, {"--add-label", 2}, {"--add-note", 3},   {"--delete-note", 2},
    {"--delete-unit", 1},   {"--restore-item", 2}, {"--purge-item", 2}, {"--retitle", 3},
    {"--retitle-note", 3},  {"--star-note", 3},    {"--label-note", 3}, {"--unlabel-note", 3},
    {"--restore-note", 2},
};

// A new record id (32 upper-case hexadecimal digits): notes are stored under the id their
// writer gives them.
std::wstring NewId() {
    static std::mt19937_64 rng{std::random_device{}()};
    static const wchar_t kHex[] = L"0123456789ABCDEF";
    std::wstring id;
    for (int i = 0; i < 32; ++i) id += kHex[rng() % 16];
    return id;
}

// Runs one change; the line it prints goes to `out`.
void RunChange(ISwitchboard& sb, const std::wstring& user, const SChange& c, std::string& out) {
    const auto& v = c.v;
    if (c.what == "--add-unit") {
        auto vun = std::make_shared<SVunInfo>();
        vun->sVunName = v[0];
        Check(sb, sb.AddVun(vun, user, 0, 1), "unit");
        out += U(vun->sVunGuid) + "\n";
    } else if (c.what == "--rename-unit") {
        auto vun = std::make_shared<SVunInfo>();
        vun->sVunGuid = v[0];
        vun->sVunName = v[1];
        vun->nMask = 6;
        Check(sb, sb.UpdateVun(vun, user), "rename unit");
    } else if (c.what == "--add-folder") {
        auto folder = std::make_shared<SLiteratureFolder>();
        folder->sCategoryName = v[2];
        folder->sVunGuid = v[0];
        folder->sParentGuid = v[1].empty() ? v[0] : v[1];
        Check(sb, sb.AddCategory(folder, v[0], user, 1), "folder");
        out += U(folder->sCategoryGuid) + "\n";
    } else if (c.what == "--rename-folder") {
        std::shared_ptr<SLiteratureFolder> folder;
        Check(sb, sb.GetCategoryInfo(folder, v[0], user, v[1], -1), "folder");
        folder->sCategoryName = v[2];
        folder->nMask = -1;
        Check(sb, sb.UpdateCategory(folder, v[0], user), "rename folder");
    } else if (c.what == "--delete-folder") {
        Check(sb, sb.DeleteCategoryByGuid(v[1], v[0], user, 1), "delete folder");
    } else if (c.what == "--add-label" || c.what == "--add-note") {
        auto note = std::make_shared<SNoteInfo>();
        note->sVunGuid = v[0];
        note->sNoteGuid = NewId();
        std::vector<std::wstring> labels;
        if (c.what == "--add-label") {
            note->sTitle = v[1];
            labels.push_back(v[1]);
        } else {
            note->sLiterGuid = v[1];
            note->sTitle = v[2];
        }
        Check(sb, sb.AddNote(note, labels, v[0], user, 1), "note");
        out += U(note->sNoteGuid) + "\n";
    } else if (c.what == "--delete-note") {
        Check(sb, sb.DelNote(v[1], v[0], user, 0), "delete note");
    } else if (c.what == "--delete-unit") {
        Check(sb, sb.DeleteOpenedVun(v[0], user), "delete unit");
    } else if (c.what == "--restore-item") {
        Check(sb, sb.RestoreRecycleItem(v[1], v[0], user), "restore item");
    } else if (c.what == "--purge-item") {
        Check(sb, sb.DeleteRecycleItem(v[1], v[0], user), "purge item");
    } else if (c.what == "--retitle") {
        auto rec = std::make_shared<SLiteratureInfo>();
        rec->sLiterGuid = v[1];
        rec->sVunGuid = v[0];
        rec->sTitle = v[2];
        rec->nMask = 1 << 1;
        rec->nMask2 = 0;
        Check(sb, sb.UpdateLiteratureInfo(rec, v[0], user, L""), "retitle");
    } else if (c.what == "--retitle-note" || c.what == "--star-note") {
        std::shared_ptr<SNoteInfo> note;
        Check(sb, sb.GetNoteInfo(note, v[0], user, v[1], 0, -1), "note");
        if (c.what == "--retitle-note") note->sTitle = v[2];
        else note->nImportance = v[2] == L"1" ? 1 : 0;
        Check(sb, sb.UpdateNote(note, v[0], user, 0), "update note");
    } else if (c.what == "--label-note") {
        Check(sb, sb.AddLabel(v[2], v[1], v[0], user), "label");
    } else if (c.what == "--unlabel-note") {
        Check(sb, sb.DeleteLabel(v[2], v[1], v[0], user), "unlabel");
    } else if (c.what == "--restore-note") {
        Check(sb, sb.RestoreRecycleNoteInfo(v[1], v[0], user), "restore note");
    }
}

// "YYYY-MM-DD HH:MM:SS" of a local time `ms` milliseconds after 1970.
std::wstring LocalText(int64_t ms) {
    const SYSTEMTIME t = vemo::platform::LocalTimeFromUnixMs(ms);
    wchar_t buffer[32];
    std::swprintf(buffer, 32, L"%04d-%02d-%02d %02d:%02d:%02d", t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute,
                  t.wSecond);
    return buffer;
}

std::vector<std::filesystem::path> FilesOf(const std::string& dir) {
    std::vector<std::filesystem::path> files;
    if (dir.empty()) return files;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(dir, ec))
        if (e.is_regular_file(ec)) files.push_back(e.path());
    std::sort(files.begin(), files.end());
    return files;
}

// The records of a JSON-lines file, each object's keys the citation XML's element names;
// false with the reason for a line that is not such an object.
bool ReadRecordLines(const std::string& path, RecordList<SLiteratureInfo>& out, std::string& why) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        why = "cannot read " + path;
        return false;
    }
    Json::CharReaderBuilder builder;
    const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    int n = 0;
    for (std::string line; std::getline(in, line);) {
        ++n;
        if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
        Json::Value v;
        std::string error;
        if (!reader->parse(line.data(), line.data() + line.size(), &v, &error) || !v.isObject()) {
            why = path + ":" + std::to_string(n) + ": not a JSON object";
            return false;
        }
        auto rec = std::make_shared<SLiteratureInfo>();
        for (const std::string& key : v.getMemberNames()) {
            const SCitationElement* element = nullptr;
            for (const SCitationElement& e : kCitationElements)
                if (key == e.name) element = &e;
            if (!element || !v[key].isString()) {
                why = path + ":" + std::to_string(n) + ": \"" + key + "\" is not a text of the citation XML's elements";
                return false;
            }
            (*rec).*(element->member) = W(v[key].asString());
        }
        out.push_back(rec);
    }
    return true;
}

Json::Value SeedUnit(ISwitchboard& sb, const SOptions& o, const std::wstring& user, int index,
                     const std::vector<std::filesystem::path>& files, size_t& nextFile,
                     RecordList<SLiteratureInfo>& fromFile) {
    auto vun = std::make_shared<SVunInfo>();
    vun->sVunName = L"单元" + std::to_wstring(index + 1);
    Check(sb, sb.AddVun(vun, user, 0, 0), "unit " + U(vun->sVunName));
    const std::wstring v = vun->sVunGuid;
    Json::Value unit;
    unit["guid"] = U(v);
    unit["name"] = U(vun->sVunName);
    unit["folders"] = Json::Value(Json::arrayValue);
    unit["bin"] = Json::Value(Json::arrayValue);

    std::vector<std::wstring> recordGuids, recordTitles, recordFolders;
    std::wstring previous;
    const int depth = std::max(1, o.depth);
    for (int f = 0; f < o.folders; ++f) {
        auto folder = std::make_shared<SLiteratureFolder>();
        folder->sCategoryName = L"文献夹" + std::to_wstring(f + 1);
        folder->sVunGuid = v;
        folder->sParentGuid = f % depth == 0 ? v : previous;
        Check(sb, sb.AddCategory(folder, v, user, 0), "folder " + U(folder->sCategoryName));
        previous = folder->sCategoryGuid;
        Json::Value fj;
        fj["guid"] = U(folder->sCategoryGuid);
        fj["name"] = U(folder->sCategoryName);
        fj["parent"] = folder->sParentGuid == v ? "" : U(folder->sParentGuid);
        fj["records"] = Json::Value(Json::arrayValue);
        // The first folder of the first unit also files the records of --records-from.
        const bool takesFile = index == 0 && f == 0 && !fromFile.empty();
        if (o.records > 0 || takesFile) {
            RecordList<SLiteratureInfo> batch;
            for (int r = 0; r < o.records; ++r) {
                auto rec = std::make_shared<SLiteratureInfo>();
                rec->sTitle = L"记录" + std::to_wstring(index + 1) + L"-" + std::to_wstring(f + 1) + L"-" +
                              std::to_wstring(r + 1);
                batch.push_back(rec);
            }
            if (takesFile) batch.insert(batch.end(), fromFile.begin(), fromFile.end());
            Check(sb, sb.AddMultiLiterature(batch, v, user, folder->sCategoryGuid, 0), "records");
            for (const auto& rec : batch) {
                if (!rec) continue;
                if (!files.empty()) {
                    // As a full text is attached: copied into the sync tree, then the path alone stored.
                    std::wstring copy;
                    Check(sb, sb.CopyFileToSycPath(copy, files[nextFile++ % files.size()].wstring(), user, v),
                          "full-text copy");
                    auto path = std::make_shared<SLiteratureInfo>();
                    path->sLiterGuid = rec->sLiterGuid;
                    path->sVunGuid = v;
                    path->sPath = copy;
                    path->nMask = 512;
                    path->nMask2 = 0;
                    Check(sb, sb.UpdateLiteratureInfo(path, v, user, folder->sCategoryGuid), "full-text path");
                    rec->sPath = copy;
                }
                Json::Value rj;
                rj["guid"] = U(rec->sLiterGuid);
                rj["title"] = U(rec->sTitle);
                rj["doi"] = U(rec->sDOI);
                rj["file"] = U(rec->sPath);
                fj["records"].append(rj);
                recordGuids.push_back(rec->sLiterGuid);
                recordTitles.push_back(rec->sTitle);
                recordFolders.push_back(folder->sCategoryGuid);
            }
        }
        unit["folders"].append(fj);
    }

    const int notes = std::max(o.notes, o.labels > 0 ? 1 : 0);
    const int64_t now = vemo::platform::UnixTimeMs();
    for (int n = 0; n < notes; ++n) {
        auto note = std::make_shared<SNoteInfo>();
        note->sVunGuid = v;
        note->sTitle = L"笔记" + std::to_wstring(n + 1);
        if (!recordGuids.empty()) note->sLiterGuid = recordGuids[static_cast<size_t>(n) % recordGuids.size()];
        std::vector<std::wstring> labels;
        for (int l = n; l < o.labels; l += notes) labels.push_back(L"标签" + std::to_wstring(l + 1));
        if (o.noteDays > 0) {
            const int64_t changed = now - (int64_t{o.noteDays} * n / notes) * 86400000 - int64_t{n} * 1000;
            note->sModifyTime = LocalText(changed);
            note->sCreateTime = LocalText(changed - int64_t{5} * 86400000);
        }
        if (o.star > 0 && (n + 1) % o.star == 0) note->nImportance = 1;
        Check(sb, sb.AddNote(note, labels, v, user, 0), "note");
    }

    const size_t binned = std::min(recordGuids.size(), static_cast<size_t>(o.bin));
    for (size_t i = 0; i < binned; ++i) {
        Check(sb, sb.DeleteLiterature(recordGuids[i], v, user, recordFolders[i], 1), "recycle");
        Json::Value bj;
        bj["guid"] = U(recordGuids[i]);
        bj["title"] = U(recordTitles[i]);
        unit["bin"].append(bj);
        for (auto& fj : unit["folders"]) {
            Json::Value kept(Json::arrayValue);
            for (const auto& rj : fj["records"])
                if (rj["guid"].asString() != U(recordGuids[i])) kept.append(rj);
            fj["records"] = kept;
        }
    }
    unit["closed"] = false;
    return unit;
}

// One line of the result on standard output.
void Result(const std::string& line) { vemo::console::ResultLine(line.c_str()); }

// Runs `write` with a client of its own kind (the Word add-in's), so that the data server's
// notices still reach the client of the program that is running; what the middle layer prints
// goes to standard error. 2 when the data server cannot be reached, else what `write` gives.
template <typename Write>
int AsAnotherClient(Write write) {
    vemo::console::ResultOutput();
    ISwitchboard::Initialize(2);
    ISwitchboard& sb = ISwitchboard::Instance();
    int status = 0;
    if (const int r = sb.TestConnect(); r != 0) {
        std::fprintf(stderr, "host-vemolumio-seed: the data server cannot be reached (%s)\n",
                     U(sb.GetErrorText(static_cast<uint32_t>(r))).c_str());
        status = 2;
    } else {
        status = write(sb);
    }
    ISwitchboard::Uninitialize();
    return status;
}

int SetFullTextPath(const SOptions& o) {
    const std::wstring unit = W(o.unit), user = W(o.user), guid = W(o.literature);
    std::wstring filed;
    const int status = AsAnotherClient([&](ISwitchboard& sb) {
        std::shared_ptr<SLiteratureInfo> record;
        if (const int r = sb.GetLiteratureInfo(record, unit, user, guid, -1, -1); r != 0 || !record) {
            std::fprintf(stderr, "host-vemolumio-seed: no such record (%s)\n", U(sb.GetErrorText(static_cast<uint32_t>(r))).c_str());
            return 3;
        }
        record->sPath = W(o.fullText);
        if (const int r = sb.UpdateLiteratureInfo(record, unit, user, L""); r != 0) {
            std::fprintf(stderr, "host-vemolumio-seed: path failed (%s)\n", U(sb.GetErrorText(static_cast<uint32_t>(r))).c_str());
            return 3;
        }
        std::shared_ptr<SLiteratureInfo> stored;
        if (sb.GetLiteratureInfo(stored, unit, user, guid, 512, 0) == 0 && stored) filed = stored->sPath;
        return 0;
    });
    if (status == 0) {
        Json::Value out;
        out["path"] = U(filed);
        Json::StreamWriterBuilder w;
        w["indentation"] = "";
        w["emitUTF8"] = true;
        Result(Json::writeString(w, out));
    }
    return status;
}

// Another client stores the file's text (UTF-8) as the reading information's annotation
// items (`mark_pos`), as an older client kept them.
int SetMarkPos(const SOptions& o) {
    std::ifstream in(o.markPos, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "host-vemolumio-seed: cannot read %s\n", o.markPos.c_str());
        return 1;
    }
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return AsAnotherClient([&](ISwitchboard& sb) {
        auto relate = std::make_shared<SLiteratureRelate>();
        relate->sLiterGuid = W(o.literature);
        relate->sMarkPos = W(text);
        relate->nMask = 0x20;
        if (const int r = sb.UpdateLiteratureAppendix(relate, W(o.unit), W(o.user), L"", 1); r != 0) {
            std::fprintf(stderr, "host-vemolumio-seed: mark_pos failed (%s)\n", U(sb.GetErrorText(static_cast<uint32_t>(r))).c_str());
            return 3;
        }
        return 0;
    });
}

// Another client files a new record of the title in the folder (printing {"record": GUID}),
// or takes the record out of the folder.
int ChangeFolder(const SOptions& o) {
    const std::wstring unit = W(o.unit), user = W(o.user), folder = W(o.folder);
    std::wstring guid;
    const int status = AsAnotherClient([&](ISwitchboard& sb) {
        int r = 0;
        if (!o.addTitle.empty()) {
            auto record = std::make_shared<SLiteratureInfo>();
            record->sTitle = W(o.addTitle);
            r = sb.AddLiterature(record, unit, user, folder, 0, 1);
            guid = record->sLiterGuid;
        } else {
            r = sb.DeleteLiterature(W(o.remove), unit, user, folder, 0);
        }
        if (r != 0) {
            std::fprintf(stderr, "host-vemolumio-seed: folder change failed (%s)\n", U(sb.GetErrorText(static_cast<uint32_t>(r))).c_str());
            return 3;
        }
        return 0;
    });
    if (status == 0 && !guid.empty()) Result("{\"record\": \"" + U(guid) + "\"}");
    return status;
}

int AddAnnotationNote(const SOptions& o) {
    std::ifstream in(o.annotXml, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "host-vemolumio-seed: cannot read %s\n", o.annotXml.c_str());
        return 1;
    }
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto note = std::make_shared<SNoteInfo>();
    note->sVunGuid = W(o.unit);
    note->sNoteGuid = NewId();
    note->sLiterGuid = W(o.note);
    note->sUserId = W(o.user);
    note->sComments = W(bytes);
    note->sTitle = L"标注";
    IXMLDOMDocumentPtr doc = CreateDOMDocument();
    if (doc->loadXML(note->sComments) == VARIANT_TRUE)
        if (IXMLDOMNodePtr item = doc->selectSingleNode(L"//Item")) note->sPosID = item->getAttribute(L"id");
    int status = AsAnotherClient([&](ISwitchboard& sb) {
        if (const int r = sb.AddNote(note, {}, note->sVunGuid, note->sUserId, 1); r != 0) {
            std::fprintf(stderr, "host-vemolumio-seed: note failed (%s)\n", U(sb.GetErrorText(static_cast<uint32_t>(r))).c_str());
            return 3;
        }
        return 0;
    });
    if (status == 0) Result("{\"note\": \"" + U(note->sNoteGuid) + "\"}");
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    SOptions o;
    std::vector<SChange> changes;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        int values = -1;
        for (const auto& [name, n] : kChanges)
            if (a == name) values = n;
        if (a == "--current") {
            o.current = true;
            continue;
        }
        if (values > 0) {
            if (i + values >= argc) return Usage();
            SChange c{a, {}};
            for (int k = 0; k < values; ++k) c.v.push_back(W(argv[++i]));
            changes.push_back(std::move(c));
            continue;
        }
        if (i + 1 >= argc) return Usage();
        const char* value = argv[++i];
        bool ok = true;
        if (a == "--user") o.user = value;
        else if (a == "--files") o.files = value;
        else if (a == "--units") ok = ParseCount(value, o.units);
        else if (a == "--closed") ok = ParseCount(value, o.closed);
        else if (a == "--folders") ok = ParseCount(value, o.folders);
        else if (a == "--depth") ok = ParseCount(value, o.depth);
        else if (a == "--records") ok = ParseCount(value, o.records);
        else if (a == "--labels") ok = ParseCount(value, o.labels);
        else if (a == "--notes") ok = ParseCount(value, o.notes);
        else if (a == "--bin") ok = ParseCount(value, o.bin);
        else if (a == "--note-times") ok = ParseCount(value, o.noteDays);
        else if (a == "--star") ok = ParseCount(value, o.star);
        else if (a == "--unit") o.unit = value;
        else if (a == "--note") o.note = value;
        else if (a == "--annot-xml") o.annotXml = value;
        else if (a == "--literature") o.literature = value;
        else if (a == "--folder") o.folder = value;
        else if (a == "--add-title") o.addTitle = value;
        else if (a == "--remove") o.remove = value;
        else if (a == "--full-text") o.fullText = value;
        else if (a == "--mark-pos") o.markPos = value;
        else if (a == "--records-from") o.recordsFrom = value;
        else return Usage();
        if (!ok) return Usage();
    }
    if (o.user.empty() || o.closed > o.units) return Usage();
    if (!o.folder.empty() || !o.addTitle.empty() || !o.remove.empty()) {
        if (o.unit.empty() || o.folder.empty() || o.addTitle.empty() == o.remove.empty()) return Usage();
        return ChangeFolder(o);
    }
    if (!o.markPos.empty()) {
        if (o.unit.empty() || o.literature.empty() || !o.fullText.empty()) return Usage();
        return SetMarkPos(o);
    }
    if (!o.literature.empty() || !o.fullText.empty()) {
        if (o.unit.empty() || o.literature.empty() || o.fullText.empty()) return Usage();
        return SetFullTextPath(o);
    }
    if (!o.note.empty() || !o.annotXml.empty()) {
        if (o.unit.empty() || o.note.empty() || o.annotXml.empty()) return Usage();
        return AddAnnotationNote(o);
    }
    if (!changes.empty()) {
        std::string printed;
        const int status = AsAnotherClient([&](ISwitchboard& sb) {
            try {
                for (const SChange& c : changes) RunChange(sb, W(o.user), c, printed);
            } catch (const SFailed& f) {
                std::fprintf(stderr, "host-vemolumio-seed: %s\n", f.what.c_str());
                return 3;
            }
            return 0;
        });
        std::fputs(printed.c_str(), vemo::console::ResultOutput());
        return status;
    }
    const std::vector<std::filesystem::path> files = FilesOf(o.files);
    if (!o.files.empty() && files.empty()) {
        std::fprintf(stderr, "host-vemolumio-seed: no files in %s\n", o.files.c_str());
        return 1;
    }
    RecordList<SLiteratureInfo> fromFile;
    if (!o.recordsFrom.empty()) {
        std::string why;
        if (!ReadRecordLines(o.recordsFrom, fromFile, why)) {
            std::fprintf(stderr, "host-vemolumio-seed: %s\n", why.c_str());
            return 1;
        }
        if (o.units < 1 || o.folders < 1) return Usage();
    }

    // What the middle layer prints goes to standard error: standard output is the JSON alone.
    vemo::console::ResultOutput();
    ISwitchboard::Initialize(-1);
    ISwitchboard& sb = ISwitchboard::Instance();
    if (const int r = sb.TestConnect(); r != 0) {
        std::fprintf(stderr, "host-vemolumio-seed: the data server cannot be reached (%s)\n",
                     U(sb.GetErrorText(static_cast<uint32_t>(r))).c_str());
        ISwitchboard::Uninitialize();
        return 2;
    }
    const std::wstring user = W(o.user);
    Json::Value out;
    out["user"] = o.user;
    out["units"] = Json::Value(Json::arrayValue);
    int status = 0;
    try {
        size_t nextFile = 0;
        for (int u = 0; u < o.units; ++u) out["units"].append(SeedUnit(sb, o, user, u, files, nextFile, fromFile));
        for (int u = o.units - o.closed; u < o.units; ++u) {
            Json::Value& unit = out["units"][u];
            auto vun = std::make_shared<SVunInfo>();
            vun->sVunGuid = W(unit["guid"].asString());
            vun->sVunName = W(unit["name"].asString());
            vun->nIsClosed = 1;
            vun->nMask = 512;  // the closed flag only
            Check(sb, sb.UpdateVun(vun, user), "close " + unit["name"].asString());
            unit["closed"] = true;
        }
    } catch (const SFailed& f) {
        std::fprintf(stderr, "host-vemolumio-seed: %s\n", f.what.c_str());
        status = 3;
    }
    ISwitchboard::Uninitialize();
    // The seeded user is the one the other processes (the add-in among them) take as logged in.
    if (status == 0 && o.current) SetSyncroName(user);
    if (status == 0) {
        Json::StreamWriterBuilder w;
        w["indentation"] = "";
        w["emitUTF8"] = true;
        Result(Json::writeString(w, out));
    }
    return status;
}

// host-unitrefresh-probe: the unit updater's command line and unit-file work, one verb per run
// (docs/test-hosts.md).
#include <json/json.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <map>
#include <memory>
#include <string>

#include "Code/UnitRefresh/OldUnit.h"
#include "Code/UnitRefresh/VunDB.h"
#include "Common/Console/ResultOutput.h"
#include "Common/Log/CxLog.h"
#include "Common/Settings/SettingsStore.h"
#include "Common/UnitLayout/UnitCommand.h"
#include "Header/Switchboard/ISwitchboard.h"
#include "Platform/System/Time.h"
#include "Platform/Window/WindowFunctions.h"
#include "Platform/Text/Unicode.h"

using namespace vemo::unitrefresh;

namespace {

// Arguments in square brackets are optional. The others are required: a verb run without them
// prints this text and ends with status 2.
const char kUsage[] =
    "usage: host-unitrefresh-probe encode PATH\n"
    "       host-unitrefresh-probe decode TEXT\n"
    "       host-unitrefresh-probe prepare FILE [--user NAME] [--cancel-at TEXT] [--no-import] [--pace-ms N]\n"
    "       host-unitrefresh-probe load FILE\n"
    "       host-unitrefresh-probe make-old FILE --version N [--literature N]\n"
    "       host-unitrefresh-probe notices --user NAME --for-ms N\n"
    "       host-unitrefresh-probe dump-user --user NAME --unit-name TEXT\n";

// Results go here and diagnostics go to stderr, so a reader of the results never has to separate
// the two. main sets the final stream before a verb runs.
FILE* g_out = stdout;

std::wstring W(const char* s) { return vemo::text::Utf8ToWide(s); }
std::string U(const std::wstring& s) { return vemo::text::WideToUtf8(s); }

// Status 2 means the arguments were not understood; a verb that ran and failed returns 1.
int Usage() {
    std::fputs(kUsage, stderr);
    return 2;
}

void Print(const Json::Value& value) {
    static const std::unique_ptr<Json::StreamWriter> writer = [] {
        Json::StreamWriterBuilder builder;
        builder["indentation"] = "";
        builder["emitUTF8"] = true;
        return std::unique_ptr<Json::StreamWriter>(builder.newStreamWriter());
    }();
    std::ostringstream text;
    writer->write(value, &text);
    std::fprintf(g_out, "%s\n", text.str().c_str());
}

// Accepts 0 to 1000000 and leaves value untouched otherwise. The end pointer must reach the
// terminator, so "12x" is refused, and the first test refuses "". A number too large for long
// comes back from strtol as its limit and fails the range test.
bool Number(const char* text, int& value) {
    char* end = nullptr;
    const long n = std::strtol(text, &end, 10);
    if (!*text || *end || n < 0 || n > 1000000) return false;
    value = static_cast<int>(n);
    return true;
}

int MakeOld(int argc, char** argv) {
    int version = 0, literature = 0;
    for (int i = 3; i < argc; ++i) {
        const std::string arg = argv[i];
        // A missing or malformed number makes the condition false, so the argument drops through
        // to Usage. Number has already stored the value when ++i steps over it.
        if (arg == "--version" && i + 1 < argc && Number(argv[i + 1], version)) ++i;
        else if (arg == "--literature" && i + 1 < argc && Number(argv[i + 1], literature)) ++i;
        else return Usage();
    }
    // version is still 0 when --version was not given, so this test also makes that option
    // mandatory.
    if (version < 1 || version > 15) return Usage();
    std::string error;
    if (!WriteOldUnit(W(argv[2]), version, error, literature)) {
        std::fprintf(stderr, "the unit file was not written: %s\n", error.c_str());
        return 1;
    }
    return 0;
}

// Runs the updater on one file and prints its progress as "report POS RANGE TEXT" lines, followed
// by one "result" line. The exit status is 0 only for result 0, which the tests also expect of a
// cancelled run, so a cancellation shows in the reports and not in the status.
int Prepare(int argc, char** argv) {
    std::wstring user = GetSyncroName();
    std::wstring cancelAt;
    int paceMs = 10;
    bool import = true;
    for (int i = 3; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--user" && i + 1 < argc) user = W(argv[++i]);
        else if (arg == "--pace-ms" && i + 1 < argc && Number(argv[i + 1], paceMs)) ++i;
        else if (arg == "--cancel-at" && i + 1 < argc) cancelAt = W(argv[++i]);
        else if (arg == "--no-import") import = false;
        else return Usage();
    }
    // The flag is global and is the only way the callback below asks for a stop, so it starts
    // cleared.
    g_bCancelImport = 0;
    CVunDB vun;
    vun.SetPaceMs(paceMs);
    vun.SetImport(import);
    const uint32_t result = vun.Init(W(argv[2]), L"", user, [&](int pos, int range, const std::wstring& text) {
        std::fprintf(g_out, "report %d %d %s\n", pos, range, U(text).c_str());
        // The whole text must match, dots included: "升级学习单元数据到版本14..." does not match without its
        // three dots. The matching report is printed before the flag is set, so it is still part
        // of the output. The callback returns 1 either way.
        if (!cancelAt.empty() && text == cancelAt) g_bCancelImport = 1;
        return 1;
    });
    if (!vun.LastFailure().empty()) std::fprintf(stderr, "refused: %s: %s\n", argv[2], vun.LastFailure().c_str());
    std::fprintf(g_out, "result 0x%08X\n", result);
    return result == 0 ? 0 : 1;
}

int Load(const char* file) {
    CVunDB vun;
    std::string why;
    if (!vun.OpenPrepared(W(file), why)) {
        std::fprintf(stderr, "not a unit file: %s: %s\n", file, why.c_str());
        return 1;
    }
    // The single & evaluates all four calls, where && would stop at the first failure. Whatever
    // could be read is still printed, and a failure shows only in the exit status.
    const bool ok = vun.FillLiteratureFolder() & vun.FillLiteratureInfo() & vun.FillNoteInfo() &
                    vun.FillWebLiteratureInfo();
    for (const auto& [id, f] : vun.Folders()) {
        Json::Value v;
        v["kind"] = "folder";
        v["CategoryId"] = f->CategoryId;
        v["Name"] = U(f->Name);
        v["ParentID"] = f->ParentID;
        v["CategoryGuid"] = U(f->CategoryGuid);
        v["ParentGuid"] = U(f->ParentGuid);
        v["IsRemoved"] = f->IsRemoved;
        v["children"] = f->ChildCount;
        v["literature"] = f->LiteratureCount;
        Print(v);
    }
    for (const auto& [pkid, l] : vun.Literature()) {
        Json::Value v;
        v["kind"] = "literature";
        v["pkid"] = l->pkid;
        // Only columns with text are written, so a name absent from the line means an empty value.
        for (const std::string& column : LiteratureColumns())
            if (!l->Get(column).empty()) v[column] = U(l->Get(column));
        v["VersionInfo"] = l->VersionInfo;
        v["IsModify"] = l->IsModify;
        Print(v);
        std::shared_ptr<SPersonalLiteratureLiteraRelate> relate;
        // The reading state is a line of its own directly after its literature, and is left out
        // when there is none.
        if (vun.GetLiteratureRelate(relate, pkid)) {
            Json::Value r;
            r["kind"] = "relate";
            r["pkid"] = relate->pkid;
            r["ReadingProgress"] = relate->ReadingProgress;
            r["Locked"] = relate->Locked;
            r["LastReadPos"] = relate->LastReadPos;
            r["MarkPos"] = U(relate->MarkPos);
            r["Remark"] = U(relate->Remark);
            r["LastReadTime"] = U(relate->LastReadTime);
            r["IsRead"] = relate->IsRead;
            r["FileType"] = relate->FileType;
            r["LiterGuid"] = U(relate->LiterGuid);
            Print(r);
        }
    }
    for (const auto& [id, n] : vun.Notes()) {
        Json::Value v;
        v["kind"] = "note";
        v["ID"] = n->ID;
        v["TypeID"] = n->TypeID;
        v["Title"] = U(n->Title);
        v["Content"] = U(n->Content);
        v["LiterGuid"] = U(n->LiterGuid);
        v["PosID"] = U(n->PosID);
        v["NoteGuid"] = U(n->NoteGuid);
        v["IsPublic"] = n->IsPublic;
        v["recycled"] = n->recycled;
        Print(v);
        std::vector<std::wstring> labels;
        // Labels are looked up by the note's PosID, and each becomes a separate line after the
        // note.
        if (vun.GetLabelInfoByNote(labels, n->PosID))
            for (const std::wstring& label : labels) {
                Json::Value l;
                l["kind"] = "label";
                l["PosID"] = U(n->PosID);
                l["LabelText"] = U(label);
                Print(l);
            }
    }
    for (const auto& [pkid, w] : vun.WebPages()) {
        Json::Value v;
        v["kind"] = "webpage";
        v["pkid"] = w->pkid;
        v["Title"] = U(w->Title);
        v["Author"] = U(w->Author);
        v["Link"] = U(w->Link);
        v["FilePath"] = U(w->FilePath);
        v["CreateTime"] = U(w->CreateTime);
        v["LastReadTime"] = U(w->LastReadTime);
        Print(v);
    }
    // The folders count the loader's root record (CategoryId 0) with the file's own.
    std::fprintf(g_out, "loaded folders %zu literature %zu notes %zu webpages %zu\n",
                 vun.Folders().size(), vun.Literature().size(), vun.Notes().size(),
                 vun.WebPages().size());
    return ok ? 0 : 1;
}

// The options of a verb: "--name value" pairs, each name once.
bool Options(int argc, char** argv, int from, std::map<std::string, std::string>& out,
             std::initializer_list<const char*> names) {
    // Names and values are taken in twos, so a name at the end without a value fails on i + 1 >=
    // argc. The value itself is not examined: in "--user --for-ms" the second word is the user's
    // name.
    for (int i = from; i < argc; i += 2) {
        const std::string name = argv[i];
        bool known = false;
        for (const char* n : names) known = known || name == std::string("--") + n;
        // emplace reports false for a key already present, which is how "--user a --user b" is
        // refused. substr(2) drops the dashes, so callers look up "user".
        if (!known || i + 1 >= argc || !out.emplace(name.substr(2), argv[i + 1]).second) return false;
    }
    // Every listed name is required, so callers can read each one from the map without testing for
    // it.
    for (const char* n : names)
        if (!out.count(n)) return false;
    return true;
}

// Prints the data notices this process's data middle layer receives, one "notice CODE" a line.
class NoticePrinter : public IZyDataNotice {
public:
    void OnAddVunNotice(std::shared_ptr<SVunInfo>, int) override { Line(10147); }
    void OnVunChangedNotice(Text, Text) override { Line(10156); }
    void OnAddCategoryNotice(std::shared_ptr<SLiteratureFolder>) override { Line(10157); }
    void OnUpdateLiteratureAppendixNotice(std::shared_ptr<SLiteratureRelate>) override { Line(10161); }
    void OnAddLiteratureNotice(std::shared_ptr<SLiteratureInfo>, Text, Text) override { Line(10166); }
    void OnAddNoteNotice(std::shared_ptr<SNoteInfo>, Texts, Text, Text) override { Line(10175); }
    void OnDeleteVunNotice(Text, Text) override { Line(10153); }

private:
    // Flushed line by line because output to a pipe is otherwise held back in a buffer, and a
    // reader would see the notices only when the process ends.
    static void Line(int code) {
        std::fprintf(g_out, "notice %d\n", code);
        std::fflush(g_out);
    }
};

int Notices(int argc, char** argv) {
    std::map<std::string, std::string> o;
    int ms = 0;
    if (!Options(argc, argv, 2, o, {"user", "for-ms"}) || !Number(o["for-ms"].c_str(), ms)) return Usage();
    ISwitchboard::Initialize(-1);
    NoticePrinter printer;
    ISwitchboard& sb = ISwitchboard::Instance();
    // Attached before the request below, so a notice that follows the registration at once already
    // finds its receiver. The printer lives on this stack frame and must be detached before the
    // function returns.
    sb.AttachDataNotice(&printer);
    // A request registers this process with the data server, which then sends it the notices.
    RecordList<SVunInfo> units;
    const int rc = sb.GetAllVun(units, W(o["user"].c_str()), -1);
    // Tells a waiting reader that the request has been answered. After "no" the loop still runs
    // its full time, and the status is then 1.
    std::fprintf(g_out, "listening %s\n", rc == 0 ? "yes" : "no");
    std::fflush(g_out);
    const DWORD end = GetTickCount() + static_cast<DWORD>(ms);
    // The signed difference stays right when the tick count wraps: with end 0x10 and now
    // 0xFFFFFFF0 it gives 32 ms left, where end > now would already be false. Number's limit of
    // 1000000 keeps the span far below the signed range.
    for (DWORD now = GetTickCount(); static_cast<int32_t>(end - now) > 0; now = GetTickCount()) {
        // The queue is emptied before each wait, because the wait wakes for new input and not for
        // messages already seen in the queue.
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
        MsgWaitForMultipleObjects(0, nullptr, FALSE, end - now, QS_ALLINPUT);
    }
    sb.DetachDataNotice(&printer);
    ISwitchboard::Uninitialize();
    return rc == 0 ? 0 : 1;
}

// Prints a folder, then its literature, then its subfolders by recursion, which ends at a folder
// without children. Literature filed in two folders appears under both. A request that fails
// leaves out its part of the tree and does not change the exit status.
void DumpFolders(ISwitchboard& sb, const std::wstring& user, const std::wstring& vun, const std::wstring& parent) {
    RecordList<SLiteratureFolder> folders;
    if (sb.GetLiteratureFolder(folders, vun, user, parent, -1) != 0) return;
    for (const auto& f : folders) {
        Json::Value v;
        v["kind"] = "folder";
        v["name"] = U(f->sCategoryName);
        v["guid"] = U(f->sCategoryGuid);
        v["parent"] = U(f->sParentGuid);
        Print(v);
        RecordList<SLiteratureInfo> records;
        if (sb.GetLiteratureOfCategory(records, vun, user, f->sCategoryGuid, -1, -1) == 0)
            for (const auto& r : records) {
                Json::Value l;
                l["kind"] = "literature";
                l["folder"] = U(f->sCategoryName);
                l["guid"] = U(r->sLiterGuid);
                l["title"] = U(r->sTitle);
                l["path"] = U(r->sPath);
                l["importance"] = U(r->sImportant);
                std::shared_ptr<SLiteratureRelate> state;
                // remark, read and markpos appear only when a reading state was returned; the call
                // can succeed with a null pointer, hence the second test.
                if (sb.GetLiteratureAppendix(state, vun, user, r->sLiterGuid, -1) == 0 && state) {
                    l["remark"] = U(state->sRemark);
                    l["read"] = state->nIsRead;
                    l["markpos"] = U(state->sMarkPos);
                }
                Print(l);
            }
        DumpFolders(sb, user, vun, f->sCategoryGuid);
    }
}

// Unit names need not be unique: every unit with the given name is dumped and counted. If none
// matches, the output is "units 0", and the status still depends only on the request for the unit
// list.
int DumpUser(int argc, char** argv) {
    std::map<std::string, std::string> o;
    if (!Options(argc, argv, 2, o, {"user", "unit-name"})) return Usage();
    const std::wstring user = W(o["user"].c_str()), name = W(o["unit-name"].c_str());
    ISwitchboard::Initialize(-1);
    ISwitchboard& sb = ISwitchboard::Instance();
    RecordList<SVunInfo> units;
    int rc = sb.GetAllVun(units, user, -1);
    int found = 0;
    for (const auto& u : units) {
        if (u->sVunName != name) continue;
        ++found;
        Json::Value v;
        v["kind"] = "unit";
        v["name"] = U(u->sVunName);
        v["guid"] = U(u->sVunGuid);
        Print(v);
        // The unit's own GUID serves as the parent of its top-level folders, so it is passed
        // twice.
        DumpFolders(sb, user, u->sVunGuid, u->sVunGuid);
        RecordList<SNoteInfo> notes;
        // The bounds run from 1900 to 9999 so that the time filter takes in every note with an
        // ordinary date.
        if (sb.GetNoteInfoByTime(notes, u->sVunGuid, user, L"1900-01-01 00:00:00", L"9999-12-31 23:59:59", -1) == 0)
            for (const auto& n : notes) {
                Json::Value j;
                j["kind"] = "note";
                j["posid"] = U(n->sPosID);
                j["title"] = U(n->sTitle);
                j["literature"] = U(n->sLiterGuid);
                j["comments"] = U(n->sComments);
                RecordList<SLabelInfo> labels;
                // Created as an array so that a note without labels prints [] and not null.
                Json::Value texts(Json::arrayValue);
                if (!n->sNoteGuid.empty() && sb.GetLabelInfoByNote(labels, u->sVunGuid, user, n->sNoteGuid, -1) == 0)
                    for (const auto& l : labels) texts.append(U(l->sLabelText));
                j["labels"] = texts;
                Print(j);
            }
    }
    std::fprintf(g_out, "units %d\n", found);
    ISwitchboard::Uninitialize();
    return rc == 0 ? 0 : 1;
}

int Run(int argc, char** argv) {
    // Each verb needs at least one argument after it, and this test lets Prepare and MakeOld read
    // argv[2] unchecked. Their options start at index 3, after the file; those of notices and
    // dump-user start at 2.
    if (argc < 3) return Usage();
    const std::string verb = argv[1];
    if (verb == "encode" && argc == 3) {
        std::fprintf(g_out, "%s\n", U(UnitImportCommand(W(argv[2]))).c_str());
        return 0;
    }
    if (verb == "decode" && argc == 3) {
        // The text as the program gets it: bytes that are not UTF-8 stay unreadable.
        std::wstring line;
        // Each byte becomes one character from 0 to 255, so 文 (E6 96 87) arrives as three
        // characters. Without the unsigned cast, a signed char would extend E6 to a value far
        // above 255.
        for (const char* p = argv[2]; *p; ++p) line.push_back(static_cast<unsigned char>(*p));
        const auto path = ReadUnitImportCommand(line);
        // Text that yields no path is an ordinary answer here, so the status is 0 in both cases.
        if (path) std::fprintf(g_out, "path %s\n", U(*path).c_str());
        else std::fprintf(g_out, "no-element\n");
        return 0;
    }
    if (verb == "prepare") return Prepare(argc, argv);
    if (verb == "load" && argc == 3) return Load(argv[2]);
    if (verb == "make-old") return MakeOld(argc, argv);
    if (verb == "notices") return Notices(argc, argv);
    if (verb == "dump-user") return DumpUser(argc, argv);
    return Usage();
}

}  // namespace

int main(int argc, char** argv) {
    g_out = vemo::console::ResultOutput();
    const int status = Run(argc, argv);
    // Runs after every verb, failed ones included, so the log is written out before the process
    // ends and can be read by whoever started it.
    CxLog::Instance().Flush();
    return status;
}

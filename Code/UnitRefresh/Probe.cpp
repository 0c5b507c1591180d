// unitrefresh-probe: the unit updater's command line and unit-file work, one verb per run
// (docs/tools.md).
#include <json/json.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <memory>
#include <string>

#include "Code/UnitRefresh/OldUnit.h"
#include "Code/UnitRefresh/VunDB.h"
#include "Common/Console/ResultOutput.h"
#include "Common/Log/CxLog.h"
#include "Common/Settings/SettingsStore.h"
#include "Common/UnitLayout/UnitCommand.h"
#include "Platform/Text/Unicode.h"

using namespace vemo::unitrefresh;

namespace {

const char kUsage[] =
    "usage: unitrefresh-probe encode PATH\n"
    "       unitrefresh-probe decode TEXT\n"
    "       unitrefresh-probe prepare FILE [--user NAME] [--cancel-at TEXT] [--no-import] [--pace-ms N]\n"
    "       unitrefresh-probe load FILE\n"
    "       unitrefresh-probe make-old FILE --version N [--literature N]\n";

FILE* g_out = stdout;

std::wstring W(const char* s) { return vemo::text::Utf8ToWide(s); }
std::string U(const std::wstring& s) { return vemo::text::WideToUtf8(s); }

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
        if (arg == "--version" && i + 1 < argc && Number(argv[i + 1], version)) ++i;
        else if (arg == "--literature" && i + 1 < argc && Number(argv[i + 1], literature)) ++i;
        else return Usage();
    }
    if (version < 1 || version > 15) return Usage();
    std::string error;
    if (!WriteOldUnit(W(argv[2]), version, error, literature)) {
        std::fprintf(stderr, "the unit file was not written: %s\n", error.c_str());
        return 1;
    }
    return 0;
}

int Prepare(int argc, char** argv) {
    std::wstring user = GetSyncroName();
    std::wstring cancelAt;
    int paceMs = 10;
    for (int i = 3; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--user" && i + 1 < argc) user = W(argv[++i]);
        else if (arg == "--pace-ms" && i + 1 < argc && Number(argv[i + 1], paceMs)) ++i;
        else if (arg == "--cancel-at" && i + 1 < argc) cancelAt = W(argv[++i]);
        else if (arg == "--no-import") continue;  // the import is not part of the updater yet
        else return Usage();
    }
    g_bCancelImport = 0;
    CVunDB vun;
    vun.SetPaceMs(paceMs);
    const uint32_t result = vun.Init(W(argv[2]), L"", user, [&](int pos, int range, const std::wstring& text) {
        std::fprintf(g_out, "report %d %d %s\n", pos, range, U(text).c_str());
        if (!cancelAt.empty() && text == cancelAt) g_bCancelImport = 1;
        return 1;
    });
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
        for (const std::string& column : LiteratureColumns())
            if (!l->Get(column).empty()) v[column] = U(l->Get(column));
        v["VersionInfo"] = l->VersionInfo;
        v["IsModify"] = l->IsModify;
        Print(v);
        std::shared_ptr<SPersonalLiteratureLiteraRelate> relate;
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

int Run(int argc, char** argv) {
    if (argc < 3) return Usage();
    const std::string verb = argv[1];
    if (verb == "encode" && argc == 3) {
        std::fprintf(g_out, "%s\n", U(UnitImportCommand(W(argv[2]))).c_str());
        return 0;
    }
    if (verb == "decode" && argc == 3) {
        // The text as the program gets it: bytes that are not UTF-8 stay unreadable.
        std::wstring line;
        for (const char* p = argv[2]; *p; ++p) line.push_back(static_cast<unsigned char>(*p));
        const auto path = ReadUnitImportCommand(line);
        if (path) std::fprintf(g_out, "path %s\n", U(*path).c_str());
        else std::fprintf(g_out, "no-element\n");
        return 0;
    }
    if (verb == "prepare") return Prepare(argc, argv);
    if (verb == "load" && argc == 3) return Load(argv[2]);
    if (verb == "make-old") return MakeOld(argc, argv);
    return Usage();
}

}  // namespace

int main(int argc, char** argv) {
    g_out = vemo::console::ResultOutput();
    const int status = Run(argc, argv);
    CxLog::Instance().Flush();
    return status;
}

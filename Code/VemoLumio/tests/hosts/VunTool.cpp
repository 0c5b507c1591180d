// host-vemolumio-vun: writes and reads learning-unit files for tests and checks.
//   host-vemolumio-vun new OUT.vun --guid GUID   an empty unit file
//   host-vemolumio-vun export [--user NAME] --unit GUID OUT.vun
//                                           a unit of the running data server (as NAME, default
//                                           the remembered login) through the data middle layer,
//                                           as the program's export command does: the progress
//                                           values one a line, then "exported <records> records,
//                                           <notes> notes, <labels> labels"
//   host-vemolumio-vun dump FILE.vun             every table's rows as JSON lines, once the file
//                                           passed the checks of a file from someone else
//                                           (VunCheck.h); else "not a unit file: FILE: why"
// Exit 0 on success, 1 on failure (with the reason), 2 on usage errors.

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "Common/UnitLayout/VunCheck.h"
#include "Code/VemoLumio/UnitFile/VunDB.h"
#include "Code/VemoLumio/UnitFile/VunExport.h"
#include "Common/Console/ResultOutput.h"
#include "Header/Switchboard/ISwitchboard.h"
#include "Header/Switchboard/ZySysUser.h"
#include "Platform/Text/Utf8.h"

namespace {

std::wstring Widen(const std::string& s) {
    std::wstring w;
    vemo::text::AppendWideFromUtf8(s, w);
    return w;
}

std::string Utf8(const std::wstring& w) {
    std::string s;
    vemo::text::AppendUtf8(w, s);
    return s;
}

std::string JsonString(const std::string& s) {
    std::string out = "\"";
    for (unsigned char c : s) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20) {
            char buf[8];
            snprintf(buf, sizeof buf, "\\u%04x", c);
            out += buf;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

// What --help prints, and a usage error on standard error.
const char kUsage[] =
    "usage: host-vemolumio-vun new OUT.vun --guid GUID\n"
    "       host-vemolumio-vun export [--user NAME] --unit GUID OUT.vun\n"
    "       host-vemolumio-vun dump FILE.vun\n";

int Usage() {
    std::fputs(kUsage, stderr);
    return 2;
}

int New(const std::string& out, const std::string& guid) {
    if (std::filesystem::exists(out)) {
        fprintf(stderr, "target exists: %s\n", out.c_str());
        return 1;
    }
    CVunDB vun;
    // A table that could not be made fails the file too: none is left half made.
    if (!vun.NewVun(Widen(out), Widen(guid), nullptr) || vun.Failures() != 0) {
        fprintf(stderr, "cannot write the unit file: %s\n", vun.Error().c_str());
        vun.Db().Close();
        std::error_code ec;
        std::filesystem::remove(out, ec);
        std::filesystem::remove(out + "-journal", ec);
        std::wstring folder;
        if (GetContentsFolderPath(Widen(out), folder)) std::filesystem::remove_all(vemo::db::Utf8Path(folder), ec);
        return 1;
    }
    return 0;
}

int Export(int argc, char** argv) {
    std::string user, unit, out;
    for (int i = 2; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--user" || a == "--unit") {
            if (i + 1 >= argc) return Usage();
            (a == "--user" ? user : unit) = argv[++i];
        } else if (a.rfind("--", 0) == 0 || !out.empty()) {
            return Usage();
        } else {
            out = a;
        }
    }
    if (unit.empty() || out.empty()) return Usage();

    // What the middle layer prints goes to standard error: standard output is the report alone.
    FILE* report = vemo::console::ResultOutput();
    ISwitchboard::Initialize(-1);
    ISwitchboard& sb = ISwitchboard::Instance();
    const std::wstring name = user.empty() ? ZySysUser::Instance().GetUser() : Widen(user);
    int status = 0;
    if (name.empty()) {
        fprintf(stderr, "export failed: no user given and no remembered login\n");
        status = 1;
    } else {
        VunExportReport result;
        std::wstring final;
        const uint32_t rc = ExportVunFile(
            sb, Widen(out), Widen(unit), name,
            [&](int percent, int, const std::wstring&) {
                fprintf(report, "%d\n", percent);
                fflush(report);
                return 0;
            },
            &final, &result);
        if (rc == 0) {
            fprintf(report, "exported %d records, %d notes, %d labels\n", result.records, result.notes, result.labels);
        } else {
            fprintf(stderr, "export failed (0x%08X): %s\n", static_cast<unsigned>(rc), Utf8(result.reason).c_str());
            status = 1;
        }
    }
    fflush(report);
    ISwitchboard::Uninitialize();
    return status;
}

int Dump(const std::string& file) {
    // A unit file is someone else's database: it is checked before anything of it is read.
    vemo::db::CipherDb db;
    std::string why;
    UnitFileLayout layout;
    if (!OpenUnitFileForReading(Widen(file), VunFileKey(), db, why, &layout)) {
        fprintf(stderr, "not a unit file: %s: %s\n", file.c_str(), why.c_str());
        return 1;
    }
    for (const std::string& table : layout.tables) {  // (an older layout may lack some)
        auto q = db.Prepare("select * from \"" + table + "\";");
        if (!q.Valid()) {
            fprintf(stderr, "damaged unit file: %s: %s\n", file.c_str(), db.Error().c_str());
            return 1;
        }
        while (q.Step()) {
            std::string line = "{\"table\":" + JsonString(table);
            for (int c = 0; c < q.Columns(); ++c) {
                line += "," + JsonString(q.ColumnName(c)) + ":";
                line += q.IsNull(c) ? "null" : JsonString(Utf8(q.Text(c)));
            }
            printf("%s}\n", line.c_str());
        }
        if (!q.Done()) {
            fprintf(stderr, "damaged unit file: %s: %s\n", file.c_str(), db.Error().c_str());
            return 1;
        }
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (argc < 3) return Usage();
    std::string cmd = argv[1];
    if (cmd == "new" && argc == 5 && std::string(argv[3]) == "--guid") return New(argv[2], argv[4]);
    if (cmd == "dump" && argc == 3) return Dump(argv[2]);
    if (cmd == "export") return Export(argc, argv);
    return Usage();
}

// vemolumio-vun: writes and reads learning-unit files for tests and checks.
//   vemolumio-vun new OUT.vun --guid GUID   an empty unit file
//   vemolumio-vun dump FILE.vun             every table's rows as JSON lines
// Exit 0 on success, 1 on failure (with the reason), 2 on usage errors.

#include <cstdio>
#include <filesystem>
#include <string>

#include "Code/VemoLumio/UnitFile/VunDB.h"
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

int Usage() {
    fprintf(stderr, "usage: vemolumio-vun new OUT.vun --guid GUID | dump FILE.vun\n");
    return 2;
}

int New(const std::string& out, const std::string& guid) {
    if (std::filesystem::exists(out)) {
        fprintf(stderr, "target exists: %s\n", out.c_str());
        return 1;
    }
    CVunDB vun;
    if (!vun.NewVun(Widen(out), Widen(guid), nullptr)) {
        fprintf(stderr, "cannot write the unit file: %s\n", vun.Error().c_str());
        return 1;
    }
    return 0;
}

int Dump(const std::string& file) {
    vemo::db::CipherDb db;
    if (!db.Open(Widen(file), VunFileKey(), true)) {
        fprintf(stderr, "not a unit file: %s\n", db.Error().c_str());
        return 1;
    }
    auto id = db.Prepare("select VersionNum, FileType from VersionInfo where ID = 1;");
    if (!id.Valid() || !id.Step() || id.Text(1) != L"vun") {
        fprintf(stderr, "not a unit file: no identity row\n");
        return 1;
    }
    for (const std::string& table : VunTableNames()) {
        auto q = db.Prepare("select * from \"" + table + "\";");
        if (!q.Valid()) {
            fprintf(stderr, "damaged unit file: %s\n", db.Error().c_str());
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
            fprintf(stderr, "damaged unit file: %s\n", db.Error().c_str());
            return 1;
        }
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) return Usage();
    std::string cmd = argv[1];
    if (cmd == "new" && argc == 5 && std::string(argv[3]) == "--guid") return New(argv[2], argv[4]);
    if (cmd == "dump" && argc == 3) return Dump(argv[2]);
    return Usage();
}

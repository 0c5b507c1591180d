// Unit files as every reader of them opens them (OpenUnitFileForReading), then read whole as
// `host-vemolumio-vun dump` reads them. Two kinds of input:
//  - "--sql" and a line end, then statements run on a fresh unit file before it is read (how
//    an attacker changes the layout: views, triggers, virtual tables, edited schema, big texts);
//  - otherwise the bytes of the file itself (damaged pages).
// The files carry no key here: the cipher only hides the same pages, and a keyed file's
// pages cannot be changed without it.
#include <sqlite3.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "Common/UnitLayout/VunCheck.h"
#include "Code/VemoLumio/UnitFile/VunDB.h"
#include "Platform/System/Path.h"
#include "tests/fuzz/FuzzFile.h"
#include "tests/fuzz/SqlScript.h"
#include "tests/fuzz/FuzzTarget.h"

namespace {

namespace fs = std::filesystem;

const char kScript[] = "--sql\n";

// Changes a hostile file makes, also the seeds of both kinds.
const char* const kChanges[] = {
    "",
    "drop table Label; create view Label as with recursive r(x) as (select 1 union all select x+1 from r) "
    "select x as LabelText, x as NoteID from r;",
    "drop table NoteType; create view NoteType as select 1 as ID, replace(hex(zeroblob(1000)), '0', 'ab') as Type;",
    "create trigger T after insert on Label begin delete from Category; end;",
    "drop table Trash; create virtual table Trash using fts4(Path, DOI);",
    "insert into NoteContent (PosID, Content, Adjunct) values ('p', hex(zeroblob(3000)), zeroblob(5000));",
    "pragma writable_schema = 1; update sqlite_master set sql = replace(sql, 'Text', 'Blob') where name = 'Category';",
    "update VersionInfo set VersionNum = 12; drop table WebPage_Trash;",
};

std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}


// A plain unit file of the current layout (made once: a new keyed file exported without key).
const std::string& Template() {
    static const std::string bytes = [] {
        const char* root = std::getenv("VEMO_ROOT");
        const fs::path dir = fs::path(root && *root ? root : "/tmp") / ("unit-template-" + std::to_string(getpid()));
        fs::create_directories(dir);
        const fs::path keyed = dir / "keyed.vun", plain = dir / "plain.vun";
        {
            CVunDB vun;
            if (!vun.NewVun(vemo::platform::WidePath(keyed.string()), L"{FUZZ}", nullptr)) std::abort();
            const std::string sql = "ATTACH DATABASE '" + plain.string() + "' AS plain KEY ''; "
                                    "SELECT sqlcipher_export('plain'); DETACH DATABASE plain;";
            if (!vun.Db().Exec(sql)) std::abort();
        }
        std::string b = ReadAll(plain);
        std::error_code ec;
        fs::remove_all(dir, ec);
        if (b.empty()) std::abort();
        return b;
    }();
    return bytes;
}

}  // namespace

extern "C" void VemoFuzzSeeds(void (*add)(const uint8_t*, size_t)) {
    for (const char* change : kChanges) {
        const std::string script = kScript + std::string(change);
        add(reinterpret_cast<const uint8_t*>(script.data()), script.size());
        // The same change as file bytes, for damage around it.
        const std::string path = vemo::fuzz::InputFile(reinterpret_cast<const uint8_t*>(Template().data()),
                                                       Template().size(), "seed.vun");
        vemo::fuzz::RunSqlScript(path, change);
        const std::string bytes = ReadAll(path);
        add(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    std::string path;
    if (input.rfind(kScript, 0) == 0) {
        path = vemo::fuzz::InputFile(reinterpret_cast<const uint8_t*>(Template().data()), Template().size(), "unit.vun");
        vemo::fuzz::RunSqlScript(path, input.substr(sizeof kScript - 1));
    } else {
        path = vemo::fuzz::InputFile(data, size, "unit.vun");
    }
    vemo::db::CipherDb db;
    std::string why;
    UnitFileLayout layout;
    if (!OpenUnitFileForReading(vemo::platform::WidePath(path), "", db, why, &layout)) {
        if (input == kScript) std::abort();  // a fresh unit file is always let through
        return 0;
    }
    for (const std::string& table : layout.tables) {
        auto q = db.Prepare("select * from \"" + table + "\";");
        while (q.Valid() && q.Step())
            for (int c = 0; c < q.Columns(); ++c) q.Text(c);
    }
    return 0;
}

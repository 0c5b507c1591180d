// Unit files as the unit updater prepares them (CVunDB::Init without the import): checked,
// copied, completed and upgraded. Input: a layout version (one byte, 1 to 15) and statements
// run on a unit of that layout first (how a hostile file changes it: views, triggers, virtual
// tables, clashing tables, edited schema, long texts). A file the updater refuses must be left
// byte for byte as it came, and no working copy may stay beside it.
#include <sqlite3.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "Code/UnitRefresh/OldUnit.h"
#include "Code/UnitRefresh/VunDB.h"
#include "Platform/System/Path.h"
#include "tests/fuzz/FuzzFile.h"
#include "tests/fuzz/SqlScript.h"
#include "tests/fuzz/FuzzTarget.h"

namespace {

namespace fs = std::filesystem;

const char* const kChanges[] = {
    "",
    "drop table Label; create view Label as select 1 as LabelText, 2 as NoteID;",
    "create trigger T after insert on Category begin delete from LiteraInfo; end;",
    "create table LiteraRelate (pkid Integer primary key, IsRead bit); insert into LiteraRelate values (1, 0);",
    "drop table Trash; create virtual table Trash using fts4(Path, DOI);",
    "update VersionInfo set VersionNum = 'x';",
    "insert into LiteraInfo (pkid, Title) values (77, hex(zeroblob(3000)));",
};

std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}


}  // namespace

extern "C" void VemoFuzzSeeds(void (*add)(const uint8_t*, size_t)) {
    for (int version : {1, 6, 11, 12, 15})
        for (const char* change : kChanges) {
            const std::string seed = std::string(1, static_cast<char>(version)) + change;
            add(reinterpret_cast<const uint8_t*>(seed.data()), seed.size());
        }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const int version = 1 + data[0] % 15;
    // A unit of each layout is made once; each case starts from its bytes.
    static std::string made[16];
    std::string& bytes = made[version];
    if (bytes.empty()) {
        const std::string fresh = vemo::fuzz::InputFile(nullptr, 0, "old.vun");
        std::error_code ec;
        fs::remove(fresh, ec);
        std::string error;
        if (!vemo::unitrefresh::WriteOldUnit(vemo::platform::WidePath(fresh), version, error)) std::abort();
        bytes = ReadAll(fresh);
    }
    const std::string path = vemo::fuzz::InputFile(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), "unit.vun");
    vemo::fuzz::RunSqlScript(path, std::string(reinterpret_cast<const char*>(data) + 1, size - 1),
                             std::string("PRAGMA key='") + vemo::unitrefresh::kUnitFileKey + "';");
    const std::string before = ReadAll(path);
    vemo::unitrefresh::CVunDB vun;
    vun.SetImport(false);
    vun.SetPaceMs(0);
    const uint32_t result = vun.Init(vemo::platform::WidePath(path), L"", L"", [](int, int, const std::wstring&) { return 1; });
    if (result != 0 && ReadAll(path) != before) std::abort();
    if (fs::exists(path + ".upgrading")) std::abort();
    return 0;
}

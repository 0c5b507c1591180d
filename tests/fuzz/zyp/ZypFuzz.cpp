// Journal list archives (".zyp") as the import reads them: the member list and the description
// in memory, the rows' file names judged, then the named members extracted below a folder of
// their own. Whatever the archive holds, nothing may be written outside that folder.
#include <minizip/zip.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "Code/ManuscriptPost/Dialogs/JournalArchive.h"
#include "Code/ManuscriptPost/tests/ZypBytes.h"
#include "tests/fuzz/FuzzFile.h"
#include "tests/fuzz/FuzzTarget.h"

namespace {

namespace fs = std::filesystem;
using namespace vemo::manuscript;

using vemo::test::zyp::Row;
using vemo::test::zyp::Text;
using vemo::test::zyp::U32;

// The process id keeps fuzzing processes that share a root apart. An unset or empty VEMO_ROOT
// means /tmp.
fs::path RunFolder() {
    const char* root = std::getenv("VEMO_ROOT");
    return fs::path(root && *root ? root : "/tmp") / ("zyp-" + std::to_string(getpid()));
}

// Goes through a file beside the run folder, removed once its bytes are read back. Names enter the
// archive as given, "../" included; method 0 stores, Z_DEFLATED compresses.
std::string Archive(const std::vector<std::pair<std::string, std::string>>& members, int method) {
    const fs::path path = RunFolder().string() + "-seed.zyp";
    zipFile zip = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
    for (const auto& [name, bytes] : members) {
        zip_fileinfo info{};
        zipOpenNewFileInZip64(zip, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, method, 6, 0);
        zipWriteInFileInZip(zip, bytes.data(), static_cast<unsigned>(bytes.size()));
        zipCloseFileInZip(zip);
    }
    // Closing writes the archive's central directory, so the file can be read back only after
    // this.
    zipClose(zip, nullptr);
    std::ifstream in(path, std::ios::binary);
    std::string out((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::error_code ec;
    fs::remove(path, ec);
    return out;
}

}  // namespace

extern "C" void VemoFuzzSeeds(void (*add)(const uint8_t*, size_t)) {
    const std::string names = Text("DB:detail:SDJ") + Text("DB:local:SDJ");
    // Two rows for each id: the first names template files, the second repeats only the id and the
    // names.
    const std::string two = U32(1) + U32(2) + Text("1") + Text("2") + names +
                            Row({{"p_id", "1"}, {"p_cname", "一刊"}, {"p_ename", "E1"}, {"p_com_template_c", "a.dot|[中文]b.dot"},
                                 {"p_stytle", "a.els"}}) +
                            Row({{"p_id", "1"}, {"p_cname", "一刊"}, {"p_ename", "E1"}}) +
                            Row({{"p_id", "2"}, {"p_cname", "二刊"}, {"p_ename", "E2"}, {"p_template_remark", "sub/r.doc"}}) +
                            Row({{"p_id", "2"}, {"p_cname", "二刊"}, {"p_ename", "E2"}});
    // A row's p_ename and file name meet in the member's path: E1 and a.dot give unzip/E1/C/a.dot.
    // No row names the last two members, so neither may come out.
    const std::vector<std::pair<std::string, std::string>> members = {
        {"Temp/_dbinfo.dec", two},          {"unzip/E1/C/a.dot", "template a"}, {"unzip/E1/C/[中文]b.dot", "b"},
        {"unzip/E1/ST/a.els", "style"},      {"unzip/E2/RM/sub/r.doc", "remark"}, {"../escaped.txt", "x"},
        {"config.xml", "<hostile/>"}};
    for (int method : {0, Z_DEFLATED}) {
        const std::string bytes = Archive(members, method);
        add(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    }
    // A megabyte of zeros deflates to about a thousandth of that: a small input with a large
    // member.
    const std::string bomb = Archive({{"Temp/_dbinfo.dec", two}, {"unzip/E1/C/a.dot", std::string(1 << 20, '\0')}}, Z_DEFLATED);
    add(reinterpret_cast<const uint8_t*>(bomb.data()), bomb.size());
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = vemo::fuzz::InputFile(data, size, "input.zyp");
    JournalArchive archive;
    if (archive.Open(path) != JournalArchive::Status::Ok) return 0;
    JournalDescription d;
    if (!ParseDescription(archive.Description(), &d)) return 0;
    // Each name maps to itself, so the keys also serve below as the list of files allowed under
    // the stage. A member named by several rows takes one entry.
    std::map<std::string, std::string> chosen;
    for (const auto& [catalogueRow, personalRow] : d.rows) {
        std::vector<std::string> members;
        std::string abbr, why;
        // One refused row ends the case before anything is extracted.
        if (!TemplateMembers(catalogueRow, &members, &abbr, &why)) return 0;
        for (const std::string& m : members) chosen[m] = m;
    }
    // The stage lies one level down, so that a member climbing one level lands in the run folder,
    // where the walk below still finds it.
    const fs::path run = RunFolder(), stage = run / "stage";
    std::error_code ec;
    fs::remove_all(run, ec);
    fs::create_directories(stage, ec);
    std::string why;
    // The result is not looked at: a failed extraction may have written some files, and those are
    // checked too.
    archive.ExtractTo(chosen, stage, &why);
    // Everything written lies below the stage, under a name the rows gave.
    for (auto it = fs::recursive_directory_iterator(run, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        // A file at run/x gives "../x" and aborts; the stage itself gives "." and passes.
        // Directories need only lie inside, while a regular file must also be a key of the chosen
        // map.
        const std::string rel = fs::relative(it->path(), stage, ec).generic_string();
        if (rel.rfind("..", 0) == 0) std::abort();
        if (it->is_regular_file() && !chosen.count(rel)) std::abort();
    }
    fs::remove_all(run, ec);
    return 0;
}

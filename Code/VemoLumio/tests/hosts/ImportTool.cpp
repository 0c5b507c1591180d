// host-vemolumio-import: imports document files and disk folders into a learning unit of the running
// data server, without windows, exactly as the program's import commands do.
//
//   host-vemolumio-import --user NAME --unit GUID [--folder GUID] PATH...
//
// A file PATH becomes a literature record in the folder (the unit's top when --folder is not
// given); a folder PATH gets a literature folder of its name there, and its tree is mirrored
// below it. Output (UTF-8), one line each:
//   folder <folder GUID> <relative path>     for every literature folder made
//   ok <record GUID> <copy path>             for every file added
//   fail <path> <code> <text>                for every file (or folder) that failed
//   imported <n> failed <m>                  last
// Exit 0 when everything was imported, 1 when something failed, 2 on usage errors or when the
// data server cannot be reached.

#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <list>
#include <string>
#include <vector>

#include "Code/VemoLumio/Workspace/LiteratureImport.h"
#include "Common/Console/ResultOutput.h"
#include "Header/Switchboard/ISwitchboard.h"
#include "Platform/System/Path.h"
#include "Platform/Text/Unicode.h"

namespace li = literature_import;

namespace {

std::wstring W(const std::string& s) { return vemo::text::Utf8ToWide(s); }
std::string U(const std::wstring& s) { return vemo::text::WideToUtf8(s); }

// What --help prints, and a usage error on standard error.
const char kUsage[] =
    "usage: host-vemolumio-import --user NAME --unit GUID [--folder GUID] PATH...\n";

int Usage() {
    std::fputs(kUsage, stderr);
    return 2;
}

bool IsDirectory(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string LastName(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

struct SCounts {
    int ok = 0, failed = 0;
};

void Print(FILE* out, const li::SFileOutcome& f, SCounts& counts) {
    if (f.code == 0) {
        ++counts.ok;
        std::fprintf(out, "ok %s %s\n", U(f.literGuid).c_str(), vemo::platform::NativePath(f.copyPath).c_str());
    } else {
        ++counts.failed;
        std::fprintf(out, "fail %s 0x%08X %s\n", U(f.source).c_str(), static_cast<unsigned>(f.code), U(f.text).c_str());
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    std::string user, unit, folder;
    std::vector<std::string> paths;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--user" || a == "--unit" || a == "--folder") {
            if (i + 1 >= argc) return Usage();
            (a == "--user" ? user : a == "--unit" ? unit : folder) = argv[++i];
        } else if (a.rfind("--", 0) == 0) {
            return Usage();
        } else {
            paths.push_back(a);
        }
    }
    if (user.empty() || unit.empty() || paths.empty()) return Usage();
    if (folder.empty()) folder = unit;

    // What the middle layer prints goes to standard error: standard output is the report alone.
    FILE* out = vemo::console::ResultOutput();
    ISwitchboard::Initialize(-1);
    ISwitchboard& sb = ISwitchboard::Instance();
    if (const int r = sb.TestConnect(); r != 0) {
        std::fprintf(stderr, "host-vemolumio-import: the data server cannot be reached (%s)\n",
                     U(sb.GetErrorText(static_cast<uint32_t>(r))).c_str());
        ISwitchboard::Uninitialize();
        return 2;
    }

    const std::wstring wUser = W(user), wUnit = W(unit), wFolder = W(folder);
    li::CLiteratureImport import(sb, wUser);
    SCounts counts;
    std::list<std::wstring> files;
    auto flushFiles = [&] {
        if (files.empty()) return;
        for (const auto& f : import.ImportFiles(files, wUnit, wFolder, true, {}, nullptr)) Print(out, f, counts);
        files.clear();
    };
    for (const std::string& p : paths) {
        if (!IsDirectory(p)) {
            files.push_back(vemo::platform::WidePath(p));
            continue;
        }
        flushFiles();
        // The top literature folder is named after the disk folder, as the folder-import window makes it.
        auto top = std::make_shared<SLiteratureFolder>();
        top->sCategoryName = W(LastName(p));
        top->sParentGuid = wFolder;
        top->sVunGuid = wUnit;
        if (const int rc = sb.AddCategory(top, wUnit, wUser, 1); rc != 0) {
            ++counts.failed;
            std::fprintf(out, "fail %s 0x%08X %s\n", p.c_str(), static_cast<unsigned>(rc),
                         U(sb.GetErrorText(static_cast<uint32_t>(rc))).c_str());
            continue;
        }
        std::fprintf(out, "folder %s %s\n", U(top->sCategoryGuid).c_str(), LastName(p).c_str());
        const int rc = import.ImportFolder(wUnit, top->sCategoryGuid, vemo::platform::WidePath(p), {}, nullptr);
        for (const auto& f : import.Folders())
            std::fprintf(out, "folder %s %s/%s\n", U(f.guid).c_str(), LastName(p).c_str(), U(f.relativePath).c_str());
        for (const auto& f : import.Files()) Print(out, f, counts);
        for (const auto& s : import.ScanProblems()) {
            ++counts.failed;
            std::fprintf(out, "fail %s 0x%08X %s\n", U(s.path).c_str(), static_cast<unsigned>(s.code),
                         U(s.text).c_str());
        }
        if (rc > 0) {
            ++counts.failed;
            std::fprintf(out, "fail %s 0x%08X %s\n", p.c_str(), static_cast<unsigned>(rc),
                         U(sb.GetErrorText(static_cast<uint32_t>(rc))).c_str());
        }
    }
    flushFiles();
    std::fprintf(out, "imported %d failed %d\n", counts.ok, counts.failed);
    std::fflush(out);
    ISwitchboard::Uninitialize();
    return counts.failed == 0 ? 0 : 1;
}

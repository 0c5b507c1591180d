// The note export of a whole learning unit of 1,000 notes, each with one picture in its own
// folder, as a Word document (".doc", the pictures copied beside it) and as a web archive
// (".mht", the pictures carried in it): host-citeforge-dialog note-export confirmed by its UI script,
// from the program's start to its end (the data server running).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "Header/Records/SharedRecords.h"
#include "Header/Switchboard/ISwitchboard.h"
#include "Platform/System/Files.h"
#include "Platform/Text/Unicode.h"
#include "bench/BenchOverVault.h"

namespace fs = std::filesystem;

namespace {

constexpr int kNotes = 1000;
const std::wstring kUser = L"bench";
std::wstring g_unit;
std::string g_confirm;  // the script that confirms the window and closes the result box

std::string Host() { return recordvault_test::Program("host-citeforge-dialog"); }

void Write(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// "control ID ... X Y W H" of a dump: the centre of the control with that id.
bool Centre(const std::string& dump, const std::string& prefix, int* x, int* y) {
    std::istringstream in(dump);
    for (std::string line; std::getline(in, line);) {
        if (line.rfind(prefix, 0) != 0) continue;
        std::istringstream w(line.substr(prefix.size()));
        int cx = 0, cy = 0, cw = 0, ch = 0;
        if (!(w >> cx >> cy >> cw >> ch)) return false;
        *x = cx + cw / 2;
        *y = cy + ch / 2;
        return true;
    }
    return false;
}

std::string Command(const std::string& format, const fs::path& target, const std::string& script) {
    const fs::path root = getenv("VEMO_ROOT");
    Write(root / "bench-script.txt", script);
    return "cd '" + root.string() + "' && VEMO_HEADLESS=1 VEMO_UI_SCRIPT=bench-script.txt '" + Host() +
           "' note-export --user " + vemo::text::WideToUtf8(kUser) + " --unit " + vemo::text::WideToUtf8(g_unit) +
           " --scope unit --format " + format + " --path '" + target.string() + "' 2>/dev/null";
}

bool Prepare(recordvault_test::VaultWithSwitchboard& vault) {
    ISwitchboard& sb = *vault.get();
    const fs::path root = getenv("VEMO_ROOT");
    Write(root / "Documents" / "Ostar" / "Vemo Lumio" / "exportnote.html",
          "<html><head><title>notes</title></head><body></body></html>");
    auto unit = std::make_shared<SVunInfo>();
    unit->sVunName = L"导出";
    if (sb.AddVun(unit, kUser, 0, 1) != 0) return false;
    g_unit = unit->sVunGuid;
    std::wstring sync;
    if (sb.GetSyncRootPath(sync, g_unit, kUser) != 0) return false;
    const fs::path notes = fs::path(vemo::platform::NativePath(sync)) / "Notes";
    const std::string picture(2048, 'p');
    const bool added = ForEachInParallel(kNotes, [&](int i) {
        const std::wstring pos = L"p" + std::to_wstring(i);
        Write(notes / vemo::text::WideToUtf8(pos) / "Note" / "img.png", picture);
        auto n = std::make_shared<SNoteInfo>();
        n->sVunGuid = g_unit;
        n->sTitle = L"Note " + std::to_wstring(i);
        n->sHtmlContent = L"<p>The text of note " + std::to_wstring(i) + L", a few words long.</p><IMG src=\"./Note/img.png\">";
        n->sCreateTime = L"2020-01-01 10:00:00";
        n->sPosID = pos;
        return sb.AddNote(n, {}, g_unit, kUser, 0) == 0;
    });
    if (!added) {
        std::fprintf(stderr, "the notes could not be stored\n");
        return false;
    }
    // Where the confirm button and the result box's "关闭" are.
    int status = 0;
    const std::string window = CommandOutput(Command("doc", root / "layout.doc", "") + " --dump", &status);
    Write(root / "empty-script.txt", "");
    const std::string box = CommandOutput("cd '" + root.string() + "' && VEMO_HEADLESS=1 VEMO_UI_SCRIPT=empty-script.txt '" + Host() +
                                              "' msgbox x --buttons okcancel --dump 2>/dev/null",
                                          &status);
    int cx = 0, cy = 0, bx = 0, by = 0;
    if (!Centre(window, "control 1 Button ", &cx, &cy) || !Centre(box, "control 0 ", &bx, &by)) {
        std::fprintf(stderr, "no layout:\n%s\n%s\n", window.c_str(), box.c_str());
        return false;
    }
    g_confirm = "click " + std::to_string(cx) + " " + std::to_string(cy) + "\nclick " + std::to_string(bx) + " " +
                std::to_string(by) + "\n";
    return true;
}

void BM_ExportUnit(benchmark::State& state, const std::string& format) {
    const fs::path target = fs::path(getenv("VEMO_ROOT")) / ("out." + format);
    for (auto _ : state) {
        fs::remove(target);
        int status = 0;
        const std::string out = CommandOutput(Command(format, target, g_confirm), &status);
        if (out.find("result 1") == std::string::npos) {
            state.SkipWithError(("export failed: " + out).c_str());
            break;
        }
    }
    std::error_code ec;
    state.counters["bytes"] = static_cast<double>(fs::file_size(target, ec));
}
BENCHMARK_CAPTURE(BM_ExportUnit, doc, std::string("doc"))->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK_CAPTURE(BM_ExportUnit, mht, std::string("mht"))->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace

int main(int argc, char** argv) { return RunBenchmarksOverVault("note_export", argc, argv, Prepare); }

// linkaide-select --scene picture FILE [--snap FILE.png] [--frames-log FILE] [--frames N]:
// the chooser's controls shown alone (PictureScene.h). Exit 2 on a command line it cannot read.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Code/LinkAide/PictureScene.h"
#include "Code/LinkAide/TreeListScene.h"

namespace {

// Prints the text and returns the exit code in one step, so main can leave with it at any argument
// it rejects.
int Usage() {
    std::fprintf(stderr,
                 "usage: linkaide-select --scene picture FILE [--snap FILE.png] [--frames-log FILE] [--frames N]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::string scene;
    PictureSceneOptions picture;
    TreeListSceneOptions treelist;
    for (int i = 1; i < argc; ++i) {
        // Every option needs a word after it; one that stands last fails its test on more and ends
        // in Usage.
        const bool more = i + 1 < argc;
        if (!std::strcmp(argv[i], "--scene") && more) {
            scene = argv[++i];
            if (scene == "picture") {
                // The scene name has just been consumed, so i + 1 is tested afresh: the picture
                // scene takes one more word, its file.
                if (!more || i + 1 >= argc) return Usage();
                picture.file = argv[++i];
            }
        } else if (!std::strcmp(argv[i], "--snap") && more) {
            // The scene may be named after this option, so both option sets get the file and the
            // choice waits until the loop is done.
            picture.snap = treelist.snap = argv[++i];
        } else if (!std::strcmp(argv[i], "--rows") && more) {
            char* end = nullptr;
            treelist.rows = std::strtol(argv[++i], &end, 10);
            // strtol stops at the first character it cannot use: 12x leaves end on the x and is
            // refused, as is a negative count.
            if (!end || *end || treelist.rows < 0) return Usage();
        } else if (!std::strcmp(argv[i], "--frames-log") && more) {
            picture.framesLog = argv[++i];
        } else if (!std::strcmp(argv[i], "--frames") && more) {
            char* end = nullptr;
            picture.frames = std::strtol(argv[++i], &end, 10);
            if (!end || *end || picture.frames < 0) return Usage();
        } else {
            return Usage();
        }
    }
    if (scene == "treelist") return RunTreeListScene(treelist);
    if (scene != "picture") return Usage();
    return RunPictureScene(picture);
}

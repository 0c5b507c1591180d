// vemo-test-root PROGRAM [ARGUMENTS...]: runs a test program under a fresh root of its own
// (tests/harness/OwnRoot.h). ctest starts every test program through it, so that the program
// is loaded once rather than once to make its root and again under it. With
// VEMO_TEST_KEEP_ROOT set the program runs under the environment's root, as it would alone.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "tests/harness/OwnRoot.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: vemo-test-root PROGRAM [ARGUMENTS...]\n");
        return 2;
    }
    if (std::getenv("VEMO_TEST_KEEP_ROOT")) {
        execv(argv[1], argv + 1);
        std::perror(argv[1]);
    } else {
        vemo::test::ExecUnderOwnRoot(argv[1], argv + 1);
    }
    return 127;
}

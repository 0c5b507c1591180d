// Writes its current folder and arguments to a file, one per line, then waits for a file to
// appear (or not, with "-") and ends with the given exit code:
//   host-record-args <out file> <exit code> <wait file|-> [arguments...]
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

int main(int argc, char** argv) {
    if (argc < 4) return 100;
    char cwd[4096] = {};
    if (!getcwd(cwd, sizeof(cwd))) return 101;
    std::string out = argv[1];
    std::string tmp = out + ".tmp";
    FILE* f = std::fopen(tmp.c_str(), "w");
    if (!f) return 102;
    std::fprintf(f, "%s\n", cwd);
    for (int i = 0; i < argc; ++i) std::fprintf(f, "%s\n", argv[i]);
    std::fclose(f);
    std::rename(tmp.c_str(), out.c_str());
    std::string wait = argv[3];
    if (wait != "-") {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (access(wait.c_str(), F_OK) != 0) {
            if (std::chrono::steady_clock::now() > deadline) return 103;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    return std::atoi(argv[2]);
}

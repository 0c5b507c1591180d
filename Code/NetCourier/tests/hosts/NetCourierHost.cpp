// A host program of the NetCourier tests: loads the library, runs ConnectToWebServer the given
// number of times and writes each result (hexadecimal) on its own line of the results file.
#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "Header/NetCourier/INetCourier.h"

int main(int argc, char** argv) {
    if (argc < 3) return 2;
    std::ofstream out(argv[1]);
    const int count = std::atoi(argv[2]);
    INetCourier::Initialize();
    for (int i = 0; i < count; ++i) {
        int r = INetCourier::Instance().ConnectToWebServer();
        char line[32];
        std::snprintf(line, sizeof(line), "0x%X", static_cast<unsigned>(r));
        out << line << "\n" << std::flush;
    }
    INetCourier::Uninitialize();
    return 0;
}

// Uses HostBook, writes one value to a file, waits for a go file, then returns from main
// (while the configuration download may still be pending).
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "Header/HostBook/IHostBook.h"
#include "Platform/Text/Unicode.h"

int main(int argc, char** argv) {
    if (argc < 3) return 2;
    IHostBook* hb = IHostBook::NewObj();
    const std::string value = vemo::text::WideToUtf8(hb->GetValue(L"FeedBack"));
    const std::string temp = std::string(argv[1]) + ".tmp";
    {
        std::ofstream f(temp, std::ios::binary);
        f << value;
    }
    std::filesystem::rename(temp, argv[1]);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!std::filesystem::exists(argv[2]) && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return 0;
}

// Test client: connects to localhost:<port>, sends one frame holding <text>, and waits for a
// reply frame. Exit codes: 0 reply received, 1 connect failed, 2 closed without a reply,
// 3 no reply within 10 s.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "Common/Socket/CSocketWrap.h"

int main(int argc, char** argv) {
    if (argc < 3) return 64;
    std::wstring port(argv[1], argv[1] + strlen(argv[1]));
    std::string text = argv[2];
    CSocketWrap::StartupNetwork(MAKEWORD(2, 2));
    CSocketWrap c;
    if (!c.ConnectTo(L"localhost", L"localhost", port.c_str(), AF_INET, SOCK_STREAM)) return 1;
    std::vector<BYTE> frame(4 + text.size());
    uint32_t n = static_cast<uint32_t>(text.size());
    for (int i = 0; i < 4; ++i) frame[i] = static_cast<BYTE>(n >> (8 * i));
    memcpy(frame.data() + 4, text.data(), text.size());
    if (c.Send(frame.data(), static_cast<DWORD>(frame.size())) != static_cast<int>(frame.size()))
        return 2;
    BYTE reply[64];
    int got = c.Receive(reply, sizeof(reply), nullptr, 10000);
    c.Close();
    if (got > 0) return 0;
    return got == 0 ? 3 : 2;
}

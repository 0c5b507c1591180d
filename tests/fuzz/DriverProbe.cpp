// A fuzz target that fails on purpose, for the driver's own test: the input's first word says
// how (FuzzDriverTest.cpp).
#include "tests/fuzz/FuzzTarget.h"

#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string s(reinterpret_cast<const char*>(data), size);
    if (s.rfind("crash", 0) == 0) std::raise(SIGSEGV);
    if (s.rfind("hang", 0) == 0) {
        static volatile unsigned long spin = 0;
        for (;;) spin = spin + 1;
    }
    if (s.rfind("wait", 0) == 0)
        for (;;) pause();  // waits without end, using no processor time
    if (s.rfind("memory", 0) == 0) {
        try {
            std::vector<char> big(size_t{2} << 30, 'x');  // a reader that catches bad_alloc still fails
            return big[size % big.size()];
        } catch (...) {
            return 0;
        }
    }
    if (s.rfind("exit", 0) == 0) std::exit(3);
    return 0;
}

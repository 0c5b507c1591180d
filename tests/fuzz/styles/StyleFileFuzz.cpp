// Style files (.els): read as the program reads them, and a style that was read formats.
#include "tests/fuzz/FuzzFile.h"
#include "tests/fuzz/FuzzTarget.h"
#include "tests/fuzz/styles/StyleSeeds.h"

extern "C" void VemoFuzzSeeds(void (*add)(const uint8_t*, size_t)) {
    for (const wchar_t* name : stylefuzz::kShipped) {
        std::string bytes = stylefuzz::ShippedBytes(name);
        add(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = vemo::fuzz::InputFile(data, size, "style.els");
    literalstyle::Style style;
    std::string error;
    if (citeforge::ReadStyleFile(vemo::platform::WidePath(path), style, &error)) stylefuzz::FormatWith(style);
    return 0;
}

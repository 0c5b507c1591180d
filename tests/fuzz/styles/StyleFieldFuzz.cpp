// The style data of a document's field: decoded as the program decodes it, and a style that
// was decoded formats.
#include "tests/fuzz/FuzzTarget.h"
#include "tests/fuzz/styles/StyleSeeds.h"

extern "C" void VemoFuzzSeeds(void (*add)(const uint8_t*, size_t)) {
    for (const wchar_t* name : stylefuzz::kShipped) {
        literalstyle::Style style;
        if (!style.ParseFromString(stylefuzz::ShippedBytes(name))) continue;
        std::string text;
        if (citeforge::EncodeStyleForDocument(style, text))
            add(reinterpret_cast<const uint8_t*>(text.data()), text.size());
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    literalstyle::Style style;
    std::wstring name;
    std::string error;
    if (citeforge::DecodeStyleFromDocument(std::string_view(reinterpret_cast<const char*>(data), size), style,
                                           &name, &error))
        stylefuzz::FormatWith(style);
    return 0;
}

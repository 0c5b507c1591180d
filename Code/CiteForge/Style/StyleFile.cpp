/*
 * Moves styles between three forms: a style file on disk, a compressed byte string, and the base64
 * text of a document field. Encoding for a document runs CompressStyle and then base64; decoding
 * reverses this through InflateStyle, which is also the shared end of the add-in's codec. Files
 * hold the bare serialised message, without compression. Failures are reported by a false result
 * and an optional error text. The remaining functions find the field that carries a style and the
 * default style files.
 */
#include "Code/CiteForge/Style/StyleFile.h"

#include <zlib.h>

#include <filesystem>
#include <fstream>

#include "Code/CiteForge/Style/FieldTables.h"
#include "Code/CiteForge/Style/StyleText.h"
#include "Code/CiteForge/Style/literalstyle.pb.h"
#include "Platform/System/Base64.h"
#include "Platform/System/Path.h"
#include "Platform/System/SysInfo.h"
#include "Platform/Text/CodePage.h"

namespace citeforge {

const wchar_t kStyleFieldCode[] = L"ADDIN VemoSM.UserStyle";

namespace {

// Callers may pass a null `error` when they only want the result.
void SetError(std::string* error, std::string message) {
    if (error) *error = std::move(message);
}

// Names of the required fields still missing, for the message of a refused style.
std::string MissingFields(const google::protobuf::Message& m) {
    std::string missing = m.InitializationErrorString();
    // Caps the list so that a style with many gaps still gives a readable message: 450 characters
    // become 300 and the three dots.
    if (missing.size() > 300) {
        missing.resize(300);
        missing += "...";
    }
    return missing;
}

}  // namespace

// Callers must go by the result and not by the content of `style`: early refusals clear it, while
// parsing works directly on the caller's object.
bool ReadStyleFile(const std::wstring& path, literalstyle::Style& style, std::string* error) {
    const std::string native = vemo::platform::NativePath(path);
    std::error_code ec;
    if (!std::filesystem::is_regular_file(native, ec)) {
        style.Clear();
        SetError(error, "style file not found: " + native);
        return false;
    }
    std::ifstream in(native, std::ios::binary);
    if (!in) {
        style.Clear();
        SetError(error, "cannot open style file: " + native);
        return false;
    }
    // Zero bytes are a valid encoding of a message with no fields set, so the parser would not
    // object to an empty file; testing the size gives it a message of its own.
    if (std::filesystem::file_size(native, ec) == 0 && !ec) {
        style.Clear();
        SetError(error, "style file is empty: " + native);
        return false;
    }
    // Parse without the completeness check first, so a missing field can be named.
    if (!style.ParsePartialFromIstream(&in)) {
        SetError(error, "style file is damaged (not a style): " + native);
        return false;
    }
    if (!style.IsInitialized()) {
        SetError(error, "style file is incomplete (missing " + MissingFields(style) + "): " + native);
        return false;
    }
    return true;
}

bool WriteStyleFile(const std::wstring& path, const literalstyle::Style& style, std::string* error) {
    const std::string native = vemo::platform::NativePath(path);
    std::ofstream out(native, std::ios::binary | std::ios::trunc);
    if (!out) {
        SetError(error, "cannot create style file: " + native);
        return false;
    }
    // The partial form skips the check for required fields, so an incomplete style can be written
    // although ReadStyleFile refuses it. The flush brings buffered data out here, where a failed
    // write can still be reported.
    if (!style.SerializePartialToOstream(&out) || !out.flush()) {
        SetError(error, "cannot write style file: " + native);
        return false;
    }
    return true;
}

// Completeness is checked before serialising so that the refusal can name the missing fields.
// `compressed` is assigned only at the end and keeps its old content on failure.
bool CompressStyle(const literalstyle::Style& style, std::string& compressed, std::string* error) {
    if (!style.IsInitialized()) {
        SetError(error, "the style is incomplete (missing " + MissingFields(style) + ")");
        return false;
    }
    std::string serialised;
    if (!style.SerializeToString(&serialised)) {
        SetError(error, "the style cannot be serialised");
        return false;
    }
    // Room for the worst case: small and incompressible styles grow when compressed.
    uLongf size = compressBound(static_cast<uLong>(serialised.size()));
    // `size` goes in as the capacity of the buffer and comes back from compress as the number of
    // bytes used, which is why the buffer is cut to it afterwards.
    std::string out(size, '\0');
    if (compress(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(serialised.data()),
                 static_cast<uLong>(serialised.size())) != Z_OK) {
        SetError(error, "the style cannot be compressed");
        return false;
    }
    out.resize(size);
    compressed = std::move(out);
    return true;
}

// Inflates, parses and checks into locals, and touches `style` and `name` only when everything has
// succeeded.
bool InflateStyle(std::string_view compressed, literalstyle::Style& style, std::wstring* name, std::string* error) {
    if (compressed.empty()) {
        SetError(error, "the field holds no style");
        return false;
    }
    z_stream z{};
    if (inflateInit(&z) != Z_OK) {
        SetError(error, "cannot start decompression");
        return false;
    }
    // zlib declares the input pointer without const but does not write through it, so the cast
    // leaves the caller's bytes unchanged.
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(compressed.data()));
    z.avail_in = static_cast<uInt>(compressed.size());
    // The serialised style grows as it is inflated; nothing is cut.
    std::string serialised;
    int rc = Z_OK;
    char chunk[64 * 1024];
    // Each round offers an empty 64 KiB buffer and appends what was filled. A style of 150000
    // bytes takes 65536, 65536 and 18928 bytes, the last round ending with Z_STREAM_END.
    while (rc == Z_OK) {
        z.next_out = reinterpret_cast<Bytef*>(chunk);
        z.avail_out = sizeof(chunk);
        rc = inflate(&z, Z_NO_FLUSH);
        if (rc == Z_OK || rc == Z_STREAM_END) {
            serialised.append(chunk, sizeof(chunk) - z.avail_out);
            // Tested after every chunk, so a small field that expands enormously is refused once
            // it is at most one chunk over the limit, before it can fill the memory.
            if (serialised.size() > kMaxDecodedStyleBytes) {
                inflateEnd(&z);
                SetError(error, "the style in the field is larger than " + std::to_string(kMaxDecodedStyleBytes) + " bytes");
                return false;
            }
        }
        if (rc == Z_BUF_ERROR && z.avail_in == 0) break;  // input ended before the stream did
    }
    inflateEnd(&z);
    // Input that stops early never reaches Z_STREAM_END and is refused here. Bytes after the end
    // of the stream are ignored, which matters to the tolerant base64 decoder, as it can yield a
    // surplus byte.
    if (rc != Z_STREAM_END) {
        SetError(error, "the field data is not a complete zlib stream");
        return false;
    }
    literalstyle::Style decoded;
    if (!decoded.ParsePartialFromString(serialised)) {
        SetError(error, "the field data does not hold a style");
        return false;
    }
    if (!decoded.IsInitialized()) {
        SetError(error, "the style in the field is incomplete (missing " + MissingFields(decoded) + ")");
        return false;
    }
    // The swap hands the result over without copying; the caller's former content is freed with
    // `decoded`. The name must therefore be read from `style` from here on.
    style.Swap(&decoded);
    if (name) *name = StyleText(style.common_info().name());
    return true;
}

bool EncodeStyleForDocument(const literalstyle::Style& style, std::string& text, std::string* error) {
    std::string compressed;
    if (!CompressStyle(style, compressed, error)) return false;
    text = vemo::platform::Base64Encode(compressed);
    return true;
}

bool DecodeStyleFromDocument(std::string_view text, literalstyle::Style& style, std::wstring* name, std::string* error) {
    if (text.empty()) {
        SetError(error, "the field holds no style");
        return false;
    }
    std::string compressed;
    // Unlike the add-in's decoder, this one refuses text that is not proper base64 instead of
    // reading stray characters as 0.
    if (!vemo::platform::Base64DecodeStrict(text, compressed)) {
        SetError(error, "the field data is not base64");
        return false;
    }
    return InflateStyle(compressed, style, name, error);
}

// The first matching field decides and later ones are not looked at; -1 means that no field
// carries a style.
int FindStyleCarrier(const std::vector<std::wstring>& fieldCodes) {
    for (size_t i = 0; i < fieldCodes.size(); ++i) {
        if (EqualsNoCase(fieldCodes[i], kStyleFieldCode)) return static_cast<int>(i);
    }
    return -1;
}

std::wstring ProductStyleFolder() {
    return vemo::platform::KnownFolder(CSIDL_COMMON_DOCUMENTS) + L"/Ostar/Vemo Lumio/DefaultStyle";
}

// An installed style takes precedence over one in the share folder beside the program's own
// folder. The result is empty when neither exists.
std::wstring DefaultStylePath(const std::wstring& fileName) {
    std::error_code ec;
    const std::wstring installed = ProductStyleFolder() + L"/" + fileName;
    if (std::filesystem::is_regular_file(vemo::platform::NativePath(installed), ec)) return installed;
    const std::wstring built = vemo::platform::ExecutableDir() + L"/../share/DefaultStyle/" + fileName;
    if (std::filesystem::is_regular_file(vemo::platform::NativePath(built), ec)) {
        // Removes the ".." by text alone, without resolving links:
        // "/opt/x/bin/../share/DefaultStyle/a" becomes "/opt/x/share/DefaultStyle/a".
        const std::string normal = std::filesystem::path(vemo::platform::NativePath(built)).lexically_normal().string();
        return vemo::text::ConvertCodePage(normal, CP_UTF8);
    }
    return {};
}

}  // namespace citeforge

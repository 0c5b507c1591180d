#include "Header/CiteForge/ReferenceFile.h"

#include <cstring>
#include <vector>

#include "Code/CiteForge/Exchange/BibTexParser.h"
#include "Code/CiteForge/Exchange/EndNoteParser.h"
#include "Code/CiteForge/Exchange/NoteExpressParser.h"
#include "Code/CiteForge/Exchange/RisParser.h"
#include "Code/CiteForge/Exchange/VemoParser.h"
#include "Platform/System/Files.h"
#include "Platform/Text/CodePage.h"
#include "Platform/Text/Unicode.h"

namespace {

// A file opened for reading with shared read access, closed when it goes.
class CReadFile {
public:
    explicit CReadFile(const std::wstring& path)
        : m_h(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                          FILE_ATTRIBUTE_NORMAL, nullptr)) {}
    ~CReadFile() {
        if (IsOpen()) CloseHandle(m_h);
    }
    CReadFile(const CReadFile&) = delete;
    CReadFile& operator=(const CReadFile&) = delete;

    bool IsOpen() const { return m_h != INVALID_HANDLE_VALUE && m_h != nullptr; }
    int64_t Size() const {
        LARGE_INTEGER size{};
        if (!GetFileSizeEx(m_h, &size)) return -1;
        return size.QuadPart;
    }
    // Up to `length` bytes; the count read (0 at the end or on an error).
    size_t Read(char* buffer, size_t length) {
        DWORD got = 0;
        if (!ReadFile(m_h, buffer, static_cast<DWORD>(length), &got, nullptr)) return 0;
        return got;
    }

private:
    HANDLE m_h;
};

// The UTF-8 test over a stream of bytes.
class CUtf8Check {
public:
    void Feed(const unsigned char* p, size_t n) {
        size_t i = 0;
        while (i < n && m_ok) {
            if (m_pending > 0) {
                const unsigned char c = p[i++];
                if (c < 0x80 || c > 0xBF) m_ok = false;
                --m_pending;
                continue;
            }
            // Plain bytes eight at a time.
            while (i + 8 <= n) {
                uint64_t word;
                std::memcpy(&word, p + i, 8);
                if (word & 0x8080808080808080ULL) break;
                i += 8;
            }
            if (i >= n) break;
            const unsigned char c = p[i++];
            if (c < 0x80) continue;
            m_high = true;
            // The 1-bits after the highest one: 0xC0 to 0xDF 1, ..., 0xFF 7; 0x80 to 0xBF none.
            const int count = __builtin_clz((static_cast<unsigned>(static_cast<unsigned char>(~c)) << 24) | 0x00FFFFFFu) - 1;
            if (count == 0) m_ok = false;
            m_pending = count;
        }
    }
    bool Result() const { return m_ok && m_pending == 0 && m_high; }

private:
    bool m_ok = true;
    bool m_high = false;
    int m_pending = 0;
};

}  // namespace

EReferenceFileState CheckReferenceFile(const std::wstring& path, int64_t* size) {
    CReadFile f(path);
    if (!f.IsOpen()) return EReferenceFileState::Missing;
    int64_t n = f.Size();
    if (size) *size = n;
    if (n < 0) return EReferenceFileState::Missing;
    return n > kMaxReferenceFileBytes ? EReferenceFileState::TooLarge : EReferenceFileState::Readable;
}

std::wstring LoadTextFile(const std::wstring& path, unsigned codePage) {
    CReadFile f(path);
    if (!f.IsOpen()) return std::wstring();
    int64_t size = f.Size();
    if (size < 0 || size > kMaxReferenceFileBytes) return std::wstring();
    std::string bytes;
    bytes.resize(static_cast<size_t>(size));
    size_t got = 0;
    while (got < bytes.size()) {
        size_t n = f.Read(bytes.data() + got, bytes.size() - got);
        if (n == 0) break;
        got += n;
    }
    bytes.resize(got);
    if (codePage == 1200 || codePage == 1201) {
        if (codePage == 1201) {
            for (size_t i = 0; i + 1 < bytes.size(); i += 2) std::swap(bytes[i], bytes[i + 1]);
        }
        return vemo::text::DecodeUtf16LE(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size() / 2);
    }
    return vemo::text::ConvertCodePage(bytes, codePage);
}

bool IsUtf8Text(const void* bytes, size_t length) {
    if (!bytes || length == 0) return false;
    CUtf8Check check;
    check.Feed(static_cast<const unsigned char*>(bytes), length);
    return check.Result();
}

unsigned DetectFileCodePage(const std::wstring& path) {
    const unsigned ansi = GetACP();
    CReadFile f(path);
    if (!f.IsOpen()) return ansi;
    std::vector<char> buffer(1 << 16);
    size_t n = f.Read(buffer.data(), buffer.size());
    if (n == 0) return ansi;
    const auto* b = reinterpret_cast<const unsigned char*>(buffer.data());
    if (n >= 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF) return 65001;
    if (n >= 2 && b[0] == 0xFF && b[1] == 0xFE) return 1200;
    if (n >= 2 && b[0] == 0xFE && b[1] == 0xFF) return 1201;
    CUtf8Check check;
    while (n > 0) {
        check.Feed(b, n);
        n = f.Read(buffer.data(), buffer.size());
    }
    return check.Result() ? 65001 : ansi;
}

int DetectTextFormat(const std::wstring& text) {
    if (VemoParser().IsMyFormat(text)) return eRefFormatXml;
    if (RIS_Parser().IsMyFormat(text)) return eRefFormatRis;
    if (EndNoteParser().IsMyFormat(text)) return eRefFormatEndNote;
    if (NoteExpressParser().IsMyFormat(text)) return eRefFormatNoteExpress;
    if (RefBibTexParser().IsMyFormat(text)) return eRefFormatBibTex;
    return eRefFormatXml;
}

int DetectReferenceFormat(const std::wstring& path) {
    {
        CReadFile f(path);
        if (!f.IsOpen()) return -1;
    }
    return DetectTextFormat(LoadTextFile(path, DetectFileCodePage(path)));
}

void ReadReferenceText(const std::wstring& text, int format, SReferenceReadResult& result) {
    if (text.empty()) return;
    switch (format) {
    case eRefFormatXml:
        VemoParser().ReadRecords(text, result);
        break;
    case eRefFormatEndNote:
        EndNoteParser().ReadRecords(text, result);
        break;
    case eRefFormatNoteExpress:
        NoteExpressParser().ReadRecords(text, result);
        break;
    case eRefFormatRis:
        RIS_Parser().ReadRis(text, result);
        break;
    case eRefFormatBibTex:
        RefBibTexParser().ReadRecords(text, result);
        break;
    default:
        break;
    }
}

int ReadReferenceFile(const std::wstring& path, unsigned codePage, int format, SReferenceReadResult& result) {
    ReadReferenceText(LoadTextFile(path, codePage), format, result);
    return 0;
}

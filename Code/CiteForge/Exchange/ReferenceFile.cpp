#include "Header/CiteForge/ReferenceFile.h"

#include <algorithm>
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

// Bytes of the file as wide text in the code page (1200 UTF-16LE, 1201 UTF-16BE).
std::wstring DecodeBytes(std::string& bytes, unsigned codePage) {
    if (codePage == 1200 || codePage == 1201) {
        if (codePage == 1201) {
            for (size_t i = 0; i + 1 < bytes.size(); i += 2) std::swap(bytes[i], bytes[i + 1]);
        }
        return vemo::text::DecodeUtf16LE(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size() / 2);
    }
    return vemo::text::ConvertCodePage(bytes, codePage);
}

// The length of the bytes up to and with their last line feed (a whole UTF-16 unit for 1200
// and 1201), 0 when they hold none. A line feed never lies inside a character of the code
// pages the files come in, so what comes before it converts alone as it does in the whole.
size_t ThroughLastLineFeed(const std::string& bytes, unsigned codePage) {
    if (codePage == 1200 || codePage == 1201) {
        for (size_t i = bytes.size() & ~size_t{1}; i >= 2; i -= 2) {
            const char lo = codePage == 1200 ? bytes[i - 2] : bytes[i - 1];
            const char hi = codePage == 1200 ? bytes[i - 1] : bytes[i - 2];
            if (lo == '\n' && hi == 0) return i;
        }
        return 0;
    }
    const size_t at = bytes.rfind('\n');
    return at == std::string::npos ? 0 : at + 1;
}

// Line breaks of a text as the readers count lines (CR LF, CR or LF once each).
int32_t LineBreaks(std::wstring_view text) {
    int32_t n = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const wchar_t c = text[i];
        if (c == L'\n' || (c == L'\r' && (i + 1 >= text.size() || text[i + 1] != L'\n'))) ++n;
    }
    return n;
}

}  // namespace

bool CanReadInPieces(int format) { return format == eRefFormatRis; }

bool ReadReferenceFileInPieces(const std::wstring& path, unsigned codePage, int format,
                               const std::function<bool(SReferenceReadResult&)>& piece,
                               const std::function<void(int64_t, int64_t)>& progress, size_t pieceBytes) {
    CReadFile f(path);
    if (!f.IsOpen() || !CanReadInPieces(format)) return false;
    const int64_t total = std::max<int64_t>(f.Size(), 0);
    pieceBytes = std::max<size_t>(pieceBytes, 64);
    std::string bytes;      // read, not yet converted (a line not yet complete)
    std::wstring text;      // converted, not yet read (the last record, perhaps not complete)
    int64_t done = 0;
    int32_t recordsBefore = 0, linesBefore = 0;
    // Reads text[0, end) as a piece of the file, numbering its rejected records over the file.
    auto readUpTo = [&](size_t end) {
        // The rest (one record at most) is set aside, the piece read where it lies.
        std::wstring rest = text.substr(end);
        text.resize(end);
        SReferenceReadResult r;
        ReadReferenceText(text, format, r);
        for (auto& rejected : r.vecRejected) {
            rejected.nRecord += recordsBefore;
            if (rejected.nLine > 0) rejected.nLine += linesBefore;
        }
        recordsBefore += static_cast<int32_t>(r.vecLiterature.size()) + r.nFailed;
        linesBefore += LineBreaks(text);
        text = std::move(rest);
        return piece(r);
    };
    std::vector<char> block(pieceBytes);
    for (;;) {
        const size_t n = f.Read(block.data(), block.size());
        done += static_cast<int64_t>(n);
        const bool atEnd = n == 0;
        bytes.append(block.data(), n);
        const size_t whole = atEnd ? bytes.size() : ThroughLastLineFeed(bytes, codePage);
        if (whole > 0) {
            std::string rest = bytes.substr(whole);
            bytes.resize(whole);
            const size_t from = text.size();
            if (text.empty()) {
                text = DecodeBytes(bytes, codePage);
            } else {
                text += DecodeBytes(bytes, codePage);
            }
            bytes = std::move(rest);
            if (!atEnd) {
                // The records before the last record start are read now; the last may go on.
                const size_t cut = RIS_Parser::LastRecordStart(text, from);
                if (cut != std::wstring::npos && cut > 0 && !readUpTo(cut)) return true;
            }
        }
        if (progress) progress(done, total);
        if (atEnd) break;
    }
    if (!text.empty()) readUpTo(text.size());
    return true;
}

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
    return DecodeBytes(bytes, codePage);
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
    int64_t size = 0;
    {
        CReadFile f(path);
        if (!f.IsOpen()) return -1;
        size = f.Size();
    }
    const unsigned codePage = DetectFileCodePage(path);
    if (size <= kMaxReferenceFileBytes) return DetectTextFormat(LoadTextFile(path, codePage));
    // A larger file by its first lines.
    return DetectTextFormat(LoadTextHead(path, codePage));
}

std::wstring LoadTextHead(const std::wstring& path, unsigned codePage, size_t bytes) {
    CReadFile f(path);
    if (!f.IsOpen()) return std::wstring();
    std::string head(bytes, '\0');
    size_t got = 0;
    for (size_t n; got < head.size() && (n = f.Read(head.data() + got, head.size() - got)) > 0;) got += n;
    head.resize(got);
    if (got == bytes)
        if (const size_t whole = ThroughLastLineFeed(head, codePage)) head.resize(whole);
    return DecodeBytes(head, codePage);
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

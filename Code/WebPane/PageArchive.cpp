/*
 * Serves pages straight out of an encrypted zip. ProvideArchiveResource locates the archive,
 * ProvideFromArchive cuts the member name out of the URL, and a CefZlibReadHandler made for that
 * one request reads the member in blocks until Read returns 0, after which CheckEnd compares
 * length and check sum. Inside the handler Fill does the work: raw bytes from minizip, decryption
 * by PkCipher, then inflation by zlib for deflated members. Requests share the archive location
 * and the directory index, each behind its own mutex; the open file, cipher and inflate state
 * belong to one handler.
 */
#include "Code/WebPane/PageArchive.h"

#include <minizip/unzip.h>
#include <zlib.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <map>

#include "Code/WebPane/MainContext.h"
#include "Common/Log/CxLog.h"
#include "Common/Log/DetailLog.h"
#include "Common/Settings/CommonSettings.h"
#include "Platform/System/Path.h"
#include "Platform/System/SysInfo.h"
#include "Platform/Text/Unicode.h"

#ifndef VEMO_ARCHIVE_KEY_HEX
#error "the archive password comes from the build (VEMO_WEBPANE_ARCHIVE_PASSWORD)"
#endif

namespace webpane {
namespace {

// ASCII letters only: the bytes of UTF-8 characters beyond ASCII pass unchanged, so those match by
// exact bytes. The index and the lookup both go through here and must keep using the same folding.
std::string Lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

std::wstring W(const std::string& s) { return vemo::text::Utf8ToWide(s); }

bool FileExists(const std::string& path) {
    struct stat st{};
    return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

struct Location {
    std::mutex lock;
    std::string path;
};
Location& TheLocation() {
    static Location* l = new Location;
    return *l;
}

// The member index of one archive file: lower-case name -> its place in the directory.
struct Index {
    int64_t size = -1, mtime = -1;
    // Positions are offsets in the zip's directory, not state of one handle, so they stay usable
    // in each later opening of the unchanged file.
    std::map<std::string, unz64_file_pos> members;
};
struct Indexes {
    std::mutex lock;
    std::map<std::string, std::shared_ptr<const Index>> byPath;
};
Indexes& TheIndexes() {
    static Indexes* i = new Indexes;
    return *i;
}

struct Zip {
    unzFile file = nullptr;
    std::string path;
    std::shared_ptr<const Index> index;
};

// Returns the cached index while size and modification time still match, else scans the directory.
// The scan runs outside the lock: two threads may both build an index, and the last one stored
// stays. Users hold a shared_ptr, so replacing the entry does not disturb a reader of the older
// index. Null means the file could not be examined.
std::shared_ptr<const Index> IndexOf(unzFile file, const std::string& path) {
    struct stat st{};
    if (stat(path.c_str(), &st) != 0) return nullptr;
    Indexes& all = TheIndexes();
    {
        std::lock_guard<std::mutex> g(all.lock);
        auto it = all.byPath.find(path);
        if (it != all.byPath.end() && it->second->size == st.st_size && it->second->mtime == st.st_mtime)
            return it->second;
    }
    auto index = std::make_shared<Index>();
    index->size = st.st_size;
    index->mtime = st.st_mtime;
    unz_global_info64 info{};
    if (unzGetGlobalInfo64(file, &info) != UNZ_OK) {
        std::printf("error %d with zipfile in unzGetGlobalInfo \n", UNZ_ERRNO);
        return index;
    }
    int rc = unzGoToFirstFile(file);
    for (ZPOS64_T i = 0; rc == UNZ_OK && i < info.number_entry; ++i) {
        char name[256] = {};
        unz_file_info64 fi{};
        if ((rc = unzGetCurrentFileInfo64(file, &fi, name, sizeof name, nullptr, 0, nullptr, 0)) != UNZ_OK) {
            std::printf("error %d with zipfile in unzGetCurrentFileInfo\n", rc);
        } else {
            unz64_file_pos pos{};
            if (unzGetFilePos64(file, &pos) == UNZ_OK) index->members.emplace(Lower(name), pos);  // the first wins
        }
        if (i + 1 < info.number_entry && (rc = unzGoToNextFile(file)) != UNZ_OK)
            std::printf("error %d with zipfile in unzGoToNextFile\n", rc);
    }
    std::lock_guard<std::mutex> g(all.lock);
    all.byPath[path] = index;
    return index;
}

}  // namespace

std::string ArchivePassword() {
    static const std::string password = [] {
        const char* hex = VEMO_ARCHIVE_KEY_HEX;
        std::string out;
        // Setting bit 0x20 folds A-F to a-f: "4F" gives 4 * 16 + 15 = 79. An odd last digit is
        // dropped.
        auto digit = [](char c) { return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10; };
        for (size_t i = 0; hex[i] && hex[i + 1]; i += 2) out += static_cast<char>(digit(hex[i]) * 16 + digit(hex[i + 1]));
        return out;
    }();
    return password;
}

int GetLumio_HtmlZipFile(std::string& path, std::string& folder) {
    folder = kArchiveFolder;
    Location& l = TheLocation();
    std::lock_guard<std::mutex> g(l.lock);
    if (l.path.empty()) {
        std::string shared = vemo::platform::NativePath(GetProductFolder() + W(kArchiveFile));
        VEMO_DETAIL(__FILE__, __PRETTY_FUNCTION__, L"开始获取公共文件夹下的前端文件（%s）", W(shared).c_str());
        if (!FileExists(shared)) {
            wchar_t module[4096] = {};
            GetModuleFileNameW(nullptr, module, 4096);
            std::string program = vemo::platform::NativePath(module);
            program = program.substr(0, program.find_last_of('/') + 1) + kArchiveFile;
            VEMO_DETAIL(__FILE__, __PRETTY_FUNCTION__, L"开始获取当前程序路径下的前端文件（%s）", W(program).c_str());
            // Taken without a check and kept in l.path even when no file is there;
            // ProvideFromArchive tests for the file on each request.
            shared = program;
        }
        l.path = shared;
        VEMO_DETAIL(__FILE__, __PRETTY_FUNCTION__, L"获取到前端文件（%s）", W(l.path).c_str());
    }
    path = l.path;
    return 1;
}

void ForgetArchiveLocationForTests() {
    std::lock_guard<std::mutex> g(TheLocation().lock);
    TheLocation().path.clear();
}

void* OpenZlib(const std::string& path) {
    unzFile f = unzOpen64(path.c_str());
    if (!f) f = unzOpen64((path.substr(0, 255) + ".zip").c_str());
    if (!f) {
        std::printf("Cannot open %s or %s.zip\n", path.c_str(), path.c_str());
        CXLOG_MSG(L"Cannot open %s or %s.zip", W(path).c_str(), W(path).c_str());
        return nullptr;
    }
    std::printf("%s opened\n", path.c_str());
    auto* zip = new Zip;
    zip->file = f;
    zip->path = path;
    return zip;
}

void CloseZlib(void* handle) {
    auto* zip = static_cast<Zip*>(handle);
    if (!zip) return;
    unzCloseCurrentFile(zip->file);
    unzClose(zip->file);
    delete zip;
}

// Result: 1 found and open, 0 no such member or no index, negative an error; callers must compare
// with 1, not test for non-zero. The index is fetched at the first search and then kept for the
// handle.
int FindZipMember(void* handle, const std::string& name) {
    auto* zip = static_cast<Zip*>(handle);
    if (!zip) {
        std::printf("error %d with zipfile in unzGetGlobalInfo \n", -102);
        return -102;
    }
    if (!zip->index) zip->index = IndexOf(zip->file, zip->path);
    if (!zip->index) return 0;
    auto it = zip->index->members.find(Lower(name));
    if (it == zip->index->members.end()) return 0;
    unz64_file_pos pos = it->second;
    int rc = unzGoToFilePos64(zip->file, &pos);
    if (rc != UNZ_OK) return rc;
    // Opened raw: the member is decrypted here, whatever its flags say, then inflated.
    int method = 0, level = 0;
    // In raw mode minizip neither decrypts nor inflates, so the first 12 bytes read are the
    // encryption header that Fill consumes.
    if ((rc = unzOpenCurrentFile2(zip->file, &method, &level, 1)) != UNZ_OK) {
        std::printf("error %d with zipfile in unzOpenCurrentFilePassword\n", rc);
        return rc;
    }
    return 1;
}

int ReadZipMember(void* handle, void* buffer, unsigned count) {
    auto* zip = static_cast<Zip*>(handle);
    if (!zip) return -102;
    const int rc = unzReadCurrentFile(zip->file, buffer, count);
    if (rc < 0) std::printf("error %d with zipfile in unzReadCurrentFile\n", rc);
    return rc;
}

PkCipher::PkCipher(const std::string& password) {
    m_keys[0] = 0x12345678u, m_keys[1] = 0x23456789u, m_keys[2] = 0x34567890u;
    for (unsigned char c : password) Update(c);
}

// Advances the three keys by one plain byte. Each key feeds the next, so the order of the three
// steps matters: the second uses the new first key, the third the new second key.
void PkCipher::Update(unsigned char plain) {
    static const z_crc_t* table = get_crc_table();
    m_keys[0] = (m_keys[0] >> 8) ^ static_cast<uint32_t>(table[(m_keys[0] ^ plain) & 0xFF]);
    m_keys[1] = (m_keys[1] + (m_keys[0] & 0xFF)) * 134775813u + 1;
    m_keys[2] = (m_keys[2] >> 8) ^ static_cast<uint32_t>(table[(m_keys[2] ^ (m_keys[1] >> 24)) & 0xFF]);
}

unsigned char PkCipher::Stream() const {
    const uint32_t t = (m_keys[2] | 2) & 0xFFFF;
    // t is at most 65535, so the product is at most 65535 * 65534 = 4294770690 and still fits 32
    // bits.
    return static_cast<unsigned char>(((t * (t ^ 1)) >> 8) & 0xFF);
}

void PkCipher::Decrypt(unsigned char* data, size_t size) {
    for (size_t i = 0; i < size; ++i) {
        // The keys follow the plain text: here the byte is plain only after the XOR, while Encrypt
        // must save it before.
        data[i] ^= Stream();
        Update(data[i]);
    }
}

void PkCipher::Encrypt(unsigned char* data, size_t size) {
    for (size_t i = 0; i < size; ++i) {
        const unsigned char plain = data[i];
        data[i] ^= Stream();
        Update(plain);
    }
}

void ArchiveKeySetup(uint32_t keys[3], const uint32_t*) {
    PkCipher cipher(ArchivePassword());
    // Copies the object's bytes, which works because m_keys is PkCipher's only member and the
    // class has no virtual functions; a virtual function or a member placed before m_keys would
    // break this.
    std::memcpy(keys, &cipher, sizeof(uint32_t) * 3);
}

// One member being read: raw bytes decrypted, then inflated (deflate) or as they are (stored).
struct CefZlibReadHandler::Member {
    explicit Member(const std::string& password) : cipher(password) {}
    PkCipher cipher;
    int method = 0;
    bool encrypted = false, headerRead = false, ended = false, streamOpen = false;
    uint32_t crc = 0, check = 0;
    uint32_t running = 0;
    int64_t size = 0, delivered = 0;
    z_stream z{};
    unsigned char in[8192];
    ~Member() {
        if (streamOpen) inflateEnd(&z);
    }
};

CefZlibReadHandler::CefZlibReadHandler(const std::string& archive, const std::string& member) : m_member(member) {
    m_zip = OpenZlib(archive);
    // A null handle is allowed here: FindZipMember answers -102 and the reader counts as not
    // found. m then stays null, so the public methods that use it test m_found first.
    m_found = FindZipMember(m_zip, member) == 1 ? 1 : 0;
    if (!m_found) return;
    m = std::make_unique<Member>(ArchivePassword());
    unz_file_info64 fi{};
    if (unzGetCurrentFileInfo64(static_cast<Zip*>(m_zip)->file, &fi, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK) {
        m_found = 0;
        return;
    }
    m->encrypted = (fi.flag & 1) != 0;
    m->method = static_cast<int>(fi.compression_method);
    m->crc = static_cast<uint32_t>(fi.crc);
    // The check byte: the CRC's high byte, or the time's when sizes follow the data.
    m->check = (fi.flag & 8) ? ((fi.dosDate >> 8) & 0xFF) : (m->crc >> 24);
    m->size = static_cast<int64_t>(fi.uncompressed_size);
    if (m->method == Z_DEFLATED) {
        // Negative window bits select raw deflate, as zip members carry no zlib header.
        m->streamOpen = inflateInit2(&m->z, -MAX_WBITS) == Z_OK;
    }
}

CefZlibReadHandler::~CefZlibReadHandler() {
    m.reset();
    CloseZlib(m_zip);
}

// Logs only the first error and returns the code given. m_errorLogged is also the state behind
// Failed: once it is set, Fill refuses every further read.
int CefZlibReadHandler::Fail(int code) {
    if (!m_errorLogged) {
        CXLOG_MSG(L"zlib读取文件失败：%s, error code: %d", W(m_member).c_str(), code);
        m_errorLogged = 1;
    }
    return code;
}

// Produces up to count plain bytes; count must be above 0, and a result of 0 means the member has
// ended. The caller holds m_lock. Cipher and inflate states run on from call to call, so a member
// can only be read front to back.
int CefZlibReadHandler::Fill(unsigned char* out, size_t count) {
    if (m_errorLogged) return UNZ_BADZIPFILE;
    if (m->ended) return 0;
    if (!m->encrypted) return Fail(UNZ_BADZIPFILE);  // the reader always decrypts
    if (!m->headerRead) {
        unsigned char head[12];
        if (ReadZipMember(m_zip, head, 12) != 12) return Fail(UNZ_BADZIPFILE);
        // The header is not page data, but it must pass through the cipher: decrypting it brings
        // the keys to the state the first data byte needs.
        m->cipher.Decrypt(head, 12);
        // When the check comes from a CRC of 0xA1B2C3D4, the last header byte must decrypt to
        // 0xA1. One byte lets about 1 wrong password in 256 through; a broken deflate stream or
        // the check sum then reveals it.
        if (head[11] != m->check) return Fail(UNZ_BADZIPFILE);  // another password
        m->headerRead = true;
    }
    size_t produced = 0;
    if (m->method == 0) {
        const int rc = ReadZipMember(m_zip, out, static_cast<unsigned>(count));
        if (rc < 0) return Fail(rc);
        m->cipher.Decrypt(out, static_cast<size_t>(rc));
        produced = static_cast<size_t>(rc);
        if (rc == 0) m->ended = true;
    } else if (m->method == Z_DEFLATED && m->streamOpen) {
        m->z.next_out = out;
        m->z.avail_out = static_cast<uInt>(count);
        while (m->z.avail_out > 0 && !m->ended) {
            // Input left over from the last call is used up first; it lies in the Member's own
            // buffer, so it survives between calls.
            if (m->z.avail_in == 0) {
                const int rc = ReadZipMember(m_zip, m->in, sizeof m->in);
                if (rc < 0) return Fail(rc);
                if (rc == 0) return Fail(Z_DATA_ERROR);  // the data end before the stream does
                m->cipher.Decrypt(m->in, static_cast<size_t>(rc));
                m->z.next_in = m->in;
                m->z.avail_in = static_cast<uInt>(rc);
            }
            const int rc = inflate(&m->z, Z_NO_FLUSH);
            if (rc == Z_STREAM_END) m->ended = true;
            else if (rc != Z_OK) return Fail(rc == Z_BUF_ERROR ? Z_DATA_ERROR : rc);
        }
        produced = count - m->z.avail_out;
    } else {
        return Fail(UNZ_BADZIPFILE);
    }
    if (m->delivered + static_cast<int64_t>(produced) > m->size) return Fail(UNZ_BADZIPFILE);  // beyond its size
    m->running = static_cast<uint32_t>(crc32(m->running, out, static_cast<uInt>(produced)));
    m->delivered += static_cast<int64_t>(produced);
    if (produced == 0 && !m->ended) return Fail(UNZ_BADZIPFILE);
    return static_cast<int>(produced);
}

// The middle parameter is ignored and count is in bytes: asking for 10000 gives at most 8192. End
// and error both give 0; Failed tells them apart.
size_t CefZlibReadHandler::Read(void* buffer, size_t, size_t count) {
    std::lock_guard<std::mutex> g(m_lock);
    if (!m_found) return 0;
    const int rc = Fill(static_cast<unsigned char*>(buffer), std::min<size_t>(count, 8192));
    return rc > 0 ? static_cast<size_t>(rc) : 0;
}

// Call it only after Read has returned 0. A deflated member of exactly 8192 bytes may fill the
// first block before zlib reports the stream end; the next Read then gives 0 and sets ended.
bool CefZlibReadHandler::CheckEnd() {
    std::lock_guard<std::mutex> g(m_lock);
    if (!m_found || m_errorLogged) return false;
    if (!m->ended || m->delivered != m->size || m->running != m->crc) {
        Fail(UNZ_CRCERROR);
        return false;
    }
    return true;
}

// Accepts only seeks that leave the position where it is; the stream cannot go back or skip.
int CefZlibReadHandler::Seek(int64_t offset, int whence) {
    std::lock_guard<std::mutex> g(m_lock);
    if (!m_found) return -1;
    if ((whence == SEEK_CUR && offset == 0) || (whence == SEEK_SET && offset == m->delivered)) return 0;
    return -1;
}

int64_t CefZlibReadHandler::Tell() {
    std::lock_guard<std::mutex> g(m_lock);
    return m_found ? m->delivered : -1;
}

int CefZlibReadHandler::Eof() {
    std::lock_guard<std::mutex> g(m_lock);
    if (!m_found) return -102;
    return m->delivered >= m->size ? 1 : 0;
}

std::string MimeTypeOf(const std::string& name) {
    static const std::pair<const char*, const char*> kTypes[] = {
        {"html", "text/html"},       {"htm", "text/html"},         {"css", "text/css"},
        {"js", "application/javascript"}, {"json", "application/json"}, {"png", "image/png"},
        {"jpg", "image/jpeg"},       {"jpeg", "image/jpeg"},       {"gif", "image/gif"},
        {"svg", "image/svg+xml"},    {"ico", "image/x-icon"},      {"txt", "text/plain"},
        {"woff", "font/woff"},       {"woff2", "font/woff2"},      {"ttf", "font/ttf"},
        {"xml", "text/xml"},         {"pdf", "application/pdf"},   {"webp", "image/webp"},
    };
    // A dot inside a folder name is no extension: "v1.2/page" falls through to the default type.
    const size_t slash = name.find_last_of("/\\");
    const size_t dot = name.rfind('.');
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) {
        const std::string ext = Lower(name.substr(dot + 1));
        for (const auto& [e, type] : kTypes)
            if (ext == e) return type;
    }
    return "application/octet-stream";
}

bool ProvideFromArchive(const std::string& archive, const std::string& url, std::string& bytes, std::string& mimeType,
                        std::string* reason) {
    bytes.clear();
    mimeType.clear();
    auto decline = [&](const std::wstring& text, bool log) {
        // Passed as an argument, not as the format, since a URL may hold percent signs such as
        // %20.
        if (log) CXLOG_MSG(L"%s", text.c_str());
        if (reason) *reason = vemo::text::WideToUtf8(text);
        return false;
    };
    if (!FileExists(archive)) return decline(W(archive) + L"前端压缩包文件不存在", true);
    const size_t at = url.find(kArchiveFolder);
    if (at == std::string::npos)
        return decline(L"路径无法找到: " + W(url.substr(0, url.find_first_of("?#"))), ::vemo::log::DetailWanted());
    // A URL ending in "lumio_html/a.js?v=2" looks for a member of exactly that name; only the type
    // lookup at the end drops the query, giving application/javascript.
    const std::string member = url.substr(at);
    CefZlibReadHandler reader(archive, member);
    if (!reader.Found())
        return decline(L"error: " + W(archive) + L" 压缩文件中没有获取到文件 " + W(member), true);
    const size_t sep = member.find_last_of('/') != std::string::npos ? member.find_last_of('/') : member.find_last_of('\\');
    if (sep == std::string::npos || sep + 1 == member.size()) return decline(L"no page path: " + W(member), false);
    char buffer[8192];
    for (size_t n; (n = reader.Read(buffer, 1, sizeof buffer)) > 0;) {
        if (static_cast<int64_t>(bytes.size() + n) > kMaxArchiveMember) break;
        bytes.append(buffer, n);
    }
    // A check sum that fails at the end makes every byte suspect: nothing is served then.
    if (!reader.Failed() && !reader.CheckEnd()) bytes.clear();
    mimeType = MimeTypeOf(member.substr(0, member.find_first_of("?#")));
    // True even when bytes is empty or cut short by a read error; false is kept for the requests
    // declined above.
    return true;
}

bool ProvideArchiveResource(const std::string& url, std::string& bytes, std::string& mimeType, std::string* reason) {
    std::string archive, folder;
    GetLumio_HtmlZipFile(archive, folder);
    return ProvideFromArchive(archive, url, bytes, mimeType, reason);
}

}  // namespace webpane

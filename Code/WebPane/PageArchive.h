#pragma once
// The page archive "lumio_html.zip": the retrieval pages, served from the encrypted zip
// without being unpacked.
//
// Contract:
// - The archive is "<common documents>\Ostar\Vemo Lumio\lumio_html.zip" when a file is
//   there, else "lumio_html.zip" beside the host program; the choice is made at the first
//   request and kept for the process (GetLumio_HtmlZipFile).
// - A URL is answered from the member named by the URL from its first "lumio_html" to its
//   end (a query or fragment stays part of the name), matched without letter case, with a
//   MIME type by the extension. Declined, with one log line: no archive file ("%s前端压缩包文件
//   不存在"), no member of that name ("error: %s 压缩文件中没有获取到文件 %s"); without a log
//   line: a name that ends in the folder name or a separator; a URL without "lumio_html" is
//   logged only with detailed logging on, without its query string.
// - Every member is encrypted with the traditional PKWARE scheme under the archive password
//   of the build (the CMake setting VEMO_WEBPANE_ARCHIVE_PASSWORD; the encryption only hides
//   the pages, it protects nothing) and stored or deflated. A member that is not encrypted,
//   a wrong password or damaged data is a read error: the data end there (nothing when the
//   check sum fails at the end), logged once ("zlib读取文件失败：%s, error code: %d").
// - The directory of an archive file is indexed once (again when its size or time changes);
//   each request opens the file anew. Any thread may call; requests share only the index.

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

namespace webpane {

constexpr char kArchiveFolder[] = "lumio_html";
constexpr char kArchiveFile[] = "lumio_html.zip";
constexpr int64_t kMaxArchiveMember = 64ll << 20;

// The archive path (native) and the folder name; always 1.
int GetLumio_HtmlZipFile(std::string& path, std::string& folder);
// Tests and tools: forget the cached path (the next request locates it again).
void ForgetArchiveLocationForTests();

// The archive password of the build.
std::string ArchivePassword();

// Zip reader functions (native paths). FindZipMember: 1 when found and opened for reading.
void* OpenZlib(const std::string& path);
int FindZipMember(void* zip, const std::string& name);
int ReadZipMember(void* zip, void* buffer, unsigned count);
void CloseZlib(void* zip);

// The traditional PKWARE cipher: keys set from a password, bytes encrypted or decrypted in
// place (the archive's members and the packer's).
class PkCipher {
public:
    explicit PkCipher(const std::string& password);
    void Decrypt(unsigned char* data, size_t size);
    void Encrypt(unsigned char* data, size_t size);

private:
    void Update(unsigned char plain);
    unsigned char Stream() const;
    uint32_t m_keys[3];
};
// Sets the three keys from the build's archive password (whatever the caller has).
void ArchiveKeySetup(uint32_t keys[3], const uint32_t* crcTable);

// Reads one member of an archive, 8192 bytes at a time.
class CefZlibReadHandler {
public:
    CefZlibReadHandler(const std::string& archive, const std::string& member);
    ~CefZlibReadHandler();
    CefZlibReadHandler(const CefZlibReadHandler&) = delete;
    CefZlibReadHandler& operator=(const CefZlibReadHandler&) = delete;

    bool Found() const { return m_found == 1; }
    size_t Read(void* buffer, size_t size, size_t count);
    int Seek(int64_t offset, int whence);
    int64_t Tell();
    int Eof();
    bool MayBlock() { return false; }
    // True once a read error (or a failed check sum at the end) was seen.
    bool Failed() const { return m_errorLogged != 0; }
    // At the end of the member: false when its check sum does not match (logged once).
    bool CheckEnd();

private:
    int Fill(unsigned char* out, size_t count);  // bytes of the member, or a negative error
    int Fail(int code);

    void* m_zip = nullptr;
    int m_found = 0;
    std::string m_member;
    int m_errorLogged = 0;
    std::mutex m_lock;
    struct Member;
    std::unique_ptr<Member> m;
};

// The resource provider: the member's bytes and MIME type for a URL, or false (declined,
// *reason the logged text).
bool ProvideArchiveResource(const std::string& url, std::string& bytes, std::string& mimeType,
                            std::string* reason = nullptr);
// The same against a given archive file (webpane-archive get --archive).
bool ProvideFromArchive(const std::string& archive, const std::string& url, std::string& bytes,
                        std::string& mimeType, std::string* reason = nullptr);

// The MIME type of a member name by its extension.
std::string MimeTypeOf(const std::string& name);

}  // namespace webpane

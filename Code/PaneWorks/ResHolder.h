#pragma once
// Resource packs: one CResHolder per "ResourcePack" element files the pack's colours,
// strings, fonts, images and GIFs by id, and reads the bytes of its image files from where
// the pack keeps them (its "respath" and "restype"):
//   0  a folder: the item is a relative path below it ("\" and "/" both separate); an item
//      that would leave the folder ("..", an absolute path) is not there;
//   1  a zip package: the item is found by name whatever its letter case (names flagged as
//      UTF-8 are read as UTF-8, others in the ANSI code page) and unpacked into memory, never
//      onto disk; an item above kMaxPackItemBytes, or whose data does not match its declared
//      size, is not read;
//   2  a program module: the item is "id|type", the module's resource of that id (low 16
//      bits) and type (lower-cased). Modules are only read, never loaded: a module pack names
//      a module already in the process (the program or a library it loaded).
// A pack path holding ":" (a drive path) or starting with "/" is used as it stands; any other
// is below the running program's folder.
//
// The bytes are read by the pack's reader (CResPackReader), which the pack's images and GIFs
// share, so an image first drawn after its skin was unloaded still reads its pack. Zip
// packages are opened once per process (a package that fails to open is logged once and
// never tried again) and closed when the last reader goes.

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Code/PaneWorks/ResValues.h"
#include "Header/PaneWorks/PaneWorksExport.h"
#include "Platform/Base/WinTypes.h"

namespace Oru {

class CResImage;
class CResGifImage;

enum EResKind { RESKIND_COLOR = 0, RESKIND_STRING = 1, RESKIND_FONT = 2, RESKIND_IMAGE = 3, RESKIND_GIF = 4, RESKIND_NONE = 5 };

// "Color", "String", "Font", "Image", "GifImage" in any letter case; RESKIND_NONE otherwise.
PANEWORKS_API EResKind ResKindFromName(const std::wstring& name);

// The running program's folder with its trailing separator (no length cap).
PANEWORKS_API std::wstring GetExeFolder();
// Where a pack path or skin file name is: unchanged when it holds ":" or starts with "/",
// else below the program folder.
PANEWORKS_API std::wstring PackLocation(const std::wstring& path);

constexpr size_t kMaxPackItemBytes = 64u << 20;

class PANEWORKS_API CResPackReader {
public:
    CResPackReader();
    ~CResPackReader();
    CResPackReader(const CResPackReader&) = delete;
    CResPackReader& operator=(const CResPackReader&) = delete;

    void SetPack(const std::wstring& path, int type);
    const std::wstring& PackPath() const { return m_path; }
    int PackType() const { return m_type; }
    // One whole item into `out`; false (and the pack's log lines) when it cannot be read.
    bool Read(const std::wstring& item, std::vector<BYTE>& out);

private:
    bool ReadFolder(const std::wstring& item, std::vector<BYTE>& out);
    bool ReadZip(const std::wstring& item, std::vector<BYTE>& out);
    bool ReadModule(const std::wstring& item, std::vector<BYTE>& out);

    std::mutex m_lock;
    std::wstring m_path;
    int m_type = 0;
};

class PANEWORKS_API CResHolder {
public:
    CResHolder();
    ~CResHolder();
    CResHolder(const CResHolder&) = delete;
    CResHolder& operator=(const CResHolder&) = delete;

    void SetPackPath(const std::wstring& path) { m_reader->SetPack(path, m_reader->PackType()); }
    void SetPackType(int type) { m_reader->SetPack(m_reader->PackPath(), type); }
    const std::wstring& GetPackPath() const { return m_reader->PackPath(); }
    int GetPackType() const { return m_reader->PackType(); }
    const std::shared_ptr<CResPackReader>& Reader() const { return m_reader; }

    // Makes, parses and files one resource (a later one of the same kind and id replaces the
    // earlier); false for RESKIND_NONE.
    bool AddResource(EResKind kind, int id, const wchar_t* value);
    bool AddResource(const std::wstring& kindName, const std::wstring& idText, const wchar_t* value);

    bool GetColor(int id, std::shared_ptr<CResColor>& out) const;
    bool GetString(int id, std::shared_ptr<CResString>& out) const;
    bool GetFont(int id, std::shared_ptr<CResFont>& out) const;
    bool GetImage(int id, std::shared_ptr<CResImage>& out) const;
    bool GetGifImage(int id, std::shared_ptr<CResGifImage>& out) const;

    // Reads one item into the holder's buffer; the bytes stay valid until the next read.
    bool GetBuff(const std::wstring& item, const BYTE** bytes, size_t* length);
    bool ReserveBuffer(size_t n);

    const std::map<int, std::shared_ptr<CResColor>>& Colors() const { return m_colors; }
    const std::map<int, std::shared_ptr<CResString>>& Strings() const { return m_strings; }
    const std::map<int, std::shared_ptr<CResFont>>& Fonts() const { return m_fonts; }
    const std::map<int, std::shared_ptr<CResImage>>& Images() const { return m_images; }
    const std::map<int, std::shared_ptr<CResGifImage>>& Gifs() const { return m_gifs; }

private:
    std::map<int, std::shared_ptr<CResColor>> m_colors;
    std::map<int, std::shared_ptr<CResString>> m_strings;
    std::map<int, std::shared_ptr<CResFont>> m_fonts;
    std::map<int, std::shared_ptr<CResImage>> m_images;
    std::map<int, std::shared_ptr<CResGifImage>> m_gifs;
    std::shared_ptr<CResPackReader> m_reader;
    std::vector<BYTE> m_buffer;
};

// For tests: whether the process keeps any zip package open (false once every reader went).
PANEWORKS_API bool PackFilesOpen();

}  // namespace Oru

/*
 * Reads a zip archive of journals through minizip in two passes that each open the file anew. Open
 * lists the member names and inflates the first member into memory; ParseDescription turns such
 * bytes into pairs of rows, and TemplateMembers derives from a catalogue row the member names in
 * the form ExtractTo looks up. Names are compared with "/" as separator, which is why each side
 * goes through Slashed. ExtractTo uses the path that Open stored, so Open has to come first. Both
 * passes inflate through ReadCurrent, which enforces the size limits.
 */
#include "Code/ManuscriptPost/Dialogs/JournalArchive.h"

#include <fstream>

#include <minizip/unzip.h>

#include "Code/ManuscriptPost/Data/DBTableData.h"
#include "Code/ManuscriptPost/Data/Utilities.h"
#include "Code/ManuscriptPost/Dialogs/HtmlTableDataTool.h"
#include "Platform/System/Path.h"
#include "Platform/Text/CodePage.h"

namespace vemo::manuscript {

namespace {

constexpr size_t kMostMembers = 1000000;
constexpr size_t kMostNameBytes = 4096;

std::string Slashed(std::string s) {
    for (char& c : s)
        if (c == '\\') c = '/';
    return s;
}

// Owns the minizip handle, so each early return in Open and ExtractTo closes it. Get answers null
// when opening failed, and callers test that before any other minizip call. Copying is off because
// two owners would close the same handle twice.
class Archive {
public:
    explicit Archive(const std::string& ansiPath)
        : m_file(unzOpen64(vemo::platform::NativePath(vemo::text::AnsiToWide(ansiPath)).c_str())) {}
    ~Archive() {
        if (m_file) unzClose(m_file);
    }
    Archive(const Archive&) = delete;
    Archive& operator=(const Archive&) = delete;
    unzFile Get() const { return m_file; }

private:
    unzFile m_file;
};

// The current member's name, or false when it cannot be read or is longer than a path.
bool CurrentName(unzFile zip, std::string* name, unz_file_info64* info) {
    char buffer[kMostNameBytes + 1];
    if (unzGetCurrentFileInfo64(zip, info, buffer, sizeof buffer, nullptr, 0, nullptr, 0) != UNZ_OK) return false;
    // size_filename is the archive's own figure and may exceed the buffer, so it is checked before
    // that many bytes are copied out of it.
    if (info->size_filename > kMostNameBytes) return false;
    name->assign(buffer, info->size_filename);
    return true;
}

// Inflates the current member, handing each piece to `sink`; at most `most` bytes, and no more
// than its header declares. The checksum is checked at the end.
template <class Sink>
bool ReadCurrent(unzFile zip, const unz_file_info64& info, uint64_t most, uint64_t* total, Sink sink,
                 std::string* why) {
    if (info.flag & 1) {
        *why = "encrypted member";
        return false;
    }
    // Refuses by the declared size before anything is inflated. The loop below still counts what
    // really comes out, since a header can declare too little.
    if (info.uncompressed_size > most) {
        *why = "member larger than allowed";
        return false;
    }
    if (unzOpenCurrentFile(zip) != UNZ_OK) {
        *why = "member cannot be opened";
        return false;
    }
    char buffer[64 * 1024];
    uint64_t got = 0;
    bool ok = true;
    for (;;) {
        const int n = unzReadCurrentFile(zip, buffer, sizeof buffer);
        if (n < 0) {
            *why = "damaged member data";
            ok = false;
            break;
        }
        if (n == 0) break;
        got += static_cast<uint64_t>(n);
        *total += static_cast<uint64_t>(n);
        // total runs on across the members of one ExtractTo call: four members of 256 MB reach 1
        // GB exactly and pass, and one more byte from a fifth stops the extraction. The test comes
        // before the sink, so an excess piece is not written.
        if (got > info.uncompressed_size || got > most || *total > JournalArchive::kMostTotal) {
            *why = "member inflates beyond its size";
            ok = false;
            break;
        }
        if (!sink(buffer, static_cast<size_t>(n))) {
            *why = "member cannot be written";
            ok = false;
            break;
        }
    }
    // minizip reports a wrong checksum on closing, once the member was read to its end. The member
    // is therefore closed after a failure too, but the closing result counts only if the loop
    // succeeded, so an earlier reason is not overwritten.
    const int closed = unzCloseCurrentFile(zip);
    if (ok && (closed != UNZ_OK || got != info.uncompressed_size)) {
        *why = closed == UNZ_CRCERROR ? "member checksum wrong" : "member shorter than its size";
        ok = false;
    }
    return ok;
}

// A read position over the description's bytes. Each read checks the remainder before it advances,
// so m_at never passes the end and subtracting it from the size cannot wrap. The string is held by
// reference and must outlive this object.
class Bytes {
public:
    Bytes(const std::string& bytes) : m_bytes(bytes) {}
    bool U32(uint32_t* v) {
        // The number is little-endian: the bytes 10 01 00 00 (hex) give 0x110, which is 272.
        if (m_bytes.size() - m_at < 4) return false;
        const auto* p = reinterpret_cast<const unsigned char*>(m_bytes.data() + m_at);
        *v = p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
        m_at += 4;
        return true;
    }
    bool Text(std::string* out) {
        uint32_t len = 0;
        // Comparing the length with the remainder, rather than adding it to m_at, leaves no sum
        // that could overflow.
        if (!U32(&len) || len > m_bytes.size() - m_at) return false;
        out->assign(m_bytes, m_at, len);
        m_at += len;
        return true;
    }
    // A count of columns, then name and value texts (each at least 8 bytes).
    bool Row(JournalRow* row) {
        uint32_t count = 0;
        // With 20 bytes left, a count of 2 passes and 3 is refused before the loop starts. A
        // column name that occurs twice keeps its last value.
        if (!U32(&count) || count > Remaining() / 8) return false;
        for (uint32_t i = 0; i < count; ++i) {
            std::string name, value;
            if (!Text(&name) || !Text(&value)) return false;
            (*row)[name] = value.empty() ? CDBTableData::EmptyValue() : std::make_shared<std::string>(std::move(value));
        }
        return true;
    }
    size_t Remaining() const { return m_bytes.size() - m_at; }

private:
    const std::string& m_bytes;
    size_t m_at = 0;
};

}  // namespace

// Results of an earlier call are cleared first, so one object can open several archives in turn.
// After a status other than Ok, the member list and the description may hold what was read up to
// the failure.
JournalArchive::Status JournalArchive::Open(const std::string& ansiPath) {
    m_path = ansiPath;
    m_description.clear();
    m_members.clear();
    m_why.clear();
    std::error_code ec;
    if (!std::filesystem::is_regular_file(vemo::platform::NativePath(vemo::text::AnsiToWide(ansiPath)), ec)) {
        m_why = "no such file";
        return Status::Missing;
    }
    Archive zip(ansiPath);
    if (!zip.Get()) {
        m_why = "not a zip archive";
        return Status::NotAnArchive;
    }
    int r = unzGoToFirstFile(zip.Get());
    if (r != UNZ_OK) {
        m_why = "archive without members";
        return Status::Damaged;
    }
    for (; r == UNZ_OK; r = unzGoToNextFile(zip.Get())) {
        std::string name;
        unz_file_info64 info{};
        if (!CurrentName(zip.Get(), &name, &info) || m_members.size() >= kMostMembers) {
            m_why = "unreadable member list";
            return Status::Damaged;
        }
        m_members.push_back(Slashed(name));
        // Only the first member is checked and inflated; the later ones just add their names.
        if (m_members.size() != 1) continue;
        if (m_members.front() != "Temp/_dbinfo.dec") {
            m_why = "first member is not the description";
            return Status::NoDescription;
        }
        uint64_t total = 0;
        const bool read = ReadCurrent(
            zip.Get(), info, kMostDescription, &total,
            [this](const char* p, size_t n) {
                m_description.append(p, n);
                return true;
            },
            &m_why);
        if (!read) return Status::Damaged;
    }
    // The walk must stop at minizip's end mark. Another code means the list broke off and the
    // names gathered are incomplete.
    if (r != UNZ_END_OF_LIST_OF_FILE) {
        m_why = "unreadable member list";
        return Status::Damaged;
    }
    return Status::Ok;
}

// Walks the archive once in its own order and looks each member up in the chosen names. Files
// written before a failure stay on disk, as does the one that was cut short.
bool JournalArchive::ExtractTo(const std::map<std::string, std::string>& chosen, const std::filesystem::path& folder,
                               std::string* why) const {
    namespace fs = std::filesystem;
    Archive zip(m_path);
    if (!zip.Get()) {
        *why = "not a zip archive";
        return false;
    }
    std::map<std::string, bool> done;
    uint64_t total = 0;
    for (int r = unzGoToFirstFile(zip.Get()); r == UNZ_OK; r = unzGoToNextFile(zip.Get())) {
        std::string name;
        unz_file_info64 info{};
        if (!CurrentName(zip.Get(), &name, &info)) {
            *why = "unreadable member list";
            return false;
        }
        auto it = chosen.find(Slashed(name));
        if (it == chosen.end() || done[it->first]) continue;  // the first of a repeated name counts
        done[it->first] = true;
        const fs::path target = folder / it->second;
        std::error_code ec;
        // The error code is not examined here: a folder that could not be made shows as a failed
        // open just below.
        fs::create_directories(target.parent_path(), ec);
        std::ofstream out(target, std::ios::binary | std::ios::trunc);
        if (!out) {
            *why = "cannot write " + target.string();
            return false;
        }
        const bool ok = ReadCurrent(
            zip.Get(), info, kMostMember, &total,
            [&out](const char* p, size_t n) { return static_cast<bool>(out.write(p, static_cast<std::streamsize>(n))); },
            why);
        // Closing flushes the buffered bytes, so a disk that is full may only show in the stream's
        // state now. The test has to follow it.
        out.close();
        if (!ok || !out) {
            if (ok) *why = "cannot write " + target.string();
            *why = it->first + ": " + *why;
            return false;
        }
    }
    return true;
}

// The order is version, count, keys, the two table names, then a catalogue row and a personal row
// per key; rows belong to keys by index. After false, the output may be partly filled.
bool ParseDescription(const std::string& bytes, JournalDescription* out) {
    Bytes in(bytes);
    uint32_t n = 0;
    // Every key takes at least its length and two row counts: a count beyond that is damage.
    if (!in.U32(&out->version) || !in.U32(&n) || n > in.Remaining() / 12) return false;
    out->keys.resize(n);
    for (uint32_t i = 0; i < n; ++i)
        if (!in.Text(&out->keys[i])) return false;
    if (!in.Text(&out->catalogueName) || !in.Text(&out->personalName)) return false;
    out->rows.resize(n);
    for (uint32_t i = 0; i < n; ++i)
        if (!in.Row(&out->rows[i].first) || !in.Row(&out->rows[i].second)) return false;
    return true;
}

std::string CellText(const JournalRow& row, const char* column) {
    auto it = row.find(column);
    return it != row.end() && it->second ? *it->second : std::string();
}

bool TemplateMembers(const JournalRow& catalogueRow, std::vector<std::string>* members, std::string* abbr,
                     std::string* why) {
    members->clear();
    *abbr = CellText(catalogueRow, "p_ename");
    bool any = false;
    for (int code = 0; code < 6; ++code) any = any || !CellText(catalogueRow, TemplateFieldName(1, code)).empty();
    // A journal that lists no files needs no folder, so its abbreviation is not checked.
    if (!any) return true;
    if (!IsPlainFolderName(*abbr)) {
        *why = "journal folder \"" + *abbr + "\" is no plain folder name";
        return false;
    }
    for (int code = 0; code < 6; ++code) {
        std::vector<std::string> entries;
        SplitString(entries, CellText(catalogueRow, TemplateFieldName(1, code)), "|");
        for (const std::string& e : entries) {
            if (e.empty()) continue;
            bool control = false;
            // The bytes are taken as unsigned, or those from 0x80 up in multi-byte text could be
            // negative and count as control characters.
            for (unsigned char c : e) control = control || c < 0x20;
            if (control || !EntryStaysInside(e)) {
                *why = "file entry \"" + e + "\" leaves its folder";
                return false;
            }
            members->push_back("unzip/" + *abbr + "/" + TemplateFieldName(0, code) + "/" + Slashed(e));
        }
    }
    return true;
}

}  // namespace vemo::manuscript

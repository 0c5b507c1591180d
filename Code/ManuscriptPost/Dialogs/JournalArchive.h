#pragma once
// A journal list archive (".zyp") read as a file from another user: nothing in it is trusted.
//
// Contract:
//  - Open reads the member list and the first member, which must be the description
//    "Temp\_dbinfo.dec" (either separator), whole into memory: nothing is written anywhere.
//    The description is at most 256 MB, every member at most 256 MB inflated and all the
//    members taken together at most 1 GB; a member beyond its declared size or its bound is
//    damage, whatever its header says.
//  - ParseDescription checks every count and length against the bytes that remain before
//    anything is taken.
//  - TemplateMembers names the files a journal's catalogue row lists: for each file code, each
//    entry of its column as "unzip/ABBR/CODE/ENTRY" ("/" separators) below the product folder.
//    An abbreviation that is no plain folder name, or an entry that would leave its folder or holds a control character, is
//    unsafe: the row is refused (false) rather than cut.
//  - ExtractTo writes the chosen members below a folder under their relative paths, and only
//    them; a member the archive lacks is passed over (an export leaves out missing files). Any
//    failure (damaged data, a checksum, a bound, a write) answers false with the reason.

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using DBCell = std::shared_ptr<std::string>;
using JournalRow = std::map<std::string, DBCell>;

namespace vemo::manuscript {

struct JournalDescription {
    uint32_t version = 0;
    std::vector<std::string> keys;
    std::string catalogueName, personalName;
    std::vector<std::pair<JournalRow, JournalRow>> rows;  // (catalogue row, personal row) per key
};

class JournalArchive {
public:
    enum class Status { Ok, Missing, NotAnArchive, NoDescription, Damaged };

    static constexpr uint64_t kMostDescription = 256ull << 20;
    static constexpr uint64_t kMostMember = 256ull << 20;
    static constexpr uint64_t kMostTotal = 1ull << 30;

    Status Open(const std::string& ansiPath);
    const std::string& Description() const { return m_description; }
    // Member names as stored, "\" turned into "/", in archive order.
    const std::vector<std::string>& Members() const { return m_members; }
    // member name -> relative path below `folder`; false with `why` on the first failure.
    bool ExtractTo(const std::map<std::string, std::string>& chosen, const std::filesystem::path& folder,
                   std::string* why) const;
    const std::string& Why() const { return m_why; }

private:
    std::string m_path;
    std::string m_description;
    std::vector<std::string> m_members;
    std::string m_why;
};

bool ParseDescription(const std::string& bytes, JournalDescription* out);
// The product-folder-relative files of a catalogue row (see the contract); false when unsafe.
bool TemplateMembers(const JournalRow& catalogueRow, std::vector<std::string>* members, std::string* abbr,
                     std::string* why);
std::string CellText(const JournalRow& row, const char* column);

}  // namespace vemo::manuscript

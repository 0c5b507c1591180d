#pragma once
// The journal-data description ("JConfig.ini"): text lines in the ANSI code page.
//  - a line containing "--" starts a section named by the line without its first two characters;
//  - a line containing "|" is an entry: key before the first "|", value after it;
//  - a line may be both; entries before the first section line form a section with an empty name;
//  - an entry whose key equals the key of the entry added just before it is dropped;
//  - a section without entries is dropped; lines are read 1023 characters at a time.

#include <string>
#include <vector>

struct UpdateIniEntry {
    std::string key;
    std::string value;
};

struct UpdateIniSection {
    std::string name;
    std::vector<UpdateIniEntry> entries;
};

class CUpdateIniFile {
public:
    // 1 when the file was opened and read, 0 when it cannot be opened. Replaces what was read.
    int Load(const std::wstring& path = L"Config.ini");
    // The value of the first entry with that key in the first section of that name; "" when none.
    std::string GetValue(const std::string& section, const std::string& key) const;
    // Number of entries of the first section of that name (0 when none).
    size_t EntryCount(const std::string& section) const;
    const std::vector<UpdateIniSection>& Sections() const { return m_sections; }

private:
    int m_loaded = 0;
    std::wstring m_path;
    std::vector<UpdateIniSection> m_sections;
};

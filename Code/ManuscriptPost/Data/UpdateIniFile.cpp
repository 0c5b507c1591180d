#include "Code/ManuscriptPost/Data/UpdateIniFile.h"

#include <cstdio>

#include "Platform/System/Path.h"

int CUpdateIniFile::Load(const std::wstring& path) {
    m_sections.clear();
    m_loaded = 0;
    m_path = path.size() > 254 ? path.substr(0, 254) : path;
    FILE* f = std::fopen(vemo::platform::NativePath(path).c_str(), "rbe");
    if (!f) return 0;
    std::vector<UpdateIniSection> sections;
    UpdateIniSection current;
    bool haveLast = false;
    std::string lastKey;
    auto closeSection = [&] {
        if (!current.entries.empty()) sections.push_back(std::move(current));
        current = UpdateIniSection();
    };
    char buf[1024];
    while (std::fgets(buf, sizeof(buf), f)) {
        std::string line(buf);
        if (!line.empty() && line.back() == '\n') line.pop_back();
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.find("--") != std::string::npos) {
            closeSection();
            current.name = line.size() >= 2 ? line.substr(2) : std::string();
        }
        size_t bar = line.find('|');
        if (bar != std::string::npos) {
            std::string key = line.substr(0, bar);
            // The key of the very first entry is compared with an empty key.
            if ((haveLast || !key.empty()) && !(haveLast && key == lastKey)) {
                current.entries.push_back({key, line.substr(bar + 1)});
            }
            lastKey = key;
            haveLast = true;
        }
    }
    std::fclose(f);
    closeSection();
    m_sections = std::move(sections);
    m_loaded = 1;
    return 1;
}

std::string CUpdateIniFile::GetValue(const std::string& section, const std::string& key) const {
    for (const auto& s : m_sections) {
        if (s.name != section) continue;
        for (const auto& e : s.entries)
            if (e.key == key) return e.value;
        return std::string();
    }
    return std::string();
}

size_t CUpdateIniFile::EntryCount(const std::string& section) const {
    for (const auto& s : m_sections)
        if (s.name == section) return s.entries.size();
    return 0;
}

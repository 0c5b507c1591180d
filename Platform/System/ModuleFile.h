#pragma once
// Reading a module's file as data: its ".vemo_rsrc" section (the resources that
// vemo_add_resources put there) and whether it exports any code. Nothing here maps or runs
// the module; every offset and size is checked against the file.

#include <cstdint>
#include <string>
#include <vector>

namespace vemo::platform::detail {

enum class ModuleFileResult { Ok, NotFound, NotElf, NoSection, Damaged };

struct ModuleResource {
    uint32_t typeId = 0;     // 0: typeName
    std::wstring typeName;   // upper case
    uint32_t nameId = 0;     // 0: name
    std::wstring name;       // upper case
    uint16_t language = 0;
    uint32_t offset = 0;     // into the section's bytes
    uint32_t size = 0;
};

struct ModuleFile {
    std::vector<unsigned char> section;  // the section's bytes
    std::vector<ModuleResource> resources;
    bool exportsCode = false;            // a defined function in its dynamic symbols
};

// Reads the section and its table. NoSection for an ELF file without resources, NotElf for
// any other file, Damaged for a section or table that does not fit.
ModuleFileResult ReadModuleFile(const std::string& nativePath, ModuleFile& out);

}  // namespace vemo::platform::detail

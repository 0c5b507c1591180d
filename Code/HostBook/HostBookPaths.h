#pragma once
// Where the configuration lives: the product folder under the common documents folder.

#include <string>

namespace vemo::hostbook {

struct SPaths {
    std::wstring folder;        // <common documents>\Ostar\Vemo Lumio
    std::wstring configUrlIni;  // ...\ConfigUrl.ini: the address of the configuration document
    std::wstring savedCopy;     // ...\Vemo Lumio.ini: the last configuration document that parsed
};

SPaths ConfigPaths();

// Creates the product folder when missing, then reads the address of the configuration
// document from "ConfigUrl.ini" (section "PelagoIni", key "PelagoIniUrl"); the product
// site's "/PelagoIni.xml" when the file or the key is missing.
std::wstring ConfigDocumentUrl(const SPaths& paths);

}  // namespace vemo::hostbook

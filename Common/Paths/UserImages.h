#pragma once
// The head-image folder of the web service's users, shared by its writer (the web-access
// program downloads the pictures) and its readers (the comment pane): "<Documents>\Lumio\Img\"
// of the user's own documents folder, with its trailing separator, and a user's three picture
// files in it, "<user>100.jpg", "<user>50.jpg" and "<user>20.jpg" (large, medium, small).
// The folder is not created here.

#include <string>

#include "Platform/System/SysInfo.h"
#include "Platform/Text/Format.h"

inline std::wstring UserImageFolder() {
    wchar_t documents[MAX_PATH] = {};
    SHGetFolderPathW(nullptr, CSIDL_PERSONAL, nullptr, SHGFP_TYPE_CURRENT, documents);
    return vemo::text::FormatW(L"%s\\%s\\Img\\", documents, L"Lumio");
}

struct SUserImagePaths {
    std::wstring large, medium, small;
};

inline SUserImagePaths UserImagePaths(const std::wstring& user) {
    const std::wstring folder = UserImageFolder();
    return {vemo::text::FormatW(L"%s%s100.jpg", folder.c_str(), user.c_str()),
            vemo::text::FormatW(L"%s%s50.jpg", folder.c_str(), user.c_str()),
            vemo::text::FormatW(L"%s%s20.jpg", folder.c_str(), user.c_str())};
}

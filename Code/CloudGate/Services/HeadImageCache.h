#pragma once
// The cache of users' head images: three files per user ("<user>100.jpg", "<user>50.jpg",
// "<user>20.jpg") in the image folder "<documents>\Lumio\Img\" of the current user. Only user
// names that are plain file names get files; only http and https addresses are fetched,
// each within a time-out and a size cap.

#include <string>

// The image folder, ending with a backslash.
std::wstring GetUserImageFolder();

// True for a user name that can name a file: not empty, not "." or "..", and none of
// \ / : * ? " < > | or a control character.
bool IsPlainUserName(const std::wstring& userName);

struct SHeadImages {
    std::wstring sLargeImageUrl, sMediumImageUrl, sSmallImageUrl;
    std::wstring sLargeImagePath, sMediumImagePath, sSmallImagePath;
};

// Sets the three paths of the user (none for a user name that is not plain) and downloads
// large, medium and small in that order, each only after the one before succeeded, unless
// the small image is already there. The number of images downloaded.
int FillHeadImageCache(const std::wstring& userName, SHeadImages& images);

// One download of an http or https address into a file that appears whole or not at all;
// false for other schemes, error statuses, answers above `maxBytes` and transfers longer
// than `timeoutSeconds`.
bool DownloadImageFile(const std::wstring& url, const std::wstring& path, long timeoutSeconds = 30,
                       long long maxBytes = 5 * 1024 * 1024);

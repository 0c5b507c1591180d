#pragma once
// Data too long for the command line travel in a file of the user's own: the bridge writes it
// into the folder "VemoDocBridge" of the user's temp folder (mode 0700), as a new file
// (created exclusively, mode 0600) named "data_<pid>_<counter>.xml", and names it in the
// command; the worker reads it and deletes it. The worker takes only such a file: a regular
// file (not a link) of that folder with that name pattern, owned by the user, of at most
// 16 MB.

#include <string>

namespace docbridge {

// The folder, made when missing (mode 0700).
std::wstring DataFileFolder();
// False with the reason when the file cannot be written (nothing is left behind).
bool WriteDataFile(const std::wstring& data, std::wstring* path, std::wstring* why);
// The data of the file, which is deleted; false with the reason when it is not a data file.
bool TakeDataFile(const std::wstring& path, std::wstring* data, std::wstring* why);

}  // namespace docbridge

#pragma once
// The updater's hand-over at start: files the updater staged in the product folder with the
// list "RestartUpdate.xml" are put in place before anything else runs.
//
// - CPatcherParse::GetRestartUpdateData reads the list: the first element "UpdateFiles"
//   anywhere, one child per file with the elements FileName, FileDes, FileVersion, SavePath,
//   md5, URL, [FileSrcPath], MustUpdate, Compress; a child without one of the required ones
//   is skipped; a later child with the same file name replaces the earlier. 1 when the list
//   element was found, 0 for a missing, garbled or list-less document.
// - ResolveSavePath: no "|": program folder + save path; "x|rest": program folder + rest;
//   "x|NAME|tail": the shell folder named by the CSIDL_ name (letter case counts), "\" and the
//   tail, or program folder + "NAME|tail" for an unknown name or a folder the platform does
//   not have.
// - RestartUpdate copies each file, in file-name order, from the product folder to its
//   destination (overwriting), deleting the source after a good copy; the list is deleted
//   when nothing failed and kept otherwise, so that the next start tries again. Refused (and
//   counted as failed): a file name or destination that holds ".." or is absolute, a file whose
//   bytes do not have the entry's md5, and any copy while the product folder or the staged
//   file can be written by other accounts (then nothing is copied). Each failure is a log line
//   "<source> 拷贝到<destination> 失败：<code>". A list that cannot be read is logged and kept.

#include <map>
#include <memory>
#include <string>

struct SPatcherParam {
    int mustUpdate = 0;
    int compress = 0;
    std::wstring fileName, description, version, savePath, md5, url, sourcePath;
};

class CPatcherParse {
public:
    // `source` is a file path when fromFile is 1, the XML text itself when it is 0.
    static int GetRestartUpdateData(std::map<std::wstring, std::shared_ptr<SPatcherParam>>& entries,
                                    const std::wstring& source, int fromFile);
};

std::wstring ResolveSavePath(const std::wstring& savePath, const std::wstring& programFolder);
// From the product folder into the program folder (both with their closing separator).
void RestartUpdate(const std::wstring& productFolder, const std::wstring& programFolder);
// RestartUpdate(GetProductFolder(), ProgramFolder()).
void RestartUpdate();

#pragma once
// Moving the local data to another data sync path, the one way every dialog does it (the
// main program's start-up sync-path dialog and the options' sync-path page).
//
// Contract:
// - CopyFolderInto copies a folder with everything in it into another folder (the shell's
//   copy, no questions), so that the target then holds a folder of the source's name. The
//   error text on failure is "错误码 = 0x%08lX\n\n%s" with the platform's text for the code
//   ("错误码 = 0x%08lX" without one).
// - MoveSyncData(old, new): both paths end with a backslash. A new path inside the old one
//   (or the old one in other letters) is refused before anything is stopped. Otherwise the
//   programs working on the data are stopped first (`stopServices`, true when they are gone;
//   a refusal leaves everything as it was), then: with a "vunlibrary" below the new path that
//   data is adopted and nothing is copied; else the old "vunlibrary" and every user's folder
//   that exists below the old path (EnumSyncroUsers) are copied into the new path. Any copy
//   that fails ends the move as failed (what was copied so far stays where it is); the old
//   folder is only read. Nothing is stored: the caller takes the new path with TakeSyncPath.
// - TakeSyncPath stores the new path in SyncroSet.ini and writes "my.ini" for it (the
//   store's one writer); when "my.ini" cannot be written the old path is stored again and the
//   answer is false.
// - StopDataServices asks the data server, CloudGate and the download service of this
//   machine (same account, same VEMO_ROOT) to end, waits up to `waitMs` for their
//   single-instance mutexes to go, then terminates what is left, and waits for the backup
//   helper (SafeKeep) an ending data server starts; true when the data server's mutex is gone. The programs start again on the new path when they are next needed.

#include <functional>
#include <string>

bool CopyFolderInto(const std::wstring& source, const std::wstring& destination, std::wstring& error);

enum class ESyncMove { Adopted, Copied, Failed };

ESyncMove MoveSyncData(const std::wstring& oldPath, const std::wstring& newPath,
                       const std::function<bool()>& stopServices, std::wstring& error);

bool TakeSyncPath(const std::wstring& oldPath, const std::wstring& newPath);

bool StopDataServices(unsigned waitMs = 30000);

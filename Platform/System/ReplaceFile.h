#pragma once
// ReplaceFileAtomically: new contents for a file, put in place so that nobody ever sees the
// file half written and a failure leaves the old file whole. CreatePrivateFile, below: a new
// file of the user's own with given contents.
//
// - The contents go to a temporary file with a name of its own beside the target, in the same
//   folder (".<name>.<random>.tmp"), which is flushed to disk and then renamed over the target.
//   The folder is flushed after the rename, so once the call has succeeded the new contents
//   outlast a crash of the machine.
// - Whoever opens the target at any time (another thread or another process) reads the whole
//   old file or the whole new one, never a mixture or a part.
// - An existing target keeps its permission bits; a new file gets 0666 less the umask. A target
//   that is a symbolic link stays one: the file it points to is replaced.
// - On failure the target is as it was and the temporary file is gone. The result says why: an
//   errno value in std::generic_category() (its message() is a sentence to put in a log or in
//   front of the user; ErrorFromErrno of Error.h turns its value into the platform's code). A
//   process that is killed half way leaves its hidden temporary behind, the target untouched.
// - The target's folder must exist (ENOENT otherwise); a folder as target fails with EISDIR.
// - Paths: a Linux path (UTF-8), or a platform path (wide, with "\" and drive letters as
//   Path.h maps them).
//
// The ...With forms are for contents that a writer puts into a file itself (an XML document's
// save, a PDF or zip writer, a download, a copy): `write` is called once with the temporary
// file's path (the file is there, empty; the wide form gives the path in wide form) and says
// whether it wrote the whole contents. It may write the file in place or replace it; false
// fails the call with EIO and leaves the target as it was.

#include <functional>
#include <string>
#include <string_view>
#include <system_error>

namespace vemo::platform {

[[nodiscard]] std::error_code ReplaceFileAtomically(const std::string& nativePath, std::string_view bytes);
[[nodiscard]] std::error_code ReplaceFileAtomically(std::wstring_view path, std::string_view bytes);

[[nodiscard]] std::error_code ReplaceFileAtomicallyWith(const std::string& nativePath,
                                                        const std::function<bool(const std::string& temporary)>& write);
[[nodiscard]] std::error_code ReplaceFileAtomicallyWith(std::wstring_view path,
                                                        const std::function<bool(const std::wstring& temporary)>& write);

// CreatePrivateFile: makes the file at `nativePath` (a Linux path), which must not exist yet,
// as a file of the user's own (mode 0600) and writes `bytes` into it whole. A file or a
// symbolic link already there fails the call with EEXIST and is left alone; a failed write
// (ENOSPC, EIO, ...) removes the file it made. The errno value comes back as with
// ReplaceFileAtomically; `step` (when given) says which part failed: "create" or "write".
[[nodiscard]] std::error_code CreatePrivateFile(const std::string& nativePath, std::string_view bytes,
                                                const char** step = nullptr);

}  // namespace vemo::platform

/*
 * Turns errno values into the platform's error numbers, stores them as the last error and gives
 * them English texts. A failure enters through SetLastErrorFromErrno or SetLastError; the number
 * read back with GetLastError goes to FormatMessageW, which gets its sentence from SystemText and,
 * through that, from the table. LocalAlloc supplies the block FormatMessageW hands out on request
 * and LocalFree releases it, so the two must keep using the same heap.
 */
#include "Platform/System/Error.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Platform/Text/Format.h"
#include "Platform/Text/LastError.h"

// These global functions only forward to the store declared in Platform/Text/LastError.h, so code
// using either pair sees the same value.
DWORD GetLastError() { return vemo::platform::LastErrorValue(); }
void SetLastError(DWORD code) { vemo::platform::SetLastErrorValue(code); }

namespace vemo::platform {

// A pure mapping that neither reads errno nor touches the last error. Several values share one
// result (EACCES, EPERM and EISDIR all give ERROR_ACCESS_DENIED), so the errno cannot be recovered
// from it. On Linux EWOULDBLOCK equals EAGAIN; adding it as a case of its own would be a duplicate
// label and fail to compile.
DWORD ErrorFromErrno(int err) {
    switch (err) {
    case 0: return ERROR_SUCCESS;
    case ENOENT: return ERROR_FILE_NOT_FOUND;
    case ENOTDIR: return ERROR_PATH_NOT_FOUND;
    case EMFILE:
    case ENFILE: return ERROR_TOO_MANY_OPEN_FILES;
    case EACCES:
    case EPERM: return ERROR_ACCESS_DENIED;
    case EBADF: return ERROR_INVALID_HANDLE;
    case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY;
    case ENOEXEC: return ERROR_BAD_EXE_FORMAT;
    case EEXIST: return ERROR_ALREADY_EXISTS;
    case EXDEV: return ERROR_NOT_SAME_DEVICE;
    case EROFS: return ERROR_WRITE_PROTECT;
    case EBUSY: return ERROR_BUSY;
    case ETXTBSY: return ERROR_SHARING_VIOLATION;
    case ENOSPC: return ERROR_DISK_FULL;
    case EDQUOT: return ERROR_NOT_ENOUGH_QUOTA;
    case EINVAL: return ERROR_INVALID_PARAMETER;
    case ENOTEMPTY: return ERROR_DIR_NOT_EMPTY;
    case ENAMETOOLONG: return ERROR_FILENAME_EXCED_RANGE;
    case EISDIR: return ERROR_ACCESS_DENIED;
    case ELOOP: return ERROR_CANT_RESOLVE_FILENAME;
    case EIO: return ERROR_IO_DEVICE;
    case EFAULT: return ERROR_NOACCESS;
    case ENOSYS:
    // EOPNOTSUPP has the same value as ENOTSUP on Linux, so an unsupported socket operation also
    // ends up here and not at 10045.
    case ENOTSUP: return ERROR_NOT_SUPPORTED;
    case EPIPE: return ERROR_BROKEN_PIPE;
    case ECANCELED: return ERROR_OPERATION_ABORTED;
    // From here on the results are socket error numbers, and each has a row in kTexts. A timeout
    // is reported as 10060, the connection timeout, not as the general 1460.
    case ETIMEDOUT: return 10060;
    case EINTR: return 10004;
    case EAGAIN: return 10035;
    case EINPROGRESS: return 10036;
    case EALREADY: return 10037;
    case ENOTSOCK: return 10038;
    case EDESTADDRREQ: return 10039;
    case EMSGSIZE: return 10040;
    case EPROTOTYPE: return 10041;
    case ENOPROTOOPT: return 10042;
    case EPROTONOSUPPORT: return 10043;
    case ESOCKTNOSUPPORT: return 10044;
    case EPFNOSUPPORT: return 10046;
    case EAFNOSUPPORT: return 10047;
    case EADDRINUSE: return 10048;
    case EADDRNOTAVAIL: return 10049;
    case ENETDOWN: return 10050;
    case ENETUNREACH: return 10051;
    case ENETRESET: return 10052;
    case ECONNABORTED: return 10053;
    case ECONNRESET: return 10054;
    case ENOBUFS: return 10055;
    case EISCONN: return 10056;
    case ENOTCONN: return 10057;
    case ESHUTDOWN: return 10058;
    case ECONNREFUSED: return 10061;
    case EHOSTDOWN: return 10064;
    case EHOSTUNREACH: return 10065;
    // An errno without a case still gives a nonzero code (31), so a failure cannot be taken for
    // success.
    default: return ERROR_GEN_FAILURE;
    }
}

// The value is a parameter so that a caller can save errno before cleanup calls overwrite it.
// Passing 0 stores ERROR_SUCCESS and so clears an earlier error.
DWORD SetLastErrorFromErrno(int err) {
    DWORD e = ErrorFromErrno(err);
    SetLastErrorValue(e);
    return e;
}

namespace {

// One row of kTexts. The text is a string literal, so a pointer returned by FindText stays valid
// for the whole run.
struct Text {
    DWORD code;
    const wchar_t* text;
};

// Our own wording for the codes this system meets.
const Text kTexts[] = {
    {0, L"The operation succeeded."},
    {1, L"The function is not valid for this object."},
    {2, L"The file could not be found."},
    {3, L"The path could not be found."},
    {4, L"Too many files are open."},
    {5, L"Access was denied."},
    {6, L"The handle is not valid."},
    {8, L"There is not enough memory for this operation."},
    {11, L"The program has an unknown format."},
    {13, L"The data is not valid."},
    {14, L"The system ran out of memory."},
    {17, L"The file cannot be moved to another disk."},
    {18, L"There are no more files."},
    {19, L"The medium is write-protected."},
    {24, L"The length of the structure is not valid."},
    {29, L"Writing to the device failed."},
    {30, L"Reading from the device failed."},
    {31, L"A device attached to the system is not working."},
    {32, L"The file is being used by another process."},
    {33, L"Part of the file is locked by another process."},
    {38, L"The end of the file was reached."},
    {50, L"The request is not supported."},
    {80, L"The file already exists."},
    {87, L"A parameter is not valid."},
    {109, L"The pipe was closed."},
    {111, L"The file name is too long for the buffer."},
    {112, L"There is not enough space on the disk."},
    {121, L"The semaphore wait timed out."},
    {122, L"The buffer is too small for the data."},
    {123, L"The file name, folder name or volume label syntax is not valid."},
    {126, L"The module could not be found."},
    {127, L"The procedure could not be found."},
    {145, L"The folder is not empty."},
    {161, L"The path is not valid."},
    {170, L"The resource is busy."},
    {183, L"The object already exists."},
    {193, L"The file is not a valid program."},
    {203, L"The environment variable is not set."},
    {206, L"The file name or extension is too long."},
    {234, L"More data is available."},
    {259, L"There are no more items."},
    {267, L"The folder name is not valid."},
    {288, L"The caller does not own the mutex."},
    {317, L"No text exists for this message number."},
    {735, L"The wait ended because the object was closed."},
    {995, L"The operation was aborted."},
    {997, L"The operation is in progress."},
    {998, L"The memory access is not valid."},
    {1004, L"The flags are not valid."},
    {1010, L"The configuration key is not valid."},
    {1011, L"The configuration key could not be opened."},
    {1012, L"The configuration key could not be read."},
    {1013, L"The configuration key could not be written."},
    {1018, L"The configuration key was deleted."},
    {1113, L"The text cannot be mapped to Unicode."},
    {1117, L"An input or output error occurred on the device."},
    {1155, L"No program is set to open this kind of file."},
    {1168, L"The element was not found."},
    {1223, L"The operation was cancelled by the user."},
    {1400, L"The window handle is not valid."},
    {1407, L"The window class could not be found."},
    {1410, L"The window class already exists."},
    {1411, L"The window class does not exist."},
    {1460, L"The operation timed out."},
    {1816, L"There is not enough quota for this operation."},
    {1921, L"The name of the file cannot be resolved."},
    {10004, L"A blocking call was interrupted."},
    {10013, L"The socket access was refused."},
    {10014, L"A bad address was passed to a socket call."},
    {10022, L"An argument of a socket call is not valid."},
    {10024, L"Too many sockets are open."},
    {10035, L"The socket operation would block."},
    {10036, L"A blocking socket operation is in progress."},
    {10037, L"The socket operation is already in progress."},
    {10038, L"The handle is not a socket."},
    {10039, L"The socket operation needs a destination address."},
    {10040, L"The message is too long for the socket."},
    {10041, L"The protocol does not fit this socket type."},
    {10042, L"The socket option or level is not known."},
    {10043, L"The protocol is not supported."},
    {10044, L"The socket type is not supported."},
    {10045, L"The operation is not supported on this socket."},
    {10046, L"The protocol family is not supported."},
    {10047, L"The address family is not supported."},
    {10048, L"The address is already in use."},
    {10049, L"The address is not available on this machine."},
    {10050, L"The network is down."},
    {10051, L"The network cannot be reached."},
    {10052, L"The connection was dropped by a network reset."},
    {10053, L"The connection was aborted on this machine."},
    {10054, L"The connection was reset by the peer."},
    {10055, L"No buffer space is left for the socket."},
    {10056, L"The socket is already connected."},
    {10057, L"The socket is not connected."},
    {10058, L"The socket was shut down."},
    {10060, L"The connection timed out."},
    {10061, L"The connection was refused."},
    {10064, L"The host is down."},
    {10065, L"The host cannot be reached."},
    {10091, L"The network subsystem is not ready."},
    {10093, L"The socket library was not started."},
    {11001, L"The host name was not found."},
    {11004, L"The name has no data record of the requested type."},
};

// Scans from the top and takes the first match, so row order matters only if a code were entered
// twice. Null means there is no row and leaves the fallback to SystemText.
const wchar_t* FindText(DWORD code) {
    for (const auto& t : kTexts) {
        if (t.code == code) return t.text;
    }
    return nullptr;
}

// Goes from the specific to the general: the code itself, the system code inside an HRESULT, a few
// general HRESULTs, then a text that only shows the number. The result is therefore never empty.
std::wstring SystemText(DWORD code) {
    if (const wchar_t* t = FindText(code)) return t;
    // HRESULTs of the Win32 facility carry a system code.
    if ((code & 0xFFFF0000u) == 0x80070000u) {
        // For example, 0x80070005 is cut to 5 and gives "Access was denied." A low half without a
        // row falls through, and the generic text then shows the full code.
        if (const wchar_t* t = FindText(code & 0xFFFFu)) return t;
    }
    switch (code) {
    case 0x80004001u: return L"The function is not implemented.";
    case 0x80004002u: return L"The interface is not supported.";
    case 0x80004003u: return L"A pointer is not valid.";
    case 0x80004004u: return L"The operation was aborted.";
    case 0x80004005u: return L"An unspecified error occurred.";
    case 0x8000FFFFu: return L"An unexpected failure occurred.";
    default: break;
    }
    // Code 5000, which has no row, becomes "Unknown error 5000 (0x00001388)."
    return vemo::text::FormatW(L"Unknown error %u (0x%08X).", code, code);
}

}  // namespace

}  // namespace vemo::platform

DWORD FormatMessageW(DWORD flags, LPCVOID source, DWORD messageId, DWORD languageId, LPWSTR buffer, DWORD size,
                     va_list* arguments) {
    (void)source;
    (void)languageId;
    (void)arguments;
    // The built-in texts are the only source, so a call that asks only for
    // FORMAT_MESSAGE_FROM_STRING or FORMAT_MESSAGE_FROM_HMODULE is refused.
    if (!(flags & FORMAT_MESSAGE_FROM_SYSTEM) || !buffer) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::wstring text = vemo::platform::SystemText(messageId);
    // Only the full mask value 0xFF drops the line end. Any other width, such as 80, is treated
    // like 0, and no lines are wrapped.
    if ((flags & FORMAT_MESSAGE_MAX_WIDTH_MASK) != FORMAT_MESSAGE_MAX_WIDTH_MASK) text += L"\r\n";
    // In this mode buffer is really the address of a pointer, cast to LPWSTR by the caller, and
    // size is the least number of characters to allocate. "Access was denied." with CR LF has 20
    // characters, so size 0 allocates 21 and size 100 allocates 100.
    if (flags & FORMAT_MESSAGE_ALLOCATE_BUFFER) {
        SIZE_T chars = text.size() + 1 > size ? text.size() + 1 : size;
        auto* block = static_cast<wchar_t*>(LocalAlloc(LMEM_FIXED, chars * sizeof(wchar_t)));
        if (!block) {
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return 0;
        }
        // Only the text and its terminator are written; the rest of a larger block stays
        // uninitialized, because LMEM_FIXED does not clear it.
        std::memcpy(block, text.c_str(), (text.size() + 1) * sizeof(wchar_t));
        *reinterpret_cast<wchar_t**>(buffer) = block;
        return static_cast<DWORD>(text.size());
    }
    // Sizes count characters, terminator included: the 20 characters of "Access was denied." with
    // CR LF need a size of 21. With 20 the buffer is left untouched.
    if (text.size() + 1 > size) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    std::memcpy(buffer, text.c_str(), (text.size() + 1) * sizeof(wchar_t));
    return static_cast<DWORD>(text.size());
}

// A request for 0 bytes is raised to 1, so that null can only mean a lack of memory. LMEM_ZEROINIT
// is the only flag looked at; without it the contents are undefined.
HLOCAL LocalAlloc(UINT flags, SIZE_T bytes) {
    void* p = (flags & LMEM_ZEROINIT) ? std::calloc(bytes ? bytes : 1, 1) : std::malloc(bytes ? bytes : 1);
    if (!p) SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return p;
}

// Takes blocks from LocalAlloc, which come from malloc or calloc. Null is accepted, because free
// ignores it.
HLOCAL LocalFree(HLOCAL block) {
    std::free(block);
    return nullptr;
}

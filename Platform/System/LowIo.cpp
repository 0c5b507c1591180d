// Low-level file descriptors over POSIX.

#include "Platform/System/LowIo.h"
#include "Platform/System/LowIoStream.h"

#include <unistd.h>

// Hands each call to its POSIX counterpart; _fileno answers -1 for a null stream, and _dup2 turns
// a successful descriptor into 0.
int _fileno(FILE* stream) { return stream ? fileno(stream) : -1; }

int _dup(int fd) { return dup(fd); }

int _dup2(int fd, int target) { return dup2(fd, target) < 0 ? -1 : 0; }

FILE* _fdopen(int fd, const char* mode) { return fdopen(fd, mode); }

int _close(int fd) { return close(fd); }

#pragma once
// The C runtime's low-level file descriptors: `_fileno` of a stream, `_dup` and `_dup2` to
// duplicate or redirect a descriptor (standard output onto standard error and back, around a
// library that writes its own lines there), `_close`.
//
// Descriptors are the process's own (0, 1 and 2 the standard streams). Each returns -1 on
// failure with errno set, as the runtime does; `_dup2` returns 0 on success.

#include <cstdio>

int _fileno(FILE* stream);
int _dup(int fd);
int _dup2(int fd, int target);
int _close(int fd);

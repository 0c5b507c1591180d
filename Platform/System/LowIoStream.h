#pragma once
// `_fdopen`: a C runtime stream on one of the runtime's descriptors (System/LowIo.h), such as a
// duplicate of standard output kept while the descriptor itself is redirected. NULL with
// errno set on failure, as the runtime does; closing the stream closes the descriptor.

#include <cstdio>

FILE* _fdopen(int fd, const char* mode);

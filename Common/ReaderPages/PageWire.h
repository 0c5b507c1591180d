#pragma once
// What the reader and its page worker ("docreader-pages") say to each other over two stream
// sockets (a side gone is an error of the call, never a signal). The worker is started with
// its address-space limit in bytes; the reader's first words name the document (a 32-bit
// length and the path's bytes), then
// the reader writes an Ask on the worker's kRequestFd, the worker answers on kAnswerFd with an
// Answer and, when the page was drawn, its width × height 32-bit rows, top-down; for a
// recognition or a reading of the page's text, the text's UTF-8 bytes and then `width` boxes
// (four doubles each: left, top, right, bottom); for a printed page the bytes of its PDF file.
// A Find's text follows its Ask as UTF-8 bytes.
//
// The document itself (kOpen): `drawn` 0 when the worker refused it, `height` then the reason
// (OpenFailure's value); opened, `height` is the page count and the boxes are first each page's
// shown size (0, 0, width, height; all 0 for a page the document cannot give), then one for
// each outline entry (level, page, left, top), the entries' titles the text, each ended by a
// zero byte. Its information entries (kInformation): the text, each name and value ended by a
// zero byte, no boxes.

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>

namespace docreader::wire {

constexpr int kRequestFd = 3;
constexpr int kAnswerFd = 4;

enum AskKind : int32_t {
    kDraw = 0,       // the page (or the part) drawn
    kRecognize = 1,  // the text recognised in the page's picture (or the part's)
    kPageText = 2,   // the page's text
    kTextInRect = 3, // the part's text and its runs
    kFind = 4,       // the places of the text that follows
    kPrintPage = 5,  // the page as printed: a PDF file of that one page, its bytes as the text
    kOpen = 6,       // the document's pages, their sizes and its outline, or why it is refused
    kInformation = 7,  // the document's information entries (Platform/Reader/Reader.h's PdfMetadata)
};

struct Ask {
    int32_t page;
    uint32_t paper;  // COLORREF
    double scale;    // pixels per point
    int32_t kind;    // AskKind
    int32_t matchCase;
    // The part of the page in points from its top-left corner; all 0: the whole page.
    double left, top, right, bottom;
    uint32_t wordsBytes;  // a Find's text
    uint32_t reserved;
};

struct Answer {
    int32_t drawn;  // 0: the page cannot be drawn at that scale (or read)
    int32_t width, height;  // a reading's: the boxes, 0 (kOpen's: the boxes, the pages or the reason)
    uint32_t textBytes;     // a recognition's or a reading's text
};

inline bool WriteAll(int fd, const void* data, size_t size) {
    const auto* p = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = send(fd, p, size, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

inline bool ReadAll(int fd, void* data, size_t size) {
    auto* p = static_cast<char*>(data);
    while (size > 0) {
        const ssize_t n = read(fd, p, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

}  // namespace docreader::wire

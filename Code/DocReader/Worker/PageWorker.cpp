// docreader-pages ADDRESS-SPACE: the reader's page worker (Common/ReaderPages/PageDrawer.h). It
// limits its own address space, waits for the document's path on its request socket, opens
// it, and draws the pages (or parts of them) asked there, recognises their text or reads it,
// prints them into one-page PDF files,
// one at a time, until the socket closes. A page the library cannot draw within the limit is answered
// as not drawn, or ends this process; the reader starts another.

#include <sys/resource.h>
#include <unistd.h>

#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Common/ReaderPages/PageWire.h"
#include "Platform/Gdi/Gdi.h"
#include "Platform/Reader/Document.h"
#include "Platform/Text/Unicode.h"

int main(int argc, char** argv) {
    using docreader::wire::Answer;
    using docreader::wire::Ask;
    using docreader::wire::ReadAll;
    using docreader::wire::WriteAll;
    if (argc != 2) {
        std::fputs("usage: docreader-pages ADDRESS-SPACE-BYTES (the document's path and the pages come on fd 3)\n", stderr);
        return 2;
    }
    char* end = nullptr;
    const unsigned long long limit = std::strtoull(argv[1], &end, 10);
    if (!end || *end || limit == 0) {
        std::fputs("docreader-pages: the address-space limit is not a number of bytes\n", stderr);
        return 2;
    }
    rlimit rl{static_cast<rlim_t>(limit), static_cast<rlim_t>(limit)};
    if (setrlimit(RLIMIT_AS, &rl) != 0) {
        std::perror("docreader-pages: setrlimit");
        return 2;
    }
    uint32_t length = 0;
    if (!ReadAll(docreader::wire::kRequestFd, &length, sizeof length) || length == 0 || length > 65536) return 1;
    std::string path(length, '\0');
    if (!ReadAll(docreader::wire::kRequestFd, path.data(), length)) return 1;
    const auto doc = vemo::platform::reader::PdfDocument::Open(vemo::text::Utf8ToWide(path));
    // A text and its boxes, as the reader reads them.
    const auto answerText = [](bool read, const std::wstring& wide, const std::vector<vemo::platform::reader::PageBox>& boxes) {
        const std::string text = vemo::text::WideToUtf8(wide);
        std::vector<double> flat;
        flat.reserve(boxes.size() * 4);
        for (const auto& b : boxes) flat.insert(flat.end(), {b.left, b.top, b.right, b.bottom});
        const Answer answer{read ? 1 : 0, read ? static_cast<int32_t>(boxes.size()) : 0, 0,
                            read ? static_cast<uint32_t>(text.size()) : 0};
        return WriteAll(docreader::wire::kAnswerFd, &answer, sizeof answer) &&
               (!read || (WriteAll(docreader::wire::kAnswerFd, text.data(), text.size()) &&
                          WriteAll(docreader::wire::kAnswerFd, flat.data(), flat.size() * sizeof(double))));
    };
    Ask ask{};
    while (ReadAll(docreader::wire::kRequestFd, &ask, sizeof ask)) {
        std::string words(ask.wordsBytes <= (1u << 20) ? ask.wordsBytes : 0, '\0');
        if (words.size() != ask.wordsBytes || !ReadAll(docreader::wire::kRequestFd, words.data(), words.size())) return 1;
        const vemo::platform::reader::PageBox part{ask.left, ask.top, ask.right, ask.bottom};
        const bool whole = part.left == 0 && part.top == 0 && part.right == 0 && part.bottom == 0;
        bool answered = true;
        switch (ask.kind) {
            case docreader::wire::kRecognize:
                answered = answerText(doc != nullptr,
                                      doc ? doc->RecognizeText(ask.page, whole ? vemo::platform::reader::PageBox{} : part) : L"",
                                      {});
                break;
            case docreader::wire::kPageText:
                answered = answerText(doc != nullptr, doc ? doc->PageText(ask.page) : L"", {});
                break;
            case docreader::wire::kTextInRect: {
                std::vector<vemo::platform::reader::PageBox> lines;
                const std::wstring text = doc ? doc->TextInRect(ask.page, part, &lines) : L"";
                answered = answerText(doc != nullptr, text, lines);
                break;
            }
            case docreader::wire::kFind:
                answered = answerText(doc != nullptr, L"",
                                      doc ? doc->Find(ask.page, vemo::text::Utf8ToWide(words), ask.matchCase != 0)
                                          : std::vector<vemo::platform::reader::PageBox>{});
                break;
            case docreader::wire::kPrintPage: {
                const std::string pdf = doc ? doc->PageAsPdf(ask.page) : std::string();
                const Answer answer{pdf.empty() ? 0 : 1, 0, 0, static_cast<uint32_t>(pdf.size())};
                answered = WriteAll(docreader::wire::kAnswerFd, &answer, sizeof answer) &&
                           WriteAll(docreader::wire::kAnswerFd, pdf.data(), pdf.size());
                break;
            }
            case docreader::wire::kDraw:
                break;
            default:
                return 1;  // no request of the reader's
        }
        if (ask.kind != docreader::wire::kDraw) {
            if (!answered) return 1;
            continue;
        }
        HBITMAP bmp = doc ? doc->RenderPage(ask.page, ask.scale, ask.paper, whole ? nullptr : &part) : nullptr;
        DIBSECTION dib{};
        const bool drawn = bmp && GetObjectW(bmp, sizeof dib, &dib) == sizeof dib && dib.dsBm.bmBits &&
                           dib.dsBm.bmBitsPixel == 32 && dib.dsBm.bmWidthBytes == dib.dsBm.bmWidth * 4;
        const Answer answer{drawn ? 1 : 0, drawn ? dib.dsBm.bmWidth : 0, drawn ? dib.dsBm.bmHeight : 0, 0};
        bool ok = WriteAll(docreader::wire::kAnswerFd, &answer, sizeof answer);
        if (ok && drawn)
            ok = WriteAll(docreader::wire::kAnswerFd, dib.dsBm.bmBits,
                          static_cast<size_t>(dib.dsBm.bmWidthBytes) * static_cast<size_t>(dib.dsBm.bmHeight));
        if (bmp) DeleteObject(bmp);
        if (!ok) return 1;
    }
    return 0;
}

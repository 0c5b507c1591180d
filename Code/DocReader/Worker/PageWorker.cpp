// docreader-pages ADDRESS-SPACE: the reader's page worker (Common/ReaderPages/PageDrawer.h). It
// limits its own address space, loads the PDF library, waits for the document's path on its
// request socket, opens it, and answers what is asked there one at a time until the socket
// closes: the document's pages, their sizes and its outline (or why it is refused), its
// information entries, and the pages (or parts of them) drawn, their text recognised or read,
// or printed into one-page PDF files. A document or page the library cannot open or draw within
// the limit is answered as refused or not drawn, or ends this process; the reader starts another.

#include <sys/mman.h>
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
#include "Platform/Reader/Reader.h"
#include "Platform/Text/Unicode.h"

namespace {

// The PDF library says on standard error when it cannot have the memory for a picture (an image
// scaled to the page's resolution, the page's bitmap) and goes on without it: such a page would
// come out with a blank in the picture's place. While a page is drawn what the library writes
// there is caught; it goes on to standard error after, and a page drawn so is answered as not
// drawn, which the reader asks again at a lower resolution.
class WithoutMemory {
public:
    WithoutMemory() {
        std::fflush(stderr);
        m_saved = dup(STDERR_FILENO);
        m_caught = memfd_create("docreader-pages-stderr", MFD_CLOEXEC);
        if (m_saved < 0 || m_caught < 0 || dup2(m_caught, STDERR_FILENO) < 0) Restore();
    }
    ~WithoutMemory() { Restore(); }
    WithoutMemory(const WithoutMemory&) = delete;
    WithoutMemory& operator=(const WithoutMemory&) = delete;

    // True when the library said it went without memory; what it wrote is on standard error.
    bool Went() {
        std::fflush(stderr);
        std::string said;
        if (m_caught >= 0) {
            char chunk[4096];
            ssize_t n = 0;
            for (off_t at = 0; (n = pread(m_caught, chunk, sizeof chunk, at)) > 0; at += n) said.append(chunk, static_cast<size_t>(n));
        }
        Restore();
        if (!said.empty()) (void)!write(STDERR_FILENO, said.data(), said.size());
        return said.find("Out of memory") != std::string::npos || said.find("Bogus memory allocation size") != std::string::npos;
    }

private:
    void Restore() {
        if (m_saved >= 0) {
            dup2(m_saved, STDERR_FILENO);
            close(m_saved);
            m_saved = -1;
        }
        if (m_caught >= 0) {
            close(m_caught);
            m_caught = -1;
        }
    }
    int m_saved = -1, m_caught = -1;
};

}  // namespace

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
    // A worker is started before its document is known (the reader's spare): the PDF library
    // loads while nobody waits for it.
    vemo::platform::reader::LoadPdfLibrary();
    uint32_t length = 0;
    if (!ReadAll(docreader::wire::kRequestFd, &length, sizeof length) || length == 0 || length > 65536) return 1;
    std::string path(length, '\0');
    if (!ReadAll(docreader::wire::kRequestFd, path.data(), length)) return 1;
    vemo::platform::reader::OpenFailure why = vemo::platform::reader::OpenFailure::None;
    const auto doc = vemo::platform::reader::PdfDocument::Open(vemo::text::Utf8ToWide(path), &why);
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
    // Texts the reader takes apart at zero bytes: a zero of their own becomes a space.
    const auto zeroEnded = [](std::string& to, const std::wstring& wide) {
        std::string utf8 = vemo::text::WideToUtf8(wide);
        for (char& c : utf8)
            if (c == '\0') c = ' ';
        to += utf8;
        to += '\0';
    };
    // The document's pages and outline, or why it is refused.
    const auto answerOpen = [&] {
        if (!doc) {
            const Answer answer{0, 0, static_cast<int32_t>(why), 0};
            return WriteAll(docreader::wire::kAnswerFd, &answer, sizeof answer);
        }
        std::vector<double> flat;
        std::string titles;
        const int pages = doc->PageCount();
        for (int p = 1; p <= pages; ++p) {
            double w = 0, h = 0;
            if (!doc->PageSize(p, &w, &h)) w = h = 0;
            flat.insert(flat.end(), {0.0, 0.0, w, h});
        }
        for (const auto& item : doc->Outline()) {
            flat.insert(flat.end(), {static_cast<double>(item.level), static_cast<double>(item.page), item.left, item.top});
            zeroEnded(titles, item.title);
        }
        const Answer answer{1, static_cast<int32_t>(flat.size() / 4), pages, static_cast<uint32_t>(titles.size())};
        return WriteAll(docreader::wire::kAnswerFd, &answer, sizeof answer) &&
               WriteAll(docreader::wire::kAnswerFd, titles.data(), titles.size()) &&
               WriteAll(docreader::wire::kAnswerFd, flat.data(), flat.size() * sizeof(double));
    };
    const auto answerInformation = [&] {
        std::string text;
        if (doc)
            for (const auto& [name, value] : vemo::platform::reader::PdfMetadata(vemo::text::Utf8ToWide(path))) {
                zeroEnded(text, name);
                zeroEnded(text, value);
            }
        const Answer answer{doc ? 1 : 0, 0, 0, doc ? static_cast<uint32_t>(text.size()) : 0};
        return WriteAll(docreader::wire::kAnswerFd, &answer, sizeof answer) &&
               (!doc || WriteAll(docreader::wire::kAnswerFd, text.data(), text.size()));
    };
    Ask ask{};
    while (ReadAll(docreader::wire::kRequestFd, &ask, sizeof ask)) {
        std::string words(ask.wordsBytes <= (1u << 20) ? ask.wordsBytes : 0, '\0');
        if (words.size() != ask.wordsBytes || !ReadAll(docreader::wire::kRequestFd, words.data(), words.size())) return 1;
        const vemo::platform::reader::PageBox part{ask.left, ask.top, ask.right, ask.bottom};
        const bool whole = part.left == 0 && part.top == 0 && part.right == 0 && part.bottom == 0;
        bool answered = true;
        switch (ask.kind) {
            case docreader::wire::kRecognize: {
                WithoutMemory watch;
                const std::wstring text =
                    doc ? doc->RecognizeText(ask.page, whole ? vemo::platform::reader::PageBox{} : part) : L"";
                answered = answerText(doc != nullptr && !watch.Went(), text, {});
                break;
            }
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
            case docreader::wire::kOpen:
                answered = answerOpen();
                break;
            case docreader::wire::kInformation:
                answered = answerInformation();
                break;
            case docreader::wire::kDraw:
                break;
            default:
                return 1;  // no request of the reader's
        }
        if (ask.kind != docreader::wire::kDraw) {
            if (!answered) return 1;
            continue;
        }
        HBITMAP bmp = nullptr;
        {
            WithoutMemory watch;
            bmp = doc ? doc->RenderPage(ask.page, ask.scale, ask.paper, whole ? nullptr : &part) : nullptr;
            if (watch.Went() && bmp) {
                DeleteObject(bmp);
                bmp = nullptr;
            }
        }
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

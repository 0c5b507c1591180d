// The reading view's text attachments: a plain-text full text read whole into the text box,
// and the box's text saved back (FF FE and UTF-16LE) with the upload of the changed file.

#include <cstdio>
#include <fstream>

#include "Code/VemoLumio/Views/ViewLiterature.h"
#include "Code/VemoLumio/Workspace/GlobalRes.h"
#include "Common/Log/CxLog.h"
#include "Header/Switchboard/ISwitchboard.h"
#include "Header/Switchboard/ZySysUser.h"
#include "Platform/Controls/RichEdit.h"
#include "Platform/System/Path.h"
#include "Platform/System/ReplaceFile.h"
#include "Platform/Text/CodePage.h"
#include "Platform/Text/Unicode.h"

namespace View {

namespace {

constexpr wchar_t kNotWholeRefusal[] = L"该文档未能完整显示，不能在此保存，以免覆盖未显示的内容。";
constexpr wchar_t kOutsideRefusal[] = L"该文档不在同步文件夹中，不能在此保存。";
constexpr wchar_t kSaveFailed[] = L"文档保存失败，请检查文件是否可以写入后重试。";

// The characters the text box gives back for the text: each line end ("\r\n", "\r" or "\n")
// as "\r\n".
size_t BoxLength(const std::wstring& text) {
    // "a\r\nb\nc" has 6 characters and counts as 1 + 2 + 1 + 2 + 1 = 7, because the lone "\n"
    // grows to two.
    size_t n = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == L'\r' || text[i] == L'\n') {
            n += 2;
            // Steps over the "\n" of a pair so that it counts as one line end; "\n\r" is two ends
            // and counts 4.
            if (text[i] == L'\r' && i + 1 < text.size() && text[i + 1] == L'\n') ++i;
        } else {
            ++n;
        }
    }
    return n;
}

}  // namespace

// The first two bytes choose the decoding: FF FE or FE FF means UTF-16 in that byte order,
// anything else goes through the ANSI code page. In the result, whole tells whether the text may
// be saved back, and problem is what the user is told; an empty document has a problem and is
// still whole.
STextAttachment DecodeTextAttachment(const std::string& bytes) {
    STextAttachment out;
    // Compared as unsigned, since where char is signed the byte 0xFF reads as -1 and would never
    // match the mark.
    const auto at = [&](size_t i) { return static_cast<unsigned char>(bytes[i]); };
    const bool little = bytes.size() >= 2 && at(0) == 0xFF && at(1) == 0xFE;
    const bool big = bytes.size() >= 2 && at(0) == 0xFE && at(1) == 0xFF;
    if (little || big) {
        // UTF-16 units to characters in one pass; a lone surrogate becomes U+FFFD.
        const size_t units = (bytes.size() - 2) / 2;
        out.text.reserve(units);
        const unsigned char* p = reinterpret_cast<const unsigned char*>(bytes.data()) + 2;
        auto unit = [&](size_t k) -> char32_t {
            const unsigned char a = p[2 * k], b = p[2 * k + 1];
            return big ? static_cast<char32_t>(a << 8 | b) : static_cast<char32_t>(b << 8 | a);
        };
        for (size_t k = 0; k < units; ++k) {
            char32_t u = unit(k);
            if (u >= 0xD800 && u < 0xDC00 && k + 1 < units && unit(k + 1) >= 0xDC00 && unit(k + 1) < 0xE000) {
                // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, one character from two
                // units.
                u = 0x10000 + ((u - 0xD800) << 10) + (unit(k + 1) - 0xDC00);
                ++k;
            } else if (u >= 0xD800 && u < 0xE000) {
                u = 0xFFFD;
            }
            out.text.push_back(static_cast<wchar_t>(u));
        }
        if (bytes.size() % 2) {
            out.whole = false;
            out.problem = L"文档的字节数不完整，最后一个字节无法读出";
        }
    } else {
        out.text = vemo::text::AnsiToWide(bytes);
    }
    // The box takes its text as a null-terminated string and would stop here anyway. Cutting the
    // text keeps it equal to what is shown, and clearing whole keeps a save from dropping the rest
    // of the file.
    if (const size_t nul = out.text.find(L'\0'); nul != std::wstring::npos) {
        out.text.resize(nul);
        out.whole = false;
        out.problem = L"文档中含有空字符，其后的内容无法显示";
    }
    if (out.whole && out.text.empty()) out.problem = L"文档没有内容";
    return out;
}

bool ReadTextAttachment(const std::wstring& path, STextAttachment* out) {
    // Opened at its end so that tellg gives the size; the read then starts from 0. On failure *out
    // is left as it was.
    std::ifstream in(vemo::platform::NativePath(path), std::ios::binary | std::ios::ate);
    if (!in) return false;
    const std::streamoff size = in.tellg();
    if (size < 0) return false;
    std::string bytes(static_cast<size_t>(size), '\0');
    in.seekg(0);
    if (!in.read(bytes.data(), size)) return false;
    *out = DecodeTextAttachment(bytes);
    return true;
}

// Whatever encoding the file had, it is written as UTF-16LE, so a document read through the ANSI
// code page changes its encoding with the first save.
bool WriteTextAttachment(const std::wstring& path, const std::wstring& text) {
    std::string bytes("\xFF\xFE");
    // A character above 0xFFFF becomes two units again: 0x1F600 is stored as 3D D8 00 DE.
    const std::u16string units = vemo::text::WideToUtf16(text);
    bytes.reserve(2 + units.size() * 2);
    for (char16_t u : units) {
        bytes.push_back(static_cast<char>(u & 0xFF));
        bytes.push_back(static_cast<char>(u >> 8));
    }
    // The replace call's result tests true on failure, hence the negation.
    return !vemo::platform::ReplaceFileAtomically(path, bytes);
}

void CViewLiterature::LoadTextFile(std::wstring path) {
    STextAttachment file;
    if (!ReadTextAttachment(path, &file)) return;
    // SaveTextAttachment goes by this flag, so it has to describe the text now in the box.
    m_bTextWhole = file.whole;
    if (m_hTextEdit) {
        SetWindowTextW(m_hTextEdit, file.text.c_str());
        // A box that took less than the text does not hold the file either.
        if (static_cast<size_t>(GetWindowTextLengthW(m_hTextEdit)) != BoxLength(file.text)) m_bTextWhole = false;
    }
    if (!file.problem.empty()) {
        const std::wstring title = m_spLiterature ? m_spLiterature->sTitle : L"";
        const std::wstring said = L"文档“" + title + L"”：" + file.problem +
                                  (file.whole ? L"。" : L"，只显示了能够读出的内容，该文档不能在此保存。");
        CXLOG_MSG(L"text attachment %s: %s", path.c_str(), file.problem.c_str());
        CGlobalRes::Instance().MessageBox(m_hWnd, said.c_str(), L"提示", MB_OK | MB_ICONINFORMATION);
    }
}

// The checks run from the text to the path to the write, and each refusal tells the user why. True
// means the file is written and its upload queued.
bool CViewLiterature::SaveTextAttachment(const std::wstring& path, const std::wstring& text) {
    auto refuse = [&](const wchar_t* why) {
        CGlobalRes::Instance().MessageBox(m_hWnd, why, L"提示", MB_OK | MB_ICONINFORMATION);
        return false;
    };
    if (!m_bTextWhole) return refuse(kNotWholeRefusal);
    ISwitchboard& sb = ISwitchboard::Instance();
    const std::wstring user = ZySysUser::Instance().GetUser();
    // The path comes with the record: it is written only inside the user's sync folder.
    std::wstring root;
    sb.GetSyncRootPath(root, L"", user);
    if (!InsideFolder(root, path)) return refuse(kOutsideRefusal);
    if (!WriteTextAttachment(path, text)) return refuse(kSaveFailed);
    // Queued only after the write succeeded, so a failed save starts no upload.
    sb.AddWebSyncTask(user, L"adjunct_info", m_sObjGuid, 0, L"literature", m_sVunGuid);
    return true;
}

void CViewLiterature::OnSaveTextButton() {
    if (!m_bTextDoc || !m_hTextEdit || m_sFilePath.empty()) return;
    const int length = GetWindowTextLengthW(m_hTextEdit);
    // One more than the length, because GetWindowTextW counts the closing null in its limit: 3
    // characters need 4. The resize to the returned count drops it again.
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    text.resize(static_cast<size_t>(GetWindowTextW(m_hTextEdit, text.data(), length + 1)));
    // The result is not needed here, as a refusal has already been shown to the user.
    SaveTextAttachment(m_sFilePath, text);
}

}  // namespace View

/*
 * Turns what the user types, picks or pastes into text fit for a note's markup, and the edited
 * body into the pair of texts that is stored. The functions keep no state between calls; apart
 * from the file lookups in UniquePictureName and the GUID request, they work on their arguments
 * alone. Typed text passes through EscapeHtmlText, which LinkHtml also uses before it judges an
 * address. Pasted markup takes the other way, through StripActiveHtml. StoredBody comes at the end
 * and reports whether there is anything new to store.
 */
#include "Code/VemoLumio/Reading/NoteEditText.h"

#include <cwchar>
#include <cwctype>

#include "Common/Markup/ActiveHtml.h"
#include "Platform/Com/Dispatch.h"
#include "Platform/System/Files.h"
#include "Platform/Text/Replace.h"
#include "Platform/Text/Unicode.h"

namespace noteedit {

namespace {

// The order is part of the contract with the pop-up: id 900101 is the first entry and 900140 the
// last. Moving an entry changes the colour a button gives.
const wchar_t* const kColours[40] = {
    L"#000000", L"#A52A00", L"#004040", L"#005500", L"#00005E", L"#00008B", L"#4B0082", L"#282828",
    L"#8B0000", L"#FF6820", L"#8B8B00", L"#009300", L"#388E8E", L"#0000FF", L"#7B7BC0", L"#666666",
    L"#FF0000", L"#FFAD5B", L"#32CD32", L"#3CB371", L"#7FFFD4", L"#7D9EC0", L"#800080", L"#7F7F7F",
    L"#FFC0CB", L"#FFD700", L"#FFFF00", L"#00FF00", L"#40E0D0", L"#C0FFFF", L"#480048", L"#C0C0C0",
    L"#FFE4E1", L"#D2B48C", L"#FFFFE0", L"#98FB98", L"#AFEEEE", L"#68838B", L"#E6E6FA", L"#FFFFFF"};

std::wstring Lower(std::wstring s) {
    for (wchar_t& c : s) c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
    return s;
}

// Searching backwards from position 0 can match only at the start, so a long text is not scanned.
bool StartsWith(const std::wstring& text, const wchar_t* prefix) { return text.rfind(prefix, 0) == 0; }

// A body of one empty paragraph, as the editor reads it back (its first "<P>" may have gone
// with the first-paragraph fix) or as a web view writes it.
bool IsEmptyParagraph(const std::wstring& html) {
    // The comparison is exact, so the caller has to trim the body first; any other markup, even a
    // second empty paragraph, makes the body count as filled.
    for (const wchar_t* form : {L"<P>&nbsp;</P>", L"&nbsp;</P>", L"<p>&nbsp;</p>", L"&nbsp;</p>", L"<p><br></p>", L"&nbsp;"})
        if (html == form) return true;
    return false;
}

// Nothing but blanks and no-break spaces.
bool IsBlankText(const std::wstring& text) {
    for (wchar_t c : text)
        if (c != L' ' && c != L'\t' && c != L'\r' && c != L'\n' && c != 0xA0) return false;
    return true;
}

}  // namespace

std::wstring EscapeHtmlText(const std::wstring& text) {
    std::wstring out;
    out.reserve(text.size() + text.size() / 8);
    // Each typed character is looked at once, so entities written here are not escaped again. A
    // typed "&lt;" becomes "&amp;lt;" and shows as it was typed.
    for (wchar_t c : text) {
        switch (c) {
            case L'&': out += L"&amp;"; break;
            case L'<': out += L"&lt;"; break;
            case L'>': out += L"&gt;"; break;
            case L'"': out += L"&quot;"; break;
            case L'\'': out += L"&#39;"; break;
            default: out += c;
        }
    }
    return out;
}

// The address names a scheme of its own ("name:" at its start, as "javascript:" does).
bool HasScheme(const std::wstring& address) {
    size_t i = 0;
    // Digits, "+", "-" and "." count only after a first letter: "a1:" is a scheme, "1a:" is not.
    while (i < address.size() && ((address[i] >= L'a' && address[i] <= L'z') || (address[i] >= L'A' && address[i] <= L'Z') ||
                                  (i > 0 && ((address[i] >= L'0' && address[i] <= L'9') || address[i] == L'+' ||
                                             address[i] == L'-' || address[i] == L'.'))))
        ++i;
    // A colon at the very start names no scheme, since at least one letter must come before it.
    return i > 0 && i < address.size() && address[i] == L':';
}

std::wstring LinkHtml(const std::wstring& address, const std::wstring& text) {
    // Escaping comes first, so the address is already fit for the quoted attribute and the tests
    // below see the escaped form.
    std::wstring href = EscapeHtmlText(TrimBlank(address)), shown = EscapeHtmlText(text);
    const std::wstring lower = Lower(href);
    if (href == L"http://") href.clear();
    else if (HasScheme(href) && !StartsWith(lower, L"http") && !StartsWith(lower, L"mailto:")) href = L"-";  // refused
    else if (!href.empty() && lower.find(L"http") == std::wstring::npos && !StartsWith(lower, L"mailto:"))
        href = L"http://" + href;
    if (href == L"-") href.clear();
    // Done after refused addresses are cleared, so such an address is not shown in place of a
    // missing text.
    if (shown.empty()) shown = href;
    const std::wstring scheme = Lower(href);
    // The last gate. An address such as "httpx:a" passes the looser tests above, as it begins with
    // "http", but matches none of these and leaves only the text.
    const bool linkable =
        StartsWith(scheme, L"http://") || StartsWith(scheme, L"https://") || StartsWith(scheme, L"mailto:");
    if (href.empty() || !linkable) return shown;
    return L"<a href=\"" + href + L"\">" + shown + L"</a>";
}

bool PickedColour(int resultId, bool background, std::wstring* value) {
    // Id 900100 gives 0, 900109 gives 9 and so the table's index 8, "#8B0000". For an id outside
    // the range the output is left untouched.
    const int n = resultId - kColourFirstId;
    if (n < 0 || resultId > kColourLastId) return false;
    if (n == 0) *value = background ? L"FFFFFF" : L"#000000";
    else if (n == 41) value->clear();
    else *value = kColours[n - 1];
    return true;
}

std::wstring SanitizePastedHtml(const std::wstring& body) { return StripActiveHtml(body, true); }

bool IsNotePosId(const std::wstring& posId) {
    if (posId.size() != 32) return false;
    // The limit to ASCII does not depend on what the locale counts as a hexadecimal digit. No dot
    // or slash can pass, so the id stays a single folder name.
    for (wchar_t c : posId)
        if (!std::iswxdigit(static_cast<wint_t>(c)) || c > 0x7F) return false;
    return true;
}

std::wstring PictureSource(const std::wstring& fileName) {
    static const char kHex[] = "0123456789ABCDEF";
    std::wstring out = L"./Note/";
    // Works on UTF-8 bytes, not characters: a space becomes "%20" and "é" becomes "%C3%A9". The
    // unsigned type keeps the shift below within the 16 digits.
    for (unsigned char b : vemo::text::WideToUtf8(fileName)) {
        const bool plain = (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') || (b >= '0' && b <= '9') || b == '-' ||
                           b == '.' || b == '_' || b == '~';
        if (plain) {
            out += static_cast<wchar_t>(b);
        } else {
            out += L'%';
            out += static_cast<wchar_t>(kHex[b >> 4]);
            out += static_cast<wchar_t>(kHex[b & 15]);
        }
    }
    return out;
}

std::wstring UniquePictureName(const std::wstring& folder, const std::wstring& fileName) {
    auto taken = [&](const std::wstring& name) {
        return GetFileAttributesW((folder + name).c_str()) != INVALID_FILE_ATTRIBUTES;
    };
    if (!taken(fileName)) return fileName;
    const size_t dot = fileName.rfind(L'.');
    // Only the last dot splits the name, so "a.b.jpg" is followed by "a.b(2).jpg". A name whose
    // only dot comes first has no extension: ".jpg" becomes ".jpg(2)".
    const std::wstring stem = dot == std::wstring::npos || dot == 0 ? fileName : fileName.substr(0, dot);
    const std::wstring ext = stem.size() == fileName.size() ? L"" : fileName.substr(dot);
    for (int n = 2;; ++n) {
        const std::wstring name = stem + L"(" + std::to_wstring(n) + L")" + ext;
        if (!taken(name)) return name;
    }
}

std::wstring NewGuidText() {
    GUID g{};
    CoCreateGuid(&g);
    // The digits come to 8 + 4 + 4 + 16 = 32, the form IsNotePosId accepts, and leave room for the
    // closing null.
    wchar_t out[40];
    std::swprintf(out, 40, L"%08X%04X%04X%02X%02X%02X%02X%02X%02X%02X%02X", static_cast<unsigned>(g.Data1), g.Data2,
                  g.Data3, g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3], g.Data4[4], g.Data4[5], g.Data4[6], g.Data4[7]);
    return out;
}

std::wstring TrimBlank(const std::wstring& text) {
    const wchar_t* blanks = L" \t\r\n";
    const size_t first = text.find_first_not_of(blanks);
    if (first == std::wstring::npos) return L"";
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

// The kept body, trimmed, replaces the content when it differs. A body of just an empty
// paragraph stores the plain text instead (nothing when that is blank too); without plain
// text, the body less its empty paragraphs stands in for it. The plain text is stored
// without leading line breaks and with no empty line pairs ("\r\n\r\n" folded until none).
bool StoredBody(const std::wstring& keptHtml, const std::wstring& currentText, const std::wstring& storedContent,
                std::wstring* content, std::wstring* text) {
    const std::wstring kept = TrimBlank(keptHtml);
    // Nothing is written to the outputs here, so the caller must not use them after false.
    if (kept == storedContent) return false;
    std::wstring plain = currentText;
    *content = kept;
    if (IsEmptyParagraph(kept)) {
        *content = IsBlankText(plain) ? L"" : plain;
    } else if (plain.empty()) {
        // This covers a body with no plain text, for example one that holds just a picture: its
        // markup is stored as the text, so the text is not empty.
        std::wstring stripped = kept;
        vemo::text::ReplaceAll(stripped, L"<P>&nbsp;</P>", L"");
        if (!stripped.empty()) plain = stripped;
    }
    const size_t start = plain.find_first_not_of(L"\r\n");
    plain = start == std::wstring::npos ? L"" : plain.substr(start);
    // Each round starts again from the front, as a fold can form a new pair: three line breaks
    // become two and then one. The text shrinks by two characters a round, so the loop ends.
    for (size_t at; (at = plain.find(L"\r\n\r\n")) != std::wstring::npos;) plain.replace(at, 4, L"\r\n");
    *text = plain;
    return true;
}

}  // namespace noteedit

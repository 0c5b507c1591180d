// The author-name splitter.

#include "Code/CiteForge/Duplicate/AuthorNames.h"

#include "Code/CiteForge/Exchange/ExchangeText.h"
#include "Code/CiteForge/Style/FieldTables.h"
#include "Platform/Text/Replace.h"

namespace citeforge {
namespace {

using exchange::Trim;

// The non-empty pieces of `text` between occurrences of `cut`.
std::vector<std::wstring> Pieces(const std::wstring& text, wchar_t cut) {
    std::vector<std::wstring> out;
    size_t at = 0;
    // When the text ends in the cut character, or is empty, the last round starts at text.size(),
    // finds an empty piece and adds nothing; `at` then passes the size and the loop ends. "a;;b"
    // gives "a" and "b".
    while (at <= text.size()) {
        size_t end = text.find(cut, at);
        if (end == std::wstring::npos) end = text.size();
        if (end > at) out.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    return out;
}

// Collects the names of one SplitAuthorNames call in two forms at once: appended to the caller's
// vector and joined into one string. It keeps references, so the separator and the vector must
// outlive it. Names are taken as they come, without a check for repeats.
class NameSink {
public:
    NameSink(const std::wstring& separator, std::vector<std::wstring>& names) : m_sep(separator), m_names(names) {}
    void Emit(const std::wstring& name) {
        m_names.push_back(name);
        m_joined += name;
        m_joined += m_sep;
    }
    std::wstring Joined() const {
        // Strips single characters that occur in the separator, not the separator as a whole: with
        // "; " the text "A; B; " loses the blank, then the semicolon. An empty separator strips
        // nothing.
        std::wstring j = m_joined;
        while (!j.empty() && !m_sep.empty() && m_sep.find(j.back()) != std::wstring::npos) j.pop_back();
        return j;
    }

private:
    const std::wstring& m_sep;
    std::vector<std::wstring>& m_names;
    std::wstring m_joined;
};

// A comma-free part holding ideographs: runs of ideograph words and of Western words.
void SplitWords(const std::wstring& part, NameSink& sink) {
    // At most one of the two runs is non-empty after each word, because a word of one kind ends
    // the run of the other. "张三 John Smith 李四" emits "张三" at John, "Smith, John" at 李四, and "李四"
    // after the loop.
    std::wstring chinese, western;
    for (const auto& piece : Pieces(part, L' ')) {
        const std::wstring word = Trim(piece);
        if (word.empty()) continue;
        if (ContainsChinese(word)) {
            chinese += L' ';
            chinese += word;
            if (!western.empty()) {
                // The run begins with a blank, and a single word comes back from the inversion
                // unchanged, so the trim is needed.
                sink.Emit(Trim(NormalizeWesternName(western)));
                western.clear();
            }
        } else {
            western += L' ';
            western += word;
            if (!chinese.empty()) {
                sink.Emit(Trim(chinese));
                chinese.clear();
            }
        }
    }
    if (!western.empty()) sink.Emit(Trim(NormalizeWesternName(western)));
    if (!chinese.empty()) sink.Emit(Trim(chinese));
}

// A segment holding ideographs: its comma-separated parts.
void SplitParts(const std::wstring& segment, NameSink& sink) {
    // A Western part waiting to see whether the next part is its first name. "Smith,John,张三" holds
    // "Smith", then emits "Smith, John" and clears it; in "John Smith,张三" the held part stands
    // alone and is inverted to "Smith, John".
    std::wstring held;
    for (const auto& piece : Pieces(segment, L',')) {
        const std::wstring part = Trim(piece);
        if (part.empty()) continue;
        if (!ContainsChinese(part)) {
            if (held.empty()) {
                held = part;
            } else {
                sink.Emit(NormalizeWesternName(held + L", " + part));
                held.clear();
            }
            continue;
        }
        // The held name is emitted before the words of this part, so names keep the order of the
        // text.
        if (!held.empty()) {
            sink.Emit(NormalizeWesternName(held));
            held.clear();
        }
        SplitWords(part, sink);
    }
    if (!held.empty()) sink.Emit(NormalizeWesternName(held));
}

}  // namespace

std::wstring InvertWesternName(const std::wstring& name) {
    const std::vector<std::wstring> words = Pieces(name, L' ');
    // The name goes back exactly as given, surrounding blanks included; callers that need it clean
    // trim the result.
    if (words.size() < 2) return name;
    std::wstring out = words.back() + L", ";
    for (size_t i = 0; i + 1 < words.size(); ++i) {
        out += words[i];
        out += L' ';
    }
    while (!out.empty() && out.back() == L' ') out.pop_back();
    return out;
}

std::wstring NormalizeWesternName(const std::wstring& name) {
    if (name.find(L',') == std::wstring::npos) return InvertWesternName(name);
    std::wstring text = name;
    // Widening the commas first leaves a blank where the later ones are dropped: "Smith,John,A"
    // becomes "Smith, John, A" and then "Smith, John A".
    if (text.find(L", ") == std::wstring::npos) vemo::text::ReplaceAll(text, L",", L", ");
    const size_t first = text.find(L',');
    std::wstring out = text.substr(0, first + 1);
    for (size_t i = first + 1; i < text.size(); ++i) {
        if (text[i] != L',') out += text[i];
    }
    out = Trim(out);
    // A name with nothing after its comma, such as "Smith,", still ends in the comma at this point
    // and loses it here.
    size_t b = 0, e = out.size();
    while (b < e && out[b] == L',') ++b;
    while (e > b && out[e - 1] == L',') --e;
    return out.substr(b, e - b);
}

std::wstring SplitAuthorNames(const std::wstring& authors, const std::wstring& separator,
                              std::vector<std::wstring>& names) {
    std::wstring text = authors;
    for (auto& c : text) {
        if (c == 0xFF0C) c = L',';
        if (c == 0xFF1B) c = L';';
    }
    // One replacement pass may leave a pair of blanks, so it repeats until the length no longer
    // shrinks. Starting from size + 1 forces the first pass.
    for (size_t before = text.size() + 1; before != text.size();) {
        before = text.size();
        vemo::text::ReplaceAll(text, L"  ", L" ");
    }
    NameSink sink(separator, names);
    for (auto segment : Pieces(text, L';')) {
        while (!segment.empty() && (segment.back() == L'\n' || segment.back() == L'\r' || segment.back() == L' ')) {
            segment.pop_back();
        }
        if (segment.empty()) continue;
        if (ContainsChinese(segment)) {
            SplitParts(segment, sink);
        } else {
            // A segment after "; " starts with a blank: a one-word name keeps no blank.
            const std::wstring name = Trim(NormalizeWesternName(segment));
            // A segment of commas alone, such as ",", normalizes to nothing and must not become a
            // name.
            if (!name.empty()) sink.Emit(name);
        }
    }
    // The joined text covers this call only, while `names` also keeps whatever the caller had in
    // it before.
    return sink.Joined();
}

}  // namespace citeforge

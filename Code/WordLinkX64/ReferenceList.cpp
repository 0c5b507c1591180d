// The reference list: one field "ADDIN VemoSM.Bib" after the text whose result holds the
// title paragraph and one entry per cited record, each entry inside its hidden bookmark.
//
// The new list is written whole into a new field's result beside the old list (no clipboard),
// its runs formatted and its entries bookmarked by ranges; only then are the old list fields
// deleted. When any step fails the new field goes again and the old list stays as it was.

#include <algorithm>
#include <cwchar>

#include "Header/CiteForge/LiteralDataHanding.h"
#include "Header/CiteForge/SortKeys.h"
#include "Header/CiteForge/StyleText.h"
#include "Code/WordLinkX64/Commands.h"
#include "Code/WordLinkX64/Connect.h"
#include "Code/WordLinkX64/WordCalls.h"
#include "Common/Log/CxLog.h"

namespace wordlink {

namespace {

using vemo::platform::com::IntVariant;
using vemo::platform::com::LentObjectVariant;
using vemo::platform::com::TextVariant;

using Run = CConnect::EntryRun;

struct Entry {
    std::wstring key;
    int start = 0, end = 0;
};

std::wstring CodeText(IDispatch* field) {
    Value code, text;
    if (FAILED(Get(field, L"Code", code)) || FAILED(Get(code.object(), L"Text", text))) return L"";
    return text.text();
}

bool IsListCode(const std::wstring& code) { return wcscasecmp(code.c_str(), kReferenceListCodeMark) == 0; }

long CodeStart(IDispatch* field) {
    Value code, start;
    // HRESULT dropped: a failed reading leaves the value empty, which the code reads as none.
    (void)Get(field, L"Code", code);
    (void)Get(code.object(), L"Start", start);
    return start.number();
}

}  // namespace

std::wstring CConnect::FormatReferenceIndex(int number) {
    const auto& layout = m_style.ref_list_layout();
    return citeforge::StyleText(layout.reference_index_prefix()) + std::to_wstring(number) +
           citeforge::StyleText(layout.reference_index_suffix()) + L" ";
}

void CConnect::BuildFieldMap(const SLiteratureInfo& record, std::map<std::wstring, std::wstring>& fields) {
    const auto type = m_literatureTypes.find(record.sStyle);
    const std::wstring typeName = type != m_literatureTypes.end() ? type->second : LoadText(101);
    for (auto& [k, v] : ReferenceFieldMap(record, typeName)) fields[k] = v;
}

void CConnect::SortReferenceOrder(CitationKeys& order, const CitationEntries& data) {
    if (!m_style.has_common_rule() || m_style.common_rule().sort_list_size() != 3) return;
    struct Item {
        std::wstring key;
        std::string v[3];  // sort keys of the three items
    };
    // The order of the bibliography tool's lists: pinyin order for Chinese, surnames by their
    // own readings, Latin letters alphabetically.
    const vemo::text::ChineseCollator collator;
    std::vector<Item> items;
    for (const auto& key : order) {
        const auto it = data.find(key);
        if (it == data.end()) continue;
        const SLiteratureInfo& r = *it->second.record;
        Item item{CitationKeyOf(r), {}};
        for (int i = 0; i < 3; ++i) {
            const std::wstring what = citeforge::StyleText(m_style.common_rule().sort_list(i));
            // The keys by their Chinese names, or by the field names the shipped styles use.
            const bool authors = what == L"作者" || what == L"Authors";
            const std::wstring& text = authors                                 ? r.sAuthors
                                       : what == L"年份" || what == L"Year"  ? r.sYear
                                       : what == L"标题" || what == L"Title" ? r.sTitle
                                                                              : std::wstring();
            item.v[i] = citeforge::SortKeyOf(collator, authors ? L"Authors" : what, text);
        }
        items.push_back(item);
    }
    std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
        if (a.key == b.key) return false;
        for (int i = 0; i < 3; ++i) {
            const int c = a.v[i].compare(b.v[i]);
            if (c != 0) return c < 0;
        }
        return false;
    });
    order.clear();
    for (const auto& item : items) order.push_back(item.key);
}

IDispatch* CConnect::FindReferenceListField() {
    Object doc(ActiveDocument());
    Object fields = Member(doc.get(), L"Fields");
    Value count;
    // HRESULT dropped: a failed reading leaves the value empty, which the code reads as none.
    (void)Get(fields.get(), L"Count", count);
    for (long i = count.number(); i >= 1; --i) {
        Value field;
        // HRESULT dropped: a failed reading leaves the value empty, which the code reads as none.
        (void)Get(fields.get(), L"Item", field, {IntVariant(i)});
        if (field.object() && IsListCode(CodeText(field.object()))) return field.release();
    }
    return nullptr;
}

void CConnect::ClearListBookmarks() {
    if (IDispatch* list = FindReferenceListField()) {
        Object field(list);
        Object result = Member(list, L"Result");
        Object marks = Member(result.get(), L"Bookmarks");
        // HRESULT dropped: a refused setting leaves the property as it was.
        (void)Put(marks.get(), L"ShowHidden", Flag(true));
        for (int guard = 0; guard < 100000; ++guard) {
            Value count;
            if (FAILED(Get(marks.get(), L"Count", count)) || count.number() == 0) break;
            Object first = Member(marks.get(), L"Item", {IntVariant(1)});
            Value deleted;
            if (!first || FAILED(Get(first.get(), L"Delete", deleted))) break;
        }
    }
    m_literalBookmarks.clear();
}

bool CConnect::AddEntryBookmark(const std::wstring& name, IDispatch* range) {
    Object doc(ActiveDocument());
    Object marks = Member(doc.get(), L"Bookmarks");
    if (!marks) return false;
    Value arg;
    arg.v = TextVariant(name);
    // A bookmark of that name elsewhere (a shared or stale one) goes first, so the name ends
    // on this entry.
    Value exists;
    if (SUCCEEDED(Get(marks.get(), L"Exists", exists, {arg.v})) && exists.number() != 0) {
        Object old = Member(marks.get(), L"Item", {arg.v});
        Value deleted;
        // HRESULT dropped: refused, the document stays as it was and the command goes on.
        (void)Get(old.get(), L"Delete", deleted);
    }
    Value added;
    if (FAILED(Get(marks.get(), L"Add", added, {arg.v, LentObjectVariant(range)}))) return false;
    // HRESULT dropped: a refused setting leaves the property as it was.
    (void)Put(marks.get(), L"DefaultSorting", IntVariant(0));
    (void)Put(marks.get(), L"ShowHidden", Flag(false));
    // HRESULT dropped: a failed reading leaves the value empty, which the code reads as none.
    (void)Get(marks.get(), L"Exists", exists, {arg.v});
    return exists.number() != 0;
}

void CConnect::ComposeReferenceEntry(const SLiteratureInfo& recordIn, int number, std::wstring& text,
                                     std::vector<EntryRun>& runs) {
    const auto& layout = m_style.ref_list_layout();
    const bool numeric = IsNumericStyle();
    const int system = numeric ? literalstyle::RS_NUMERIC_REFERENCES_METHOD : literalstyle::RS_AUTHORS_PUBLISHING_YEAR;
    std::map<std::wstring, std::wstring> fieldMap;
    BuildFieldMap(recordIn, fieldMap);
    citeforge::LiteralFieldMap record(fieldMap.begin(), fieldMap.end()), formatted;
    citeforge::CLiteralDataHanding formatter(&m_style);
    formatter.InitRefListNameRules();
    formatter.FormatReferenceFields(record, formatted);
    auto type = record.find(L"Type");
    const literalstyle::EditGroup* group =
        formatter.FindTemplateGroup(system, type != record.end() ? type->second : LoadText(101));
    auto typeRun = [&](const std::wstring& part, const literalstyle::Font* flags) {
        if (part.empty()) return;
        const int a = static_cast<int>(text.size());
        text += part;
        runs.push_back({a, static_cast<int>(text.size()), &layout.english_font(), &layout.chinese_font(), flags});
    };
    if (numeric && number > 0) typeRun(FormatReferenceIndex(number), &layout.english_font());
    if (!group) return;
    const std::vector<int> shown = formatter.SelectTemplateMembers(group, formatted);
    for (int m = 0; m < group->member_size(); ++m) {
        if (m >= static_cast<int>(shown.size()) || !shown[m]) continue;
        const auto& member = group->member(m);
        const std::wstring context = citeforge::StyleText(member.context());
        std::wstring part;
        if (citeforge::StyleText(member.type()) == L"Field") {
            const auto it = formatted.find(context);
            part = it != formatted.end() ? it->second : L"";
        } else {
            // As the bibliography tool writes it: no second point after "ed." or a question.
            part = citeforge::CLiteralDataHanding::MarkAfter(text, context);
        }
        typeRun(part, &member.font());
    }
}

HRESULT CConnect::ApplyEntryRuns(IDispatch* document, long base, const std::vector<EntryRun>& runs) {
    for (const EntryRun& run : runs) {
        Object range = Member(document, L"Range", {IntVariant(base + run.start), IntVariant(base + run.end)});
        Object font = Member(range.get(), L"Font");
        if (!font) return E_FAIL;
        const HRESULT hr = ApplyFont(font.get(), run.font, run.farEast);
        if (FAILED(hr)) return hr;
        if (run.flags && run.flags != run.font) {
            // HRESULT dropped: a refused setting leaves the property as it was.
            (void)Put(font.get(), L"Bold", IntVariant(run.flags->bold() ? 1 : 0));
            (void)Put(font.get(), L"Italic", IntVariant(run.flags->italic() ? 1 : 0));
            (void)Put(font.get(), L"Underline", IntVariant(run.flags->underline() ? 6 : 0));
        }
    }
    return S_OK;
}

int CConnect::CreateReferenceListAndRemember(CitationKeys& order, CitationEntries& data) {
    const int done = CreateReferenceList(order, data);
    if (done == 1) m_bLiteralBookmarksKnown = 1;
    return done;
}

int CConnect::CreateReferenceList(CitationKeys& order, CitationEntries& data) {
    if (!ParseStyleFromField()) return 0;
    Object doc(ActiveDocument());
    Object fields = Member(doc.get(), L"Fields");
    if (!doc || !fields) return 0;

    // The old lists, last first.
    Value count;
    // HRESULT dropped: a failed reading leaves the value empty, which the code reads as none.
    (void)Get(fields.get(), L"Count", count);
    std::vector<long> oldStarts;
    long anchor = -1;
    for (long i = count.number(); i >= 1; --i) {
        Object field = Member(fields.get(), L"Item", {IntVariant(i)});
        if (!field || !IsListCode(CodeText(field.get()))) continue;
        if (order.empty()) {
            Value deleted;
            // HRESULT dropped: refused, the document stays as it was and the command goes on.
            (void)Get(field.get(), L"Delete", deleted);
            return 1;
        }
        anchor = CodeStart(field.get()) - 1;  // the old list's begin mark
        oldStarts.push_back(anchor);
    }

    // The list's text and its runs, made before the document is touched.
    const bool numeric = IsNumericStyle();
    if (!numeric) SortReferenceOrder(order, data);
    const auto& title = m_style.ref_title_layout();
    const auto& layout = m_style.ref_list_layout();
    std::wstring text = citeforge::StyleText(title.name());
    std::vector<Run> runs{{0, static_cast<int>(text.size()), &title.font(), nullptr, nullptr}};
    std::vector<Entry> entries;
    int n = 0;
    for (const auto& key : order) {
        ++n;
        text += L"\r";
        Entry entry{key, static_cast<int>(text.size()), 0};
        SCitationEntry& cited = data[key];
        if (!cited.record) cited.record = std::make_shared<SLiteratureInfo>();
        ComposeReferenceEntry(*cited.record, numeric ? n : 0, text, runs);
        entry.end = static_cast<int>(text.size());
        entries.push_back(entry);
    }

    // A place for the new list: before the first old one, else a new last paragraph.
    if (anchor < 0) {
        Object paragraphs = Member(doc.get(), L"Paragraphs");
        Value added;
        if (FAILED(Get(paragraphs.get(), L"Add", added, {Omitted()}))) return 0;
        Object content = Member(doc.get(), L"Content");
        Value end;
        // HRESULT dropped: a failed reading leaves the value empty, which the code reads as none.
        (void)Get(content.get(), L"End", end);
        anchor = std::max<long>(0, end.number() - 1);
    }
    Object at = Member(doc.get(), L"Range", {IntVariant(anchor), IntVariant(anchor)});
    Value addedField;
    if (!at || FAILED(Get(fields.get(), L"Add", addedField, {LentObjectVariant(at.get()), IntVariant(93), Omitted(), Omitted()})) ||
        !addedField.object())
        return 0;
    Object list(addedField.release());
    auto undo = [&] {
        Value deleted;
        // HRESULT dropped: refused, the document stays as it was and the command goes on.
        (void)Get(list.get(), L"Delete", deleted);
        return 0;
    };
    Object code = Member(list.get(), L"Code");
    if (FAILED(Put(code.get(), L"Text", TextVariant(kReferenceListCodeMark)))) return undo();
    Value updated;
    // HRESULT dropped: refused, the document stays as it was and the command goes on.
    (void)Get(list.get(), L"Update", updated);
    Object result = Member(list.get(), L"Result");
    if (!result || FAILED(Put(result.get(), L"Text", TextVariant(text)))) return undo();
    Value resultStart;
    // HRESULT dropped: a failed reading leaves the value empty, which the code reads as none.
    (void)Get(result.get(), L"Start", resultStart);
    const long base = resultStart.number();

    // Fonts by runs, then the paragraph formats of the title and of the entries.
    if (FAILED(ApplyEntryRuns(doc.get(), base, runs))) return undo();
    const int titleEnd = runs.front().end;
    const std::pair<std::pair<long, long>, const literalstyle::Paragraph*> paragraphs[] = {
        {{base, base + titleEnd}, &title.paragraph()},
        {{base + titleEnd + 1, base + static_cast<long>(text.size())}, &layout.paragraph()}};
    for (const auto& [span, format] : paragraphs) {
        if (span.second < span.first || (format == &layout.paragraph() && entries.empty())) continue;
        Object range = Member(doc.get(), L"Range", {IntVariant(span.first), IntVariant(span.second)});
        Object paragraphFormat = Member(range.get(), L"ParagraphFormat");
        if (!paragraphFormat || FAILED(ApplyParagraphFormat(paragraphFormat.get(), format))) return undo();
    }
    // HRESULT dropped: a refused setting leaves the property as it was.
    (void)Put(list.get(), L"ShowCodes", Flag(false));

    // The old lists go now that the new one stands (they all follow it).
    for (long i = count.number() + 1; i >= 1 && !oldStarts.empty(); --i) {
        Object field = Member(fields.get(), L"Item", {IntVariant(i)});
        if (!field || !IsListCode(CodeText(field.get())) || CodeStart(field.get()) == CodeStart(list.get())) continue;
        Value deleted;
        // HRESULT dropped: refused, the document stays as it was and the command goes on.
        (void)Get(field.get(), L"Delete", deleted);
    }
    // HRESULT dropped: a failed reading leaves the value empty, which the code reads as none.
    (void)Get(result.get(), L"Start", resultStart);
    const long entriesBase = resultStart.number();
    for (const Entry& entry : entries) {
        const std::wstring name = BookmarkNameOf(entry.key);
        Object range = Member(doc.get(), L"Range", {IntVariant(entriesBase + entry.start), IntVariant(entriesBase + entry.end)});
        if (!name.empty() && range && AddEntryBookmark(name, range.get())) m_literalBookmarks[entry.key] = name;
    }
    return 1;
}

}  // namespace wordlink

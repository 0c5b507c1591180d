// Citation fields in the active document: telling them apart, reading their data, the
// numbering pass that writes every mark, and the look-ups of fields around the cursor.

#include <algorithm>
#include <cwchar>
#include <cwctype>
#include <set>

#include "Header/CiteForge/LiteralDataHanding.h"
#include "Header/CiteForge/StyleText.h"
#include "Header/Switchboard/ISwitchboard.h"
#include "Header/Switchboard/ZySysUser.h"
#include "Code/WordLinkX64/Commands.h"
#include "Code/WordLinkX64/Connect.h"
#include "Code/WordLinkX64/WordCalls.h"
#include "Common/Log/CxLog.h"
#include "Platform/Window/WindowFunctions.h"

namespace wordlink {

namespace {

using vemo::platform::com::IntVariant;
using vemo::platform::com::TextVariant;

std::wstring CodeText(IDispatch* field) {
    Value code, text;
    if (FAILED(Get(field, L"Code", code)) || FAILED(Get(code.object(), L"Text", text))) return L"";
    return text.text();
}

long RangeNumber(IDispatch* object, const wchar_t* rangeName, const wchar_t* what) {
    Value range, n;
    if (FAILED(Get(object, rangeName, range)) || FAILED(Get(range.object(), what, n))) return -1;
    return n.number();
}

// Whether a character lets a parenthetical citation follow it directly: the start of a
// paragraph or a line, blank space, an opening bracket or quotation mark, the marks that
// begin or divide a field (a citation at the start of a field's result), and East Asian text,
// which sets no space before a bracket.
bool OpensCitation(wchar_t c) {
    if (std::iswspace(static_cast<wint_t>(c)) || c == 0x13 || c == 0x14 || c == L'\a' || c == 0xA0) return true;
    if (c != 0 && std::wcschr(L"([{\"'\u201C\u2018", c)) return true;
    return (c >= 0x2E80 && c <= 0xA4CF) || (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFFEF);
}

// An author-year mark stands apart from the word before it, as parenthetical citations are
// written ("hyperlink (Smith, 2001)"): true when the character before the field is text that
// a bracket may not follow directly.
bool NeedsSpaceBefore(IDispatch* document, IDispatch* field) {
    const long codeStart = RangeNumber(field, L"Code", L"Start");
    if (codeStart < 2) return false;  // the field begins the document
    Object before = Member(document, L"Range", {IntVariant(codeStart - 2), IntVariant(codeStart - 1)});
    Value text;
    if (!before || FAILED(Get(before.get(), L"Text", text)) || text.text().empty()) return false;
    return !OpensCitation(text.text().back());
}

}  // namespace

bool CConnect::IsDefinedField(IDispatch* field, const std::wstring& text) {
    Value type;
    if (!field || FAILED(Get(field, L"Type", type)) || type.number() != 81) return false;
    return CodeText(field).find(text) != std::wstring::npos;
}

bool CConnect::FindCachedRecordByDoi(const std::wstring& doi, std::wstring& literGuid, std::wstring& unit) {
    for (const auto& r : m_libraryRecords) {
        if (r && r->sDOI == doi) {
            literGuid = r->sLiterGuid;
            unit = r->sVunGuid;
            return true;
        }
    }
    return false;
}

static CitationLookups LookupsOf(CConnect* self) {
    CitationLookups l;
    l.byServer = [](const std::wstring& unit, const std::wstring& doi, std::wstring* guid) {
        std::shared_ptr<SLiteratureInfo> record;
        if (ISwitchboard::Instance().GetLiteratureInfoByDOI(record, unit, ZySysUser::Instance().GetUser(), doi, 0, 65536) !=
                0 ||
            !record)
            return false;
        *guid = record->sLiterGuid;
        return true;
    };
    l.byLibrary = [self](const std::wstring& doi, std::wstring* guid, std::wstring* unit) {
        return self->FindCachedRecordByDoi(doi, *guid, *unit);
    };
    return l;
}

bool CConnect::ReadCitationField(IDispatch* field, CitationKeys& keys, CitationEntries& entries) {
    Value data;
    if (FAILED(Get(field, L"Data", data))) return false;
    // A cut field is read in its repaired form; the field keeps its data until a command
    // rewrites it, so nothing is lost by merely reading.
    return ParseCitationXml(data.text(), keys, entries, LookupsOf(this)).ok;
}

bool CConnect::ReadCitationKeys(IDispatch* field, CitationKeys& keys) {
    Value data;
    if (FAILED(Get(field, L"Data", data))) return false;
    return ParseCitationKeys(data.text(), keys, LookupsOf(this)).ok;
}

bool CConnect::IsNumericStyle() {
    return m_style.has_common_info() && m_style.common_info().reference_type() == literalstyle::RS_NUMERIC_REFERENCES_METHOD;
}

std::wstring CConnect::FormatNumericMark(const CitationKeys& fieldKeys, const CitationKeys& order, int& superscript) {
    const bool has = m_style.has_citation_format();
    const bool bracket = has && m_style.citation_format().format_bracket();
    superscript = has && m_style.citation_format().foramt_super_script() ? 1 : 0;
    const int limit = has ? m_style.citation_format().format_num_limit() : 0;
    // A key's number is its first place in the order (looked up for the field's few keys, not
    // by an index of the whole order made again for every field).
    std::set<int> cited;
    for (const auto& k : fieldKeys) {
        const auto it = std::find(order.begin(), order.end(), k);
        if (it != order.end()) cited.insert(static_cast<int>(it - order.begin()) + 1);
    }
    std::wstring text;
    auto add = [&](const std::wstring& part) {
        if (!text.empty()) text += L",";
        text += part;
    };
    if (limit > 0) {
        for (auto it = cited.begin(); it != cited.end();) {
            const int first = *it;
            int last = first;
            for (++it; it != cited.end() && *it == last + 1; ++it) last = *it;
            add(first == last ? std::to_wstring(first) : std::to_wstring(first) + L"-" + std::to_wstring(last));
        }
    } else {
        for (int n : cited) add(std::to_wstring(n));
    }
    return bracket ? L"[" + text + L"]" : text;
}

void CConnect::ApplyMarkFonts(IDispatch* field) {
    if (!m_style.has_citation_format()) return;
    Value result, font;
    if (FAILED(Get(field, L"Result", result)) || FAILED(Get(result.object(), L"Font", font))) return;
    const std::wstring west = citeforge::StyleText(m_style.citation_format().west_font());
    const std::wstring chinese = citeforge::StyleText(m_style.citation_format().chinese_font());
    // HRESULT dropped: a refused setting leaves the property as it was.
    if (!west.empty()) (void)Put(font.object(), L"Name", TextVariant(west));
    if (!chinese.empty()) (void)Put(font.object(), L"NameFarEast", TextVariant(chinese));
}

int CConnect::SetScreenUpdating(int mode) {
    if (mode == 0 || !m_spApplication) return 0;
    Value on;
    // HRESULT dropped: a failed reading leaves the value empty, which the code reads as none.
    (void)Get(m_spApplication, L"ScreenUpdating", on);
    const bool was = on.number() != 0 || on.v.vt == VT_EMPTY;
    // HRESULT dropped: a refused setting leaves the property as it was.
    (void)Put(m_spApplication, L"ScreenUpdating", Flag(mode > 0));
    return was ? 1 : -1;
}

void CConnect::MergeFieldCitations(const CitationKeys& fieldKeys, CitationKeys& order, CitationEntries& fieldMap,
                                   CitationEntries& data, const CitationEntries& overrides, int refresh) {
    for (const auto& key : fieldKeys) {
        auto own = fieldMap.find(key);
        if (own == fieldMap.end()) continue;
        auto known = data.find(key);
        if (known != data.end()) {
            CopyCitationEntry(known->second, own->second);
            continue;
        }
        const auto over = overrides.find(key);
        if (over != overrides.end()) {
            CopyCitationEntry(over->second, data[key]);
            order.push_back(key);
            CopyCitationEntry(data[key], own->second);
            continue;
        }
        CopyCitationEntry(own->second, data[key]);
        order.push_back(key);
        if (refresh && own->second.nLocked == 0) {
            RefreshFromLibrary(own->second, data[key]);
            CopyCitationEntry(data[key], own->second);
        }
    }
}

void CConnect::IndexLibrary(const std::vector<std::shared_ptr<SLiteratureInfo>>& library) {
    if (m_libraryIndexValid && m_libraryAuthors.size() == library.size() && m_libraryIndexed == library.data()) return;
    // The library's authors are normalised once per pass, into copies: normalising the stored
    // texts again and again would change names with leading blanks and lose later matches.
    // A pass asks for the authors of the few records its citations meet, so each list is
    // normalised when first asked for (LibraryAuthors), not the whole library's here.
    // Records are found by (title, year), by (unit, literature GUID) and by (unit, DOI), in
    // library order.
    m_libraryAuthors.assign(library.size(), std::wstring());
    m_libraryAuthorsMade.assign(library.size(), 0);
    m_libraryByTitleYear.clear();
    m_libraryByUnitGuid.clear();
    m_libraryByUnitDoi.clear();
    for (size_t i = 0; i < library.size(); ++i) {
        const auto& lib = library[i];
        if (!lib) continue;
        m_libraryByTitleYear.emplace(std::make_pair(lib->sTitle, lib->sYear), i);
        m_libraryByUnitGuid.emplace(std::make_pair(lib->sVunGuid, lib->sLiterGuid), i);
        m_libraryByUnitDoi.emplace(std::make_pair(lib->sVunGuid, lib->sDOI), i);
    }
    m_libraryIndexed = library.data();
    m_libraryIndexValid = true;
}

const std::wstring& CConnect::LibraryAuthors(const std::vector<std::shared_ptr<SLiteratureInfo>>& library, size_t i) {
    if (!m_libraryAuthorsMade[i]) {
        if (library[i]) m_libraryAuthors[i] = NormalizeAuthorList(library[i]->sAuthors, L";");
        m_libraryAuthorsMade[i] = 1;
    }
    return m_libraryAuthors[i];
}

void CConnect::RefreshFromLibrary(SCitationEntry& fieldEntry, SCitationEntry& dataEntry) {
    const SLiteratureInfo& rec = *fieldEntry.record;
    IndexLibrary(m_libraryRecords);
    if (!rec.sVunGuid.empty()) {
        // By identity: the unit's record of the citation's literature GUID, else of its DOI
        // (a document's citation data carries a DOI only for a record that has one), the first
        // in library order.
        auto first = [&](const auto& index, const std::wstring& value) {
            if (value.empty()) return m_libraryRecords.size();
            const auto it = index.lower_bound(std::make_pair(rec.sVunGuid, value));
            return it != index.end() && it->first.first == rec.sVunGuid && it->first.second == value
                       ? it->second
                       : m_libraryRecords.size();
        };
        size_t at = first(m_libraryByUnitGuid, rec.sLiterGuid);
        if (at == m_libraryRecords.size()) at = first(m_libraryByUnitDoi, rec.sDOI);
        if (at < m_libraryRecords.size()) {
            const auto& lib = m_libraryRecords[at];
            *dataEntry.record = *lib;
            dataEntry.record->sAuthors = LibraryAuthors(m_libraryRecords, at);
            dataEntry.record->sEAuthor = NormalizeAuthorList(lib->sEAuthor, L";");
            return;
        }
    }
    int matched = 0;
    MatchLibraryRecord(m_libraryRecords, fieldEntry, matched, dataEntry);
}

std::wstring CConnect::FormatCandidateText(const SLiteratureInfo& record) {
    auto fields = ReferenceFieldMap(record, TypeNameFromNumber(record.sStyle));
    fields[L"Language"] = record.sLCID;
    citeforge::LiteralFieldMap map(fields.begin(), fields.end());
    std::wstring text;
    citeforge::CLiteralDataHanding formatter(&m_style);
    formatter.InitRefListNameRules();
    formatter.FormatReferenceText(map, text, 0);
    return text;
}

int CConnect::MatchLibraryRecord(const std::vector<std::shared_ptr<SLiteratureInfo>>& library, SCitationEntry& fieldEntry,
                                 int& matched, SCitationEntry& dataEntry) {
    matched = 0;
    if (library.empty()) return matched;
    IndexLibrary(library);
    const SLiteratureInfo& rec = *fieldEntry.record;
    std::vector<LibraryCandidate> candidates;
    const std::wstring user = ZySysUser::Instance().GetUser();
    const auto same = m_libraryByTitleYear.equal_range(std::make_pair(rec.sTitle, rec.sYear));
    for (auto at = same.first; at != same.second; ++at) {
        const size_t i = at->second;
        const auto& lib = library[i];
        if (LibraryAuthors(library, i) != rec.sAuthors || lib->sMedia != rec.sMedia) continue;
        LibraryCandidate c;
        c.record = std::make_shared<SLiteratureInfo>(*lib);
        c.record->sAuthors = LibraryAuthors(library, i);
        c.record->sEAuthor = NormalizeAuthorList(lib->sEAuthor, L";");
        std::vector<std::wstring> folders;
        if (IsGuidText(lib->sVunGuid) && IsGuidText(lib->sLiterGuid) &&
            ISwitchboard::Instance().GetVunAllContainedCategory(folders, lib->sVunGuid, user, lib->sLiterGuid, 0) == 0 &&
            !folders.empty())
            ISwitchboard::Instance().GetCategoryFullPath(c.folderPath, lib->sVunGuid, user, folders.front(), 1, 1, 1);
        c.referenceText = FormatCandidateText(*c.record);
        candidates.push_back(std::move(c));
    }
    if (candidates.empty()) return matched;
    matched = 1;
    if (candidates.size() == 1) {
        *dataEntry.record = *candidates.front().record;
        return matched;
    }
    SetScreenUpdating(1);
    const int chosen = m_chooseLibraryRecord ? m_chooseLibraryRecord(candidates) : -1;
    SetScreenUpdating(-1);
    if (chosen < 0) return matched;  // cancelled: the document's data stays
    const size_t at = static_cast<size_t>(chosen) < candidates.size() ? static_cast<size_t>(chosen) : 0;
    *dataEntry.record = *candidates[at].record;
    return matched;
}

int CConnect::SummarizingAllCitationData(CitationKeys& order, CitationEntries& data, const CitationEntries& overrides,
                                         int refresh) {
    IDispatch* document = ActiveDocument();
    if (!document) return 0;
    Object doc(document);
    if (refresh) m_libraryIndexValid = false;  // indexed again from the library of this pass
    Object fields = Member(document, L"Fields");
    Value count;
    HRESULT hr = Get(fields.get(), L"Count", count);
    const bool numeric = IsNumericStyle();
    for (long i = 1; SUCCEEDED(hr) && i <= count.number(); ++i) {
        Object field = Member(fields.get(), L"Item", {IntVariant(i)});
        if (!field) {
            hr = E_FAIL;
            break;
        }
        if (!IsDefinedField(field.get(), kCitationCodeMark)) continue;
        CitationKeys fieldKeys;
        CitationEntries fieldMap;
        if (!ReadCitationField(field.get(), fieldKeys, fieldMap)) continue;
        MergeFieldCitations(fieldKeys, order, fieldMap, data, overrides, refresh);
        if (refresh) {
            const std::wstring xml = CreateXML(fieldMap, fieldKeys);
            if (xml.size() > 25000)
                VEMO_LOG_AS(L"Connect", L"CConnect::SummarizingAllCitationData", CXLOG_LEVEL_MESSAGE,
                            L"bsdata leghth %d > 25000", int(xml.size()));
            if (FAILED(hr = Put(field.get(), L"Data", TextVariant(xml)))) break;
        }
        int superscript = 0;
        std::wstring mark;
        if (numeric) {
            mark = FormatNumericMark(fieldKeys, order, superscript);
        } else {
            citeforge::LiteralFieldMap authors, years, titles, languages;
            for (const auto& k : fieldKeys) {
                const auto it = fieldMap.find(k);
                if (it == fieldMap.end()) continue;
                authors[k] = it->second.record->sAuthors;
                years[k] = it->second.record->sYear;
                titles[k] = it->second.record->sTitle;
                languages[k] = LanguageCodeOfRecord(it->second.record->sLCID);
            }
            citeforge::CLiteralDataHanding formatter(&m_style);
            formatter.InitCitationNameRules();
            formatter.FormatAuthorYearCitation(authors, years, titles, languages, mark);
            if (!mark.empty() && NeedsSpaceBefore(document, field.get())) mark.insert(0, L" ");
        }
        Object result = Member(field.get(), L"Result");
        if (!result || FAILED(hr = Put(result.get(), L"Text", TextVariant(mark)))) break;
        ApplyMarkFonts(field.get());
        Object font = Member(result.get(), L"Font");
        if (FAILED(hr = Put(font.get(), L"Superscript", Flag(superscript != 0)))) break;
    }
    if (FAILED(hr)) {
        wchar_t text[2048];
        std::swprintf(text, 2048, L"更新域中题录信息失败，可能该域中引文数量过多引起。%ls\r\n请确保Word是否激活。",
                      SystemText(hr).c_str());
        MessageBoxW(nullptr, text, L"CConnect::SaveStyleToWord", MB_OK | MB_TASKMODAL);
        return 0;
    }
    return 1;
}

// ---- Look-ups ------------------------------------------------------------------------------

bool CConnect::HasOpenDocument() { return m_spApplication && DocumentCount() != 0; }

int CConnect::CountFieldsInRange(IDispatch* range) {
    Object fields = Member(range, L"Fields");
    Value count;
    // HRESULT dropped: a failed reading leaves the value empty, which the code reads as none.
    (void)Get(fields.get(), L"Count", count);
    return static_cast<int>(count.number());
}

bool CConnect::IsFieldhasLiteral(IDispatch* field, const std::wstring& key) {
    for (int attempt = 1; attempt <= 3; ++attempt) {
        Value data;
        if (SUCCEEDED(Get(field, L"Data", data))) return CitationDataHasId(data.text(), key);
        VEMO_LOG_AS(L"Connect", L"CConnect::IsFieldhasLiteral", CXLOG_LEVEL_MESSAGE, L"第%d次GetData失败！", attempt);
    }
    return false;
}

std::vector<Object> CConnect::GetFieldsCitingLiteral(const std::wstring& key, bool firstOnly) {
    std::vector<Object> out;
    Object doc(ActiveDocument());
    ForEachField(doc.get(), [&](Object& field, long) {
        if (!IsDefinedField(field.get(), kCitationCodeMark) || !IsFieldhasLiteral(field.get(), key)) return false;
        out.push_back(field);
        return firstOnly;
    });
    return out;
}

Object CConnect::FindFirstFieldCitingLiteral(const std::wstring& key) {
    std::vector<Object> all = GetFieldsCitingLiteral(key, true);
    return all.empty() ? Object() : all.front();
}

Object CConnect::FindFieldAroundRange(IDispatch* range) {
    Value s, e;
    if (FAILED(Get(range, L"Start", s)) || FAILED(Get(range, L"End", e))) return Object();
    Object doc(ActiveDocument());
    Object found;
    ForEachField(doc.get(), [&](Object& field, long) {
        if (RangeNumber(field.get(), L"Code", L"Start") > s.number() || RangeNumber(field.get(), L"Result", L"End") < e.number())
            return false;
        found = field;
        return true;
    });
    return found;
}

Object CConnect::FindCitationFieldNextTo(IDispatch* range) {
    Value s, e;
    if (FAILED(Get(range, L"Start", s)) || FAILED(Get(range, L"End", e))) return Object();
    Object doc(ActiveDocument());
    Object before, after;
    ForEachField(doc.get(), [&](Object& field, long) {
        if (!IsDefinedField(field.get(), kCitationCodeMark)) return false;
        if (RangeNumber(field.get(), L"Result", L"End") + 1 == s.number()) {
            before = field;
            return true;
        }
        if (!after && RangeNumber(field.get(), L"Code", L"Start") == e.number() + 1) after = field;
        return false;
    });
    return before ? before : after;
}

Object CConnect::GetSelectedField(IDispatch* selection) {
    Value type;
    if (FAILED(Get(selection, L"Type", type)) || (type.number() != 1 && type.number() != 2)) return Object();
    Object range = Member(selection, L"Range");
    if (Object f = FindFieldAroundRange(range.get())) return f;
    if (type.number() == 2 && CountFieldsInRange(range.get()) == 1) {
        Object fields = Member(range.get(), L"Fields");
        Value item;
        // HRESULT dropped: a failed reading leaves the value empty, which the code reads as none.
        (void)Get(fields.get(), L"Item", item, {IntVariant(1)});
        return Object(item.release());
    }
    Object dup = Member(range.get(), L"Duplicate");
    return FindCitationFieldNextTo(dup.get());
}

void CConnect::ScanLiteralBookmarks() {
    Object doc(ActiveDocument());
    ForEachField(doc.get(), [&](Object& field, long) {
        if (!IsDefinedField(field.get(), kCitationCodeMark)) return false;
        CitationKeys keys;
        ReadCitationKeys(field.get(), keys);
        for (const auto& k : keys) {
            const std::wstring name = BookmarkNameOf(k);
            if (!name.empty()) m_literalBookmarks[k] = name;
        }
        return false;
    });
}

IDispatch* CConnect::FindBookmark(const std::wstring& name) {
    Object doc(ActiveDocument());
    Object marks = Member(doc.get(), L"Bookmarks");
    Value exists, item, arg;
    arg.v = TextVariant(name);
    if (FAILED(Get(marks.get(), L"Exists", exists, {arg.v})) || exists.number() == 0) return nullptr;
    // HRESULT dropped: a failed reading leaves the value empty, which the code reads as none.
    (void)Get(marks.get(), L"Item", item, {arg.v});
    return item.release();
}

}  // namespace wordlink

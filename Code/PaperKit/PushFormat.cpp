#include "Code/PaperKit/PushFormat.h"

#include <cwctype>
#include <initializer_list>

#include "Common/LinkParse/LinkParse.h"
#include "Header/HostBook/IHostBook.h"
#include "Platform/Text/Replace.h"

namespace paperkit {

namespace {

std::wstring Lower(std::wstring s) {
    for (auto& c : s) c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
    return s;
}

bool StartsWith(const std::wstring& text, const wchar_t* prefix) { return text.rfind(prefix, 0) == 0; }

// The address part of a configured URL: the text after "://" up to the first "/".
std::wstring HostOf(const std::wstring& url) {
    const size_t scheme = url.find(L"://");
    const size_t start = scheme == std::wstring::npos ? 0 : scheme + 3;
    const size_t end = url.find(L'/', start);
    return url.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start);
}

// "host/detail" of the scholar site's detail pages.
const std::wstring& ScholarDetailAddress() {
    static const std::wstring address = [] {
        const std::wstring url = Lower(IHostBook::NewObj()->GetValue(L"ScholarDetailUrl"));
        const std::wstring host = HostOf(url);
        return host.empty() ? std::wstring() : host + L"/detail";
    }();
    return address;
}

// A format holding only "%s" and "%d", filled in order with texts (numbers already written).
std::wstring Fill(const wchar_t* format, std::initializer_list<std::wstring> values) {
    std::wstring out;
    auto next = values.begin();
    for (const wchar_t* p = format; *p; ++p) {
        if (p[0] == L'%' && (p[1] == L's' || p[1] == L'd')) {
            if (next != values.end()) out += *next++;
            ++p;
        } else {
            out.push_back(*p);
        }
    }
    return out;
}

struct SFields {
    std::wstring authors, title, media, year, period, cited, downloads;
};

SFields FieldsOf(const SPushLiterature& r) {
    SFields f;
    std::wstring authors = r.sAuthor;  // commas before escaping: the escapes end in ";"
    vemo::text::ReplaceAll(authors, L";", L",");
    f.authors = EscapeSkinText(authors);
    f.title = EscapeSkinText(r.sTitle);
    f.media = EscapeSkinText(r.sMedia);
    f.year = EscapeSkinText(r.sPubYear);
    f.period = EscapeSkinText(r.sPeriod);
    f.cited = std::to_wstring(r.nCiteTimes);
    f.downloads = std::to_wstring(r.nDownTimes);
    return f;
}

// The decimal value of a type text; 0 when it is not a whole number.
int TypeNumber(const std::wstring& text) {
    if (text.empty() || text.size() > 9) return 0;
    int n = 0;
    for (wchar_t c : text) {
        if (c < L'0' || c > L'9') return 0;
        n = n * 10 + (c - L'0');
    }
    return n;
}

}  // namespace

std::wstring EscapeSkinText(const std::wstring& value) {
    std::wstring out;
    const size_t n = value.size() < kMaxPushField ? value.size() : kMaxPushField;
    out.reserve(n);
    for (size_t i = 0; i < n; ++i) {
        switch (value[i]) {
            case L'&': out += L"&amp;"; break;
            case L'[': out += L"&lsb;"; break;
            case L']': out += L"&rsb;"; break;
            default: out.push_back(value[i]);
        }
    }
    return out;
}

std::wstring ResolveSkinEscapes(const std::wstring& text) {
    std::wstring out = text;
    vemo::text::ReplaceAll(out, L"&lsb;", L"[");
    vemo::text::ReplaceAll(out, L"&rsb;", L"]");
    vemo::text::ReplaceAll(out, L"&amp;", L"&");
    return out;
}

SDetailKeys ParseDetailLink(const std::wstring& link, bool truncate, bool keepCode,
                            const std::wstring& scholarDetailAddress) {
    SDetailKeys keys;
    ParseFileNameAndDbCode(link, keys.dbCode, keys.fileName, truncate ? 1 : 0, keepCode ? 1 : 0,
                           scholarDetailAddress);
    // The family codes come back in upper case; both keys are read from the lower-cased link.
    keys.dbCode = Lower(keys.dbCode);
    return keys;
}

SDetailKeys ParseDetailLink(const std::wstring& link, bool truncate, bool keepCode) {
    return ParseDetailLink(link, truncate, keepCode, ScholarDetailAddress());
}

std::wstring FormatPushLine(const SPushLiterature& record, int pushKind, int index) {
    const SFields f = FieldsOf(record);
    const std::wstring db = Lower(record.sSrcDatabase);
    std::wstring text;
    if (StartsWith(db, kDbConference))
        text = Fill(L"%s.  %s&lsb;A&rsb;.%s&lsb;C&rsb;.%s  被引：%d  下载：%d  ",
                    {f.authors, f.title, f.media, f.year, f.cited, f.downloads});
    else if (StartsWith(db, kDbDoctoral) || StartsWith(db, kDbMaster))
        text = Fill(L"%s,  %s&lsb;D&rsb;.%s %s  被引：%d  下载：%d  ",
                    {f.authors, f.title, f.media, f.year, f.cited, f.downloads});
    else if (StartsWith(db, kDbNewspaper))
        text = Fill(L"%s.  %s&lsb;N&rsb;.%s,%s(%s)  被引：%d  下载：%d  ",
                    {f.authors, f.title, f.media, f.year, f.period, f.cited, f.downloads});
    else if (StartsWith(db, kDbJournal))
        text = Fill(L"%s.  %s&lsb;J&rsb;.%s,%s(%s)  被引：%d  下载：%d  ",
                    {f.authors, f.title, f.media, f.year, f.period, f.cited, f.downloads});
    else if (StartsWith(db, kDbYearbook))
        text = Fill(L"%s.  %s&lsb;Z&rsb;.%s.%s  被引：%d  下载：%d  ",
                    {f.authors, f.title, f.media, f.year, f.cited, f.downloads});
    else if (StartsWith(db, kDbPatent))
        text = Fill(L"%s.  %s&lsb;P&rsb;.%s:%s,%s  被引：%d  下载：%d  ",
                    {f.authors, f.title, f.media, f.period, f.year, f.cited, f.downloads});
    if (pushKind == 1) return text;
    return L"&lsb;" + std::to_wstring(index + 1) + L"&rsb;" + text;
}

int PushRecordType(const SPushLiterature& record) {
    if (!record.sDataType.empty()) return TypeNumber(record.sDataType);
    const std::wstring db = Lower(record.sSrcDatabase);
    if (StartsWith(db, kDbConference)) return 4;
    if (StartsWith(db, kDbDoctoral) || StartsWith(db, kDbMaster)) return 3;
    if (StartsWith(db, kDbNewspaper)) return 9;
    if (StartsWith(db, kDbJournal)) return 5;
    if (StartsWith(db, kDbYearbook)) return 7;
    if (StartsWith(db, kDbPatent)) return 11;
    return 7;
}

std::wstring FormatPushCitation(const SPushLiterature& record) {
    const SFields f = FieldsOf(record);
    switch (PushRecordType(record)) {
        case 1:
            return Fill(L"%s,  %s&lsb;M&rsb;.%s %s  被引：%d  下载：%d  ",
                        {f.authors, f.title, f.media, f.year, f.cited, f.downloads});
        case 2:
            return Fill(L"%s,  %s&lsb;C&rsb;.%s %s  被引：%d  下载：%d  ",
                        {f.authors, f.title, f.media, f.year, f.cited, f.downloads});
        case 3:
            return Fill(L"%s,  %s&lsb;D&rsb;.%s %s  被引：%d  下载：%d  ",
                        {f.authors, f.title, f.media, f.year, f.cited, f.downloads});
        case 4:
            return Fill(L"%s.  %s&lsb;A&rsb;.%s&lsb;C&rsb;.%s  被引：%d  下载：%d  ",
                        {f.authors, f.title, f.media, f.year, f.cited, f.downloads});
        case 5:
            return Fill(L"%s.  %s&lsb;J&rsb;.%s,%s(%s)  被引：%d  下载：%d  ",
                        {f.authors, f.title, f.media, f.year, f.period, f.cited, f.downloads});
        case 6:
            return Fill(L"%s.  %s&lsb;EB&rsb;.%s,%s  被引：%d  下载：%d  ",
                        {f.authors, f.title, f.media, f.year, f.cited, f.downloads});
        case 8: return Fill(L"%s&lsb;S&rsb;.  被引：%d  下载：%d  ", {f.title, f.cited, f.downloads});
        case 9:
            return Fill(L"%s.  %s&lsb;N&rsb;.%s,%s(%s)  被引：%d  下载：%d  ",
                        {f.authors, f.title, f.media, f.year, f.period, f.cited, f.downloads});
        case 10:
            return Fill(L"%s.  %s&lsb;R&rsb;.%s,%s  被引：%d  下载：%d  ",
                        {f.authors, f.title, f.media, f.year, f.cited, f.downloads});
        case 11:
            return Fill(L"%s.  %s&lsb;P&rsb;.%s:%s,%s  被引：%d  下载：%d  ",
                        {f.authors, f.title, f.media, f.period, f.year, f.cited, f.downloads});
        default:
            return Fill(L"%s.  %s&lsb;Z&rsb;.%s.%s  被引：%d  下载：%d  ",
                        {f.authors, f.title, f.media, f.year, f.cited, f.downloads});
    }
}

std::wstring PlatformDetailLink(const std::wstring& dbCode, const std::wstring& fileName) {
    static const std::wstring host = [] {
        std::wstring h = HostOf(IHostBook::NewObj()->GetValue(L"VextaUrl"));
        return h.empty() ? std::wstring(L"search.vemolumio.example") : h;
    }();
    return L"http://" + host + L"/vexta/detail/detail.aspx?dbname=" + dbCode + L"&filename=" + fileName;
}

std::shared_ptr<SLiteratureInfo> PushToLiteratureInfo(const SPushLiterature& record) {
    auto cut = [](const std::wstring& s) { return s.size() > kMaxPushField ? s.substr(0, kMaxPushField) : s; };
    auto info = std::make_shared<SLiteratureInfo>();
    info->nVersion = 1;
    info->nMask = -1;
    info->nMask2 = -1;
    info->sTitle = cut(record.sTitle);
    info->sAuthors = cut(record.sAuthor);
    info->sMedia = cut(record.sMedia);
    info->sYear = cut(record.sPubYear);
    info->sPeriod = cut(record.sPeriod);
    info->sDOI = cut(record.sDoi);
    info->sStyle = cut(record.sDataType);
    info->sReferenceNum = std::to_wstring(record.nCiteTimes);
    info->nDownloadNum = record.nDownTimes;
    if (info->sLink.empty()) info->sLink = PlatformDetailLink(cut(record.sSrcDatabase), cut(record.sFileName));
    return info;
}

}  // namespace paperkit

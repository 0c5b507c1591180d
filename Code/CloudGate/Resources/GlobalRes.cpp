// The process-wide resources of the web-access program.
#include "Code/CloudGate/Resources/GlobalRes.h"

#include <cstdio>

#include "Code/CloudGate/Resources/AppRegistry.h"
#include "Code/CloudGate/Resources/UrlTemplate.h"
#include "Common/Log/CxLog.h"
#include "Header/HostBook/IHostBook.h"
#include "Platform/System/SysInfo.h"
#include "Platform/Text/CodePage.h"
#include "Platform/Text/Replace.h"
#include "Platform/Text/NoCase.h"
#include "Platform/Text/Unicode.h"
#include "Platform/Xml/Markup.h"
#include "Platform/Xml/XmlDom.h"

namespace {

// Codes, inside a record's table name, of the maker's doctoral-dissertation and master's-thesis
// databases.
const wchar_t kDoctoralDbCode[] = L"VDFD";
const wchar_t kMasterDbCode[] = L"VMFD";

// An abstract's leading marker: everything up to and including the first ">" when a "<"
// comes before it.
std::wstring StripAbstractMarker(const std::wstring& value) {
    size_t lt = value.find(L'<');
    size_t gt = value.find(L'>');
    if (lt != std::wstring::npos && gt != std::wstring::npos && lt < gt) return value.substr(gt + 1);
    return value;
}

void SetWhenGiven(std::wstring& field, const std::wstring& value) {
    if (!value.empty()) field = value;
}

void FillWhenEmpty(std::wstring& field, const std::wstring& value) {
    if (field.empty()) field = value;
}

// One "field" element of an article.
void ApplyScholarField(SLiteratureInfo& r, const std::wstring& name, const std::wstring& value) {
    auto is = [&](const wchar_t* n) { return vemo::text::EqualsAsciiNoCase(name, n); };
    if (is(L"doi")) {
        r.sDOI = value;
    } else if (is(L"database")) {
        r.sType = value;
    } else if (is(L"filename")) {
        r.sFileName = value;
    } else if (is(L"title")) {
        r.sTitle = value;
    } else if (is(L"title_zh") || is(L"title_ori")) {
        FillWhenEmpty(r.sTitle, value);
    } else if (is(L"title_en")) {
        r.sETitle = value;
    } else if (is(L"author")) {
        r.sAuthors = CGlobalRes::NormalizeKeywords(value);
    } else if (is(L"author_zh") || is(L"author_ori")) {
        FillWhenEmpty(r.sAuthors, CGlobalRes::NormalizeKeywords(value));
    } else if (is(L"author_en")) {
        r.sEAuthor = CGlobalRes::NormalizeKeywords(value);
    } else if (is(L"keyword")) {
        r.sKeyWord = CGlobalRes::CleanKeywords(value);
    } else if (is(L"keyword_zh") || is(L"keyword_en") || is(L"keyword_ori") || is(L"keyword_machine")) {
        FillWhenEmpty(r.sKeyWord, CGlobalRes::CleanKeywords(value));
    } else if (is(L"abstract")) {
        r.sSummary = StripAbstractMarker(value);
    } else if (is(L"abstract_zh") || is(L"abstract_en")) {
        FillWhenEmpty(r.sSummary, StripAbstractMarker(value));
    } else if (is(L"abstract_ori")) {
        FillWhenEmpty(r.sSummary, value);
    } else if (is(L"pub_date")) {
        r.sPubTime = value;
    } else if (is(L"year")) {
        r.sYear = value;
    } else if (is(L"issue")) {
        r.sPeriod = value;
    } else if (is(L"pages_print")) {
        SetWhenGiven(r.sPage, value);
    } else if (is(L"pages")) {
        FillWhenEmpty(r.sPage, value);
    } else if (is(L"cited_times")) {
        r.sReferenceNum = value;
    } else if (is(L"volume")) {
        r.sVolume = value;
    } else if (is(L"edu_subject")) {
        r.sDepartment = value;
    } else if (is(L"ds") || is(L"ds_ori")) {
        FillWhenEmpty(r.sSource, value);
    } else if (is(L"ds_zh")) {
        if (!value.empty()) {
            r.sMedia = value;
            r.sSource = value;
        }
    } else if (is(L"ds_en")) {
        FillWhenEmpty(r.sSource, value);
        r.sMediaEn = value;
    } else if (is(L"affiliation_zh")) {
        r.sSchool = value;
    } else if (is(L"affiliation_en")) {
        if (!value.empty()) FillWhenEmpty(r.sSchool, value);
    } else if (is(L"degree_level")) {
        SetWhenGiven(r.sDegree, value);
    } else if (is(L"table_name")) {
        FillWhenEmpty(r.sTableName, value);
    } else if (is(L"tablename")) {
        SetWhenGiven(r.sTableName, value);
    } else if (is(L"abs_link")) {
        SetWhenGiven(r.sLink, value);
    } else if (is(L"publisher")) {
        SetWhenGiven(r.sPublisher, value);
    } else if (is(L"issn")) {
        SetWhenGiven(r.sISSN, value);
    } else if (is(L"page_count")) {
        SetWhenGiven(r.sPageCount, value);
    } else if (is(L"down_times")) {
        if (!value.empty()) r.nDownloadNum = DecimalValue(value);
    } else if (is(L"tutor_zh")) {
        SetWhenGiven(r.sTeacher, value);
    } else if (is(L"tutor_en")) {
        if (!value.empty()) FillWhenEmpty(r.sTeacher, value);
    }
}

// A field's text with the superscript markers of the service removed.
std::wstring FieldText(const CMarkup& m) {
    std::wstring value = m.GetData();
    vemo::text::ReplaceAll(value, L"<sup>", L"");
    vemo::text::ReplaceAll(value, L"</sup>", L"");
    return value;
}

}  // namespace

std::wstring ScholarTypeToStyle(const std::wstring& type) {
    static const struct {
        const wchar_t* type;
        const wchar_t* style;
    } kTypes[] = {
        {L"Book", L"1"},      {L"Collection", L"2"}, {L"Thesis", L"3"},    {L"Conference", L"4"},
        {L"Journal", L"5"},   {L"Electronic", L"6"}, {L"All", L"7"},       {L"Standard", L"8"},
        {L"Newspaper", L"9"}, {L"Report", L"10"},    {L"Patent", L"11"},   {L"YearBook", L"12"},
        {L"Reference", L"13"}, {L"Opac", L"14"},
    };
    for (const auto& t : kTypes) {
        if (vemo::text::EqualsAsciiNoCase(type, t.type)) return t.style;
    }
    return std::wstring();
}

std::wstring RedactTrace(const std::wstring& text) {
    static const wchar_t* const kSecretParams[] = {L"pass", L"password", L"pwd", L"p", L"token",
                                                   L"access_token", L"refresh_token", L"ticket",
                                                   L"secret", L"sign"};
    static const wchar_t* const kSecretHeaders[] = {L"cookie:", L"set-cookie:", L"authorization:",
                                                    L"proxy-authorization:"};
    std::wstring out;
    out.reserve(text.size());
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find(L'\n', start);
        size_t stop = end == std::wstring::npos ? text.size() : end + 1;
        std::wstring line = text.substr(start, stop - start);
        bool masked = false;
        for (const wchar_t* h : kSecretHeaders) {
            std::wstring_view name(h);
            if (line.size() >= name.size() && vemo::text::EqualsAsciiNoCase(std::wstring_view(line).substr(0, name.size()), name)) {
                size_t lineEnd = line.find_first_of(L"\r\n");
                std::wstring tail = lineEnd == std::wstring::npos ? L"" : line.substr(lineEnd);
                line = line.substr(0, name.size()) + L" ***" + tail;
                masked = true;
                break;
            }
        }
        if (!masked) {
            // Query parameters: "?name=value" and "&name=value".
            for (size_t i = 0; i < line.size(); ++i) {
                if (line[i] != L'?' && line[i] != L'&') continue;
                size_t eq = line.find(L'=', i + 1);
                if (eq == std::wstring::npos) break;
                std::wstring_view name = std::wstring_view(line).substr(i + 1, eq - i - 1);
                if (name.find_first_of(L"&? \r\n") != std::wstring_view::npos) continue;
                bool secret = false;
                for (const wchar_t* p : kSecretParams) secret = secret || vemo::text::EqualsAsciiNoCase(name, p);
                if (!secret) continue;
                size_t valueEnd = line.find_first_of(L"& \r\n#", eq + 1);
                if (valueEnd == std::wstring::npos) valueEnd = line.size();
                line.replace(eq + 1, valueEnd - eq - 1, L"***");
                i = eq + 3;
            }
        }
        out += line;
        start = stop;
    }
    return out;
}

CGlobalRes& CGlobalRes::Instance() {
    static CGlobalRes instance;
    return instance;
}

CGlobalRes::CGlobalRes(IHostBook* hostBook) {
    m_mapScholarField[L"SEARCHNUMS"] = L"nums";
    m_mapScholarField[L"RESULTID"] = L"result xpath-log";
    m_mapScholarField[L"TITLE"] = L"t c_font";
    m_mapScholarField[L"AUTHORSYEAR"] = L"sc_info c_font";
    m_mapScholarField[L"TIME"] = L"sc_time";
    m_mapScholarField[L"ABSTARCT"] = L"c_abstract";
    m_mapScholarField[L"KEYWORD"] = L"sc_kw c-gray";
    m_mapScholarField[L"TOTALCITES"] = L"sc_cite_num c-gray";
    if (hostBook) {
        m_pHostBook = hostBook;
        m_ownHostBookLookup = false;
    } else {
        m_pHostBook = IHostBook::NewObj();
    }
    SetRegistryAppNames(L"Ostar", L"Vemo Lumio");
    m_nWriteLogSet = DecimalValue(RegReadAppString(L"MainSetting", L"WriteLogSet", L"0"));
}

IHostBook* CGlobalRes::HostBook() {
    std::lock_guard<std::mutex> lock(m_hostBookLock);
    if (!m_pHostBook && m_ownHostBookLookup) m_pHostBook = IHostBook::NewObj();
    return m_pHostBook;
}

std::wstring CGlobalRes::GetHostBookValue(const std::wstring& key) {
    IHostBook* book = HostBook();
    return book ? book->GetValue(key) : std::wstring();
}

std::wstring CGlobalRes::GetHostBookFileType(const std::wstring& extension) {
    IHostBook* book = HostBook();
    return book ? book->GetFileType(extension) : std::wstring();
}

void CGlobalRes::SetScholarConfig(const std::wstring& text) {
    std::lock_guard<std::mutex> lock(m_lock);
    m_strScholarConfig = text;
}

std::wstring CGlobalRes::GetScholarField(const std::wstring& key) {
    std::lock_guard<std::mutex> lock(m_lock);
    std::wstring& entry = m_mapScholarField[key];
    if (m_strScholarConfig.empty()) return entry;
    IXMLDOMDocumentPtr doc = CreateDOMDocument();
    if (!doc || doc->loadXML(m_strScholarConfig) != VARIANT_TRUE) return entry;
    IXMLDOMNodePtr node = doc->selectSingleNode(L".//" + key);
    if (!node) return entry;
    entry = node->text();
    return entry;
}

std::wstring CGlobalRes::NormalizeKeywords(const std::wstring& text) {
    std::wstring s = text;
    static const wchar_t* const kSeparators[] = {L";;", L"；；", L",", L"；", L"，，", L",,", L"，", L"、"};
    for (const wchar_t* sep : kSeparators) vemo::text::ReplaceAll(s, sep, L";");
    if (!s.empty() && s.back() == L';') s.pop_back();
    return s;
}

std::wstring CGlobalRes::CleanKeywords(const std::wstring& text) {
    std::wstring s = text;
    static const wchar_t* const kLabels[] = {L"关键词：", L"关键词:", L"关键字：", L"关键字:", L"关键词 ", L"关键字 "};
    // The label is removed where it stands; a text that only holds a label further in keeps
    // its beginning.
    for (const wchar_t* label : kLabels) {
        size_t pos = s.find(label);
        if (pos != std::wstring::npos) {
            s.erase(pos, std::wstring_view(label).size());
            break;
        }
    }
    static const wchar_t* const kSeparators[] = {L";;", L"；；", L"；", L",,", L",", L"，，", L"，"};
    for (const wchar_t* sep : kSeparators) vemo::text::ReplaceAll(s, sep, L";");
    return s;
}

bool CGlobalRes::ParseScholarXML(const std::shared_ptr<LiteratureSearchTask>& task, const std::string& reply,
                                 std::vector<std::shared_ptr<SLiteratureInfo>>& out) {
    if (task) task->nMaxCount = 0;
    if (reply.empty()) {
        CXLOG_MSG(L"m_szXml.length()==0");
        return false;
    }
    // The reply is a SOAP envelope whose ExecuteResult holds the result document as escaped
    // text. The envelope is parsed first and the result document on its own, so that no text
    // of the reply can change the markup of either.
    CMarkup envelope;
    if (!envelope.SetDoc(vemo::text::Utf8ToWide(reply))) return true;
    if (!envelope.FindElem(L"s:Envelope") || !envelope.IntoElem() || !envelope.FindElem(L"s:Body") ||
        !envelope.IntoElem() || !envelope.FindElem(L"ExecuteResponse") || !envelope.IntoElem() ||
        !envelope.FindElem(L"ExecuteResult"))
        return true;
    CMarkup inner;
    CMarkup* m = &envelope;
    if (envelope.FindChildElem(L"superlink")) {
        envelope.IntoElem();  // the result document is markup already
        envelope.ResetMainPos();
    } else {
        if (!inner.SetDoc(envelope.GetData())) return true;
        m = &inner;
    }
    if (!m->FindElem(L"superlink") || !m->IntoElem()) return true;
    m->FindElem(L"request");
    if (!m->FindElem(L"response") || !m->IntoElem()) return true;
    m->FindElem(L"success");
    if (!m->FindElem(L"data") || !m->IntoElem()) return true;
    m->FindElem(L"token");
    if (!m->FindElem(L"maxcount")) return true;
    int32_t total = DecimalValue(m->GetData());
    if (total < 1) return true;
    int32_t pageSize = m->FindElem(L"pagesize") ? DecimalValue(m->GetData()) : 0;
    bool inArticles = m->FindElem(L"articleSet") && m->IntoElem();
    for (int32_t i = 0; i < pageSize; ++i) {
        if (!inArticles || !m->FindElem(L"article")) {
            // The page holds fewer articles than its size: each missing one lowers the total.
            total -= pageSize - i;
            break;
        }
        auto rec = std::make_shared<SLiteratureInfo>();
        rec->nMask = -1;
        rec->nMask2 = -1;
        std::wstring type = m->GetAttrib(L"type");
        rec->sStyle = ScholarTypeToStyle(type);
        if (m->IntoElem()) {
            while (m->FindElem(L"field")) ApplyScholarField(*rec, m->GetAttrib(L"name"), FieldText(*m));
            m->OutOfElem();
        }
        if (rec->sTitle.empty() && rec->sETitle.empty()) {
            --total;
            continue;
        }
        if (!rec->sTableName.empty() && rec->sLink.empty()) rec->sLink = GetDetailUrl(type, rec);
        if (rec->sMedia.empty()) rec->sMedia = rec->sSource;
        if (rec->sSource.empty()) rec->sSource = rec->sMedia;
        if (rec->sStyle == L"3") {
            rec->sPage.clear();
            if (rec->sTableName.find(kDoctoralDbCode) != std::wstring::npos)
                rec->sDegree = L"博士";
            else if (rec->sTableName.find(kMasterDbCode) != std::wstring::npos)
                rec->sDegree = L"硕士";
        }
        out.push_back(std::move(rec));
    }
    if (task) task->nMaxCount = total;
    return true;
}

std::wstring CGlobalRes::GetDetailUrl(const std::wstring& type, const std::shared_ptr<SLiteratureInfo>& record) {
    if (!record || record->sFileName.empty() || record->sTableName.empty()) return std::wstring();
    const SLiteratureInfo& r = *record;
    std::wstring prefix = r.sTableName.substr(0, 4);
    auto is = [&](const wchar_t* t) { return vemo::text::EqualsAsciiNoCase(type, t); };
    if (is(L"patent") || is(L"standard") || is(L"标准") || is(L"专利") || is(L"合作库"))
        return FillUrlTemplate(GetHostBookValue(L"DbPubUrl"), {r.sTableName, r.sFileName});
    if (is(L"project") || is(L"科研项目")) return FillUrlTemplate(GetHostBookValue(L"ProjectsUrl"), {r.sFileName});
    // Theses, and every other type.
    return FillUrlTemplate(GetHostBookValue(L"VextaUrl"), {r.sTableName, r.sFileName, prefix});
}

void CGlobalRes::WiteLog(const std::string& text, bool blankLines, UINT codePage) {
    std::wstring wide = RedactTrace(vemo::text::ConvertCodePage(text, codePage));
    std::string console = vemo::text::WideToUtf8(wide);
    if (blankLines) console += "\r\n\r\n";
    std::fwrite(console.data(), 1, console.size(), stdout);
    std::fflush(stdout);
    OutputDebugStringW(wide.c_str());
    CXLOG_MSG(L"%s", wide.c_str());
    if (blankLines) {
        OutputDebugStringW(L"\r\n\r\n");
        CXLOG_MSG(L"\r\n\r\n");
    }
}

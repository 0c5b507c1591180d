#include "Code/CloudGate/Services/Url_Scholar.h"

#include "Code/CloudGate/Resources/GlobalRes.h"
#include "Code/CloudGate/Resources/RecordCopiers.h"
#include "Code/CloudGate/Services/LinkParse.h"
#include "Code/CloudGate/Services/ServiceInterfaces.h"
#include "Common/Log/CxLog.h"
#include "Header/Switchboard/ISwitchboard.h"
#include "Platform/SiteSettings/SiteSettings.h"
#include "Common/Log/DetailLog.h"

namespace {

const wchar_t* const kSelects[] = {
    L"doi", L"filename", L"database", L"table_name", L"tablename", L"publisher", L"abs_link", L"down_link",
    L"title", L"title_zh", L"title_en", L"title_ori", L"author", L"author_zh", L"author_en", L"author_ori",
    L"keyword", L"keyword_zh", L"keyword_en", L"keyword_ori", L"keyword_machine", L"abstract", L"abstract_zh",
    L"abstract_en", L"abstract_ori", L"ds", L"ds_zh", L"ds_en", L"ds_ori", L"pub_date", L"year", L"language",
    L"volume", L"issue", L"pages_print", L"pages", L"page_count", L"issn", L"cited_times", L"down_times",
    L"tutor_zh", L"tutor_en", L"affiliation_zh", L"affiliation_en", L"edu_subject", L"degree_level"};

class CSwitchboardStore : public ILiteratureRecordStore {
public:
    int GetLiteratureInfo(std::shared_ptr<SLiteratureInfo>& record, const std::wstring& vunGuid,
                          const std::wstring& user, const std::wstring& literGuid) override {
        return ISwitchboard::Instance().GetLiteratureInfo(record, vunGuid, user, literGuid, -1, -1);
    }
    int UpdateLiteratureInfo(std::shared_ptr<SLiteratureInfo> record, const std::wstring& vunGuid,
                             const std::wstring& user) override {
        return ISwitchboard::Instance().UpdateLiteratureInfo(std::move(record), vunGuid, user, L"");
    }
};

std::shared_ptr<SLiteratureInfo> ReadStored(ILiteratureRecordStore& store, const LiteratureSearchTask& task) {
    std::shared_ptr<SLiteratureInfo> record;
    int rc = store.GetLiteratureInfo(record, task.sVunGuid, task.sUser, task.sLiterGuid);
    if (rc != 0)
        VEMO_DETAIL(__FILE__, __PRETTY_FUNCTION__, L"获取题录信息sLiterGuid:%s失败，返回值为：%d",
                    task.sLiterGuid.c_str(), rc);
    return record;
}

}  // namespace

ILiteratureRecordStore::~ILiteratureRecordStore() = default;

std::shared_ptr<ILiteratureRecordStore> SwitchboardRecordStore() { return std::make_shared<CSwitchboardStore>(); }

Url_Scholar::Url_Scholar(std::shared_ptr<ILiteratureRecordStore> store, LoginLookup login)
    : m_store(std::move(store)), m_login(login) {}

std::wstring Url_Scholar::WhereCondition(const std::wstring& text, int queryForm) {
    const std::wstring q = QuoteQueryText(text);
    const std::wstring xls = L"xls(\"" + q + L"\",'sys_xldict_unicode')";
    if (queryForm != 0) return L"title %= " + xls;
    return L"((title %= " + xls + L" or keyword %= " + xls + L" or abstract %= " + xls + L") or v_source = \"" +
           q + L"\" or v_num = \"" + q + L"\") ";
}

std::string Url_Scholar::BuildEnvelope(const std::wstring& text, int queryForm) {
    std::wstring inner = L"<selects>";
    for (const wchar_t* field : kSelects) inner += std::wstring(L"<select>") + field + L"</select>";
    inner += L"</selects><databases></databases><where>";
    inner += EscapeXmlText(WhereCondition(text, queryForm));
    inner += L"</where><orderby>相关度</orderby><start>0</start><pagesize>50</pagesize><unicode>true</unicode>"
             L"<redmark>false</redmark>";
    return BuildScholarEnvelope(BuildSuperlinkQuery(inner));
}

int Url_Scholar::Query(const std::shared_ptr<LiteratureSearchTask>& task,
                       std::vector<std::shared_ptr<SLiteratureInfo>>& out, int kind) {
    if (!task) return 1;
    std::wstring text;
    if (kind == kByKeyword) {
        VEMO_DETAIL(__FILE__, __PRETTY_FUNCTION__, L"根据关键词进行shcolar检索");
        text = task->sKeyword;
    } else {
        VEMO_DETAIL(__FILE__, __PRETTY_FUNCTION__, L"根据标题更新题录");
        std::shared_ptr<SLiteratureInfo> stored = m_store ? ReadStored(*m_store, *task) : nullptr;
        if (!stored) {
            VEMO_DETAIL(__FILE__, __PRETTY_FUNCTION__, L"获取的题录信息为空");
            return 1;
        }
        VEMO_DETAIL(__FILE__, __PRETTY_FUNCTION__, L"根据标题：%s更新题录", stored->sTitle.c_str());
        text = stored->sTitle;
    }
    STransferStop watch{m_stop, &task->nErrorCode};
    for (;;) {
        int rc = m_client.Post(BuildEnvelope(text, task->nQueryForm), &watch);
        CXLOG_MSG(L"curl_easy_perform %d  errocode=%d", rc, static_cast<int>(task->nErrorCode));
        if (rc == 0 && task->nErrorCode != kTaskCancelled) {
            VEMO_DETAIL(__FILE__, __PRETTY_FUNCTION__, L"解析更新题录结果");
            CGlobalRes::Instance().ParseScholarXML(task, m_client.Reply(), out);
        }
        if (!out.empty()) {
            VEMO_DETAIL(__FILE__, __PRETTY_FUNCTION__, L"获得%d条更新结果", static_cast<int>(out.size()));
            break;
        }
        // A stop of the pool ends the fallbacks too.
        if (m_stop && m_stop->load()) break;
        if (text.find(L'_') != std::wstring::npos) {
            VEMO_DETAIL(__FILE__, __PRETTY_FUNCTION__, L"更新题录结果为空，标题:%s中含有下划线，将下划线用空格替换",
                        text.c_str());
            for (wchar_t& c : text)
                if (c == L'_') c = L' ';
            continue;
        }
        size_t spaces = 0;
        for (wchar_t c : text) spaces += c == L' ';
        if (spaces >= 1 && spaces <= 2) {
            text.erase(text.rfind(L' '));
            VEMO_DETAIL(__FILE__, __PRETTY_FUNCTION__, L"标题中含有空格，去掉空格后边的内容后标题为：%s", text.c_str());
            continue;
        }
        VEMO_DETAIL(__FILE__, __PRETTY_FUNCTION__, L"标题：%s  中未找到空格退出", text.c_str());
        break;
    }
    if (kind == kByStoredTitle) QueryAgain(task, out);
    return 1;
}

void Url_Scholar::QueryAgain(const std::shared_ptr<LiteratureSearchTask>& task,
                             std::vector<std::shared_ptr<SLiteratureInfo>>& results) {
    if (!task) return;
    if (task->nErrorCode == kTaskCancelled) {
        VEMO_DETAIL(__FILE__, __PRETTY_FUNCTION__, L"更新题录任务返回结果%d条，错误码为：%d",
                    static_cast<int>(results.size()), static_cast<int>(task->nErrorCode));
        results.clear();
        return;
    }
    std::shared_ptr<SLiteratureInfo> stored = m_store ? ReadStored(*m_store, *task) : nullptr;
    ILoginService* login = m_login ? m_login() : nullptr;
    if (!stored || !login) return;  // deleted meanwhile: the scholar results stay as they are
    auto found = std::make_shared<SLiteratureInfo>();
    const size_t count = results.size();
    if (count == 0)
        VEMO_DETAIL(__FILE__, __PRETTY_FUNCTION__, L"任务：%s获取到的检索结果为0， 获取题录信息",
                    task->sLiterGuid.c_str());
    else if (count == 1)
        VEMO_DETAIL(__FILE__, __PRETTY_FUNCTION__, L"任务sLiterGuid：%s对应的检索结果只有一条，获取题录信息",
                    task->sLiterGuid.c_str());
    else
        VEMO_DETAIL(__FILE__, __PRETTY_FUNCTION__, L"任务sLiterGuid：%s对应的检索结果只有多条，获取题录信息",
                    task->sLiterGuid.c_str());

    bool ok = false;
    if (!stored->sOdataCode.empty()) {
        VEMO_DETAIL(__FILE__, __PRETTY_FUNCTION__, L"sOdatacode不为空，根据sOdatacode：%s 去检索",
                    stored->sOdataCode.c_str());
        ok = login->GetLiteratureByFilename(stored->sFileName, stored->sOdataCode, found) != 0;
        VEMO_DETAIL(__FILE__, __PRETTY_FUNCTION__, L"sOdatacode不为空，根据sOdatacode：%s 去检索完成",
                    stored->sOdataCode.c_str());
    } else {
        VEMO_DETAIL(__FILE__, __PRETTY_FUNCTION__, L"解析链接地址");
        std::wstring dbCode, fileName;
        ParseFileNameAndDbCode(stored->sLink, dbCode, fileName, 1, 0);
        VEMO_DETAIL(__FILE__, __PRETTY_FUNCTION__, L"解析链接地址完成");
        bool both = !dbCode.empty() && !fileName.empty();
        if (both || count == 1) {
            VEMO_DETAIL(__FILE__, __PRETTY_FUNCTION__,
                        L"sDBName或sFileName不为空，根据sDBName：%s和sFileName：%s 去检索", dbCode.c_str(),
                        fileName.c_str());
            ok = login->GetLiteratureByFilename(fileName, dbCode, found) != 0;
            VEMO_DETAIL(__FILE__, __PRETTY_FUNCTION__,
                        L"sDBName或sFileName不为空，根据sDBName：%s和sFileName：%s 去检索完成", dbCode.c_str(),
                        fileName.c_str());
        }
    }
    if (!ok || !found) return;
    if (task->nErrorCode == kTaskCancelled) {
        results.clear();
        return;
    }
    if (count == 0) {
        results.push_back(found);
    } else if (count == 1) {
        VEMO_DETAIL(__FILE__, __PRETTY_FUNCTION__, L"更新获取到的结果");
        // The copier marks only what it filled; the candidate keeps every field it had.
        const auto& first = results[0];
        const int32_t mask = first->nMask, mask2 = first->nMask2;
        UpdateEmptyLiteratureFields(found, first);
        first->nMask |= mask;
        first->nMask2 |= mask2;
        VEMO_DETAIL(__FILE__, __PRETTY_FUNCTION__, L"更新获取到的结果完成");
    } else {
        results.insert(results.begin(), found);
    }
}

#include "Code/CloudGate/Services/AnalyPushClient.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cwctype>

#include "Code/CloudGate/Resources/GlobalRes.h"
#include "Code/CloudGate/Services/LinkParse.h"
#include "Code/CloudGate/Services/ServiceRequest.h"
#include "Header/Switchboard/ISwitchboard.h"
#include "Platform/System/Time.h"
#include "Platform/Text/CodePage.h"
#include "Platform/Text/Format.h"
#include "Platform/Text/Unicode.h"

namespace {

std::wstring Folded(const std::wstring& s) {
    std::wstring out = s;
    std::transform(out.begin(), out.end(), out.begin(), [](wchar_t c) { return std::towlower(c); });
    return out;
}

// Days since 1899-12-30 with the time as a fraction (the OLE automation date).
double OleDate(int y, int mo, int d, int h, int mi, int s) {
    // Days from the civil date (proleptic Gregorian).
    y -= mo <= 2;
    const int era = (y >= 0 ? y : y - 399) / 400;
    const int yoe = y - era * 400;
    const int doy = (153 * (mo + (mo > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    const long long days1970 = static_cast<long long>(era) * 146097 + doe - 719468;
    const long long days1899 = days1970 + 25569;
    return static_cast<double>(days1899) + (h * 3600.0 + mi * 60.0 + s) / 86400.0;
}

bool ReadDate(const std::wstring& text, double& date) {
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
    if (std::swscanf(text.c_str(), L"%d-%d-%d %d:%d:%d", &y, &mo, &d, &h, &mi, &s) < 3) return false;
    if (mo < 1 || mo > 12 || d < 1 || d > 31 || h < 0 || h > 23 || mi < 0 || mi > 59 || s < 0 || s > 59)
        return false;
    date = OleDate(y, mo, d, h, mi, s);
    return true;
}

}  // namespace

bool AnalyPushClient::NeedRefresh(const std::wstring& stored, const std::wstring& now) {
    if (stored.empty()) return true;
    double then = 0, current = 0;
    ReadDate(stored, then);  // no date: the value 0, so the data is refreshed
    if (!ReadDate(now, current)) return true;
    double diff = current - then;
    diff += diff < 0 ? -0.5 / 86400.0 : 0.5 / 86400.0;
    return static_cast<long long>(diff * 24.0) >= 24;
}

bool AnalyPushClient::NeedRefresh(const std::wstring& stored) {
    SYSTEMTIME t;
    GetLocalTime(&t);
    const std::wstring now = vemo::text::FormatW(L"%d-%d-%d %d:%d:%d", t.wYear, t.wMonth, t.wDay, t.wHour,
                                                 t.wMinute, t.wSecond);
    return NeedRefresh(stored, now);
}

bool AnalyPushClient::SendPushRequest(const std::wstring& fileName, const std::wstring& range, int32_t type,
                                      int start, int length) {
    CGlobalRes& res = CGlobalRes::Instance();
    const std::string id = vemo::text::WideToAnsi(fileName);
    std::wstring url;
    std::string tail;
    if (type == 1 || type == 2) {
        url = FillUrlTemplate(res.GetHostBookValue(type == 1 ? L"ReferUrl" : L"CitationUrl"), {fileName, start, length});
        tail = "&op=relation&id=" + id + "&type=" + (type == 1 ? "refer" : "citation") + "&db=";
    } else if (type == 8) {
        url = FillUrlTemplate(res.GetHostBookValue(L"RecommendUrl"), {fileName, range, start, length});
        tail = "&op=recommend&id=" + id + "&range=" + vemo::text::WideToAnsi(range);
    } else {
        return false;
    }
    return m_request.Perform(url, tail, m_stop);
}

bool AnalyPushClient::ParsePushResult(PushList& results, int& length) {
    return ParsePushText(m_request.Reply(), results, length);
}

bool AnalyPushClient::ParsePushText(const std::string& reply, PushList& results, int& length) {
    if (reply.empty()) return false;
    Json::Value root;
    if (!ReadJsonAnswer(reply, root) || !root.isObject()) return false;
    try {
        std::wstring text;
        if (OptionalText(root, "Count", text)) {
            length = LeadingNumber(text);
            if (length == 0) return true;
        }
        if (!root.isMember("Rows")) return true;
        const Json::Value& rows = root["Rows"];
        if (!rows.isArray()) return false;
        for (const auto& row : rows) {
            if (!row.isObject() || !row.isMember("Cells") || !row["Cells"].isArray()) continue;
            auto item = std::make_shared<SPushLiterature>();
            for (const auto& cell : row["Cells"]) {
                std::wstring name, value;
                OptionalText(cell, "Name", name);
                OptionalText(cell, "Value", value);
                SetPushCell(*item, name, value);
            }
            results.push_back(item);
        }
    } catch (const CAnswerError&) {
        return false;
    }
    return true;
}

bool AnalyPushClient::QueryPushData(const std::wstring& fileName, std::wstring& dbCode, int32_t type,
                                    PushList& results) {
    results.clear();
    std::transform(dbCode.begin(), dbCode.end(), dbCode.begin(), [](wchar_t c) { return std::towupper(c); });
    int length = 10;
    if (type == 1 || type == 2) {
        if (!SendPushRequest(fileName, dbCode, type, 0, type == 1 ? 10 : 20)) return false;
        return ParsePushResult(results, length);
    }
    if (type != 8) return false;
    if (!SendPushRequest(fileName, dbCode, 8, 0, 10)) return false;
    int count = -1;
    const bool read = ParsePushResult(results, count);
    if (read && count >= 0 && count < 10) {
        // Completed from every database.
        int ignored = 0;
        if (SendPushRequest(fileName, L"", 8, 0, 10 - count)) ParsePushResult(results, ignored);
    }
    return read;
}

std::wstring CPushMerge::Key(const std::wstring& title, const std::wstring& creator, const std::wstring& source,
                             const std::wstring& year) {
    return Folded(title) + L'\x1F' + Folded(creator) + L'\x1F' + Folded(source) + L'\x1F' + Folded(year);
}

void CPushMerge::Add(const PushList& results) {
    const size_t before = m_items.size();
    for (const auto& r : results) {
        if (!r) continue;
        const std::wstring k = Key(r->sTitle, r->sAuthor, r->sMedia, r->sPubYear);
        if (before > 0) {
            auto hit = m_known.find(k);
            if (hit != m_known.end() && hit->second < before) {
                ++m_items[hit->second]->nCount;
                continue;
            }
        }
        auto item = std::make_shared<SAnalyPushData>();
        item->nMask = -1;
        item->sTitle = r->sTitle;
        item->sCreator = r->sAuthor;
        item->sSource = r->sMedia;
        item->sYear = r->sPubYear;
        item->nCount = 1;
        m_items.push_back(item);
    }
    for (size_t i = before; i < m_items.size(); ++i) {
        const auto& it = m_items[i];
        m_known.emplace(Key(it->sTitle, it->sCreator, it->sSource, it->sYear), i);
    }
}

bool AnalyPushClient::AnalyzeTask(AnanlyPushTask& task) {
    ISwitchboard& board = ISwitchboard::Instance();
    RecordList<SLiteratureInfo> records;
    board.GetLiteratureOfCategory(records, task.sVunGuid, task.sUser, task.sFolderGuid, -1, -1);
    CPushMerge merge(task.vecItems);
    const bool fetchable = task.nType == 1 || task.nType == 2 || task.nType == 8;
    for (const auto& brief : records) {
        if (m_stop && m_stop->ShouldStop()) break;
        if (!brief) continue;
        std::shared_ptr<SLiteratureInfo> record = std::make_shared<SLiteratureInfo>();
        if (board.GetLiteratureInfo(record, task.sVunGuid, task.sUser, brief->sLiterGuid, -1, -1) != 0 || !record)
            continue;
        std::wstring dbCode, fileName;
        ParseFileNameAndDbCode(record->sLink, dbCode, fileName, 1, 0);
        if (fileName.empty()) continue;
        std::wstring stored;
        board.GetPushInfoUpdateTime(stored, task.sVunGuid, task.sUser, task.nType, brief->sLiterGuid);
        PushList results;
        bool fromStore = !NeedRefresh(stored);
        if (!fromStore && fetchable) {
            QueryPushData(fileName, dbCode, task.nType, results);
            if (!results.empty()) {
                board.SavePushInfo(task.sVunGuid, task.sUser, task.nType, brief->sLiterGuid, results);
            } else {
                // Nothing came: what was stored before still counts.
                fromStore = true;
            }
        }
        if (fromStore) board.GetPushInfo(results, task.sVunGuid, task.sUser, task.nType, brief->sLiterGuid);

        merge.Add(results);
    }
    return true;
}

#include "Code/WebPane/RespondLocalDbSearch.h"

#include <cwchar>
#include <cwctype>

#include "Code/WebPane/HostCallback.h"
#include "Code/WebPane/PageJson.h"
#include "Common/Log/CxLog.h"
#include "Common/Settings/CommonSettings.h"
#include "Header/Switchboard/ISwitchboard.h"
#include "Header/Switchboard/ZySysUser.h"
#include "Platform/System/Process.h"
#include "Platform/Text/Unicode.h"

namespace webpane {
namespace {

// The columns the data server's searches know; others are dropped before the request.
const wchar_t* const kLiteratureColumns[] = {L"sTitle", L"sAuthors",  L"sSource", L"sStyle",     L"sKeyword",
                                             L"sSummary", L"sYear",  L"sPubTime", L"sPubLocate", L"sDoi"};
const wchar_t* const kNoteColumns[] = {L"sTitle",      L"sHtmlContent", L"sTxtContent",
                                       L"sCreateTime", L"sModifyTime",  L"sPosID"};

template <size_t N>
bool Known(const wchar_t* const (&table)[N], const std::wstring& column) {
    for (const wchar_t* c : table)
        if (column == c) return true;
    return false;
}

std::wstring ElementText(const rapidjson::Value& v) {
    if (!v.IsString() || v.GetStringLength() > kMaxPageText * 4) return L"";
    std::wstring out = vemo::text::Utf8ToWide(std::string(v.GetString(), v.GetStringLength()));
    return out.size() <= kMaxPageText ? out : L"";
}

// "start" and "count": the text when it is all digits, else the decimal of the integer.
std::wstring PageNumber(const rapidjson::Value& doc, const char* name) {
    std::wstring text = GetJsonString(doc, name);
    if (!text.empty() && text.size() <= 10 && text.find_first_not_of(L"0123456789") == std::wstring::npos)
        return text;
    return std::to_wstring(GetJsonInt(doc, name));
}

std::wstring User() { return ZySysUser::Instance().GetUser(); }

using LitField = std::wstring SLiteratureInfoEx::*;
const std::pair<const char*, LitField> kLiteratureMembers[] = {
    {"sVunGuid", &SLiteratureInfoEx::sHitVunGuid},
    {"sVunName", &SLiteratureInfoEx::sVunName},
    {"sCategoryGuid", &SLiteratureInfoEx::sCategoryGuid},
    {"sReadingProgress", &SLiteratureInfoEx::sReadingProgress},
    {"sLastReadTime", &SLiteratureInfoEx::sLastReadTime},
    {"sLiterGuid", &SLiteratureInfoEx::sLiterGuid},
    {"sImportant", &SLiteratureInfoEx::sImportant},
    {"sTitle", &SLiteratureInfoEx::sTitle},
    {"sAuthors", &SLiteratureInfoEx::sAuthors},
    {"sKeyWord", &SLiteratureInfoEx::sKeyWord},
    {"sSource", &SLiteratureInfoEx::sSource},
    {"sStyle", &SLiteratureInfoEx::sStyle},
    {"sType", &SLiteratureInfoEx::sType},
    {"sSummary", &SLiteratureInfoEx::sSummary},
    {"sVolume", &SLiteratureInfoEx::sVolume},
    {"sISSN", &SLiteratureInfoEx::sISSN},
    {"sPublisher", &SLiteratureInfoEx::sPublisher},
    {"sPubLocate", &SLiteratureInfoEx::sPubLocate},
    {"sPubTime", &SLiteratureInfoEx::sPubTime},
    {"sYear", &SLiteratureInfoEx::sYear},
    {"sPath", &SLiteratureInfoEx::sPath},
    {"sLink", &SLiteratureInfoEx::sLink},
    {"sModifiedDate", &SLiteratureInfoEx::sModifiedDate},
    {"sReferenceNum", &SLiteratureInfoEx::sReferenceNum},
};

using NoteField = std::wstring SNoteInfoEx::*;
const std::pair<const char*, NoteField> kNoteMembers[] = {
    {"sGroupLabelText", &SNoteInfoEx::sGroupLabelText},
    {"sNoteGuid", &SNoteInfoEx::sNoteGuid},
    {"sLiterGuid", &SNoteInfoEx::sLiterGuid},
    {"sVunGuid", &SNoteInfoEx::sVunGuid},
    {"sTitle", &SNoteInfoEx::sTitle},
    {"sTxtContent", &SNoteInfoEx::sTxtContent},
    {"sComment", &SNoteInfoEx::sComments},
    {"sPos", &SNoteInfoEx::sLocation},
    {"sCreateTime", &SNoteInfoEx::sCreateTime},
    {"sModifyTime", &SNoteInfoEx::sModifyTime},
    {"sSrc", &SNoteInfoEx::sNoteSource},
    {"sHtmlContent", &SNoteInfoEx::sHtmlContent},
    {"sPosID", &SNoteInfoEx::sPosID},
};

template <class Record, class Members>
std::string Array(const std::vector<std::shared_ptr<Record>>& rows, const Members& members) {
    rapidjson::StringBuffer text;
    JsonWriter json(text);
    json.StartArray();
    for (const auto& r : rows) {
        if (!r) continue;
        json.StartObject();
        for (const auto& [name, field] : members) {
            json.Key(name);
            WriteString(json, (*r).*field);
        }
        json.EndObject();
    }
    json.EndArray();
    return text.GetString();
}

bool IsWebLink(const std::wstring& link) {
    auto starts = [&](const wchar_t* prefix) {
        const size_t n = std::wcslen(prefix);
        if (link.size() <= n) return false;
        for (size_t i = 0; i < n; ++i)
            if (static_cast<wchar_t>(std::towlower(link[i])) != prefix[i]) return false;
        return true;
    };
    if (!starts(L"http://") && !starts(L"https://")) return false;
    for (wchar_t c : link)
        if (c < 0x20 || c == 0x7F || c == L' ' || c == L'"') return false;
    return true;
}

int Jump(const rapidjson::Document& doc, const std::wstring& cmd) {
    const bool note = cmd == L"onNoteJumpFulltext";
    const rapidjson::Value* info = GetJsonMember(doc, note ? "noteInfo" : "literatureInfo");
    if (!info) return 1;
    const std::wstring unit = GetJsonString(*info, "sVunGuid"), literature = GetJsonString(*info, "sLiterGuid"),
                       title = GetJsonString(*info, "sTitle");
    const std::wstring second = GetJsonString(*info, note ? "sNoteGuid" : "sCategoryGuid");
    UseHostCallback([&](webpane_dll::ICallback& c) {
        if (note) c.OnNoteJumpFulltext(unit, literature, second, title);
        else if (cmd == L"onLiteratureJumpCategory") c.OnLiteratureJumpCategory(unit, second, literature, title);
        else c.OnLiteratureJumpFulltext(unit, second, literature, title);
    });
    return 0;
}

}  // namespace

bool ReadConditions(const rapidjson::Value& doc, bool notes, std::vector<std::wstring>& flat) {
    flat.clear();
    const rapidjson::Value* list = GetJsonMember(doc, "conditionArr");
    if (!list || !list->IsArray()) return false;
    for (const rapidjson::Value& item : list->GetArray()) {
        const std::wstring column = GetJsonString(item, "column");
        std::wstring value;
        const rapidjson::Value* v = GetJsonMember(item, "value");
        if (v && v->IsArray()) {
            std::wstring from = v->Size() > 0 ? ElementText((*v)[0]) : L"";
            std::wstring to = v->Size() > 1 ? ElementText((*v)[1]) : L"";
            TrimBlank(from);
            TrimBlank(to);
            value = from + L"\n" + to;
        } else {
            value = GetJsonString(item, "value");
            TrimBlank(value);
        }
        if (value.empty() || value == L"\n") continue;
        if (!(notes ? Known(kNoteColumns, column) : Known(kLiteratureColumns, column))) {
            CXLOG_MSG(L"a search condition of the unknown column \"%s\" is dropped", column.substr(0, 64).c_str());
            continue;
        }
        flat.push_back(column);
        flat.push_back(value);
        flat.push_back(GetJsonString(item, "relation"));
    }
    return true;
}

int CRespondLocalDbSearch::Respond(const std::string& command, std::string& reply) {
    reply.clear();
    rapidjson::Document doc;
    ParseCommand(command, doc);
    const std::wstring cmd = GetJsonString(doc, "cmd");
    if (cmd == L"getUserSyncroPath") {
        reply = JsonObject({{"UserSyncroPath", GetSyncPath() + User()}});
        return 0;
    }
    if (cmd == L"getAllVun") {
        RecordList<SVunInfo> units;
        ISwitchboard::Instance().GetAllVun(units, User(), -1);
        rapidjson::StringBuffer text;
        JsonWriter json(text);
        json.StartArray();
        for (const auto& u : units) {
            if (!u) continue;
            json.StartObject();
            json.Key("sVunGuid");
            WriteString(json, u->sVunGuid);
            json.Key("sVunName");
            WriteString(json, u->sVunName);
            json.EndObject();
        }
        json.EndArray();
        reply = text.GetString();
        return 0;
    }
    const bool unitTotal = cmd == L"unitSearchTotal", noteTotal = cmd == L"noteSearchTotal";
    const bool unitPage = cmd == L"unitSearch", notePage = cmd == L"noteSearch";
    if (unitTotal || noteTotal || unitPage || notePage) {
        std::vector<std::wstring> conditions;
        if (!ReadConditions(doc, noteTotal || notePage, conditions)) return 1;
        const std::wstring unit = GetJsonString(doc, "vunGuid");
        const int recycle = GetJsonInt(doc, "bRecycle");
        ISwitchboard& s = ISwitchboard::Instance();
        if (unitTotal || noteTotal) {
            int count = 0;
            if (unitTotal) s.ResearchLiteratureTotalCount(count, User(), unit, conditions, recycle);
            else s.ResearchNoteTotalCount(count, User(), unit, conditions, recycle);
            reply = std::to_string(count);
            return 0;
        }
        const std::wstring start = PageNumber(doc, "start"), count = PageNumber(doc, "count");
        if (unitPage) {
            RecordList<SLiteratureInfoEx> rows;
            s.ResearchLiterature(rows, User(), unit, conditions, recycle, start, count);
            reply = Array(rows, kLiteratureMembers);
        } else {
            RecordList<SNoteInfoEx> rows;
            s.ResearchNote(rows, User(), unit, conditions, recycle, start, count);
            reply = Array(rows, kNoteMembers);
        }
        return 0;
    }
    if (cmd == L"onLiteratureQueryCategoryFullpath") {
        std::wstring path;
        const int rc = ISwitchboard::Instance().GetCategoryFullPath(path, GetJsonString(doc, "sVunGuid"), User(),
                                                                    GetJsonString(doc, "sCategoryGuid"), 1, 1, 1);
        reply = rc == 0 ? JsonObject({{"sCategoryFullpath", path}})
                        : JsonObject({{"sError", L"Get Category FullPath Failed!"}});
        return 0;
    }
    if (cmd == L"onLinkJumpDefaultExplorer") {
        const std::wstring link = GetJsonString(doc, "sLink");
        if (link.empty()) return 0;
        if (!IsWebLink(link)) {
            CXLOG_MSG(L"a link that is no web address is not opened (%d characters)", static_cast<int>(link.size()));
            return 0;
        }
        ShellExecuteW(nullptr, L"open", link.c_str(), nullptr, nullptr, 10);
        return 0;
    }
    if (cmd == L"onLiteratureJumpCategory" || cmd == L"onLiteratureJumpFulltext" || cmd == L"onNoteJumpFulltext")
        return Jump(doc, cmd);
    return 0;
}

}  // namespace webpane

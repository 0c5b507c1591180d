#include "Header/WebPane/PageCommand.h"

#include <rapidjson/document.h>

#include "Code/WebPane/HostCallback.h"
#include "Platform/Text/Unicode.h"

namespace webpane_dll {

namespace {

using Json = rapidjson::Value;

// A text member of an object: "" when it is missing; false when it is no string or too long.
bool Text(const Json& object, const char* name, std::wstring& out) {
    out.clear();
    auto m = object.FindMember(name);
    if (m == object.MemberEnd() || m->value.IsNull()) return true;
    if (!m->value.IsString() || m->value.GetStringLength() > kMaxPageText * 4) return false;
    out = vemo::text::Utf8ToWide(std::string(m->value.GetString(), m->value.GetStringLength()));
    return out.size() <= kMaxPageText;
}

// The record fields a page sends, by their names.
const std::pair<const char*, std::wstring SLiteratureInfo::*> kRecordFields[] = {
    {"sTitle", &SLiteratureInfo::sTitle},       {"sAuthors", &SLiteratureInfo::sAuthors},
    {"sSource", &SLiteratureInfo::sSource},     {"sYear", &SLiteratureInfo::sYear},
    {"sDOI", &SLiteratureInfo::sDOI},           {"sLink", &SLiteratureInfo::sLink},
    {"sKeyWord", &SLiteratureInfo::sKeyWord},   {"sSummary", &SLiteratureInfo::sSummary},
    {"sType", &SLiteratureInfo::sType},         {"sPubTime", &SLiteratureInfo::sPubTime},
    {"sVolume", &SLiteratureInfo::sVolume},     {"sPeriod", &SLiteratureInfo::sPeriod},
    {"sPage", &SLiteratureInfo::sPage},         {"sMedia", &SLiteratureInfo::sMedia},
    {"sISSN", &SLiteratureInfo::sISSN},         {"sETitle", &SLiteratureInfo::sETitle},
    {"sEAuthor", &SLiteratureInfo::sEAuthor},   {"sFileName", &SLiteratureInfo::sFileName},
    {"sPublisher", &SLiteratureInfo::sPublisher},
};

bool Four(const Json& object, const char* second, std::wstring (&out)[4]) {
    const char* names[4] = {"sVunGuid", second, "sLiterGuid", "sTitle"};
    if (!object.IsObject()) return false;
    for (int i = 0; i < 4; ++i)
        if (!Text(object, names[i], out[i])) return false;
    return true;
}

}  // namespace

int RunPageCommand(const std::string& json, int* importResult) {
    if (json.size() > kMaxPageRequest) return -1;
    rapidjson::Document doc;
    doc.Parse(json.c_str(), json.size());
    if (doc.HasParseError() || !doc.IsObject()) return -1;
    std::wstring command;
    if (!Text(doc, "command", command)) return -1;
    if (command == L"import") {
        auto list = doc.FindMember("literatures");
        if (list == doc.MemberEnd() || !list->value.IsArray() || list->value.Size() > kMaxPageRecords) return -1;
        std::vector<std::shared_ptr<SLiteratureInfo>> records;
        for (const Json& item : list->value.GetArray()) {
            if (!item.IsObject()) return -1;
            auto r = std::make_shared<SLiteratureInfo>();
            for (const auto& [name, field] : kRecordFields)
                if (!Text(item, name, (*r).*field)) return -1;
            records.push_back(r);
        }
        int download = 0;
        if (auto d = doc.FindMember("bCefDownload"); d != doc.MemberEnd()) {
            if (!d->value.IsInt()) return -1;
            download = d->value.GetInt();
        }
        int result = 0;
        if (!webpane::UseHostCallback([&](ICallback& c) { c.OnLiteratureImport(records, download, result); }))
            return -3;
        if (importResult) *importResult = result;
        return 0;
    }
    const bool category = command == L"onLiteratureJumpCategory", fulltext = command == L"onLiteratureJumpFulltext";
    if (category || fulltext || command == L"onNoteJumpFulltext") {
        const bool note = !category && !fulltext;
        auto info = doc.FindMember(note ? "noteInfo" : "literatureInfo");
        std::wstring f[4];
        if (info == doc.MemberEnd() || !Four(info->value, note ? "sNoteGuid" : "sCategoryGuid", f)) return -1;
        const bool called = webpane::UseHostCallback([&](ICallback& c) {
            if (category) c.OnLiteratureJumpCategory(f[0], f[1], f[2], f[3]);
            else if (fulltext) c.OnLiteratureJumpFulltext(f[0], f[1], f[2], f[3]);
            else c.OnNoteJumpFulltext(f[0], f[2], f[1], f[3]);
        });
        return called ? 0 : -3;
    }
    return -2;
}

}  // namespace webpane_dll

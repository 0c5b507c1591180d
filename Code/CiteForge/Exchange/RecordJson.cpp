#include "Code/CiteForge/Exchange/RecordJson.h"

#include <json/json.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>

#include "Platform/Text/Unicode.h"
#include "Platform/Text/Utf8.h"

namespace {

struct SMember {
    const char* name;
    std::string_view key;  // the name as written before a value: "\"name\": "
    std::wstring SLiteratureInfo::*field;
};

#define MEMBER(m) {#m, "\"" #m "\": ", &SLiteratureInfo::m}
// The text members in declaration order.
const SMember kMembers[] = {
    MEMBER(sDOI), MEMBER(sTitle), MEMBER(sAuthors), MEMBER(sSource), MEMBER(sStyle), MEMBER(sType),
    MEMBER(sPubTime), MEMBER(sKeyWord), MEMBER(sSummary), MEMBER(sPath), MEMBER(sLink), MEMBER(sYear),
    MEMBER(sPeriod), MEMBER(sPageCount), MEMBER(sPage), MEMBER(sReferenceNum), MEMBER(sVolume), MEMBER(sCity),
    MEMBER(sDegree), MEMBER(sTeacher), MEMBER(sImportant), MEMBER(sMediaEn), MEMBER(sEPubLocate),
    MEMBER(sEPublisher), MEMBER(sETitle), MEMBER(sMedia), MEMBER(sISSN), MEMBER(sCountry), MEMBER(sVersions),
    MEMBER(sPrints), MEMBER(sPubLocate), MEMBER(sEAuthor), MEMBER(sCountryEn), MEMBER(sVersionEn),
    MEMBER(sMediaAddressEn), MEMBER(sDegreeType), MEMBER(sDepartment), MEMBER(sApplicationNum),
    MEMBER(sPublicationDate), MEMBER(sInternationalClassification), MEMBER(sDutyPersonEn), MEMBER(sModifiedDate),
    MEMBER(sPublisher), MEMBER(sAccessedTime), MEMBER(sLCID), MEMBER(sLiterGuid), MEMBER(sInternationalDOI),
    MEMBER(sFileName), MEMBER(sTableName), MEMBER(sVunGuid), MEMBER(sKnowledgeID), MEMBER(sSchool),
    MEMBER(sUserId), MEMBER(sOdataCode), MEMBER(sServerModifyTime), MEMBER(sLocalModifyTime),
};
#undef MEMBER

// Whether the bytes hold one a JSON string escapes (below 0x20, a quote, a backslash), looked
// at eight at a time.
bool NeedsEscape(std::string_view s) {
    constexpr uint64_t kOnes = 0x0101010101010101ULL, kHigh = 0x8080808080808080ULL;
    auto zeroByte = [](uint64_t x) { return (x - kOnes) & ~x & kHigh; };
    size_t i = 0;
    for (; i + 8 <= s.size(); i += 8) {
        uint64_t x;
        std::memcpy(&x, s.data() + i, 8);
        // Below 0x20: a byte without its high bit that is below 0x20 once 0x20 is taken off.
        const uint64_t low = (x - 0x20 * kOnes) & ~x & kHigh;
        if (low | zeroByte(x ^ ('"' * kOnes)) | zeroByte(x ^ ('\\' * kOnes))) break;
    }
    for (; i < s.size(); ++i) {
        const unsigned char u = static_cast<unsigned char>(s[i]);
        if (u < 0x20 || u == '"' || u == '\\') return true;
    }
    return false;
}

}  // namespace

void AppendJsonString(std::string& out, std::string_view s) {
    static const char kHex[] = "0123456789abcdef";
    out += '"';
    size_t plain = 0;  // the start of the bytes not yet appended that need no escape
    for (size_t i = 0; i < s.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        if (c >= 0x20 && c != '"' && c != '\\') continue;
        out.append(s.data() + plain, i - plain);
        plain = i + 1;
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            out += "\\u00";
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    out.append(s.data() + plain, s.size() - plain);
    out += '"';
}

void AppendRecordJson(std::string& out, const SLiteratureInfo& rec) {
    out += '{';
    bool first = true;
    for (const auto& m : kMembers) {
        const std::wstring& v = rec.*m.field;
        if (v.empty()) continue;
        if (!first) out += ", ";
        first = false;
        out += m.key;
        // The value's UTF-8 form goes in as it is; only a value with a character to escape is
        // written again, escaped.
        out += '"';
        const size_t at = out.size();
        vemo::text::AppendUtf8(v, out);
        if (NeedsEscape(std::string_view(out).substr(at))) {
            const std::string utf8 = out.substr(at);
            out.resize(at - 1);
            AppendJsonString(out, utf8);
        } else {
            out += '"';
        }
    }
    out += '}';
}

std::string RecordToJson(const SLiteratureInfo& rec) {
    std::string out;
    AppendRecordJson(out, rec);
    return out;
}

bool RecordFromJson(std::string_view line, SLiteratureInfo& rec, bool* isRecord, std::string* error) {
    Json::CharReaderBuilder builder;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    Json::Value root;
    std::string why;
    if (!reader->parse(line.data(), line.data() + line.size(), &root, &why) || !root.isObject()) {
        if (error) *error = why.empty() ? "not a JSON object" : why;
        return false;
    }
    bool any = false;
    for (const auto& m : kMembers) {
        const Json::Value& v = root[m.name];
        if (!v.isString()) continue;
        rec.*m.field = vemo::text::Utf8ToWide(v.asString());
        any = true;
    }
    if (isRecord) *isRecord = any;
    return true;
}

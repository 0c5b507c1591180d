// The plug-in operations: "/SaveRefs" stores records in the built-in unit "BroswerImport",
// "/AttachFile" copies a local file into the folders of every unit that holds a record.

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <vector>

#include "Common/Log/DetailLog.h"
#include "Code/RecordVault/Server/MysqlLocalSrv.h"
#include "Code/RecordVault/Server/PluginHttp.h"
#include "Code/RecordVault/Storage/DBClient.h"
#include "Code/RecordVault/Storage/PlatformCalls.h"
#include "Code/RecordVault/Storage/StoragePaths.h"
#include "Common/Settings/SettingsStore.h"
#include "Header/Records/LiteratureInfo.h"
#include "Header/Records/SharedRecords.h"
#include "Platform/System/Base64.h"
#include "Platform/System/Files.h"
#include "Platform/Text/CodePage.h"
#include "Platform/Text/Format.h"
#include "Platform/Text/Nesting.h"
#include "Platform/Text/Unicode.h"

namespace http_vemo {

namespace {

// Turns a plug-in request into database records and file copies, and reports the outcome as a
// status and a message. Dispatch strips the query from the target and passes a POST to OnHttpPost,
// which undoes percent-encoding and base64 and then either stores a list of records or hands a
// file name on for copying. Storing runs record by record: fill it from the JSON, look for a
// stored match, update or add, then notify the running server object. Both operations act for the
// saved login name, read anew in each call, and go through the shared DBClient instance. Values
// that cannot be read as text raise an exception, which the two JSON readers turn into a 500
// result.
constexpr const char* kNotConvertible = "Type is not convertible to string";

// Returns -1 for a character that is no hexadecimal digit; UrlDecode relies on that sign to tell
// an escape from a plain percent sign.
int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Reads an optional sign and the digits after leading blanks, and ignores the rest: "12abc" gives
// 12, and text without a leading number gives 0.
int LeadingInt32(const std::string& text) {
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\r' || text[i] == '\n')) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    long long v = 0;
    // Digits stop being added once the value has passed the 32-bit limit, so the 64-bit
    // accumulator cannot overflow however long the text is. "99999999999" stops growing at
    // 9999999999 and is then clamped to 2147483647; with a minus sign it becomes -2147483647.
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        if (v <= 0x7fffffffLL) v = v * 10 + (text[i] - '0');
    if (v > 0x7fffffffLL) v = 0x7fffffffLL;
    return static_cast<int>(negative ? -v : v);
}

// A member read as text: null reads as empty, booleans as "true"/"false"; numbers, arrays and
// objects are not text.
std::string MemberText(const rapidjson::Value& v) {
    if (v.IsNull()) return "";
    // The explicit length keeps NUL characters that a JSON escape may have put inside the string.
    if (v.IsString()) return std::string(v.GetString(), v.GetStringLength());
    if (v.IsBool()) return v.GetBool() ? "true" : "false";
    // The exception passes through FillRecord up to the JSON reader, so one unsuitable member ends
    // the whole request and not just its record.
    throw std::runtime_error(kNotConvertible);
}

using StringField = std::wstring SLiteratureInfo::*;
// One JSON member and where it goes: the record field that takes the text, and the presence bit
// that marks it as sent. The mask value selects nMask (1) or nMask2 (2).
struct SFieldRow {
    const char* member;
    StringField field;  // null: not a plain text field
    int mask;           // 1 or 2
    int bit;
};

// Each pair of mask and bit appears once; a new row needs a pair not yet in use and a bit below
// 32, or two members would become indistinguishable to readers of the masks. The member "uuid"
// fills sLiterGuid, and "nDownloadNum" has no text field because its target is an integer.
const SFieldRow kFields[] = {
    {"sDOI", &SLiteratureInfo::sDOI, 1, 0},
    {"sTitle", &SLiteratureInfo::sTitle, 1, 1},
    {"sAuthors", &SLiteratureInfo::sAuthors, 1, 2},
    {"sSource", &SLiteratureInfo::sSource, 1, 3},
    {"sStyle", &SLiteratureInfo::sStyle, 1, 4},
    {"sType", &SLiteratureInfo::sType, 1, 5},
    {"sPubTime", &SLiteratureInfo::sPubTime, 1, 6},
    {"sKeyWord", &SLiteratureInfo::sKeyWord, 1, 7},
    {"sSummary", &SLiteratureInfo::sSummary, 1, 8},
    {"sLink", &SLiteratureInfo::sLink, 1, 10},
    {"sYear", &SLiteratureInfo::sYear, 1, 11},
    {"sPeriod", &SLiteratureInfo::sPeriod, 1, 12},
    {"sPageCount", &SLiteratureInfo::sPageCount, 1, 13},
    {"sPage", &SLiteratureInfo::sPage, 1, 14},
    {"sReferenceNum", &SLiteratureInfo::sReferenceNum, 1, 15},
    {"sVolume", &SLiteratureInfo::sVolume, 1, 16},
    {"sCity", &SLiteratureInfo::sCity, 1, 17},
    {"sDegree", &SLiteratureInfo::sDegree, 1, 18},
    {"sTeacher", &SLiteratureInfo::sTeacher, 1, 19},
    {"sMediaEn", &SLiteratureInfo::sMediaEn, 1, 21},
    {"sEPubLocate", &SLiteratureInfo::sEPubLocate, 1, 22},
    {"sEPublisher", &SLiteratureInfo::sEPublisher, 1, 23},
    {"sETitle", &SLiteratureInfo::sETitle, 1, 24},
    {"sMedia", &SLiteratureInfo::sMedia, 1, 25},
    {"sISSN", &SLiteratureInfo::sISSN, 1, 26},
    {"sCountry", &SLiteratureInfo::sCountry, 1, 27},
    {"sPrints", &SLiteratureInfo::sPrints, 2, 0},
    {"sPubLocate", &SLiteratureInfo::sPubLocate, 2, 1},
    {"sEAuthor", &SLiteratureInfo::sEAuthor, 2, 2},
    {"sCountryEn", &SLiteratureInfo::sCountryEn, 2, 3},
    {"sVersionEn", &SLiteratureInfo::sVersionEn, 2, 4},
    {"sMediaAddressEn", &SLiteratureInfo::sMediaAddressEn, 2, 5},
    {"sDegreeType", &SLiteratureInfo::sDegreeType, 2, 6},
    {"sDepartment", &SLiteratureInfo::sDepartment, 2, 7},
    {"sApplicationNum", &SLiteratureInfo::sApplicationNum, 2, 8},
    {"sPublicationDate", &SLiteratureInfo::sPublicationDate, 2, 9},
    {"sInternationalClassification", &SLiteratureInfo::sInternationalClassification, 2, 10},
    {"sDutyPersonEn", &SLiteratureInfo::sDutyPersonEn, 2, 11},
    {"sModifiedDate", &SLiteratureInfo::sModifiedDate, 2, 12},
    {"sPublisher", &SLiteratureInfo::sPublisher, 2, 13},
    {"sAccessedTime", &SLiteratureInfo::sAccessedTime, 2, 14},
    {"sLCID", &SLiteratureInfo::sLCID, 2, 15},
    {"uuid", &SLiteratureInfo::sLiterGuid, 2, 16},
    {"nDownloadNum", nullptr, 1, 29},
    {"sInternationalDOI", &SLiteratureInfo::sInternationalDOI, 2, 17},
    {"sFileName", &SLiteratureInfo::sFileName, 2, 18},
    {"sTableName", &SLiteratureInfo::sTableName, 2, 19},
    {"sKnowledgeID", &SLiteratureInfo::sKnowledgeID, 2, 21},
};

// Fills the record from one element. Only members the element carries get their presence
// bit, so an update never blanks a stored field the plug-in did not send.
void FillRecord(SLiteratureInfo& rec, const rapidjson::Value& element) {
    // The loop only sets bits and does not clear any, so the caller has to zero both masks first.
    // An element holding just "sDOI" and "sTitle" ends with nMask = 1 | 2 = 3 and nMask2 = 0.
    for (const SFieldRow& row : kFields) {
        const rapidjson::Value* v = nullptr;
        if (element.IsObject()) {
            auto it = element.FindMember(row.member);
            if (it != element.MemberEnd()) v = &it->value;
        }
        std::string text = v ? MemberText(*v) : std::string();
        // A missing member is skipped, but one that is present as null goes on with empty text and
        // gets its bit, so it counts as sent and empty.
        if (!v) continue;
        if (row.field == &SLiteratureInfo::sLiterGuid) {
            rec.sLiterGuid = vemo::text::AnsiToWide(text);
        } else if (row.field) {
            rec.*row.field = vemo::text::Utf8ToWide(text);
        } else {
            // The number has to arrive as a JSON string such as "12"; a bare 12 has already been
            // rejected by MemberText.
            rec.nDownloadNum = LeadingInt32(text);
        }
        (row.mask == 1 ? rec.nMask : rec.nMask2) |= static_cast<int32_t>(1u << row.bit);
    }
}

// The stored literature of the user that the record names (by its GUID, else its DOI);
// empty when there is none. Nonzero on a failed read.
int FindStoredLiterature(const SLiteratureInfo& rec, const std::wstring& user, std::wstring& found) {
    found.clear();
    DBClient* db = DBClient::Instance();
    if (!rec.sLiterGuid.empty()) {
        std::shared_ptr<SLiteratureInfo> stored;
        int rc = db->GetLiteratureInfo(stored, user, rec.sLiterGuid, L"", -1, -1);
        // Another user's literature of that GUID is never written over.
        if (rc == 0 && stored && stored->sUserId == user) {
            found = stored->sLiterGuid.empty() ? rec.sLiterGuid : stored->sLiterGuid;
            return 0;
        }
        // The GUID belongs to another user's record. The search ends here with `found` empty,
        // without trying the DOI, and the caller takes the path that adds a record.
        if (rc == 0 && stored) return 0;
        // Only the not-found code lets the search go on to the DOI; other codes are returned to
        // the caller as the result of the lookup.
        if (rc != DB_ERR_LITERATURE_NOT_FOUND) return rc;
    }
    if (!rec.sDOI.empty()) {
        std::shared_ptr<SLiteratureInfo> stored;
        int rc = db->GetLiteratureInfoByDOI(stored, user, rec.sDOI, L"", -1, -1);
        // Unlike the GUID lookup, no error code is singled out here: a DOI that is not stored has
        // to come back as 0 with a null record to count as "none".
        if (rc != 0) return rc;
        if (stored) found = stored->sLiterGuid;
    }
    return 0;
}

void Notify(const SLiteratureInfo& rec) {
    // Without a server instance the notification is dropped silently; the record is already stored
    // by then.
    if (CMysqlLocalSrv* srv = CMysqlLocalSrv::Instance()) srv->NotifyBrowserImport(rec);
}

}  // namespace

// Decodes in a single pass, so "%2541" becomes "%41" and is not decoded again. A plus sign stays
// as it is, which matters because it is also a base64 digit.
std::string UrlDecode(const std::string& input) {
    std::string text(input.c_str());
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size() + 0 && HexValue(text[i + 1]) >= 0 && HexValue(text[i + 2]) >= 0) {
            int byte = HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]);
            // Escapes of control characters stay in the text as written: "%0A" remains three
            // characters, and "%00" cannot bring in a NUL that would cut the text. "%2B" gives 2 *
            // 16 + 11 = 43, the plus sign.
            if (byte >= 0x20) {
                out += static_cast<char>(byte);
                i += 2;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

std::string Base64Decode(const std::string& text) {
    const std::string bytes = vemo::platform::Base64DecodeGroups(text);
    // Cutting at the first NUL means the length of the result agrees with what the JSON parser
    // later reads through c_str().
    return std::string(bytes.c_str());
}

std::wstring ReadSavedLoginName() { return GetSyncroName(); }

CHttpResult CHttpParser::Dispatch(int32_t method, const std::string& target, const std::string& body) {
    // The query or fragment is cut off before decoding, so an escaped "%3F" remains part of the
    // path and does not start a query. "/SaveRefs?x=1" gives "/SaveRefs"; without either mark the
    // whole target is used.
    std::string path = UrlDecode(target.substr(0, target.find_first_of("?#")));
    switch (method) {
        case kGet: return {500, "uri resource not found"};
        case kPost: return OnHttpPost(path, body);
        default: return {404, "Method not Found"};
    }
}

CHttpResult CHttpParser::OnHttpPost(const std::string& path, const std::string& body) {
    std::string text = UrlDecode(body);
    // Also reached when the body begins with a NUL, since UrlDecode ends the text there.
    if (text.empty()) return {500, "body empty"};
    if (path == "/SaveRefs") {
        // The prefix is compared after decoding, so an escaped "Refs%3D" matches as well. A text
        // shorter than five characters compares unequal, which keeps substr(5) within range.
        if (text.compare(0, 5, "Refs=") != 0) return {500, "body data is not complete"};
        return ParseLiteratureInfo(Base64Decode(text.substr(5)));
    }
    if (path != "/AttachFile") return {500, "uri resource not found"};
    // Here the whole body is base64, with no prefix in front as in "/SaveRefs".
    std::string json = Base64Decode(text);
    // Text nested deeper than the bound is no JSON to this service.
    if (!vemo::text::JsonNestingWithin(json)) return {500, "reader.parse false"};
    rapidjson::Document doc;
    // Comments are accepted, and whatever follows the first complete value is ignored. Empty text
    // is a parse error.
    doc.Parse<rapidjson::kParseCommentsFlag | rapidjson::kParseStopWhenDoneFlag>(json.c_str());
    if (doc.HasParseError()) return {500, "reader.parse false"};
    try {
        std::string uuid, fileName;
        // A missing member and a null document both leave the names empty; CopyAttachFile then
        // decides how the request ends.
        if (doc.IsObject()) {
            auto u = doc.FindMember("uuid");
            auto f = doc.FindMember("FileName");
            if (u != doc.MemberEnd()) uuid = MemberText(u->value);
            if (f != doc.MemberEnd()) fileName = MemberText(f->value);
        } else if (!doc.IsNull()) {
            throw std::runtime_error(kNotConvertible);
        }
        return CopyAttachFile(vemo::text::Utf8ToWide(uuid), vemo::text::Utf8ToWide(fileName));
    } catch (const std::exception&) {
        VEMO_DETAIL(__FILE__, __PRETTY_FUNCTION__, L"copy file error json error:%s",
                    vemo::text::Utf8ToWide(json).c_str());
        return {500, "json error"};
    }
}

CHttpResult CHttpParser::ParseLiteratureInfo(const std::string& json) {
    const std::wstring user = ReadSavedLoginName();
    if (!vemo::text::JsonNestingWithin(json)) return {500, "json parser error"};
    rapidjson::Document doc;
    doc.Parse<rapidjson::kParseCommentsFlag | rapidjson::kParseStopWhenDoneFlag>(json.c_str());
    if (doc.HasParseError()) return {500, "json parser error"};
    // The pointers refer to values inside `doc`, which must stay alive and unchanged until the
    // loop below is done.
    std::vector<const rapidjson::Value*> elements;
    if (doc.IsArray()) {
        for (auto& v : doc.GetArray()) elements.push_back(&v);
    } else if (doc.IsObject()) {
        // An object is taken as a container of records, not as a record: the member values are the
        // elements and the names only give their order. The order is by text, so "10" comes before
        // "2", and the stable sort keeps equal names as they were sent.
        std::vector<std::pair<std::string, const rapidjson::Value*>> members;
        for (auto& m : doc.GetObject()) members.emplace_back(m.name.GetString(), &m.value);
        std::stable_sort(members.begin(), members.end(), [](auto& a, auto& b) { return a.first < b.first; });
        for (auto& m : members) elements.push_back(m.second);
    }
    DBClient* db = DBClient::Instance();
    std::string failures;
    try {
        for (const rapidjson::Value* element : elements) {
            // An element that is neither an object nor null has no members to read.
            if (!element->IsObject() && !element->IsNull()) throw std::runtime_error(kNotConvertible);
            auto rec = std::make_shared<SLiteratureInfo>();
            rec->nMask = 0;
            rec->nMask2 = 0;
            rec->sUserId = user;
            FillRecord(*rec, *element);
            std::wstring found;
            // A failed lookup ends the request at once. Records handled earlier in the loop are
            // not rolled back here, in contrast to a failed store below, which is noted while the
            // loop goes on.
            if (FindStoredLiterature(*rec, user, found) != 0) return {500, "IsLiteratureExist error"};
            int rc;
            if (!found.empty()) {
                std::wstring linkId;
                if (db->CategoryLiteraExist(found, kBrowserImportVun, linkId, 0) != 0)
                    return {500, "CategoryLiteraExist error"};
                // The literature exists but has no link to the import unit yet, for example
                // because it was stored through another unit. The link is added before the update,
                // which names that unit.
                if (linkId.empty()) {
                    std::wstring newLink;
                    if (db->AddCategoryLitera(newLink, kBrowserImportVun, kBrowserImportVun, user, found) != 0)
                        return {500, "AddCategoryLitera error"};
                }
                // The match may have come from the DOI while the element carried a different GUID
                // or none, so the record takes the stored GUID before it is used for the update.
                rec->sLiterGuid = found;
                rc = db->UpdateLiteratureInfo(rec, user, kBrowserImportVun);
            } else {
                std::wstring linkId;
                rc = db->AddLiterature(rec, kBrowserImportVun, user, kBrowserImportVun, linkId, 0);
            }
            if (rc == 0) {
                // Set before notifying, so that the notification carries the unit the record was
                // imported into.
                rec->sVunGuid = kBrowserImportVun;
                Notify(*rec);
            } else {
                const rapidjson::Value* title = nullptr;
                if (element->IsObject()) {
                    auto t = element->FindMember("sTitle");
                    if (t != element->MemberEnd()) title = &t->value;
                }
                // MemberText cannot throw here, because FillRecord has already read the same
                // member successfully. Two failed records titled A and B give the message "A; B;
                // "; a record without a title adds just the separator.
                failures += (title ? MemberText(*title) : std::string()) + "; ";
            }
        }
    } catch (const std::exception& e) {
        CXLOG_ERR(L"exception");
        std::printf("%s\n", e.what());
        std::fflush(stdout);
        return {500, std::string("json parser error:") + e.what()};
    }
    if (failures.empty()) return {200, "ok"};
    return {500, failures};
}

CHttpResult CHttpParser::CopyAttachFile(const std::wstring& literatureGuid, const std::wstring& fileName) {
    const std::wstring fullPath = storage_platform::FullPath(fileName);
    // Both separators are accepted. A path that ends in one gives an empty name, which is refused
    // below.
    size_t cut = fullPath.find_last_of(L"\\/");
    const std::wstring name = cut == std::wstring::npos ? fullPath : fullPath.substr(cut + 1);
    // The copy's name and folders are names from the request and the records: path components
    // that never leave the unit's folder.
    const std::wstring copyName = SafeComponent(name);
    const std::wstring user = ReadSavedLoginName();
    DBClient* db = DBClient::Instance();
    std::vector<std::shared_ptr<SVunInfo>> units;
    // A literature that is in none of the user's units is an error as well, since there would be
    // no folder to copy into.
    if (db->GetAllVunByLiterature(units, user, literatureGuid) != 0 || units.empty())
        return {500, "copyfile failed : getcell error"};
    // Only a regular file this account may read is taken into the library (never a device, a
    // socket or a link to somewhere else).
    if (name.empty() || !IsReadableRegularFile(fullPath)) return {500, "copyfile failed : not a regular file"};
    if (db->UpdataLiteraturePath(name, user, literatureGuid) != 0) return {500, "copyfile failed : path updata error"};
    const std::wstring sync = GetSyncPathIni();
    for (const auto& unit : units) {
        const std::wstring folder = UnitLiteratureFolder(sync, user, unit->sVunGuid, unit->sVunName);
        if (!PathExists(folder)) EnsureFolder(folder);
        // The two parts are joined without a separator, so the folder text has to end with one.
        const std::wstring destination = folder + copyName;
        VEMO_DETAIL(__FILE__, __PRETTY_FUNCTION__, L"copyfile to %s", destination.c_str());
        vemo::platform::CopyFileAsDocument(fullPath.c_str(), destination.c_str(), TRUE);  // never a program to run
        VEMO_DETAIL(__FILE__, __PRETTY_FUNCTION__, L"copy over");
        // The notification is sent once per unit, with that unit's own destination, after its copy
        // call has returned.
        if (CMysqlLocalSrv* srv = CMysqlLocalSrv::Instance())
            srv->NotifyAttachFileCopied(literatureGuid, unit->sVunGuid, destination);
    }
    return {200, "ok"};
}

}  // namespace http_vemo

// Request bodies of the web API.
#include "Code/CloudGate/Services/WebApiJson.h"

#include <openssl/rand.h>

#include <boost/property_tree/json_parser/error.hpp>

#include "Platform/System/Time.h"
#include "Platform/Text/Format.h"
#include "Platform/Text/Unicode.h"

namespace {

// Appends one key with a text value (push_back keeps the order and avoids path look-ups).
void Put(WTree& node, const wchar_t* key, const std::wstring& value) {
    node.push_back(WTree::value_type(key, WTree(value)));
}

void Put(WTree& node, const wchar_t* key, int32_t value) {
    node.push_back(WTree::value_type(key, WTree(std::to_wstring(value))));
}

template <class T, class F>
int ListToJson(const std::vector<std::shared_ptr<T>>& records, const wchar_t* rootKey, WTree& root, F writer) {
    WTree list;
    for (const auto& record : records) {
        WTree element;
        if (record) writer(record, element);
        list.push_back(WTree::value_type(std::wstring(), std::move(element)));
    }
    root.push_back(WTree::value_type(rootKey, std::move(list)));
    return 0;
}

void AppendEscaped(std::wstring& out, const std::wstring& text) {
    static const wchar_t kHex[] = L"0123456789ABCDEF";
    auto unicode = [&](unsigned u) {
        out += L"\\u";
        out += kHex[(u >> 12) & 15];
        out += kHex[(u >> 8) & 15];
        out += kHex[(u >> 4) & 15];
        out += kHex[u & 15];
    };
    for (wchar_t ch : text) {
        unsigned c = static_cast<unsigned>(ch);
        if (c == 0x20 || c == 0x21 || (c >= 0x23 && c <= 0x2E) || (c >= 0x30 && c <= 0x5B) ||
            (c >= 0x5D && c <= 0xFF)) {
            out += ch;
        } else if (c == L'\b') {
            out += L"\\b";
        } else if (c == L'\f') {
            out += L"\\f";
        } else if (c == L'\n') {
            out += L"\\n";
        } else if (c == L'\r') {
            out += L"\\r";
        } else if (c == L'\t') {
            out += L"\\t";
        } else if (c == L'/') {
            out += L"\\/";
        } else if (c == L'"') {
            out += L"\\\"";
        } else if (c == L'\\') {
            out += L"\\\\";
        } else if (c > 0xFFFF && c <= 0x10FFFF) {
            c -= 0x10000;
            unicode(0xD800 | (c >> 10));
            unicode(0xDC00 | (c & 0x3FF));
        } else {
            unicode(c > 0xFFFF ? 0xFFFD : c);
        }
    }
}

bool Representable(const WTree& node, int depth) {
    if (depth == 0 && !node.data().empty()) return false;
    if (!node.data().empty() && !node.empty()) return false;
    for (const auto& child : node) {
        if (!Representable(child.second, depth + 1)) return false;
    }
    return true;
}

bool IsArray(const WTree& node) {
    for (const auto& child : node) {
        if (!child.first.empty()) return false;
    }
    return true;
}

// The layout of the property tree's pretty JSON writer.
void Write(std::wstring& out, const WTree& node, int indent) {
    if (indent > 0 && node.empty()) {
        out += L'"';
        AppendEscaped(out, node.data());
        out += L'"';
        return;
    }
    const bool array = indent > 0 && IsArray(node);
    out += array ? L'[' : L'{';
    out += L'\n';
    for (auto it = node.begin(); it != node.end(); ++it) {
        out.append(4 * (indent + 1), L' ');
        if (!array) {
            out += L'"';
            AppendEscaped(out, it->first);
            out += L"\": ";
        }
        Write(out, it->second, indent + 1);
        if (std::next(it) != node.end()) out += L',';
        out += L'\n';
    }
    out.append(4 * indent, L' ');
    out += array ? L']' : L'}';
}

}  // namespace

std::wstring NewGuidText() {
    unsigned char b[16];
    if (RAND_bytes(b, sizeof(b)) != 1) return std::wstring();
    b[6] = static_cast<unsigned char>((b[6] & 0x0F) | 0x40);
    b[8] = static_cast<unsigned char>((b[8] & 0x3F) | 0x80);
    static const wchar_t kHex[] = L"0123456789ABCDEF";
    std::wstring out;
    out.reserve(32);
    for (unsigned char c : b) {
        out += kHex[c >> 4];
        out += kHex[c & 15];
    }
    return out;
}

std::wstring LocalTimeText() {
    SYSTEMTIME t{};
    GetLocalTime(&t);
    return vemo::text::FormatW(L"%04d-%02d-%02d %02d:%02d:%02d", t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute,
                               t.wSecond);
}

std::wstring PtreeToJsonText(const WTree& tree) {
    if (!Representable(tree, 0)) {
        throw boost::property_tree::json_parser::json_parser_error(
            "ptree contains data that cannot be represented in JSON format", "", 0);
    }
    std::wstring out;
    out.reserve(256);
    Write(out, tree, 0);
    out += L'\n';
    return out;
}

std::string PtreeToJsonUtf8(const WTree& tree) {
    return vemo::text::WideToUtf8(PtreeToJsonText(tree));
}

std::string BatchArrayText(const std::string& json) {
    size_t open = json.find('[');
    size_t close = json.rfind(']');
    if (open == std::string::npos || close == std::string::npos || close < open) return json;
    return json.substr(open, close - open + 1);
}

int VunToJson(const std::shared_ptr<SVunInfo>& v, WTree& node) {
    Put(node, L"VunId", v->sVunGuid);
    Put(node, L"UserId", v->sUserId);
    Put(node, L"VunName", v->sVunName);
    Put(node, L"CreateTime", v->sCreateTime);
    Put(node, L"LocalModifyTime", v->sLocalModifyTime);
    Put(node, L"ServerModifyTime", v->sServerModifyTime);
    Put(node, L"IsRecycled", v->nIsRecycled);
    Put(node, L"IsRemoved", v->nIsRemoved);
    Put(node, L"IsModify", v->nIsModify);
    return 0;
}

int LiterFolderToJson(const std::shared_ptr<SLiteratureFolder>& f, WTree& node) {
    Put(node, L"CategoryId", f->sCategoryGuid);
    Put(node, L"VunId", f->sVunGuid);
    Put(node, L"UserId", f->sUserId);
    Put(node, L"CategoryName", f->sCategoryName);
    Put(node, L"ParentGuid", f->sParentGuid);
    Put(node, L"CategoryLiterVersionInfo", 0);
    Put(node, L"CategoryPath", f->sCategoryPath);
    Put(node, L"RecycleId", f->nRecycleId);
    Put(node, L"LocalModifyTime", f->sLocalModifyTime);
    Put(node, L"ServerModifyTime", f->sServerModifyTime);
    Put(node, L"IsRecycled", f->nIsRecycled);
    Put(node, L"IsRemoved", f->nIsRemoved);
    Put(node, L"IsModify", f->nIsModify);
    Put(node, L"CreateTime", f->sCreateTime);
    return 0;
}

int CategoryLiteraToJson(const std::shared_ptr<SCategoryLiteraInfo>& l, WTree& node) {
    if (l->sCategoryLiteraGuid.empty()) l->sCategoryLiteraGuid = NewGuidText();
    Put(node, L"CategoryLiteraId", l->sCategoryLiteraGuid);
    Put(node, L"CategoryId", l->sCategoryGuid);
    Put(node, L"VunId", l->sVunGuid);
    Put(node, L"UserId", l->sUserId);
    Put(node, L"LiteratureId", l->sLiterGuid);
    Put(node, L"LiteraturePath", l->sLiteraturePath);
    Put(node, L"RecycleId", l->nRecycleId);
    Put(node, L"LocalModifyTime", l->sLocalModifyTime);
    Put(node, L"ServerModifyTime", l->sServerModifyTime);
    Put(node, L"IsRecycled", l->nIsRecycled);
    Put(node, L"IsRemoved", l->nIsRemoved);
    return 0;
}

int NoteLableToJson(const std::shared_ptr<SLabelInfo>& l, WTree& node) {
    Put(node, L"UserId", l->sUserId);
    Put(node, L"VunId", l->sVunGuid);
    Put(node, L"NoteId", l->sNoteGuid);
    Put(node, L"LabelText", l->sLabelText);
    Put(node, L"LocalModifyTime", l->sLocalModifyTime);
    Put(node, L"ServerModifyTime", l->sServerModifyTime);
    Put(node, L"IsRemoved", l->nIsRemoved);
    Put(node, L"IsRecycled", l->nIsRecycled);
    return 0;
}

int AdjunctInfoToJson(const std::shared_ptr<SAdjunctInfo>& a, WTree& node) {
    Put(node, L"UserId", a->sUserId);
    Put(node, L"AdjunctGuid", a->sAdjunctGuid);
    Put(node, L"LiteratureGuid", a->sLiteratureGuid);
    Put(node, L"NoteGuid", a->sNoteGuid);
    Put(node, L"AdjunctType", a->nAdjunctType);
    Put(node, L"FileName", a->sFileName);
    Put(node, L"MD5", a->sMd5);
    Put(node, L"Id", a->nServerId);
    Put(node, L"ServerModifyTime", a->sServerModifyTime);
    Put(node, L"FileSize", a->nFileSize);
    return 0;
}

int LiteratureToJson(const std::shared_ptr<SLiteratureInfo>& r, WTree& node) {
    if (r->sLiterGuid.empty()) r->sLiterGuid = NewGuidText();
    Put(node, L"LiteratureId", r->sLiterGuid);
    Put(node, L"VunId", r->sVunGuid);
    Put(node, L"UserId", r->sUserId);
    Put(node, L"Doi", r->sDOI);
    Put(node, L"OldDoi", r->sInternationalDOI);
    Put(node, L"Title", r->sTitle);
    Put(node, L"Author", r->sAuthors);
    Put(node, L"Source", r->sSource);
    Put(node, L"KeyWord", r->sKeyWord);
    Put(node, L"Summary", r->sSummary);
    Put(node, L"Etitle", r->sETitle);
    Put(node, L"Eauthor", r->sEAuthor);
    Put(node, L"PubYear", r->sYear);
    Put(node, L"Period", r->sPeriod);
    Put(node, L"Issn", r->sISSN);
    Put(node, L"FileName", r->sFileName);
    Put(node, L"PubTime", r->sPubTime);
    Put(node, L"SrcDataBase", r->sType);
    Put(node, L"PageCount", r->sPageCount);
    Put(node, L"Publisher", r->sPublisher);
    Put(node, L"FilePath", r->sPath);
    Put(node, L"DataType", r->sStyle);
    Put(node, L"Link", r->sLink);
    Put(node, L"Page", r->sPage);
    Put(node, L"ReferenceNum", r->sReferenceNum);
    Put(node, L"Degree", r->sDegree);
    Put(node, L"Teacher", r->sTeacher);
    Put(node, L"ImpotanceDegree", r->sImportant);
    Put(node, L"MediaEn", r->sMediaEn);
    Put(node, L"Epublocate", r->sEPubLocate);
    Put(node, L"EPublisher", r->sEPublisher);
    Put(node, L"Media", r->sMedia);
    Put(node, L"Country", r->sCountry);
    Put(node, L"Versions", r->sVersions);
    Put(node, L"Prints", r->sPrints);
    Put(node, L"CountryEn", r->sCountryEn);
    Put(node, L"VersionEn", r->sVersionEn);
    Put(node, L"MediaAddressEn", r->sMediaAddressEn);
    Put(node, L"DegreeType", r->sDegreeType);
    Put(node, L"DepartMent", r->sDepartment);
    Put(node, L"ApplicationNum", r->sApplicationNum);
    Put(node, L"PublicationDate", r->sPublicationDate);
    Put(node, L"InternationalClassification", r->sInternationalClassification);
    Put(node, L"DutyPersonen", r->sDutyPersonEn);
    Put(node, L"ModifiedDate", r->sModifiedDate);
    Put(node, L"Lcid", r->sLCID);
    Put(node, L"Roll", r->sVolume);
    Put(node, L"City", r->sCity);
    Put(node, L"PubLocate", r->sPubLocate);
    Put(node, L"RecentReadTime", r->sAccessedTime);
    Put(node, L"TableName", r->sTableName);
    Put(node, L"KnowledgeId", r->sKnowledgeID);
    Put(node, L"LocalModifyTime", r->sLocalModifyTime);
    Put(node, L"ServerModifyTime", r->sServerModifyTime);
    Put(node, L"IsModify", r->nIsModify);
    Put(node, L"DownloadNum", r->nDownloadNum);
    return 0;
}

int LiteraReadToJson(const std::shared_ptr<SLiteratureRelate>& r, WTree& node) {
    Put(node, L"LiteratureId", r->sLiterGuid);
    Put(node, L"UserId", r->sUserId);
    Put(node, L"ReadingProgress", r->nReadingProgress);
    Put(node, L"Locked", r->nLocked);
    Put(node, L"LastReadPos", r->nLastReadPos);
    Put(node, L"MarkPos", r->sMarkPos);
    Put(node, L"Remark", r->sRemark);
    Put(node, L"Adjunct", r->sAdjunct);
    Put(node, L"LastReadTime", r->sLastReadTime);
    Put(node, L"IsRead", r->nIsRead);
    Put(node, L"FileType", r->nFileType);
    Put(node, L"CreateTime", r->sCreateTime);
    Put(node, L"ServerModifyTime", r->sServerModifyTime);
    Put(node, L"IsModify", r->nIsModify);
    Put(node, L"MaxReadProcess", r->nMaxReadProcess);
    return 0;
}

int NoteToJson(const std::shared_ptr<SNoteInfo>& n, WTree& node) {
    Put(node, L"UserId", n->sUserId);
    Put(node, L"VunId", n->sVunGuid);
    Put(node, L"NoteId", n->sNoteGuid);
    Put(node, L"TypeId", n->nTypeId);
    Put(node, L"CreateTime", n->sCreateTime);
    Put(node, L"Title", n->sTitle);
    Put(node, L"Content", n->sHtmlContent);
    Put(node, L"LiteratureId", n->sLiterGuid);
    Put(node, L"PosId", n->sPosID);
    Put(node, L"Comments", n->sComments);
    Put(node, L"IsPublic", n->nIsPublic);
    Put(node, L"IsCompiled", n->nIsCompiled);
    Put(node, L"UnitId", n->sUnitId);
    Put(node, L"TxtContent", n->sTxtContent);
    Put(node, L"Location", n->sLocation);
    Put(node, L"Source", n->sNoteSource);
    Put(node, L"Importance", n->nImportance);
    Put(node, L"Path", n->sNotePath);
    Put(node, L"Adjunct", n->sAdjunct);
    Put(node, L"KnowledgeId", n->sKnowledgeId);
    Put(node, L"LocalModifyTime", n->sModifyTime);
    Put(node, L"ServerModifyTime", n->sServerModifyTime);
    Put(node, L"IsRecycled", n->nIsRecycled);
    Put(node, L"IsRemoved", n->nIsRemoved);
    return 0;
}

int NoteReplyToJson(const std::shared_ptr<SNoteReply>& r, WTree& node) {
    Put(node, L"VunId", r->sVunGuid);
    Put(node, L"UserId", r->sUserId);
    Put(node, L"Title", r->sTitle);
    Put(node, L"Content", r->sContent);
    Put(node, L"NoteId", r->sNoteGuid);
    if (r->sReplyGuid.empty()) r->sReplyGuid = NewGuidText();
    Put(node, L"ReplyId", r->sReplyGuid);
    if (r->sCreateTime.empty()) r->sCreateTime = LocalTimeText();
    Put(node, L"CreateTime", r->sCreateTime);
    if (r->sLocalModifyTime.empty()) r->sLocalModifyTime = LocalTimeText();
    Put(node, L"LocalModifyTime", r->sLocalModifyTime);
    return 0;
}

int VunListToJson(const std::vector<std::shared_ptr<SVunInfo>>& vuns, WTree& root) {
    return ListToJson(vuns, L"VunList", root, VunToJson);
}

int LiterFolderListToJson(const std::vector<std::shared_ptr<SLiteratureFolder>>& folders, WTree& root) {
    return ListToJson(folders, L"FolderInfo", root, LiterFolderToJson);
}

int CategoryLiteraListToJson(const std::vector<std::shared_ptr<SCategoryLiteraInfo>>& links, WTree& root) {
    return ListToJson(links, L"categoryLiteraList", root, CategoryLiteraToJson);
}

int NoteLableListToJson(const std::vector<std::shared_ptr<SLabelInfo>>& labels, WTree& root) {
    return ListToJson(labels, L"LableNoteInfo", root, NoteLableToJson);
}

int LiteratureListToJson(const std::vector<std::shared_ptr<SLiteratureInfo>>& list, WTree& root) {
    return ListToJson(list, L"LiteratureList", root, LiteratureToJson);
}

int LiteraReadListToJson(const std::vector<std::shared_ptr<SLiteratureRelate>>& list, WTree& root) {
    return ListToJson(list, L"Literis_readInfo", root, LiteraReadToJson);
}

int NoteListToJson(const std::vector<std::shared_ptr<SNoteInfo>>& notes, WTree& root) {
    return ListToJson(notes, L"NoteInfo", root, NoteToJson);
}

int LiteratureContextToJson(const std::shared_ptr<SLiteratureInfo>& literature,
                            const std::shared_ptr<SLiteratureRelate>& relate,
                            const std::shared_ptr<SCategoryLiteraInfo>& link, WTree& root) {
    WTree a, b, c;
    LiteratureToJson(literature, a);
    LiteraReadToJson(relate, b);
    CategoryLiteraToJson(link, c);
    root.push_back(WTree::value_type(L"LiteraInfo", std::move(a)));
    root.push_back(WTree::value_type(L"LiteraReadInfo", std::move(b)));
    root.push_back(WTree::value_type(L"CategoryLitera", std::move(c)));
    return 0;
}

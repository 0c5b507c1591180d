#include "Code/PaperKit/LiteratureMerge.h"

#include <cwchar>
#include <iterator>

namespace paperkit {
namespace {

using R = SLiteratureInfo;
constexpr EMergeRule kFill = EMergeRule::kFillEmpty;

#define TEXT_FIELD(member, mask, bit, rule) {#member, mask, bit, &R::member, nullptr, rule}
#define NUMBER_FIELD(member, mask, bit, rule) {#member, mask, bit, nullptr, &R::member, rule}

const SRecordField kFields[] = {
    TEXT_FIELD(sDOI, 1, 0, kFill),
    TEXT_FIELD(sTitle, 1, 1, kFill),
    TEXT_FIELD(sAuthors, 1, 2, kFill),
    TEXT_FIELD(sSource, 1, 3, kFill),
    TEXT_FIELD(sStyle, 1, 4, EMergeRule::kAlways),
    TEXT_FIELD(sType, 1, 5, kFill),
    TEXT_FIELD(sPubTime, 1, 6, kFill),
    TEXT_FIELD(sKeyWord, 1, 7, kFill),
    TEXT_FIELD(sSummary, 1, 8, kFill),
    TEXT_FIELD(sPath, 1, 9, kFill),
    TEXT_FIELD(sLink, 1, 10, kFill),
    TEXT_FIELD(sYear, 1, 11, kFill),
    TEXT_FIELD(sPeriod, 1, 12, kFill),
    TEXT_FIELD(sPageCount, 1, 13, kFill),
    TEXT_FIELD(sPage, 1, 14, kFill),
    TEXT_FIELD(sReferenceNum, 1, 15, EMergeRule::kPositiveNumberText),
    TEXT_FIELD(sVolume, 1, 16, kFill),
    TEXT_FIELD(sCity, 1, 17, kFill),
    TEXT_FIELD(sDegree, 1, 18, kFill),
    TEXT_FIELD(sTeacher, 1, 19, kFill),
    TEXT_FIELD(sImportant, 1, 20, kFill),
    TEXT_FIELD(sMediaEn, 1, 21, kFill),
    TEXT_FIELD(sEPubLocate, 1, 22, kFill),
    TEXT_FIELD(sEPublisher, 1, 23, kFill),
    TEXT_FIELD(sETitle, 1, 24, kFill),
    TEXT_FIELD(sMedia, 1, 25, kFill),
    TEXT_FIELD(sISSN, 1, 26, kFill),
    TEXT_FIELD(sCountry, 1, 27, kFill),
    TEXT_FIELD(sVersions, 1, 28, kFill),
    NUMBER_FIELD(nDownloadNum, 1, 29, EMergeRule::kPositiveCount),
    TEXT_FIELD(sPrints, 2, 0, kFill),
    TEXT_FIELD(sPubLocate, 2, 1, kFill),
    TEXT_FIELD(sEAuthor, 2, 2, kFill),
    TEXT_FIELD(sCountryEn, 2, 3, kFill),
    TEXT_FIELD(sVersionEn, 2, 4, kFill),
    TEXT_FIELD(sMediaAddressEn, 2, 5, kFill),
    TEXT_FIELD(sDegreeType, 2, 6, kFill),
    TEXT_FIELD(sDepartment, 2, 7, kFill),
    TEXT_FIELD(sApplicationNum, 2, 8, kFill),
    TEXT_FIELD(sPublicationDate, 2, 9, kFill),
    TEXT_FIELD(sInternationalClassification, 2, 10, kFill),
    TEXT_FIELD(sDutyPersonEn, 2, 11, kFill),
    TEXT_FIELD(sModifiedDate, 2, 12, kFill),
    TEXT_FIELD(sPublisher, 2, 13, kFill),
    TEXT_FIELD(sAccessedTime, 2, 14, kFill),
    TEXT_FIELD(sLCID, 2, 15, kFill),
    TEXT_FIELD(sLiterGuid, 2, 16, kFill),
    TEXT_FIELD(sInternationalDOI, 2, 17, kFill),
    TEXT_FIELD(sFileName, 2, 18, kFill),
    TEXT_FIELD(sTableName, 2, 19, kFill),
    TEXT_FIELD(sVunGuid, 2, 20, kFill),
    TEXT_FIELD(sKnowledgeID, 2, 21, kFill),
    NUMBER_FIELD(nIsModify, 2, 22, EMergeRule::kNever),
    TEXT_FIELD(sSchool, 2, 23, kFill),
    TEXT_FIELD(sUserId, 2, 24, EMergeRule::kNever),
    TEXT_FIELD(sOdataCode, 2, 25, kFill),
    TEXT_FIELD(sLocalModifyTime, 2, 26, EMergeRule::kNever),
    TEXT_FIELD(sServerModifyTime, 2, 27, EMergeRule::kNever),
};

#undef TEXT_FIELD
#undef NUMBER_FIELD

std::wstring Bounded(const std::wstring& text) {
    return text.size() > kMaxMergedText ? text.substr(0, kMaxMergedText) : text;
}

}  // namespace

const SRecordField* RecordFields(size_t* count) {
    *count = std::size(kFields);
    return kFields;
}

const SRecordField* FindRecordField(const std::string& name) {
    for (const auto& f : kFields)
        if (name == f.name) return &f;
    return nullptr;
}

void MergeLiteratureRecord(const std::shared_ptr<SLiteratureInfo>& candidate,
                           const std::shared_ptr<SLiteratureInfo>& local) {
    if (!candidate || !local) return;
    local->nMask = 0;
    local->nMask2 = 0;
    for (const auto& f : kFields) {
        bool take = false;
        switch (f.rule) {
            case EMergeRule::kFillEmpty: take = ((*local).*f.text).empty(); break;
            case EMergeRule::kAlways: take = true; break;
            case EMergeRule::kPositiveNumberText:
                take = std::wcstol(((*candidate).*f.text).c_str(), nullptr, 10) > 0;
                break;
            case EMergeRule::kPositiveCount: take = (*candidate).*f.number > 0; break;
            case EMergeRule::kNever: break;
        }
        if (!take) continue;
        if (f.text) (*local).*f.text = Bounded((*candidate).*f.text);
        else (*local).*f.number = (*candidate).*f.number;
        const int32_t bit = static_cast<int32_t>(1u << f.bit);
        if (f.mask == 1) local->nMask |= bit;
        else local->nMask2 |= bit;
    }
}

}  // namespace paperkit

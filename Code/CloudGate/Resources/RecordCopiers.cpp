// Merging of a web candidate into a user's literature record.
#include "Code/CloudGate/Resources/RecordCopiers.h"

#include <cstdint>
#include <string>

#include "Code/CloudGate/Resources/AppRegistry.h"

namespace {

using StrField = std::wstring SLiteratureInfo::*;

struct Field {
    StrField member;
    int mask;  // 1 or 2
    int bit;
};

// The metadata fields that both copiers handle alike: "All" copies, "Empty" fills.
const Field kMetadata[] = {
    {&SLiteratureInfo::sDOI, 1, 0},
    {&SLiteratureInfo::sTitle, 1, 1},
    {&SLiteratureInfo::sAuthors, 1, 2},
    {&SLiteratureInfo::sSource, 1, 3},
    {&SLiteratureInfo::sType, 1, 5},
    {&SLiteratureInfo::sPubTime, 1, 6},
    {&SLiteratureInfo::sKeyWord, 1, 7},
    {&SLiteratureInfo::sSummary, 1, 8},
    {&SLiteratureInfo::sLink, 1, 10},
    {&SLiteratureInfo::sYear, 1, 11},
    {&SLiteratureInfo::sPeriod, 1, 12},
    {&SLiteratureInfo::sPageCount, 1, 13},
    {&SLiteratureInfo::sPage, 1, 14},
    {&SLiteratureInfo::sVolume, 1, 16},
    {&SLiteratureInfo::sCity, 1, 17},
    {&SLiteratureInfo::sDegree, 1, 18},
    {&SLiteratureInfo::sTeacher, 1, 19},
    {&SLiteratureInfo::sMediaEn, 1, 21},
    {&SLiteratureInfo::sEPubLocate, 1, 22},
    {&SLiteratureInfo::sEPublisher, 1, 23},
    {&SLiteratureInfo::sETitle, 1, 24},
    {&SLiteratureInfo::sMedia, 1, 25},
    {&SLiteratureInfo::sISSN, 1, 26},
    {&SLiteratureInfo::sCountry, 1, 27},
    {&SLiteratureInfo::sVersions, 1, 28},
    {&SLiteratureInfo::sPrints, 2, 0},
    {&SLiteratureInfo::sPubLocate, 2, 1},
    {&SLiteratureInfo::sEAuthor, 2, 2},
    {&SLiteratureInfo::sCountryEn, 2, 3},
    {&SLiteratureInfo::sVersionEn, 2, 4},
    {&SLiteratureInfo::sMediaAddressEn, 2, 5},
    {&SLiteratureInfo::sDegreeType, 2, 6},
    {&SLiteratureInfo::sDepartment, 2, 7},
    {&SLiteratureInfo::sApplicationNum, 2, 8},
    {&SLiteratureInfo::sPublicationDate, 2, 9},
    {&SLiteratureInfo::sInternationalClassification, 2, 10},
    {&SLiteratureInfo::sDutyPersonEn, 2, 11},
    {&SLiteratureInfo::sModifiedDate, 2, 12},
    {&SLiteratureInfo::sPublisher, 2, 13},
    {&SLiteratureInfo::sAccessedTime, 2, 14},
    {&SLiteratureInfo::sLCID, 2, 15},
    {&SLiteratureInfo::sLiterGuid, 2, 16},
    {&SLiteratureInfo::sInternationalDOI, 2, 17},
    {&SLiteratureInfo::sFileName, 2, 18},
    {&SLiteratureInfo::sTableName, 2, 19},
    {&SLiteratureInfo::sVunGuid, 2, 20},
    {&SLiteratureInfo::sKnowledgeID, 2, 21},
    {&SLiteratureInfo::sSchool, 2, 23},
    {&SLiteratureInfo::sOdataCode, 2, 25},
};

// The local fields: "All" copies them only when asked, "Empty" fills them.
const Field kLocal[] = {
    {&SLiteratureInfo::sPath, 1, 9},
    {&SLiteratureInfo::sImportant, 1, 20},
};

const Field kStyle = {&SLiteratureInfo::sStyle, 1, 4};
const Field kReferenceNum = {&SLiteratureInfo::sReferenceNum, 1, 15};
constexpr int kDownloadNumBit = 29;

void SetBit(SLiteratureInfo& r, int mask, int bit) {
    int32_t& m = mask == 1 ? r.nMask : r.nMask2;
    m = static_cast<int32_t>(static_cast<uint32_t>(m) | (1u << bit));
}

void Copy(const SLiteratureInfo& from, SLiteratureInfo& to, const Field& f) {
    to.*f.member = from.*f.member;
    SetBit(to, f.mask, f.bit);
}

void Fill(const SLiteratureInfo& from, SLiteratureInfo& to, const Field& f) {
    if (!(to.*f.member).empty()) return;
    to.*f.member = from.*f.member;
    SetBit(to, f.mask, f.bit);
}

}  // namespace

void UpdateAllLiteratureFields(const std::shared_ptr<SLiteratureInfo>& candidate,
                               const std::shared_ptr<SLiteratureInfo>& target, bool copyLocalFields) {
    if (!candidate || !target) return;
    const SLiteratureInfo& from = *candidate;
    SLiteratureInfo& to = *target;
    to.nMask = 0;
    to.nMask2 = 0;
    for (const auto& f : kMetadata) Copy(from, to, f);
    Copy(from, to, kStyle);
    Copy(from, to, kReferenceNum);
    if (copyLocalFields) {
        for (const auto& f : kLocal) Copy(from, to, f);
    }
}

void UpdateEmptyLiteratureFields(const std::shared_ptr<SLiteratureInfo>& candidate,
                                 const std::shared_ptr<SLiteratureInfo>& target) {
    if (!candidate || !target) return;
    const SLiteratureInfo& from = *candidate;
    SLiteratureInfo& to = *target;
    to.nMask = 0;
    to.nMask2 = 0;
    for (const auto& f : kMetadata) Fill(from, to, f);
    for (const auto& f : kLocal) Fill(from, to, f);
    // The candidate's literature type replaces the target's; a candidate without one leaves
    // the target's type as it is (taking its empty value would lose the type).
    if (!from.sStyle.empty()) Copy(from, to, kStyle);
    if (DecimalValue(from.sReferenceNum) > 0) Copy(from, to, kReferenceNum);
    if (from.nDownloadNum > 0) {
        to.nDownloadNum = from.nDownloadNum;
        SetBit(to, 1, kDownloadNumBit);
    }
}

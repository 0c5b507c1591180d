#pragma once
// The text members of SLiteratureInfo by their names ("sTitle", "sAuthors", ...), in
// declaration order, for tools that read and write records as named fields.

#include <string>

#include "Header/Records/LiteratureInfo.h"

struct SLiteratureInfoTextField {
    const char* name;
    std::wstring SLiteratureInfo::*member;
};

inline constexpr SLiteratureInfoTextField kLiteratureInfoTextFields[] = {
    {"sDOI", &SLiteratureInfo::sDOI},
    {"sTitle", &SLiteratureInfo::sTitle},
    {"sAuthors", &SLiteratureInfo::sAuthors},
    {"sSource", &SLiteratureInfo::sSource},
    {"sStyle", &SLiteratureInfo::sStyle},
    {"sType", &SLiteratureInfo::sType},
    {"sPubTime", &SLiteratureInfo::sPubTime},
    {"sKeyWord", &SLiteratureInfo::sKeyWord},
    {"sSummary", &SLiteratureInfo::sSummary},
    {"sPath", &SLiteratureInfo::sPath},
    {"sLink", &SLiteratureInfo::sLink},
    {"sYear", &SLiteratureInfo::sYear},
    {"sPeriod", &SLiteratureInfo::sPeriod},
    {"sPageCount", &SLiteratureInfo::sPageCount},
    {"sPage", &SLiteratureInfo::sPage},
    {"sReferenceNum", &SLiteratureInfo::sReferenceNum},
    {"sVolume", &SLiteratureInfo::sVolume},
    {"sCity", &SLiteratureInfo::sCity},
    {"sDegree", &SLiteratureInfo::sDegree},
    {"sTeacher", &SLiteratureInfo::sTeacher},
    {"sImportant", &SLiteratureInfo::sImportant},
    {"sMediaEn", &SLiteratureInfo::sMediaEn},
    {"sEPubLocate", &SLiteratureInfo::sEPubLocate},
    {"sEPublisher", &SLiteratureInfo::sEPublisher},
    {"sETitle", &SLiteratureInfo::sETitle},
    {"sMedia", &SLiteratureInfo::sMedia},
    {"sISSN", &SLiteratureInfo::sISSN},
    {"sCountry", &SLiteratureInfo::sCountry},
    {"sVersions", &SLiteratureInfo::sVersions},
    {"sPrints", &SLiteratureInfo::sPrints},
    {"sPubLocate", &SLiteratureInfo::sPubLocate},
    {"sEAuthor", &SLiteratureInfo::sEAuthor},
    {"sCountryEn", &SLiteratureInfo::sCountryEn},
    {"sVersionEn", &SLiteratureInfo::sVersionEn},
    {"sMediaAddressEn", &SLiteratureInfo::sMediaAddressEn},
    {"sDegreeType", &SLiteratureInfo::sDegreeType},
    {"sDepartment", &SLiteratureInfo::sDepartment},
    {"sApplicationNum", &SLiteratureInfo::sApplicationNum},
    {"sPublicationDate", &SLiteratureInfo::sPublicationDate},
    {"sInternationalClassification", &SLiteratureInfo::sInternationalClassification},
    {"sDutyPersonEn", &SLiteratureInfo::sDutyPersonEn},
    {"sModifiedDate", &SLiteratureInfo::sModifiedDate},
    {"sPublisher", &SLiteratureInfo::sPublisher},
    {"sAccessedTime", &SLiteratureInfo::sAccessedTime},
    {"sLCID", &SLiteratureInfo::sLCID},
    {"sLiterGuid", &SLiteratureInfo::sLiterGuid},
    {"sInternationalDOI", &SLiteratureInfo::sInternationalDOI},
    {"sFileName", &SLiteratureInfo::sFileName},
    {"sTableName", &SLiteratureInfo::sTableName},
    {"sVunGuid", &SLiteratureInfo::sVunGuid},
    {"sKnowledgeID", &SLiteratureInfo::sKnowledgeID},
    {"sSchool", &SLiteratureInfo::sSchool},
    {"sUserId", &SLiteratureInfo::sUserId},
    {"sOdataCode", &SLiteratureInfo::sOdataCode},
    {"sServerModifyTime", &SLiteratureInfo::sServerModifyTime},
    {"sLocalModifyTime", &SLiteratureInfo::sLocalModifyTime},
};

// The member of that name, null when there is none.
inline std::wstring SLiteratureInfo::*FindLiteratureInfoTextField(const std::string& name) {
    for (const auto& f : kLiteratureInfoTextFields)
        if (name == f.name) return f.member;
    return nullptr;
}

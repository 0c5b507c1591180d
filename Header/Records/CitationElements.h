#pragma once
// The record elements of the citation XML that word-processor documents carry (one `Literal`
// per cited record), in their order, each with the field of the literature record it holds:
// the add-in writes and reads its citation fields with them, and tools that make records for
// the add-in's tests take records in these names.

#include <string>

#include "Header/Records/LiteratureInfo.h"

struct SCitationElement {
    const char* name;
    std::wstring SLiteratureInfo::*member;
};

inline constexpr SCitationElement kCitationElements[] = {
    {"DOI", &SLiteratureInfo::sDOI},
    {"Title", &SLiteratureInfo::sTitle},
    {"Authors", &SLiteratureInfo::sAuthors},
    {"Style", &SLiteratureInfo::sStyle},
    {"Media", &SLiteratureInfo::sMedia},
    {"Type", &SLiteratureInfo::sType},
    {"PrintDate", &SLiteratureInfo::sPubTime},
    {"Place", &SLiteratureInfo::sPubLocate},
    {"Press", &SLiteratureInfo::sPublisher},
    {"Year", &SLiteratureInfo::sYear},
    {"Volume", &SLiteratureInfo::sVolume},
    {"Issue", &SLiteratureInfo::sPeriod},
    {"PageScope", &SLiteratureInfo::sPage},
    {"Country", &SLiteratureInfo::sCountry},
    {"Version", &SLiteratureInfo::sVersions},
    {"ISSN", &SLiteratureInfo::sISSN},
    {"Prints", &SLiteratureInfo::sPrints},
    {"Url", &SLiteratureInfo::sLink},
    {"AuthorEnglish", &SLiteratureInfo::sEAuthor},
    {"ConferenceForeignTitle", &SLiteratureInfo::sETitle},
    {"PublisherAddressEn", &SLiteratureInfo::sEPubLocate},
    {"PublisherEn", &SLiteratureInfo::sEPublisher},
    {"CountryEn", &SLiteratureInfo::sCountryEn},
    {"VersionEn", &SLiteratureInfo::sVersionEn},
    {"KeyWord", &SLiteratureInfo::sKeyWord},
    {"School", &SLiteratureInfo::sSchool},
    {"Degree", &SLiteratureInfo::sDegree},
    {"DutyPerson", &SLiteratureInfo::sTeacher},
    {"Language", &SLiteratureInfo::sLCID},
    {"ModifiedDate", &SLiteratureInfo::sModifiedDate},
    {"MediaEn", &SLiteratureInfo::sMediaEn},
    {"MediaAddressEn", &SLiteratureInfo::sMediaAddressEn},
    {"DegreeType", &SLiteratureInfo::sDegreeType},
    {"Department", &SLiteratureInfo::sDepartment},
    {"City", &SLiteratureInfo::sCity},
    {"ApplicationNum", &SLiteratureInfo::sApplicationNum},
    {"PublicationDate", &SLiteratureInfo::sPublicationDate},
    {"InternationalClassification", &SLiteratureInfo::sInternationalClassification},
    {"DutyPersonEn", &SLiteratureInfo::sDutyPersonEn},
    {"PageCount", &SLiteratureInfo::sPageCount},
    {"AccessedDate", &SLiteratureInfo::sAccessedTime},
};

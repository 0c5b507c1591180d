// A literature record as the formatter's field map.

#include "Header/CiteForge/StyleFields.h"

#include <cwchar>

namespace citeforge {

// wcstol skips leading blanks and stops at the first character that is no digit, so "5" and " 5x"
// both give "journal". An empty or non-numeric code reads as 0 and, like 7 or anything above 11,
// falls to "general".
std::wstring StyleTypeKey(const std::wstring& typeCode) {
    switch (std::wcstol(typeCode.c_str(), nullptr, 10)) {
    case 1: return L"book";
    case 2: return L"collection";
    case 3: return L"degree";
    case 4: return L"conference";
    case 5: return L"journal";
    case 6: return L"eBulletin";
    case 8: return L"standard";
    case 9: return L"newspaper";
    case 10: return L"report";
    case 11: return L"patent";
    default: return L"general";
    }
}

// Assigns one entry per key, overwriting what the map held under it; the map is not cleared first,
// so entries under other keys remain. Empty members are stored as empty texts rather than left
// out.
void LiteratureToStyleFields(const SLiteratureInfo& r, LiteralFieldMap& f) {
    f[L"DOI"] = r.sDOI;
    f[L"Title"] = r.sTitle;
    f[L"Authors"] = r.sAuthors;
    f[L"Press"] = r.sPublisher;
    // The one value that is translated: the record holds a numeric code, the map the word for it.
    // The other values are taken over unchanged.
    f[L"Type"] = StyleTypeKey(r.sStyle);
    f[L"PrintDate"] = r.sPubTime;
    f[L"Url"] = r.sLink;
    f[L"Year"] = r.sYear;
    f[L"Issue"] = r.sPeriod;
    f[L"PageScope"] = r.sPage;
    f[L"Volume"] = r.sVolume;
    f[L"City"] = r.sCity;
    f[L"School"] = r.sSchool;
    f[L"Degree"] = r.sDegree;
    f[L"DutyPerson"] = r.sTeacher;
    f[L"MediaEn"] = r.sMediaEn;
    f[L"PublisherAddressEn"] = r.sEPubLocate;
    f[L"PublisherEn"] = r.sEPublisher;
    // The foreign title goes under the conference key whatever the record's type is.
    f[L"ConferenceForeignTitle"] = r.sETitle;
    f[L"Media"] = r.sMedia;
    f[L"ISSN"] = r.sISSN;
    f[L"Country"] = r.sCountry;
    f[L"Version"] = r.sVersions;
    f[L"Prints"] = r.sPrints;
    f[L"Place"] = r.sPubLocate;
    f[L"AuthorEnglish"] = r.sEAuthor;
    f[L"CountryEn"] = r.sCountryEn;
    f[L"VersionEn"] = r.sVersionEn;
    f[L"MediaAddressEn"] = r.sMediaAddressEn;
    f[L"DegreeType"] = r.sDegreeType;
    f[L"Department"] = r.sDepartment;
    f[L"ApplicationNum"] = r.sApplicationNum;
    f[L"PublicationDate"] = r.sPublicationDate;
    f[L"InternationalClassification"] = r.sInternationalClassification;
    f[L"DutyPersonEn"] = r.sDutyPersonEn;
    f[L"ModifiedDate"] = r.sModifiedDate;
    f[L"AccessedDate"] = r.sAccessedTime;
    f[L"Language"] = r.sLCID;
}

}  // namespace citeforge

#pragma once
// The literature record shared by every process, and its search extension. Codecs are in
// Common/Stream/RecordCodec.h.
//
// Members are declared in their historical order; the wire order differs (see
// WriteLiteratureInfo): version, the two masks, sVunGuid, sLiterGuid, sUserId, then the fields
// of nMask bits 0 to 29 ascending (bit 29 is nDownloadNum), then those of nMask2 bits 0 to 27
// ascending (bit 26 sLocalModifyTime before bit 27 sServerModifyTime). nMask2 bits 16, 20 and
// 24 are the places of the three always-present strings and carry no field.

#include <cstdint>
#include <string>

struct SLiteratureInfo {
    int32_t nVersion = 1;
    int32_t nMask = -1;   // every field present
    int32_t nMask2 = -1;
    std::wstring sDOI;             // nMask bit 0
    std::wstring sTitle;           // 1
    std::wstring sAuthors;         // 2
    std::wstring sSource;          // 3
    std::wstring sStyle;           // 4
    std::wstring sType;            // 5
    std::wstring sPubTime;         // 6
    std::wstring sKeyWord;         // 7
    std::wstring sSummary;         // 8
    std::wstring sPath;            // 9
    std::wstring sLink;            // 10
    std::wstring sYear;            // 11
    std::wstring sPeriod;          // 12
    std::wstring sPageCount;       // 13
    std::wstring sPage;            // 14
    std::wstring sReferenceNum;    // 15
    std::wstring sVolume;          // 16
    std::wstring sCity;            // 17
    std::wstring sDegree;          // 18
    std::wstring sTeacher;         // 19
    std::wstring sImportant;       // 20
    std::wstring sMediaEn;         // 21
    std::wstring sEPubLocate;      // 22
    std::wstring sEPublisher;      // 23
    std::wstring sETitle;          // 24
    std::wstring sMedia;           // 25
    std::wstring sISSN;            // 26
    std::wstring sCountry;         // 27
    std::wstring sVersions;        // 28
    std::wstring sPrints;                       // nMask2 bit 0
    std::wstring sPubLocate;                    // 1
    std::wstring sEAuthor;                      // 2
    std::wstring sCountryEn;                    // 3
    std::wstring sVersionEn;                    // 4
    std::wstring sMediaAddressEn;               // 5
    std::wstring sDegreeType;                   // 6
    std::wstring sDepartment;                   // 7
    std::wstring sApplicationNum;               // 8
    std::wstring sPublicationDate;              // 9
    std::wstring sInternationalClassification;  // 10
    std::wstring sDutyPersonEn;                 // 11
    std::wstring sModifiedDate;                 // 12
    std::wstring sPublisher;                    // 13
    std::wstring sAccessedTime;                 // 14
    std::wstring sLCID;                         // 15
    std::wstring sLiterGuid;                    // always (second on the wire)
    std::wstring sInternationalDOI;             // 17
    std::wstring sFileName;                     // 18
    std::wstring sTableName;                    // 19
    std::wstring sVunGuid;                      // always (first on the wire)
    std::wstring sKnowledgeID;                  // 21
    int32_t nIsModify = 0;                      // 22
    std::wstring sSchool;                       // 23
    std::wstring sUserId;                       // always (third on the wire)
    std::wstring sOdataCode;                    // 25
    std::wstring sServerModifyTime;             // 27
    std::wstring sLocalModifyTime;              // 26
    int32_t nDownloadNum = 0;                   // nMask bit 29

    // Port 7991 only (Common/Stream/WebRecords.h): a third mask after nMask2, then after the
    // fields above, by nMask3 bit: 0 to 9 the strings sWebField63 to sWebField72, 10 to 14 the
    // integers nWebField73 to nWebField77, 15 to 27 the strings sWebField78 to sWebField90
    // (the numbers are the wire positions).
    int32_t nMask3 = -1;
    std::wstring sWebField63, sWebField64, sWebField65, sWebField66, sWebField67;
    std::wstring sWebField68, sWebField69, sWebField70, sWebField71, sWebField72;
    int32_t nWebField73 = 3;
    int32_t nWebField74 = 0;
    int32_t nWebField75 = 0;
    int32_t nWebField76 = 0;
    int32_t nWebField77 = 0;
    std::wstring sWebField78, sWebField79, sWebField80, sWebField81, sWebField82;
    std::wstring sWebField83, sWebField84, sWebField85, sWebField86, sWebField87;
    std::wstring sWebField88, sWebField89, sWebField90;

    bool operator==(const SLiteratureInfo&) const = default;
};

// A record found by a search across units; its five strings always follow the base record.
struct SLiteratureInfoEx : SLiteratureInfo {
    std::wstring sHitVunGuid;
    std::wstring sVunName;
    std::wstring sCategoryGuid;
    std::wstring sReadingProgress;
    std::wstring sLastReadTime;

    bool operator==(const SLiteratureInfoEx&) const = default;
};

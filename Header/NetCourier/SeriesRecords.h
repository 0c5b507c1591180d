#pragma once
// Records that only the second series of INetCourier commands carries (no presence masks).
// Codecs: Code/NetCourier/SeriesCodecs.h.

#include <cstdint>
#include <string>

// A label of the series. Wire: nVersion, sText1 to sText8, nValue4, nValue1, nValue2,
// nValue3; a reader stops after a version other than 1.
struct SWqLabelInfo {
    int32_t nVersion = 1;
    std::wstring sText1, sText2, sText3, sText4, sText5, sText6, sText7, sText8;
    int32_t nValue1 = 0;
    int32_t nValue2 = 0;
    int32_t nValue3 = 0;
    int32_t nValue4 = 2;

    bool operator==(const SWqLabelInfo&) const = default;
};

// A label relation of the series. Wire: every field in member order; a reader stops after a
// version other than 1.
struct SLabelRelation {
    int32_t nVersion = 1;
    std::wstring sText1, sText2, sText3, sText4, sText5, sText6;
    int32_t nValue1 = 0;
    int32_t nValue2 = 0;
    int32_t nValue3 = 0;

    bool operator==(const SLabelRelation&) const = default;
};

// A literature extra. Wire: nVersion, sText1, sText2, sText7, sText5, sText6, sText4, sText3,
// read whatever the version.
struct SLiterExtra {
    int32_t nVersion = 1;
    std::wstring sText1, sText2, sText3, sText4, sText5, sText6, sText7;

    bool operator==(const SLiterExtra&) const = default;
};

// Data-upgrade information. Wire: sText1, nValue, sText2, sText3, sText4.
struct SDataUpgradeInfo {
    int32_t nValue = 0;
    std::wstring sText1, sText2, sText3, sText4;

    bool operator==(const SDataUpgradeInfo&) const = default;
};

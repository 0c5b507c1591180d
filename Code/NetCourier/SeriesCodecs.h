#pragma once
// Codecs of the second-series records (Header/NetCourier/SeriesRecords.h) as ReadRecordWeb
// and WriteRecordWeb overloads, so that the vector codecs of WebRecords.h take them too.

#include "Common/Stream/CMsgBuffer.h"
#include "Header/NetCourier/SeriesRecords.h"

inline CMsgBuffer& ReadRecordWeb(CMsgBuffer& b, SWqLabelInfo& r) {
    b.ReadInt32(r.nVersion);
    if (r.nVersion != 1) return b;
    for (std::wstring* s : {&r.sText1, &r.sText2, &r.sText3, &r.sText4, &r.sText5, &r.sText6, &r.sText7, &r.sText8})
        b.ReadString(*s);
    return b.ReadInt32(r.nValue4).ReadInt32(r.nValue1).ReadInt32(r.nValue2).ReadInt32(r.nValue3);
}
inline CMsgBuffer& WriteRecordWeb(CMsgBuffer& b, const SWqLabelInfo& r) {
    b.WriteInt32(r.nVersion);
    for (const std::wstring* s : {&r.sText1, &r.sText2, &r.sText3, &r.sText4, &r.sText5, &r.sText6, &r.sText7, &r.sText8})
        b.WriteString(*s);
    return b.WriteInt32(r.nValue4).WriteInt32(r.nValue1).WriteInt32(r.nValue2).WriteInt32(r.nValue3);
}

inline CMsgBuffer& ReadRecordWeb(CMsgBuffer& b, SLabelRelation& r) {
    b.ReadInt32(r.nVersion);
    if (r.nVersion != 1) return b;
    for (std::wstring* s : {&r.sText1, &r.sText2, &r.sText3, &r.sText4, &r.sText5, &r.sText6}) b.ReadString(*s);
    return b.ReadInt32(r.nValue1).ReadInt32(r.nValue2).ReadInt32(r.nValue3);
}
inline CMsgBuffer& WriteRecordWeb(CMsgBuffer& b, const SLabelRelation& r) {
    b.WriteInt32(r.nVersion);
    for (const std::wstring* s : {&r.sText1, &r.sText2, &r.sText3, &r.sText4, &r.sText5, &r.sText6}) b.WriteString(*s);
    return b.WriteInt32(r.nValue1).WriteInt32(r.nValue2).WriteInt32(r.nValue3);
}

inline CMsgBuffer& ReadRecordWeb(CMsgBuffer& b, SLiterExtra& r) {
    b.ReadInt32(r.nVersion);
    for (std::wstring* s : {&r.sText1, &r.sText2, &r.sText7, &r.sText5, &r.sText6, &r.sText4, &r.sText3})
        b.ReadString(*s);
    return b;
}
inline CMsgBuffer& WriteRecordWeb(CMsgBuffer& b, const SLiterExtra& r) {
    b.WriteInt32(r.nVersion);
    for (const std::wstring* s : {&r.sText1, &r.sText2, &r.sText7, &r.sText5, &r.sText6, &r.sText4, &r.sText3})
        b.WriteString(*s);
    return b;
}

inline CMsgBuffer& ReadRecordWeb(CMsgBuffer& b, SDataUpgradeInfo& r) {
    return b.ReadString(r.sText1).ReadInt32(r.nValue).ReadString(r.sText2).ReadString(r.sText3).ReadString(r.sText4);
}
inline CMsgBuffer& WriteRecordWeb(CMsgBuffer& b, const SDataUpgradeInfo& r) {
    return b.WriteString(r.sText1).WriteInt32(r.nValue).WriteString(r.sText2).WriteString(r.sText3).WriteString(r.sText4);
}

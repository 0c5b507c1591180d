// Automation values, GUID texts and connection points.

#include <gtest/gtest.h>

#include "Platform/Com/Dispatch.h"
#include "Platform/Com/DispatchWithoutTypeInfo.h"

namespace {

TEST(Dispatch, GuidTextsRoundTripAndBadOnesAreRefused) {
    CLSID id{};
    ASSERT_EQ(CLSIDFromString(L"{78e87acb-656e-4257-961d-3fadbe77a626}", &id), S_OK);
    EXPECT_EQ(id.Data1, 0x78e87acbu);
    EXPECT_EQ(id.Data2, 0x656e);
    EXPECT_EQ(id.Data4[7], 0x26);
    wchar_t text[39];
    ASSERT_EQ(StringFromGUID2(id, text, 39), 39);
    EXPECT_STREQ(text, L"{78E87ACB-656E-4257-961D-3FADBE77A626}");
    CLSID back{};
    ASSERT_EQ(CLSIDFromString(text, &back), S_OK);
    EXPECT_TRUE(IsEqualGUID(id, back));
    for (const wchar_t* bad : {L"", L"78e87acb-656e-4257-961d-3fadbe77a626", L"{78e87acb-656e-4257-961d-3fadbe77a62}",
                               L"{78e87acb-656e-4257-961d-3fadbe77a626}x", L"{78e87acb_656e-4257-961d-3fadbe77a626}",
                               L"{g8e87acb-656e-4257-961d-3fadbe77a626}"})
        EXPECT_EQ(CLSIDFromString(bad, &back), CO_E_CLASSSTRING);
    EXPECT_EQ(StringFromGUID2(id, text, 38), 0);
    EXPECT_EQ(CLSIDFromProgID(L"No.Such", &back), CO_E_CLASSSTRING);
    vemo::platform::com::RegisterProgId(L"Vemo.Test", id);
    ASSERT_EQ(CLSIDFromProgID(L"vemo.TEST", &back), S_OK);
    EXPECT_TRUE(IsEqualGUID(id, back));
}

TEST(Dispatch, NewGuidsAreVersionFourAndDiffer) {
    GUID a{}, b{};
    ASSERT_EQ(CoCreateGuid(&a), S_OK);
    ASSERT_EQ(CoCreateGuid(&b), S_OK);
    EXPECT_FALSE(IsEqualGUID(a, b));
    EXPECT_EQ(a.Data3 >> 12, 4);
    EXPECT_EQ(a.Data4[0] & 0xC0, 0x80);
    EXPECT_EQ(CoCreateGuid(nullptr), E_POINTER);
}

TEST(Dispatch, VariantsOwnTheirTextsAndArgumentsReadThroughReferences) {
    VARIANT a, b;
    VariantInit(&a);
    VariantInit(&b);
    a.vt = VT_BSTR;
    a.bstrVal = SysAllocString(L"路径");
    ASSERT_EQ(VariantCopy(&b, &a), S_OK);
    EXPECT_NE(a.bstrVal, b.bstrVal);
    VariantClear(&a);
    std::wstring text;
    ASSERT_TRUE(vemo::platform::com::ArgText(b, &text));
    EXPECT_EQ(text, L"路径");
    VariantClear(&b);
    EXPECT_EQ(b.vt, VT_EMPTY);

    LONG target = 0;
    VARIANT out;
    VariantInit(&out);
    out.vt = VT_BYREF | VT_I4;
    out.plVal = &target;
    ASSERT_TRUE(vemo::platform::com::SetOutInt(out, 59528));
    EXPECT_EQ(target, 59528);
    LONG read = 0;
    ASSERT_TRUE(vemo::platform::com::ArgInt(out, &read));
    EXPECT_EQ(read, 59528);
    VARIANT f;
    VariantInit(&f);
    f.vt = VT_R4;
    f.fltVal = 1.5f;
    double d = 0;
    ASSERT_TRUE(vemo::platform::com::ArgDouble(f, &d));
    EXPECT_DOUBLE_EQ(d, 1.5);
    EXPECT_FALSE(vemo::platform::com::ArgText(f, &text));
    VARIANT nested;
    VariantInit(&nested);
    nested.vt = VT_BYREF | VT_VARIANT;
    nested.pvarVal = &f;
    ASSERT_TRUE(vemo::platform::com::ArgDouble(nested, &d));
    VARIANT null;
    VariantInit(&null);
    null.vt = VT_BYREF | VT_I4;
    null.plVal = nullptr;
    EXPECT_FALSE(vemo::platform::com::ArgInt(null, &read));
}

// Members are found by name without regard to case, in table order, in tables of char and of
// wchar_t names; a name that is only a part of a member's, or longer, is unknown. (How letters
// beyond ASCII fold is the locale's: the names here differ only in ASCII letters.)
TEST(Dispatch, MembersAreFoundByNameWithoutRegardToCase) {
    struct Narrow {
        const char* name;
        DISPID id;
    };
    struct Wide {
        const wchar_t* name;
        DISPID id;
    };
    const Narrow narrow[] = {{"Item", 1}, {"Items", 2}, {"NameFarEast", 3}, {"Name", 4}, {"x_1", 5}};
    const Wide wide[] = {{L"Stra\u00dfe", 6}, {L"\u00c4rger", 7}, {L"Count", 8}};
    const struct {
        const wchar_t* asked;
        DISPID id;
    } cases[] = {{L"Item", 1},  {L"ITEM", 1},   {L"iTeMs", 2},  {L"Ite", DISPID_UNKNOWN}, {L"Itemss", DISPID_UNKNOWN},
                 {L"name", 4},  {L"NAMEFAREAST", 3}, {L"X_1", 5}, {L"x-1", DISPID_UNKNOWN},   {L"", DISPID_UNKNOWN},
                 {L"STRA\u00dfE", 6}, {L"\u00c4RGER", 7}, {L"count", 8},   {L"Coun", DISPID_UNKNOWN}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.asked)));
        LPOLESTR names[1] = {const_cast<LPOLESTR>(c.asked)};
        DISPID id = 0;
        const HRESULT expected = c.id == DISPID_UNKNOWN ? DISP_E_UNKNOWNNAME : S_OK;
        if (c.id <= 5 || c.id == DISPID_UNKNOWN) {
            EXPECT_EQ(vemo::platform::com::IdsOfNamesIgnoringCase(narrow, names, 1, &id), expected);
            if (c.id <= 5) EXPECT_EQ(id, c.id);
        }
        if (c.id >= 6 || c.id == DISPID_UNKNOWN) {
            EXPECT_EQ(vemo::platform::com::IdsOfNamesIgnoringCase(wide, names, 1, &id), expected);
            if (c.id >= 6) EXPECT_EQ(id, c.id);
        }
    }
}

}  // namespace

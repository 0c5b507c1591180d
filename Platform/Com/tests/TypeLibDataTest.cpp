// The type library's text and its resource form: what the compiler refuses (with the line),
// and a description written and read back whole, never from a cut or changed copy.
#include <gtest/gtest.h>

#include "Platform/Com/TypeLibData.h"

namespace tlb = vemo::platform::com::tlb;

namespace {

const wchar_t kIdl[] = LR"([uuid(8DAE9B2A-33A6-416A-9521-2001B53812A2), version(1.2), lcid(1033), helpstring("Lib 1.2")]
library Lib
{
    importlib("stdole2.tlb");
    [object, uuid(5977E388-042F-4CC1-A8CE-073CBF03AE45), dual, oleautomation, helpstring("ICallback")]
    interface ICallback : IDispatch
    {
        [id(51), helpstring("m1")] HRESULT OnButtonClicked([in] IDispatch* pRibbonControl);
        [id(52)] HRESULT OnGetImage([in] BSTR strValue, [out, retval] IPictureDisp** ppdispImage);
        [id(2), propget] HRESULT Name([out, retval] BSTR* value);
        [id(2), propput] HRESULT Name([in] BSTR value);
        [id(54)] HRESULT InsertReferences([in] BSTR bsRefsXML, [out, retval] VARIANT_BOOL* pRet);
    };
    [uuid(DCCF9437-21DF-4207-A467-8D8C1B5ADD83), helpstring("Connect Class")]
    coclass Connect { [default] interface ICallback; };
};
)";

TEST(TypeLibData, TheTextCompilesAndTheResourceReadsBackWhole) {
    tlb::TypeLibrary lib;
    std::wstring error;
    ASSERT_TRUE(tlb::ParseIdl(kIdl, lib, &error)) << std::string(error.begin(), error.end());
    EXPECT_EQ(lib.name, L"Lib");
    EXPECT_EQ(lib.major, 1);
    EXPECT_EQ(lib.minor, 2);
    EXPECT_EQ(lib.lcid, 1033u);
    ASSERT_EQ(lib.types.size(), 2u);
    const tlb::TypeInfoData& face = lib.types[0];
    EXPECT_EQ(face.flags & (tlb::kDual | tlb::kOleAutomation), tlb::kDual | tlb::kOleAutomation);
    ASSERT_EQ(face.functions.size(), 5u);
    EXPECT_EQ(face.functions[4].id, 54);
    EXPECT_EQ(face.functions[4].vtableIndex, 4);
    EXPECT_EQ(face.functions[2].invokeKind, tlb::kPropertyGet);
    EXPECT_EQ(face.functions[3].invokeKind, tlb::kPropertyPut);
    EXPECT_EQ(face.functions[1].params[1].type.vt, VT_DISPATCH);
    EXPECT_EQ(face.functions[1].params[1].type.pointers, 1);
    EXPECT_EQ(face.functions[1].params[1].flags, tlb::kOut | tlb::kRetval);
    EXPECT_EQ(lib.types[1].kind, tlb::kCoclass);
    EXPECT_EQ(lib.types[1].implemented[0].flags, tlb::kImplDefault);

    const auto bytes = tlb::Write(lib);
    tlb::TypeLibrary back;
    ASSERT_TRUE(tlb::Read(bytes.data(), bytes.size(), back));
    EXPECT_EQ(tlb::Write(back), bytes);
    // Every cut and every changed byte is found.
    for (size_t n = 0; n < bytes.size(); ++n) EXPECT_FALSE(tlb::Read(bytes.data(), n, back)) << n;
    for (size_t i = 0; i < bytes.size(); ++i) {
        auto changed = bytes;
        changed[i] ^= 0x20;
        EXPECT_FALSE(tlb::Read(changed.data(), changed.size(), back)) << i;
    }
}

TEST(TypeLibData, TextsThatDoNotCompileSayWhereAndWhy) {
    const struct {
        const wchar_t* text;
        const wchar_t* error;
    } cases[] = {
        {L"", L"line 1: no library"},
        {L"library L {};", L"line 1: the library has no uuid"},
        {L"[uuid(nope)] library L {};", L"line 1: \"nope\" is not a GUID"},
        {L"[uuid(8DAE9B2A-33A6-416A-9521-2001B53812A2)]\nlibrary L {\n  interface I : IDispatch {};\n};",
         L"line 3: \"I\" has no uuid"},
        {L"[uuid(8DAE9B2A-33A6-416A-9521-2001B53812A2)] library L {\n[uuid(5977E388-042F-4CC1-A8CE-073CBF03AE45)] "
         L"interface I : IDispatch {\n HRESULT M();\n};};",
         L"line 3: a method without id"},
        {L"[uuid(8DAE9B2A-33A6-416A-9521-2001B53812A2)] library L {\n[uuid(5977E388-042F-4CC1-A8CE-073CBF03AE45)] "
         L"interface I : IDispatch {\n [id(1)] long M();\n};};",
         L"line 3: an interface method returns HRESULT"},
        {L"[uuid(8DAE9B2A-33A6-416A-9521-2001B53812A2)] library L {\n[uuid(5977E388-042F-4CC1-A8CE-073CBF03AE45)] "
         L"interface I : IDispatch {\n [id(1)] HRESULT M([out] long n);\n};};",
         L"line 3: out parameter \"n\" is no pointer"},
        {L"[uuid(8DAE9B2A-33A6-416A-9521-2001B53812A2)] library L {\n[uuid(5977E388-042F-4CC1-A8CE-073CBF03AE45)] "
         L"interface I : IDispatch {\n [id(1)] HRESULT M([in] SAFEARRAY n);\n};};",
         L"line 3: \"SAFEARRAY\" is not a type of ours"},
        {L"[uuid(8DAE9B2A-33A6-416A-9521-2001B53812A2)] library L {\n[uuid(5977E388-042F-4CC1-A8CE-073CBF03AE45)] "
         L"interface I : IDispatch {\n [id(1)] HRESULT M();\n [id(1)] HRESULT N();\n};};",
         L"line 4: two methods with id 1"},
        {L"[uuid(8DAE9B2A-33A6-416A-9521-2001B53812A2), shiny] library L {};", L"line 1: unknown library attribute \"shiny\""},
        {L"[uuid(8DAE9B2A-33A6-416A-9521-2001B53812A2)] library L {\n  struct S {};\n};",
         L"line 2: \"struct\" is not known in a library"},
    };
    for (const auto& c : cases) {
        tlb::TypeLibrary lib;
        std::wstring error;
        EXPECT_FALSE(tlb::ParseIdl(c.text, lib, &error)) << std::wstring(c.error).size();
        EXPECT_EQ(error, c.error);
    }
}

}  // namespace

// The record copiers and the product's registry settings (on the registry of the test's own
// root, written to its hive file and read back).
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Code/CloudGate/Resources/AppRegistry.h"
#include "Code/CloudGate/Resources/RecordCopiers.h"

namespace {

using Rec = std::shared_ptr<SLiteratureInfo>;

bool Bit(const SLiteratureInfo& r, int mask, int bit) {
    uint32_t m = static_cast<uint32_t>(mask == 1 ? r.nMask : r.nMask2);
    return ((m >> bit) & 1u) != 0;
}

struct FieldCase {
    const char* name;
    std::wstring SLiteratureInfo::*member;
    int mask;
    int bit;
    // What each copier does: 'c' copy (also an empty value), 'f' fill an empty target only,
    // 'n' never, 'l' copy only with the local-fields flag (All), 's' copy a non-empty value.
    char all;
    char empty;
};

const FieldCase kFields[] = {
    {"sDOI", &SLiteratureInfo::sDOI, 1, 0, 'c', 'f'},
    {"sTitle", &SLiteratureInfo::sTitle, 1, 1, 'c', 'f'},
    {"sStyle", &SLiteratureInfo::sStyle, 1, 4, 'c', 's'},
    {"sKeyWord", &SLiteratureInfo::sKeyWord, 1, 7, 'c', 'f'},
    {"sPath", &SLiteratureInfo::sPath, 1, 9, 'l', 'f'},
    {"sImportant", &SLiteratureInfo::sImportant, 1, 20, 'l', 'f'},
    {"sVersions", &SLiteratureInfo::sVersions, 1, 28, 'c', 'f'},
    {"sPrints", &SLiteratureInfo::sPrints, 2, 0, 'c', 'f'},
    {"sLCID", &SLiteratureInfo::sLCID, 2, 15, 'c', 'f'},
    {"sLiterGuid", &SLiteratureInfo::sLiterGuid, 2, 16, 'c', 'f'},
    {"sTableName", &SLiteratureInfo::sTableName, 2, 19, 'c', 'f'},
    {"sVunGuid", &SLiteratureInfo::sVunGuid, 2, 20, 'c', 'f'},
    {"sKnowledgeID", &SLiteratureInfo::sKnowledgeID, 2, 21, 'c', 'f'},
    {"sSchool", &SLiteratureInfo::sSchool, 2, 23, 'c', 'f'},
    {"sOdataCode", &SLiteratureInfo::sOdataCode, 2, 25, 'c', 'f'},
    {"sUserId", &SLiteratureInfo::sUserId, 2, 24, 'n', 'n'},
    {"sLocalModifyTime", &SLiteratureInfo::sLocalModifyTime, 2, 26, 'n', 'n'},
    {"sServerModifyTime", &SLiteratureInfo::sServerModifyTime, 2, 27, 'n', 'n'},
};

// For every field: candidate value (given or empty) x target value (given or empty).
TEST(RecordCopiers, FieldTable) {
    for (const auto& f : kFields) {
        for (bool candidateGiven : {true, false}) {
            for (bool targetGiven : {true, false}) {
                for (int mode = 0; mode < 3; ++mode) {  // All, All with local fields, Empty
                    auto cand = std::make_shared<SLiteratureInfo>();
                    auto target = std::make_shared<SLiteratureInfo>();
                    (*cand).*f.member = candidateGiven ? L"web" : L"";
                    (*target).*f.member = targetGiven ? L"mine" : L"";
                    if (mode == 2)
                        UpdateEmptyLiteratureFields(cand, target);
                    else
                        UpdateAllLiteratureFields(cand, target, mode == 1);
                    char rule = mode == 2 ? f.empty : f.all;
                    if (rule == 'l') rule = mode == 1 ? 'c' : 'n';
                    bool written = rule == 'c' || (rule == 'f' && !targetGiven) || (rule == 's' && candidateGiven);
                    std::wstring want = written ? (*cand).*f.member : (targetGiven ? L"mine" : L"");
                    EXPECT_EQ((*target).*f.member, want) << f.name << " mode " << mode << " cand " << candidateGiven
                                                         << " target " << targetGiven;
                    EXPECT_EQ(Bit(*target, f.mask, f.bit), written && rule != 'n')
                        << f.name << " mode " << mode << " cand " << candidateGiven << " target " << targetGiven;
                }
            }
        }
    }
}

// The masks name exactly the fields written.
TEST(RecordCopiers, MasksNameExactlyTheWrittenFields) {
    auto cand = std::make_shared<SLiteratureInfo>();
    auto target = std::make_shared<SLiteratureInfo>();
    cand->sTitle = L"web title";
    target->sTitle = L"my title";
    target->sAuthors = L"me";
    UpdateEmptyLiteratureFields(cand, target);
    EXPECT_EQ(target->sTitle, L"my title");
    EXPECT_FALSE(Bit(*target, 1, 1));
    EXPECT_FALSE(Bit(*target, 1, 2));
    EXPECT_TRUE(Bit(*target, 1, 0));  // the empty DOI was filled (with the empty value)
    EXPECT_FALSE(Bit(*target, 1, 4));  // no style in the candidate
    EXPECT_FALSE(Bit(*target, 1, 29));

    auto all = std::make_shared<SLiteratureInfo>();
    all->sKeyWord = L"a;b";
    UpdateAllLiteratureFields(cand, all, false);
    EXPECT_EQ(all->sKeyWord, L"");
    EXPECT_TRUE(Bit(*all, 1, 7));
    EXPECT_FALSE(Bit(*all, 1, 9));
    EXPECT_FALSE(Bit(*all, 1, 29));
}

TEST(RecordCopiers, ReferenceAndDownloadCounts) {
    struct Case {
        std::wstring candidate;
        std::wstring result;
        bool bit;
    } cases[] = {{L"12", L"12", true}, {L"0", L"30", false}, {L"", L"30", false}, {L"abc", L"30", false},
                 {L"7x", L"7x", true}};
    for (const auto& c : cases) {
        auto cand = std::make_shared<SLiteratureInfo>();
        auto target = std::make_shared<SLiteratureInfo>();
        cand->sReferenceNum = c.candidate;
        target->sReferenceNum = L"30";
        UpdateEmptyLiteratureFields(cand, target);
        EXPECT_EQ(target->sReferenceNum, c.result);
        EXPECT_EQ(Bit(*target, 1, 15), c.bit);
    }
    for (int count : {0, 5}) {
        auto cand = std::make_shared<SLiteratureInfo>();
        auto target = std::make_shared<SLiteratureInfo>();
        cand->nDownloadNum = count;
        target->nDownloadNum = 3;
        UpdateEmptyLiteratureFields(cand, target);
        EXPECT_EQ(target->nDownloadNum, count > 0 ? count : 3);
        EXPECT_EQ(Bit(*target, 1, 29), count > 0);
    }
}

TEST(RecordCopiers, MissingRecordLeavesTheOtherUntouched) {
    auto target = std::make_shared<SLiteratureInfo>();
    target->nMask = 0x1234;
    target->sTitle = L"t";
    SLiteratureInfo before = *target;
    UpdateAllLiteratureFields(nullptr, target, true);
    UpdateEmptyLiteratureFields(nullptr, target);
    UpdateAllLiteratureFields(target, nullptr, true);
    UpdateEmptyLiteratureFields(target, nullptr);
    EXPECT_TRUE(*target == before);
}

HKEY OpenKey(const std::wstring& path) {
    HKEY key = nullptr;
    return RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key) == ERROR_SUCCESS ? key : nullptr;
}

TEST(AppRegistry, ReadingAMissingSectionCreatesItAndGivesTheDefault) {
    EXPECT_EQ(RegReadAppString(L"NoSuchSection", L"Value", L"dflt"), L"dflt");
    HKEY key = OpenKey(L"software\\Ostar\\Vemo Lumio\\NoSuchSection");
    ASSERT_NE(key, nullptr);
    RegCloseKey(key);
}

TEST(AppRegistry, StoredChoiceOfTheCopiers) {
    EXPECT_EQ(ReadUpdateAllFieldsSetting(0), 0);
    EXPECT_EQ(ReadUpdateAllFieldsSetting(7), 7);
    struct Case {
        std::wstring stored;
        int value;
    } cases[] = {{L"1", 1}, {L"abc", 0}, {L"", 0}, {L"12abc", 12}, {L"-2", -2}};
    for (const auto& c : cases) {
        ASSERT_TRUE(RegWriteAppString(L"UpdateCitationSet", L"UpdateAllFields", c.stored));
        EXPECT_EQ(ReadUpdateAllFieldsSetting(0), c.value) << std::string(c.stored.begin(), c.stored.end());
    }
}

// The value's text is the characters before its first zero character; the type plays no part.
TEST(AppRegistry, ValueTextAndNames) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, L"software\\Ostar\\Vemo Lumio\\MainSetting", 0, nullptr, 0,
                              KEY_READ | KEY_WRITE, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    const wchar_t data[] = {L'4', L'2', 0, L'9', 0};
    ASSERT_EQ(RegSetValueExW(key, L"WriteLogSet", 0, REG_BINARY, reinterpret_cast<const BYTE*>(data),
                             sizeof(data)),
              ERROR_SUCCESS);
    RegCloseKey(key);
    EXPECT_EQ(RegReadAppString(L"MainSetting", L"WriteLogSet", L"0"), L"42");

    SetRegistryAppNames(L"Other", L"Product");
    EXPECT_EQ(RegReadAppString(L"MainSetting", L"WriteLogSet", L"none"), L"none");
    HKEY other = OpenKey(L"software\\Other\\Product\\MainSetting");
    EXPECT_NE(other, nullptr);
    if (other) RegCloseKey(other);
    SetRegistryAppNames(L"", L"");  // empty names fall back to the product's own
    EXPECT_EQ(RegReadAppString(L"MainSetting", L"WriteLogSet", L"0"), L"42");
}

}  // namespace

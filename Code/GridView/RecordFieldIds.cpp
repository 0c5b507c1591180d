/*
 * Maps a field number to one wide-string member of the record and to the presence bit that goes
 * with it. Reading and writing share one table, indexed directly by the number, so both agree on
 * which member a number means. A write stores the text first and then sets the bit in one of the
 * record's two masks; a number outside the table changes nothing.
 */
#include "Code/GridView/RecordFieldIds.h"

#include <cstdint>

namespace GridView {

namespace {

using I = SLiteratureInfo;
struct SField {
    // A pointer to member, applied to a record with .*, so one constant table serves any record.
    // The position in kFields is the field number, so entries can't be reordered, and a new one
    // goes at the end.
    std::wstring I::*member;
    int mask;  // 1 nMask, 2 nMask2
    int bit;
};

// By field number.
const SField kFields[] = {
    {&I::sLink, 1, 10},                         // 0 Link
    {&I::sModifiedDate, 2, 12},                 // 1 ModifiedDate
    {&I::sMediaEn, 1, 21},                      // 2 MediaEn
    {&I::sEPubLocate, 1, 22},                   // 3 EPubLocate
    {&I::sEPublisher, 1, 23},                   // 4 EPublisher
    {&I::sStyle, 1, 4},                         // 5 DataType
    {&I::sTitle, 1, 1},                         // 6 Title
    {&I::sETitle, 1, 24},                       // 7 ETitle
    {&I::sMedia, 1, 25},                        // 8 Media (and sSource)
    {&I::sISSN, 1, 26},                         // 9 ISSN
    {&I::sYear, 1, 11},                         // 10 Pub_Year
    {&I::sVolume, 1, 16},                       // 11 Roll
    {&I::sPeriod, 1, 12},                       // 12 Period
    {&I::sAuthors, 1, 2},                       // 13 Author
    {&I::sTeacher, 1, 19},                      // 14 Teacher
    {&I::sCountry, 1, 27},                      // 15 Country
    {&I::sVersions, 1, 28},                     // 16 Version
    {&I::sPubTime, 1, 6},                       // 17 PubTime
    {&I::sPrints, 2, 0},                        // 18 Prints
    {&I::sPage, 1, 14},                         // 19 Page
    {&I::sPubLocate, 2, 1},                     // 20 PubLocate
    {&I::sPublisher, 2, 13},                    // 21 Publisher
    {&I::sEAuthor, 2, 2},                       // 22 EAuthor
    {&I::sCountryEn, 2, 3},                     // 23 CountryEn
    {&I::sVersionEn, 2, 4},                     // 24 VersionEn
    {&I::sMediaAddressEn, 2, 5},                // 25 MediaAddressEn
    {&I::sDegreeType, 2, 6},                    // 26 DegreeType
    {&I::sDepartment, 2, 7},                    // 27 Department
    {&I::sSchool, 2, 23},                       // 28 Organ
    {&I::sCity, 1, 17},                         // 29 City
    {&I::sDegree, 1, 18},                       // 30 Degree
    {&I::sApplicationNum, 2, 8},                // 31 ApplicationNum
    {&I::sPublicationDate, 2, 9},               // 32 PublicationDate
    {&I::sInternationalClassification, 2, 10},  // 33 InternationalClassification
    {&I::sDutyPersonEn, 2, 11},                 // 34 DutyPersonEn
    {&I::sType, 1, 5},                          // 35 SrcDatabase
    {&I::sKeyWord, 1, 7},                       // 36 Keyword
    {&I::sSummary, 1, 8},                       // 37 Summary
    {&I::sAccessedTime, 2, 14},                 // 38 RecentReadTime
    {&I::sLCID, 2, 15},                         // 39 LCID
    {&I::sPageCount, 1, 13},                    // 40 PageCount
};
// Taken from the table itself, 41 entries, so the range checks follow when an entry is appended.
constexpr int kCount = static_cast<int>(sizeof kFields / sizeof kFields[0]);
// Must stay the index of the sMedia entry in kFields, because WriteRecordField compares the number
// with it.
constexpr int kMedia = 8;

// Only adds a bit; the others in that mask stay. Number 10, for example, has mask 1 and bit 11, so
// nMask gains 0x800. The shift and the OR are done unsigned, so that the sign bit needs no special
// care.
void Mark(I& record, int mask, int bit) {
    int32_t& m = mask == 1 ? record.nMask : record.nMask2;
    m = static_cast<int32_t>(static_cast<uint32_t>(m) | (1u << bit));
}

}  // namespace

std::wstring ReadRecordField(const SLiteratureInfo& record, int number) {
    if (number < 0 || number >= kCount) return {};
    return record.*(kFields[number].member);
}

bool WriteRecordField(SLiteratureInfo& record, int number, const std::wstring& text) {
    if (number < 0 || number >= kCount) return false;
    const SField& f = kFields[number];
    record.*(f.member) = text;
    Mark(record, f.mask, f.bit);
    if (number == kMedia) {
        // The table holds one member for each number, so the second one and its bit, nMask bit 3,
        // are handled here by hand.
        record.sSource = text;
        Mark(record, 1, 3);
    }
    return true;
}

}  // namespace GridView

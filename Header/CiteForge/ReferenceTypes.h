#pragma once
// The eleven reference types of the citation formatter by record code (1..11): key, the
// add-in's string-table entry holding the key, and display name. A constant table, built before
// any caller can reach it; the lookup checks its code.

namespace citeforge {

// The eleven reference types a record's code (1..11) names.
struct ReferenceType {
    int code;
    const wchar_t* key;          // "book", ...
    int stringEntry;             // the add-in's string-table entry holding the key
    const wchar_t* displayName;  // "图书", ...
};
constexpr int kReferenceTypeCount = 11;
extern const ReferenceType g_ReferenceTypes[kReferenceTypeCount];
// The type of a record code, null for any code outside 1..11.
const ReferenceType* ReferenceTypeOfCode(int code);

}  // namespace citeforge

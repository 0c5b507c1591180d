#pragma once
// The fields of a literature record by name and presence bit, and the merge of a candidate
// record of the web service into the local record the user confirmed.
//
// Contract of MergeLiteratureRecord (candidate, local):
// - Nothing happens without a candidate. Otherwise both presence masks of the local record are
//   cleared and set again for exactly the fields taken, so that storing it writes those only.
// - A text field is taken where the local one is empty; the record type (data_type) always;
//   the reference count when the candidate's reads as a number above 0; the download count
//   when the candidate's is above 0. The change mark (mask 2 bit 22), the owner (bit 24) and
//   the two modification times are never taken.
// - Texts taken are cut to kMaxMergedText characters: what the web service sends is bounded.

#include <cstdint>
#include <memory>
#include <string>

#include "Header/Records/LiteratureInfo.h"

namespace paperkit {

constexpr size_t kMaxMergedText = 65536;

enum class EMergeRule { kFillEmpty, kAlways, kPositiveNumberText, kPositiveCount, kNever };

struct SRecordField {
    const char* name;  // the member's name ("sTitle")
    int mask;          // 1 or 2
    int bit;
    std::wstring SLiteratureInfo::*text;  // null for the two counts
    int32_t SLiteratureInfo::*number;
    EMergeRule rule;
};

// Every field of the record's two masks, in mask and bit order.
const SRecordField* RecordFields(size_t* count);
const SRecordField* FindRecordField(const std::string& name);

void MergeLiteratureRecord(const std::shared_ptr<SLiteratureInfo>& candidate,
                           const std::shared_ptr<SLiteratureInfo>& local);

}  // namespace paperkit

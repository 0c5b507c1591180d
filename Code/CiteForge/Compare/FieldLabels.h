#pragma once
// The label table of record-editing lists: the label of a field row (its first column) ->
// the record field(s) the row edits, each with its presence bit. "刊名" and the other
// source-like labels write both `sMedia` and `sSource`. Built on first use, read only.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "Header/Records/LiteratureInfo.h"

namespace citeforge {

struct SFieldRef {
    std::wstring SLiteratureInfo::*member;
    int32_t word;  // 0: nMask, 1: nMask2
    int32_t bit;
};

using FieldLabelTable = std::map<std::wstring, std::vector<SFieldRef>>;

const FieldLabelTable& GetFieldLabelTable();

// Writes `text` into the field(s) of the label and sets their presence bits; false (nothing
// written) for a label the table does not hold.
bool ApplyFieldLabel(SLiteratureInfo& record, const std::wstring& label, const std::wstring& text);

}  // namespace citeforge

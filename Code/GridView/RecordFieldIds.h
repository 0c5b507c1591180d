#pragma once
// The record field of each field number of the label table (GetFieldKeyTable: 0 "Link" to
// 40 "PageCount"), with its presence bit, for the record sheet's edits: a committed row writes
// the field its label names, and only that field is marked present. Number 8 ("Media") names
// two fields, sMedia and sSource, written together.

#include <string>

#include "Header/Records/LiteratureInfo.h"

namespace GridView {

// The stored value of the field of that number (sMedia for 8); empty for an unknown number.
std::wstring ReadRecordField(const SLiteratureInfo& record, int number);
// Stores the text in the field(s) of that number and sets their presence bits (the masks are
// not cleared first); false for an unknown number.
bool WriteRecordField(SLiteratureInfo& record, int number, const std::wstring& text);

}  // namespace GridView

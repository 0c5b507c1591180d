#pragma once
// A literature record as the formatter's field map: the keys the citation styles name, one per
// field of the record (every key present, empty fields empty), and the template group of the
// record's type.

#include <string>

#include "Header/CiteForge/LiteralDataHanding.h"
#include "Header/Records/LiteratureInfo.h"

namespace citeforge {

// The formatter's field map of a record.
void LiteratureToStyleFields(const SLiteratureInfo& record, LiteralFieldMap& fields);
// The template group key of a reference type code ("1" book ... "11" patent; "general" for
// any other).
std::wstring StyleTypeKey(const std::wstring& typeCode);

}  // namespace citeforge

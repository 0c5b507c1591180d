#pragma once
// The keys of a literature link (Common/LinkParse/LinkParse.h), with the scholar detail address
// of the web-access program's HostBook.

#include <string>

#include "Common/LinkParse/LinkParse.h"

// ParseFileNameAndDbCode with the scholar detail address taken from HostBook
// ("ScholarDetailUrl").
void ParseFileNameAndDbCode(std::wstring text, std::wstring& dbCode, std::wstring& fileName, int truncate,
                            int keepUnmapped);

#pragma once
// The knowledge display list: which of the known columns of the personal library the main
// program shows, in display order. Stored as "KnowledgeSet" of "KnowledgeSetting" (scrambled)
// in the form
//   <Knowledges><Knowledge IsShow="1">KEY</Knowledge>...</Knowledges>
// The known columns are the skin's strings 40300, 40302 and 40304 (keys) with 40301, 40303 and
// 40305 (display texts) of the library's skin "DownloadUIDes.xml".
//
// - ParseKnowledgeXml keeps, in document order, the elements whose key is a known column
//   (IsShow read as a decimal, 0 when absent) and drops the others; empty text, text that is
//   no XML or has another root give an empty list.
// - ReadKnowledgeList: the stored list, parsed; with nothing stored, the three known columns
//   in key order 40300, 40302, 40304, all shown.
// - CompleteKnowledgeList appends, hidden, each known column the list lacks (as the options
//   page lists them).
// All on the user-interface thread (the known-column table is filled once, unguarded).

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Header/SystemOptions/ISysOption.h"

struct SKnowledgeInfo {
    std::wstring key;          // stored
    std::wstring displayText;  // from the known-column table; empty until checked against it
    int IsShow = 0;
};

using KnowledgeList = std::vector<std::shared_ptr<SKnowledgeInfo>>;

INSPECTOR_API std::wstring BuildKnowledgeXml(const KnowledgeList& list);
INSPECTOR_API void ParseKnowledgeXml(const std::wstring& xml, KnowledgeList& list);
// The table of known columns: key -> display text.
INSPECTOR_API const std::map<std::wstring, std::wstring>& GetKnowledgeTable();
// The known keys in table order (40300, 40302, 40304).
INSPECTOR_API std::vector<std::wstring> KnownKnowledgeKeys();
INSPECTOR_API KnowledgeList ReadKnowledgeList();
INSPECTOR_API void SaveKnowledgeList(const KnowledgeList& list);
INSPECTOR_API void CompleteKnowledgeList(KnowledgeList& list);

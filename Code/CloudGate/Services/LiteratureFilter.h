#pragma once
// Which web candidates fit a stored literature record: title match, scores by authors, source
// and publication time, and the merge of two candidates that are one publication.

#include <memory>
#include <string>
#include <vector>

#include "Header/Records/LiteratureInfo.h"

using LiteratureList = std::vector<std::shared_ptr<SLiteratureInfo>>;

// The author names of an author text (";" separated, Chinese names also split at ",";
// Latin names family-first) and, in `joined`, the names each followed by ";" without the
// last one.
std::vector<std::wstring> SplitAuthorList(const std::wstring& text, std::wstring* joined = nullptr);
// "Smith,John,Jr" -> "Smith, John Jr"; "John Ronald Smith" -> "Smith, John Ronald".
std::wstring NormalizeLatinAuthor(const std::wstring& name);
// 2 full match (or both empty), 1 partial, 0 none (or exactly one empty).
int CompareAuthorLists(const std::vector<std::wstring>& a, const std::vector<std::wstring>& b);

// Narrows `candidates` against the stored record (null: the stored record could not be
// read, and the list of two or more stays as it is). False when the stored record was needed
// and missing.
bool FilterCandidates(LiteratureList& candidates, const std::shared_ptr<SLiteratureInfo>& stored);
// True when the candidate's trimmed title equals the stored trimmed title, ignoring case.
bool TitlesMatch(const std::wstring& a, const std::wstring& b);

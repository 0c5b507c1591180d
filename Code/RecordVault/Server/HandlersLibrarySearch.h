#pragma once
// The statements request Querry runs: one SELECT or SHOW statement (a closing ";" allowed),
// with nothing after it, no executable comment, no INTO (files, variables) and no locking
// clause. Literals and comments are skipped when the words are looked at.

#include <string>

bool IsSingleReadOnlyStatement(const std::wstring& sql);

#pragma once
// The account balance window of a paid document: shown modally over `owner` with the page's
// fields; its result is 1000 (buy, offered only when the balance covers the price), 1001 (the
// recharge page was opened) or 2 (closed).

#include "Code/FetchHub/FileDownload.h"

namespace fetchhub {

int ShowAccountInfo(HWND owner, const SAccountInfo& info);

}  // namespace fetchhub

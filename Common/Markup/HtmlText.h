#pragma once
// The plain text of an HTML fragment without a document: tags taken out and the common
// entities decoded (only when the text is HTML: it begins with "<" or ends with ">" once
// trimmed). Nothing is parsed, fetched or run. One pass over the text per step.

#include <string>

std::wstring HtmlToPlainText(std::wstring html);

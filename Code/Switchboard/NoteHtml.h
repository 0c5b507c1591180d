#pragma once
#include <string>

namespace switchboard {

// Makes each src="file:///...<span>/Notes/<posId>/Note reference relative ("src=\"./Note"),
// every occurrence of the same span at once; a span never reaches past its own attribute
// value, so references elsewhere and the text between them stay as they are.
std::wstring RelativeNoteImages(std::wstring text, const std::wstring& posId);

}  // namespace switchboard

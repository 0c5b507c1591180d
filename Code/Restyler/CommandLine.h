#pragma once
// The command line of Restyler, as the word-processor add-in writes it: the operation, "@",
// the caller's window as a decimal number, "#", first, "|", second, all run together.
//
// Contract:
// - Each separator is searched for once, from the left: the operation ends at the first "@"
//   (without one, operation and rest are empty), the window at the first "#" after it (without
//   one the window is empty and the rest stays), first at the first "|" after that (without
//   one, first and second are empty). A path in first may hold "@" or "#".
// - The job is the first of "编辑样式", "插入引文", "SubmitOperation" found anywhere in the
//   operation text.
// - Numbers are read strictly: the window only from decimal digits (anything else, or a value
//   past the range of a handle, reads 0: no window), second as a 32-bit decimal integer with
//   an optional sign (anything else reads 0).

#include <cstdint>
#include <string>

namespace restyler {

enum class Job { None, EditStyle, InsertCitation, SubmitOperation };

struct CommandLine {
    std::wstring operation;
    std::wstring window;
    std::wstring first;
    std::wstring second;
};

CommandLine SplitCommandLine(const std::wstring& text);
Job JobOf(const std::wstring& operation);
uintptr_t WindowNumber(const std::wstring& text);
int32_t SecondNumber(const std::wstring& text);

}  // namespace restyler

#pragma once
// Message boxes answered IDOK and kept as "caption|text" while this object lives.
#include <string>
#include <vector>

#include "Platform/Window/WindowFunctions.h"

namespace vemo::lumio::test {

class RecordedBoxes {
public:
    RecordedBoxes() {
        vemo::platform::window::SetMessageBoxResponder(
            [this](HWND, const std::wstring& text, const std::wstring& caption, UINT) {
                texts.push_back(caption + L"|" + text);
                return IDOK;
            });
    }
    ~RecordedBoxes() { vemo::platform::window::SetMessageBoxResponder({}); }
    RecordedBoxes(const RecordedBoxes&) = delete;
    RecordedBoxes& operator=(const RecordedBoxes&) = delete;

    std::vector<std::wstring> texts;
};

}  // namespace vemo::lumio::test

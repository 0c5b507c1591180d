#pragma once
// host-linkaide-select --scene picture FILE: a window (the button face, 96 x 64 client area at
// 100,100) showing FILE in a CPictureEx at 32,16, played until the window closes.
//
// --frames-log FILE: one line per frame drawn, "INDEX MS" (MS from the first frame; with
// VEMO_FAKE_CLOCK=1 the frame delays pass on a clock of the scene's own, one frame after the
// other as the window takes them). --frames N: ends after N frames, the animation stopped.
// --snap FILE.png: the window's client area, written last.
// Exit 0; 1 when FILE cannot be read or is no picture.

#include <string>

struct PictureSceneOptions {
    std::string file;
    std::string snap;
    std::string framesLog;
    long frames = -1;
};

int RunPictureScene(const PictureSceneOptions& options);

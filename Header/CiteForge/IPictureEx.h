#pragma once
// A small child window that shows a still picture or plays an animated GIF (a busy indicator
// in the library's dialogs).
//
// Contract:
// - Made only by NewObj, without a window; the shared pointer owns it. Create makes the
//   window (class "PICTUREEXWND" over "STATIC", text "PictureEx", child, hidden: the owner
//   shows it) once; later calls return the same window.
// - Load unloads first (animation stopped, background white again), then decodes the
//   picture. A GIF of several frames keeps its frames with their delays; anything else is one
//   still picture. Damaged or unknown data, a GIF of 10,000 frames or more and pictures past
//   the platform decoder's limits load nothing and answer FALSE. The window takes the
//   picture's size (its position kept). The caller keeps the memory it passes.
// - Draw of an animated GIF starts the animation thread (once; answers FALSE); a still picture
//   is rendered once (TRUE when it rendered). Each frame stays its delay in hundredths of a
//   second times 10 ms, 100 ms when the delay is below 5; the frames are composed as the GIF
//   says (disposal 2 leaves the background in the frame's place, 3 what lay under it), and
//   after the last frame the play starts again on the background, without end.
// - Stop ends the animation and waits up to 5 s for its thread; destroying the window stops
//   it too. Every operation reports failure only by its result.

#include <memory>

#include "Platform/Windows.h"

#ifndef CITEFORGE_API
#define CITEFORGE_API __attribute__((visibility("default")))
#endif

class CITEFORGE_API IPictureEx {
public:
    static std::shared_ptr<IPictureEx> NewObj();

    virtual ~IPictureEx() = default;
    virtual HWND Create(HWND parent, const RECT& rect) = 0;
    // A resource of the library's own module.
    virtual BOOL Load(LPCWSTR name, LPCWSTR type) = 0;
    virtual BOOL Load(HGLOBAL global, DWORD size) = 0;
    virtual BOOL Load(LPCWSTR file) = 0;
    virtual void SetBkColor(COLORREF colour) = 0;
    virtual BOOL Draw() = 0;
    virtual void Stop() = 0;
    virtual BOOL IsPlaying() = 0;
};

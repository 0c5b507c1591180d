#pragma once
// The reading settings: values under the product key's sub-keys "BkClr" and "MainSetting"
// (decimal text; a missing key or value gives the default), applied to the reader engine, the
// reader control, the page-note pane and the reading view; and the reader's cache folder
// cleared.

#include <functional>
#include <memory>
#include <string>

class IMarginalia;

// "BkClr" "BkColor", "BkClr" "ForceBkColor" and "MainSetting" "HighlightNoteSet" are the
// settings store's (GetBkColor: 0xFFFFFF when empty, missing or no number; GetForceBkColor;
// GetHighlightNoteSet).
int ReadBkColor();
int ReadForceBkColor();
// "MainSetting" "HighlightNoteSet" / "LiteratureOptimize", the default used when missing.
int ReadHighlightNoteSet(int defaultValue);
int ReadLiteratureOptimize(int defaultValue);
// Stores the reading optimisation as "MainSetting" "LiteratureOptimize", decimal text; a
// failed write is ignored.
void SaveLiteratureOptimizeSetting(int value);

// Deletes the folder with everything in it: read-only files are made writable first; a
// symbolic link inside is removed itself, never followed. Failures are ignored.
void ClearReadingCache(const std::wstring& folder);

// The reading view's part that the settings change: what it keeps, and what it asks of the
// engine, the reader control and the page-note pane when the system options change.
class CReadingSettings {
public:
    // Whether a document is open in the view; the reader control's redraw (call 35); the
    // page-note pane (may be null).
    std::function<bool()> documentOpen;
    std::function<void()> redrawReader;
    std::shared_ptr<IMarginalia> marginalia;

    bool m_bLiteratureOptimize = false;
    int m_nHighlightNoteSet = 1;
    std::wstring m_strFloatbarNoteSet = L"1";
    std::wstring m_strUIFrameSet = L"1";
    std::wstring m_strUIToolbarSet = L"1";

    // Kinds 4 (reading display), 10 (notes) and 11 (user interface); other kinds do nothing.
    void ModifySystemSet(int kind);
    // What the view reads when a record is shown, and in its creation.
    void ReadForRecord();
    void ReadInterfaceSettings();
};

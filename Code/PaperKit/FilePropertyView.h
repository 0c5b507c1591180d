#pragma once
// CFilePropertyView: the full-text file of a record in seven lines of skin window 900113:
// name, type, size, creation, modification and last-study times, saved path.
//
// Contract:
// - SetFile reads the record and its reading state (each one request); when either cannot be
//   read the lines keep what they showed. Otherwise all seven lines are written.
// - A web page saved in the data folder is stored with a path relative to the user's sync
//   root ("webpage..."); with a file type above 0 it is shown, and its file read, under that
//   root.
// - Times are the file's, in local time ("%d-%d-%d %d:%02d:%02d"); a missing file leaves the
//   three time lines with their labels. With a file type of 0 or 1 the last-study line is the
//   reading state's last-read time.
// - The type is the shell's description of the extension ("DESCRIPTION (.ext)"), the
//   extension alone when the shell has none.
// - The lines are plain skin texts: record fields are shown as they stand.
// - The pane does not follow change notices.

#include <cstdint>
#include <memory>
#include <string>

#include "Header/PaneWorks/UIFactory.h"
#include "Header/PaperKit/PaperKit.h"

namespace paperkit {

// The size line's text of a size in bytes: "%.2fKB" below 1000 KB, else the whole kilobytes
// grouped by commas and two truncated decimals ("1,000,123.00KB").
std::wstring FileSizeText(uint64_t bytes);
// A time as the pane writes it ("2026-1-2 7:05:09").
std::wstring FileTimeText(const SYSTEMTIME& local);
// The shell's description of an extension (with its dot); empty when the shell knows none.
std::wstring FileTypeDescription(const std::wstring& extension);

class CFilePropertyView : public IFilePropertyView {
public:
    // The control ids of the seven lines, in their order.
    static constexpr int kLineIds[7] = {900115, 900116, 900117, 900118, 900119, 900120, 900121};

    CFilePropertyView();
    ~CFilePropertyView() override = default;
    CFilePropertyView(const CFilePropertyView&) = delete;
    CFilePropertyView& operator=(const CFilePropertyView&) = delete;

    HWND Create(HWND parent) override;
    void SetFile(const std::wstring& vunGuid, const std::wstring& literGuid) override;

    const std::shared_ptr<Oru::IUIWindow>& SkinWindow() const { return m_window; }

private:
    std::shared_ptr<Oru::IUIWindow> m_window;
    HWND m_hWnd = nullptr;
    std::wstring m_vunGuid, m_literGuid;
};

}  // namespace paperkit

#pragma once
// CDelFileTip: the question asked before records are deleted for good (emptying a recycle bin,
// deleting selected bin items). Skin window 900135: the question (900310), two check boxes
// (900311 "also remove the local files" in container 900315, 900314 "do not ask again" in
// container 900316), OK (900312) and cancel (900313).
//
// The caller constructs it, sets the question, calls CreateDelFileWindow (modal) and reads
// GetResult: 1 when the user pressed OK, which also stores both boxes as "DelFileSet" and
// "DelFileTip" of the settings section "DeleteFileSetting"; 0 for cancel, any other way of
// closing, or when the window cannot be made (nothing stored then).
//
// Callers skip the question when GetDeleteFileTip(0) is non-zero (ConfirmDeleteForGood does
// both steps).

#include <memory>
#include <string>

#include "Header/PaneWorks/UIFactory.h"
#include "Platform/Windows.h"

inline constexpr wchar_t kDeleteFileSection[] = L"DeleteFileSetting";

// The stored values ("%d" text; empty reads as 0, missing as the default).
int GetDeleteFileSetting(int defaultValue);
int GetDeleteFileTip(int defaultValue);
void SetDeleteFileSetting(int value);
void SetDeleteFileTip(int value);

class CDelFileTip : public Oru::IUINotifyEventCallback {
public:
    CDelFileTip();
    ~CDelFileTip() override;
    CDelFileTip(const CDelFileTip&) = delete;
    CDelFileTip& operator=(const CDelFileTip&) = delete;

    void SetText(const std::wstring& question) { m_sText = question; }
    void SetOwner(HWND owner) { m_hOwner = owner; }
    void CreateDelFileWindow();
    int GetResult() const { return m_nResult; }

    void OnInitWindow(const std::shared_ptr<Oru::IUIWindow>& window) override;
    int OnWindowEvent(Oru::EVENTTYPE event, const std::shared_ptr<Oru::ICtrlUnit>& ctrl, UINT wParam, LPARAM lParam);
    // The same, for events the window hands its callback.
    int OnNotifyEvent(Oru::EVENTTYPE event, const std::shared_ptr<Oru::ICtrlUnit>& ctrl, UINT wParam,
                      LPARAM lParam) override {
        return OnWindowEvent(event, ctrl, wParam, lParam);
    }

private:
    void FindBoxes(std::shared_ptr<Oru::ICtrlCheckItem>& files, std::shared_ptr<Oru::ICtrlCheckItem>& tip);

    int m_nResult = 0;
    std::wstring m_sText;
    HWND m_hOwner = nullptr;
    std::shared_ptr<Oru::IUIWindow> m_window;
};

// The common calling order: true (go on deleting) when the question is switched off or the
// user confirmed it.
bool ConfirmDeleteForGood(const std::wstring& question, HWND owner = nullptr);

#pragma once
// CDateTimeDlg: the small modal dialog (template 131 of the program's resources, "按时间段选择")
// in which the note list's time-range node takes a start and an end date: two date pickers
// (1000, 1001) in "yyyy-MM-dd", both on today's local date when it opens.
//
// Contract:
// - DoModal answers IDOK or IDCANCEL (Esc and the system menu's close count as IDCANCEL); after
//   IDOK m_start and m_end hold the dates (their time of day is not meant to be used).
// - OK with a start date after the end date shows "起止时间错误" (caption "按时间段选择") and
//   keeps the dialog open; equal dates are a one-day range.
// - The pickers keep their dates inside their range (the platform picker clamps them).
// - Runs on the UI thread; the object lives for one DoModal.

#include <functional>
#include <string>

#include "Platform/Windows.h"

class CDateTimeDlg {
public:
    enum { IDD = 131, kStart = 1000, kEnd = 1001, kIcon = 20004 };

    INT_PTR DoModal(HWND owner);

    SYSTEMTIME m_start{}, m_end{};
    HWND m_hWnd = nullptr;
    HWND m_hStart = nullptr, m_hEnd = nullptr;

    // Tests and the test host: called once the dialog is initialised (with the dialog); a
    // picture of the dialog written there at its first showing.
    static void SetInitHookForTests(std::function<void(HWND)> hook);
    static void SetSnapForTests(const std::wstring& png);

private:
    static INT_PTR CALLBACK DialogProc(HWND h, UINT m, WPARAM w, LPARAM l);
    void OnInitDialog();
    void OnOK();
};

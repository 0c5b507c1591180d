#pragma once
// The option pages that edit plain local settings, one group each: start and exit (40201),
// reading colour (40204), full-text backup (40206), deleting (40208), notes (40210), window
// layout (40211) and record update (40212). What each control stands for and how it is stored
// is in the comments of GeneralPages.cpp and ColorSetDlg.cpp.

#include <memory>

#include "Code/SystemOptions/Options/ColorButton.h"
#include "Code/SystemOptions/Options/SetPage.h"

// Start with Windows (the Run entry) and what ending the program also ends.
class CStartupSetDlg : public CSetPage<CStartupSetDlg> {
public:
    enum { IDD = 101 };
    void LoadValues();
    BOOL Apply() override;

    BEGIN_MSG_MAP(CStartupSetDlg)
        COMMAND_HANDLER(1001, BN_CLICKED, OnAutoStart)
        COMMAND_HANDLER(1002, BN_CLICKED, OnExitMode)
        COMMAND_HANDLER(1003, BN_CLICKED, OnExitMode)
        COMMAND_HANDLER(1028, BN_CLICKED, OnExitMode)
        CHAIN_MSG_MAP(CSetPage<CStartupSetDlg>)
    END_MSG_MAP()

    // The Run entry's state: 1 when the value of the program's name can be read.
    void LoadAutoStart();
    // Writes the Run entry (the program's quoted path) when the flag is set, else deletes it.
    void SaveAutoStart();

private:
    LRESULT OnAutoStart(WORD, WORD, HWND, BOOL&);
    LRESULT OnExitMode(WORD, WORD id, HWND, BOOL&);

    int m_exitMode = 0;
    int m_autoStart = 0;
};

// The reader's background colour (the colour picker on 1011) and its forced use (1012).
class CColorSetDlg : public CSetPage<CColorSetDlg> {
public:
    enum { IDD = 220 };
    void LoadValues();
    BOOL Apply() override;
    CColorButton& Button() { return m_button; }

    BEGIN_MSG_MAP(CColorSetDlg)
        COMMAND_HANDLER(1012, BN_CLICKED, OnForce)
        MESSAGE_HANDLER(WM_NOTIFY, OnNotify)
        CHAIN_MSG_MAP(CSetPage<CColorSetDlg>)
    END_MSG_MAP()

private:
    LRESULT OnForce(WORD, WORD, HWND, BOOL&);
    LRESULT OnNotify(UINT, WPARAM, LPARAM, BOOL&);

    COLORREF m_loaded = 0xFFFFFF;
    CColorButton m_button;
};

// Adding literature also copies its full text into the unit's "_contents" folder.
class CContentsSetDlg : public CSetPage<CContentsSetDlg> {
public:
    enum { IDD = 222 };
    void LoadValues();
    BOOL Apply() override;

    BEGIN_MSG_MAP(CContentsSetDlg)
        COMMAND_HANDLER(1094, BN_CLICKED, OnChanged)
        CHAIN_MSG_MAP(CSetPage<CContentsSetDlg>)
    END_MSG_MAP()

private:
    LRESULT OnChanged(WORD, WORD, HWND, BOOL&);
};

// Deleting asks no confirmation (1027); deleting a record also deletes its file (1026).
class CDelFileSet : public CSetPage<CDelFileSet> {
public:
    enum { IDD = 103 };
    void LoadValues();
    BOOL Apply() override;

    BEGIN_MSG_MAP(CDelFileSet)
        COMMAND_HANDLER(1026, BN_CLICKED, OnChanged)
        COMMAND_HANDLER(1027, BN_CLICKED, OnChanged)
        CHAIN_MSG_MAP(CSetPage<CDelFileSet>)
    END_MSG_MAP()

private:
    LRESULT OnChanged(WORD, WORD, HWND, BOOL&);
};

// Highlighting also adds a note (1003) or not (1002); the selection's note bar (1001).
class CNoteSetDlg : public CSetPage<CNoteSetDlg> {
public:
    enum { IDD = 225 };
    void LoadValues();
    BOOL Apply() override;

    BEGIN_MSG_MAP(CNoteSetDlg)
        COMMAND_HANDLER(1001, BN_CLICKED, OnNoteBar)
        COMMAND_HANDLER(1002, BN_CLICKED, OnHighlight)
        COMMAND_HANDLER(1003, BN_CLICKED, OnHighlight)
        CHAIN_MSG_MAP(CSetPage<CNoteSetDlg>)
    END_MSG_MAP()

private:
    LRESULT OnNoteBar(WORD, WORD, HWND, BOOL&);
    LRESULT OnHighlight(WORD, WORD id, HWND, BOOL&);

    int m_highlight = 1;
    int m_noteBar = 1;
};

// The main window's title bar, tool bar, record details and tab positions.
class CUISetDlg : public CSetPage<CUISetDlg> {
public:
    enum { IDD = 226 };
    void LoadValues();
    BOOL Apply() override;

    BEGIN_MSG_MAP(CUISetDlg)
        COMMAND_RANGE_HANDLER(1002, 1005, OnRadio)
        COMMAND_RANGE_HANDLER(1039, 1042, OnRadio)
        CHAIN_MSG_MAP(CSetPage<CUISetDlg>)
    END_MSG_MAP()

private:
    LRESULT OnRadio(WORD code, WORD id, HWND, BOOL& handled);
    void EnableTabButtons(bool on);

    int m_frame = 1, m_toolbar = 1, m_detail = 0, m_tab = 1;
};

// How a record update fills fields (1002 all, 1003 empty ones) and the comparison window (1001).
class CUpdateCitationDlg : public CSetPage<CUpdateCitationDlg> {
public:
    enum { IDD = 105 };
    void LoadValues();
    BOOL Apply() override;

    BEGIN_MSG_MAP(CUpdateCitationDlg)
        COMMAND_HANDLER(1001, BN_CLICKED, OnNoCompare)
        COMMAND_HANDLER(1002, BN_CLICKED, OnMode)
        COMMAND_HANDLER(1003, BN_CLICKED, OnMode)
        CHAIN_MSG_MAP(CSetPage<CUpdateCitationDlg>)
    END_MSG_MAP()

private:
    LRESULT OnNoCompare(WORD, WORD, HWND, BOOL&);
    LRESULT OnMode(WORD, WORD id, HWND, BOOL&);

    int m_allFields = 0;
    int m_noCompare = 0;
};

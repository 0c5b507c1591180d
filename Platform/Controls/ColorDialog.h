#pragma once
// The common colour dialog (ChooseColorW).
//
// Headless, the dialog is answered by the next "answer" of the UI script (VEMO_UI_SCRIPT): a
// colour as "#RRGGBB" (or a decimal COLORREF) chooses it, IDCANCEL cancels; a
// dialog that opens while the script still runs serves the thread's messages until an answer
// comes, and with no script running it is cancelled. An answer that is no colour is refused
// and the next one awaited. On a display (GTK) it is a GtkColorChooserDialog starting at
// rgbResult (CC_RGBINIT), with its editor open for CC_FULLOPEN; its user answers, or the
// script's answer is given through it. The caller's custom colours (lpCustColors, 16 of
// them) are kept as they are. Every dialog leaves one line in VEMO_UI_TRACE: "colordialog",
// then the colour taken as "#RRGGBB" or IDCANCEL. A structure of another size, or one asking
// for a hook or a template, is refused (FALSE without a dialog).

#include "Platform/Window/Window.h"

#ifndef CC_RGBINIT
#define CC_RGBINIT 0x00000001
#define CC_FULLOPEN 0x00000002
#define CC_PREVENTFULLOPEN 0x00000004
#define CC_SHOWHELP 0x00000008
#define CC_ENABLEHOOK 0x00000010
#define CC_ENABLETEMPLATE 0x00000020
#define CC_ENABLETEMPLATEHANDLE 0x00000040
#define CC_SOLIDCOLOR 0x00000080
#define CC_ANYCOLOR 0x00000100
#endif

typedef UINT_PTR(CALLBACK* LPCCHOOKPROC)(HWND, UINT, WPARAM, LPARAM);

typedef struct tagCHOOSECOLORW {
    DWORD lStructSize;
    HWND hwndOwner;
    HWND hInstance;
    DWORD rgbResult;
    DWORD* lpCustColors;
    DWORD Flags;
    LPARAM lCustData;
    LPCCHOOKPROC lpfnHook;
    LPCWSTR lpTemplateName;
} CHOOSECOLORW, *LPCHOOSECOLORW;

// TRUE with the chosen colour in rgbResult; FALSE when cancelled or refused.
BOOL ChooseColorW(LPCHOOSECOLORW lpcc);

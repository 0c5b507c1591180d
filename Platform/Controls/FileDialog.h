#pragma once
// The common file and folder dialogs, and item id lists of file-system paths.
//
// Headless, a dialog is answered by the next "answer" of the UI script (VEMO_UI_SCRIPT): a
// path, several paths joined by "|" for a multi-selection, or IDCANCEL. A dialog that opens
// while the script is still running serves the thread's messages (so the script goes on)
// until an answer comes; with no script running and no answer queued it is cancelled. An
// answer the dialog cannot take (a missing file with OFN_FILEMUSTEXIST, a missing folder with
// OFN_PATHMUSTEXIST, an existing file whose overwrite question was answered IDNO, a folder
// the browse callback kept OK disabled for) is refused and the dialog waits for the next one.
// The save dialog adds lpstrDefExt to a name without an extension; OFN_OVERWRITEPROMPT asks
// through MessageBoxW (MB_YESNO) when the file exists, so the script's "answer IDYES" or
// "answer IDNO" follows. Every dialog leaves one line in VEMO_UI_TRACE: "filedialog", the
// kind (open, save, folder), the title and the answer taken (the paths joined by "|", or
// IDCANCEL).
//
// On a display (GTK) the dialog is a GtkFileChooserDialog (modal, the callers' filters as GTK
// filters, multi-selection, folder mode, initial folder and name), traced as "filechooser",
// "gtk", title: its user answers, or, in a scripted run, the script's answer (awaited before
// the chooser shows, so the script goes on meanwhile) is chosen through it; what it gives
// passes through the same checks as a headless answer. The overwrite question stays the
// message box.
//
// Paths come back as the script wrote them (Linux paths use "/"); the double-NUL list of
// OFN_ALLOWMULTISELECT | OFN_EXPLORER holds the folder the paths share and their names
// below it.

#include "Platform/Com/ClassTable.h"
#include "Platform/Com/TaskMemory.h"
#include "Platform/Com/Unknown.h"
#include "Platform/Window/Window.h"

// ---- Open and save -----------------------------------------------------------------------------
#define OFN_READONLY 0x00000001
#define OFN_OVERWRITEPROMPT 0x00000002
#define OFN_HIDEREADONLY 0x00000004
#define OFN_NOCHANGEDIR 0x00000008
#define OFN_SHOWHELP 0x00000010
#define OFN_ENABLEHOOK 0x00000020
#define OFN_NOVALIDATE 0x00000100
#define OFN_ALLOWMULTISELECT 0x00000200
#define OFN_EXTENSIONDIFFERENT 0x00000400
#define OFN_PATHMUSTEXIST 0x00000800
#define OFN_FILEMUSTEXIST 0x00001000
#define OFN_CREATEPROMPT 0x00002000
#define OFN_NOREADONLYRETURN 0x00008000
#define OFN_EXPLORER 0x00080000
#define OFN_NODEREFERENCELINKS 0x00100000
#define OFN_LONGNAMES 0x00200000
#define OFN_ENABLESIZING 0x00800000
#define OFN_DONTADDTORECENT 0x02000000
#define OFN_FORCESHOWHIDDEN 0x10000000

// CommDlgExtendedError values.
#define CDERR_DIALOGFAILURE 0xFFFF
#define CDERR_STRUCTSIZE 0x0001
#define CDERR_INITIALIZATION 0x0002
#define FNERR_SUBCLASSFAILURE 0x3001
#define FNERR_INVALIDFILENAME 0x3002
#define FNERR_BUFFERTOOSMALL 0x3003

typedef UINT_PTR(CALLBACK* LPOFNHOOKPROC)(HWND, UINT, WPARAM, LPARAM);

typedef struct tagOFNW {
    DWORD lStructSize;
    HWND hwndOwner;
    HINSTANCE hInstance;
    LPCWSTR lpstrFilter;  // pairs of texts "label\0pattern\0", ended by one more NUL
    LPWSTR lpstrCustomFilter;
    DWORD nMaxCustFilter;
    DWORD nFilterIndex;  // 1-based
    LPWSTR lpstrFile;    // in: the initial name; out: the path(s)
    DWORD nMaxFile;      // characters of lpstrFile
    LPWSTR lpstrFileTitle;
    DWORD nMaxFileTitle;
    LPCWSTR lpstrInitialDir;
    LPCWSTR lpstrTitle;
    DWORD Flags;
    WORD nFileOffset;
    WORD nFileExtension;
    LPCWSTR lpstrDefExt;
    LPARAM lCustData;
    LPOFNHOOKPROC lpfnHook;
    LPCWSTR lpTemplateName;
    void* pvReserved;
    DWORD dwReserved;
    DWORD FlagsEx;
} OPENFILENAMEW, *LPOPENFILENAMEW;

// TRUE when the user chose; FALSE when cancelled (CommDlgExtendedError 0) or failed
// (CommDlgExtendedError: FNERR_BUFFERTOOSMALL with the characters needed in lpstrFile[0],
// CDERR_STRUCTSIZE, CDERR_INITIALIZATION for a missing buffer).
BOOL GetOpenFileNameW(LPOPENFILENAMEW lpofn);
BOOL GetSaveFileNameW(LPOPENFILENAMEW lpofn);
DWORD CommDlgExtendedError();

// ---- Item id lists -----------------------------------------------------------------------------
typedef unsigned short USHORT;
typedef struct _SHITEMID {
    USHORT cb;
    BYTE abID[1];
} SHITEMID;
typedef struct _ITEMIDLIST {
    SHITEMID mkid;
} ITEMIDLIST, *LPITEMIDLIST;
typedef const ITEMIDLIST* LPCITEMIDLIST;
typedef ITEMIDLIST* PIDLIST_ABSOLUTE;
typedef const ITEMIDLIST* PCIDLIST_ABSOLUTE;
typedef const ITEMIDLIST* PCUITEMID_CHILD;
typedef const ITEMIDLIST* PCUITEMID_CHILD_ARRAY;
typedef struct IBindCtx IBindCtx;
typedef ULONG SFGAOF;

// An item id list of a file-system path (the path need not exist for ILCreateFromPathW; it
// must for SHParseDisplayName). Freed with ILFree or CoTaskMemFree.
PIDLIST_ABSOLUTE ILCreateFromPathW(LPCWSTR pszPath);
void ILFree(PIDLIST_ABSOLUTE pidl);
BOOL SHGetPathFromIDListW(PCIDLIST_ABSOLUTE pidl, LPWSTR pszPath);  // pszPath: MAX_PATH characters
HRESULT SHParseDisplayName(LPCWSTR pszName, IBindCtx* pbc, PIDLIST_ABSOLUTE* ppidl, SFGAOF sfgaoIn, SFGAOF* psfgaoOut);
// Shows the folder with the items selected (ShellExecuteW "explorer.exe /select,PATH" with the
// first item, the folder itself without items).
HRESULT SHOpenFolderAndSelectItems(PCIDLIST_ABSOLUTE pidlFolder, UINT cidl, PCUITEMID_CHILD_ARRAY* apidl, DWORD dwFlags);

// ---- Folder browser ------------------------------------------------------------------------------
#define BIF_RETURNONLYFSDIRS 0x00000001
#define BIF_DONTGOBELOWDOMAIN 0x00000002
#define BIF_STATUSTEXT 0x00000004
#define BIF_RETURNFSANCESTORS 0x00000008
#define BIF_EDITBOX 0x00000010
#define BIF_VALIDATE 0x00000020
#define BIF_NEWDIALOGSTYLE 0x00000040
#define BIF_USENEWUI (BIF_NEWDIALOGSTYLE | BIF_EDITBOX)
#define BIF_BROWSEINCLUDEURLS 0x00000080
#define BIF_NONEWFOLDERBUTTON 0x00000200
#define BIF_BROWSEFORCOMPUTER 0x00001000
#define BIF_BROWSEINCLUDEFILES 0x00004000

#define BFFM_INITIALIZED 1
#define BFFM_SELCHANGED 2
#define BFFM_VALIDATEFAILEDW 4
#define BFFM_ENABLEOK (WM_USER + 101)
#define BFFM_SETSELECTIONW (WM_USER + 103)
#define BFFM_SETSTATUSTEXTW (WM_USER + 104)
#define BFFM_SETOKTEXT (WM_USER + 105)
#define BFFM_SETEXPANDED (WM_USER + 106)

typedef int(CALLBACK* BFFCALLBACK)(HWND hwnd, UINT uMsg, LPARAM lParam, LPARAM lpData);

typedef struct _browseinfoW {
    HWND hwndOwner;
    PCIDLIST_ABSOLUTE pidlRoot;
    LPWSTR pszDisplayName;  // out: the chosen folder's name (MAX_PATH characters)
    LPCWSTR lpszTitle;
    UINT ulFlags;
    BFFCALLBACK lpfn;
    LPARAM lParam;
    int iImage;
} BROWSEINFOW, *LPBROWSEINFOW;

// The chosen folder's item id list (ILFree it), NULL when cancelled. The callback gets
// BFFM_INITIALIZED with the dialog's window (which takes BFFM_SETSELECTIONW, BFFM_ENABLEOK,
// BFFM_SETSTATUSTEXTW, BFFM_SETOKTEXT, BFFM_SETEXPANDED), then BFFM_SELCHANGED with the item
// id list of each answer before it is taken; OK disabled by the callback refuses the answer.
PIDLIST_ABSOLUTE SHBrowseForFolderW(LPBROWSEINFOW lpbi);

// ---- Shell items and the item-based dialogs ----------------------------------------------------
typedef enum _SIGDN {
    SIGDN_NORMALDISPLAY = 0,
    SIGDN_PARENTRELATIVEPARSING = static_cast<int>(0x80018001),
    SIGDN_DESKTOPABSOLUTEPARSING = static_cast<int>(0x80028000),
    SIGDN_FILESYSPATH = static_cast<int>(0x80058000),
} SIGDN;
typedef DWORD SICHINTF;

struct IShellItem : IUnknown {
    virtual HRESULT BindToHandler(IBindCtx* pbc, REFGUID bhid, REFIID riid, void** ppv) = 0;
    virtual HRESULT GetParent(IShellItem** ppsi) = 0;
    // A new string (CoTaskMemFree): the path (SIGDN_FILESYSPATH, SIGDN_DESKTOPABSOLUTEPARSING)
    // or the name (SIGDN_NORMALDISPLAY, SIGDN_PARENTRELATIVEPARSING).
    virtual HRESULT GetDisplayName(SIGDN sigdnName, LPWSTR* ppszName) = 0;
    virtual HRESULT GetAttributes(SFGAOF sfgaoMask, SFGAOF* psfgaoAttribs) = 0;
    virtual HRESULT Compare(IShellItem* psi, SICHINTF hint, int* piOrder) = 0;
};

struct IShellItemArray : IUnknown {
    virtual HRESULT GetCount(DWORD* pdwNumItems) = 0;
    virtual HRESULT GetItemAt(DWORD dwIndex, IShellItem** ppsi) = 0;
};

typedef struct _COMDLG_FILTERSPEC {
    LPCWSTR pszName;
    LPCWSTR pszSpec;
} COMDLG_FILTERSPEC;

#define FOS_OVERWRITEPROMPT 0x00000002
#define FOS_STRICTFILETYPES 0x00000004
#define FOS_NOCHANGEDIR 0x00000008
#define FOS_PICKFOLDERS 0x00000020
#define FOS_FORCEFILESYSTEM 0x00000040
#define FOS_ALLNONSTORAGEITEMS 0x00000080
#define FOS_NOVALIDATE 0x00000100
#define FOS_ALLOWMULTISELECT 0x00000200
#define FOS_PATHMUSTEXIST 0x00000800
#define FOS_FILEMUSTEXIST 0x00001000
#define FOS_CREATEPROMPT 0x00002000
#define FOS_NOREADONLYRETURN 0x00008000
#define FOS_NOTESTFILECREATE 0x00010000
#define FOS_DONTADDTORECENT 0x02000000
#define FOS_FORCESHOWHIDDEN 0x10000000

#ifndef E_UNEXPECTED
#define E_UNEXPECTED ((HRESULT)0x8000FFFFL)
#endif

// Show's answer when cancelled: HRESULT_FROM_WIN32(ERROR_CANCELLED).
#define VEMO_HRESULT_CANCELLED ((HRESULT)0x800704C7L)

struct IModalWindow : IUnknown {
    // S_OK when chosen, HRESULT_FROM_WIN32(ERROR_CANCELLED) when cancelled.
    virtual HRESULT Show(HWND hwndOwner) = 0;
};

// The dialogs run as GetOpenFileNameW and GetSaveFileNameW do (the same answers, trace and
// display). Methods not listed answer E_NOTIMPL.
struct IFileDialog : IModalWindow {
    virtual HRESULT SetFileTypes(UINT cFileTypes, const COMDLG_FILTERSPEC* rgFilterSpec) = 0;
    virtual HRESULT SetFileTypeIndex(UINT iFileType) = 0;  // 1-based
    virtual HRESULT GetFileTypeIndex(UINT* piFileType) = 0;
    virtual HRESULT SetOptions(DWORD fos) = 0;
    virtual HRESULT GetOptions(DWORD* pfos) = 0;
    virtual HRESULT SetDefaultFolder(IShellItem* psi) = 0;
    virtual HRESULT SetFolder(IShellItem* psi) = 0;
    virtual HRESULT SetFileName(LPCWSTR pszName) = 0;
    virtual HRESULT GetFileName(LPWSTR* pszName) = 0;
    virtual HRESULT SetTitle(LPCWSTR pszTitle) = 0;
    virtual HRESULT SetOkButtonLabel(LPCWSTR pszText) = 0;
    virtual HRESULT SetFileNameLabel(LPCWSTR pszLabel) = 0;
    // The first chosen item (E_UNEXPECTED before a chosen Show).
    virtual HRESULT GetResult(IShellItem** ppsi) = 0;
    virtual HRESULT SetDefaultExtension(LPCWSTR pszDefaultExtension) = 0;
    virtual HRESULT Close(HRESULT hr) = 0;
};

struct IFileOpenDialog : IFileDialog {
    virtual HRESULT GetResults(IShellItemArray** ppenum) = 0;
};
struct IFileSaveDialog : IFileDialog {};

extern const CLSID CLSID_FileOpenDialog;  // {DC1C5A9C-E88A-4DDE-A5A1-60F82A20AEF7}
extern const CLSID CLSID_FileSaveDialog;  // {C0B4E2F3-BA21-4773-8DBA-335EC946EB8B}
extern const IID IID_IModalWindow;
extern const IID IID_IFileDialog;
extern const IID IID_IFileOpenDialog;
extern const IID IID_IFileSaveDialog;
extern const IID IID_IShellItem;
extern const IID IID_IShellItemArray;

// A shell item of a file-system path (which must exist: else HRESULT_FROM_WIN32
// (ERROR_FILE_NOT_FOUND)).
HRESULT SHCreateItemFromParsingName(LPCWSTR pszPath, IBindCtx* pbc, REFIID riid, void** ppv);

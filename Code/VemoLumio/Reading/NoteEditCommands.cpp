// The note editor's commands: the command bar, the colour, link and text pop-ups, pictures
// from a file, paste (a clipboard picture becomes a JPEG beside the note, clipboard web HTML
// its sanitised body), the shortcuts and the commands' state.
#include <cstring>
#include <cwchar>

#include "Code/VemoLumio/Reading/NoteEditText.h"
#include "Code/VemoLumio/Reading/WndNoteEdit.h"
#include "Code/VemoLumio/Workspace/GlobalRes.h"
#include "Common/Markup/ClipboardHtml.h"
#include "Header/Switchboard/ISwitchboard.h"
#include "Header/Switchboard/ZySysUser.h"
#include "Platform/Controls/Clipboard.h"
#include "Platform/Controls/FileDialog.h"
#include "Platform/Gdi/AtlImage.h"
#include "Platform/System/Files.h"
#include "Platform/System/Path.h"

namespace {

// The largest picture taken from the clipboard: the image decoders' limits, so that every
// picture saved beside a note can be shown again.
constexpr int kMaxPictureSide = 32767;
// The count is 33,554,432 pixels and is itself allowed: 8192 by 4096 just fits, while a picture
// 32767 wide may have at most 1024 rows. Both limits are tested, because a long thin picture can
// pass this one and still break the side limit.
constexpr long long kMaxPicturePixels = 1LL << 25;

// kNone lets the paste go on to the clipboard's HTML; the other two end it. kRefused comes with
// the message to show in the refusal text.
enum class ClipPicture { kNone, kSaved, kRefused };

// Gives null both for a null control and for one of another type, so callers need a single test on
// the result.
template <class T>
std::shared_ptr<T> As(const std::shared_ptr<Oru::ICtrlUnit>& c) {
    return std::dynamic_pointer_cast<T>(c);
}

// The clipboard's bitmap, copied into a 32-bit picture and saved as the path's format.
ClipPicture SaveClipboardBitmap(const std::wstring& path, std::wstring* refusal) {
    // A clipboard that cannot be opened counts as holding no picture, so the caller still tries
    // the HTML. From here on the function must reach CloseClipboard, which is why the result is
    // gathered in a variable instead of returned early.
    if (!OpenClipboard(nullptr)) return ClipPicture::kNone;
    ClipPicture outcome = ClipPicture::kNone;
    // The handle stays the clipboard's property: it is only read here, never deleted, and must not
    // be used after CloseClipboard. The copy is therefore made while the clipboard is open.
    HBITMAP bitmap = IsClipboardFormatAvailable(CF_BITMAP) ? reinterpret_cast<HBITMAP>(GetClipboardData(CF_BITMAP)) : nullptr;
    if (bitmap && GetObjectType(bitmap) == OBJ_BITMAP) {
        BITMAP info{};
        GetObjectW(bitmap, sizeof info, &info);
        // A negative height is taken by its size, so a bitmap reported as 640 by -480 is treated
        // as 640 by 480.
        const int w = info.bmWidth, h = info.bmHeight < 0 ? -info.bmHeight : info.bmHeight;
        if (w <= 0 || h <= 0 || w > kMaxPictureSide || h > kMaxPictureSide ||
            static_cast<long long>(w) * h > kMaxPicturePixels) {
            *refusal = L"剪贴板中的图片大小无效（" + std::to_wstring(w) + L" × " + std::to_wstring(h) + L"），未粘贴";
            outcome = ClipPicture::kRefused;
        } else {
            CImage picture;
            HDC source = CreateCompatibleDC(nullptr);
            HGDIOBJ old = SelectObject(source, bitmap);
            bool copied = false;
            if (picture.Create(w, h, 32)) {
                HDC target = picture.GetDC();
                copied = BitBlt(target, 0, 0, w, h, source, 0, 0, SRCCOPY) != FALSE;
                // The context is given back before Save, so that the bitmap is no longer selected
                // into it while the file is written.
                picture.ReleaseDC();
            }
            // The former bitmap goes back first, so the clipboard's bitmap is not still selected
            // when the context is deleted.
            SelectObject(source, old);
            DeleteDC(source);
            if (copied && SUCCEEDED(picture.Save(path.c_str()))) {
                outcome = ClipPicture::kSaved;
            } else {
                *refusal = L"剪贴板中的图片无法保存";
                outcome = ClipPicture::kRefused;
            }
        }
    }
    CloseClipboard();
    return outcome;
}

// The format query works without opening the clipboard, so RefreshCommandStates can ask it too.
bool ClipboardHasBitmap() {
    return IsClipboardFormatAvailable(CF_BITMAP) != FALSE;
}

}  // namespace

// Without a note this fails silently; a bad position id also shows a message. Only a zero result
// from BuildNoteHtml counts as success. Callers join the folder and a file name with nothing
// between them, so the folder text has to end in a separator.
bool CWndNoteEdit::PictureFolder(std::wstring* folder) {
    if (!m_note) return false;
    if (!noteedit::IsNotePosId(m_note->sPosID)) {
        Refuse(L"笔记的位置标识无效，不能在笔记中保存图片");
        return false;
    }
    return ISwitchboard::Instance().BuildNoteHtml(*folder, m_note, ZySysUser::Instance().GetUser(), 1, 0) == 0;
}

// A clipboard picture becomes a new JPEG in the note's folder; else clipboard HTML with a
// body gives that body, sanitised; else nothing is taken (the caller pastes as the editor
// does). A picture that cannot be taken is refused with a message and counts as taken.
bool CWndNoteEdit::PasteFromClipboard() {
    // A bitmap goes before HTML when the clipboard offers both.
    if (ClipboardHasBitmap()) {
        std::wstring folder;
        // True although nothing was pasted: false would make the caller run the editor's own Paste
        // on the same picture.
        if (!PictureFolder(&folder)) return true;
        const std::wstring name = noteedit::NewGuidText() + L".jpg";
        std::wstring refusal;
        switch (SaveClipboardBitmap(folder + name, &refusal)) {
            case ClipPicture::kSaved: {
                // The picture is inserted only if its file can really be found, so the note does
                // not gain an image element that points at nothing.
                if (GetFileAttributesW((folder + name).c_str()) != INVALID_FILE_ATTRIBUTES) {
                    VARIANT value = vemo::platform::com::TextVariant(noteedit::PictureSource(name));
                    m_editor.ExecCommandValue(L"InsertImage", false, value);
                    // The variant belongs to this function; it is cleared only after the command
                    // has used it.
                    VariantClear(&value);
                }
                return true;
            }
            case ClipPicture::kRefused:
                Refuse(refusal);
                return true;
            // Reached when the bitmap has gone since the first test or the clipboard could not be
            // opened; the HTML below gets its turn.
            case ClipPicture::kNone:
                break;
        }
    }
    std::wstring body;
    if (ReadClipboardHtml(body, nullptr)) {
        m_editor.InsertHtml(noteedit::SanitizePastedHtml(body));
        return true;
    }
    return false;
}

// Takes screen coordinates and returns the pop-up's result id. The -1 for a missing window lies
// below kColourFirstId, so PickedColour turns it down like any other id outside the table.
int CWndNoteEdit::PickColor(int x, int y) {
    auto factory = CGlobalRes::Instance().GetUIFactory();
    auto popup = factory ? factory->CreateUIWindow(kColourWindow, nullptr, FALSE) : nullptr;
    if (!popup || !m_window) return -1;
    // An empty rectangle: the pop-up is anchored to a point, not to an area.
    const RECT at{x, y, x, y};
    return popup->ShowPopup(m_window->GetHWND(), WS_POPUP | 0x20000, WS_EX_NOACTIVATE, &at, FALSE);
}

// Serves both colour buttons: 9000059 sets the background, 9000058 the text colour. The pop-up
// opens at the button's lower left corner, which is converted to screen coordinates first. For
// example, result 900100 gives "FFFFFF" for the background and "#000000" for the text.
void CWndNoteEdit::RunColour(int id, const std::shared_ptr<Oru::ICtrlUnit>& ctrl) {
    if (!ctrl || !m_window) return;
    RECT r{};
    ctrl->GetRect(&r, 1);
    POINT p{r.left, r.bottom};
    ::ClientToScreen(m_window->GetHWND(), &p);
    std::wstring colour;
    if (!noteedit::PickedColour(PickColor(p.x, p.y), id == 9000059, &colour)) return;
    VARIANT value = vemo::platform::com::TextVariant(colour);
    m_editor.ExecCommandValue(id == 9000059 ? L"BackColor" : L"ForeColor", false, value);
    VariantClear(&value);
}

// A result of 0 from the dialog inserts nothing. The typed text is escaped, so "<b>" appears in
// the note as those three characters and not as markup. The shared pointer keeps the edit control
// alive for reading after the dialog has ended.
void CWndNoteEdit::RunTextDialog() {
    auto factory = CGlobalRes::Instance().GetUIFactory();
    auto dialog = factory ? factory->CreateUIWindow(kTextWindow, nullptr, TRUE) : nullptr;
    if (!dialog || !m_window) return;
    std::shared_ptr<Oru::ICtrlUnit> edit;
    dialog->FindCtrl(edit, 9001450);
    if (!edit) return;
    if (dialog->DoModal(m_window->GetHWND(), WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME, 0, nullptr) == 0) return;
    m_editor.InsertHtml(noteedit::EscapeHtmlText(edit->GetText()));
}

void CWndNoteEdit::RunLinkDialog() {
    auto factory = CGlobalRes::Instance().GetUIFactory();
    auto dialog = factory ? factory->CreateUIWindow(kLinkWindow, nullptr, TRUE) : nullptr;
    if (!dialog || !m_window) return;
    std::shared_ptr<Oru::ICtrlUnit> address, text;
    dialog->FindCtrl(address, 900081);
    dialog->FindCtrl(text, 900082);
    if (!address || !text) return;
    // Read before the dialog runs because they fill its fields. The address of an existing link
    // wins; a selection without a link serves as the text and, with the prefix, as the proposed
    // address.
    const std::wstring href = m_editor.GetSelectedLinkHref(), selected = m_editor.GetSelectedText();
    if (!href.empty()) address->SetText(href.c_str());
    if (!selected.empty()) {
        text->SetText(selected.c_str());
        if (href.empty()) address->SetText((L"http://" + selected).c_str());
    }
    if (dialog->DoModal(m_window->GetHWND(), WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME, 0, nullptr) == 0) return;
    // The fields go in as typed; LinkHtml does the escaping and decides whether the address may
    // become a link at all.
    m_editor.InsertHtml(noteedit::LinkHtml(address->GetText(), text->GetText()));
}

// The file is copied into the note's folder under a name no picture there has yet.
bool CWndNoteEdit::InsertPictureFile(const std::wstring& path) {
    std::wstring folder;
    if (!PictureFolder(&folder)) return false;
    // Either kind of slash ends the folder part; a path without one is taken whole as the file
    // name.
    const size_t slash = path.find_last_of(L"\\/");
    const std::wstring base = slash == std::wstring::npos ? path : path.substr(slash + 1);
    const std::wstring name = noteedit::UniquePictureName(folder, base);
    // TRUE makes the copy fail if the file exists. UniquePictureName only looks and reserves
    // nothing, so this protects a picture that took the name in the meantime.
    if (name.empty() || !::CopyFileW(path.c_str(), (folder + name).c_str(), TRUE)) {
        Refuse(L"插入图片失败");
        return false;
    }
    VARIANT value = vemo::platform::com::TextVariant(noteedit::PictureSource(name));
    m_editor.ExecCommandValue(L"InsertImage", false, value);
    VariantClear(&value);
    return true;
}

void CWndNoteEdit::RunPictureDialog() {
    // The buffer must start with a null character, since the dialog reads it as the initial file
    // name. A chosen path that does not fit makes the call fail, and no picture is inserted.
    wchar_t file[MAX_PATH] = {};
    static const wchar_t kFilter[] = L"图片(*.jpg;*.png;*.bmp;*.gif)\0*.bmp;*.jpg;*.png;*.gif\0\0";
    OPENFILENAMEW ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = ::GetActiveWindow();
    ofn.lpstrFilter = kFilter;
    ofn.lpstrFile = file;
    ofn.nMaxFile = MAX_PATH;
    ofn.lpstrDefExt = L"jpg";
    ofn.Flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT;
    if (!GetOpenFileNameW(&ofn)) return;
    InsertPictureFile(file);
}

// Only ids listed in m_commands are run; any other gives 0, meaning not handled. A listed id gives
// 1 even when its dialog was cancelled or its command had no effect.
int CWndNoteEdit::RunCommand(int id, const std::shared_ptr<Oru::ICtrlUnit>& ctrl) {
    auto found = m_commands.find(id);
    if (found == m_commands.end()) return 0;
    switch (id) {
        case 9000054:
            // The editor's own Paste runs only when PasteFromClipboard took nothing; outside edit
            // mode the command does nothing.
            if (m_editor.m_bEditMode && !PasteFromClipboard()) m_editor.ExecCommand(L"Paste");
            break;
        case 9000055: RunTextDialog(); break;
        case 9000058:
        case 9000059: RunColour(id, ctrl); break;
        case 9000072: RunLinkDialog(); break;
        case 9000074: RunPictureDialog(); break;
        // The remaining ids need no code of their own: the table's text is the editor command's
        // name.
        default: m_editor.ExecCommand(found->second);
    }
    return 1;
}

// Events are sorted in a fixed order: size changes, the editor's own buttons, the combos, and last
// the command table through RunCommand. A result of 1 means handled. Without a control the id is
// taken from wParam.
int CWndNoteEdit::OnNotifyEvent(Oru::EVENTTYPE event, const std::shared_ptr<Oru::ICtrlUnit>& ctrl, UINT wParam, LPARAM) {
    const int id = ctrl ? ctrl->GetID() : static_cast<int>(wParam);
    if (event == Oru::UIEVENT_RECT_CHANGED) {
        if (auto box = As<Oru::ICtrlContainer>(ctrl)) {
            std::shared_ptr<Oru::ICtrlUnit> strip;
            // Only a container that holds the label strip causes a new layout; other size changes
            // are just acknowledged.
            box->FindChild(strip, kStrip, FALSE);
            if (strip) RelayoutStrip();
        }
        return 1;
    }
    if (event == Oru::UIEVENT_COMMAND) {
        if (id == kSave) {
            Save(true);
            return 1;
        }
        if (id == kLabelClose) {
            std::shared_ptr<Oru::ICtrlUnit> item;
            // The close button sits inside the label's item, so the parent's text tells which
            // label to close.
            if (ctrl) ctrl->GetParent(item);
            if (item) CloseStripLabel(item->GetText());
            return 1;
        }
        if (id == kMoreLabels) {
            OpenLabelList();
            return 1;
        }
        if (id == kAddLabel) {
            OpenAddLabel();
            return 1;
        }
    }
    if (event == Oru::UIEVENT_COMBO_SEL_CHANGE) {
        // Tested before the lookup by index below, which would otherwise add an empty entry for an
        // unknown id.
        if (!m_commands.count(id)) return 1;
        auto combo = As<Oru::ICtrlComBox>(ctrl);
        if (!combo) return 1;
        VARIANT value;
        VariantInit(&value);
        if (id == 9000057) {
            value.vt = VT_I4;
            // Font sizes count from 1 and combo rows from 0, so the third row, index 2, sends 3.
            // RefreshFontCombos does the reverse.
            value.lVal = combo->GetCurSel() + 1;
        } else {
            value = vemo::platform::com::TextVariant(ctrl->GetText());
        }
        m_editor.ExecCommandValue(m_commands[id], true, value);
        VariantClear(&value);
        return 1;
    }
    if (event != Oru::UIEVENT_COMMAND) return 0;
    return RunCommand(id, ctrl);
}

bool CWndNoteEdit::IsEditorMessage(const MSG* msg, bool compare) const {
    const CHtmlEditWnd& view = compare ? m_compare : m_editor;
    // Without this test a view with no window would match a message with no window, both handles
    // being null.
    if (!view.m_hWnd || !msg->hwnd) return false;
    // The focus may be in a window nested inside the view, so descendants count as well.
    return msg->hwnd == view.m_hWnd || ::IsChild(view.m_hWnd, msg->hwnd);
}

// TRUE keeps the key from being processed further, FALSE lets it take its normal way. The compare
// view answers only to select all and copy. Saving works in the editor even outside edit mode,
// while the commands that change text need edit mode.
BOOL CWndNoteEdit::PreTranslateMessage(MSG* msg) {
    if (!msg || msg->message != WM_KEYDOWN) return FALSE;
    const bool editor = IsEditorMessage(msg, false), compare = m_compareForm && IsEditorMessage(msg, true);
    if (!editor && !compare) return FALSE;
    // The high bit of the key state means that the key is held down.
    const bool ctrl = (::GetKeyState(VK_CONTROL) & 0x8000) != 0, shift = (::GetKeyState(VK_SHIFT) & 0x8000) != 0;
    const bool editing = editor && m_editor.m_bEditMode;
    const WPARAM key = msg->wParam;
    if (ctrl && key == 'A') {
        (editor ? m_editor : m_compare).ExecCommand(L"SelectAll");
    } else if (ctrl && key == 'C') {
        (editor ? m_editor : m_compare).ExecCommand(L"Copy");
    } else if (ctrl && key == 'S' && editor) {
        Save(false);
    } else if (ctrl && key == 'V' && editing) {
        if (!PasteFromClipboard()) m_editor.ExecCommand(L"Paste");
    } else if (ctrl && key == 'X' && editing) {
        m_editor.ExecCommand(L"Cut");
    } else if (ctrl && key == 'Y' && editing) {
        m_editor.ExecCommand(L"Redo");
    } else if (ctrl && key == 'Z' && editing) {
        m_editor.ExecCommand(L"Undo");
    } else if (!ctrl && !shift && key == VK_DELETE && editing) {
        m_editor.ExecCommand(L"Delete");
    } else {
        return FALSE;
    }
    return TRUE;
}

// The flag is only ever set, never reset, so the caller can pass the same one through several
// refreshes. Controls are touched only where their state differs, which keeps the flag true to
// real changes.
void CWndNoteEdit::RefreshCommandStates(bool& changed) {
    if (!m_editor.m_hWnd) return;
    for (const auto& [id, name] : m_commands) {
        if (name.empty()) continue;
        auto ctrl = Ctrl(id);
        if (!ctrl) continue;
        bool enabled = m_editor.QueryCommandEnabled(name);
        // The editor's answer is overruled because PasteFromClipboard deals with bitmaps itself.
        if (id == 9000054 && ClipboardHasBitmap()) enabled = true;
        if (id == 9000072) enabled = true;
        if ((ctrl->IsEnabled() != FALSE) != enabled) {
            ctrl->Enable(enabled ? TRUE : FALSE);
            changed = true;
        }
        // The two font combos show values, not an on or off state; RefreshFontCombos looks after
        // them.
        if (id == 9000056 || id == 9000057) continue;
        if (auto check = As<Oru::ICtrlCheckItem>(ctrl)) {
            const int state = m_editor.QueryCommandState(name) ? 1 : 0;
            if (check->GetCheck() != state) {
                check->SetCheck(state);
                changed = true;
            }
        }
    }
}

// The font combos follow the editor's values where it gives them ("Fontname" a text,
// "Fontsize" a number from 1).
void CWndNoteEdit::RefreshFontCombos(bool& changed) {
    std::wstring name, size;
    auto nameCombo = Ctrl(9000056);
    if (nameCombo && m_editor.QueryCommandValue(L"Fontname", name) && !name.empty() && name != nameCombo->GetText()) {
        nameCombo->SetText(name.c_str());
        changed = true;
    }
    auto sizeCombo = As<Oru::ICtrlComBox>(Ctrl(9000057));
    if (sizeCombo && m_editor.QueryCommandValue(L"Fontsize", size)) {
        // Text that is no number reads as 0 and is ignored. A "3" selects index 2, and only if
        // that row is not selected yet.
        const int n = std::wcstol(size.c_str(), nullptr, 10);
        if (n > 0 && sizeCombo->GetCurSel() + 1 != n) {
            sizeCombo->SetCurSel(n - 1);
            changed = true;
        }
    }
}

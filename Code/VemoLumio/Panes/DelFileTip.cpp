/*
 * Asks the delete question in a modal window and keeps the answer in the object until the caller
 * reads it. The constructor makes the window with this object as its callback, OnInitWindow fills
 * it from the stored settings, and OnWindowEvent records the result and ends the modal loop. The
 * owner has to be set before CreateDelFileWindow, which hands it to DoModal.
 */
#include "Code/VemoLumio/Panes/DelFileTip.h"

#include "Code/VemoLumio/Settings/AppSettings.h"
#include "Code/VemoLumio/Workspace/GlobalRes.h"

namespace {

constexpr int kWindowId = 900135, kQuestionId = 900310, kFilesBoxId = 900311, kOkId = 900312, kCancelId = 900313,
              kTipBoxId = 900314, kFilesHolderId = 900315, kTipHolderId = 900316;

}  // namespace

// Missing: the default; empty: 0; else the text's decimal value.
int GetDeleteFileSetting(int defaultValue) { return ReadTypedSetting(L"DelFileSet", defaultValue); }
int GetDeleteFileTip(int defaultValue) { return ReadTypedSetting(L"DelFileTip", defaultValue); }
void SetDeleteFileSetting(int value) { SetDelFileSet(value); }
void SetDeleteFileTip(int value) { SetDelFileTip(value); }

CDelFileTip::CDelFileTip() {
    // Without a factory m_window stays empty: CreateDelFileWindow then returns at once and the
    // result keeps its initial 0, which counts as a refusal.
    if (auto factory = CGlobalRes::Instance().GetUIFactory()) m_window = factory->CreateUIWindow(kWindowId, this, TRUE);
}

CDelFileTip::~CDelFileTip() = default;

void CDelFileTip::CreateDelFileWindow() {
    if (!m_window) return;
    // The handler captures this object unowned, so the object must outlive the modal run.
    m_window->SetEventHandler([this](Oru::EVENTTYPE event, const std::shared_ptr<Oru::ICtrlUnit>& ctrl, UINT wParam,
                                     LPARAM lParam) { return OnWindowEvent(event, ctrl, wParam, lParam); });
    m_window->DoModal(m_hOwner, WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, 0, nullptr);
}

void CDelFileTip::FindBoxes(std::shared_ptr<Oru::ICtrlCheckItem>& files, std::shared_ptr<Oru::ICtrlCheckItem>& tip) {
    // Looks for the box inside its own holder instead of the whole window. A missing window,
    // holder or box, or a control of another type, ends as an empty pointer, so callers test each
    // box.
    auto inHolder = [this](int holderId, int boxId) -> std::shared_ptr<Oru::ICtrlCheckItem> {
        std::shared_ptr<Oru::ICtrlUnit> holder, box;
        if (m_window) m_window->FindCtrl(holder, holderId);
        if (auto container = std::dynamic_pointer_cast<Oru::ICtrlContainer>(holder))
            container->FindChild(box, boxId, TRUE);
        return std::dynamic_pointer_cast<Oru::ICtrlCheckItem>(box);
    };
    files = inHolder(kFilesHolderId, kFilesBoxId);
    tip = inHolder(kTipHolderId, kTipBoxId);
}

void CDelFileTip::OnInitWindow(const std::shared_ptr<Oru::IUIWindow>& window) {
    // Taken over first, because FindBoxes and the question lookup below both search m_window.
    if (window) m_window = window;
    std::shared_ptr<Oru::ICtrlCheckItem> files, tip;
    FindBoxes(files, tip);
    if (tip) tip->SetCheck(GetDeleteFileTip(0));
    if (files) files->SetCheck(GetDeleteFileSetting(0));
    std::shared_ptr<Oru::ICtrlUnit> question;
    if (m_window) m_window->FindCtrl(question, kQuestionId);
    if (question) question->SetText(m_sText.c_str());
}

int CDelFileTip::OnWindowEvent(Oru::EVENTTYPE event, const std::shared_ptr<Oru::ICtrlUnit>& ctrl, UINT, LPARAM) {
    // A button is released: the engine raises it as a command of the button.
    if ((event != Oru::UIEVENT_LBUTTONUP && event != Oru::UIEVENT_COMMAND) || !ctrl || !m_window) return 0;
    const int id = ctrl->GetID();
    if (id == kOkId) {
        std::shared_ptr<Oru::ICtrlCheckItem> files, tip;
        FindBoxes(files, tip);
        // A box that was not found is stored as 0, replacing whatever value was there.
        SetDeleteFileSetting(files ? files->GetCheck() : 0);
        SetDeleteFileTip(tip ? tip->GetCheck() : 0);
        // Set before EndModal, since the caller reads the result once DoModal has returned.
        m_nResult = 1;
        m_window->EndModal(0, IDOK, 0, nullptr);
    } else if (id == kCancelId) {
        m_nResult = 0;
        m_window->EndModal(0, IDCANCEL, 0, nullptr);
    }
    return 0;
}

bool ConfirmDeleteForGood(const std::wstring& question, HWND owner) {
    // With 1 stored, this returns true without making a window; with 0 or nothing stored, the user
    // is asked.
    if (GetDeleteFileTip(0) != 0) return true;
    CDelFileTip tip;
    tip.SetText(question);
    tip.SetOwner(owner);
    tip.CreateDelFileWindow();
    return tip.GetResult() == 1;
}

#pragma once
// A recording stand-in of the reading view's page-note pane, for the view's own tests.
//
// UseRecordingMarginalia() makes every reading view of the process take the stand-in. It makes
// no window of its own (CreateMarginalia answers a hidden child of the parent), keeps the zoom
// and the active flag, and records one line per call: the call's name and its arguments
// ("SetZoom 150"; a reader annotation as its kind and id, "OnReaderObjectChanged 0 1 {GUID}",
// Header/DocReader/DocReaderIds.h). RecordedCalls gives the lines of a stand-in (none for a
// real pane).

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Code/VemoLumio/Reading/ReadingMarginalia.h"
#include "Header/DocReader/DocReaderIds.h"
#include "Header/Marginalia/IMarginalia.h"
#include "Platform/Text/Unicode.h"

namespace vemolumio_test {

namespace recording_detail {

// " KIND ID" of a reader annotation object, " none" for none.
inline std::string Describe(IDispatch* annotation) {
    if (!annotation) return " none";
    VARIANT v;
    LONG kind = 0;
    std::wstring id;
    if (vemo::platform::com::GetProperty(annotation, kAnnotationKind, &v)) vemo::platform::com::ArgInt(v, &kind);
    VariantClear(&v);
    if (vemo::platform::com::GetProperty(annotation, kAnnotationId, &v)) vemo::platform::com::ArgText(v, &id);
    VariantClear(&v);
    return " " + std::to_string(kind) + " " + vemo::text::WideToUtf8(id);
}

inline std::string U(const std::wstring& s) { return vemo::text::WideToUtf8(s); }

class RecordingMarginalia : public IMarginalia {
public:
    RecordingMarginalia() { Log("NewObject"); }
    HWND CreateMarginalia(HWND parent) override {
        Log("CreateMarginalia");
        m_wnd = CreateWindowExW(0, L"Static", L"", WS_CHILD, 0, 0, 0, 0, parent, nullptr, nullptr, nullptr);
        return m_wnd;
    }
    HRESULT AttachReader(IDispatch*& reader) override {
        Log(reader ? "AttachReader reader" : "AttachReader null");
        return S_OK;
    }
    void LoadNotes(const std::wstring& unit, const std::wstring& literature) override {
        Log("LoadNotes " + U(unit) + " " + U(literature));
    }
    void SetCurrentPage(int page) override { Log("SetCurrentPage " + std::to_string(page)); }
    long OnReaderObjectChanged(short action, IDispatch* object) override {
        Log("OnReaderObjectChanged " + std::to_string(action) + Describe(object));
        return 0;
    }
    void SyncWithReader() override {
        m_active = 1;
        Log("SyncWithReader");
    }
    void OnReaderObjectSelected(IDispatch* object) override { Log("OnReaderObjectSelected" + Describe(object)); }
    void Reserved(int) override {}
    int BeginNoteSelection(int value) override {
        Log("BeginNoteSelection " + std::to_string(value));
        return value;
    }
    int AddNoteFromSelection(IDispatch* object, const std::wstring& kind, const std::vector<std::wstring>*) override {
        Log("AddNoteFromSelection" + Describe(object) + " " + U(kind));
        return 0;
    }
    void SelectReaderObject(IDispatch* object) override { Log("SelectReaderObject" + Describe(object)); }
    void DeleteNote(const std::wstring& id, int erase, int deleteStored) override {
        Log("DeleteNote " + U(id) + " " + std::to_string(erase) + " " + std::to_string(deleteStored));
    }
    void SetNotifyCallback(NoteNotifyCallback callback) override {
        m_notify = std::move(callback);
        Log("SetNotifyCallback");
    }
    void SelectNote(const wchar_t* id, int bringIntoView) override {
        Log("SelectNote " + U(id ? id : L"") + " " + std::to_string(bringIntoView));
    }
    void SetZoom(int percentage) override {
        if (percentage == m_zoom) return;
        m_zoom = percentage;
        Log("SetZoom " + std::to_string(percentage));
    }
    void GetSelectedObject(IDispatch** out) override {
        if (out) *out = nullptr;
    }
    int RestoreNote(const std::wstring& id) override {
        Log("RestoreNote " + U(id));
        return 0;
    }
    int SetActive(int active) override {
        m_active = active;
        Log("SetActive " + std::to_string(active));
        return active;
    }
    void ReloadSettings() override { Log("ReloadSettings"); }
    int AddEditedNote(std::shared_ptr<SNoteInfo>, IDispatch* object, const std::wstring& kind,
                      const std::vector<std::wstring>*) override {
        Log("AddEditedNote" + Describe(object) + " " + U(kind));
        return 0;
    }

    std::vector<std::string> Calls() const {
        std::lock_guard<std::mutex> g(m_lock);
        return m_calls;
    }

private:
    void Log(std::string line) {
        std::lock_guard<std::mutex> g(m_lock);
        m_calls.push_back(std::move(line));
    }
    mutable std::mutex m_lock;
    std::vector<std::string> m_calls;
    NoteNotifyCallback m_notify;
    HWND m_wnd = nullptr;
    int m_active = 0;
    int m_zoom = 0;
};

}  // namespace recording_detail

inline std::shared_ptr<IMarginalia> NewRecordingMarginalia() {
    return std::make_shared<recording_detail::RecordingMarginalia>();
}

inline void UseRecordingMarginalia() { View::SetReadingMarginaliaMakerForTests(&NewRecordingMarginalia); }

inline std::vector<std::string> RecordedCalls(const IMarginalia* pane) {
    const auto* recording = dynamic_cast<const recording_detail::RecordingMarginalia*>(pane);
    return recording ? recording->Calls() : std::vector<std::string>();
}

}  // namespace vemolumio_test

// The recording stand-in of the page-note pane (Header/Marginalia/IMarginalia.h).

#include <mutex>

#include "Header/DocReader/DocReaderIds.h"
#include "Header/Marginalia/IMarginalia.h"
#include "Platform/Text/Unicode.h"

namespace {

// " KIND ID" of a reader annotation object, "" for none.
std::string Describe(IDispatch* annotation) {
    // The text starts with a blank so that it can be put straight after the call's name:
    // "SelectAnnotation" becomes "SelectAnnotation none" without an annotation.
    if (!annotation) return " none";
    VARIANT v;
    LONG kind = 0;
    std::wstring id;
    // A property that cannot be read leaves its default, so an annotation that gives neither is
    // written with kind 0 and an empty id.
    if (vemo::platform::com::GetProperty(annotation, kAnnotationKind, &v)) vemo::platform::com::ArgInt(v, &kind);
    VariantClear(&v);
    if (vemo::platform::com::GetProperty(annotation, kAnnotationId, &v)) vemo::platform::com::ArgText(v, &id);
    VariantClear(&v);
    return " " + std::to_string(kind) + " " + vemo::text::WideToUtf8(id);
}

class RecordingMarginalia : public IMarginalia {
public:
    RecordingMarginalia() { Log("NewObject"); }
    HWND CreateMarginalia(HWND parent) override {
        Log("CreateMarginalia");
        // Without WS_VISIBLE and with no size the child is never seen; the system destroys it
        // together with its parent.
        m_wnd = CreateWindowExW(0, L"Static", L"", WS_CHILD, 0, 0, 0, 0, parent, nullptr, nullptr, nullptr);
        return m_wnd;
    }
    HRESULT AttachReader(IDispatch* reader) override {
        Log(reader ? "AttachReader reader" : "AttachReader null");
        return S_OK;
    }
    void SetNotifyCallback(std::function<int(std::wstring, int, ENoteSetsWndNotify)> callback) override {
        m_notify = std::move(callback);
        Log("SetNotifyCallback");
    }
    int SetActive(int active) override {
        m_active = active;
        Log("SetActive " + std::to_string(active));
        return active;
    }
    void SyncCurrentPage() override {
        // Synchronising also marks the pane active, as SetActive(1) would, but leaves its own line
        // and no SetActive line.
        m_active = 1;
        Log("SyncCurrentPage");
    }
    void SetCurrentPage(int page) override { Log("SetCurrentPage " + std::to_string(page)); }
    int AddNoteAtSelection(short eventKind, IDispatch* annotation) override {
        Log("AddNoteAtSelection " + std::to_string(eventKind) + Describe(annotation));
        return 0;
    }
    void OnAnnotationSelected(IDispatch* annotation) override { Log("OnAnnotationSelected" + Describe(annotation)); }
    void SelectAnnotation(IDispatch* annotation) override { Log("SelectAnnotation" + Describe(annotation)); }
    int DeleteNote(const std::wstring& id, BOOL flag, int how) override {
        Log("DeleteNote " + vemo::text::WideToUtf8(id) + " " + std::to_string(flag) + " " + std::to_string(how));
        return 0;
    }
    void SetZoom(int percentage) override {
        // A repeated zoom leaves no line: 150, 150, 100 records two. The kept value starts at 0,
        // so a first call with 0 is not recorded either.
        if (percentage == m_zoom) return;
        m_zoom = percentage;
        Log("SetZoom " + std::to_string(percentage));
    }
    int LocateNote(const std::wstring& id, const std::wstring&, int) override {
        // The line holds the id alone; the other two arguments are not recorded.
        Log("LocateNote " + vemo::text::WideToUtf8(id));
        return 0;
    }
    void ReloadSettings() override { Log("ReloadSettings"); }
    std::vector<std::string> Calls() const override {
        // The caller gets a copy made under the lock, so lines added later by another thread do
        // not disturb it.
        std::lock_guard<std::mutex> g(m_lock);
        return m_calls;
    }

private:
    void Log(std::string line) {
        std::lock_guard<std::mutex> g(m_lock);
        m_calls.push_back(std::move(line));
    }
    // Mutable because the const Calls has to lock it too.
    mutable std::mutex m_lock;
    std::vector<std::string> m_calls;
    std::function<int(std::wstring, int, ENoteSetsWndNotify)> m_notify;
    HWND m_wnd = nullptr;
    int m_active = 0;
    int m_zoom = 0;
};

}  // namespace

std::shared_ptr<IMarginalia> IMarginalia::NewObject() {
    auto pane = std::make_shared<RecordingMarginalia>();
    return pane;
}

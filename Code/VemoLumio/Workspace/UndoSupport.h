#pragma once
// A back/forward history of shown entries: the current entry, a back list (oldest first) of
// at most kMaxBack entries and a forward list (the entry to show next is the last).
//
// - Record: the current entry goes to the back list (the oldest are dropped beyond
//   kMaxBack), the new one becomes current, the forward list is emptied.
// - GoBack: with an empty back list the current entry is dropped (nothing is current).
//   Otherwise the current entry goes to the forward list and the last back entry becomes
//   current and is re-shown; an entry whose re-show answers 0 is skipped and the walk goes on.
// - GoForward: with an empty forward list nothing changes. Otherwise the current entry goes to
//   the back list (no trim) and the last forward entry becomes current and is re-shown, with
//   the same skipping.
// Not thread-safe: one thread (the user-interface thread) owns it; Record, GoBack and
// GoForward check that it is the thread of their first call (ThreadChecker.h).

#include <functional>
#include <memory>
#include <vector>

#include "Platform/System/ThreadChecker.h"

template <class T>
class CUndoSupport {
public:
    static constexpr size_t kMaxBack = 10;

    virtual ~CUndoSupport() = default;

    void Record(const T& entry) {
        VEMO_CHECK_ON_OWNER_THREAD(m_ownerThread);
        if (m_current)
            m_back.push_back(*m_current);
        else
            m_current = std::make_unique<T>();
        *m_current = entry;
        while (m_back.size() > kMaxBack) m_back.erase(m_back.begin());
        m_forward.clear();
    }

    int GoBack() {
        VEMO_CHECK_ON_OWNER_THREAD(m_ownerThread);
        for (;;) {
            if (m_back.empty()) {
                m_current.reset();
                return 0;
            }
            if (m_current)
                m_forward.push_back(*m_current);
            else
                m_current = std::make_unique<T>();
            *m_current = std::move(m_back.back());
            m_back.pop_back();
            if (ShowBack(m_current.get()) != 0) return 0;
        }
    }

    int GoForward() {
        VEMO_CHECK_ON_OWNER_THREAD(m_ownerThread);
        for (;;) {
            if (m_forward.empty()) return 0;
            if (m_current)
                m_back.push_back(*m_current);
            else
                m_current = std::make_unique<T>();
            *m_current = std::move(m_forward.back());
            m_forward.pop_back();
            if (ShowForward(m_current.get()) != 0) return 0;
        }
    }

    int BackCount() const { return static_cast<int>(m_back.size()); }
    int ForwardCount() const { return static_cast<int>(m_forward.size()); }
    const T* Current() const { return m_current.get(); }
    const std::vector<T>& BackList() const { return m_back; }
    const std::vector<T>& ForwardList() const { return m_forward; }

    std::function<int(T*)> m_onBack;
    std::function<int(T*)> m_onForward;

protected:
    // Re-show an entry; non-zero when it was shown.
    virtual int ShowBack(T* entry) { return m_onBack ? m_onBack(entry) : 0; }
    virtual int ShowForward(T* entry) { return m_onForward ? m_onForward(entry) : 0; }

private:
    std::unique_ptr<T> m_current;
    std::vector<T> m_back;
    std::vector<T> m_forward;
    vemo::platform::ThreadChecker m_ownerThread;
};

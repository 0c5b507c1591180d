// The non-template parts of the window-implementation bases.

#include "Platform/Window/WindowImpl.h"

#include <algorithm>

#include "Platform/Window/Internal.h"

using vemo::platform::window::detail::CurrentThreadId;

namespace {
// One lock shared by all class-info objects. It is allocated and never deleted, so it stays usable
// by code that still runs while static objects are destroyed at exit.
std::mutex& ClassInfoLock() {
    static auto* m = new std::mutex();
    return *m;
}
}  // namespace

// Registers on the first successful call; later calls return the stored atom. A failure leaves
// m_atom at 0, so the next call tries again.
ATOM CWndClassInfo::Register(WNDPROC* pProc) {
    std::lock_guard<std::mutex> g(ClassInfoLock());
    // Done before the early return, so later calls also receive the procedure to chain to: the one
    // saved from the superclassed original, or else DefWindowProcW.
    if (pProc) *pProc = pWndProc ? pWndProc : ::DefWindowProcW;
    if (m_atom) return m_atom;
    if (!m_wc.hInstance) m_wc.hInstance = vemo::platform::window::ModuleInstance();
    if (m_lpszOrigName) {
        // A superclass: the original's traits, its procedure behind ours.
        WNDCLASSEXW orig{};
        orig.cbSize = sizeof orig;
        if (!::GetClassInfoExW(nullptr, m_lpszOrigName, &orig) && !::GetClassInfoExW(m_wc.hInstance, m_lpszOrigName, &orig))
            return 0;
        pWndProc = orig.lpfnWndProc;
        if (pProc) *pProc = pWndProc;
        m_wc.style = orig.style;
        m_wc.cbClsExtra = orig.cbClsExtra;
        m_wc.cbWndExtra = orig.cbWndExtra;
        m_wc.hCursor = orig.hCursor;
        m_wc.hbrBackground = orig.hbrBackground;
    }
    // Comes after the superclass traits are copied, so an explicitly named cursor replaces the
    // inherited one.
    if (m_lpszCursorID) m_wc.hCursor = ::LoadCursorW(m_bSystemCursor ? nullptr : m_wc.hInstance, m_lpszCursorID);
    // Builds a name from this object's address, which differs between live objects. With 64-bit
    // pointers the shift runs from 60 down to 0, giving 16 digits: 0x7F00 becomes
    // "Vemo:0000000000007F00". m_szAutoName must therefore hold 22 characters with the terminator.
    if (!m_wc.lpszClassName) {
        static const wchar_t kDigits[] = L"0123456789ABCDEF";
        std::wstring name = L"Vemo:";
        auto v = reinterpret_cast<uintptr_t>(this);
        for (int shift = static_cast<int>(sizeof(v) * 8) - 4; shift >= 0; shift -= 4) name += kDigits[(v >> shift) & 0xF];
        std::copy(name.begin(), name.end(), m_szAutoName);
        m_szAutoName[name.size()] = 0;
        m_wc.lpszClassName = m_szAutoName;
    }
    WNDCLASSEXW existing{};
    // An already registered class of this name is reused, since registering it again for the same
    // instance would fail.
    ATOM atom = static_cast<ATOM>(::GetClassInfoExW(m_wc.hInstance, m_wc.lpszClassName, &existing));
    if (!atom) atom = ::RegisterClassExW(&m_wc);
    m_atom = atom;
    return m_atom;
}

// ---- CMessageLoop -----------------------------------------------------------------------

namespace {
// Removes the first occurrence only, so an entry added twice needs two removals. During a walk the
// slot is nulled rather than erased, which keeps the indices of the running loops valid.
template <class T>
BOOL RemoveFrom(std::vector<T*>& v, T* p, bool walking) {
    auto it = std::find(v.begin(), v.end(), p);
    if (it == v.end()) return FALSE;
    if (walking) *it = nullptr;  // compacted once the walk is over
    else v.erase(it);
    return TRUE;
}
}  // namespace

BOOL CMessageLoop::AddMessageFilter(CMessageFilter* pMessageFilter) {
    if (!pMessageFilter) return FALSE;
    m_aMsgFilter.push_back(pMessageFilter);
    return TRUE;
}

BOOL CMessageLoop::RemoveMessageFilter(CMessageFilter* pMessageFilter) {
    return RemoveFrom(m_aMsgFilter, pMessageFilter, m_walking > 0);
}

BOOL CMessageLoop::AddIdleHandler(CIdleHandler* pIdleHandler) {
    if (!pIdleHandler) return FALSE;
    m_aIdleHandler.push_back(pIdleHandler);
    return TRUE;
}

BOOL CMessageLoop::RemoveIdleHandler(CIdleHandler* pIdleHandler) {
    return RemoveFrom(m_aIdleHandler, pIdleHandler, m_walking > 0);
}

void CMessageLoop::Compact() {
    // A filter or handler may itself pump messages and start an inner walk. Only when the
    // outermost one has ended may slots move.
    if (m_walking > 0) return;
    m_aMsgFilter.erase(std::remove(m_aMsgFilter.begin(), m_aMsgFilter.end(), nullptr), m_aMsgFilter.end());
    m_aIdleHandler.erase(std::remove(m_aIdleHandler.begin(), m_aIdleHandler.end(), nullptr), m_aIdleHandler.end());
}

// Messages answered FALSE do not start another idle pass in Run, so a stream of mouse moves or
// repaints does not run the idle handlers each time.
BOOL CMessageLoop::IsIdleMessage(MSG* pMsg) {
    switch (pMsg->message) {
        case WM_MOUSEMOVE:
        case WM_NCMOUSEMOVE:
        case WM_PAINT:
        case 0x0118:  // the system's caret-blink timer
            return FALSE;
        default:
            return TRUE;
    }
}

BOOL CMessageLoop::PreTranslateMessage(MSG* pMsg) {
    ++m_walking;
    BOOL eaten = FALSE;
    // The newest filter goes first, and the first to take the message stops the walk. With three
    // filters the indices are 2, 1, 0; one added meanwhile waits for the next message. The bound
    // is checked again inside because the vector can change during a call.
    for (size_t i = m_aMsgFilter.size(); i-- > 0 && !eaten;) {
        CMessageFilter* f = i < m_aMsgFilter.size() ? m_aMsgFilter[i] : nullptr;
        if (f && f->PreTranslateMessage(pMsg)) eaten = TRUE;
    }
    --m_walking;
    Compact();
    return eaten;
}

BOOL CMessageLoop::OnIdle(int) {
    ++m_walking;
    // The size is read afresh each round, so a handler added during the pass still runs in it. An
    // index survives the reallocation that push_back may cause; an iterator would not.
    for (size_t i = 0; i < m_aIdleHandler.size(); ++i) {
        if (CIdleHandler* h = m_aIdleHandler[i]) h->OnIdle();
    }
    --m_walking;
    Compact();
    // FALSE tells Run that idle work is finished until a message arms it again.
    return FALSE;
}

int CMessageLoop::Run() {
    BOOL doIdle = TRUE;
    int idleCount = 0;
    for (;;) {
        // Idle work runs only while the queue is empty. PM_NOREMOVE leaves a waiting message for
        // GetMessageW below.
        while (doIdle && !::PeekMessageW(&m_msg, nullptr, 0, 0, PM_NOREMOVE)) {
            if (!OnIdle(idleCount++)) doIdle = FALSE;
        }
        BOOL r = ::GetMessageW(&m_msg, nullptr, 0, 0);
        if (r == -1) continue;
        if (!r) break;
        if (!PreTranslateMessage(&m_msg)) {
            ::TranslateMessage(&m_msg);
            ::DispatchMessageW(&m_msg);
        }
        // Checked for messages that a filter took as well, so these also arm the next idle pass.
        if (IsIdleMessage(&m_msg)) {
            doIdle = TRUE;
            idleCount = 0;
        }
    }
    // GetMessageW returned 0 for WM_QUIT, whose wParam carries the exit code.
    return static_cast<int>(m_msg.wParam);
}

// ---- CAppModule -------------------------------------------------------------------------

HRESULT CAppModule::Init(void*, HINSTANCE hInstance, const GUID*) {
    m_hInst = hInstance;
    vemo::platform::window::SetModuleInstance(hInstance);
    return S_OK;
}

void CAppModule::Term() {
    std::lock_guard<std::mutex> g(m_lock);
    // Forgets the pointers without deleting the loops, which belong to whoever added them.
    m_loops.clear();
}

BOOL CAppModule::AddMessageLoop(CMessageLoop* pMsgLoop) {
    if (!pMsgLoop) return FALSE;
    std::lock_guard<std::mutex> g(m_lock);
    // emplace does not overwrite: a thread that already has a loop keeps it and gets FALSE.
    return m_loops.emplace(CurrentThreadId(), pMsgLoop).second ? TRUE : FALSE;
}

BOOL CAppModule::RemoveMessageLoop() {
    std::lock_guard<std::mutex> g(m_lock);
    return m_loops.erase(CurrentThreadId()) ? TRUE : FALSE;
}

// Thread id 0 stands for the calling thread; null when that thread has no loop.
CMessageLoop* CAppModule::GetMessageLoop(DWORD dwThreadID) const {
    std::lock_guard<std::mutex> g(m_lock);
    auto it = m_loops.find(dwThreadID ? dwThreadID : CurrentThreadId());
    return it == m_loops.end() ? nullptr : it->second;
}

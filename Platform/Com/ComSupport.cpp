// The compiler's COM support classes.
#include "Platform/Com/ComSupport.h"

#include "Platform/System/Error.h"
#include "Platform/Text/Unicode.h"

// Null leaves m_text unset, so the object converts to nullptr, whereas "" allocates a BSTR of
// length 0.
_bstr_t::_bstr_t(const char* s) {
    if (!s) return;
    const std::wstring w = vemo::text::Utf8ToWide(s);
    m_text = std::make_shared<Text>(SysAllocStringLen(w.data(), static_cast<UINT>(w.size())));
}

namespace {
const VARIANT* Plain(const VARIANT* v) {
    while (v && v->vt == (VT_BYREF | VT_VARIANT)) v = v->pvarVal;
    return v;
}
}  // namespace

_variant_t::operator long() const {
    LONG n = 0;
    return vemo::platform::com::ArgInt(*this, &n) ? n : 0;
}

// Booleans are read directly, also through references. Any other value is true when ArgInt yields
// a nonzero number, so VT_I4 2 is true and a text is false.
_variant_t::operator bool() const {
    const VARIANT* v = Plain(this);
    if (v->vt == VT_BOOL) return v->boolVal != VARIANT_FALSE;
    if (v->vt == (VT_BYREF | VT_BOOL)) return *v->pboolVal != VARIANT_FALSE;
    return static_cast<long>(*this) != 0;
}

// Text is tried first because ArgInt refuses it. Numbers become decimal digits: VT_I4 42 gives
// "42" and VARIANT_TRUE gives "1". Anything else gives the null string.
_variant_t::operator _bstr_t() const {
    std::wstring text;
    if (vemo::platform::com::ArgText(*this, &text)) return _bstr_t(text.c_str());
    LONG n = 0;
    if (vemo::platform::com::ArgInt(*this, &n)) return _bstr_t(std::to_wstring(n).c_str());
    return _bstr_t();
}

_variant_t::operator IDispatch*() const {
    IDispatch* d = vemo::platform::com::ArgObject(*this);
    // ArgObject only lends its pointer, so the caller's reference is added here.
    if (d) d->AddRef();
    return d;
}

_com_error::_com_error(HRESULT hr, IErrorInfo* perrinfo, bool fAddRef) : m_hr(hr), m_info(perrinfo) {
    if (m_info && fAddRef) m_info->AddRef();
    if (!m_info) GetErrorInfo(0, &m_info);
}

_com_error::_com_error(const _com_error& o) : m_hr(o.m_hr), m_info(o.m_info) {
    if (m_info) m_info->AddRef();
}

_com_error& _com_error::operator=(const _com_error& o) {
    if (this != &o) {
        // AddRef comes before Release because both errors may hold the same error object, which
        // could otherwise die in between.
        if (o.m_info) o.m_info->AddRef();
        if (m_info) m_info->Release();
        m_hr = o.m_hr;
        m_info = o.m_info;
        // The cached text belongs to the old HRESULT; ErrorMessage formats it anew when it is
        // empty.
        m_message.clear();
    }
    return *this;
}

_com_error::~_com_error() {
    if (m_info) m_info->Release();
}

WORD _com_error::WCode() const {
    const DWORD h = static_cast<DWORD>(m_hr);
    // 0x80040205 gives 5. Codes outside the range give 0, as does 0x80040200 itself.
    return h >= 0x80040200u && h <= 0x8004FFFFu ? static_cast<WORD>(h - 0x80040200u) : 0;
}

IErrorInfo* _com_error::ErrorInfo() const {
    if (m_info) m_info->AddRef();
    return m_info;
}

// The pointer belongs to m_message and holds until this object is assigned to or destroyed.
const wchar_t* _com_error::ErrorMessage() const {
    if (m_message.empty()) {
        wchar_t buf[512] = {};
        FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_MAX_WIDTH_MASK, nullptr, static_cast<DWORD>(m_hr), 0,
                       buf, 512, nullptr);
        m_message = buf;
    }
    return m_message.c_str();
}

_bstr_t _com_error::Description() const {
    BSTR b = nullptr;
    if (m_info) m_info->GetDescription(&b);
    // GetDescription hands over the BSTR, so false takes it without a copy and Text frees it.
    return b ? _bstr_t(b, false) : _bstr_t();
}

_bstr_t _com_error::Source() const {
    BSTR b = nullptr;
    if (m_info) m_info->GetSource(&b);
    return b ? _bstr_t(b, false) : _bstr_t();
}

_GUID _com_error::GUID() const {
    ::GUID g = GUID_NULL;
    if (m_info) m_info->GetGUID(&g);
    return g;
}

void _com_issue_error(HRESULT hr) { throw _com_error(hr); }

void _com_issue_errorex(HRESULT hr, IUnknown* object, REFIID riid) {
    ISupportErrorInfo* support = nullptr;
    bool supported = false;
    if (object && SUCCEEDED(object->QueryInterface(IID_ISupportErrorInfo, reinterpret_cast<void**>(&support))) && support) {
        supported = support->InterfaceSupportsErrorInfo(riid) == S_OK;
        support->Release();
    }
    IErrorInfo* info = nullptr;
    if (supported) GetErrorInfo(0, &info);
    // False passes the reference from GetErrorInfo on to the exception, which releases it.
    throw _com_error(hr, info, false);
}

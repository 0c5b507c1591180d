// The type library's description: its resource form (one walk writes and reads it) and the
// IDL-like text it is compiled from.
#include "Platform/Com/TypeLibData.h"

#include <cwctype>

#include "Platform/Text/Unicode.h"

namespace vemo::platform::com::tlb {

namespace {

constexpr DWORD kMagic = 0x424C5456;  // "VTLB"
constexpr DWORD kVersion = 1;

class Writer {
public:
    std::vector<unsigned char> out;
    bool ok = true;
    void U16(WORD& v) { Bytes(v, 2); }
    void U32(DWORD& v) { Bytes(v, 4); }
    void I32(LONG& v) {
        DWORD u = static_cast<DWORD>(v);
        U32(u);
    }
    void Str(std::wstring& s) {
        const std::string u = vemo::text::WideToUtf8(s);
        DWORD n = static_cast<DWORD>(u.size());
        U32(n);
        out.insert(out.end(), u.begin(), u.end());
    }
    void Guid(GUID& g) {
        U32(reinterpret_cast<DWORD&>(g.Data1));
        U16(g.Data2);
        U16(g.Data3);
        out.insert(out.end(), g.Data4, g.Data4 + 8);
    }
    template <class T, class F>
    void List(std::vector<T>& v, F each) {
        DWORD n = static_cast<DWORD>(v.size());
        U32(n);
        for (T& x : v) each(*this, x);
    }

private:
    template <class T>
    void Bytes(T v, int n) {
        for (int i = 0; i < n; ++i) out.push_back(static_cast<unsigned char>(static_cast<unsigned long long>(v) >> (8 * i)));
    }
};

class Reader {
public:
    Reader(const unsigned char* p, size_t n) : m_p(p), m_left(n) {}
    bool ok = true;
    void U16(WORD& v) { v = static_cast<WORD>(Bytes(2)); }
    void U32(DWORD& v) { v = static_cast<DWORD>(Bytes(4)); }
    void I32(LONG& v) { v = static_cast<LONG>(static_cast<DWORD>(Bytes(4))); }
    void Str(std::wstring& s) {
        DWORD n = 0;
        U32(n);
        if (!ok || n > m_left) return Fail();
        s = vemo::text::Utf8ToWide(std::string_view(reinterpret_cast<const char*>(m_p), n));
        m_p += n;
        m_left -= n;
    }
    void Guid(GUID& g) {
        U32(reinterpret_cast<DWORD&>(g.Data1));
        U16(g.Data2);
        U16(g.Data3);
        if (!ok || m_left < 8) return Fail();
        std::copy(m_p, m_p + 8, g.Data4);
        m_p += 8;
        m_left -= 8;
    }
    template <class T, class F>
    void List(std::vector<T>& v, F each) {
        DWORD n = 0;
        U32(n);
        if (!ok || n > m_left) return Fail();  // every element takes a byte at least
        v.resize(n);
        for (T& x : v) {
            if (!ok) return;
            each(*this, x);
        }
    }
    bool AtEnd() const { return ok && m_left == 0; }

private:
    void Fail() { ok = false; }
    unsigned long long Bytes(int n) {
        if (!ok || m_left < static_cast<size_t>(n)) {
            Fail();
            return 0;
        }
        unsigned long long v = 0;
        for (int i = n - 1; i >= 0; --i) v = (v << 8) | m_p[i];
        m_p += n;
        m_left -= static_cast<size_t>(n);
        return v;
    }
    const unsigned char* m_p;
    size_t m_left;
};

template <class Op>
void WalkType(Op& op, Type& t) {
    op.U16(t.vt);
    op.U16(t.pointers);
    op.Str(t.name);
}

template <class Op>
void WalkLibrary(Op& op, TypeLibrary& lib) {
    op.Str(lib.name);
    op.Guid(lib.libid);
    op.U16(lib.major);
    op.U16(lib.minor);
    op.U32(lib.lcid);
    op.Str(lib.help);
    op.U16(lib.flags);
    op.List(lib.types, [](Op& o, TypeInfoData& t) {
        WORD kind = t.kind;
        o.U16(kind);
        t.kind = static_cast<Kind>(kind);
        o.Str(t.name);
        o.Guid(t.guid);
        o.Str(t.help);
        o.U16(t.flags);
        o.Str(t.base);
        o.List(t.functions, [](Op& f, Function& fn) {
            f.Str(fn.name);
            f.I32(fn.id);
            f.U16(fn.invokeKind);
            f.Str(fn.help);
            WalkType(f, fn.result);
            f.U16(fn.vtableIndex);
            f.List(fn.params, [](Op& p, Param& param) {
                p.Str(param.name);
                WalkType(p, param.type);
                p.U16(param.flags);
            });
        });
        o.List(t.implemented, [](Op& i, Implemented& impl) {
            i.Str(impl.name);
            i.U16(impl.flags);
        });
    });
}

// ---------------------------------------------------------------------------------------------
// The text

struct IdlError {
    int line;
    std::wstring what;
};

class Idl {
public:
    explicit Idl(std::wstring_view text) : m_text(text) {}

    void Parse(TypeLibrary& lib) {
        bool sawLibrary = false;
        for (;;) {
            Skip();
            if (m_pos >= m_text.size()) break;
            std::vector<Attribute> attrs = Attributes();
            const std::wstring word = Identifier();
            if (word == L"import" || word == L"importlib") {
                Until(L';');
            } else if (word == L"library") {
                if (sawLibrary) Fail(L"a second library");
                sawLibrary = true;
                Library(lib, attrs);
            } else if (word == L"interface" || word == L"dispinterface" || word == L"coclass") {
                lib.types.push_back(TypeOf(word, attrs));
            } else {
                Fail(L"\"" + word + L"\" is not known here");
            }
        }
        if (!sawLibrary) Fail(L"no library");
    }

    int Line() const { return m_line; }

private:
    struct Attribute {
        std::wstring name, argument;
    };

    [[noreturn]] void Fail(const std::wstring& what) const { throw IdlError{m_line, what}; }

    void Skip() {
        for (;;) {
            while (m_pos < m_text.size() && std::iswspace(static_cast<wint_t>(m_text[m_pos]))) {
                if (m_text[m_pos] == L'\n') ++m_line;
                ++m_pos;
            }
            if (m_text.substr(m_pos, 2) == L"//") {
                while (m_pos < m_text.size() && m_text[m_pos] != L'\n') ++m_pos;
                continue;
            }
            return;
        }
    }

    bool Peek(wchar_t c) {
        Skip();
        return m_pos < m_text.size() && m_text[m_pos] == c;
    }
    bool Take(wchar_t c) {
        if (!Peek(c)) return false;
        ++m_pos;
        return true;
    }
    void Expect(wchar_t c) {
        if (!Take(c)) Fail(std::wstring(L"\"") + c + L"\" expected");
    }

    std::wstring Identifier() {
        Skip();
        size_t start = m_pos;
        while (m_pos < m_text.size() && (std::iswalnum(static_cast<wint_t>(m_text[m_pos])) || m_text[m_pos] == L'_')) ++m_pos;
        if (start == m_pos) Fail(L"a name expected");
        return std::wstring(m_text.substr(start, m_pos - start));
    }

    // The text up to c (not taken), quotes kept.
    std::wstring Until(wchar_t c) {
        std::wstring out;
        while (m_pos < m_text.size() && m_text[m_pos] != c) {
            if (m_text[m_pos] == L'\n') ++m_line;
            out += m_text[m_pos++];
        }
        if (m_pos >= m_text.size()) Fail(std::wstring(L"\"") + c + L"\" expected before the end");
        ++m_pos;
        return out;
    }

    std::vector<Attribute> Attributes() {
        std::vector<Attribute> attrs;
        if (!Take(L'[')) return attrs;
        for (;;) {
            Attribute a;
            a.name = Identifier();
            if (Take(L'(')) a.argument = Until(L')');
            attrs.push_back(std::move(a));
            if (Take(L']')) return attrs;
            Expect(L',');
        }
    }

    std::wstring Quoted(const Attribute& a) {
        std::wstring s = a.argument;
        while (!s.empty() && std::iswspace(static_cast<wint_t>(s.front()))) s.erase(0, 1);
        while (!s.empty() && std::iswspace(static_cast<wint_t>(s.back()))) s.pop_back();
        if (s.size() < 2 || s.front() != L'"' || s.back() != L'"') Fail(a.name + L" wants a text in quotes");
        return s.substr(1, s.size() - 2);
    }

    GUID Uuid(const Attribute& a) {
        std::wstring s = a.argument;
        while (!s.empty() && std::iswspace(static_cast<wint_t>(s.front()))) s.erase(0, 1);
        while (!s.empty() && std::iswspace(static_cast<wint_t>(s.back()))) s.pop_back();
        GUID g{};
        if (FAILED(CLSIDFromString((L"{" + s + L"}").c_str(), &g))) Fail(L"\"" + s + L"\" is not a GUID");
        return g;
    }

    long Number(const std::wstring& s) {
        wchar_t* end = nullptr;
        const long v = std::wcstol(s.c_str(), &end, 0);
        if (s.empty() || (end && *end && !std::iswspace(static_cast<wint_t>(*end)))) Fail(L"\"" + s + L"\" is not a number");
        return v;
    }

    void Library(TypeLibrary& lib, const std::vector<Attribute>& attrs) {
        bool hasUuid = false;
        for (const Attribute& a : attrs) {
            if (a.name == L"uuid") lib.libid = Uuid(a), hasUuid = true;
            else if (a.name == L"version") {
                const size_t dot = a.argument.find(L'.');
                lib.major = static_cast<WORD>(Number(a.argument.substr(0, dot)));
                lib.minor = dot == std::wstring::npos ? 0 : static_cast<WORD>(Number(a.argument.substr(dot + 1)));
            } else if (a.name == L"lcid") lib.lcid = static_cast<DWORD>(Number(a.argument));
            else if (a.name == L"helpstring") lib.help = Quoted(a);
            else Fail(L"unknown library attribute \"" + a.name + L"\"");
        }
        if (!hasUuid) Fail(L"the library has no uuid");
        lib.name = Identifier();
        Expect(L'{');
        for (;;) {
            if (Take(L'}')) break;
            std::vector<Attribute> inner = Attributes();
            const std::wstring word = Identifier();
            if (word == L"importlib" || word == L"import") Until(L';');
            else if (word == L"interface" || word == L"dispinterface" || word == L"coclass") lib.types.push_back(TypeOf(word, inner));
            else Fail(L"\"" + word + L"\" is not known in a library");
        }
        Take(L';');
    }

    Type TypeName() {
        Type t;
        std::wstring word = Identifier();
        if (word == L"unsigned") {
            const std::wstring next = Identifier();
            if (next == L"char") t.vt = VT_UI1;
            else if (next != L"long" && next != L"int") Fail(L"unsigned " + next + L" is not a type of ours");
            else t.vt = VT_UI4;
        } else if (word == L"char") t.vt = VT_I1;
        else if (word == L"long" || word == L"int" || word == L"LONG" || word == L"INT") t.vt = VT_I4;
        else if (word == L"short") t.vt = VT_I2;
        else if (word == L"ULONG" || word == L"DWORD") t.vt = VT_UI4;
        else if (word == L"VARIANT_BOOL") t.vt = VT_BOOL;
        else if (word == L"BSTR") t.vt = VT_BSTR;
        else if (word == L"VARIANT") t.vt = VT_VARIANT;
        else if (word == L"double") t.vt = VT_R8;
        else if (word == L"float") t.vt = VT_R4;
        else if (word == L"HRESULT") t.vt = VT_HRESULT;
        else if (word == L"void") t.vt = VT_VOID;
        else if (word == L"IUnknown") t.vt = VT_UNKNOWN, t.name = word;
        else if (word[0] == L'I' || word[0] == L'_') t.vt = VT_DISPATCH, t.name = word;
        else Fail(L"\"" + word + L"\" is not a type of ours");
        while (Take(L'*')) ++t.pointers;
        if (t.vt == VT_DISPATCH || t.vt == VT_UNKNOWN) {
            if (!t.pointers) Fail(L"an interface is passed by pointer");
            --t.pointers;
        }
        return t;
    }

    Function Method(const std::vector<Attribute>& attrs, bool dispatch) {
        Function f;
        bool hasId = false;
        for (const Attribute& a : attrs) {
            if (a.name == L"id") f.id = static_cast<DISPID>(Number(a.argument)), hasId = true;
            else if (a.name == L"helpstring") f.help = Quoted(a);
            else if (a.name == L"propget") f.invokeKind = kPropertyGet;
            else if (a.name == L"propput") f.invokeKind = kPropertyPut;
            else if (a.name == L"propputref") f.invokeKind = kPropertyPutRef;
            else if (a.name != L"hidden" && a.name != L"restricted") Fail(L"unknown method attribute \"" + a.name + L"\"");
        }
        if (!hasId) Fail(L"a method without id");
        f.result = TypeName();
        if (!dispatch && (f.result.vt != VT_HRESULT || f.result.pointers)) Fail(L"an interface method returns HRESULT");
        f.name = Identifier();
        Expect(L'(');
        if (!Take(L')')) {
            for (;;) {
                Param p;
                for (const Attribute& a : Attributes()) {
                    if (a.name == L"in") p.flags |= kIn;
                    else if (a.name == L"out") p.flags |= kOut;
                    else if (a.name == L"retval") p.flags |= kRetval;
                    else if (a.name == L"optional") p.flags |= kOptional;
                    else if (a.name != L"defaultvalue") Fail(L"unknown parameter attribute \"" + a.name + L"\"");
                }
                const size_t before = m_pos;
                p.type = TypeName();
                if (p.type.vt == VT_VOID && !p.type.pointers && Peek(L')')) {
                    (void)before;
                    Take(L')');
                    break;
                }
                p.name = Identifier();
                if (!(p.flags & (kIn | kOut))) p.flags |= kIn;
                if ((p.flags & (kOut | kRetval)) && !p.type.pointers) Fail(L"out parameter \"" + p.name + L"\" is no pointer");
                f.params.push_back(std::move(p));
                if (Take(L')')) break;
                Expect(L',');
            }
        }
        Expect(L';');
        return f;
    }

    TypeInfoData TypeOf(const std::wstring& word, const std::vector<Attribute>& attrs) {
        TypeInfoData t;
        t.kind = word == L"interface" ? kInterface : word == L"dispinterface" ? kDispatch : kCoclass;
        if (t.kind == kCoclass) t.flags |= kCanCreate;
        if (t.kind == kDispatch) t.flags |= kDispatchable;
        bool hasUuid = false;
        for (const Attribute& a : attrs) {
            if (a.name == L"uuid") t.guid = Uuid(a), hasUuid = true;
            else if (a.name == L"helpstring") t.help = Quoted(a);
            else if (a.name == L"dual") t.flags |= kDual | kOleAutomation | kDispatchable;
            else if (a.name == L"oleautomation") t.flags |= kOleAutomation;
            else if (a.name == L"nonextensible") t.flags |= kNonExtensible;
            else if (a.name == L"control") t.flags |= kControl;
            else if (a.name == L"noncreatable") t.flags &= static_cast<WORD>(~kCanCreate);
            else if (a.name != L"object" && a.name != L"pointer_default" && a.name != L"hidden" && a.name != L"local")
                Fail(L"unknown attribute \"" + a.name + L"\"");
        }
        t.name = Identifier();
        if (!hasUuid) Fail(L"\"" + t.name + L"\" has no uuid");
        if (t.kind == kInterface) {
            Expect(L':');
            t.base = Identifier();
            if (t.base != L"IDispatch" && t.base != L"IUnknown") Fail(L"an interface derives from IDispatch or IUnknown");
        }
        Expect(L'{');
        WORD slot = 0;
        for (;;) {
            if (Take(L'}')) break;
            if (t.kind == kDispatch && (Peek(L'p') || Peek(L'm'))) {
                const size_t save = m_pos;
                const std::wstring label = Identifier();
                if ((label == L"properties" || label == L"methods") && Take(L':')) continue;
                m_pos = save;
            }
            std::vector<Attribute> inner = Attributes();
            if (t.kind == kCoclass) {
                Implemented impl;
                for (const Attribute& a : inner) {
                    if (a.name == L"default") impl.flags |= kImplDefault;
                    else if (a.name == L"source") impl.flags |= kImplSource;
                    else Fail(L"unknown attribute \"" + a.name + L"\"");
                }
                const std::wstring what = Identifier();
                if (what != L"interface" && what != L"dispinterface") Fail(L"interface expected");
                impl.name = Identifier();
                Expect(L';');
                t.implemented.push_back(std::move(impl));
                continue;
            }
            Function f = Method(inner, t.kind == kDispatch);
            f.vtableIndex = slot++;
            for (const Function& other : t.functions)
                if (other.id == f.id && other.invokeKind == f.invokeKind) Fail(L"two methods with id " + std::to_wstring(f.id));
            t.functions.push_back(std::move(f));
        }
        Take(L';');
        return t;
    }

    std::wstring_view m_text;
    size_t m_pos = 0;
    int m_line = 1;
};

// FNV-1a over the bytes: the resource ends with it, so damage anywhere is found.
DWORD Checksum(const unsigned char* p, size_t n) {
    DWORD h = 2166136261u;
    for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 16777619u;
    return h;
}

}  // namespace

std::vector<unsigned char> Write(const TypeLibrary& lib) {
    TypeLibrary copy = lib;
    Writer w;
    DWORD magic = kMagic, version = kVersion;
    w.U32(magic);
    w.U32(version);
    WalkLibrary(w, copy);
    DWORD sum = Checksum(w.out.data(), w.out.size());
    w.U32(sum);
    return w.out;
}

bool Read(const unsigned char* bytes, size_t size, TypeLibrary& lib) {
    if (!bytes || size < 12) return false;
    const DWORD sum = static_cast<DWORD>(bytes[size - 4]) | static_cast<DWORD>(bytes[size - 3]) << 8 |
                      static_cast<DWORD>(bytes[size - 2]) << 16 | static_cast<DWORD>(bytes[size - 1]) << 24;
    size -= 4;
    if (Checksum(bytes, size) != sum) return false;
    Reader r(bytes, size);
    DWORD magic = 0, version = 0;
    r.U32(magic);
    r.U32(version);
    if (!r.ok || magic != kMagic || version != kVersion) return false;
    TypeLibrary read;
    WalkLibrary(r, read);
    if (!r.AtEnd()) return false;
    lib = std::move(read);
    return true;
}

bool ParseIdl(std::wstring_view text, TypeLibrary& lib, std::wstring* error) {
    TypeLibrary parsed;
    try {
        Idl(text).Parse(parsed);
    } catch (const IdlError& e) {
        if (error) *error = L"line " + std::to_wstring(e.line) + L": " + e.what;
        return false;
    }
    lib = std::move(parsed);
    return true;
}

}  // namespace vemo::platform::com::tlb

// Dialog templates read with every length checked.

#include "Platform/System/ResourceTemplates.h"

#include "Platform/Text/Unicode.h"

namespace vemo::platform {

namespace {

// Testing this one bit covers DS_SHELLFONT too, since that style includes it.
constexpr DWORD kDsSetFont = 0x40;

// A little-endian reader over the template's bytes; once a read fails, every later one does.
class Reader {
public:
    // Null data counts as size 0, so the first read fails and nothing is dereferenced.
    Reader(const void* data, size_t size) : m_p(static_cast<const BYTE*>(data)), m_size(data ? size : 0) {}
    bool ok() const { return m_ok; }
    size_t at() const { return m_at; }
    bool Word(WORD& v) {
        if (!Need(2)) return false;
        v = static_cast<WORD>(m_p[m_at] | (m_p[m_at + 1] << 8));
        m_at += 2;
        return true;
    }
    // The low word comes first: bytes 78 56 34 12 give lo 0x5678 and hi 0x1234, so v is
    // 0x12345678.
    bool Dword(DWORD& v) {
        WORD lo, hi;
        if (!Word(lo) || !Word(hi)) return false;
        v = lo | (static_cast<DWORD>(hi) << 16);
        return true;
    }
    bool Short(short& v) {
        WORD w;
        if (!Word(w)) return false;
        v = static_cast<short>(w);
        return true;
    }
    bool Byte(BYTE& v) {
        if (!Need(1)) return false;
        v = m_p[m_at++];
        return true;
    }
    // A UTF-16 text ended by 0.
    bool Text(std::wstring& out) {
        const size_t start = m_at;
        WORD w;
        do {
            if (!Word(w)) return false;
        } while (w != 0);
        // The span from start includes the closing 0, hence the minus one: "OK" takes 6 bytes, and
        // 6 / 2 - 1 is 2 units. An empty text gives 0.
        out = vemo::text::DecodeUtf16LE(m_p + start, (m_at - start) / 2 - 1);
        return true;
    }
    // 0: none; 0xFFFF and an ordinal; else a text.
    bool Name(TemplateName& out) {
        out = TemplateName();
        if (!Need(2)) return false;
        // The first word is looked at without moving on, because in a text it is already the first
        // character and Text must read it again.
        const WORD first = static_cast<WORD>(m_p[m_at] | (m_p[m_at + 1] << 8));
        if (first == 0) {
            m_at += 2;
            return true;
        }
        if (first == 0xFFFF) {
            m_at += 2;
            out.isId = true;
            return Word(out.id);
        }
        return Text(out.text);
    }
    bool Bytes(size_t n, std::vector<BYTE>& out) {
        if (!Need(n)) return false;
        out.assign(m_p + m_at, m_p + m_at + n);
        m_at += n;
        return true;
    }
    bool AlignDword() {
        // Rounds up to a multiple of 4: 18 becomes 20, and 20 stays 20.
        const size_t to = (m_at + 3) & ~static_cast<size_t>(3);
        if (to > m_size) return Fail();
        m_at = to;
        return true;
    }

private:
    bool Need(size_t n) {
        // m_at never passes m_size, so the subtraction cannot wrap, whereas m_at + n could for a
        // huge n.
        if (!m_ok || n > m_size - m_at) return Fail();
        return true;
    }
    bool Fail() { return m_ok = false; }
    const BYTE* m_p;
    size_t m_size;
    size_t m_at = 0;
    bool m_ok = true;
};

bool ReadItems(Reader& r, bool extended, WORD count, std::vector<DialogItemTemplate>& items) {
    for (WORD n = 0; n < count; ++n) {
        DialogItemTemplate item;
        // Aligning before each item rather than after it lets a template end right behind its last
        // item, without padding.
        if (!r.AlignDword()) return false;
        if (extended) {
            // These results go unchecked because a failure sticks in the reader: the Name call
            // further down then returns false and the item is dropped.
            r.Dword(item.helpId), r.Dword(item.exStyle), r.Dword(item.style);
        } else {
            r.Dword(item.style), r.Dword(item.exStyle);
        }
        r.Short(item.x), r.Short(item.y), r.Short(item.cx), r.Short(item.cy);
        if (extended) {
            r.Dword(item.id);
        } else {
            WORD id = 0;
            r.Word(id);
            item.id = id == 0xFFFF ? 0xFFFFFFFF : id;
        }
        WORD extra = 0;
        if (!r.Name(item.windowClass) || !r.Name(item.title) || !r.Word(extra)) return false;
        // The extra count of DLGTEMPLATE counts itself; DLGTEMPLATEEX's does not.
        if (!extended && extra >= 2) extra -= 2;
        if (extra && !r.Bytes(extra, item.creationData)) return false;
        items.push_back(std::move(item));
    }
    return r.ok();
}

}  // namespace

bool ReadDialogTemplate(const void* data, size_t size, DialogTemplate& out) {
    out = DialogTemplate();
    Reader r(data, size);
    WORD version = 0, signature = 0;
    if (!r.Word(version) || !r.Word(signature)) return false;
    // DLGTEMPLATE has no version field and begins with its style, so these two words are tested
    // together before the layout is known.
    out.extended = version == 1 && signature == 0xFFFF;
    WORD count = 0;
    if (out.extended) {
        r.Dword(out.helpId), r.Dword(out.exStyle), r.Dword(out.style);
    } else {
        // In the old layout the two words just read were the style itself, so reading restarts at
        // byte 0 and r takes over the new position.
        Reader again(data, size);
        again.Dword(out.style), again.Dword(out.exStyle);
        r = again;
    }
    r.Word(count), r.Short(out.x), r.Short(out.y), r.Short(out.cx), r.Short(out.cy);
    if (!r.Name(out.menu) || !r.Name(out.windowClass) || !r.Text(out.title)) return false;
    if (out.style & kDsSetFont) {
        out.hasFont = true;
        if (!r.Word(out.pointSize)) return false;
        if (out.extended && (!r.Word(out.weight) || !r.Byte(out.italic) || !r.Byte(out.charset))) return false;
        if (!r.Text(out.face)) return false;
    }
    return ReadItems(r, out.extended, count, out.items);
}

}  // namespace vemo::platform

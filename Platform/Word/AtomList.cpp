/*
 * Keeps a long sequence of atoms in chunks, so an edit in the middle moves only a few atoms and a
 * text position is found by binary search. Edits mark the chunks they change dirty and the chunk
 * index stale. Refresh later rebuilds just those chunks' offsets, then the running totals in
 * m_first and m_start. Lookups by index or position go through Refresh first, so const calls also
 * write the cached fields. Erasing can leave small chunks, which DropEmpty removes or joins.
 */
#include "Platform/Word/AtomList.h"

#include <algorithm>

#include "Platform/Word/Story.h"

namespace vemo::platform::word {

bool IsMark(const Atom& a) {
    switch (a.kind) {
        case AtomKind::FieldBegin:
        case AtomKind::FieldSep:
        case AtomKind::FieldEnd:
        case AtomKind::BookmarkStart:
        case AtomKind::BookmarkEnd: return true;
        default: return false;
    }
}

AtomList::AtomList() : m_first{0}, m_start{0} {}
AtomList::~AtomList() = default;

void AtomList::Touched(std::size_t chunk) {
    m_chunks[chunk].dirty = true;
    m_someDirty = true;
    m_indexValid = false;
}

// Call this after changing an atom through operator[], which marks nothing dirty itself; otherwise
// the cached starts and marks keep describing the old atom.
void AtomList::Touch(std::size_t i) {
    if (i >= m_size) return;
    std::size_t first;
    Touched(ChunkOf(i, &first));
}

void AtomList::Changed() {
    for (Chunk& c : m_chunks) c.dirty = true;
    m_someDirty = true;
    m_indexValid = false;
}

void AtomList::Refresh() const {
    if (m_someDirty) {
        for (const Chunk& ch : m_chunks) {
            if (!ch.dirty) continue;
            // One entry more than there are atoms: lengths 3, 1, 2 give starts 0, 3, 4, 6. The
            // last is the chunk's whole length, which the totals below read with back().
            ch.starts.resize(ch.atoms.size() + 1);
            ch.marks.clear();
            int p = 0;
            for (std::size_t k = 0; k < ch.atoms.size(); ++k) {
                ch.starts[k] = p;
                p += ch.atoms[k].Length();
                // Marks are held as indices within the chunk, so they stay right when chunks
                // before this one grow or shrink.
                if (IsMark(ch.atoms[k])) ch.marks.push_back(static_cast<std::uint32_t>(k));
            }
            ch.starts[ch.atoms.size()] = p;
            ch.dirty = false;
        }
        m_someDirty = false;
        m_indexValid = false;
    }
    if (m_indexValid) return;
    // The extra last entry holds the totals, so m_first[c + 1] and m_start[c + 1] can be read for
    // the last chunk too.
    m_first.resize(m_chunks.size() + 1);
    m_start.resize(m_chunks.size() + 1);
    std::size_t n = 0;
    int p = 0;
    for (std::size_t c = 0; c < m_chunks.size(); ++c) {
        m_first[c] = n;
        m_start[c] = p;
        n += m_chunks[c].atoms.size();
        p += m_chunks[c].starts.back();
    }
    m_first[m_chunks.size()] = n;
    m_start[m_chunks.size()] = p;
    m_indexValid = true;
}

// Needs i below m_size. It tries the chunk found last time, then the one after it, which makes a
// walk in order cheap, and searches m_first only when both miss.
std::size_t AtomList::ChunkOf(std::size_t i, std::size_t* first) const {
    Refresh();
    std::size_t c = m_hint;
    if (c >= m_chunks.size() || i < m_first[c] || i >= m_first[c + 1]) {
        if (c + 1 < m_chunks.size() && i >= m_first[c + 1] && i < m_first[c + 2]) {
            ++c;
        } else {
            c = static_cast<std::size_t>(std::upper_bound(m_first.begin(), m_first.end(), i) - m_first.begin()) - 1;
        }
        m_hint = c;
    }
    *first = m_first[c];
    return c;
}

Atom& AtomList::operator[](std::size_t i) {
    std::size_t first;
    const std::size_t c = ChunkOf(i, &first);
    return m_chunks[c].atoms[i - first];
}

const Atom& AtomList::operator[](std::size_t i) const {
    std::size_t first;
    const std::size_t c = ChunkOf(i, &first);
    return m_chunks[c].atoms[i - first];
}

void AtomList::clear() {
    m_chunks.clear();
    m_size = 0;
    m_hint = 0;
    // The single zero is the closing total of an empty list, so Length can read back() with no
    // chunks present.
    m_first.assign(1, 0);
    m_start.assign(1, 0);
    m_indexValid = true;
    m_someDirty = false;
}

void AtomList::push_back(Atom a) {
    if (m_chunks.empty() || m_chunks.back().atoms.size() >= kChunk) {
        m_chunks.emplace_back();
        m_chunks.back().atoms.reserve(kChunk);
    }
    m_chunks.back().atoms.push_back(std::move(a));
    ++m_size;
    Touched(m_chunks.size() - 1);
}

// Cuts a chunk of more than kLargest atoms into pieces of kChunk, the last taking the rest: 2 *
// kChunk + 1 atoms would make three pieces, the last with one atom. References into the old chunk
// end here.
void AtomList::SplitLarge(std::size_t chunk) {
    if (m_chunks[chunk].atoms.size() <= kLargest) return;
    std::vector<Atom> all = std::move(m_chunks[chunk].atoms);
    std::vector<Chunk> pieces((all.size() + kChunk - 1) / kChunk);
    for (std::size_t k = 0; k < pieces.size(); ++k) {
        auto from = all.begin() + static_cast<std::ptrdiff_t>(k * kChunk);
        auto to = all.begin() + static_cast<std::ptrdiff_t>(std::min(all.size(), (k + 1) * kChunk));
        pieces[k].atoms.reserve(kChunk);
        pieces[k].atoms.assign(std::make_move_iterator(from), std::make_move_iterator(to));
    }
    m_chunks.erase(m_chunks.begin() + static_cast<std::ptrdiff_t>(chunk));
    m_chunks.insert(m_chunks.begin() + static_cast<std::ptrdiff_t>(chunk), std::make_move_iterator(pieces.begin()),
                    std::make_move_iterator(pieces.end()));
    m_someDirty = true;
    m_indexValid = false;
}

void AtomList::insert(std::size_t at, std::vector<Atom> atoms) {
    if (atoms.empty()) return;
    at = std::min(at, m_size);
    if (m_chunks.empty()) m_chunks.emplace_back();
    std::size_t c, offset;
    // An index equal to m_size belongs to no chunk, so appending skips ChunkOf and uses the end of
    // the last chunk.
    if (at == m_size) {
        c = m_chunks.size() - 1;
        offset = m_chunks[c].atoms.size();
    } else {
        std::size_t first;
        c = ChunkOf(at, &first);
        offset = at - first;
    }
    auto& v = m_chunks[c].atoms;
    v.insert(v.begin() + static_cast<std::ptrdiff_t>(offset), std::make_move_iterator(atoms.begin()),
             std::make_move_iterator(atoms.end()));
    m_size += atoms.size();
    Touched(c);
    SplitLarge(c);
}

void AtomList::insert(std::size_t at, Atom a) {
    std::vector<Atom> one;
    one.push_back(std::move(a));
    insert(at, std::move(one));
}

void AtomList::DropEmpty() {
    // Empty chunks go; a chunk joins the one before it while both fit in one.
    std::size_t out = 0;
    // Compacts in place, with out counting the chunks kept so far. Sizes kChunk / 2, 0 and kChunk
    // / 4 end as one chunk of three quarters of kChunk.
    for (std::size_t c = 0; c < m_chunks.size(); ++c) {
        if (m_chunks[c].atoms.empty()) continue;
        if (out > 0 && m_chunks[out - 1].atoms.size() + m_chunks[c].atoms.size() <= kChunk) {
            auto& into = m_chunks[out - 1].atoms;
            into.insert(into.end(), std::make_move_iterator(m_chunks[c].atoms.begin()),
                        std::make_move_iterator(m_chunks[c].atoms.end()));
            m_chunks[out - 1].dirty = true;
            continue;
        }
        if (out != c) m_chunks[out] = std::move(m_chunks[c]);
        ++out;
    }
    m_chunks.resize(out);
    // Chunk numbers have shifted, so the remembered one no longer means anything.
    m_hint = 0;
    m_someDirty = true;
    m_indexValid = false;
}

void AtomList::erase(std::size_t from, std::size_t to) {
    to = std::min(to, m_size);
    if (from >= to) return;
    std::size_t first;
    std::size_t c = ChunkOf(from, &first);
    std::size_t offset = from - first;
    std::size_t left = to - from;
    bool emptied = false;
    // Only the first chunk is entered at an offset; later ones lose atoms from their start until
    // left runs out.
    for (; left > 0 && c < m_chunks.size(); ++c, offset = 0) {
        auto& v = m_chunks[c].atoms;
        const std::size_t n = std::min(left, v.size() - offset);
        v.erase(v.begin() + static_cast<std::ptrdiff_t>(offset), v.begin() + static_cast<std::ptrdiff_t>(offset + n));
        left -= n;
        m_size -= n;
        m_chunks[c].dirty = true;
        // Set for any chunk left below a quarter of kChunk, not just an empty one, so that
        // DropEmpty can join it to a neighbour.
        emptied |= v.size() < kChunk / 4;
    }
    m_someDirty = true;
    m_indexValid = false;
    if (emptied) DropEmpty();
}

// The indices must be strictly ascending, below m_size, and all refer to the list as it was before
// the call. A repeated index would drop the following atom as well.
void AtomList::EraseAt(const std::vector<std::size_t>& indices) {
    if (indices.empty()) return;
    Refresh();
    bool emptied = false;
    // Chunk by chunk, each chunk's atoms kept in order.
    for (std::size_t k = 0; k < indices.size();) {
        std::size_t first;
        const std::size_t c = ChunkOf(indices[k], &first);
        const std::size_t end = first + m_chunks[c].atoms.size();
        auto& v = m_chunks[c].atoms;
        std::size_t write = indices[k] - first;
        std::size_t read = write;
        // Kept atoms slide down over dropped ones in one pass. With atoms a b c d e and indices 1
        // and 3, c moves to slot 1 and e to slot 2, leaving write at 3 and two atoms to cut off.
        for (; k < indices.size() && indices[k] < end; ++k) {
            const std::size_t drop = indices[k] - first;
            for (; read < drop; ++read, ++write)
                if (read != write) v[write] = std::move(v[read]);
            ++read;  // past the dropped atom
        }
        for (; read < v.size(); ++read, ++write)
            if (read != write) v[write] = std::move(v[read]);
        m_size -= v.size() - write;
        v.erase(v.begin() + static_cast<std::ptrdiff_t>(write), v.end());
        // Only the chunk's own flag is set here. Calling Touched would make the next ChunkOf
        // rebuild the index, and the remaining indices would then point at the wrong atoms.
        m_chunks[c].dirty = true;
        emptied |= v.size() < kChunk / 4;
    }
    // The index of the chunks is worked out once the removal is done (ChunkOf above used the
    // one from before it, which the indices refer to).
    m_someDirty = true;
    m_indexValid = false;
    if (emptied) DropEmpty();
}

int AtomList::Length() const {
    Refresh();
    return m_start.back();
}

// An index at or past the end gives the total length, the position just after the last atom.
int AtomList::StartOf(std::size_t i) const {
    Refresh();
    if (i >= m_size) return m_start.back();
    std::size_t first;
    const std::size_t c = ChunkOf(i, &first);
    return m_start[c] + m_chunks[c].starts[i - first];
}

// Index of the first atom starting at or after pos, or m_size if there is none. With chunks of
// length 5 and 4, pos 5 picks the first chunk, because zero-length atoms at its end may also start
// at 5. If none do, the result is one past that chunk, the first atom of the next.
std::size_t AtomList::LowerBound(int pos) const {
    Refresh();
    // The first chunk reaching pos: atoms starting at or after pos lie in it or begin the next.
    const std::size_t c = static_cast<std::size_t>(std::lower_bound(m_start.begin() + 1, m_start.end(), pos) - (m_start.begin() + 1));
    if (c >= m_chunks.size()) return m_size;
    const auto& s = m_chunks[c].starts;
    return m_first[c] + static_cast<std::size_t>(std::lower_bound(s.begin(), s.end() - 1, pos - m_start[c]) - s.begin());
}

// Index of the first atom starting after pos. In the same example pos 5 picks the second chunk, as
// the one ending at 5 can hold no later start.
std::size_t AtomList::UpperBound(int pos) const {
    Refresh();
    const std::size_t c = static_cast<std::size_t>(std::upper_bound(m_start.begin() + 1, m_start.end(), pos) - (m_start.begin() + 1));
    if (c >= m_chunks.size()) return m_size;
    const auto& s = m_chunks[c].starts;
    return m_first[c] + static_cast<std::size_t>(std::upper_bound(s.begin(), s.end() - 1, pos - m_start[c]) - s.begin());
}

}  // namespace vemo::platform::word

#pragma once
// The atoms of a story in document order, held in chunks of about a hundred, so that an edit
// moves the atoms of one chunk rather than everything after it, and positions are worked out
// again for the chunks an edit touched only.
//
// Each chunk keeps the start of each of its atoms (from the chunk's own start) and where its
// field and bookmark marks are; the list keeps the first index and the start of each chunk.
// Edits through the list's members keep these up to date. An atom changed in place (its text,
// its kind, its id) is followed by Changed(), which works them all out again on next use.

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <vector>

namespace vemo::platform::word {

struct Atom;

// Whether the atom is a field mark or a bookmark mark (the atoms ForEachMark visits).
bool IsMark(const Atom& a);

class AtomList {
    struct Chunk;

public:
    AtomList();
    ~AtomList();
    AtomList(const AtomList&) = delete;
    AtomList& operator=(const AtomList&) = delete;

    template <bool Const>
    class Iterator {
    public:
        using iterator_category = std::random_access_iterator_tag;
        using value_type = Atom;
        using difference_type = std::ptrdiff_t;
        using pointer = std::conditional_t<Const, const Atom*, Atom*>;
        using reference = std::conditional_t<Const, const Atom&, Atom&>;
        using List = std::conditional_t<Const, const AtomList, AtomList>;

        Iterator() = default;
        Iterator(List* list, std::size_t index) : m_list(list), m_index(index) {}
        operator Iterator<true>() const { return Iterator<true>(m_list, m_index); }

        reference operator*() const { return (*m_list)[m_index]; }
        pointer operator->() const { return &(*m_list)[m_index]; }
        reference operator[](difference_type n) const { return (*m_list)[m_index + n]; }
        Iterator& operator++() { ++m_index; return *this; }
        Iterator operator++(int) { Iterator t = *this; ++m_index; return t; }
        Iterator& operator--() { --m_index; return *this; }
        Iterator operator--(int) { Iterator t = *this; --m_index; return t; }
        Iterator& operator+=(difference_type n) { m_index += n; return *this; }
        Iterator& operator-=(difference_type n) { m_index -= n; return *this; }
        Iterator operator+(difference_type n) const { return Iterator(m_list, m_index + n); }
        friend Iterator operator+(difference_type n, const Iterator& i) { return i + n; }
        Iterator operator-(difference_type n) const { return Iterator(m_list, m_index - n); }
        difference_type operator-(const Iterator& o) const {
            return static_cast<difference_type>(m_index) - static_cast<difference_type>(o.m_index);
        }
        bool operator==(const Iterator& o) const { return m_index == o.m_index; }
        bool operator!=(const Iterator& o) const { return m_index != o.m_index; }
        bool operator<(const Iterator& o) const { return m_index < o.m_index; }
        bool operator>(const Iterator& o) const { return m_index > o.m_index; }
        bool operator<=(const Iterator& o) const { return m_index <= o.m_index; }
        bool operator>=(const Iterator& o) const { return m_index >= o.m_index; }
        std::size_t index() const { return m_index; }

    private:
        List* m_list = nullptr;
        std::size_t m_index = 0;
    };
    using iterator = Iterator<false>;
    using const_iterator = Iterator<true>;

    std::size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    Atom& operator[](std::size_t i);
    const Atom& operator[](std::size_t i) const;
    Atom& back() { return (*this)[m_size - 1]; }
    const Atom& back() const { return (*this)[m_size - 1]; }
    iterator begin() { return iterator(this, 0); }
    iterator end() { return iterator(this, m_size); }
    const_iterator begin() const { return const_iterator(this, 0); }
    const_iterator end() const { return const_iterator(this, m_size); }

    void clear();
    void push_back(Atom a);
    // Puts the atoms before index `at` (at == size() appends).
    void insert(std::size_t at, std::vector<Atom> atoms);
    void insert(std::size_t at, Atom a);
    void erase(std::size_t from, std::size_t to);
    // Removes the atoms at those indices (ascending, each once).
    void EraseAt(const std::vector<std::size_t>& indices);
    // After the atom at i was changed in place (its text, kind or id); after atoms were.
    void Touch(std::size_t i);
    void Changed();

    // Positions (UTF-16 units, Atom::Length): the story's length, the start of atom i (the
    // length for i == size()), the first atom starting at or after pos and the first starting
    // after pos (size() when none).
    int Length() const;
    int StartOf(std::size_t i) const;
    std::size_t LowerBound(int pos) const;
    std::size_t UpperBound(int pos) const;

    // Calls f(index, start, atom) for each field and bookmark mark in document order (defined in
    // Story.h, where Atom is whole).
    template <class F>
    void ForEachMark(F&& f) const;

private:
    static constexpr std::size_t kChunk = 128;  // a chunk split or filled anew holds this many
    static constexpr std::size_t kLargest = 2 * kChunk;

    // The chunk holding index i (i < size()), its first index in *first.
    std::size_t ChunkOf(std::size_t i, std::size_t* first) const;
    void Refresh() const;
    void Touched(std::size_t chunk);
    void SplitLarge(std::size_t chunk);
    void DropEmpty();

    std::vector<Chunk> m_chunks;
    std::size_t m_size = 0;
    // First index and start of each chunk, and the totals at the end.
    mutable std::vector<std::size_t> m_first;
    mutable std::vector<int> m_start;
    mutable bool m_indexValid = true;
    mutable bool m_someDirty = false;
    mutable std::size_t m_hint = 0;  // the chunk last looked up
};

struct AtomList::Chunk {
    std::vector<Atom> atoms;
    mutable std::vector<int> starts;            // of each atom from the chunk's start, then the length
    mutable std::vector<std::uint32_t> marks;   // offsets of the field and bookmark marks
    mutable bool dirty = true;
};

}  // namespace vemo::platform::word

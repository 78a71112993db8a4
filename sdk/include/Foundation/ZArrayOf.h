// ZArrayOf: the value array that the host's named array types are made from.
#pragma once

#include <Foundation/ZApi.h>
#include <Foundation/ZStatus.h>

#include <vector>

/// A growable array of values. The named array types (ZIntArray, ZDoubleArray,
/// ZPointArray, ...) derive from it; it is never used under its own name in the
/// API.
///
/// A value type: the array owns its elements, copies are deep and independent,
/// and the elements sit one after another in memory.
///
/// Indexing with `operator[]` is not checked: an index outside [0, length()) is
/// a programming error with no defined result. `set`, `insert` and `remove`
/// check their index and return kFailure "array index out of range" instead,
/// changing nothing. Every other status these calls return is kSuccess, so it
/// may be ignored.
///
/// Cost and validity: indexing, `length` and `append` take constant time
/// (`append` amortised; `reserve` avoids the reallocations); `insert` and
/// `remove` move every element after the index. A call that changes the length
/// may move the elements in memory, so references, pointers and iterators taken
/// before it are no longer valid.
///
/// The element type needs a default value (for `setLength` and the count
/// constructor), copying, and `==` (for the comparisons).
///
/// Example:
/// \code
///     ZDoubleArray knots;
///     for (unsigned i = 0; i < 4; ++i) knots.append(i);
///     knots.insert(0.0, 0);         // 0 0 1 2 3
///     ZStatus status = knots.remove(9);  // kFailure, knots unchanged
/// \endcode
template <class T>
class ZArrayOf {
  public:
    /// An empty array.
    ZArrayOf() = default;
    /// `count` copies of `initial`.
    ZArrayOf(unsigned count, const T& initial = T()) : m_items(count, initial) {}
    /// A copy of the `count` values at `values` (which may be null when
    /// `count` is 0).
    ZArrayOf(const T* values, unsigned count) : m_items(values, values + count) {}

    /// Number of elements.
    unsigned length() const { return static_cast<unsigned>(m_items.size()); }
    /// Makes the array `count` elements long: new elements are default
    /// values (zero numbers, w = 1 points, empty texts), elements past `count`
    /// are dropped. Always kSuccess.
    ZStatus setLength(unsigned count) {
        m_items.resize(count);
        return ZS::kSuccess;
    }
    /// The element at `i`, as a reference into the array: not checked (see the
    /// class paragraph), valid until the length changes.
    T& operator[](unsigned i) { return m_items[i]; }
    const T& operator[](unsigned i) const { return m_items[i]; }

    /// Adds `value` at the end. Always kSuccess.
    ZStatus append(const T& value) {
        m_items.push_back(value);
        return ZS::kSuccess;
    }
    /// Replaces the element at `i`. kFailure "array index out of range" when
    /// `i` is not below length().
    ZStatus set(const T& value, unsigned i) {
        if (i >= m_items.size()) return ZStatus(ZS::kFailure, "array index out of range");
        m_items[i] = value;
        return ZS::kSuccess;
    }
    /// Inserts `value` before the element at `i` (at the end when `i` is
    /// length()). kFailure "array index out of range" when `i` is above length().
    ZStatus insert(const T& value, unsigned i) {
        if (i > m_items.size()) return ZStatus(ZS::kFailure, "array index out of range");
        m_items.insert(m_items.begin() + i, value);
        return ZS::kSuccess;
    }
    /// Removes the element at `i`; those after it move down one place. kFailure
    /// "array index out of range" when `i` is not below length().
    ZStatus remove(unsigned i) {
        if (i >= m_items.size()) return ZStatus(ZS::kFailure, "array index out of range");
        m_items.erase(m_items.begin() + i);
        return ZS::kSuccess;
    }
    /// Removes every element. Always kSuccess.
    ZStatus clear() {
        m_items.clear();
        return ZS::kSuccess;
    }
    /// Makes this array a copy of `other`, the same as assignment. Always
    /// kSuccess.
    ZStatus copy(const ZArrayOf& other) {
        m_items = other.m_items;
        return ZS::kSuccess;
    }
    /// Copies the elements, in order, to `dest`, which must have room for
    /// length() of them and must not lie inside this array.
    void get(T* dest) const {
        for (size_t i = 0; i < m_items.size(); ++i) dest[i] = m_items[i];
    }
    /// Makes room for `count` elements without changing the length, so that
    /// appending up to that many moves nothing in memory.
    void reserve(unsigned count) { m_items.reserve(count); }

    /// Iteration over the elements in order, so that range-for works; the
    /// iterators are the standard vector's (random access).
    typename std::vector<T>::iterator begin() { return m_items.begin(); }
    typename std::vector<T>::iterator end() { return m_items.end(); }
    typename std::vector<T>::const_iterator begin() const { return m_items.begin(); }
    typename std::vector<T>::const_iterator end() const { return m_items.end(); }

    /// Same length and equal elements, in order (with the elements' own `==`).
    bool operator==(const ZArrayOf& other) const { return m_items == other.m_items; }
    bool operator!=(const ZArrayOf& other) const { return m_items != other.m_items; }

  private:
    std::vector<T> m_items;
};

// ZArrayOf: the value array that the host's named array types are made from.
#pragma once

#include <Foundation/ZApi.h>
#include <Foundation/ZStatus.h>

#include <vector>

/// A growable array of values. The named array types (ZIntArray, ZDoubleArray,
/// ZPointArray, ...) derive from it; it is never used under its own name in the API.
///
/// Indexing outside [0, length()) is a programming error; `set`, `remove` and
/// `insert` check their index and return kFailure instead.
template <class T>
class ZArrayOf {
  public:
    ZArrayOf() = default;
    ZArrayOf(unsigned count, const T& initial = T()) : m_items(count, initial) {}
    ZArrayOf(const T* values, unsigned count) : m_items(values, values + count) {}

    unsigned length() const { return static_cast<unsigned>(m_items.size()); }
    ZStatus setLength(unsigned count) {
        m_items.resize(count);
        return ZS::kSuccess;
    }
    T& operator[](unsigned i) { return m_items[i]; }
    const T& operator[](unsigned i) const { return m_items[i]; }

    ZStatus append(const T& value) {
        m_items.push_back(value);
        return ZS::kSuccess;
    }
    ZStatus set(const T& value, unsigned i) {
        if (i >= m_items.size()) return ZStatus(ZS::kFailure, "array index out of range");
        m_items[i] = value;
        return ZS::kSuccess;
    }
    ZStatus insert(const T& value, unsigned i) {
        if (i > m_items.size()) return ZStatus(ZS::kFailure, "array index out of range");
        m_items.insert(m_items.begin() + i, value);
        return ZS::kSuccess;
    }
    ZStatus remove(unsigned i) {
        if (i >= m_items.size()) return ZStatus(ZS::kFailure, "array index out of range");
        m_items.erase(m_items.begin() + i);
        return ZS::kSuccess;
    }
    ZStatus clear() {
        m_items.clear();
        return ZS::kSuccess;
    }
    ZStatus copy(const ZArrayOf& other) {
        m_items = other.m_items;
        return ZS::kSuccess;
    }
    void get(T* dest) const {
        for (size_t i = 0; i < m_items.size(); ++i) dest[i] = m_items[i];
    }
    void reserve(unsigned count) { m_items.reserve(count); }

    typename std::vector<T>::iterator begin() { return m_items.begin(); }
    typename std::vector<T>::iterator end() { return m_items.end(); }
    typename std::vector<T>::const_iterator begin() const { return m_items.begin(); }
    typename std::vector<T>::const_iterator end() const { return m_items.end(); }

    bool operator==(const ZArrayOf& other) const { return m_items == other.m_items; }
    bool operator!=(const ZArrayOf& other) const { return m_items != other.m_items; }

  private:
    std::vector<T> m_items;
};

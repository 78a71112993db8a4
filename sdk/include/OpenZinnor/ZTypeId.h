// ZTypeId: the identifier of a node type or data type.
#pragma once

#include <Foundation/ZApi.h>

/// A 32-bit type identifier. Node types and data types share one id namespace.
class ZAPI ZTypeId {
  public:
    ZTypeId() : m_id(0) {}
    explicit ZTypeId(unsigned id) : m_id(id) {}
    unsigned id() const { return m_id; }
    bool operator==(const ZTypeId& other) const { return m_id == other.m_id; }
    bool operator!=(const ZTypeId& other) const { return m_id != other.m_id; }

  private:
    unsigned m_id;
};

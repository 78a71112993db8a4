// Drives one shading sample through the host the way the renderer does: sample
// inputs written through pointers resolved once, every output of the network
// dirtied, the output pulled and read back.
#pragma once

#include "dg/Node.h"

#include <Foundation/ZFloatMatrix.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace zbench {

/// Loads plug-ins and builds small networks with the command language; aborts
/// with a message when a text fails (a benchmark has no way to go on).
void run(const std::string& text);
zinnor::NodeImpl* node(const std::string& name);

class SampleDriver {
  public:
    /// `nodes`: the network, the node whose output is read first.
    explicit SampleDriver(std::vector<zinnor::NodeImpl*> nodes);

    /// An input of the first node by long name (aborts if missing).
    zinnor::Attribute* input(const char* longName);
    void set(zinnor::Attribute* input, std::initializer_list<float> values);
    /// Writes light record `index` of the first node's light data array (10 values).
    void setLight(unsigned index, std::initializer_list<float> values);
    /// Writes a matrix input in its own precision, as the renderer writes the sample's matrices.
    void setMatrix(zinnor::Attribute* input, const ZFloatMatrix& m);
    /// Dirties every output of the network, then pulls `output` and returns its floats.
    const float* evaluate(zinnor::Attribute* output);
    zinnor::Attribute* output(const char* longName);

  private:
    /// Where a value of the first node lives and how its leaves take floats,
    /// found on first use and again whenever the node's layout changes.
    struct Resolved {
        zinnor::Attribute* attr = nullptr;
        int element = -1;
        unsigned char* data = nullptr;
        zinnor::FloatPlan plan;
        uint64_t version = 0;
    };
    /// The resolved value of (a, element), resolving it when it is new or stale.
    Resolved& resolve(zinnor::Attribute* a, int element) {
        // Values outside arrays are found by attribute index, the rest by search.
        if (element < 0 && a->ownerType == m_nodes.front()->type) {
            const int at = m_byIndex[static_cast<size_t>(a->index)];
            if (at >= 0) {
                Resolved& r = m_resolved[static_cast<size_t>(at)];
                if (r.version == m_nodes.front()->layoutVersion()) return r;
            }
        }
        return resolveSlow(a, element);
    }
    Resolved& resolveSlow(zinnor::Attribute* a, int element);

    std::vector<zinnor::NodeImpl*> m_nodes;
    std::vector<Resolved> m_resolved;
    std::vector<int> m_byIndex;  ///< by attribute index of the first node's type: into m_resolved
    float m_values[16];
};

}  // namespace zbench

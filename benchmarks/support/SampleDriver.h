// Drives one shading sample through the host the way the renderer does: sample
// inputs written by long name, every output of the network dirtied, the
// output pulled.
#pragma once

#include "dg/Node.h"

#include <Foundation/ZFloatMatrix.h>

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
    std::vector<zinnor::NodeImpl*> m_nodes;
    float m_values[16];
};

}  // namespace zbench

#include "support/SampleDriver.h"

#include "HostState.h"

#include <Foundation/ZMatrix.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace zbench {

void run(const std::string& text) {
    zinnor::lang::ExecResult r = zinnor::hostState().interpreter.execute(text, "benchmark");
    if (!r.ok) {
        std::fprintf(stderr, "benchmark set-up failed: %s\n", r.error.c_str());
        std::exit(1);
    }
}

zinnor::NodeImpl* node(const std::string& name) {
    zinnor::NodeImpl* n = zinnor::hostState().graph.find(name);
    if (!n) {
        std::fprintf(stderr, "benchmark set-up failed: no node %s\n", name.c_str());
        std::exit(1);
    }
    return n;
}

SampleDriver::SampleDriver(std::vector<zinnor::NodeImpl*> nodes) : m_nodes(std::move(nodes)) {}

zinnor::Attribute* SampleDriver::input(const char* longName) {
    zinnor::Attribute* a = m_nodes.front()->findAttribute(longName);
    if (!a) {
        std::fprintf(stderr, "benchmark set-up failed: no attribute %s\n", longName);
        std::exit(1);
    }
    return a;
}

zinnor::Attribute* SampleDriver::output(const char* longName) {
    return input(longName);
}

void SampleDriver::set(zinnor::Attribute* a, std::initializer_list<float> values) {
    unsigned char* p = m_nodes.front()->valuePtr(a, -1, true);
    size_t i = 0;
    for (float v : values) {
        if (i >= a->leaves.size()) break;
        zinnor::writeNumber(p + a->leaves[i].offset, a->leaves[i].attribute->numericType, v);
        ++i;
    }
}

void SampleDriver::setLight(unsigned index, std::initializer_list<float> values) {
    zinnor::NodeImpl* n = m_nodes.front();
    zinnor::Attribute* array = input("lightDataArray");
    unsigned char* p = n->valuePtr(array, static_cast<int>(index), true);
    size_t i = 0;
    for (float v : values) {
        if (i >= array->leaves.size()) break;
        zinnor::writeNumber(p + array->leaves[i].offset, array->leaves[i].attribute->numericType,
                            v);
        ++i;
    }
}

void SampleDriver::setMatrix(zinnor::Attribute* a, const ZFloatMatrix& m) {
    unsigned char* p = m_nodes.front()->valuePtr(a, -1, true);
    if (a->kind != zinnor::AttrKind::Matrix || !p) {
        std::fprintf(stderr, "benchmark set-up failed: %s is not a matrix\n", a->longName.c_str());
        std::exit(1);
    }
    if (a->matrixType == 0) {
        std::memcpy(p, m.matrix, sizeof(m.matrix));
    } else {
        const ZMatrix d(m);
        std::memcpy(p, d.matrix, sizeof(d.matrix));
    }
}

const float* SampleDriver::evaluate(zinnor::Attribute* out) {
    for (zinnor::NodeImpl* n : m_nodes) n->markAllDirty();
    zinnor::NodeImpl* first = m_nodes.front();
    first->evaluate(out, -1);
    const unsigned char* p = first->valuePtr(out, -1, false);
    for (size_t i = 0; i < out->leaves.size() && i < 16; ++i)
        m_values[i] = static_cast<float>(
            zinnor::readNumber(p + out->leaves[i].offset, out->leaves[i].attribute->numericType));
    return m_values;
}

}  // namespace zbench

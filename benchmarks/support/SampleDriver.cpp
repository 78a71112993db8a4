/*
 * Writes inputs into a node's storage, evaluates the node and reads its output back as floats,
 * ending the process when set-up fails. The first access to a value goes through resolveSlow,
 * which caches its address and float plan; later ones reuse that entry while the node's layout
 * version stays the same. Matrix writes bypass this cache. The network has to exist before a
 * SampleDriver is made: run() can build it and node() looks its members up.
 */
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

// `nodes` must not be empty. m_byIndex can read m_nodes here because that member is declared
// first; -1 marks an attribute not resolved yet.
SampleDriver::SampleDriver(std::vector<zinnor::NodeImpl*> nodes)
    : m_nodes(std::move(nodes)), m_byIndex(m_nodes.front()->type->attributes.size(), -1) {}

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

SampleDriver::Resolved& SampleDriver::resolveSlow(zinnor::Attribute* a, int element) {
    zinnor::NodeImpl* n = m_nodes.front();
    for (Resolved& r : m_resolved)
        if (r.attr == a && r.element == element) {
            if (r.version == n->layoutVersion()) return r;
            // The layout has changed since, so the address is fetched again; the plan was built
            // from the attribute alone and is kept.
            r.data = n->valuePtr(a, element, true);
            r.version = n->layoutVersion();
            return r;
        }
    // The size before the push_back below is the new entry's position. Array elements are left
    // out, as one attribute index would stand for many of them.
    if (element < 0 && a->ownerType == n->type)
        m_byIndex[static_cast<size_t>(a->index)] = static_cast<int>(m_resolved.size());
    Resolved r;
    r.attr = a;
    r.element = element;
    r.data = n->valuePtr(a, element, true);
    r.plan = zinnor::FloatPlan(a);
    r.version = n->layoutVersion();  // after the element was made
    if (!r.data) {
        std::fprintf(stderr, "benchmark set-up failed: %s has no storage\n", a->longName.c_str());
        std::exit(1);
    }
    // Growth can move the entries, so a returned reference holds only until the next resolve.
    m_resolved.push_back(std::move(r));
    return m_resolved.back();
}

void SampleDriver::set(zinnor::Attribute* a, std::initializer_list<float> values) {
    const Resolved& r = resolve(a, -1);
    r.plan.write(r.data, values.begin(), values.size());
}

void SampleDriver::setLight(unsigned index, std::initializer_list<float> values) {
    const Resolved& r = resolve(input("lightDataArray"), static_cast<int>(index));
    r.plan.write(r.data, values.begin(), values.size());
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
        // Other matrix types are written in ZMatrix's precision, so the values are converted
        // before the raw copy.
        const ZMatrix d(m);
        std::memcpy(p, d.matrix, sizeof(d.matrix));
    }
}

const float* SampleDriver::evaluate(zinnor::Attribute* out) {
    for (zinnor::NodeImpl* n : m_nodes) n->markAllDirty();
    zinnor::NodeImpl* first = m_nodes.front();
    first->evaluate(out, -1);
    // Resolving after the pull picks up a layout change made during evaluation. The next call
    // overwrites m_values, so callers must use or copy the result before then.
    const Resolved& r = resolve(out, -1);
    r.plan.read(r.data, m_values, 16);
    return m_values;
}

}  // namespace zbench

/*
 * Keeps the host's messages and named counters in one process-wide object, and the armed failures
 * in another. Both are made on first use and are not destroyed at exit.
 */
#include "base/Diagnostics.h"

#include <cstdio>

namespace zinnor {

void Diagnostics::warn(const std::string& text) {
    m_warnings.push_back(text);
    if (m_echo) {
        std::fprintf(stderr, "Warning: %s\n", text.c_str());
        std::fflush(stderr);
    }
}

void Diagnostics::error(const std::string& text) {
    m_errors.push_back(text);
    if (m_echo) {
        std::fprintf(stderr, "Error: %s\n", text.c_str());
        std::fflush(stderr);
    }
}

// Looks the name up without inserting it, so asking for an unknown counter does not add one.
uint64_t Diagnostics::counter(const std::string& name) const {
    auto it = m_counters.find(name);
    return it == m_counters.end() ? 0 : it->second;
}

// The echo setting is kept.
void Diagnostics::clear() {
    m_warnings.clear();
    m_errors.clear();
    m_executed.clear();
    m_displayed.clear();
    m_counters.clear();
}

Diagnostics& diagnostics() {
    static Diagnostics* d = new Diagnostics;  // lives until exit, after every plug-in
    return *d;
}

void Faults::arm(const std::string& operation, unsigned nth) {
    m_armed[operation] = nth == 0 ? 1 : nth;
}
void Faults::disarm(const std::string& operation) {
    m_armed.erase(operation);
}
void Faults::clear() {
    m_armed.clear();
}

bool Faults::shouldFail(const std::string& operation) {
    if (m_armed.empty()) return false;
    auto it = m_armed.find(operation);
    if (it == m_armed.end()) return false;
    // After arm(op, 3) two calls return false; the third brings the count to 0, removes the entry
    // and returns true, so later calls succeed again.
    if (--it->second == 0) {
        m_armed.erase(it);
        return true;
    }
    return false;
}

std::string Faults::message(const std::string& operation) {
    return "injected failure of " + operation;
}

Faults& faults() {
    static Faults* f = new Faults;
    return *f;
}

}  // namespace zinnor

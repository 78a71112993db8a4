// What tests and users can observe about the host's own behaviour: its
// warnings, the messages shown by commands, the texts sent to the interpreter
// by plug-ins, and counters.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace zinnor {

struct ExecutedText {
    std::string text;
    bool display;
    bool undo;
    bool ok;
};

struct DisplayedMessage {
    enum class Kind { Error, Warning, Info } kind;
    std::string text;
};

class Diagnostics {
  public:
    /// A host warning: written to standard error as "Warning: text" and kept.
    void warn(const std::string& text);
    /// A host message for a refused plug-in operation (for example a duplicate
    /// attribute); kept and written to standard error.
    void error(const std::string& text);
    void count(const std::string& counter, uint64_t by = 1) { m_counters[counter] += by; }
    uint64_t counter(const std::string& name) const;
    const std::map<std::string, uint64_t>& counters() const { return m_counters; }

    /// Records a text as it is sent; returns its position for `setExecutedResult`.
    size_t recordExecuted(const ExecutedText& t) {
        m_executed.push_back(t);
        return m_executed.size() - 1;
    }
    void setExecutedResult(size_t position, bool ok) {
        if (position < m_executed.size()) m_executed[position].ok = ok;
    }
    void recordDisplayed(const DisplayedMessage& m) { m_displayed.push_back(m); }

    const std::vector<std::string>& warnings() const { return m_warnings; }
    const std::vector<std::string>& errors() const { return m_errors; }
    const std::vector<ExecutedText>& executed() const { return m_executed; }
    const std::vector<DisplayedMessage>& displayed() const { return m_displayed; }

    /// Whether warnings and errors are also written to standard error (default true).
    void setEcho(bool echo) { m_echo = echo; }
    bool echo() const { return m_echo; }

    void clear();

  private:
    std::vector<std::string> m_warnings;
    std::vector<std::string> m_errors;
    std::vector<ExecutedText> m_executed;
    std::vector<DisplayedMessage> m_displayed;
    std::map<std::string, uint64_t> m_counters;
    bool m_echo = true;
};

Diagnostics& diagnostics();

/// Fault injection: arm(op, n) makes the n-th next call of the named host
/// operation fail (n = 1 is the next call). Every host operation that can fail
/// asks `shouldFail(op)`; the names are the API's ("registerNode",
/// "deregisterCommand", "executeCommand", "addAttribute", "createNode", ...).
class Faults {
  public:
    void arm(const std::string& operation, unsigned nth = 1);
    void disarm(const std::string& operation);
    void clear();
    /// Counts a call of `operation`; true when this is the armed call.
    bool shouldFail(const std::string& operation);
    /// The message an injected failure carries.
    static std::string message(const std::string& operation);

  private:
    std::map<std::string, unsigned> m_armed;  // calls left until the failure
};

Faults& faults();

}  // namespace zinnor

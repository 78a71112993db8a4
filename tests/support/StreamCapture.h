// Captures what the process writes to standard output and standard error.
#pragma once

#include <string>

namespace ztest {

/// While alive, file descriptors 1 and 2 go to temporary files; `out()` and
/// `err()` return what was written so far (the C streams are flushed first).
class StreamCapture {
  public:
    StreamCapture();
    ~StreamCapture();
    StreamCapture(const StreamCapture&) = delete;
    StreamCapture& operator=(const StreamCapture&) = delete;

    std::string out();
    std::string err();
    /// Restores the streams early.
    void stop();

  private:
    int m_savedOut = -1, m_savedErr = -1;
    int m_outFd = -1, m_errFd = -1;
    std::string m_outPath, m_errPath;
    std::string m_outText, m_errText;
    bool m_active = false;
};

}  // namespace ztest

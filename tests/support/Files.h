// Files for tests: a fresh folder removed afterwards, and writes that fail as
// on a full disk.
#pragma once

#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <vector>

#include <sys/resource.h>

namespace ztest {

/// A fresh folder under the system's temporary folder, removed with everything
/// in it at the end of the test.
class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    std::string operator/(const std::string& name) const { return m_path + "/" + name; }
    const std::string& path() const { return m_path; }
    /// Names of what the folder holds, sorted.
    std::vector<std::string> entries() const;

  private:
    std::string m_path;
};

std::string readBytes(const std::string& path);
void writeBytes(const std::string& path, const std::string& bytes);

/// Whether the tests run as root (permissions do not stop root).
bool isRoot();

/// Runs `body` with files limited to `bytes`, so that writes past it fail as on a full disk.
template <typename Body>
void withFileSizeLimit(rlim_t bytes, Body body) {
    rlimit saved;
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit limited = saved;
    limited.rlim_cur = bytes;
    auto previous = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
    body();
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);
}

}  // namespace ztest

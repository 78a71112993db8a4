// Writing a file so that it appears whole or not at all.
#pragma once

#include <cstdio>
#include <string>

namespace zinnor {

/// A file written beside its target under a temporary name (".NAME.XXXXXX" in
/// the same folder) and renamed over the target by `commit`, after its data
/// has been flushed to disk. Until then, and whenever anything fails, the
/// target is left exactly as it was; the temporary file is removed unless the
/// commit succeeded. A replaced file keeps its permissions; a new one gets
/// 0666 less the process's file-creation mask.
///
/// `operation` names the writer for fault injection: when that host operation
/// is armed to fail, `commit` fails after writing and before renaming.
class AtomicFile {
  public:
    AtomicFile(std::string target, std::string operation);
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    /// Creates the temporary file; on failure `message` says why ("cannot create a
    /// file in folder 'out': Permission denied").
    bool open(std::string& message);
    /// Where to write, once open.
    FILE* file() { return m_file; }
    /// Flushes and closes the data and renames the file over the target; on
    /// failure `message` says why ("writing failed: No space left on device",
    /// "cannot replace the file: Is a directory").
    bool commit(std::string& message);

  private:
    std::string m_target;
    std::string m_operation;
    std::string m_path;
    FILE* m_file = nullptr;
    bool m_committed = false;
};

}  // namespace zinnor

// The host's base module: writing files whole or not at all.
#include "base/AtomicFile.h"
#include "base/Diagnostics.h"
#include "support/Files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;
using ztest::readBytes;
using ztest::TempDir;

/// Writes `bytes` to `path` through an AtomicFile; the message of a failure, or "".
std::string writeAtomically(const std::string& path, const std::string& bytes) {
    // Every return below destroys this object. After a failed open or commit, its destructor is
    // what has to take the temporary file away.
    zinnor::AtomicFile file(path, "testWrite");
    std::string message;
    if (!file.open(message)) return message;
    // The number of bytes written is not looked at here. Reporting a failed write is up to commit,
    // and the disk-full row further down depends on it doing so.
    std::fwrite(bytes.data(), 1, bytes.size(), file.file());
    if (!file.commit(message)) return message;
    return "";
}

// Keeps the permission bits and drops the file type that st_mode also holds. A file that cannot be
// examined gives 0, which matches none of the modes the tests expect.
mode_t modeOf(const std::string& path) {
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 ? (info.st_mode & 07777) : 0;
}

TEST(AtomicFile, ACommitReplacesTheTargetAndLeavesNothingElse) {
    TempDir dir;
    const std::string path = dir / "scene.zs";
    ASSERT_EQ(writeAtomically(path, "first"), "");
    EXPECT_EQ(readBytes(path), "first");
    ASSERT_EQ(writeAtomically(path, "second, longer"), "");
    EXPECT_EQ(readBytes(path), "second, longer");
    // A name as long as a folder allows still leaves room for the temporary one.
    const std::string longName = dir / std::string(250, 'n');
    ASSERT_EQ(writeAtomically(longName, "long"), "");
    EXPECT_EQ(readBytes(longName), "long");
    // Compares the whole folder listing, so a temporary file left behind by any of the three
    // writes would show up as an extra entry.
    EXPECT_EQ(dir.entries(), (std::vector<std::string>{std::string(250, 'n'), "scene.zs"}));
}

TEST(AtomicFile, NewFilesGetTheUsualPermissionsAndReplacedFilesKeepTheirs) {
    TempDir dir;
    // The mask belongs to the whole process, so it is put back right after the write and before an
    // assertion can leave the test. New files start from 0666, and taking away 027 gives 0640.
    const mode_t mask = ::umask(027);
    const std::string path = dir / "kept.bin";
    const std::string made = writeAtomically(path, "new");
    ::umask(mask);
    ASSERT_EQ(made, "");
    EXPECT_EQ(modeOf(path), 0640u);
    ::chmod(path.c_str(), 0604);
    ASSERT_EQ(writeAtomically(path, "replaced"), "");
    // Replacing the file has to carry over the old mode. 0604 differs from what the mask gave the
    // file at first, so a mode worked out afresh would be noticed.
    EXPECT_EQ(modeOf(path), 0604u);
}

TEST(AtomicFile, WithoutACommitTheTargetStaysAsItWas) {
    TempDir dir;
    const std::string path = dir / "kept.bin";
    ztest::writeBytes(path, "before");
    {
        zinnor::AtomicFile file(path, "testWrite");
        std::string message;
        ASSERT_TRUE(file.open(message)) << message;
        // The text goes to the temporary file and no commit follows. Leaving the block destroys
        // the object, which has to remove that file and leave the target alone.
        std::fputs("half of the new text", file.file());
        EXPECT_EQ(dir.entries().size(), 2u) << "the temporary file sits beside the target";
    }
    EXPECT_EQ(readBytes(path), "before");
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"kept.bin"});
}

TEST(AtomicFile, AFailedWriteLeavesTheTargetUntouchedAndNoTemporaryFile) {
    enum class Failure { DiskFull, Injected, ReadOnlyFolder, FolderInTheWay, MissingFolder };
    const struct {
        const char* what;
        Failure failure;
        const char* mentions;
    } rows[] = {
        {"the disk filling up", Failure::DiskFull, "writing failed: File too large"},
        {"a failure between writing and renaming", Failure::Injected, "testWrite"},
        {"a read-only folder", Failure::ReadOnlyFolder, "Permission denied"},
        {"a folder where the file should go", Failure::FolderInTheWay, "cannot replace the file"},
        {"a folder that does not exist", Failure::MissingFolder, "No such file or directory"},
    };
    // 64 KiB is far above the limit of 1000 bytes used for the full disk, so that write cannot
    // succeed by chance.
    const std::string replacement(size_t{64} * 1024, 'r');
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        // Permission bits do not stop root from writing, so as root this row would find no failure
        // to check.
        if (row.failure == Failure::ReadOnlyFolder && ztest::isRoot()) continue;
        TempDir dir;
        std::string path = dir / "kept.bin";
        ztest::writeBytes(path, "before");
        std::vector<std::string> expected{"kept.bin"};
        std::string message;
        switch (row.failure) {
            case Failure::DiskFull:
                ztest::withFileSizeLimit(1000,
                                         [&] { message = writeAtomically(path, replacement); });
                break;
            case Failure::Injected:
                // The name is the one writeAtomically gives its AtomicFile, which is how the fault
                // finds this write. Clearing the faults afterwards keeps the later rows from
                // failing for the wrong reason.
                zinnor::faults().arm("testWrite");
                message = writeAtomically(path, replacement);
                zinnor::faults().clear();
                break;
            case Failure::ReadOnlyFolder:
                // Without write permission no file can be added to the folder, though it can still
                // be searched. Full rights come back before the checks, which list the folder.
                fs::permissions(dir.path(), fs::perms::owner_read | fs::perms::owner_exec);
                message = writeAtomically(path, replacement);
                fs::permissions(dir.path(), fs::perms::owner_all);
                break;
            case Failure::FolderInTheWay:
                fs::create_directory(dir / "folder");
                // The folder in the way is part of the expected listing, and it has to stay empty,
                // since the temporary file must not end up inside it either.
                expected = {"folder", "kept.bin"};
                message = writeAtomically(dir / "folder", replacement);
                EXPECT_TRUE(fs::is_empty(dir / "folder"));
                break;
            case Failure::MissingFolder:
                message = writeAtomically(dir / "missing/kept.bin", replacement);
                break;
        }
        EXPECT_NE(message.find(row.mentions), std::string::npos) << message;
        EXPECT_EQ(readBytes(path), "before");
        EXPECT_EQ(dir.entries(), expected) << "a temporary file was left";
    }
}

}  // namespace

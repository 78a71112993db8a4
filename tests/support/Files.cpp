/*
 * Gives tests a private folder and whole-file byte access. A TempDir holds nothing but the path of
 * the folder it made, and an empty path means that none was made, so the destructor has nothing to
 * delete.
 */
#include "support/Files.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <unistd.h>

namespace fs = std::filesystem;

namespace ztest {

TempDir::TempDir() {
    std::string pattern = (fs::temp_directory_path() / "zinnor_test_XXXXXX").string();
    if (char* made = ::mkdtemp(pattern.data())) m_path = made;
}

TempDir::~TempDir() {
    if (m_path.empty()) return;
    std::error_code ignored;
    // Owner rights are added back first, since a folder that a test made read-only would not let
    // its entries be deleted.
    fs::permissions(m_path, fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all(m_path, ignored);
}

std::vector<std::string> TempDir::entries() const {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(m_path))
        out.push_back(e.path().filename().string());
    // Directory iteration has no defined order, so sorting makes the result comparable.
    std::sort(out.begin(), out.end());
    return out;
}

std::string readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

bool isRoot() {
    return ::geteuid() == 0;
}

}  // namespace ztest

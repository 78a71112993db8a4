/*
 * Redirects descriptors 1 and 2 to temporary files, so that output is caught whether it comes
 * through C streams, C++ streams or direct writes. While capture is active, out and err flush and
 * reread the files; after stop they return the texts it kept. The files themselves stay until the
 * destructor.
 */
#include "support/StreamCapture.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fcntl.h>
#include <iostream>
#include <unistd.h>

namespace ztest {

namespace {

int tempFile(std::string& path) {
    // mkstemp replaces the X characters in place, so the caller's path ends up holding the real
    // name.
    path = (std::filesystem::temp_directory_path() / "zinnor-capture-XXXXXX").string();
    return ::mkstemp(path.data());
}

std::string readAll(const std::string& path) {
    std::string text;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return text;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
    std::fclose(f);
    return text;
}

}  // namespace

StreamCapture::StreamCapture() {
    // Text still buffered from before the capture would otherwise end up in the files.
    std::fflush(stdout);
    std::fflush(stderr);
    std::cout.flush();
    std::cerr.flush();
    m_outFd = tempFile(m_outPath);
    m_errFd = tempFile(m_errPath);
    m_savedOut = ::dup(1);
    m_savedErr = ::dup(2);
    ::dup2(m_outFd, 1);
    ::dup2(m_errFd, 2);
    m_active = true;
}

StreamCapture::~StreamCapture() {
    stop();
    ::unlink(m_outPath.c_str());
    ::unlink(m_errPath.c_str());
}

void StreamCapture::stop() {
    if (!m_active) return;
    // The flush must come before the descriptors are put back, or the last captured text would go
    // to the real streams.
    std::fflush(stdout);
    std::fflush(stderr);
    std::cout.flush();
    std::cerr.flush();
    ::dup2(m_savedOut, 1);
    ::dup2(m_savedErr, 2);
    ::close(m_savedOut);
    ::close(m_savedErr);
    ::close(m_outFd);
    ::close(m_errFd);
    m_outText = readAll(m_outPath);
    m_errText = readAll(m_errPath);
    m_active = false;
}

std::string StreamCapture::out() {
    if (!m_active) return m_outText;
    std::fflush(stdout);
    std::cout.flush();
    return readAll(m_outPath);
}

std::string StreamCapture::err() {
    if (!m_active) return m_errText;
    std::fflush(stderr);
    std::cerr.flush();
    return readAll(m_errPath);
}

}  // namespace ztest

/*
 * Serves a stream from the caller's bytes by making them the buffer's whole get area. There is no
 * refill step, so reaching the end of that area is the end of the input.
 */
#include "base/MemoryStream.h"

namespace zinnor {

MemoryInput::Buffer::Buffer(const unsigned char* data, size_t size) {
    // The get area only; nothing is ever written through it.
    char* begin = const_cast<char*>(reinterpret_cast<const char*>(data));
    setg(begin, begin, begin + size);
}

std::streambuf::pos_type MemoryInput::Buffer::seekoff(off_type off, std::ios_base::seekdir dir,
                                                      std::ios_base::openmode which) {
    if (!(which & std::ios_base::in)) return pos_type(off_type(-1));
    off_type base = 0;
    if (dir == std::ios_base::cur)
        base = gptr() - eback();
    else if (dir == std::ios_base::end)
        base = egptr() - eback();
    const off_type target = base + off;
    // A target equal to the size is accepted: it is the end position, where the next read meets
    // end of file.
    if (target < 0 || target > egptr() - eback()) return pos_type(off_type(-1));
    setg(eback(), eback() + target, egptr());
    return pos_type(target);
}

std::streambuf::pos_type MemoryInput::Buffer::seekpos(pos_type pos, std::ios_base::openmode which) {
    return seekoff(off_type(pos), std::ios_base::beg, which);
}

MemoryInput::MemoryInput(const unsigned char* data, size_t size)
    : std::istream(nullptr), m_buffer(data, size) {
    // The istream base is built before m_buffer, so it starts with no buffer and gets it here,
    // which also clears the error state.
    rdbuf(&m_buffer);
}

size_t MemoryInput::consumed() const {
    return m_buffer.consumed();
}

}  // namespace zinnor

// An input stream over bytes held in memory, bounded to exactly those bytes.
#pragma once

#include <cstddef>
#include <istream>
#include <streambuf>

namespace zinnor {

/// Reads [data, data + size) and nothing else: a read past the end sets the
/// stream's eof and fail states, as at the end of a file. The bytes are not
/// copied and must outlive the stream.
class MemoryInput : public std::istream {
  public:
    MemoryInput(const unsigned char* data, size_t size);
    /// How many bytes have been read so far.
    size_t consumed() const;

  private:
    class Buffer : public std::streambuf {
      public:
        Buffer(const unsigned char* data, size_t size);
        size_t consumed() const { return static_cast<size_t>(gptr() - eback()); }

      protected:
        pos_type seekoff(off_type off, std::ios_base::seekdir dir,
                         std::ios_base::openmode which) override;
        pos_type seekpos(pos_type pos, std::ios_base::openmode which) override;
    };
    Buffer m_buffer;
};

}  // namespace zinnor

// The lasso's outline: not a polygon but its crossings with the port's pixel
// rows, one entry per row stepped, so that the inside test is a search in a
// sorted list.
#pragma once

namespace lasso {

/// One crossing of the outline with a pixel row: a pixel of that row.
struct Entry {
    short x, y;
};

/// The outline of one gesture. The entries are owned here: room for 1024 at the
/// start, grown by 256 at a time, released by `release` (and by the
/// destructor).
class Outline {
  public:
    Outline() = default;
    ~Outline();
    Outline(const Outline&) = delete;
    Outline& operator=(const Outline&) = delete;

    /// Starts an outline at (x, y): its only entry and both corners of its
    /// bounding box. False when there is no memory for it (the outline is then
    /// empty).
    bool start(short x, short y);
    /// Steps from the last entry to (x, y), one entry per row: with n rows
    /// between them, entry k of n has row last + k (or - k going down) and x =
    /// the last x plus k steps of (x - last x) / n, added up in single
    /// precision and truncated toward zero. The bounding box grows to hold (x,
    /// y). A move along a row adds nothing and leaves the box as it was.
    void appendLine(short x, short y);
    /// Closes the outline (a line back to its first entry) and sorts its
    /// crossings by row, then x, ready for `isInside`.
    void close();
    /// Even-odd: whether (x, y) is inside the closed outline. Each side of the
    /// outline joins entries on neighbouring rows and crosses the lower row at
    /// the lower entry; the point is inside when an odd number of crossings of
    /// its row lie at or to the right of it. A row where the outline turns
    /// back up therefore crosses twice at the turn, one where it turns back down
    /// not at all, and an outline of one row has no inside.
    bool isInside(short x, short y) const;
    /// Frees the entries: count and capacity 0.
    void release();

    int count() const { return m_count; }
    unsigned capacity() const { return m_capacity; }
    const Entry* entries() const { return m_entries; }

    short minX = 0, minY = 0, maxX = 0, maxY = 0;

  private:
    struct Crossing {
        short x, y;
        unsigned char sides;
    };
    unsigned m_capacity = 0;
    int m_count = 0;
    Entry* m_entries = nullptr;
    Crossing* m_crossings = nullptr;
    int m_crossingCount = 0;
};

}  // namespace lasso

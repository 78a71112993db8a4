// The lasso's outline of scanline crossings.
#include "tools/lassoOutline.h"

#include <algorithm>
#include <cstdlib>

namespace lasso {

namespace {

// Stores a drawn outline as one entry per row it passes and tells whether a point is inside by
// counting the sides on the point's row. The calls go in order: start, appendLine for each move,
// close, then isInside, which needs the sorted crossings that close builds. The sort and the
// search share one ordering, by row and then x, and have to keep doing so.
template <class T>
bool byRowThenX(const T& a, const T& b) {
    return a.y != b.y ? a.y < b.y : a.x < b.x;
}

}  // namespace

Outline::~Outline() {
    release();
}

// Resets pointers and counts along with freeing, so it can be called again at any time, as start
// and the destructor do.
void Outline::release() {
    std::free(m_entries);
    m_entries = nullptr;
    m_count = 0;
    m_capacity = 0;
    std::free(m_crossings);
    m_crossings = nullptr;
    m_crossingCount = 0;
}

bool Outline::start(short x, short y) {
    release();
    m_entries = static_cast<Entry*>(std::malloc(1024 * sizeof(Entry)));
    if (!m_entries) return false;
    m_capacity = 1024;
    m_entries[0] = {x, y};
    m_count = 1;
    minX = maxX = x;
    minY = maxY = y;
    return true;
}

void Outline::appendLine(short x, short y) {
    if (m_count == 0) return;
    const Entry last = m_entries[m_count - 1];
    const int n = std::abs(y - last.y);
    // A move along the row stores nothing, and n is never zero in the division below.
    if (n == 0) return;
    minX = std::min(minX, x);
    minY = std::min(minY, y);
    maxX = std::max(maxX, x);
    maxY = std::max(maxY, y);
    const float e = static_cast<float>(x - last.x) / static_cast<float>(n);
    const int s = y > last.y ? 1 : -1;
    float xa = static_cast<float>(last.x) + e;
    // One entry per row, x cut to an integer: from (10, 5) to (14, 7), n is 2 and e is 2.0, which
    // gives (12, 6) and (14, 7).
    for (int k = 1; k <= n; ++k, xa += e) {
        if (static_cast<unsigned>(m_count) == m_capacity) {
            // Held apart from m_entries, since a failed realloc leaves the old block valid and
            // still owned.
            auto* grown =
                static_cast<Entry*>(std::realloc(m_entries, (m_capacity + 256) * sizeof(Entry)));
            if (!grown) return;  // the outline stays as long as it was
            m_entries = grown;
            m_capacity += 256;
        }
        m_entries[m_count++] = {static_cast<short>(static_cast<int>(xa)),
                                static_cast<short>(last.y + k * s)};
    }
}

// A side joins two entries on neighbouring rows (the stepping makes every pair
// of consecutive entries so, except the closing pair, which lies on one row)
// and crosses the lower row, at the lower entry.
void Outline::close() {
    if (m_count == 0) return;
    appendLine(m_entries[0].x, m_entries[0].y);
    const int n = m_count;
    std::free(m_crossings);
    m_crossings = static_cast<Crossing*>(std::malloc(sizeof(Crossing) * static_cast<size_t>(n)));
    m_crossingCount = 0;
    if (!m_crossings) return;
    for (int i = 0; i < n; ++i) {
        const Entry& here = m_entries[i];
        const Entry& before = m_entries[(i + n - 1) % n];
        const Entry& after = m_entries[(i + 1) % n];
        // Counts neighbours on row y + 1: 1 where the outline passes through, 2 or 0 where it
        // turns back, so a turning point does not change the parity.
        const int up = (before.y == here.y + 1 ? 1 : 0) + (after.y == here.y + 1 ? 1 : 0);
        m_crossings[i] = {here.x, here.y, static_cast<unsigned char>(up)};
    }
    m_crossingCount = n;
    std::sort(m_crossings, m_crossings + n, byRowThenX<Crossing>);
}

bool Outline::isInside(short x, short y) const {
    if (!m_crossings) return false;
    const Crossing* end = m_crossings + m_crossingCount;
    const Crossing key{x, y, 0};
    // Starts at the first crossing at or beyond x. With single sides at x 10 and 20, x 15 counts
    // one and is inside, x 5 counts two and is outside.
    const Crossing* first =
        std::lower_bound(static_cast<const Crossing*>(m_crossings), end, key, byRowThenX<Crossing>);
    int sides = 0;
    for (const Crossing* c = first; c != end && c->y == y; ++c) sides += c->sides;
    return sides % 2 == 1;
}

}  // namespace lasso

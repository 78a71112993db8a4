/*
 * Draws text into an image with a built-in bitmap font. The glyph pictures are turned into row
 * bits at compile time, so at run time a character is just an index into a table. Measuring,
 * drawing and shortening split the text into the same UTF-8 characters and use the same fixed
 * advance, so a measured width matches what is drawn. Characters outside printable ASCII take one
 * cell and show as a box.
 */
#include "render/Font.h"

#include <algorithm>
#include <array>
#include <cstddef>

namespace zinnor::render {

namespace {

// Each glyph is drawn as eight rows of five pixels, '#' set and '.' clear, rows
// separated by spaces, top row first. Capitals, digits and most signs sit in
// rows 0-6; descenders (g j p q y , ;) and the underscore reach into row 7.
// The table runs from ' ' (32) to '~' (126) in order, then the box.
constexpr const char* kArt[] = {
    "..... ..... ..... ..... ..... ..... ..... .....",  // ' '
    "..#.. ..#.. ..#.. ..#.. ..#.. ..... ..#.. .....",  // !
    ".#.#. .#.#. ..... ..... ..... ..... ..... .....",  // "
    ".#.#. .#.#. ##### .#.#. ##### .#.#. .#.#. .....",  // #
    "..#.. .#### #.#.. .###. ..#.# ####. ..#.. .....",  // $
    "##... ##..# ...#. ..#.. .#... #..## ...## .....",  // %
    ".##.. #..#. #.#.. .#... #.#.# #..#. .##.# .....",  // &
    "..#.. ..#.. ..... ..... ..... ..... ..... .....",  // '
    "...#. ..#.. .#... .#... .#... ..#.. ...#. .....",  // (
    ".#... ..#.. ...#. ...#. ...#. ..#.. .#... .....",  // )
    "..... ..#.. #.#.# .###. #.#.# ..#.. ..... .....",  // *
    "..... ..#.. ..#.. ##### ..#.. ..#.. ..... .....",  // +
    "..... ..... ..... ..... ..... ..#.. ..#.. .#...",  // ,
    "..... ..... ..... ##### ..... ..... ..... .....",  // -
    "..... ..... ..... ..... ..... ..... ..#.. .....",  // .
    "....# ...#. ...#. ..#.. .#... .#... #.... .....",  // /
    ".###. #...# #..## #.#.# ##..# #...# .###. .....",  // 0
    "..#.. .##.. ..#.. ..#.. ..#.. ..#.. .###. .....",  // 1
    ".###. #...# ....# ...#. ..#.. .#... ##### .....",  // 2
    "##### ...#. ..#.. ...#. ....# #...# .###. .....",  // 3
    "...#. ..##. .#.#. #..#. ##### ...#. ...#. .....",  // 4
    "##### #.... ####. ....# ....# #...# .###. .....",  // 5
    "..##. .#... #.... ####. #...# #...# .###. .....",  // 6
    "##### ....# ...#. ..#.. .#... .#... .#... .....",  // 7
    ".###. #...# #...# .###. #...# #...# .###. .....",  // 8
    ".###. #...# #...# .#### ....# ...#. .##.. .....",  // 9
    "..... ..... ..#.. ..... ..... ..#.. ..... .....",  // :
    "..... ..... ..#.. ..... ..... ..#.. ..#.. .#...",  // ;
    "...#. ..#.. .#... #.... .#... ..#.. ...#. .....",  // <
    "..... ..... ##### ..... ##### ..... ..... .....",  // =
    ".#... ..#.. ...#. ....# ...#. ..#.. .#... .....",  // >
    ".###. #...# ....# ...#. ..#.. ..... ..#.. .....",  // ?
    ".###. #...# #.### #.#.# #.### #.... .###. .....",  // @
    ".###. #...# #...# ##### #...# #...# #...# .....",  // A
    "####. #...# #...# ####. #...# #...# ####. .....",  // B
    ".###. #...# #.... #.... #.... #...# .###. .....",  // C
    "####. #...# #...# #...# #...# #...# ####. .....",  // D
    "##### #.... #.... ####. #.... #.... ##### .....",  // E
    "##### #.... #.... ####. #.... #.... #.... .....",  // F
    ".###. #...# #.... #.### #...# #...# .#### .....",  // G
    "#...# #...# #...# ##### #...# #...# #...# .....",  // H
    ".###. ..#.. ..#.. ..#.. ..#.. ..#.. .###. .....",  // I
    "..### ...#. ...#. ...#. ...#. #..#. .##.. .....",  // J
    "#...# #..#. #.#.. ##... #.#.. #..#. #...# .....",  // K
    "#.... #.... #.... #.... #.... #.... ##### .....",  // L
    "#...# ##.## #.#.# #.#.# #...# #...# #...# .....",  // M
    "#...# #...# ##..# #.#.# #..## #...# #...# .....",  // N
    ".###. #...# #...# #...# #...# #...# .###. .....",  // O
    "####. #...# #...# ####. #.... #.... #.... .....",  // P
    ".###. #...# #...# #...# #.#.# #..#. .##.# .....",  // Q
    "####. #...# #...# ####. #.#.. #..#. #...# .....",  // R
    ".#### #.... #.... .###. ....# ....# ####. .....",  // S
    "##### ..#.. ..#.. ..#.. ..#.. ..#.. ..#.. .....",  // T
    "#...# #...# #...# #...# #...# #...# .###. .....",  // U
    "#...# #...# #...# #...# #...# .#.#. ..#.. .....",  // V
    "#...# #...# #...# #.#.# #.#.# #.#.# .#.#. .....",  // W
    "#...# #...# .#.#. ..#.. .#.#. #...# #...# .....",  // X
    "#...# #...# .#.#. ..#.. ..#.. ..#.. ..#.. .....",  // Y
    "##### ....# ...#. ..#.. .#... #.... ##### .....",  // Z
    ".###. .#... .#... .#... .#... .#... .###. .....",  // [
    "#.... .#... .#... ..#.. ...#. ...#. ....# .....",  // backslash
    ".###. ...#. ...#. ...#. ...#. ...#. .###. .....",  // ]
    "..#.. .#.#. #...# ..... ..... ..... ..... .....",  // ^
    "..... ..... ..... ..... ..... ..... ..... #####",  // _
    ".#... ..#.. ..... ..... ..... ..... ..... .....",  // `
    "..... ..... .###. ....# .#### #...# .#### .....",  // a
    "#.... #.... ####. #...# #...# #...# ####. .....",  // b
    "..... ..... .###. #.... #.... #...# .###. .....",  // c
    "....# ....# .#### #...# #...# #...# .#### .....",  // d
    "..... ..... .###. #...# ##### #.... .###. .....",  // e
    "..##. .#..# .#... ###.. .#... .#... .#... .....",  // f
    "..... ..... .#### #...# #...# .#### ....# .###.",  // g
    "#.... #.... #.##. ##..# #...# #...# #...# .....",  // h
    "..#.. ..... .##.. ..#.. ..#.. ..#.. .###. .....",  // i
    "...#. ..... ..##. ...#. ...#. ...#. #..#. .##..",  // j
    "#.... #.... #..#. #.#.. ##... #.#.. #..#. .....",  // k
    ".##.. ..#.. ..#.. ..#.. ..#.. ..#.. .###. .....",  // l
    "..... ..... ##.#. #.#.# #.#.# #.#.# #.#.# .....",  // m
    "..... ..... #.##. ##..# #...# #...# #...# .....",  // n
    "..... ..... .###. #...# #...# #...# .###. .....",  // o
    "..... ..... ####. #...# #...# ####. #.... #....",  // p
    "..... ..... .#### #...# #...# .#### ....# ....#",  // q
    "..... ..... #.##. ##..# #.... #.... #.... .....",  // r
    "..... ..... .###. #.... .###. ....# ####. .....",  // s
    ".#... .#... ###.. .#... .#... .#..# ..##. .....",  // t
    "..... ..... #...# #...# #...# #..## .##.# .....",  // u
    "..... ..... #...# #...# #...# .#.#. ..#.. .....",  // v
    "..... ..... #...# #...# #.#.# #.#.# .#.#. .....",  // w
    "..... ..... #...# .#.#. ..#.. .#.#. #...# .....",  // x
    "..... ..... #...# #...# #...# .#### ....# .###.",  // y
    "..... ..... ##### ...#. ..#.. .#... ##### .....",  // z
    "...#. ..#.. ..#.. .#... ..#.. ..#.. ...#. .....",  // {
    "..#.. ..#.. ..#.. ..#.. ..#.. ..#.. ..#.. .....",  // |
    ".#... ..#.. ..#.. ...#. ..#.. ..#.. .#... .....",  // }
    "..... ..... .#... #.#.# ...#. ..... ..... .....",  // ~
    "##### #...# #...# #...# #...# #...# ##### .....",  // the box
};

// The order of the art is the index: a character's glyph sits at its code minus kFirst, so
// inserting an entry shifts those after it. The box must stay last, where glyphRows looks for it.
constexpr int kFirst = 32;
constexpr int kLast = 126;
constexpr size_t kGlyphs = sizeof(kArt) / sizeof(kArt[0]);
static_assert(kGlyphs == kLast - kFirst + 2, "one glyph per printable character and the box");

using Glyph = std::array<uint8_t, kGlyphHeight>;

/// Turns the art into row bits; a malformed entry stops the compilation.
constexpr std::array<Glyph, kGlyphs> buildFont() {
    // Walks each string with one running index through rows and separators. A throw reached while
    // a constexpr variable is initialised is not a constant expression, so bad art is a compile
    // error, not a run-time exception.
    std::array<Glyph, kGlyphs> font{};
    for (size_t g = 0; g < kGlyphs; ++g) {
        const char* art = kArt[g];
        size_t i = 0;
        for (int row = 0; row < kGlyphHeight; ++row) {
            // The leftmost pixel goes into the highest of the five bits: '..#..' becomes 4,
            // '#...#' becomes 17 and '##...' becomes 24. drawText tests the bits with the same
            // shift, so the two must change together.
            uint8_t bits = 0;
            for (int col = 0; col < kGlyphWidth; ++col, ++i) {
                if (art[i] == '#')
                    bits = static_cast<uint8_t>(bits | (1u << (kGlyphWidth - 1 - col)));
                else if (art[i] != '.')
                    throw "glyph art holds something other than '#' and '.'";
            }
            font[g][static_cast<size_t>(row)] = bits;
            // The post-increment steps over the separator; the last row has none, so the index
            // then rests on the terminator checked below.
            if (row + 1 < kGlyphHeight && art[i++] != ' ') throw "glyph rows are five pixels wide";
        }
        if (art[i] != '\0') throw "a glyph has eight rows";
    }
    return font;
}

constexpr std::array<Glyph, kGlyphs> kFont = buildFont();

/// Length of the UTF-8 sequence starting at text[i], or 1 when it is not a valid one.
size_t sequenceLength(const std::string& text, size_t i) {
    // Read as unsigned, since a plain char may be negative for bytes above 127 and would fail the
    // range tests. Leads C0 and C1 could begin only overlong forms, and those above F4 lie beyond
    // the last Unicode character, so they count as invalid.
    const unsigned char lead = static_cast<unsigned char>(text[i]);
    size_t n = 1;
    if (lead >= 0xC2 && lead <= 0xDF)
        n = 2;
    else if (lead >= 0xE0 && lead <= 0xEF)
        n = 3;
    else if (lead >= 0xF0 && lead <= 0xF4)
        n = 4;
    // Tested before the following bytes are read, so a sequence cut off by the end of the text
    // counts as one byte.
    if (n == 1 || i + n > text.size()) return 1;
    // Continuation bytes have the form 10xxxxxx. When one is wrong just the lead is consumed, so a
    // good letter right after it is not swallowed.
    for (size_t k = 1; k < n; ++k)
        if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return 1;
    return n;
}

}  // namespace

// Returns kGlyphHeight bytes, top row first, in a table that lives as long as the program. 'A' is
// 65, so it is entry 33; codes below 32 or above 126 get the box.
const uint8_t* glyphRows(uint32_t character) {
    if (character < kFirst || character > kLast) return kFont[kGlyphs - 1].data();
    return kFont[character - kFirst].data();
}

std::vector<std::string> textCharacters(const std::string& text) {
    std::vector<std::string> out;
    for (size_t i = 0; i < text.size();) {
        const size_t n = sequenceLength(text, i);
        out.push_back(text.substr(i, n));
        i += n;
    }
    return out;
}

int textWidth(const std::string& text, int scale) {
    if (scale < 1 || text.empty()) return 0;
    const int64_t count = static_cast<int64_t>(textCharacters(text).size());
    // The last character has no gap after it, so one gap is taken off: two characters span one
    // advance plus one glyph width, times the scale. Worked in 64 bits and capped so that a huge
    // text can't wrap to a negative width.
    const int64_t width = (count * kGlyphAdvance - (kGlyphAdvance - kGlyphWidth)) * scale;
    return static_cast<int>(std::min<int64_t>(width, INT32_MAX));
}

// Draws with (x, y) as the top-left corner, which may lie outside the image; what falls outside is
// clipped. The result is the width of the whole text, clipped parts included, and 0 for a scale
// below 1.
int drawText(Image& image, int x, int y, const std::string& text, const float rgb[3], int scale) {
    if (scale < 1) return 0;
    const int64_t cell = int64_t(kGlyphAdvance) * scale;
    int64_t left = x;
    for (const std::string& ch : textCharacters(text)) {
        // Whole characters left of the image are skipped; once past its right edge nothing more
        // shows.
        if (left >= image.width) break;
        if (left + cell > 0 && y < image.height && int64_t(y) + int64_t(kGlyphHeight) * scale > 0) {
            // A multi-byte character has no glyph, so it gets code 0, which glyphRows maps to the
            // box. A stray single byte above 127 ends there too.
            const uint32_t code = ch.size() == 1 ? static_cast<unsigned char>(ch[0]) : 0;
            const uint8_t* rows = glyphRows(code);
            for (int row = 0; row < kGlyphHeight; ++row) {
                for (int col = 0; col < kGlyphWidth; ++col) {
                    if (!(rows[row] & (1u << (kGlyphWidth - 1 - col)))) continue;
                    // A set font pixel becomes a square of scale by scale pixels, clipped to the
                    // image. With left = -3 and scale 2, column 1 spans -1 to 1 and is cut to 0 to
                    // 1, a single pixel wide.
                    const int64_t px0 = std::max<int64_t>(left + int64_t(col) * scale, 0);
                    const int64_t px1 =
                        std::min<int64_t>(left + int64_t(col + 1) * scale, image.width);
                    const int64_t py0 = std::max<int64_t>(int64_t(y) + int64_t(row) * scale, 0);
                    const int64_t py1 =
                        std::min<int64_t>(int64_t(y) + int64_t(row + 1) * scale, image.height);
                    for (int64_t py = py0; py < py1; ++py)
                        for (int64_t px = px0; px < px1; ++px) {
                            float* p = image.pixel(static_cast<int>(px), static_cast<int>(py));
                            p[0] = rgb[0];
                            p[1] = rgb[1];
                            p[2] = rgb[2];
                            p[3] = 1.0f;
                        }
                }
            }
        }
        // Advances past skipped characters too, so the visible ones keep their places.
        left += cell;
    }
    return textWidth(text, scale);
}

std::string fitText(const std::string& text, int maxWidth, int scale) {
    if (textWidth(text, scale) <= maxWidth) return text;
    // Every glyph has the same advance, so the count of characters that fit follows directly.
    const int64_t gap = int64_t(kGlyphAdvance - kGlyphWidth) * scale;
    // Adding the gap allows for the last character having none: n characters need n advances minus
    // one gap. The maximum turns a negative width into 0 characters.
    const int64_t fits =
        std::max<int64_t>((int64_t(maxWidth) + gap) / (int64_t(kGlyphAdvance) * scale), 0);
    // No room for three dots: space for two characters gives '..' and space for none gives an
    // empty string.
    if (fits < 3) return std::string(static_cast<size_t>(fits), '.');
    const std::vector<std::string> chars = textCharacters(text);
    std::string out;
    // The text was too wide, so it has more than `fits` characters and the index stays in range.
    // With room for 10, 7 are kept before the dots; whole characters are copied, so a UTF-8
    // sequence is not cut in half.
    for (int64_t i = 0; i < fits - 3; ++i) out += chars[static_cast<size_t>(i)];
    return out + "...";
}

}  // namespace zinnor::render

// A small bitmap font for labels on rendered images: printable ASCII in 5x8
// pixel glyphs (capitals and digits 7 rows tall, descenders in the 8th row),
// one blank column between characters, drawn scaled by a whole factor.
#pragma once

#include "render/Image.h"

#include <cstdint>
#include <string>
#include <vector>

namespace zinnor::render {

constexpr int kGlyphWidth = 5;
constexpr int kGlyphHeight = 8;
constexpr int kGlyphAdvance = 6;  ///< glyph width plus the gap to the next character

/// The glyph of a character: kGlyphHeight rows, top first, bit 4 of each row the
/// leftmost pixel. Characters outside 32-126 get the box glyph.
const uint8_t* glyphRows(uint32_t character);

/// The characters of a text: printable ASCII bytes, other single bytes, and
/// whole UTF-8 sequences (each of which draws as one box).
std::vector<std::string> textCharacters(const std::string& text);

/// Width in pixels of `text` drawn at `scale`: kGlyphAdvance per character less
/// the gap after the last one (0 for an empty text or a scale below 1).
int textWidth(const std::string& text, int scale = 1);
/// Height in pixels of a line drawn at `scale`.
inline int textHeight(int scale = 1) {
    return scale < 1 ? 0 : kGlyphHeight * scale;
}

/// Draws `text` with its top-left corner at (x, y), each font pixel a
/// scale x scale block of `rgb` with alpha 1; characters outside 32-126 draw
/// as a box; whatever falls outside the image is clipped. Returns
/// textWidth(text, scale), the width of the text whether clipped or not.
int drawText(Image& image, int x, int y, const std::string& text, const float rgb[3],
             int scale = 1);

/// `text` if it fits in `maxWidth` pixels at `scale`; otherwise its longest
/// start that fits with "..." added (as many dots as fit when not even one
/// character does).
std::string fitText(const std::string& text, int maxWidth, int scale = 1);

}  // namespace zinnor::render

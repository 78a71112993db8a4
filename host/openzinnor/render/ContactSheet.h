// Contact sheets: many images side by side in a grid, each with a label, for
// looking over a set of renders at once.
#pragma once

#include "render/Image.h"

#include <Foundation/ZStatus.h>

#include <string>
#include <vector>

namespace zinnor::render {

/// Colours of a sheet (linear, opaque).
constexpr float kSheetBackground = 0.18f;  ///< grey around and between the tiles
constexpr float kTileBackground = 0.1f;    ///< grey of a tile's square behind its image
constexpr float kLabelColor = 0.85f;
constexpr float kTitleColor = 1.0f;

constexpr int kMinTile = 16;
constexpr int kMaxTile = 4096;

/// Where everything on a sheet goes. The grid has min(columns, image count)
/// columns; every tile is a tile x tile square with its label below it:
///
///   width  = columns * tile + (columns + 1) * padding
///   height = padding + titleHeight + rows * (tile + labelGap + labelHeight + padding)
///
/// with padding = max(4, tile / 32), labelGap = padding / 2, labels drawn at
/// scale max(1, tile / 256) and the title at twice that (titleHeight is 0
/// without a title, else the title's line height plus padding).
struct ContactSheetLayout {
    int count = 0;
    int columns = 0;
    int rows = 0;
    int tile = 0;
    int padding = 0;
    int labelGap = 0;
    int labelScale = 1;
    int labelHeight = 0;
    int titleScale = 2;
    int titleHeight = 0;
    int width = 0;
    int height = 0;

    /// Top-left corner of image i's square.
    int tileX(int i) const { return padding + (i % columns) * (tile + padding); }
    int tileY(int i) const {
        return padding + titleHeight + (i / columns) * (tile + labelGap + labelHeight + padding);
    }
    /// Top of image i's label.
    int labelY(int i) const { return tileY(i) + tile + labelGap; }
};

/// The layout for `count` images; fails for no images, columns < 1, a tile
/// outside 16-4096 pixels, or a sheet of more than kMaxImagePixels.
ZStatus contactSheetLayout(int count, int columns, int tile, bool withTitle,
                           ContactSheetLayout& layout);

/// Size of an image of w x h fitted into a tile x tile square keeping its
/// aspect ratio: the longer side becomes `tile`, the shorter is rounded (at least 1).
void fitInTile(int w, int h, int tile, int& fittedWidth, int& fittedHeight);

/// `source` resampled to w x h: each axis box-filtered (area-weighted) when
/// shrinking and nearest-neighbour when enlarging.
Image scaleImage(const Image& source, int w, int h);

/// A contact sheet: the images in a grid of `columns`, each scaled to fit its
/// tile (centred, over the tile's grey square, transparency composited: PNG
/// colour as straight, OpenEXR colour as premultiplied), on a dark grey
/// background, each with its label centred under it (shortened with "..." when
/// wider than the tile), and `title` on top when not empty (shortened likewise).
/// On any failure (bad arguments, an image that cannot be read) `sheet` is left
/// as it was and the message names the problem.
ZStatus makeContactSheet(const std::vector<std::string>& imagePaths,
                         const std::vector<std::string>& labels, int columns, int tile,
                         const std::string& title, Image& sheet);

}  // namespace zinnor::render

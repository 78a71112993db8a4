/*
 * Reads a set of images, scales them into equal squares and lays them out in rows with text
 * beneath. The layout is worked out and bounded first, so bad arguments or an oversized sheet fail
 * before pixels are allocated or a file is read. Then the images go one at a time through reading,
 * compositing to opaque, fitting, resampling and copying into a local sheet. The caller's image is
 * replaced at the very end, so an error on the way leaves it alone.
 */
#include "render/ContactSheet.h"

#include "render/Font.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>

namespace zinnor::render {

namespace {

ZStatus failure(const std::string& message) {
    return ZStatus(ZS::kFailure, message);
}

/// The source pixels and weights that make up each pixel along one axis.
struct Taps {
    std::vector<int> first;       ///< index into `weights` of each destination pixel's first tap
    std::vector<int> count;       ///< taps per destination pixel
    std::vector<int> index;       ///< source pixel of each tap
    std::vector<double> weights;  ///< its share (the shares of one destination pixel sum to 1)
};

// Builds the taps for resizing one axis, stored end to end and found through `first` and `count`.
// From 5 pixels to 2 the ratio is 2.5: pixel 0 covers 0 to 2.5 and takes sources 0, 1, 2 with
// weights 0.4, 0.4, 0.2; pixel 1 takes 2, 3, 4 with 0.2, 0.4, 0.4. Both sizes must be positive,
// which scaleImage checks.
Taps axisTaps(int from, int to) {
    Taps t;
    t.first.resize(static_cast<size_t>(to));
    t.count.resize(static_cast<size_t>(to));
    const double ratio = double(from) / double(to);
    for (int d = 0; d < to; ++d) {
        t.first[static_cast<size_t>(d)] = static_cast<int>(t.index.size());
        if (to >= from) {
            // Enlarging: the source pixel under the destination pixel's centre.
            const int s = std::min(from - 1, static_cast<int>(std::floor((d + 0.5) * ratio)));
            // One tap of full weight. From 2 to 4 the centres fall at 0.25, 0.75, 1.25 and 1.75,
            // which picks sources 0, 0, 1, 1.
            t.index.push_back(s);
            t.weights.push_back(1.0);
        } else {
            // Shrinking: every source pixel the destination pixel covers, by how much it covers it.
            const double x0 = d * ratio, x1 = (d + 1) * ratio;
            const int s0 = static_cast<int>(std::floor(x0));
            // Rounding can put x1 a hair above `from`; the cap keeps the index inside the source.
            const int s1 = std::min(from, static_cast<int>(std::ceil(x1)));
            for (int s = s0; s < s1; ++s) {
                const double cover = std::min(double(s + 1), x1) - std::max(double(s), x0);
                if (cover <= 0) continue;
                t.index.push_back(s);
                // The covers add up to the ratio, so dividing by it makes the weights add up to 1
                // and keeps the brightness.
                t.weights.push_back(cover / ratio);
            }
        }
        t.count[static_cast<size_t>(d)] =
            static_cast<int>(t.index.size()) - t.first[static_cast<size_t>(d)];
    }
    return t;
}

bool isExrName(const std::string& path) {
    if (path.size() < 4) return false;
    std::string ext = path.substr(path.size() - 4);
    // The cast matters: tolower is undefined for a negative char, which a byte above 127 can be.
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext == ".exr";
}

/// `image` made opaque over a grey: straight colour (PNG) or premultiplied (OpenEXR).
void compositeOver(Image& image, float grey, bool premultiplied) {
    for (size_t i = 0; i < image.rgba.size(); i += 4) {
        float* p = image.rgba.data() + i;
        const float a = p[3];
        // At alpha 0.5 over grey 0.1, straight 0.8 gives 0.8 * 0.5 + 0.05 = 0.45, and the same
        // colour stored premultiplied as 0.4 gives 0.45 too. Multiplying the latter by alpha again
        // would darken soft edges.
        for (int c = 0; c < 3; ++c) p[c] = (premultiplied ? p[c] : p[c] * a) + grey * (1.0f - a);
        p[3] = 1.0f;
    }
}

void fillRect(Image& image, int x, int y, int w, int h, float grey) {
    const int x0 = std::max(x, 0), x1 = std::min(x + w, image.width);
    const int y0 = std::max(y, 0), y1 = std::min(y + h, image.height);
    for (int py = y0; py < y1; ++py)
        for (int px = x0; px < x1; ++px) {
            float* p = image.pixel(px, py);
            p[0] = p[1] = p[2] = grey;
            p[3] = 1.0f;
        }
}

}  // namespace

ZStatus contactSheetLayout(int count, int columns, int tile, bool withTitle,
                           ContactSheetLayout& layout) {
    if (count < 1) return failure("no images given");
    if (columns < 1)
        return failure("the column count must be at least 1, not " + std::to_string(columns));
    if (tile < kMinTile || tile > kMaxTile)
        return failure("the tile size must be " + std::to_string(kMinTile) + " to " +
                       std::to_string(kMaxTile) + " pixels, not " + std::to_string(tile));
    ContactSheetLayout l;
    l.count = count;
    l.columns = std::min(columns, count);
    // Rounds up: 7 images in 3 columns give (7 + 2) / 3 = 3 rows, the last one holding a single
    // image.
    l.rows = (count + l.columns - 1) / l.columns;
    l.tile = tile;
    l.padding = std::max(4, tile / 32);
    l.labelGap = l.padding / 2;
    l.labelScale = std::max(1, tile / 256);
    l.labelHeight = textHeight(l.labelScale);
    l.titleScale = 2 * l.labelScale;
    l.titleHeight = withTitle ? textHeight(l.titleScale) + l.padding : 0;
    // Sized in 64 bits so the limit is tested on the true product before narrowing to int. Two
    // columns of 256 with padding 8 are 512 + 24 = 536 wide.
    const int64_t width = int64_t(l.columns) * tile + int64_t(l.columns + 1) * l.padding;
    const int64_t height = l.padding + l.titleHeight +
                           int64_t(l.rows) * (tile + l.labelGap + l.labelHeight + l.padding);
    if (width * height > kMaxImagePixels)
        return failure("the sheet would be " + std::to_string(width) + "x" +
                       std::to_string(height) + " pixels, more than the " +
                       std::to_string(kMaxImagePixels) +
                       " allowed: use fewer images or a smaller tile");
    l.width = static_cast<int>(width);
    l.height = static_cast<int>(height);
    layout = l;
    return ZStatus(ZS::kSuccess);
}

void fitInTile(int w, int h, int tile, int& fittedWidth, int& fittedHeight) {
    if (w <= 0 || h <= 0) {
        fittedWidth = fittedHeight = 0;
        return;
    }
    if (w >= h) {
        fittedWidth = tile;
        // Adding half the divisor rounds to nearest: 1920x1080 in a 256 tile gives (276480 + 960)
        // / 1920 = 144. A 1000x1 strip would round to 0, so the minimum keeps it visible.
        fittedHeight = static_cast<int>(std::max<int64_t>(1, (int64_t(h) * tile + w / 2) / w));
    } else {
        fittedHeight = tile;
        fittedWidth = static_cast<int>(std::max<int64_t>(1, (int64_t(w) * tile + h / 2) / h));
    }
}

Image scaleImage(const Image& source, int w, int h) {
    Image out;
    if (source.empty() || w <= 0 || h <= 0) return out;
    // Rows first into an intermediate of the new width, then columns.
    const Taps across = axisTaps(source.width, w);
    const Taps down = axisTaps(source.height, h);
    // The weights of the two axes are independent, so two passes give the same average as one pass
    // over the whole area, with far fewer reads when shrinking a lot.
    Image middle;
    middle.resize(w, source.height);
    for (int y = 0; y < source.height; ++y)
        for (int x = 0; x < w; ++x) {
            double sum[4] = {0, 0, 0, 0};
            const size_t f = static_cast<size_t>(across.first[static_cast<size_t>(x)]);
            for (size_t k = f; k < f + static_cast<size_t>(across.count[static_cast<size_t>(x)]);
                 ++k) {
                const float* p = source.pixel(across.index[k], y);
                for (int c = 0; c < 4; ++c) sum[c] += across.weights[k] * p[c];
            }
            float* q = middle.pixel(x, y);
            for (int c = 0; c < 4; ++c) q[c] = static_cast<float>(sum[c]);
        }
    out.resize(w, h);
    for (int y = 0; y < h; ++y) {
        const size_t f = static_cast<size_t>(down.first[static_cast<size_t>(y)]);
        const size_t n = static_cast<size_t>(down.count[static_cast<size_t>(y)]);
        for (int x = 0; x < w; ++x) {
            double sum[4] = {0, 0, 0, 0};
            for (size_t k = f; k < f + n; ++k) {
                const float* p = middle.pixel(x, down.index[k]);
                for (int c = 0; c < 4; ++c) sum[c] += down.weights[k] * p[c];
            }
            float* q = out.pixel(x, y);
            for (int c = 0; c < 4; ++c) q[c] = static_cast<float>(sum[c]);
        }
    }
    return out;
}

ZStatus makeContactSheet(const std::vector<std::string>& imagePaths,
                         const std::vector<std::string>& labels, int columns, int tile,
                         const std::string& title, Image& sheet) {
    if (labels.size() != imagePaths.size())
        return failure(std::to_string(imagePaths.size()) + " images but " +
                       std::to_string(labels.size()) + " labels: give one label per image");
    if (imagePaths.size() > size_t(INT32_MAX)) return failure("too many images");
    ContactSheetLayout layout;
    ZStatus s = contactSheetLayout(static_cast<int>(imagePaths.size()), columns, tile,
                                   !title.empty(), layout);
    if (!s) return s;

    Image out;
    out.resize(layout.width, layout.height);
    fillRect(out, 0, 0, layout.width, layout.height, kSheetBackground);
    const float labelColor[3] = {kLabelColor, kLabelColor, kLabelColor};
    const float titleColor[3] = {kTitleColor, kTitleColor, kTitleColor};
    if (!title.empty())
        drawText(out, layout.padding, layout.padding,
                 fitText(title, layout.width - 2 * layout.padding, layout.titleScale), titleColor,
                 layout.titleScale);

    for (int i = 0; i < layout.count; ++i) {
        const std::string& path = imagePaths[static_cast<size_t>(i)];
        Image source;
        s = readImage(path, source);
        if (!s) return s;
        // Done before scaling: scaleImage averages colour and alpha separately, so straight colour
        // hidden under transparent pixels would otherwise bleed into the edges.
        compositeOver(source, kTileBackground, isExrName(path));
        int fw = 0, fh = 0;
        fitInTile(source.width, source.height, tile, fw, fh);
        const Image fitted = scaleImage(source, fw, fh);
        const int tx = layout.tileX(i), ty = layout.tileY(i);
        fillRect(out, tx, ty, tile, tile, kTileBackground);
        const int ox = tx + (tile - fw) / 2, oy = ty + (tile - fh) / 2;
        // The fitted image is at most a tile in both directions, so these row copies, four floats
        // per pixel, stay inside the square just filled.
        for (int y = 0; y < fh; ++y)
            std::copy_n(fitted.pixel(0, y), static_cast<size_t>(fw) * 4, out.pixel(ox, oy + y));
        // Shortened before centring, so the label is no wider than the tile and the offset below
        // is not negative.
        const std::string label = fitText(labels[static_cast<size_t>(i)], tile, layout.labelScale);
        drawText(out, tx + (tile - textWidth(label, layout.labelScale)) / 2, layout.labelY(i),
                 label, labelColor, layout.labelScale);
    }
    sheet = std::move(out);
    return ZStatus(ZS::kSuccess);
}

}  // namespace zinnor::render

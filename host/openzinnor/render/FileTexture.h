// The host's file texture node ("file"): an image read from a PNG or OpenEXR
// file, sampled at a surface's uv coordinates, bilinearly, repeating.
#pragma once

#include "render/Image.h"

#include <Foundation/ZStatus.h>

#include <string>
#include <vector>

namespace zinnor {
class NodeImpl;
namespace hostTypes {
constexpr unsigned kFileTexture = 0x100035;
}
}  // namespace zinnor

namespace zinnor::render {

/// The node type "file", kind kFileTexture, for the host to register:
/// "fileTextureName" (string: the image's path), "uvCoord" (uCoord, vCoord:
/// the renderer sets it per sample, or a placement node feeds it),
/// "defaultColor" (0.5, 0.5, 0.5: shown where the image cannot be read),
/// outputs "outColor" and "outAlpha".
///
/// The image is read the first time the node needs it and again whenever
/// the file name or the file changes. A render reads the images of its file
/// textures while it sets up, before any worker process is forked, so that
/// workers share them and no worker reads a file. A file that cannot be read
/// gives one warning (per render, or once when read outside a render) and
/// the default colour with alpha 1.
struct FileTextureType {
    static void* creator();
    static ZStatus initialize();
};

/// Makes sure each file texture node among `nodes` (others are skipped) has
/// its current image: reads those whose file name or file changed, or that
/// could not be read before. Appends a warning for each that cannot be read.
void prepareFileTextures(const std::vector<NodeImpl*>& nodes, std::vector<std::string>& warnings);

/// The colour of `image` at (u, v): v = 0 is the bottom row, texel centres
/// at ((i + ½)/W, (j + ½)/H); bilinear between the four nearest texel
/// centres, repeating across the edges (u and v taken modulo 1). Coordinates
/// that are not finite count as 0. An empty image gives (0, 0, 0, 0).
void sampleRepeat(const Image& image, double u, double v, float rgba[4]);

}  // namespace zinnor::render

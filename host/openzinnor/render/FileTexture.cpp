/*
 * Implements a texture node that loads an image once and then samples it bilinearly at the given
 * coordinates. A render calls prepareFileTextures first, which looks at the disk again and loads
 * what changed; compute then finds the image in place and goes straight to sampling. Both go
 * through `ensure`, which keeps the last path, file stamp, image and problem text, so a failure is
 * remembered like a success. A node without an image puts out its default colour.
 */
#include "render/FileTexture.h"

#include "base/ApiAccess.h"
#include "base/Diagnostics.h"
#include "dg/Data.h"
#include "dg/Node.h"

#include <OpenZinnor/ZDataBlock.h>
#include <OpenZinnor/ZDataHandle.h>
#include <OpenZinnor/ZFnAttribute.h>
#include <OpenZinnor/ZFnNumericAttribute.h>
#include <OpenZinnor/ZPlug.h>
#include <OpenZinnor/ZPxNode.h>

#include <sys/stat.h>

#include <cmath>
#include <memory>

namespace zinnor::render {

namespace {

/// Which file an image was read from, and when it was last changed.
struct FileStamp {
    std::string path;
    bool exists = false;
    long long size = 0, seconds = 0, nanoseconds = 0;
    // Two stamps of the same missing file are equal, their size and times being zero, so equality
    // alone does not mean an image was loaded.
    bool operator==(const FileStamp& o) const {
        return path == o.path && exists == o.exists && size == o.size && seconds == o.seconds &&
               nanoseconds == o.nanoseconds;
    }
};

FileStamp stampOf(const std::string& path) {
    FileStamp s;
    s.path = path;
    struct stat st {};
    if (!path.empty() && ::stat(path.c_str(), &st) == 0) {
        s.exists = true;
        s.size = static_cast<long long>(st.st_size);
        s.seconds = static_cast<long long>(st.st_mtim.tv_sec);
        s.nanoseconds = static_cast<long long>(st.st_mtim.tv_nsec);
    }
    return s;
}

class FileTextureNode : public ZPxNode {
  public:
    static void* creator() { return new FileTextureNode; }
    static ZStatus initialize() {
        auto* name = new Attribute(AttrKind::Typed, "fileTextureName", "ftn");
        name->dataKind = DataKind::String;
        fileTextureName = handleOf(name);
        ZFnNumericAttribute n;
        ZObject u = n.create("uCoord", "u", ZFnNumericData::kFloat, 0);
        ZObject v = n.create("vCoord", "v", ZFnNumericData::kFloat, 0);
        uvCoord = n.create("uvCoord", "uv", u, v);
        // The flag calls act on the attribute created last, so they must stay between its create
        // call and the next one.
        n.setStorable(false);
        n.setHidden(true);
        defaultColor = n.createColor("defaultColor", "dc");
        n.setDefault(0.5f, 0.5f, 0.5f);
        outColor = n.createColor("outColor", "oc");
        n.setWritable(false);
        n.setStorable(false);
        outAlpha = n.create("outAlpha", "oa", ZFnNumericData::kFloat, 1);
        n.setWritable(false);
        n.setStorable(false);
        for (const ZObject& a : {fileTextureName, uvCoord, defaultColor, outColor, outAlpha})
            addAttribute(a);
        for (const ZObject& out : {outColor, outAlpha})
            for (const ZObject& in : {fileTextureName, uvCoord, defaultColor})
                attributeAffects(in, out);
        return ZS::kSuccess;
    }

    // Accepts outColor, its three children or outAlpha and fills both outputs at once. Marking
    // both clean spares a second evaluation when the other is asked for at the same inputs.
    ZStatus compute(const ZPlug& plug, ZDataBlock& block) override {
        ZFnNumericAttribute oc(outColor);
        const bool color =
            plug == outColor || plug == oc.child(0) || plug == oc.child(1) || plug == oc.child(2);
        if (!color && !(plug == outAlpha)) return ZS::kUnknownParameter;
        const std::string path = block.inputValue(fileTextureName).asString().str();
        const float2& uv = block.inputValue(uvCoord).asFloat2();
        float rgba[4] = {0, 0, 0, 1};
        const std::string problem = ensure(path);
        if (problem.empty()) {
            sampleRepeat(*m_image, uv[0], uv[1], rgba);
        } else {
            // Compute can run once per sample, so the flag holds it to one warning until `ensure`
            // makes a fresh attempt. Alpha keeps its initial 1 on this path.
            if (!m_warned) diagnostics().warn(problem);
            m_warned = true;
            const float3& dc = block.inputValue(defaultColor).asFloat3();
            rgba[0] = dc[0];
            rgba[1] = dc[1];
            rgba[2] = dc[2];
        }
        ZDataHandle c = block.outputValue(outColor);
        float3& o = c.asFloat3();
        o[0] = rgba[0];
        o[1] = rgba[1];
        o[2] = rgba[2];
        c.setClean();
        ZDataHandle a = block.outputValue(outAlpha);
        a.set(rgba[3]);
        a.setClean();
        return ZS::kSuccess;
    }

    /// Reads the image when the name or the file changed since the last
    /// attempt (or `again`). Returns what is wrong, or "" when the image is there.
    std::string ensure(const std::string& path, bool again = false) {
        // A repeated name returns the stored result without touching the disk, which keeps
        // sampling cheap. Passing `again` skips this shortcut.
        if (m_tried && !again && path == m_stamp.path) return m_problem;
        const FileStamp stamp = stampOf(path);
        // With the same stamp a loaded image is kept, but a failed read is tried again, since its
        // cause, such as file permissions, may be gone without the size or time changing.
        if (m_tried && stamp == m_stamp && m_problem.empty()) return m_problem;
        // Recorded before reading, so failures are cached too, and a file changed during the read
        // can show a different stamp next time.
        m_tried = true;
        m_stamp = stamp;
        m_warned = false;
        NodeImpl* self = ApiAccess::hostNode(*this);
        const std::string who = "file texture '" + (self ? self->name : std::string("?")) + "'";
        if (path.empty()) {
            m_image.reset();
            m_problem = who + " names no file; it shows its default colour";
            return m_problem;
        }
        auto image = std::make_shared<Image>();
        ZStatus s = readImage(path, *image);
        if (!s) {
            m_image.reset();
            m_problem = who + ": " + s.errorString().str() + "; it shows its default colour";
            return m_problem;
        }
        m_image = std::move(image);
        m_problem.clear();
        return m_problem;
    }

    /// The problem has been reported (a render does it once for all its workers).
    void reported() { m_warned = true; }

    // Shared by the nodes of this type and set in initialize, which must run before compute.
    static inline ZObject fileTextureName, uvCoord, defaultColor, outColor, outAlpha;

  private:
    bool m_tried = false;
    bool m_warned = false;
    FileStamp m_stamp;
    std::string m_problem;
    std::shared_ptr<const Image> m_image;
};

}  // namespace

void* FileTextureType::creator() {
    return FileTextureNode::creator();
}
ZStatus FileTextureType::initialize() {
    return FileTextureNode::initialize();
}

void prepareFileTextures(const std::vector<NodeImpl*>& nodes, std::vector<std::string>& warnings) {
    for (NodeImpl* n : nodes) {
        auto* texture = n && n->alive() ? dynamic_cast<FileTextureNode*>(n->user) : nullptr;
        if (!texture) continue;
        Attribute* a = n->findAttribute("fileTextureName");
        // Evaluated first so that the value fetched next is current.
        n->evaluate(a, -1);
        const unsigned char* p = n->valuePtr(a, -1, false);
        // No stored string counts as an empty name, which `ensure` reports as naming no file.
        auto* name = p ? dynamic_cast<StringData*>(storedData(p)) : nullptr;
        // Read again each render: the file may have changed or appeared since.
        const std::string problem = texture->ensure(name ? name->value : std::string(), true);
        if (problem.empty()) continue;
        warnings.push_back(problem);
        // Must follow `ensure`, which clears the flag on a new attempt; without it compute would
        // warn again about the same problem.
        texture->reported();
    }
}

void sampleRepeat(const Image& image, double u, double v, float rgba[4]) {
    if (image.empty()) {
        rgba[0] = rgba[1] = rgba[2] = rgba[3] = 0;
        return;
    }
    if (!std::isfinite(u)) u = 0;
    if (!std::isfinite(v)) v = 0;
    // Texel coordinates, y down from the top row, each reduced to one period
    // before it becomes an index (a huge coordinate stays defined).
    const double w = image.width, h = image.height;
    // In a 4-pixel row u = 0.5 gives x = 1.5, an even mix of texels 1 and 2; u = 0 gives -0.5,
    // which mixes texels 3 and 0 across the seam. The fmod matters for a tiny negative u such as
    // -1e-20: u - floor(u) rounds to exactly 1, and fmod turns it into 0.
    const double x = std::fmod(u - std::floor(u), 1.0) * w - 0.5;
    const double y = std::fmod((1.0 - v) - std::floor(1.0 - v), 1.0) * h - 0.5;
    const double fx0 = std::floor(x), fy0 = std::floor(y);
    const double fx = x - fx0, fy = y - fy0;
    auto wrap = [](double i, int n) {
        // The remainder of a negative number is negative or zero in C++: -1 % 4 is -1, which is
        // moved up to 3.
        int k = static_cast<int>(i) % n;
        return k < 0 ? k + n : k;
    };
    const int x0 = wrap(fx0, image.width), x1 = wrap(fx0 + 1, image.width);
    const int y0 = wrap(fy0, image.height), y1 = wrap(fy0 + 1, image.height);
    const float* p00 = image.pixel(x0, y0);
    const float* p10 = image.pixel(x1, y0);
    const float* p01 = image.pixel(x0, y1);
    const float* p11 = image.pixel(x1, y1);
    for (int c = 0; c < 4; ++c) {
        const double top = p00[c] + (p10[c] - p00[c]) * fx;
        const double bottom = p01[c] + (p11[c] - p01[c]) * fx;
        rgba[c] = static_cast<float>(top + (bottom - top) * fy);
    }
}

}  // namespace zinnor::render

// The two forms of a scene file: writers (sinks that write statements) and
// readers (that hand a file's statements to a sink).
//
// Text form: a script of the command language, one statement a line:
//
//   //Zinnor scene text 1
//   requires [-data] PLUGIN VERSION [-dataType NAME ID];
//   createNode TYPE -n NAME;
//   parent [-add] CHILD PARENT;
//   addAttr -ln NAME [-sn SHORT] (-at TYPE | -dt DATA [-dataTypeId ID]) [...] NODE;
//   setAttr NODE.PLUG [-radians] NUMBER...;
//   setAttr NODE.PLUG -type matrix NUMBER x16;
//   setAttr NODE.PLUG -type (string|mesh|nurbsCurve|nurbsSurface|pointArray) WORD...;
//   setAttr NODE.PLUG -type DATATYPE WORD...;          (a custom value's writeText)
//   setAttr NODE.PLUG -type DATATYPE -rawBytes HEX;    (kept bytes of a type not loaded)
//   connectAttr NODE.PLUG NODE.PLUG;
//   sets -e -forceElement GROUP SHAPE;
//   // end of scene
//
// Words are bare or double-quoted (\" \\ \n \t \r escaped); `//` starts a
// comment. The reader accepts these statements only, so a scene file cannot run
// anything else; it requires the header line and the end line, so a file cut
// short is refused. `-radians` marks numbers given in the host's own unit for
// angles (without it angles are degrees, as setAttr takes them).
//
// Binary form: little-endian, a 16-byte header and chunks:
//
//   header   8 bytes magic 89 'Z' 'N' 'R' 0D 0A 1A 0A, u32 version (1), u32 0
//   chunk    u32 tag (4 ASCII letters), u32 payload length, payload, u32 CRC-32
//            of tag and payload
//   REQU     u8 dataOnly, str plugin, str version, str data type (or empty), u32 its id
//   NODE     str type, str name                      (nodes are numbered 0, 1, ...)
//   PRNT     u32 child, u32 parent, u8 instance
//   ATTR     u32 node, declaration (see writeDecl)
//   VALU     u32 node, str plug, value (see writeValue)
//   CUST     u32 node, str plug, u32 typeId, str typeName, u8 form, then for form 0
//            the value's bytes (to the end of the chunk), for form 1 u32 count and
//            that many str words
//   CONN     u32 node, str plug, u32 node, str plug
//   SHAD     u32 shape, u32 group
//   END      empty; the last chunk
//   str      u32 length, bytes
//
// Every length and count is checked against what remains of its chunk, and each
// chunk against what remains of the file, before anything is allocated for it; a
// chunk whose CRC does not match is refused, and so is a file without END. A
// chunk with an unknown tag whose first letter is lower case is skipped (room
// for additions); any other unknown tag is refused.
#pragma once

#include "io/Scene.h"

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace zinnor::io {

/// Bytes on their way to a file: kept in a buffer and written in large pieces.
class Output {
  public:
    explicit Output(FILE* file) : m_file(file) {}
    void write(const void* data, size_t size);
    void write(const std::string& s) { write(s.data(), s.size()); }
    /// Writes what is buffered; false when the file reports an error.
    bool flush();

  private:
    FILE* m_file;
    std::string m_buffer;
};

constexpr const char* kTextHeader = "//Zinnor scene text 1";
constexpr const char* kTextEnd = "// end of scene";
extern const unsigned char kBinaryMagic[8];
constexpr unsigned kBinaryVersion = 1;

class TextWriter : public SceneSink {
  public:
    explicit TextWriter(Output& out);
    bool require(const Requirement& requirement, const Location& at) override;
    bool node(const std::string& type, const std::string& name, const Location& at) override;
    bool parent(const std::string& child, const std::string& parent, bool instance,
                const Location& at) override;
    bool attribute(const std::string& node, const AttrDecl& decl, const Location& at) override;
    bool value(const std::string& node, const std::string& plug, const SceneValue& value,
               const Location& at) override;
    bool connection(const std::string& source, const std::string& destination,
                    const Location& at) override;
    bool shading(const std::string& shape, const std::string& group, const Location& at) override;
    /// Writes the end line.
    void finish();

  private:
    void statement(const std::vector<std::string>& words);
    Output& m_out;
    std::string m_line;
};

class BinaryWriter : public SceneSink {
  public:
    explicit BinaryWriter(Output& out);
    bool require(const Requirement& requirement, const Location& at) override;
    bool node(const std::string& type, const std::string& name, const Location& at) override;
    bool parent(const std::string& child, const std::string& parent, bool instance,
                const Location& at) override;
    bool attribute(const std::string& node, const AttrDecl& decl, const Location& at) override;
    bool value(const std::string& node, const std::string& plug, const SceneValue& value,
               const Location& at) override;
    bool connection(const std::string& source, const std::string& destination,
                    const Location& at) override;
    bool shading(const std::string& shape, const std::string& group, const Location& at) override;
    /// Writes the END chunk.
    void finish();

  private:
    bool index(const std::string& node, uint32_t& out);
    void chunk(const char tag[4]);
    Output& m_out;
    std::vector<unsigned char> m_payload;
    std::map<std::string, uint32_t> m_nodes;
};

/// Hands the statements of a text scene to `sink`. On failure `error` says
/// where ("line 12: ...") and why; the sink's own refusals come with the line
/// of the statement it refused.
bool readTextScene(const char* data, size_t size, SceneSink& sink, std::string& error);
/// The same for a binary scene ("offset 4096: ...", the chunk's start).
bool readBinaryScene(const unsigned char* data, size_t size, SceneSink& sink, std::string& error);

/// CRC-32 (the common polynomial 0xEDB88320), continuing from `crc`.
uint32_t crc32(const unsigned char* data, size_t size, uint32_t crc = 0);

}  // namespace zinnor::io

// The words of the text form: numbers written so that they read back exactly,
// quoting, data values as words, and the addAttr statement that declares a
// dynamic attribute. Shared by the text writer and reader and by the commands
// that take the same forms (setAttr -type, addAttr).
#pragma once

#include "io/Scene.h"

#include <map>
#include <string>
#include <vector>

namespace zinnor::io {

/// One word of a statement as written: its text (without quotes) and whether
/// it was quoted. A bare word that starts with '-' and is not a number is a flag.
struct TextWord {
    std::string text;
    bool quoted = false;
    bool isFlag() const;
};

/// The shortest text that reads back as exactly this number: an integer in
/// decimal, a float with at most 9 significant digits, a double with at most
/// 17; "inf", "-inf" and "nan" for values that are not finite.
std::string formatNumber(double value, NumberKind kind);
/// Reads a number word: the host's number grammar, and "inf", "-inf", "nan".
bool readNumber(const std::string& text, double& out);
/// The word as it must be written: bare when it is a safe bare word that reads
/// back as the same text (and not as a flag), otherwise quoted with \" \\ \n \t
/// \r escaped.
std::string quoteWord(const std::string& text);

/// Bytes as pairs of lower-case hexadecimal digits, and back (false for text
/// that is not such pairs).
std::string encodeHex(const std::vector<unsigned char>& bytes);
bool decodeHex(const std::string& text, std::vector<unsigned char>& out);

/// Typed data as words after `-type NAME`, and back. The names are "string",
/// "matrix", "mesh", "nurbsCurve", "nurbsSurface" and "pointArray"; plug-in data
/// is written with its own writeText and read by its readText (see ZPxData).
/// `dataWords` fails (with `error`) for data that has no such form.
bool dataWords(const DataObject& data, std::string& typeName, std::vector<std::string>& words,
               std::string& error);
/// Reads host data of the named kind from words[from...], all of which it must
/// use. False with `error` for an unknown name, a count that does not match
/// what follows, a bad number, or geometry that fails its checks.
bool readData(const std::string& typeName, const std::vector<TextWord>& words, size_t from,
              Ref<DataObject>& out, std::string& error);
/// Whether `typeName` names host data that readData reads.
bool isHostDataName(const std::string& typeName);
/// Whether `name` is one of the words `addAttr -dt` takes for the host's own
/// kinds of data ("generic", "string", "stringArray", ...): no plug-in's data
/// type can be called so, or a scene naming it would read back as another kind.
bool isHostDataWord(const std::string& name);

/// The statements that declare a dynamic attribute and its children, one per
/// attribute, parents first: `addAttr -ln NAME [-sn S] (-at TYPE | -dt DATA)
/// [-m] [-nc N] [-p PARENT] [-dv V...] [-min V...] [-max V...] [-field NAME N]...
/// [-readable 0|1 ... ] NODE`. Each statement is given as its words, without
/// the command name and the ';'.
std::vector<std::vector<std::string>> addAttrStatements(const AttrDecl& decl,
                                                        const std::string& node);

/// Collects addAttr statements until each declared tree is complete: a compound
/// with -nc N is complete when N children (themselves complete) have named it
/// with -p. Used by the text reader and the addAttr command.
class AttributeAssembler {
  public:
    /// Takes one statement (its words after the command name). `complete`
    /// receives a tree that this statement completed, with `node` the node it
    /// goes on; returns false with `error` for a statement that is not sound.
    bool add(const std::vector<TextWord>& words, bool& complete, AttrDecl& decl, std::string& node,
             std::string& error);
    /// Whether trees are still waiting for children; their names for a message.
    bool pending() const { return !m_pending.empty(); }
    std::string pendingNames() const;
    void clear() { m_pending.clear(); }

  private:
    struct Pending {
        std::string node;
        AttrDecl decl;
        size_t depth = 0;  ///< compounds above it
        size_t wanted = 0;
        std::string parent;  ///< empty for a top-level attribute
    };
    /// Attaches a complete declaration to its parent, completing parents in turn.
    bool attach(Pending done, bool& complete, AttrDecl& decl, std::string& node,
                std::string& error);
    /// Compounds waiting for children, by node and long name.
    std::map<std::pair<std::string, std::string>, Pending> m_pending;
};

}  // namespace zinnor::io

// The text form of scene files: a script of the command language.
#include "io/Forms.h"
#include "io/Text.h"

#include <cstring>

namespace zinnor::io {

// Appending comes before the size check, so one large write goes out whole together with what was
// waiting. The threshold is 2 to the 20th, 1048576 bytes. The result of flush is not looked at
// here: after a failed fwrite, stdio keeps the stream's error indicator set, and a later flush
// reports it through ferror.
void Output::write(const void* data, size_t size) {
    m_buffer.append(static_cast<const char*>(data), size);
    if (m_buffer.size() >= (size_t(1) << 20)) flush();
}

// Hands the buffer to stdio without calling fflush, so true means that stdio has reported no error
// so far, not that the bytes have reached the disk. An empty buffer still gets the ferror check,
// which is how a failure inside an earlier write comes to light.
bool Output::flush() {
    if (!m_buffer.empty()) {
        if (std::fwrite(m_buffer.data(), 1, m_buffer.size(), m_file) != m_buffer.size()) {
            m_buffer.clear();
            return false;
        }
        m_buffer.clear();
    }
    return std::ferror(m_file) == 0;
}

// --- writing -------------------------------------------------------------------

namespace {

/// Node names and plug paths go bare when they are plain.
std::string nameWord(const std::string& text) {
    // A leading '-' would make the word look like a flag and a leading digit like a number, so
    // such names go to quoteWord even when their other characters are plain. An empty name goes
    // there too, since it would vanish between two blanks. `arm.tx[2]` stays bare, while `2arm`
    // and `a|b` are handed on.
    bool plain = !text.empty() && text[0] != '-' && !(text[0] >= '0' && text[0] <= '9');
    for (char c : text) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                        (c >= '0' && c <= '9') || c == '_' || c == '.' || c == '[' || c == ']';
        plain = plain && ok;
    }
    return plain ? text : quoteWord(text);
}

}  // namespace

TextWriter::TextWriter(Output& out) : m_out(out) {
    m_out.write(std::string(kTextHeader) + "\n");
}

// Joins the words with single blanks and does no quoting, so callers must pass words already in
// written form. A raw text with a blank in it would be read back as two words, and one with a ';'
// would end the statement early.
void TextWriter::statement(const std::vector<std::string>& words) {
    m_line.clear();
    for (size_t i = 0; i < words.size(); ++i) {
        if (i) m_line += ' ';
        m_line += words[i];
    }
    m_line += ";\n";
    m_out.write(m_line);
}

bool TextWriter::require(const Requirement& r, const Location&) {
    std::vector<std::string> w{"requires"};
    if (r.dataOnly) w.push_back("-data");
    w.push_back(quoteWord(r.plugin));
    w.push_back(quoteWord(r.version));
    if (!r.dataType.empty())
        w.insert(w.end(), {"-dataType", quoteWord(r.dataType), std::to_string(r.dataTypeId)});
    statement(w);
    return true;
}

bool TextWriter::node(const std::string& type, const std::string& name, const Location&) {
    statement({"createNode", nameWord(type), "-n", nameWord(name)});
    return true;
}

bool TextWriter::parent(const std::string& child, const std::string& parent, bool instance,
                        const Location&) {
    if (instance)
        statement({"parent", "-add", nameWord(child), nameWord(parent)});
    else
        statement({"parent", nameWord(child), nameWord(parent)});
    return true;
}

bool TextWriter::attribute(const std::string& node, const AttrDecl& decl, const Location&) {
    for (std::vector<std::string>& s : addAttrStatements(decl, node)) {
        s.insert(s.begin(), "addAttr");
        statement(s);
    }
    return true;
}

// Builds one setAttr statement, or none when a Data value holds no object. The plug comes first
// because the reader's setAttr takes its first positional word as the path and the rest as the
// value. On failure nothing has been written for this plug, and `error` names it.
bool TextWriter::value(const std::string& node, const std::string& plug, const SceneValue& v,
                       const Location&) {
    std::vector<std::string> w{"setAttr", nameWord(node + "." + plug)};
    switch (v.kind) {
        case SceneValue::Kind::Numbers: {
            // -radians covers the whole statement, so a single angle among the numbers turns it
            // on. The reader clears `degrees` when it sees the flag; without it, an angle of 1.5
            // radians would be taken as 1.5 degrees.
            bool angles = false;
            for (NumberKind k : v.numberKinds) angles = angles || k == NumberKind::Angle;
            if (angles) w.push_back("-radians");
            // numberKinds may be shorter than numbers. A number without a kind of its own is
            // written as a double, so it can keep 17 digits instead of a float's 9.
            for (size_t i = 0; i < v.numbers.size(); ++i)
                w.push_back(formatNumber(v.numbers[i], i < v.numberKinds.size()
                                                           ? v.numberKinds[i]
                                                           : NumberKind::Double));
            break;
        }
        case SceneValue::Kind::Matrix:
            w.insert(w.end(), {"-type", "matrix"});
            // Row by row: i = 6 gives row 6 / 4 = 1 and column 6 % 4 = 2. The reader's setAttr
            // splits its index the same way, so both sides must change together.
            for (int i = 0; i < 16; ++i)
                w.push_back(formatNumber(v.matrix.matrix[i / 4][i % 4],
                                         v.floatMatrix ? NumberKind::Float : NumberKind::Double));
            break;
        case SceneValue::Kind::Data: {
            const DataObject* d = v.data.get();
            if (!d) return true;
            std::vector<std::string> words;
            std::string typeName;
            if (d->kind == DataKind::Plugin) {
                const auto* p = static_cast<const PluginData*>(d);
                typeName = p->typeName;
                // Plug-in data takes one of three paths. An object that is not raw gives its value
                // as text, which is split into words; raw data that came as words hands them back;
                // other raw data goes out as hexadecimal bytes. The raw forms are what the
                // reader's setAttr builds for a type name that is not the host's.
                if (!p->isRaw()) {
                    std::string text;
                    if (!writeValueText(*p, text, error)) {
                        error = "'" + node + "." + plug + "': " + error;
                        return false;
                    }
                    words = splitWords(text);
                } else if (p->hasWords) {
                    words = p->words;
                } else {
                    // The hexadecimal text is quoted by hand, so that a value with no bytes still
                    // leaves a word for -rawBytes to take. The statement is written here and the
                    // method returns, because the reader refuses -rawBytes together with further
                    // value words.
                    w.insert(w.end(), {"-type", quoteWord(typeName), "-rawBytes",
                                       "\"" + encodeHex(p->bytes) + "\""});
                    statement(w);
                    return true;
                }
            } else if (!dataWords(*d, typeName, words, error)) {
                error = "'" + node + "." + plug + "': " + error;
                return false;
            }
            w.insert(w.end(), {"-type", quoteWord(typeName)});
            // Host geometry is numbers, written to read back exactly; texts and
            // the words of custom values are quoted where they need it.
            const bool numbers = d->kind != DataKind::Plugin && d->kind != DataKind::String;
            for (const std::string& word : words) w.push_back(numbers ? word : quoteWord(word));
            break;
        }
    }
    statement(w);
    return true;
}

bool TextWriter::connection(const std::string& source, const std::string& destination,
                            const Location&) {
    statement({"connectAttr", nameWord(source), nameWord(destination)});
    return true;
}

bool TextWriter::shading(const std::string& shape, const std::string& group, const Location&) {
    statement({"sets", "-e", "-forceElement", nameWord(group), nameWord(shape)});
    return true;
}

// Must come last: the reader treats a text that does not close with this line as cut short. The
// bytes may still sit in Output's buffer afterwards, so they reach the file with a later flush,
// whose result tells whether that worked.
void TextWriter::finish() {
    m_out.write(std::string(kTextEnd) + "\n");
}

// --- reading -------------------------------------------------------------------

namespace {

struct Statement {
    std::vector<TextWord> words;
    size_t line = 0;
};

/// Splits the text into statements, one at a time.
class Lexer {
  public:
    Lexer(const char* data, size_t size) : m_p(data), m_end(data + size) {}

    /// The next statement; false at the end of the text or on an error.
    bool next(Statement& s, std::string& error) {
        s.words.clear();
        for (;;) {
            skipBlanks();
            if (m_p == m_end) {
                // Words without a closing ';' mean a statement cut off by the end of the text,
                // which is an error, while running out of text between statements is the normal
                // end. Both return false, and `failed` tells them apart.
                if (!s.words.empty()) {
                    error = "line " + std::to_string(s.line) +
                            ": the file ends inside a statement (no ';')";
                    m_failed = true;
                }
                return false;
            }
            const char c = *m_p;
            // A comment is recognised only where a word could start. In `a//b` the slashes belong
            // to the bare word, because the scan below stops at blanks and ';' alone.
            if (c == '/' && m_p + 1 < m_end && m_p[1] == '/') {
                comment();
                continue;
            }
            if (s.words.empty()) s.line = m_line;
            if (c == ';') {
                ++m_p;
                if (s.words.empty()) continue;  // an empty statement
                return true;
            }
            m_sawEnd = false;
            TextWord w;
            if (c == '"') {
                if (!quoted(w, error)) return false;
            } else {
                if (c == '`' || c == '$' || c == '(' || c == '{' || c == '}' || c == ')') {
                    error = "line " + std::to_string(m_line) + ": unexpected '" +
                            std::string(1, c) + "' (a scene file holds plain statements only)";
                    m_failed = true;
                    return false;
                }
                const char* start = m_p;
                while (m_p < m_end && !blank(*m_p) && *m_p != ';') ++m_p;
                w.text.assign(start, m_p);
            }
            s.words.push_back(std::move(w));
        }
    }
    bool failed() const { return m_failed; }
    bool sawEnd() const { return m_sawEnd; }
    size_t line() const { return m_line; }

    /// The first line, which must be the header.
    bool header(std::string& error) {
        // The first line is compared before any words are split, since the header begins with //
        // and next would drop it as a comment. A carriage return before the line break is cut off
        // first, so files with Windows line ends pass too.
        const char* nl = static_cast<const char*>(std::memchr(m_p, '\n', m_end - m_p));
        std::string first(m_p, nl ? nl : m_end);
        if (!first.empty() && first.back() == '\r') first.pop_back();
        if (first != kTextHeader) {
            // The prefix is 20 characters long, the same 20 that substr skips, so what is left is
            // the form's number as written, such as `2`. Change the two together.
            if (first.rfind("//Zinnor scene text ", 0) == 0)
                error = "line 1: text form '" + first.substr(20) +
                        "' is not one this host reads (it reads 1)";
            else
                error = "line 1: not a text scene file (it must start with '" +
                        std::string(kTextHeader) + "')";
            return false;
        }
        m_p = nl ? nl + 1 : m_end;
        m_line = 2;
        return true;
    }

  private:
    static bool blank(char c) {
        return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
    }
    // The one place that counts line breaks after the header: comment stops in front of its line
    // break, and neither bare nor quoted words cross one, so the break is left for this loop.
    void skipBlanks() {
        while (m_p < m_end && blank(*m_p)) {
            if (*m_p == '\n') ++m_line;
            ++m_p;
        }
    }
    void comment() {
        const char* start = m_p;
        while (m_p < m_end && *m_p != '\n') ++m_p;
        std::string text(start, m_p);
        if (!text.empty() && text.back() == '\r') text.pop_back();
        // Assigned and not or-ed, so the last comment decides: another comment after the end mark
        // takes it back, as does a further word in next.
        m_sawEnd = text == kTextEnd;
    }
    // Reads from the opening quote to the closing one and stores the text unescaped. A line break
    // inside is refused, which is why the writer's quoting turns it into an escape; a missing
    // quote is then reported on its own line instead of swallowing the statements below.
    bool quoted(TextWord& w, std::string& error) {
        const size_t line = m_line;
        ++m_p;
        w.quoted = true;
        for (;;) {
            if (m_p == m_end || *m_p == '\n') {
                error = "line " + std::to_string(line) + ": unterminated string";
                m_failed = true;
                return false;
            }
            const char c = *m_p++;
            if (c == '"') return true;
            if (c == '\\' && m_p < m_end) {
                const char e = *m_p++;
                switch (e) {
                    case 'n':
                        w.text += '\n';
                        break;
                    case 't':
                        w.text += '\t';
                        break;
                    case 'r':
                        w.text += '\r';
                        break;
                    case '"':
                        w.text += '"';
                        break;
                    case '\\':
                        w.text += '\\';
                        break;
                    case '\n':
                        error = "line " + std::to_string(line) + ": unterminated string";
                        m_failed = true;
                        return false;
                    default:
                        // An unknown escape keeps its backslash, so `\d` stays two characters.
                        w.text += '\\';
                        w.text += e;
                }
                continue;
            }
            w.text += c;
        }
    }

    const char* m_p;
    const char* m_end;
    size_t m_line = 1;
    bool m_failed = false;
    bool m_sawEnd = false;
};

class TextReader {
  public:
    TextReader(SceneSink& sink, std::string& error) : m_sink(sink), m_error(error) {}

    bool statement(const Statement& s) {
        m_at.line = s.line;
        const std::string& cmd = s.words[0].text;
        if (s.words[0].quoted) return fail("a statement starts with a command name");
        std::vector<TextWord> rest(s.words.begin() + 1, s.words.end());
        if (cmd == "requires") return require(rest);
        if (cmd == "createNode") return createNode(rest);
        if (cmd == "parent") return parent(rest);
        if (cmd == "addAttr") return addAttr(rest);
        if (cmd == "setAttr") return setAttr(rest);
        if (cmd == "connectAttr") return connectAttr(rest);
        if (cmd == "sets") return sets(rest);
        return fail("'" + cmd + "' is not a statement of a scene file");
    }

    // Meant to be called after the last statement; m_at still holds that statement's line, so the
    // message points there. Without this check a compound short of a child would be dropped in
    // silence, as addAttr passes a tree to the sink when it is complete.
    bool end() {
        if (m_attributes.pending())
            return fail("the file ends while attributes wait for their children: " +
                        m_attributes.pendingNames());
        return true;
    }

  private:
    bool fail(const std::string& why) {
        m_error = m_at.describe() + ": " + why;
        return false;
    }
    bool sinkFailed() { return fail(m_sink.error); }

    /// Splits words into the flags of `known` (each with its number of values)
    /// and the rest.
    bool split(const std::vector<TextWord>& words,
               std::initializer_list<std::pair<const char*, int>> known,
               std::map<std::string, std::vector<std::string>>& flags,
               std::vector<TextWord>& positional) {
        // With -type known to take one value, `a.b -type matrix 1 0` gives flags["-type"] =
        // {matrix} and the positional words a.b, 1 and 0. Flags may stand anywhere between
        // positional words, and a negative number is not a flag, so it lands among the positional
        // ones.
        for (size_t i = 0; i < words.size(); ++i) {
            if (!words[i].isFlag()) {
                positional.push_back(words[i]);
                continue;
            }
            int count = -1;
            for (const auto& k : known)
                if (words[i].text == k.first) count = k.second;
            if (count < 0) return fail("unknown flag '" + words[i].text + "'");
            if (flags.count(words[i].text))
                return fail("flag '" + words[i].text + "' is given twice");
            std::vector<std::string>& values = flags[words[i].text];
            for (int k = 0; k < count; ++k) {
                if (i + 1 >= words.size() || words[i + 1].isFlag())
                    return fail("flag '" + words[i].text + "' needs a value");
                values.push_back(words[++i].text);
            }
        }
        return true;
    }

    bool require(const std::vector<TextWord>& words) {
        std::map<std::string, std::vector<std::string>> flags;
        std::vector<TextWord> pos;
        if (!split(words, {{"-data", 0}, {"-dataType", 2}}, flags, pos)) return false;
        if (pos.empty() || pos.size() > 2) return fail("requires names a plug-in and its version");
        Requirement r{pos[0].text, pos.size() > 1 ? pos[1].text : "", flags.count("-data") != 0, "",
                      0};
        if (flags.count("-dataType")) {
            double id;
            r.dataType = flags["-dataType"][0];
            // The range is tested before the conversion, because turning a double outside
            // unsigned's range into unsigned is undefined in C++. The negated form also refuses
            // nan, for which both comparisons are false. The round trip catches fractions: 2.5
            // becomes 2, which differs. 0 is refused too, as the Requirement holds it when no data
            // type is named.
            if (!readNumber(flags["-dataType"][1], id) || !(id >= 1 && id <= 4294967295.0) ||
                id != static_cast<double>(static_cast<unsigned>(id)))
                return fail("'" + flags["-dataType"][1] + "' is not a data type id");
            r.dataTypeId = static_cast<unsigned>(id);
        }
        if (!m_sink.require(r, m_at)) return sinkFailed();
        return true;
    }

    bool createNode(const std::vector<TextWord>& words) {
        std::map<std::string, std::vector<std::string>> flags;
        std::vector<TextWord> pos;
        if (!split(words, {{"-n", 1}, {"-p", 1}}, flags, pos)) return false;
        if (pos.size() != 1 || !flags.count("-n"))
            return fail("createNode takes a type and a name (-n)");
        const std::string& name = flags["-n"][0];
        if (!m_sink.node(pos[0].text, name, m_at)) return sinkFailed();
        if (flags.count("-p") && !m_sink.parent(name, flags["-p"][0], false, m_at))
            return sinkFailed();
        return true;
    }

    bool parent(const std::vector<TextWord>& words) {
        std::map<std::string, std::vector<std::string>> flags;
        std::vector<TextWord> pos;
        if (!split(words, {{"-add", 0}}, flags, pos)) return false;
        if (pos.size() != 2) return fail("parent takes a child and a parent");
        if (!m_sink.parent(pos[0].text, pos[1].text, flags.count("-add") != 0, m_at))
            return sinkFailed();
        return true;
    }

    bool addAttr(const std::vector<TextWord>& words) {
        bool complete = false;
        AttrDecl decl;
        std::string node, why;
        // A compound is held back in m_attributes until its last child arrives, so several
        // statements can reach the sink as one call, made at the line of the statement that
        // completed the tree.
        if (!m_attributes.add(words, complete, decl, node, why)) return fail(why);
        if (complete && !m_sink.attribute(node, decl, m_at)) return sinkFailed();
        return true;
    }

    bool setAttr(const std::vector<TextWord>& words) {
        std::map<std::string, std::vector<std::string>> flags;
        std::vector<TextWord> pos;
        if (!split(words, {{"-type", 1}, {"-radians", 0}, {"-rawBytes", 1}}, flags, pos))
            return false;
        if (pos.empty()) return fail("setAttr names a plug");
        const std::string& path = pos[0].text;
        // The first dot splits node from plug, so `arm.list[2].x` gives `arm` and `list[2].x`. A
        // dot at the start or a lone one at the end would leave one side empty and is refused.
        const size_t dot = path.find('.');
        if (dot == std::string::npos || dot == 0 || dot + 1 == path.size())
            return fail("'" + path + "' is not a plug (node.attribute)");
        const std::string node = path.substr(0, dot), plug = path.substr(dot + 1);
        SceneValue v;
        const std::string type = flags.count("-type") ? flags["-type"][0] : "";
        static const char* const kNumberTypes[] = {
            "double", "double2", "double3", "float",  "float2", "float3", "short",
            "long",   "bool",    "int",     "short2", "short3", "long2",  "long3"};
        bool numbers = type.empty();
        for (const char* t : kNumberTypes) numbers = numbers || type == t;
        if (flags.count("-rawBytes") && (numbers || isHostDataName(type)))
            return fail("-rawBytes is for values of plug-in data types");
        if (numbers) {
            for (size_t i = 1; i < pos.size(); ++i) {
                double d;
                if (!readNumber(pos[i].text, d))
                    return fail("'" + pos[i].text + "' is not a number");
                v.numbers.push_back(d);
            }
            v.degrees = !flags.count("-radians");
        } else if (type == "matrix") {
            if (pos.size() != 17)
                return fail("a matrix takes 16 numbers, not " + std::to_string(pos.size() - 1));
            v.kind = SceneValue::Kind::Matrix;
            for (size_t i = 0; i < 16; ++i)
                if (!readNumber(pos[i + 1].text, v.matrix.matrix[i / 4][i % 4]))
                    return fail("'" + pos[i + 1].text + "' is not a number");
        } else if (isHostDataName(type)) {
            v.kind = SceneValue::Kind::Data;
            std::string why;
            if (!readData(type, pos, 1, v.data, why)) return fail("a " + type + " value: " + why);
        } else {
            v.kind = SceneValue::Kind::Data;
            // A type name that is neither a number type nor host data is taken to be a plug-in's.
            // The value is kept as written, as words or as bytes, with id 0 and a mark for which
            // of the two it is. The type need not be known here, so an unfamiliar name is no error
            // at this point.
            Ref<PluginData> raw(new PluginData(0, type));
            if (flags.count("-rawBytes")) {
                if (pos.size() != 1) return fail("-rawBytes takes the value's bytes alone");
                if (!decodeHex(flags["-rawBytes"][0], raw->bytes))
                    return fail("-rawBytes needs pairs of hexadecimal digits");
                raw->hasBytes = true;
            } else {
                for (size_t i = 1; i < pos.size(); ++i) raw->words.push_back(pos[i].text);
                raw->hasWords = true;
            }
            v.data = Ref<DataObject>(raw.get());
        }
        if (!m_sink.value(node, plug, v, m_at)) return sinkFailed();
        return true;
    }

    bool connectAttr(const std::vector<TextWord>& words) {
        std::map<std::string, std::vector<std::string>> flags;
        std::vector<TextWord> pos;
        if (!split(words, {}, flags, pos)) return false;
        if (pos.size() != 2) return fail("connectAttr takes a source and a destination");
        if (!m_sink.connection(pos[0].text, pos[1].text, m_at)) return sinkFailed();
        return true;
    }

    bool sets(const std::vector<TextWord>& words) {
        std::map<std::string, std::vector<std::string>> flags;
        std::vector<TextWord> pos;
        if (!split(words, {{"-e", 0}, {"-forceElement", 1}, {"-fe", 1}}, flags, pos)) return false;
        const char* fe = flags.count("-forceElement") ? "-forceElement" : "-fe";
        if (!flags.count("-e") || !flags.count(fe) || pos.size() != 1)
            return fail("sets takes -e -forceElement GROUP SHAPE");
        if (!m_sink.shading(pos[0].text, flags[fe][0], m_at)) return sinkFailed();
        return true;
    }

    SceneSink& m_sink;
    std::string& m_error;
    Location m_at;
    AttributeAssembler m_attributes;
};

}  // namespace

// Statements go to the sink as they are read, so on failure it has already received those before
// the bad one. The lexer's error is looked at before end(), whose message would overwrite it. The
// end mark is checked last: a text cut between two statements may show no other sign that
// something is missing.
bool readTextScene(const char* data, size_t size, SceneSink& sink, std::string& error) {
    Lexer lexer(data, size);
    if (!lexer.header(error)) return false;
    TextReader reader(sink, error);
    Statement s;
    while (lexer.next(s, error))
        if (!reader.statement(s)) return false;
    if (lexer.failed()) return false;
    if (!reader.end()) return false;
    if (!lexer.sawEnd()) {
        error = "line " + std::to_string(lexer.line()) + ": the file ends before its '" +
                std::string(kTextEnd) + "' line (is it cut short?)";
        return false;
    }
    return true;
}

}  // namespace zinnor::io

// Parser of the command language. Works on characters directly because words
// of command calls and expressions are lexed differently: `m.color` is one word
// in a command call, `-3` is a number there, and "a-b" is a flag only when it
// starts with '-'.
#include "lang/Syntax.h"

#include <pthread.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace zinnor::lang::syntax {

namespace {

// Newlines count as blanks, so statements and command calls may run over several lines. Quoted
// strings are the exception, because readQuoted refuses a line break.
bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}
bool isDigit(char c) {
    return c >= '0' && c <= '9';
}
// Plain ASCII ranges, independent of the locale. A byte of 0x80 or above is no identifier
// character, so in an expression it ends in lex()'s "unexpected character" failure, while
// bareWordEnd accepts it inside a command word.
bool isIdentStart(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}
bool isIdentChar(char c) {
    return isIdentStart(c) || isDigit(c);
}

bool isTypeName(const std::string& w) {
    return w == "int" || w == "float" || w == "string";
}
// Call it after isTypeName has said yes: any word other than "int" and "float" comes out as
// String.
BaseType typeOf(const std::string& w) {
    if (w == "int") return BaseType::Int;
    if (w == "float") return BaseType::Float;
    return BaseType::String;
}

// Used to refuse procedure names in parseProc. The word "in" is not listed, since parseFor
// recognises it by its place after the loop variable, so a procedure may still be called `in`.
bool isKeyword(const std::string& w) {
    static const char* const words[] = {"if",       "else",   "while", "do",     "for", "break",
                                        "continue", "return", "proc",  "global", "int", "float",
                                        "string",   "catch",  "true",  "false"};
    for (const char* k : words) {
        if (w == k) return true;
    }
    return false;
}

// The casts to unsigned char matter where char is signed: byte 0xC3 would otherwise compare as
// negative and print with extra leading digits. With them it reads "byte 0xc3".
std::string describeChar(char c) {
    if (static_cast<unsigned char>(c) >= 0x20 && static_cast<unsigned char>(c) < 0x7f) {
        return std::string("'") + c + "'";
    }
    char buf[16];
    std::snprintf(buf, sizeof buf, "byte 0x%02x", static_cast<unsigned char>(c));
    return buf;
}

// Thrown by Parser::fail and caught in parse(), which turns the offset into a line and column.
// `atEnd` marks texts that stopped too early, as opposed to texts that are wrong where they stand.
struct Failure {
    size_t offset;
    std::string message;
    bool atEnd;
};

enum class Tok { End, Number, String, Variable, Ident, Punct };

// `start` and `end` are byte offsets into the text, `end` being one past the token. `text` holds a
// variable's name without its '$'; a String token carries its content in `value` alone. Keywords
// have no kind of their own and come as Ident.
struct Token {
    Tok kind = Tok::End;
    size_t start = 0;
    size_t end = 0;
    std::string text;
    Value value;
};

// Where a command call's words end.
enum class CallContext { Statement, Catch, Backquote };

// A recursive-descent parser for one text. Each parse function starts at m_pos, consumes its
// construct and returns the node for it; a failure is thrown through all of them. Expressions go
// through lex(), while statement starts and command words look at the characters themselves.
// Counters are not restored when a failure is thrown, so a parser that has failed must not be used
// again.
class Parser {
  public:
    // Keeps a reference to `text`, which must outlive the parser. The line starts are collected up
    // front so that position() can search them: "a;\nb;" gives 0 and 3.
    Parser(const std::string& text, std::shared_ptr<const std::string> source, int firstLine)
        : m_text(text), m_source(std::move(source)), m_firstLine(firstLine) {
        m_lineStarts.push_back(0);
        for (size_t i = 0; i < text.size(); ++i) {
            if (text[i] == '\n') m_lineStarts.push_back(i + 1);
        }
    }

    // Statements go into `program` as they are parsed, so a failure leaves the earlier ones there
    // until parse() clears them.
    void run(Program& program) {
        for (;;) {
            skipSpace();
            if (atEnd()) break;
            if (peekc() == '}') fail(m_pos, "unbalanced brace (unexpected '}')");
            program.statements.push_back(parseStatement());
        }
    }

    void position(size_t offset, int& line, int& column) const {
        auto it = std::upper_bound(m_lineStarts.begin(), m_lineStarts.end(), offset);
        size_t index = static_cast<size_t>(it - m_lineStarts.begin()) - 1;
        line = m_firstLine + static_cast<int>(index);
        column = static_cast<int>(offset - m_lineStarts[index]) + 1;
    }

  private:
    // ---- characters and failures

    bool atEnd() const { return m_pos >= m_text.size(); }
    // Gives '\0' beyond the end so that lookahead needs no bounds check. A real NUL byte in the
    // text looks the same, so use atEnd() to tell whether the text is over.
    char peekc(size_t ahead = 0) const {
        size_t i = m_pos + ahead;
        return i < m_text.size() ? m_text[i] : '\0';
    }
    char charAt(size_t i) const { return i < m_text.size() ? m_text[i] : '\0'; }
    // Consumes up to `p` and records it as the end of the last token. skipSpace moves m_pos alone,
    // and that difference lets failAtEnd point behind the last token instead of behind trailing
    // blanks and comments.
    void moveTo(size_t p) {
        m_pos = p;
        m_lastEnd = p;
    }

    [[noreturn]] void fail(size_t offset, const std::string& message, bool atEnd = false) {
        throw Failure{offset, "syntax error: " + message, atEnd};
    }
    // The text ended where `message` was needed: point just after the last token.
    [[noreturn]] void failAtEnd(const std::string& message) { fail(m_lastEnd, message, true); }
    // For callers that found the wrong token: decides whether the text simply ended, which sets
    // `atEnd`, or holds something else at this place.
    [[noreturn]] void failHere(const std::string& message) {
        skipSpace();
        if (atEnd()) failAtEnd(message);
        fail(m_pos, message);
    }

    // Called at the points where the parser recurses (statements, words, expressions, unary
    // operators, primaries), so deeply nested input becomes a syntax error instead of a stack
    // overflow. A new recursive path needs this call too, unless it passes through one of these.
    void checkDepth() {
        if (stackNearlyExhausted()) fail(m_pos, "nesting too deep");
    }

    void skipSpace() {
        while (!atEnd()) {
            char c = peekc();
            if (isBlank(c)) {
                ++m_pos;
            } else if (c == '/' && peekc(1) == '/') {
                while (!atEnd() && peekc() != '\n') ++m_pos;
            } else if (c == '/' && peekc(1) == '*') {
                size_t close = m_text.find("*/", m_pos + 2);
                if (close == std::string::npos) fail(m_pos, "unterminated comment", true);
                m_pos = close + 2;
            } else {
                break;
            }
        }
    }

    // Returns `from` itself when no identifier character stands there.
    size_t identEnd(size_t from) const {
        size_t i = from;
        while (i < m_text.size() && isIdentChar(m_text[i])) ++i;
        return i;
    }

    // A quoted string starting at `start` (on the '"'). Strings stay on one line.
    std::string readQuoted(size_t start, size_t& end) {
        // `out` collects the unescaped content; `end` is set on success alone, to the position
        // behind the closing quote. Failures point at the opening quote.
        std::string out;
        size_t i = start + 1;
        for (;;) {
            if (i >= m_text.size()) fail(start, "unterminated string", true);
            char c = m_text[i];
            if (c == '"') break;
            // Unlike running out of text, a line break is reported without `atEnd`: adding more
            // text could not complete this string.
            if (c == '\n') fail(start, "unterminated string");
            // A backslash that is the very last character has nothing to escape. It is copied, and
            // the next round fails because the text is over.
            if (c == '\\' && i + 1 < m_text.size()) {
                char e = m_text[i + 1];
                switch (e) {
                    case 'n':
                        out += '\n';
                        break;
                    case 't':
                        out += '\t';
                        break;
                    case 'r':
                        out += '\r';
                        break;
                    case '"':
                        out += '"';
                        break;
                    case '\\':
                        out += '\\';
                        break;
                    case '\n':
                        fail(start, "unterminated string");
                    default:
                        // Unknown escapes stay as written (e.g. "C:\dir").
                        out += '\\';
                        out += e;
                        break;
                }
                // Steps over the backslash and the escaped character together, so the quote in \"
                // is not taken for the closing one. Known escapes win even in paths: "C:\dir"
                // keeps its backslash, but "C:\new" contains a line break followed by "ew".
                i += 2;
                continue;
            }
            out += c;
            ++i;
        }
        end = i + 1;
        return out;
    }

    // ---- expression tokens

    Token lex() {
        // Moves m_pos over blanks and comments but not over the token, so calling lex() again
        // yields the same token. The caller consumes it with moveTo(t.end), which is why the
        // functions below can look at a token and leave it to someone else.
        skipSpace();
        Token t;
        t.start = m_pos;
        t.end = m_pos;
        if (atEnd()) return t;
        char c = peekc();
        // A sign is not part of the number here: in an expression "-3" is the operator '-'
        // followed by 3. Numbers may start with a dot, as in ".5".
        if (isDigit(c) || (c == '.' && isDigit(peekc(1)))) return lexNumber();
        if (c == '"') {
            t.kind = Tok::String;
            t.value = Value::fromString(readQuoted(m_pos, t.end));
            return t;
        }
        if (c == '$') {
            if (!isIdentStart(peekc(1))) fail(m_pos, "expected a variable name after '$'");
            t.kind = Tok::Variable;
            t.end = identEnd(m_pos + 1);
            t.text = m_text.substr(m_pos + 1, t.end - m_pos - 1);
            return t;
        }
        if (isIdentStart(c)) {
            t.kind = Tok::Ident;
            t.end = identEnd(m_pos);
            t.text = m_text.substr(m_pos, t.end - m_pos);
            return t;
        }
        // Tried before the single characters, otherwise "<=" would come out as '<' and '='. The
        // longest match also means that `$a--$b` reads as `$a`, "--", `$b`; subtracting a negated
        // value needs a blank between the signs.
        static const char* const twoChar[] = {
            "&&", "||", "==", "!=", "<=", ">=", "++", "--", "+=", "-=", "*=", "/="};
        for (const char* op : twoChar) {
            if (c == op[0] && peekc(1) == op[1]) {
                t.kind = Tok::Punct;
                t.text = op;
                t.end = m_pos + 2;
                return t;
            }
        }
        // strchr also finds the terminating NUL of its list, so without the first test a NUL byte
        // in the text would pass as punctuation. A lone '&' or '|' is not in the list and is
        // refused as an unexpected character.
        if (c != '\0' && std::strchr("+-*/%!<>=(){}[],;?:`", c) != nullptr) {
            t.kind = Tok::Punct;
            t.text = std::string(1, c);
            t.end = m_pos + 1;
            return t;
        }
        fail(m_pos, "unexpected character " + describeChar(c));
    }

    // Accepts digits with an optional fraction and exponent, such as "12", "1.", ".5" and "2e-3".
    // The exponent is taken only if a digit follows the 'e' or its sign.
    Token lexNumber() {
        size_t i = m_pos;
        while (isDigit(charAt(i))) ++i;
        if (charAt(i) == '.') {
            ++i;
            while (isDigit(charAt(i))) ++i;
        }
        if ((charAt(i) == 'e' || charAt(i) == 'E') &&
            (isDigit(charAt(i + 1)) ||
             ((charAt(i + 1) == '+' || charAt(i + 1) == '-') && isDigit(charAt(i + 2))))) {
            // Skips the 'e' and the character after it, which the condition has shown to be a
            // digit or a sign followed by a digit.
            i += 2;
            while (isDigit(charAt(i))) ++i;
        }
        // A number must not run into a name or another dot. For "1.2.3" scanning stops behind
        // "1.2", and the whole run "1.2.3" goes into the message; "1e" and "12abc" fail in the
        // same way.
        if (isIdentChar(charAt(i)) || charAt(i) == '.') {
            size_t j = i;
            while (isIdentChar(charAt(j)) || charAt(j) == '.') ++j;
            fail(m_pos, "malformed number '" + m_text.substr(m_pos, j - m_pos) + "'");
        }
        Token t;
        t.kind = Tok::Number;
        t.start = m_pos;
        t.end = i;
        t.text = m_text.substr(m_pos, i - m_pos);
        Value::parseNumber(t.text, t.value);
        return t;
    }

    // Looks at the token starting at or after `p` without moving the parser. It chains lookahead:
    // pass the end of one token to see the next, as parseFor does.
    Token lexAt(size_t p) {
        size_t saved = m_pos;
        m_pos = p;
        Token t = lex();
        m_pos = saved;
        return t;
    }

    static bool isPunct(const Token& t, const char* p) {
        return t.kind == Tok::Punct && t.text == p;
    }
    bool peekPunct(const char* p) { return isPunct(lex(), p); }
    // Consumes the token if it matches and otherwise leaves it in place. Whole tokens are
    // compared, so asking for "=" does not take the first half of "==".
    bool acceptPunct(const char* p) {
        Token t = lex();
        if (!isPunct(t, p)) return false;
        moveTo(t.end);
        return true;
    }
    // At the end of the text the failure points behind the last token and sets `atEnd`; otherwise
    // it points at the token found instead.
    void expectPunct(const char* p, const std::string& message) {
        Token t = lex();
        if (isPunct(t, p)) {
            moveTo(t.end);
            return;
        }
        if (t.kind == Tok::End) failAtEnd(message);
        fail(t.start, message);
    }

    // ---- statements

    StmtPtr makeStmt(StmtKind kind, size_t offset) {
        auto s = std::make_unique<Stmt>();
        s->kind = kind;
        position(offset, s->line, s->column);
        return s;
    }

    // Chooses the kind of statement by its first character or whole first identifier, so `iffy` is
    // a command and not an `if`. Each branch consumes the statement's own terminator, leaving
    // m_pos directly behind the statement.
    StmtPtr parseStatement() {
        checkDepth();
        skipSpace();
        const size_t start = m_pos;
        if (atEnd()) failAtEnd("expected a statement");
        const char c = peekc();
        if (c == ';') {
            moveTo(m_pos + 1);
            return makeStmt(StmtKind::Empty, start);
        }
        if (c == '{') {
            auto s = makeStmt(StmtKind::Block, start);
            s->statements = parseBraced();
            return s;
        }
        if (c == '}') fail(start, "unexpected '}'");
        if (isIdentStart(c)) {
            const size_t end = identEnd(m_pos);
            const std::string word = m_text.substr(m_pos, end - m_pos);
            if (word == "if") return parseIf(start, end);
            if (word == "while") return parseWhile(start, end);
            if (word == "do") return parseDoWhile(start, end);
            if (word == "for") return parseFor(start, end);
            if (word == "break" || word == "continue") return parseJump(start, end, word);
            if (word == "return") return parseReturn(start, end);
            if (word == "proc") {
                moveTo(end);
                return parseProc(start);
            }
            // `global proc` gives the same node as plain `proc`; `global` makes a difference for
            // declarations alone.
            if (word == "global") {
                moveTo(end);
                Token t = lex();
                if (t.kind == Tok::Ident && t.text == "proc") {
                    moveTo(t.end);
                    return parseProc(start);
                }
                if (t.kind == Tok::Ident && isTypeName(t.text)) {
                    moveTo(t.end);
                    return parseDeclaration(start, true, typeOf(t.text));
                }
                failHere("expected 'proc' or a type after 'global'");
            }
            if (isTypeName(word)) {
                moveTo(end);
                return parseDeclaration(start, false, typeOf(word));
            }
            if (word == "else") fail(start, "'else' without 'if'");
            // `name(...)` is a call expression; `name words...` a command call.
            if (word != "catch" && word != "true" && word != "false" && charAt(end) != '(') {
                // Reached when no '(' directly follows the name, so a blank matters: `foo(1);` is
                // a call expression, while `foo (1);` is the command foo with one parenthesised
                // word.
                auto s = makeStmt(StmtKind::Command, start);
                s->command = parseCommandCall(CallContext::Statement, start);
                moveTo(m_pos + 1);  // the ';'
                return s;
            }
        }
        // Takes what is left: statements starting with a variable, a literal, an operator or a
        // bracket, those starting with catch, true or false, and `name(...)`.
        auto s = makeStmt(StmtKind::Expression, start);
        s->expr = parseAssignmentOrExpression();
        expectPunct(";", "expected ';' after expression");
        return s;
    }

    // Expects m_pos on the '{' and consumes through the matching '}'. If that is missing, the
    // failure points at the opening brace, not at the end of the text.
    std::vector<StmtPtr> parseBraced() {
        const size_t open = m_pos;
        moveTo(m_pos + 1);
        std::vector<StmtPtr> body;
        for (;;) {
            skipSpace();
            if (atEnd()) fail(open, "unbalanced brace ('{' is never closed)", true);
            if (peekc() == '}') {
                moveTo(m_pos + 1);
                return body;
            }
            body.push_back(parseStatement());
        }
    }

    // One statement is required, though it may be a lone ';'. The '}' and the end of the text are
    // caught here so that the message can name what the body belongs to.
    StmtPtr parseBody(const std::string& after) {
        skipSpace();
        if (atEnd()) failAtEnd("expected a statement after " + after);
        if (peekc() == '}') fail(m_pos, "expected a statement after " + after);
        return parseStatement();
    }

    // Raises the loop depth while the body is parsed, which is what allows parseJump to accept
    // `break` and `continue` there.
    StmtPtr parseLoopBody(const std::string& after) {
        ++m_loopDepth;
        StmtPtr body = parseBody(after);
        --m_loopDepth;
        return body;
    }

    ExprPtr parseCondition(const std::string& keyword) {
        expectPunct("(", "expected '(' after '" + keyword + "'");
        ExprPtr cond = parseExpression();
        expectPunct(")", "expected ')' after the condition of '" + keyword + "'");
        return cond;
    }

    StmtPtr parseIf(size_t start, size_t keywordEnd) {
        auto s = makeStmt(StmtKind::If, start);
        moveTo(keywordEnd);
        s->expr = parseCondition("if");
        s->body = parseBody("'if (...)'");
        // An inner `if` looks for its `else` before returning to the outer one, so an `else`
        // belongs to the nearest `if`: in `if ($a) if ($b) x; else y;` it goes with `$b`. Without
        // an `else` the token is left alone and elseBody stays unset.
        Token t = lex();
        if (t.kind == Tok::Ident && t.text == "else") {
            moveTo(t.end);
            s->elseBody = parseBody("'else'");
        }
        return s;
    }

    StmtPtr parseWhile(size_t start, size_t keywordEnd) {
        auto s = makeStmt(StmtKind::While, start);
        moveTo(keywordEnd);
        s->expr = parseCondition("while");
        s->body = parseLoopBody("'while (...)'");
        return s;
    }

    StmtPtr parseDoWhile(size_t start, size_t keywordEnd) {
        auto s = makeStmt(StmtKind::DoWhile, start);
        moveTo(keywordEnd);
        s->body = parseLoopBody("'do'");
        Token t = lex();
        if (t.kind != Tok::Ident || t.text != "while")
            failHere("expected 'while' after the body of 'do'");
        moveTo(t.end);
        s->expr = parseCondition("while");
        expectPunct(";", "expected ';' after 'do ... while (...)'");
        return s;
    }

    // Both loop forms start alike, so the tokens after '(' are only looked at until `in` settles
    // the matter. Nothing is consumed by then, and the ordinary form starts again directly behind
    // the '('.
    StmtPtr parseFor(size_t start, size_t keywordEnd) {
        moveTo(keywordEnd);
        expectPunct("(", "expected '(' after 'for'");

        // `for ([type] $x in sequence)`?
        Token first = lex();
        bool typed = false;
        BaseType type = BaseType::String;
        if (first.kind == Tok::Ident && isTypeName(first.text)) {
            typed = true;
            type = typeOf(first.text);
            first = lexAt(first.end);
        }
        if (first.kind == Tok::Variable) {
            Token next = lexAt(first.end);
            if (next.kind == Tok::Ident && next.text == "in") {
                auto s = makeStmt(StmtKind::ForIn, start);
                s->variable = first.text;
                // True for `for (int $x in ...)`, false for `for ($x in ...)`. In the untyped form
                // variableType.base holds the String default and says nothing about the variable.
                s->declaresVariable = typed;
                s->variableType.base = type;
                moveTo(next.end);
                s->expr = parseExpression();
                expectPunct(")", "expected ')' after the sequence of 'for'");
                s->body = parseLoopBody("'for (...)'");
                return s;
            }
        }

        auto s = makeStmt(StmtKind::For, start);
        // The type keyword is read a second time because the lookahead did not consume it.
        // parseDeclaration takes the first ';' itself, which is why only the other branch expects
        // one.
        if (typed) {
            skipSpace();
            size_t declStart = m_pos;
            Token t = lex();
            moveTo(t.end);
            s->statements.push_back(parseDeclaration(declStart, false, type));
        } else {
            // All three parts may be empty. `for ($i = 0, $j = 9; $i < $j; ++$i, --$j)` gives two
            // statements, one condition and two steps; with no condition, s->expr stays null.
            if (!peekPunct(";")) {
                do {
                    skipSpace();
                    auto init = makeStmt(StmtKind::Expression, m_pos);
                    init->expr = parseAssignmentOrExpression();
                    s->statements.push_back(std::move(init));
                } while (acceptPunct(","));
            }
            expectPunct(";", "expected ';' after the initialisation of 'for'");
        }
        if (!peekPunct(";")) s->expr = parseExpression();
        expectPunct(";", "expected ';' after the condition of 'for'");
        if (!peekPunct(")")) {
            do {
                s->steps.push_back(parseAssignmentOrExpression());
            } while (acceptPunct(","));
        }
        expectPunct(")", "expected ')' after the steps of 'for'");
        s->body = parseLoopBody("'for (...)'");
        return s;
    }

    StmtPtr parseJump(size_t start, size_t keywordEnd, const std::string& word) {
        // parseProc sets the depth to 0 for a procedure's body, so a `break` there needs a loop
        // inside that same procedure.
        if (m_loopDepth == 0) fail(start, "'" + word + "' outside a loop");
        auto s = makeStmt(word == "break" ? StmtKind::Break : StmtKind::Continue, start);
        moveTo(keywordEnd);
        expectPunct(";", "expected ';' after '" + word + "'");
        return s;
    }

    // A bare `return;` leaves s->expr null.
    StmtPtr parseReturn(size_t start, size_t keywordEnd) {
        if (m_procDepth == 0) fail(start, "'return' outside a procedure");
        auto s = makeStmt(StmtKind::Return, start);
        moveTo(keywordEnd);
        if (!peekPunct(";")) s->expr = parseExpression();
        expectPunct(";", "expected ';' after 'return'");
        return s;
    }

    // After the type keyword: `$a [= e], $b[] [= e], $c[3];`
    StmtPtr parseDeclaration(size_t start, bool global, BaseType type) {
        auto s = makeStmt(StmtKind::Declaration, start);
        s->global = global;
        s->type = type;
        // One type serves all declarators. `int $a = 1, $b[], $c[3];` gives $a with an initial
        // value, $b as an array with a null size and $c as an array whose size is an expression.
        // parseExpression stops at a comma, so the comma is free to separate declarators.
        do {
            Token v = lex();
            if (v.kind != Tok::Variable) failHere("expected a variable name in the declaration");
            moveTo(v.end);
            Declarator d;
            d.name = v.text;
            if (acceptPunct("[")) {
                d.array = true;
                if (!acceptPunct("]")) {
                    d.size = parseExpression();
                    expectPunct("]", "expected ']' after the array size");
                }
            }
            if (acceptPunct("=")) d.init = parseExpression();
            s->declarators.push_back(std::move(d));
        } while (acceptPunct(","));
        expectPunct(";", "expected ';' after declaration");
        return s;
    }

    // Accepts "[]" alone; a size, as in "[3]", is an error. The suffix follows the type for a
    // return value, `proc int[] f()`, but the name for a parameter, `int $v[]`.
    bool acceptArraySuffix() {
        if (!acceptPunct("[")) return false;
        expectPunct("]", "expected ']'");
        return true;
    }

    // Called with `proc` or `global proc` already consumed; `start` is the first of these
    // keywords, where the statement is located. The definition shares ownership of the source
    // name, so it can outlive the parser.
    StmtPtr parseProc(size_t start) {
        auto def = std::make_shared<ProcDef>();
        def->source = m_source;
        Token t = lex();
        if (t.kind == Tok::Ident && isTypeName(t.text)) {
            def->hasReturnType = true;
            def->returnType.base = typeOf(t.text);
            moveTo(t.end);
            def->returnType.array = acceptArraySuffix();
            t = lex();
        }
        if (t.kind != Tok::Ident) failHere("expected a procedure name after 'proc'");
        if (isKeyword(t.text)) fail(t.start, "'" + t.text + "' cannot name a procedure");
        def->name = t.text;
        moveTo(t.end);
        expectPunct("(", "expected '(' after the procedure name '" + def->name + "'");
        if (!acceptPunct(")")) {
            for (;;) {
                Token ty = lex();
                if (ty.kind != Tok::Ident || !isTypeName(ty.text)) {
                    failHere("expected a parameter type (int, float or string)");
                }
                moveTo(ty.end);
                Token v = lex();
                if (v.kind != Tok::Variable) failHere("expected a parameter name after its type");
                // Names must differ whatever their types: `int $a, string $a` is refused.
                for (const Param& p : def->params) {
                    if (p.name == v.text) fail(v.start, "parameter '$" + v.text + "' repeated");
                }
                moveTo(v.end);
                Param p;
                p.type.base = typeOf(ty.text);
                p.type.array = acceptArraySuffix();
                p.name = v.text;
                def->params.push_back(std::move(p));
                if (acceptPunct(",")) continue;
                expectPunct(")", "expected ',' or ')' in the parameters of '" + def->name + "'");
                break;
            }
        }
        skipSpace();
        if (peekc() != '{') failHere("expected '{' to start the body of '" + def->name + "'");
        // A procedure may be defined inside a loop, but its body is not part of that loop.
        // Restoring the count afterwards lets the rest of the enclosing loop use `break` again.
        const int savedLoops = m_loopDepth;
        m_loopDepth = 0;
        ++m_procDepth;
        def->body = parseBraced();
        --m_procDepth;
        m_loopDepth = savedLoops;
        auto s = makeStmt(StmtKind::Proc, start);
        s->proc = std::move(def);
        return s;
    }

    // ---- command calls and their words

    // A bare word runs to a blank, ';', a backquote, or a closing paren/brace
    // that it did not open itself.
    size_t bareWordEnd(size_t from) const {
        // The three kinds of bracket share one counter and need not match in kind. In `catch(foo
        // a(b))` the word is "a(b)": its own ')' brings the level back to 0 and the next one ends
        // the word. A blank ends it even inside brackets, and "//" within a word starts no
        // comment, since comments are recognised between words.
        size_t i = from;
        int level = 0;
        while (i < m_text.size()) {
            char c = m_text[i];
            if (isBlank(c) || c == ';' || c == '`') break;
            if (c == '(' || c == '[' || c == '{') {
                ++level;
            } else if (c == ')' || c == '}' || c == ']') {
                if (level == 0 && c != ']') break;
                if (level > 0) --level;
            }
            ++i;
        }
        return i;
    }

    // Callers make sure that an identifier character stands at m_pos, so the name is never empty;
    // as a bare word it may also contain dots and the like. On return m_pos is on the terminator,
    // which the caller must step over.
    std::unique_ptr<CommandCall> parseCommandCall(CallContext context, size_t open) {
        auto call = std::make_unique<CommandCall>();
        const size_t nameEnd = bareWordEnd(m_pos);
        call->name = m_text.substr(m_pos, nameEnd - m_pos);
        moveTo(nameEnd);
        const char terminator = context == CallContext::Statement ? ';'
                                : context == CallContext::Catch   ? ')'
                                                                  : '`';
        for (;;) {
            skipSpace();
            if (atEnd()) {
                if (context == CallContext::Statement) failAtEnd("expected ';' after command");
                if (context == CallContext::Catch) failAtEnd("expected ')' to close 'catch('");
                fail(open, "unterminated backquote", true);
            }
            const char c = peekc();
            // Tested before parseWord, so within a backquoted call a '`' closes it. A nested
            // backquoted command therefore has to stand in parentheses, where parseExpression
            // reads it.
            if (c == terminator) return call;
            if (c == ';' || c == ')' || c == '}') {
                if (context == CallContext::Statement) fail(m_pos, "expected ';' after command");
                if (context == CallContext::Catch) fail(m_pos, "expected ')' to close 'catch('");
                fail(open, "unterminated backquote");
            }
            // The loop advances on every round: the characters at which a bare word would be empty
            // have been dealt with above or start a backquoted word.
            call->words.push_back(parseWord());
        }
    }

    // The first character decides the kind of word. Quoted strings and bare words become literals;
    // variables, parentheses, backquotes and array braces become expressions.
    WordNode parseWord() {
        checkDepth();
        const size_t start = m_pos;
        const char c = peekc();
        WordNode w;
        if (c == '"') {
            size_t end = 0;
            w.literal = Value::fromString(readQuoted(start, end));
            moveTo(end);
        } else if (c == '$') {
            w.expr = parseVariableWord();
        } else if (c == '(') {
            moveTo(m_pos + 1);
            w.expr = parseExpression();
            expectPunct(")", "expected ')'");
        } else if (c == '`') {
            w.expr = parseBackquote();
        } else if (c == '{') {
            w.expr = parseArrayLiteral();
        } else {
            const size_t end = bareWordEnd(start);
            const std::string text = m_text.substr(start, end - start);
            moveTo(end);
            // Numbers are tried before flags, so -3 is a number and -x a flag; a lone "-" is a
            // plain string. Bare words return early because they end only where a separator or the
            // end of the text stands.
            if (Value::parseNumber(text, w.literal)) return w;
            w.literal = Value::fromString(text);
            w.isFlag = text.size() > 1 && text[0] == '-';
            return w;
        }
        requireSeparator();
        return w;
    }

    // `$name` and `$name[index]`, written without blanks inside a command call.
    ExprPtr parseVariableWord() {
        Token v = lex();
        moveTo(v.end);
        auto e = std::make_unique<Expr>();
        e->kind = ExprKind::Variable;
        e->name = v.text;
        // Looks at the character itself, since acceptPunct would skip blanks. `$a[1]` is one
        // indexed word, whereas `$a [1]` is the variable followed by the bare word "[1]". Inside
        // the brackets a full expression is read and blanks are allowed.
        while (peekc() == '[') {
            moveTo(m_pos + 1);
            auto index = std::make_unique<Expr>();
            index->kind = ExprKind::Index;
            attach(*index, std::move(e));
            attach(*index, parseExpression());
            expectPunct("]", "expected ']' after the index");
            e = std::move(index);
        }
        return e;
    }

    // Keeps words from running together: `"a""b"` and `$x.y` are errors instead of two words each.
    // A comment may follow directly.
    void requireSeparator() {
        if (atEnd()) return;
        const char c = peekc();
        if (isBlank(c) || c == ';' || c == ')' || c == '}' || c == '`') return;
        if (c == '/' && (peekc(1) == '/' || peekc(1) == '*')) return;
        fail(m_pos, "unexpected " + describeChar(c) + " after a word (separate words with blanks)");
    }

    // Expects m_pos on the opening '`', whose position is passed on so that a missing partner is
    // reported there.
    ExprPtr parseBackquote() {
        const size_t open = m_pos;
        moveTo(m_pos + 1);
        skipSpace();
        if (atEnd()) fail(open, "unterminated backquote", true);
        if (!isIdentStart(peekc())) fail(m_pos, "expected a command name after '`'");
        auto e = std::make_unique<Expr>();
        e->kind = ExprKind::Backquote;
        attach(*e, parseCommandCall(CallContext::Backquote, open));
        moveTo(m_pos + 1);  // the closing '`'
        return e;
    }

    // After `catch`: `(command words)` or `(expression)`.
    ExprPtr parseCatch() {
        expectPunct("(", "expected '(' after 'catch'");
        skipSpace();
        const size_t open = m_pos;
        auto e = std::make_unique<Expr>();
        e->kind = ExprKind::Catch;
        if (!atEnd() && isIdentStart(peekc())) {
            const size_t end = identEnd(m_pos);
            const std::string word = m_text.substr(m_pos, end - m_pos);
            // The same choice as in parseStatement: `catch(foo 1)` holds a command,
            // `catch(foo(1))` an expression. The expression form also takes assignments, as in
            // `catch($x = foo(1))`.
            if (word != "catch" && word != "true" && word != "false" && charAt(end) != '(') {
                attach(*e, parseCommandCall(CallContext::Catch, open));
                moveTo(m_pos + 1);  // the ')'
                return e;
            }
        }
        attach(*e, parseAssignmentOrExpression());
        expectPunct(")", "expected ')' to close 'catch('");
        return e;
    }

    // ---- expressions

    static bool isAssignable(const Expr& e) {
        // A variable or one index on a variable: `$a` and `$a[0]` qualify, `$a[0][1]` and
        // `foo()[0]` do not.
        if (e.kind == ExprKind::Variable) return true;
        return e.kind == ExprKind::Index && e.operands[0]->kind == ExprKind::Variable;
    }

    // Adds an operand, counting the depth of the tree it makes.
    void attach(Expr& e, ExprPtr operand) {
        // The depth is read before the operand is moved away. Build trees through attach and not
        // by pushing operands directly, or the limit loses track of them.
        raiseDepth(e, operand->depth);
        e.operands.push_back(std::move(operand));
    }
    // The words of a backquoted or caught command count towards the depth too.
    void attach(Expr& e, std::unique_ptr<CommandCall> call) {
        for (const WordNode& w : call->words)
            if (w.expr) raiseDepth(e, w.expr->depth);
        e.command = std::move(call);
    }
    void raiseDepth(Expr& e, int below) {
        // Long chains such as 1+1+1+... are built by loops, not by recursion, so checkDepth does
        // not notice how deep their tree grows. This limit does. An operand of depth 3 makes its
        // parent at least 4 deep.
        if (below >= kMaxExpressionDepth) fail(m_lastEnd, "nesting too deep");
        e.depth = std::max(e.depth, below + 1);
    }

    ExprPtr makeExpr(ExprKind kind, Op op) {
        auto e = std::make_unique<Expr>();
        e->kind = kind;
        e->op = op;
        return e;
    }

    // Statement-level expressions: also `$x = e`, `$x += e`, `$x++`, `--$x`.
    ExprPtr parseAssignmentOrExpression() {
        Token t = lex();
        if (isPunct(t, "++") || isPunct(t, "--")) {
            moveTo(t.end);
            // The operand is a postfix expression and nothing may follow it, so `++$x + 1;` fails
            // at the '+'.
            ExprPtr target = parsePostfix();
            if (!isAssignable(*target)) fail(t.start, "'" + t.text + "' needs a variable");
            auto e = makeExpr(ExprKind::Step, t.text == "++" ? Op::PreInc : Op::PreDec);
            attach(*e, std::move(target));
            return e;
        }
        ExprPtr left = parseExpression();
        t = lex();
        if (t.kind != Tok::Punct) return left;
        Op op = Op::None;
        if (t.text == "=") op = Op::Set;
        if (t.text == "+=") op = Op::AddSet;
        if (t.text == "-=") op = Op::SubSet;
        if (t.text == "*=") op = Op::MulSet;
        if (t.text == "/=") op = Op::DivSet;
        if (op != Op::None) {
            if (!isAssignable(*left)) fail(t.start, "cannot assign to this expression");
            moveTo(t.end);
            auto e = makeExpr(ExprKind::Assign, op);
            attach(*e, std::move(left));
            // The right side is a plain expression, so assignments do not chain: in `$a = $b = 1;`
            // the second '=' is left over and the caller reports a missing ';'.
            attach(*e, parseExpression());
            return e;
        }
        if (t.text == "++" || t.text == "--") {
            if (!isAssignable(*left)) fail(t.start, "'" + t.text + "' needs a variable");
            moveTo(t.end);
            auto e = makeExpr(ExprKind::Step, t.text == "++" ? Op::PostInc : Op::PostDec);
            attach(*e, std::move(left));
            return e;
        }
        return left;
    }

    // Top of the precedence chain: conditional, then ||, &&, equality, relational, additive,
    // multiplicative, unary and postfix, each level calling the next tighter one. The last part
    // calls parseExpression again, so `$a ? 1 : $b ? 2 : 3` groups as `$a ? 1 : ($b ? 2 : 3)`.
    ExprPtr parseExpression() {
        checkDepth();
        ExprPtr cond = parseOr();
        if (!acceptPunct("?")) return cond;
        auto e = makeExpr(ExprKind::Conditional, Op::None);
        attach(*e, std::move(cond));
        attach(*e, parseExpression());
        expectPunct(":", "expected ':' in the conditional expression");
        attach(*e, parseExpression());
        return e;
    }

    ExprPtr parseOr() {
        ExprPtr left = parseAnd();
        // The tree grows to the left: `$a || $b || $c` becomes Or(Or($a, $b), $c).
        while (acceptPunct("||")) {
            auto e = makeExpr(ExprKind::Or, Op::None);
            attach(*e, std::move(left));
            attach(*e, parseAnd());
            left = std::move(e);
        }
        return left;
    }

    ExprPtr parseAnd() {
        ExprPtr left = parseEquality();
        while (acceptPunct("&&")) {
            auto e = makeExpr(ExprKind::And, Op::None);
            attach(*e, std::move(left));
            attach(*e, parseEquality());
            left = std::move(e);
        }
        return left;
    }

    struct OpName {
        const char* text;
        Op op;
    };

    // One left-associative level of binary operators.
    template <size_t N, typename Next>
    ExprPtr parseBinaryLevel(const OpName (&ops)[N], Next next) {
        // `next` parses the operands at the tighter level. For 10 - 4 - 3 `left` is first 10, then
        // (10 - 4), then ((10 - 4) - 3), which means 3 and not 9. A token that is not an operator
        // of this level stays unconsumed for the caller.
        ExprPtr left = (this->*next)();
        for (;;) {
            Token t = lex();
            const OpName* found = nullptr;
            if (t.kind == Tok::Punct) {
                for (const OpName& o : ops) {
                    if (t.text == o.text) found = &o;
                }
            }
            if (found == nullptr) return left;
            moveTo(t.end);
            auto e = makeExpr(ExprKind::Binary, found->op);
            attach(*e, std::move(left));
            attach(*e, (this->*next)());
            left = std::move(e);
        }
    }

    ExprPtr parseEquality() {
        static const OpName ops[] = {{"==", Op::Eq}, {"!=", Op::Ne}};
        return parseBinaryLevel(ops, &Parser::parseRelational);
    }
    ExprPtr parseRelational() {
        static const OpName ops[] = {{"<", Op::Lt}, {"<=", Op::Le}, {">", Op::Gt}, {">=", Op::Ge}};
        return parseBinaryLevel(ops, &Parser::parseAdditive);
    }
    ExprPtr parseAdditive() {
        static const OpName ops[] = {{"+", Op::Add}, {"-", Op::Sub}};
        return parseBinaryLevel(ops, &Parser::parseMultiplicative);
    }
    // Called by parseAdditive for both operands, so in 1 + 2 * 3 the product is complete before
    // the sum's node is built.
    ExprPtr parseMultiplicative() {
        static const OpName ops[] = {{"*", Op::Mul}, {"/", Op::Div}, {"%", Op::Mod}};
        return parseBinaryLevel(ops, &Parser::parseUnary);
    }

    // The operand ends with parsePostfix, so `-$a[0]` negates the element, and -2 * 3 groups as
    // (-2) * 3. The depth check is needed here because a run like `!!!!$x` recurses without
    // passing through parseExpression.
    ExprPtr parseUnary() {
        checkDepth();
        Token t = lex();
        if (isPunct(t, "-") || isPunct(t, "!")) {
            moveTo(t.end);
            auto e = makeExpr(ExprKind::Unary, t.text == "-" ? Op::Neg : Op::Not);
            attach(*e, parseUnary());
            return e;
        }
        if (isPunct(t, "+")) {
            // A leading '+' is dropped and leaves no node, whatever its operand is.
            moveTo(t.end);
            return parseUnary();
        }
        return parsePostfix();
    }

    // Works on any primary, such as `foo(1)[0]`, and allows blanks before the '[', unlike
    // parseVariableWord.
    ExprPtr parsePostfix() {
        ExprPtr e = parsePrimary();
        while (acceptPunct("[")) {
            auto index = makeExpr(ExprKind::Index, Op::None);
            attach(*index, std::move(e));
            attach(*index, parseExpression());
            expectPunct("]", "expected ']' after the index");
            e = std::move(index);
        }
        return e;
    }

    // Expects m_pos on the '{'. `{}` is an empty array; a trailing comma as in `{1,}` is refused,
    // since an expression must follow each comma.
    ExprPtr parseArrayLiteral() {
        const size_t open = m_pos;
        moveTo(m_pos + 1);
        auto e = makeExpr(ExprKind::ArrayLiteral, Op::None);
        if (acceptPunct("}")) return e;
        for (;;) {
            attach(*e, parseExpression());
            if (acceptPunct(",")) continue;
            Token t = lex();
            if (isPunct(t, "}")) {
                moveTo(t.end);
                return e;
            }
            if (t.kind == Tok::End) fail(open, "unbalanced brace ('{' is never closed)", true);
            fail(t.start, "expected ',' or '}' in the array");
        }
    }

    ExprPtr parsePrimary() {
        checkDepth();
        Token t = lex();
        switch (t.kind) {
            case Tok::End:
                failAtEnd("expected an expression");
            case Tok::Number:
            case Tok::String: {
                moveTo(t.end);
                auto e = makeExpr(ExprKind::Literal, Op::None);
                e->literal = t.value;
                return e;
            }
            case Tok::Variable: {
                moveTo(t.end);
                auto e = makeExpr(ExprKind::Variable, Op::None);
                e->name = t.text;
                return e;
            }
            case Tok::Ident: {
                moveTo(t.end);
                if (t.text == "true" || t.text == "false") {
                    auto e = makeExpr(ExprKind::Literal, Op::None);
                    // There is no boolean type: true and false become the integers 1 and 0.
                    e->literal = Value::fromInt(t.text == "true" ? 1 : 0);
                    return e;
                }
                if (t.text == "catch") return parseCatch();
                // Blanks before the '(' are allowed here, because a word in an expression can be
                // nothing but a call. At the start of a statement `foo (1)` is a command instead.
                if (!acceptPunct("(")) {
                    fail(t.start, "unexpected word '" + t.text +
                                      "' in an expression (quote strings; call with name(...))");
                }
                auto e = makeExpr(ExprKind::Call, Op::None);
                e->name = t.text;
                if (acceptPunct(")")) return e;
                for (;;) {
                    attach(*e, parseExpression());
                    if (acceptPunct(",")) continue;
                    expectPunct(")", "expected ',' or ')' in the arguments of '" + t.text + "'");
                    return e;
                }
            }
            case Tok::Punct:
                // Parentheses shape the tree but leave no node, so `($x) = 1` is assignable just
                // like `$x = 1`.
                if (t.text == "(") {
                    moveTo(t.end);
                    ExprPtr e = parseExpression();
                    expectPunct(")", "expected ')'");
                    return e;
                }
                // The '{' or '`' is deliberately not consumed: lex() left m_pos on it, which is
                // where both functions expect to start.
                if (t.text == "{") return parseArrayLiteral();
                if (t.text == "`") return parseBackquote();
                fail(t.start, "unexpected token '" + t.text + "'");
        }
        fail(t.start, "expected an expression");
    }

    const std::string& m_text;
    std::shared_ptr<const std::string> m_source;
    int m_firstLine;
    // Offsets of the first character of each line, ascending and starting with 0, as position()'s
    // search requires.
    std::vector<size_t> m_lineStarts;
    size_t m_pos = 0;
    // End of the last consumed token; see moveTo. Failures at the end of the text and in
    // raiseDepth point here.
    size_t m_lastEnd = 0;
    // Loops around the current position within the current procedure, or at the top level outside
    // any.
    int m_loopDepth = 0;
    // A count and not a flag, because procedures may be defined inside procedures.
    int m_procDepth = 0;
};

// Lowest frame address this thread may reach before recursion is refused,
// leaving room for host commands that run from deep inside a script.
const char* computeStackLimit() {
    const char* here = static_cast<const char*>(__builtin_frame_address(0));
    pthread_attr_t attr;
    // Asks for this thread's real stack bounds. pthread_attr_getstack gives the lowest address,
    // and the stack grows down towards it. The attributes must be destroyed once they were
    // obtained, even if reading the bounds fails.
    if (pthread_getattr_np(pthread_self(), &attr) == 0) {
        void* low = nullptr;
        size_t size = 0;
        int rc = pthread_attr_getstack(&attr, &low, &size);
        pthread_attr_destroy(&attr);
        const char* bottom = static_cast<const char*>(low);
        if (rc == 0 && low != nullptr && size > 0 && bottom < here) {
            // A quarter of the stack, kept between 64 KiB and 2 MiB: an 8 MiB stack reserves 2
            // MiB, a 1 MiB stack 256 KiB and a 128 KiB stack 64 KiB.
            size_t reserve =
                std::clamp<size_t>(size / 4, size_t{64} * 1024, size_t{2} * 1024 * 1024);
            if (static_cast<size_t>(here - bottom) > reserve) return bottom + reserve;
        }
    }
    // Unknown bounds: allow a modest amount below the first frame that asked.
    return here - std::ptrdiff_t{512} * 1024;
}

}  // namespace

// The default destructor would recurse once per level of the tree. Here the nesting turns into a
// list on the heap, so the stack use does not grow with the depth.
Expr::~Expr() {
    // Operands (and the expressions in a command's words) are moved onto a
    // list of our own before they go, so each is destroyed with nothing below it.
    std::vector<ExprPtr> pending;
    auto take = [&pending](Expr& e) {
        for (ExprPtr& o : e.operands)
            if (o) pending.push_back(std::move(o));
        e.operands.clear();
        if (e.command)
            for (WordNode& w : e.command->words)
                if (w.expr) pending.push_back(std::move(w.expr));
    };
    take(*this);
    while (!pending.empty()) {
        ExprPtr e = std::move(pending.back());
        pending.pop_back();
        // Empties the node before `e` goes out of scope at the end of the round. Its own
        // destructor then finds no operands and does not recurse further.
        take(*e);
    }
}

// The limit is computed on a thread's first call and kept per thread, since every thread has its
// own stack. Later calls cost one comparison: a frame address below the limit means that too
// little is left.
bool stackNearlyExhausted() {
    static thread_local const char* const limit = computeStackLimit();
    return static_cast<const char*>(__builtin_frame_address(0)) < limit;
}

// On success the statements are appended to `program` and `error` is not touched. On a syntax
// error `program` is emptied, so a partly parsed text cannot be run. Other exceptions, such as a
// failed allocation, pass through to the caller.
bool parse(const std::string& text, const std::shared_ptr<const std::string>& source, int firstLine,
           Program& program, SyntaxError& error) {
    Parser parser(text, source, firstLine);
    try {
        parser.run(program);
        return true;
    } catch (const Failure& f) {
        error.message = f.message;
        error.atEnd = f.atEnd;
        parser.position(f.offset, error.line, error.column);
        program.statements.clear();
        return false;
    }
}

}  // namespace zinnor::lang::syntax

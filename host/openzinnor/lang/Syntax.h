// The command language's syntax tree and parser (private to the interpreter).
#pragma once

#include "lang/Value.h"

#include <memory>
#include <string>
#include <vector>

namespace zinnor::lang::syntax {

enum class BaseType { Int, Float, String };

struct DeclaredType {
    BaseType base = BaseType::String;
    bool array = false;
};

struct Expr;
struct Stmt;
struct ProcDef;
using ExprPtr = std::unique_ptr<Expr>;
using StmtPtr = std::unique_ptr<Stmt>;

/// A word of a command call: a literal known at parse time (number, string,
/// flag) or an expression evaluated when the call runs.
struct WordNode {
    bool isFlag = false;
    Value literal;
    ExprPtr expr;
};

/// `name word word ...`, as a statement, in backquotes or inside catch(...).
struct CommandCall {
    std::string name;
    std::vector<WordNode> words;
};

enum class ExprKind {
    Literal,
    Variable,      // name
    Index,         // operands: base, index
    ArrayLiteral,  // operands: elements
    Call,          // name(operands...)
    Backquote,     // command
    Catch,         // command, or operands[0]
    Unary,         // op, operands[0]
    Binary,        // op, operands: left, right
    And,           // operands: left, right (short-circuit)
    Or,
    Conditional,  // operands: condition, then, else
    Assign,       // op, operands: target, value
    Step,         // op (pre/post increment/decrement), operands[0]: target
};

enum class Op {
    None,
    Add,
    Sub,
    Mul,
    Div,
    Mod,
    Neg,
    Not,
    Lt,
    Le,
    Gt,
    Ge,
    Eq,
    Ne,
    Set,
    AddSet,
    SubSet,
    MulSet,
    DivSet,
    PreInc,
    PreDec,
    PostInc,
    PostDec,
};

/// The deepest expression tree the parser builds ("nesting too deep" beyond).
/// Chains of left-associative operators grow a tree without recursion in the
/// parser, so their depth is counted rather than left to the stack check.
constexpr int kMaxExpressionDepth = 2000;

struct Expr {
    Expr() = default;
    Expr(const Expr&) = delete;
    Expr& operator=(const Expr&) = delete;
    /// Takes the tree apart without recursion: a long chain must not overflow
    /// the stack on its way out.
    ~Expr();

    ExprKind kind = ExprKind::Literal;
    Op op = Op::None;
    int depth = 1;  ///< levels of the tree from here down (1 for a leaf)
    Value literal;
    std::string name;
    std::vector<ExprPtr> operands;
    std::unique_ptr<CommandCall> command;
};

enum class StmtKind {
    Empty,
    Block,        // statements
    Command,      // command
    Expression,   // expr
    Declaration,  // global, type, declarators
    If,           // expr, body, elseBody
    While,        // expr, body
    DoWhile,      // body, expr
    For,          // statements (initialisation), expr (condition, may be null), steps, body
    ForIn,        // variable (+ declared type), expr (the sequence), body
    Break,
    Continue,
    Return,  // expr (may be null)
    Proc,    // proc
};

struct Declarator {
    std::string name;
    bool array = false;
    ExprPtr size;  // `int $a[3]`
    ExprPtr init;
};

struct Stmt {
    StmtKind kind = StmtKind::Empty;
    int line = 1;
    int column = 1;
    std::vector<StmtPtr> statements;
    std::unique_ptr<CommandCall> command;
    ExprPtr expr;
    std::vector<ExprPtr> steps;
    StmtPtr body;
    StmtPtr elseBody;
    bool global = false;
    BaseType type = BaseType::String;
    std::vector<Declarator> declarators;
    std::string variable;
    bool declaresVariable = false;
    DeclaredType variableType;
    std::shared_ptr<const ProcDef> proc;
};

struct Param {
    DeclaredType type;
    std::string name;
};

struct ProcDef {
    std::string name;
    bool hasReturnType = false;
    DeclaredType returnType;
    std::vector<Param> params;
    std::vector<StmtPtr> body;
    std::shared_ptr<const std::string> source;  // where it was defined, for messages
};

struct Program {
    std::vector<StmtPtr> statements;
};

struct SyntaxError {
    std::string message;  // "syntax error: ..."
    int line = 1;
    int column = 1;
    bool atEnd = false;  // the text ended where more was needed
};

/// Parses a whole text. On failure fills `error` and returns false.
bool parse(const std::string& text, const std::shared_ptr<const std::string>& source, int firstLine,
           Program& program, SyntaxError& error);

/// Whether the current thread's stack is close to its end; recursive parsing
/// and evaluation stop with an error instead of overflowing.
bool stackNearlyExhausted();

}  // namespace zinnor::lang::syntax

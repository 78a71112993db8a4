// Runs parsed command-language texts: variables and scopes, expressions,
// control flow, procedures, the language built-ins and calls into the host.
//
// Scoping: declarations are local to the innermost brace block (or, at the top
// level of a text outside braces, global). A variable assigned without being
// declared is created in the outermost scope of the running procedure call, or
// as a global at top level, so `if (...) { $r = 1; } print $r;` works. Globals
// are visible inside procedures; `global int $g;` there refers to (or creates)
// the global.
#include "lang/Interpreter.h"

#include "base/Interrupt.h"
#include "lang/Syntax.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <unordered_map>

// Keeps a function's temporaries out of its callers' frames.
#define LANG_OUTLINE __attribute__((noinline))

namespace zinnor::lang {

using namespace syntax;

namespace {

// Deepest chain of procedure calls, checked in callProcedure: with 200 calls open, the next one
// raises an error that catch(...) can hold. The native stack is watched separately, by
// stackNearlyExhausted in exec and eval.
constexpr int kMaxCallDepth = 200;
// Deepest nesting of running texts, through source or through a host command that executes more
// text. A script that sources itself stops here.
constexpr int kMaxScriptDepth = 64;
// Largest index an assignment may grow an array to.
constexpr int64_t kMaxArrayIndex = 1 << 24;

// A failure while running; the location is filled in by the innermost
// statement that sees it (or already set for errors from another text).
struct ScriptError {
    // The type is not derived from std::exception, so a handler for std::exception does not catch
    // it; guarded and evalCatch therefore list it separately.
    std::string message;
    bool located = false;
    Location location;
    bool interrupt = false;  ///< the user asked to stop: catch(...) does not hold it
};

[[noreturn]] void raise(std::string message) {
    throw ScriptError{std::move(message), false, {}};
}

std::string formatError(const ScriptError& e) {
    if (!e.located) return e.message;
    return e.location.source + ":" + std::to_string(e.location.line) + ":" +
           std::to_string(e.location.column) + ": " + e.message;
}

Value::Type scalarType(BaseType b) {
    switch (b) {
        case BaseType::Int:
            return Value::Type::Int;
        case BaseType::Float:
            return Value::Type::Float;
        case BaseType::String:
            break;
    }
    return Value::Type::String;
}

Value::Type valueType(const DeclaredType& t) {
    if (!t.array) return scalarType(t.base);
    switch (t.base) {
        case BaseType::Int:
            return Value::Type::IntArray;
        case BaseType::Float:
            return Value::Type::FloatArray;
        case BaseType::String:
            break;
    }
    return Value::Type::StringArray;
}

Value::Type elementType(Value::Type arrayType) {
    switch (arrayType) {
        case Value::Type::IntArray:
            return Value::Type::Int;
        case Value::Type::FloatArray:
            return Value::Type::Float;
        default:
            return Value::Type::String;
    }
}

Value::Type arrayOf(Value::Type scalar) {
    switch (scalar) {
        case Value::Type::Int:
            return Value::Type::IntArray;
        case Value::Type::Float:
            return Value::Type::FloatArray;
        default:
            return Value::Type::StringArray;
    }
}

bool isSingleFloat(const Value& v) {
    return v.type() == Value::Type::Float && v.isSinglePrecision();
}

// Converts a value to a variable's declared type.
Value convert(const Value& v, Value::Type to) {
    if (v.type() == to) return v;
    switch (to) {
        case Value::Type::Int:
            return Value::fromInt(v.asInt());
        case Value::Type::Float: {
            Value first = v.isArray() ? v.element(0) : v;
            return Value::fromFloat(v.asFloat(), isSingleFloat(first));
        }
        case Value::Type::String:
            return Value::fromString(v.asString());
        case Value::Type::IntArray: {
            std::vector<int64_t> out;
            for (size_t i = 0, n = v.size(); i < n; ++i) out.push_back(v.element(i).asInt());
            return Value::fromIntArray(std::move(out));
        }
        case Value::Type::FloatArray: {
            std::vector<double> out;
            for (size_t i = 0, n = v.size(); i < n; ++i) out.push_back(v.element(i).asFloat());
            return Value::fromFloatArray(std::move(out), v.isSinglePrecision());
        }
        case Value::Type::StringArray: {
            std::vector<std::string> out;
            for (size_t i = 0, n = v.size(); i < n; ++i) out.push_back(v.element(i).asString());
            return Value::fromStringArray(std::move(out));
        }
        case Value::Type::None:
            break;
    }
    return Value();
}

Value defaultValue(Value::Type t) {
    return convert(Value(), t);
}

// A string is true when it has characters, whatever they say, so "0" is true although the number 0
// is false. An array is true when it has elements, even if they are zeros. nan differs from 0 and
// is true.
bool truthy(const Value& v) {
    switch (v.type()) {
        case Value::Type::None:
            return false;
        case Value::Type::Int:
            return v.asInt() != 0;
        case Value::Type::Float:
            return v.asFloat() != 0.0;
        case Value::Type::String:
            return !v.asString().empty();
        default:
            return v.size() > 0;
    }
}

// The numeric reading of a scalar: strings that parse as numbers, else 0.
Value numeric(const Value& v) {
    // Reads a string such as "12" as its number and "abc" as 0. An array would come out as 0 as
    // well, so callers that must not accept one test for it before the call.
    if (v.isNumber()) return v;
    if (v.type() == Value::Type::String) {
        Value n;
        if (Value::parseNumber(v.asString(), n)) return n;
    }
    return Value::fromInt(0);
}

const char* opText(Op op) {
    switch (op) {
        case Op::Add:
        case Op::AddSet:
        case Op::PreInc:
        case Op::PostInc:
            return "+";
        case Op::Sub:
        case Op::SubSet:
        case Op::PreDec:
        case Op::PostDec:
        case Op::Neg:
            return "-";
        case Op::Mul:
        case Op::MulSet:
            return "*";
        case Op::Div:
        case Op::DivSet:
            return "/";
        case Op::Mod:
            return "%";
        case Op::Not:
            return "!";
        case Op::Lt:
            return "<";
        case Op::Le:
            return "<=";
        case Op::Gt:
            return ">";
        case Op::Ge:
            return ">=";
        case Op::Eq:
            return "==";
        case Op::Ne:
            return "!=";
        default:
            return "=";
    }
}

// Integer arithmetic wraps around instead of overflowing.
int64_t wrap(uint64_t v) {
    // Unsigned arithmetic is defined to wrap modulo 2 to the 64th, while signed overflow is
    // undefined. Callers compute in uint64_t and convert back here: the largest int64_t plus 1
    // gives the smallest.
    return static_cast<int64_t>(v);
}

Value arithmetic(Op op, const Value& a, const Value& b) {
    // A string on either side of + joins texts, and this must be tested before the array check and
    // before numeric. "1" + 2 is therefore "12", while "5" * 2 goes on to numeric and gives 10. A
    // string plus an array is a text too and raises no error.
    if (op == Op::Add && (a.type() == Value::Type::String || b.type() == Value::Type::String)) {
        return Value::fromString(a.toText() + b.toText());
    }
    if (a.isArray() || b.isArray()) {
        raise(std::string("cannot apply '") + opText(op) + "' to an array");
    }
    const Value x = numeric(a);
    const Value y = numeric(b);
    if (x.type() == Value::Type::Int && y.type() == Value::Type::Int) {
        const int64_t i = x.asInt();
        const int64_t j = y.asInt();
        const uint64_t ui = static_cast<uint64_t>(i);
        const uint64_t uj = static_cast<uint64_t>(j);
        switch (op) {
            case Op::Add:
                return Value::fromInt(wrap(ui + uj));
            case Op::Sub:
                return Value::fromInt(wrap(ui - uj));
            case Op::Mul:
                return Value::fromInt(wrap(ui * uj));
            case Op::Div:
            case Op::Mod:
                // Zero is tested first, since integer division by it is undefined. -1 has its own
                // line because the smallest int64_t divided by -1 does not fit in the type; 0 - ui
                // wraps instead, and a remainder by -1 is 0. Otherwise C++ truncates toward zero:
                // -7 / 2 is -3 and -7 % 2 is -1.
                if (j == 0) raise("division by zero");
                if (j == -1) return Value::fromInt(op == Op::Div ? wrap(0 - ui) : 0);
                return Value::fromInt(op == Op::Div ? i / j : i % j);
            default:
                break;
        }
        return Value();
    }
    // A float result stays single-precision while every float operand is.
    const bool single = (x.type() == Value::Type::Int || x.isSinglePrecision()) &&
                        (y.type() == Value::Type::Int || y.isSinglePrecision());
    const double p = x.asFloat();
    const double q = y.asFloat();
    double r = 0.0;
    switch (op) {
        case Op::Add:
            r = p + q;
            break;
        case Op::Sub:
            r = p - q;
            break;
        case Op::Mul:
            r = p * q;
            break;
        case Op::Div:
            // There is no check for zero here: under IEEE arithmetic 1.0 / 0 gives inf and 0.0 / 0
            // gives nan, where two integers would raise an error.
            r = p / q;
            break;
        case Op::Mod:
            r = std::fmod(p, q);
            break;
        default:
            break;
    }
    return Value::fromFloat(r, single);
}

Value compare(Op op, const Value& a, const Value& b) {
    int order = 0;
    if (a.isArray() || b.isArray()) {
        if (op != Op::Eq && op != Op::Ne) {
            raise(std::string("cannot compare arrays with '") + opText(op) + "'");
        }
        // Arrays are equal when both type and text match, so an integer array differs from a float
        // array whatever the two print as. Comparing the two bools flips the answer for !=: with
        // different arrays `same` is false, `op == Op::Eq` is false as well, and the result is 1.
        bool same = a.type() == b.type() && a.toText() == b.toText();
        return Value::fromInt((op == Op::Eq) == same ? 1 : 0);
    }
    // Two strings compare byte by byte, so "10" is less than "9". As soon as one side is not a
    // string both are read as numbers, and "10" is greater than 9.
    if (a.type() == Value::Type::String && b.type() == Value::Type::String) {
        int c = a.asString().compare(b.asString());
        order = c < 0 ? -1 : (c > 0 ? 1 : 0);
    } else {
        const Value x = numeric(a);
        const Value y = numeric(b);
        if (x.type() == Value::Type::Int && y.type() == Value::Type::Int) {
            order = x.asInt() < y.asInt() ? -1 : (x.asInt() > y.asInt() ? 1 : 0);
        } else {
            const double p = x.asFloat();
            const double q = y.asFloat();
            // `order` has no value for unordered numbers: it would come out as 0, and == would
            // hold for nan. So nan is answered here, with != true and the other comparisons false.
            if (std::isnan(p) || std::isnan(q)) return Value::fromInt(op == Op::Ne ? 1 : 0);
            order = p < q ? -1 : (p > q ? 1 : 0);
        }
    }
    bool r = false;
    switch (op) {
        case Op::Lt:
            r = order < 0;
            break;
        case Op::Le:
            r = order <= 0;
            break;
        case Op::Gt:
            r = order > 0;
            break;
        case Op::Ge:
            r = order >= 0;
            break;
        case Op::Eq:
            r = order == 0;
            break;
        case Op::Ne:
            r = order != 0;
            break;
        default:
            break;
    }
    return Value::fromInt(r ? 1 : 0);
}

/// Reads a script. Only a regular file is one (a folder would read as nothing,
/// a device might never end); `why` gets the reason it cannot be read, the
/// system's own where there is one, and `missing` whether it does not exist.
bool readScript(const std::string& path, std::string& text, std::string& why, bool& missing) {
    missing = false;
    // Not blocking: opening a named pipe would otherwise wait for a writer.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        // errno is read at once, before another call can change it. ENOTDIR counts as missing too:
        // in `a/b` with `a` a plain file there is no such script. sourceFile tries a second place
        // when this is set.
        missing = errno == ENOENT || errno == ENOTDIR;
        why = std::strerror(errno);
        return false;
    }
    struct stat st;
    // The opened descriptor is asked and not the path, so the type belongs to the very file that
    // is read, even if the name comes to mean another file in between.
    bool ok = ::fstat(fd, &st) == 0;
    if (!ok) {
        why = std::strerror(errno);
    } else if (S_ISDIR(st.st_mode)) {
        why = "it is a folder";
        ok = false;
    } else if (!S_ISREG(st.st_mode)) {
        why = "it is not a regular file";
        ok = false;
    }
    std::string bytes;
    char buffer[65536];
    // read may return fewer bytes than asked for, so the loop goes on until 0 marks the end. EINTR
    // means that a signal came before data arrived, and the read is simply tried again.
    while (ok) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0) {
            bytes.append(buffer, static_cast<size_t>(n));
        } else if (n == 0) {
            break;
        } else if (errno != EINTR) {
            why = std::strerror(errno);
            ok = false;
        }
    }
    ::close(fd);
    if (ok) text = std::move(bytes);
    return ok;
}

std::string directoryOf(const std::string& path) {
    // Keeps the slash, so a name can be appended directly: `/a/b.txt` gives `/a/`. A source name
    // without a slash gives an empty text, which switches off the second try in sourceFile.
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

bool isBuiltin(const std::string& name) {
    // A name added here also needs its branch in builtin, where a name without one falls through
    // to the message about catch.
    return name == "print" || name == "source" || name == "exists" || name == "size" ||
           name == "catch";
}

using Scope = std::unordered_map<std::string, std::shared_ptr<Value>>;

// Control flow out of a statement.
enum class Flow { Normal, Break, Continue, Return };

// One running text or procedure call.
struct Frame {
    // A procedure's frame holds the source of the text that defined it, not of its caller, so
    // errors and relative paths refer to the place where its code stands.
    std::shared_ptr<const std::string> source;
    bool isProcedure = false;
    // Empty at the top level of a text, where declarationScope then picks the globals. The slots
    // are shared pointers so that a global can also be entered in a block and stay one variable.
    std::vector<Scope> blocks;  // innermost last; a procedure's first holds its parameters
    Value returnValue;
};

template <typename T>
struct CounterGuard {
    explicit CounterGuard(T& c) : counter(c) { ++counter; }
    ~CounterGuard() { --counter; }
    CounterGuard(const CounterGuard&) = delete;
    CounterGuard& operator=(const CounterGuard&) = delete;
    T& counter;
};

struct BlockGuard {
    // Keeps a reference to the frame and not to the new block, because a nested block can make the
    // vector move its elements.
    explicit BlockGuard(Frame& f) : frame(f) { frame.blocks.emplace_back(); }
    ~BlockGuard() { frame.blocks.pop_back(); }
    BlockGuard(const BlockGuard&) = delete;
    BlockGuard& operator=(const BlockGuard&) = delete;
    Frame& frame;
};

}  // namespace

struct Interpreter::Impl {
    explicit Impl(CommandHost& h) : host(h) {}

    CommandHost& host;
    bool reportErrors = true;
    Interpreter::FileCheck fileCheck;
    std::unordered_map<std::string, std::shared_ptr<const ProcDef>> procedures;
    Scope globals;
    int callDepth = 0;
    int scriptDepth = 0;
    int catchDepth = 0;

    // ---- running texts

    // Parses and runs a text as a top-level script; failures propagate.
    Value runText(const std::string& text, const std::string& sourceName, int firstLine) {
        if (scriptDepth >= kMaxScriptDepth) raise("script nesting depth exceeded");
        CounterGuard<int> depth(scriptDepth);
        auto source = std::make_shared<const std::string>(sourceName);
        Program program;
        SyntaxError syntaxError;
        if (!parse(text, source, firstLine, program, syntaxError)) {
            // Marked as located, with the parser's place in this text. When the text was sourced,
            // exec of the sourcing statement finds the mark and leaves the place alone.
            throw ScriptError{
                syntaxError.message, true, {sourceName, syntaxError.line, syntaxError.column}};
        }
        // The frame starts without blocks, so a sourced text sees the globals but not the locals
        // of the script that sources it.
        Frame frame;
        frame.source = source;
        Value last;
        for (const StmtPtr& s : program.statements) {
            // Emptied before each statement, so the value of the text is that of its last one: `1
            // + 1; $a = 2;` gives none, because the assignment stores nothing here.
            last = Value();
            exec(frame, *s, &last);
        }
        return last;
    }

    // Prints to stderr when no catch is open around the running statement. A host command may
    // execute a further text inside catch(...), and its failure is then left to the script; the
    // result carries the message either way.
    ExecResult finish(ExecResult result, const ScriptError& e) {
        result.ok = false;
        result.interrupted = e.interrupt;
        result.value = Value();
        result.error = formatError(e);
        if (reportErrors && catchDepth == 0) {
            std::string line = result.error + "\n";
            std::fputs(line.c_str(), stderr);
            std::fflush(stderr);
        }
        return result;
    }

    // The border between exceptions and results: execute and executeFile run their work through
    // here, so a ScriptError or a std::exception becomes an ExecResult with ok false.
    template <typename Body>
    ExecResult guarded(Body body) {
        ExecResult result;
        try {
            result.value = body();
        } catch (const ScriptError& e) {
            return finish(result, e);
        } catch (const std::exception& e) {
            return finish(result,
                          ScriptError{std::string("internal error: ") + e.what(), false, {}});
        }
        return result;
    }

    /// Reads a script that the file check allows.
    bool tryRead(const std::string& path, std::string& text, std::string& why, bool& missing) {
        // Set before the check, so a file that fileCheck refuses does not count as missing.
        // sourceFile then reports the refusal and does not go on to the second place.
        missing = false;
        if (fileCheck && !fileCheck(path, why)) return false;
        return readScript(path, text, why, missing);
    }

    // For `lib/a.txt` sourced by `/s/main.txt`, the name is tried as it stands and then as
    // `/s/lib/a.txt`. The second try overwrites `missing`: if that file is there but cannot be
    // read, the error is about it; if both are missing, the first path and its reason are
    // reported.
    Value sourceFile(const std::string& path, const std::string& relativeTo) {
        std::string text, why;
        bool missing = false;
        if (tryRead(path, text, why, missing)) return runText(text, path, 1);
        // A relative path not found from the working folder is tried next to
        // the script that sources it.
        if (missing && !path.empty() && path[0] != '/' && !relativeTo.empty()) {
            const std::string beside = relativeTo + path;
            std::string besideWhy;
            if (tryRead(beside, text, besideWhy, missing)) return runText(text, beside, 1);
            if (!missing) raise("cannot read '" + beside + "': " + besideWhy);
        }
        raise("cannot read '" + path + "': " + why);
    }

    // ---- variables

    Value* lookup(Frame& frame, const std::string& name) {
        // Innermost block first, so a local hides an outer variable or a global of the same name.
        // Null is not an error here: plain assignment takes it as the sign to create the variable,
        // while `variable` turns it into an error.
        for (auto it = frame.blocks.rbegin(); it != frame.blocks.rend(); ++it) {
            auto found = it->find(name);
            if (found != it->end()) return found->second.get();
        }
        auto found = globals.find(name);
        return found != globals.end() ? found->second.get() : nullptr;
    }

    Value& variable(Frame& frame, const std::string& name) {
        Value* v = lookup(frame, name);
        if (v == nullptr) raise("undefined variable '$" + name + "'");
        return *v;
    }

    Scope& declarationScope(Frame& frame) {
        return frame.blocks.empty() ? globals : frame.blocks.back();
    }

    // Where a variable assigned without declaration is created.
    Scope& implicitScope(Frame& frame) {
        return frame.isProcedure ? frame.blocks.front() : globals;
    }

    Value& declareImplicit(Frame& frame, const std::string& name, Value v) {
        // A variable needs a type, because later assignments convert to it. One first given an
        // empty value, such as the result of print, becomes a string.
        if (v.isNone()) v = Value::fromString("");
        auto slot = std::make_shared<Value>(std::move(v));
        Value& ref = *slot;
        implicitScope(frame)[name] = std::move(slot);
        return ref;
    }

    // ---- statements
    //
    // exec -> execStatement -> handler -> exec ... and eval -> handler -> eval
    // are the recursive paths of a script. The dispatchers stay small and every
    // handler with temporaries is kept out of line, so that deep recursion (up
    // to the procedure depth limit) costs little stack, also in sanitizer builds.

    Flow exec(Frame& frame, const Stmt& s, Value* result = nullptr) {
        try {
            // Asked before a statement runs, empty ones included, so even `while (1);` can be
            // stopped.
            if (interruptRequested()) interrupted("interrupted");
            if (stackNearlyExhausted()) nestingTooDeep();
            return execStatement(frame, s, result);
        } catch (ScriptError& e) {
            // An error passes through the exec of each enclosing statement, innermost first, so
            // the first to see it fills in the place and the others leave it. `throw;` sends on
            // the same object, with the place just added.
            if (!e.located) locate(e, frame, s);
            throw;
        } catch (const std::bad_alloc&) {
            outOfMemory(frame, s);
        }
    }

    [[noreturn]] LANG_OUTLINE static void nestingTooDeep() { raise("nesting too deep"); }

    [[noreturn]] LANG_OUTLINE static void interrupted(std::string message) {
        throw ScriptError{std::move(message), false, {}, true};
    }

    LANG_OUTLINE static void locate(ScriptError& e, const Frame& frame, const Stmt& s) {
        e.located = true;
        e.location = {*frame.source, s.line, s.column};
    }

    [[noreturn]] LANG_OUTLINE static void outOfMemory(const Frame& frame, const Stmt& s) {
        throw ScriptError{"out of memory", true, {*frame.source, s.line, s.column}};
    }

    Flow execStatement(Frame& frame, const Stmt& s, Value* result) {
        switch (s.kind) {
            case StmtKind::Empty:
                return Flow::Normal;
            case StmtKind::Block:
                return execBlock(frame, s.statements);
            case StmtKind::Command:
                execCommandStatement(frame, s, result);
                return Flow::Normal;
            case StmtKind::Expression:
                execExpressionStatement(frame, s, result);
                return Flow::Normal;
            case StmtKind::Declaration:
                declare(frame, s);
                return Flow::Normal;
            case StmtKind::If:
                if (condition(frame, *s.expr)) return exec(frame, *s.body);
                if (s.elseBody) return exec(frame, *s.elseBody);
                return Flow::Normal;
            case StmtKind::While:
                return execWhile(frame, s);
            case StmtKind::DoWhile:
                return execDoWhile(frame, s);
            case StmtKind::For:
                return execFor(frame, s);
            case StmtKind::ForIn:
                return execForIn(frame, s);
            case StmtKind::Break:
                return Flow::Break;
            case StmtKind::Continue:
                return Flow::Continue;
            case StmtKind::Return:
                execReturn(frame, s);
                return Flow::Return;
            case StmtKind::Proc:
                // A procedure exists from the moment its definition is run, and a later definition
                // of the same name replaces it. Calls already running hold their own pointer to
                // the old one.
                procedures[s.proc->name] = s.proc;
                return Flow::Normal;
        }
        return Flow::Normal;
    }

    LANG_OUTLINE Flow execBlock(Frame& frame, const std::vector<StmtPtr>& statements) {
        BlockGuard block(frame);
        for (const StmtPtr& s : statements) {
            Flow f = exec(frame, *s);
            // Break, continue and return end the block at once and travel up to the loop or call
            // that handles them; the guard removes the block's variables on the way out.
            if (f != Flow::Normal) return f;
        }
        return Flow::Normal;
    }

    LANG_OUTLINE void execCommandStatement(Frame& frame, const Stmt& s, Value* result) {
        Value v = runCall(frame, *s.command);
        if (result != nullptr) *result = std::move(v);
    }

    LANG_OUTLINE void execExpressionStatement(Frame& frame, const Stmt& s, Value* result) {
        Value v = eval(frame, *s.expr);
        // Assignments give no statement value (the prompt would echo them).
        if (result != nullptr && s.expr->kind != ExprKind::Assign &&
            s.expr->kind != ExprKind::Step) {
            *result = std::move(v);
        }
    }

    LANG_OUTLINE bool condition(Frame& frame, const Expr& e) { return truthy(eval(frame, e)); }

    LANG_OUTLINE void execReturn(Frame& frame, const Stmt& s) {
        frame.returnValue = s.expr ? eval(frame, *s.expr) : Value();
    }

    // Runs a loop body; true when the loop must stop, with `out` the flow to pass on.
    bool loopBody(Frame& frame, const Stmt& body, Flow& out) {
        // Continue needs no case of its own: exec has already left the body, and false sends the
        // loop on to its step or condition. Break is used up here and becomes Normal, so that an
        // outer loop is not ended too. Return is passed on, up to callProcedure when a procedure
        // is running.
        Flow f = exec(frame, body);
        if (f == Flow::Break) {
            out = Flow::Normal;
            return true;
        }
        if (f == Flow::Return) {
            out = Flow::Return;
            return true;
        }
        return false;
    }

    LANG_OUTLINE Flow execWhile(Frame& frame, const Stmt& s) {
        Flow out = Flow::Normal;
        while (condition(frame, *s.expr)) {
            if (loopBody(frame, *s.body, out)) break;
        }
        return out;
    }

    LANG_OUTLINE Flow execDoWhile(Frame& frame, const Stmt& s) {
        Flow out = Flow::Normal;
        do {
            if (loopBody(frame, *s.body, out)) break;
        } while (condition(frame, *s.expr));
        return out;
    }

    LANG_OUTLINE Flow execFor(Frame& frame, const Stmt& s) {
        // These run in the surrounding scope and not in a block of the loop's own, so a counter
        // declared here is still visible after the loop.
        for (const StmtPtr& init : s.statements) exec(frame, *init);
        Flow out = Flow::Normal;
        while (!s.expr || condition(frame, *s.expr)) {
            if (loopBody(frame, *s.body, out)) break;
            for (const ExprPtr& step : s.steps) discard(frame, *step);
        }
        return out;
    }

    LANG_OUTLINE void discard(Frame& frame, const Expr& e) { eval(frame, e); }

    LANG_OUTLINE Flow execForIn(Frame& frame, const Stmt& s) {
        const Value sequence = eval(frame, *s.expr);  // a copy: the body may change the variable
        if (s.declaresVariable) {
            // Declared once, in the surrounding scope, and after the sequence has been evaluated,
            // so the sequence may still use an outer variable of the same name. assignVariable
            // then converts each element to the declared type.
            declarationScope(frame)[s.variable] =
                std::make_shared<Value>(defaultValue(scalarType(s.variableType.base)));
        }
        Flow out = Flow::Normal;
        for (size_t i = 0, n = sequence.size(); i < n; ++i) {
            assignVariable(frame, s.variable, sequence.element(i));
            if (loopBody(frame, *s.body, out)) break;
        }
        return out;
    }

    // Reads and compound assignments take the indexes 0 to size - 1. A plain assignment passes
    // `growing` and may go up to kMaxArrayIndex, 16777216, itself. `+=` cannot grow the array,
    // since it needs a value to start from. The test for a negative index comes before the cast to
    // size_t, which would turn -1 into a huge number.
    int64_t checkedIndex(const Value& index, const std::string& what, size_t size, bool growing) {
        if (index.isArray()) raise("an array cannot be used as an index");
        const int64_t i = numeric(index).asInt();
        if (i < 0 || (!growing && static_cast<size_t>(i) >= size)) {
            raise("index " + std::to_string(i) + " out of range for " + what + " (size " +
                  std::to_string(size) + ")");
        }
        if (growing && i > kMaxArrayIndex) {
            raise("index " + std::to_string(i) + " too large for " + what);
        }
        return i;
    }

    LANG_OUTLINE void declare(Frame& frame, const Stmt& s) {
        for (const Declarator& d : s.declarators) {
            DeclaredType declared{s.type, d.array};
            const Value::Type type = valueType(declared);
            // The initialiser is evaluated before the name exists in this scope, so `int $x = $x +
            // 1;` inside a block reads the outer $x.
            Value v = d.init ? convert(eval(frame, *d.init), type) : defaultValue(type);
            if (d.size) {
                // `int $a[3]` starts with three zeros (an initialiser may give more).
                const Value n = eval(frame, *d.size);
                const int64_t count = n.isArray() ? -1 : numeric(n).asInt();
                if (count < 0 || count > kMaxArrayIndex) {
                    raise("invalid size " + n.toText() + " for '$" + d.name + "'");
                }
                if (count > 0 && static_cast<int64_t>(v.size()) < count) {
                    // Storing a default at the last index stretches the array: `int $a[3] = {7};`
                    // starts with one element, and setting index 2 makes it three. An initialiser
                    // with more elements than the size is left whole.
                    v.setElement(static_cast<size_t>(count - 1), defaultValue(elementType(type)));
                }
            }
            if (s.global) {
                auto found = globals.find(d.name);
                if (found == globals.end()) {
                    found = globals.emplace(d.name, std::make_shared<Value>(std::move(v))).first;
                } else if (d.init || found->second->type() != type) {
                    // An existing global keeps its value unless given a new one.
                    *found->second = d.init ? std::move(v) : convert(*found->second, type);
                }
                // Inside braces or a procedure, make the global visible here too.
                if (!frame.blocks.empty()) frame.blocks.back()[d.name] = found->second;
            } else {
                declarationScope(frame)[d.name] = std::make_shared<Value>(std::move(v));
            }
        }
    }

    // ---- assignment

    Value assignVariable(Frame& frame, const std::string& name, const Value& v) {
        // An existing variable keeps its type, and the value is converted to it: an int variable
        // given 2.7 stores an integer. What was stored is returned, so `$b = $a = 2.7` passes the
        // converted value on.
        Value* target = lookup(frame, name);
        if (target == nullptr) return declareImplicit(frame, name, v);
        *target = convert(v, target->type());
        return *target;
    }

    LANG_OUTLINE Value assign(Frame& frame, const Expr& target, Op op, const Value& rhs) {
        if (target.kind == ExprKind::Variable) {
            Value v = rhs;
            if (op != Op::Set) v = applyCompound(op, variable(frame, target.name), rhs);
            return assignVariable(frame, target.name, v);
        }
        // $name[index]
        const std::string& name = target.operands[0]->name;
        // Evaluated before the array is looked up, because the index expression may itself assign
        // or create that variable.
        const Value index = eval(frame, *target.operands[1]);
        Value* array = lookup(frame, name);
        if (array == nullptr) {
            if (op != Op::Set) raise("undefined variable '$" + name + "'");
            if (rhs.isArray()) raise("cannot store an array in an element of '$" + name + "'");
            // Assigning to an element of an unknown variable creates an array of the value's type:
            // `$n[2] = 1.5` makes an empty float array, and setElement below stretches it.
            array = &declareImplicit(frame, name, defaultValue(arrayOf(rhs.type())));
        }
        if (!array->isArray()) raise("'$" + name + "' is not an array");
        const std::string what = "'$" + name + "'";
        size_t i = static_cast<size_t>(checkedIndex(index, what, array->size(), op == Op::Set));
        Value v = rhs;
        if (op != Op::Set) v = applyCompound(op, array->element(i), rhs);
        if (v.isArray()) raise("cannot store an array in an element of '$" + name + "'");
        array->setElement(i, v);
        return array->element(i);
    }

    Value applyCompound(Op op, const Value& current, const Value& rhs) {
        switch (op) {
            case Op::AddSet:
                return arithmetic(Op::Add, current, rhs);
            case Op::SubSet:
                return arithmetic(Op::Sub, current, rhs);
            case Op::MulSet:
                return arithmetic(Op::Mul, current, rhs);
            case Op::DivSet:
                return arithmetic(Op::Div, current, rhs);
            default:
                return rhs;
        }
    }

    // ---- expressions

    Value eval(Frame& frame, const Expr& e) {
        // eval has its own stack check because a deeply nested expression recurses here without
        // passing through exec.
        if (stackNearlyExhausted()) nestingTooDeep();
        switch (e.kind) {
            case ExprKind::Literal:
                return e.literal;
            case ExprKind::Variable:
                return variable(frame, e.name);
            case ExprKind::Index:
                return evalIndex(frame, e);
            case ExprKind::ArrayLiteral:
                return evalArrayLiteral(frame, e);
            case ExprKind::Call:
                return evalCall(frame, e);
            case ExprKind::Backquote:
                return runCall(frame, *e.command);
            case ExprKind::Catch:
                return evalCatch(frame, e);
            case ExprKind::Unary:
                return evalUnary(frame, e);
            case ExprKind::Binary:
                return evalBinary(frame, e);
            case ExprKind::And:
                return Value::fromInt(
                    condition(frame, *e.operands[0]) && condition(frame, *e.operands[1]) ? 1 : 0);
            case ExprKind::Or:
                return Value::fromInt(
                    condition(frame, *e.operands[0]) || condition(frame, *e.operands[1]) ? 1 : 0);
            case ExprKind::Conditional:
                return condition(frame, *e.operands[0]) ? eval(frame, *e.operands[1])
                                                        : eval(frame, *e.operands[2]);
            case ExprKind::Assign:
                return evalAssign(frame, e);
            case ExprKind::Step:
                return evalStep(frame, e);
        }
        return Value();
    }

    LANG_OUTLINE Value evalUnary(Frame& frame, const Expr& e) {
        const Value v = eval(frame, *e.operands[0]);
        if (e.op == Op::Not) return Value::fromInt(truthy(v) ? 0 : 1);
        // Negation is 0 - v. The Int 0 leaves the precision mark to the operand, and numeric gives
        // a string its number first, so the negation of "5" is -5. An array is passed on unchanged
        // for arithmetic to refuse.
        return arithmetic(Op::Sub, Value::fromInt(0), v.isArray() ? v : numeric(v));
    }

    LANG_OUTLINE Value evalBinary(Frame& frame, const Expr& e) {
        const Value a = eval(frame, *e.operands[0]);
        const Value b = eval(frame, *e.operands[1]);
        switch (e.op) {
            case Op::Add:
            case Op::Sub:
            case Op::Mul:
            case Op::Div:
            case Op::Mod:
                return arithmetic(e.op, a, b);
            default:
                return compare(e.op, a, b);
        }
    }

    LANG_OUTLINE Value evalAssign(Frame& frame, const Expr& e) {
        const Value rhs = eval(frame, *e.operands[1]);
        return assign(frame, *e.operands[0], e.op, rhs);
    }

    LANG_OUTLINE Value evalStep(Frame& frame, const Expr& e) {
        const Value old = eval(frame, *e.operands[0]);
        if (old.isArray()) raise("cannot increment an array");
        const bool up = e.op == Op::PreInc || e.op == Op::PostInc;
        // Steps go through compound assignment, so the variable must exist and keeps its type.
        // `stored` is the value after conversion, which the prefix forms give; the postfix forms
        // give the one read before.
        const Value stored =
            assign(frame, *e.operands[0], up ? Op::AddSet : Op::SubSet, Value::fromInt(1));
        return (e.op == Op::PostInc || e.op == Op::PostDec) ? old : stored;
    }

    LANG_OUTLINE Value evalIndex(Frame& frame, const Expr& e) {
        const Value base = eval(frame, *e.operands[0]);
        const Value index = eval(frame, *e.operands[1]);
        const std::string what = e.operands[0]->kind == ExprKind::Variable
                                     ? "'$" + e.operands[0]->name + "'"
                                     : "the value";
        if (!base.isArray()) raise(what + " is not an array");
        return base.element(static_cast<size_t>(checkedIndex(index, what, base.size(), false)));
    }

    LANG_OUTLINE Value evalArrayLiteral(Frame& frame, const Expr& e) {
        std::vector<Value> items;
        bool anyString = false;
        bool anyFloat = false;
        bool allSingle = true;
        for (const ExprPtr& op : e.operands) {
            Value v = eval(frame, *op);
            if (v.isArray() || v.isNone()) raise("array elements must be numbers or strings");
            anyString = anyString || v.type() == Value::Type::String;
            if (v.type() == Value::Type::Float) {
                anyFloat = true;
                allSingle = allSingle && v.isSinglePrecision();
            }
            items.push_back(std::move(v));
        }
        // One string turns the whole array into strings; otherwise one float makes it floats, and
        // without either it stays integers. {1, 2.5} gives floats and {1, 2.5, "a"} gives strings.
        // An empty literal has neither and becomes an integer array.
        if (anyString) {
            std::vector<std::string> out;
            out.reserve(items.size());
            for (const Value& v : items) out.push_back(v.toText());
            return Value::fromStringArray(std::move(out));
        }
        if (anyFloat) {
            std::vector<double> out;
            out.reserve(items.size());
            for (const Value& v : items) out.push_back(v.asFloat());
            return Value::fromFloatArray(std::move(out), allSingle);
        }
        std::vector<int64_t> out;
        out.reserve(items.size());
        for (const Value& v : items) out.push_back(v.asInt());
        return Value::fromIntArray(std::move(out));
    }

    LANG_OUTLINE Value evalCatch(Frame& frame, const Expr& e) {
        CounterGuard<int> quiet(catchDepth);
        try {
            if (e.command) {
                // The value of the content is dropped: catch gives 1 for a failure and 0 for
                // success. What the content did before it failed is not undone.
                runCall(frame, *e.command);
            } else {
                eval(frame, *e.operands[0]);
            }
        } catch (const ScriptError& failure) {
            if (failure.interrupt) throw;  // a stop the user asked for ends the script
            return Value::fromInt(1);
        } catch (const std::exception&) {
            return Value::fromInt(1);
        }
        return Value::fromInt(0);
    }

    // ---- calls

    LANG_OUTLINE Value runCall(Frame& frame, const CommandCall& call) {
        std::vector<Word> words;
        words.reserve(call.words.size());
        for (const WordNode& w : call.words) {
            if (w.expr) {
                // A word that came from an expression is passed with the flag mark off, even if
                // its text starts with '-'; a literal word keeps the mark that the parser gave it.
                words.push_back(Word{eval(frame, *w.expr), false});
            } else {
                words.push_back(Word{w.literal, w.isFlag});
            }
        }
        return invoke(frame, call.name, words);
    }

    LANG_OUTLINE Value evalCall(Frame& frame, const Expr& e) {
        std::vector<Word> words;
        words.reserve(e.operands.size());
        for (const ExprPtr& arg : e.operands) words.push_back(Word{eval(frame, *arg), false});
        return invoke(frame, e.name, words);
    }

    LANG_OUTLINE Value invoke(Frame& frame, const std::string& name,
                              const std::vector<Word>& words) {
        // The order decides who owns a name: built-ins, then procedures, then host commands. A
        // procedure hides a host command of the same name, and a built-in hides both.
        if (isBuiltin(name)) return builtin(frame, name, words);
        auto proc = procedures.find(name);
        if (proc != procedures.end()) {
            std::shared_ptr<const ProcDef> def = proc->second;  // survives redefinition
            std::vector<Value> args;
            args.reserve(words.size());
            for (const Word& w : words) args.push_back(w.value);
            return callProcedure(*def, args);
        }
        if (host.hasCommand(name)) return runHostCommand(name, words);
        unknownName(name);
    }

    [[noreturn]] LANG_OUTLINE static void unknownName(const std::string& name) {
        raise("unknown command or procedure '" + name + "'");
    }

    [[noreturn]] LANG_OUTLINE static void argumentCountError(const ProcDef& def, size_t given) {
        raise("procedure '" + def.name + "' takes " + std::to_string(def.params.size()) +
              (def.params.size() == 1 ? " argument" : " arguments") + ", got " +
              std::to_string(given));
    }

    [[noreturn]] LANG_OUTLINE static void callDepthExceeded() {
        raise("procedure call depth exceeded");
    }

    LANG_OUTLINE Value runHostCommand(const std::string& name, const std::vector<Word>& words) {
        CommandOutcome outcome;
        try {
            outcome = host.runCommand(name, words);
        } catch (const std::exception& e) {
            raise("command '" + name + "' failed: " + e.what());
        } catch (...) {
            raise("command '" + name + "' failed");
        }
        if (!outcome.ok) {
            std::string message =
                outcome.error.empty() ? "command '" + name + "' failed" : outcome.error;
            // A command that stopped because the user asked ends the script.
            if (interruptRequested()) interrupted(std::move(message));
            raise(std::move(message));
        }
        return outcome.result;
    }

    LANG_OUTLINE Value callProcedure(const ProcDef& def, const std::vector<Value>& args) {
        // Count and depth are checked before the frame is made. The new frame has one block, for
        // the parameters, so the caller's locals are out of reach and lookup goes on from there to
        // the globals.
        if (args.size() != def.params.size()) argumentCountError(def, args.size());
        if (callDepth >= kMaxCallDepth) callDepthExceeded();
        CounterGuard<int> depth(callDepth);
        Frame frame;
        frame.source = def.source;
        frame.isProcedure = true;
        frame.blocks.emplace_back();
        bindParameters(frame, def, args);
        for (const StmtPtr& s : def.body) {
            if (exec(frame, *s) == Flow::Return) break;
        }
        // A procedure that ends without return leaves an empty value here, and with a declared
        // type convert turns it into that type's default. Without a declared type the value goes
        // back as it is.
        if (def.hasReturnType) return convert(frame.returnValue, valueType(def.returnType));
        return std::move(frame.returnValue);
    }

    LANG_OUTLINE static void bindParameters(Frame& frame, const ProcDef& def,
                                            const std::vector<Value>& args) {
        for (size_t i = 0; i < args.size(); ++i) {
            // Needs as many arguments as parameters, which callProcedure has checked. convert
            // gives each argument its declared type, so an int parameter holds an integer even
            // when a string was passed.
            frame.blocks.front()[def.params[i].name] =
                std::make_shared<Value>(convert(args[i], valueType(def.params[i].type)));
        }
    }

    static void expectOne(const std::string& name, const std::vector<Word>& words) {
        if (words.size() != 1) {
            raise(name + " takes 1 argument, got " + std::to_string(words.size()));
        }
    }

    LANG_OUTLINE Value builtin(Frame& frame, const std::string& name,
                               const std::vector<Word>& words) {
        if (name == "print") {
            expectOne(name, words);
            // The line is built first and written by length, so a zero byte in the text does not
            // cut it short. The flush sends it out before later messages go to stderr.
            std::string line = words[0].value.toText() + "\n";
            std::fwrite(line.data(), 1, line.size(), stdout);
            std::fflush(stdout);
            return Value();
        }
        if (name == "size") {
            expectOne(name, words);
            const Value& v = words[0].value;
            if (v.type() == Value::Type::String) {
                // Counts bytes and not characters: a letter that takes two bytes in UTF-8 counts
                // as 2.
                return Value::fromInt(static_cast<int64_t>(v.asString().size()));
            }
            return Value::fromInt(static_cast<int64_t>(v.size()));
        }
        if (name == "exists") {
            expectOne(name, words);
            const std::string what = words[0].value.asString();
            bool found = isBuiltin(what) || procedures.count(what) > 0 || host.hasCommand(what);
            return Value::fromInt(found ? 1 : 0);
        }
        if (name == "source") {
            expectOne(name, words);
            // The folder comes from frame.source, which in a procedure is the text that defined
            // it. The value of the sourced text is dropped.
            sourceFile(words[0].value.asString(), directoryOf(*frame.source));
            return Value();
        }
        // catch written as a command: `catch name words...` is not supported;
        // catch takes its content in parentheses, which the parser handles.
        raise("catch needs its content in parentheses: catch(...)");
    }
};

Interpreter::Interpreter(CommandHost& host) : m_impl(std::make_unique<Impl>(host)) {}

Interpreter::~Interpreter() = default;

ExecResult Interpreter::execute(const std::string& text, const std::string& source, int firstLine) {
    // A stop asked for before a text starts at the top level is not for it.
    if (m_impl->scriptDepth == 0) clearInterrupt();
    return m_impl->guarded([&] { return m_impl->runText(text, source, firstLine); });
}

ExecResult Interpreter::executeFile(const std::string& path) {
    if (m_impl->scriptDepth == 0) clearInterrupt();
    return m_impl->guarded([&] {
        std::string text, why;
        bool missing = false;
        if (!m_impl->tryRead(path, text, why, missing)) raise("cannot read '" + path + "': " + why);
        return m_impl->runText(text, path, 1);
    });
}

void Interpreter::setFileCheck(FileCheck check) {
    m_impl->fileCheck = std::move(check);
}

bool Interpreter::procedureExists(const std::string& name) const {
    return m_impl->procedures.count(name) > 0;
}

void Interpreter::reset() {
    // Forgets what scripts have defined, but keeps the file check and the error reporting setting.
    m_impl->procedures.clear();
    m_impl->globals.clear();
}

bool Interpreter::reportsErrors() const {
    return m_impl->reportErrors;
}

void Interpreter::setReportErrors(bool report) {
    m_impl->reportErrors = report;
}

bool Interpreter::parses(const std::string& text) {
    Program program;
    SyntaxError error;
    // The program is thrown away after parsing and nothing is run, so an unknown command or
    // variable does not make this false.
    return parse(text, std::make_shared<const std::string>("<check>"), 1, program, error);
}

bool Interpreter::isComplete(const std::string& text) {
    Program program;
    SyntaxError error;
    if (parse(text, std::make_shared<const std::string>("<prompt>"), 1, program, error)) {
        return true;
    }
    // An error at the end of the text means that more input could still complete it, as with an
    // open brace in `if ($a) {`. An error elsewhere counts as complete, since further lines would
    // not mend it and the caller can run the text to get the message.
    return !error.atEnd;
}

}  // namespace zinnor::lang

// ZPxCommand: the base of plug-in commands; results and messages go to the running command.
#include "HostState.h"
#include "api/Support.h"

#include <OpenZinnor/ZGlobal.h>
#include <OpenZinnor/ZPxCommand.h>

using namespace zinnor;
using namespace zinnor::api;

namespace {

// Gives plug-in commands a way to answer the command being run, through that command's frame. The
// setters turn a plug-in value into a script value and replace the frame's result; the append
// calls read the old result, build a longer array and store it again. Nothing is kept in the
// command object but its command string, so a result set while no command is current is dropped
// without an error. Messages go on to ZGlobal, and errors are also recorded in the frame.
CommandFrame* frame() {
    return hostState().dispatcher.current();
}

// Adds one value to the result, which becomes an array even after a first append to an empty
// result. The array type follows the old result and the new value together, so appending 3 to the
// single int 2 gives the int array [2, 3].
void appendValue(const lang::Value& v) {
    CommandFrame* f = frame();
    if (!f) return;
    lang::Value& r = f->result;
    using T = lang::Value::Type;
    if (v.type() == T::String) {
        std::vector<std::string> s =
            r.type() == T::StringArray ? r.strings() : std::vector<std::string>();
        // A single string already set becomes the first element: "a" followed by an append of "b"
        // gives ["a", "b"].
        if (r.type() == T::String) s.push_back(r.asString());
        s.push_back(v.asString());
        r = lang::Value::fromStringArray(s);
    } else if (v.type() == T::Int &&
               (r.type() == T::IntArray || r.type() == T::Int || r.isNone())) {
        std::vector<int64_t> s = r.type() == T::IntArray ? r.ints() : std::vector<int64_t>();
        if (r.type() == T::Int) s.push_back(r.asInt());
        s.push_back(v.asInt());
        r = lang::Value::fromIntArray(s);
    } else {
        // Reached when ints cannot hold the outcome. Earlier ints are widened so nothing numeric
        // is lost: [1, 2] followed by 0.5 becomes [1.0, 2.0, 0.5], and an int appended to a float
        // array is stored as a float.
        std::vector<double> s;
        if (r.type() == T::FloatArray)
            s = r.floats();
        else if (r.type() == T::IntArray)
            for (int64_t i : r.ints()) s.push_back(static_cast<double>(i));
        else if (r.isNumber())
            s.push_back(r.asFloat());
        s.push_back(v.asFloat());
        r = lang::Value::fromFloatArray(s);
    }
}

void setValue(lang::Value v) {
    if (CommandFrame* f = frame()) f->result = std::move(v);
}

}  // namespace

ZPxCommand::ZPxCommand() = default;
ZPxCommand::~ZPxCommand() = default;
// The defaults describe a command that fails when run and has no undo. A subclass that reports
// isUndoable() as true must override undoIt and redoIt too, since these two return a failure.
ZStatus ZPxCommand::doIt(const ZArgList&) {
    return ZStatus(ZS::kFailure, "the command does nothing");
}
ZStatus ZPxCommand::undoIt() {
    return ZStatus(ZS::kFailure, "the command cannot be undone");
}
ZStatus ZPxCommand::redoIt() {
    return ZStatus(ZS::kFailure, "the command cannot be redone");
}
bool ZPxCommand::isUndoable() const {
    return false;
}

void ZPxCommand::clearResult() {
    setValue(lang::Value());
}
void ZPxCommand::setResult(bool value) {
    // Flags are stored as the ints 1 and 0.
    setValue(lang::Value::fromInt(value ? 1 : 0));
}
void ZPxCommand::setResult(int value) {
    setValue(lang::Value::fromInt(value));
}
void ZPxCommand::setResult(double value) {
    setValue(lang::Value::fromFloat(value));
}
void ZPxCommand::setResult(const ZString& value) {
    setValue(lang::Value::fromString(value.str()));
}
void ZPxCommand::setResult(const ZIntArray& value) {
    std::vector<int64_t> v;
    for (int i : value) v.push_back(i);
    setValue(lang::Value::fromIntArray(v));
}
void ZPxCommand::setResult(const ZDoubleArray& value) {
    setValue(lang::Value::fromFloatArray(std::vector<double>(value.begin(), value.end())));
}
void ZPxCommand::setResult(const ZStringArray& value) {
    std::vector<std::string> v;
    for (const ZString& s : value) v.push_back(s.str());
    setValue(lang::Value::fromStringArray(v));
}
void ZPxCommand::appendToResult(int value) {
    appendValue(lang::Value::fromInt(value));
}
void ZPxCommand::appendToResult(double value) {
    appendValue(lang::Value::fromFloat(value));
}
void ZPxCommand::appendToResult(const ZString& value) {
    appendValue(lang::Value::fromString(value.str()));
}

void ZPxCommand::displayError(const ZString& text) {
    // The frame check matters because plug-in code may report an error with no command running;
    // the text is then still displayed.
    if (CommandFrame* f = frame()) f->errors.push_back(text.str());
    ZGlobal::displayError(text);
}
void ZPxCommand::displayWarning(const ZString& text) {
    ZGlobal::displayWarning(text);
}
void ZPxCommand::displayInfo(const ZString& text) {
    ZGlobal::displayInfo(text);
}

void ZPxCommand::setCommandString(const ZString& name) {
    m_commandString = name;
}

ZString ZPxCommand::commandString() const {
    return m_commandString;
}

// ZPxCommand, ZArgList and the other proxy base classes.
#include "HostState.h"
#include "base/Diagnostics.h"
#include "base/Number.h"

#include <OpenZinnor/ZArgList.h>
#include <OpenZinnor/ZEvent.h>
#include <OpenZinnor/ZGlobal.h>
#include <OpenZinnor/ZPxCommand.h>
#include <OpenZinnor/ZPxContext.h>
#include <OpenZinnor/ZPxContextCommand.h>
#include <OpenZinnor/ZPxData.h>
#include <OpenZinnor/ZPxIkSolver.h>
#include <OpenZinnor/ZPxToolCommand.h>

#include <cmath>

using namespace zinnor;

namespace {

void setStatus(ZStatus* out, const ZStatus& s) {
    if (out) *out = s;
}

CommandFrame* frame() {
    return hostState().dispatcher.current();
}

void appendValue(lang::Value v) {
    CommandFrame* f = frame();
    if (!f) return;
    lang::Value& r = f->result;
    using T = lang::Value::Type;
    if (v.type() == T::String) {
        std::vector<std::string> s =
            r.type() == T::StringArray ? r.strings() : std::vector<std::string>();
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

// --- ZPxCommand -------------------------------------------------------------------

ZPxCommand::ZPxCommand() = default;
ZPxCommand::~ZPxCommand() = default;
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
    if (CommandFrame* f = frame()) f->errors.push_back(text.str());
    ZGlobal::displayError(text);
}
void ZPxCommand::displayWarning(const ZString& text) {
    ZGlobal::displayWarning(text);
}
void ZPxCommand::displayInfo(const ZString& text) {
    ZGlobal::displayInfo(text);
}

// --- ZArgList ---------------------------------------------------------------------

ZArgList::ZArgList() = default;

void ZArgList::addArg(const std::string& text, bool isFlag, bool isNumber) {
    m_args.push_back({text, isFlag, isNumber});
}

unsigned ZArgList::length() const {
    return static_cast<unsigned>(m_args.size());
}

namespace {

ZStatus badIndex(unsigned i) {
    return ZStatus(ZS::kInvalidParameter, "argument " + std::to_string(i) + " does not exist");
}

// An argument as a number. A number word that is not finite arrives as its
// printed form ("inf", "-inf", "nan"), which reads back; as text those are not
// numbers.
bool parseDouble(const std::string& t, bool isNumber, double& out) {
    if (parseNumber(t, out)) return true;
    if (!isNumber) return false;
    if (t == "inf" || t == "-inf") {
        out = t[0] == '-' ? -HUGE_VAL : HUGE_VAL;
        return true;
    }
    if (t == "nan") {
        out = std::nan("");
        return true;
    }
    return false;
}

}  // namespace

int ZArgList::asInt(unsigned index, ZStatus* status) const {
    if (index >= m_args.size()) {
        setStatus(status, badIndex(index));
        return 0;
    }
    double d;
    if (!parseDouble(m_args[index].text, m_args[index].isNumber, d) || std::isnan(d)) {
        setStatus(status,
                  ZStatus(ZS::kInvalidParameter, "argument " + std::to_string(index) + " ('" +
                                                     m_args[index].text + "') is not an integer"));
        return 0;
    }
    if (d >= 2147483647.0) d = 2147483647.0;
    if (d <= -2147483648.0) d = -2147483648.0;
    setStatus(status, ZS::kSuccess);
    return static_cast<int>(d);
}

double ZArgList::asDouble(unsigned index, ZStatus* status) const {
    if (index >= m_args.size()) {
        setStatus(status, badIndex(index));
        return 0.0;
    }
    double d;
    if (!parseDouble(m_args[index].text, m_args[index].isNumber, d)) {
        setStatus(status,
                  ZStatus(ZS::kInvalidParameter, "argument " + std::to_string(index) + " ('" +
                                                     m_args[index].text + "') is not a number"));
        return 0.0;
    }
    setStatus(status, ZS::kSuccess);
    return d;
}

bool ZArgList::asBool(unsigned index, ZStatus* status) const {
    if (index >= m_args.size()) {
        setStatus(status, badIndex(index));
        return false;
    }
    const std::string& t = m_args[index].text;
    if (t == "true" || t == "on" || t == "yes") {
        setStatus(status, ZS::kSuccess);
        return true;
    }
    if (t == "false" || t == "off" || t == "no") {
        setStatus(status, ZS::kSuccess);
        return false;
    }
    double d;
    if (!parseDouble(t, m_args[index].isNumber, d)) {
        setStatus(status, ZStatus(ZS::kInvalidParameter,
                                  "argument " + std::to_string(index) + " is not a boolean"));
        return false;
    }
    setStatus(status, ZS::kSuccess);
    return d != 0.0;
}

ZString ZArgList::asString(unsigned index, ZStatus* status) const {
    if (index >= m_args.size()) {
        setStatus(status, badIndex(index));
        return ZString();
    }
    setStatus(status, ZS::kSuccess);
    return ZString(m_args[index].text);
}

ZVector ZArgList::asVector(unsigned& index, unsigned count, ZStatus* status) const {
    ZVector v;
    setStatus(status, ZS::kSuccess);
    for (unsigned i = 0; i < count && i < 3; ++i) {
        ZStatus s;
        v[i] = asDouble(index, &s);
        if (!s) {
            setStatus(status, s);
            return ZVector();
        }
        ++index;
    }
    return v;
}

ZPoint ZArgList::asPoint(unsigned& index, unsigned count, ZStatus* status) const {
    ZVector v = asVector(index, count, status);
    return ZPoint(v.x, v.y, v.z);
}

unsigned ZArgList::flagIndex(const char* shortFlag, const char* longFlag) const {
    for (unsigned i = 0; i < m_args.size(); ++i) {
        const std::string& t = m_args[i].text;
        if (t.size() < 2 || t[0] != '-') continue;
        if ((shortFlag && t.compare(1, std::string::npos,
                                    shortFlag[0] == '-' ? shortFlag + 1 : shortFlag) == 0) ||
            (longFlag &&
             t.compare(1, std::string::npos, longFlag[0] == '-' ? longFlag + 1 : longFlag) == 0))
            return i;
    }
    return kInvalidArgIndex;
}

bool ZArgList::isFlag(unsigned index) const {
    return index < m_args.size() && m_args[index].isFlag;
}

// --- the other proxy bases --------------------------------------------------------

ZPxToolCommand::ZPxToolCommand() = default;
ZPxToolCommand::~ZPxToolCommand() = default;
ZString ZPxToolCommand::commandString() const {
    return ZString();
}
ZStatus ZPxToolCommand::finish() {
    return ZStatus(ZS::kNotImplemented, "tool commands are not available yet");
}

ZPxData::ZPxData() = default;
ZPxData::~ZPxData() = default;
ZStatus ZPxData::readText(const ZArgList&, unsigned&) {
    return ZStatus(ZS::kNotImplemented, "no text form");
}
ZStatus ZPxData::readBytes(std::istream&, unsigned) {
    return ZStatus(ZS::kNotImplemented, "no binary form");
}
ZStatus ZPxData::writeText(std::ostream&) {
    return ZStatus(ZS::kNotImplemented, "no text form");
}
ZStatus ZPxData::writeBytes(std::ostream&) {
    return ZStatus(ZS::kNotImplemented, "no binary form");
}

ZPxIkSolver::ZPxIkSolver() = default;
ZPxIkSolver::~ZPxIkSolver() = default;
ZStatus ZPxIkSolver::doSolve() {
    return ZStatus(ZS::kFailure, "the solver does nothing");
}
ZString ZPxIkSolver::solverTypeName() const {
    return ZString();
}

ZPxContext::ZPxContext() = default;
ZPxContext::~ZPxContext() = default;
void ZPxContext::toolOnSetup(ZEvent&) {}
void ZPxContext::toolOffCleanup() {}
ZStatus ZPxContext::doPress(ZEvent&) {
    return ZS::kSuccess;
}
ZStatus ZPxContext::doDrag(ZEvent&) {
    return ZS::kSuccess;
}
ZStatus ZPxContext::doHold(ZEvent&) {
    return ZS::kSuccess;
}
ZStatus ZPxContext::doRelease(ZEvent&) {
    return ZS::kSuccess;
}
void ZPxContext::completeAction() {}
void ZPxContext::deleteAction() {}
void ZPxContext::abortAction() {}

ZPxContextCommand::ZPxContextCommand() = default;
ZPxContextCommand::~ZPxContextCommand() = default;

ZEvent::ZEvent() : m_x(0), m_y(0), m_button(kLeftMouse), m_modifiers(kNoModifier) {}
ZEvent::ZEvent(short x, short y, int button, int modifiers)
    : m_x(x), m_y(y), m_button(button), m_modifiers(modifiers) {}
ZStatus ZEvent::getPosition(short& x, short& y) const {
    x = m_x;
    y = m_y;
    return ZS::kSuccess;
}
ZStatus ZEvent::setPosition(short x, short y) {
    m_x = x;
    m_y = y;
    return ZS::kSuccess;
}
bool ZEvent::isModifierShift() const {
    return (m_modifiers & kShiftKey) != 0;
}
bool ZEvent::isModifierControl() const {
    return (m_modifiers & kControlKey) != 0;
}
bool ZEvent::isModifierNone() const {
    return m_modifiers == kNoModifier;
}

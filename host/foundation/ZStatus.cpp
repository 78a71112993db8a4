// ZStatus: status codes, their generic messages and printing.

#include <Foundation/ZStatus.h>

#include <cstdio>
#include <ostream>
#include <utility>

namespace {

// The text for a code whose status carries no message of its own.
const char* genericMessage(ZS::StatusCode code) {
    // There is no default case, so a code that matches none leaves the switch and still gets a
    // text, never null.
    switch (code) {
        case ZS::kSuccess:
            return "success";
        case ZS::kFailure:
            return "failure";
        case ZS::kInsufficientMemory:
            return "insufficient memory";
        case ZS::kInvalidParameter:
            return "invalid parameter";
        case ZS::kLicenseFailure:
            return "licence failure";
        case ZS::kUnknownParameter:
            return "unknown parameter";
        case ZS::kNotImplemented:
            return "not implemented";
        case ZS::kNotFound:
            return "not found";
        case ZS::kEndOfFile:
            return "end of file";
    }
    // A value cast from an integer outside the list.
    return "unknown status";
}

}  // namespace

ZStatus::ZStatus(ZS::StatusCode code, const ZString& message)
    : m_code(code), m_message(message.str()) {}

ZStatus::ZStatus(const ZStatus& other) = default;

ZStatus& ZStatus::operator=(const ZStatus& other) = default;

// The status's own message wins over the code's text: kNotFound with an empty message gives "not
// found", with "no node" just "no node".
ZString ZStatus::errorString() const {
    if (!m_message.empty()) return ZString(m_message);
    return ZString(genericMessage(m_code));
}

// The line is built whole and written in one call, by size, so a NUL byte inside the message does
// not cut it short. An empty prefix still leaves the ": ".
void ZStatus::perror(const ZString& prefix) const {
    std::string line = prefix.str();
    line += ": ";
    line += errorString().str();
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
}

// The message must go too, or errorString() would return the old failure text for a success.
void ZStatus::clear() {
    m_code = ZS::kSuccess;
    m_message.clear();
}

void ZStatus::set(ZS::StatusCode code, const ZString& message) {
    m_code = code;
    m_message = message.str();
}

std::ostream& operator<<(std::ostream& out, const ZStatus& status) {
    // The named copy keeps alive the buffer that asChar() points into; write() ignores the
    // stream's field width.
    const ZString text = status.errorString();
    return out.write(text.asChar(), static_cast<std::streamsize>(text.length()));
}

// ZStatus: the result of every host call and of every plug-in entry point.
#pragma once

#include <Foundation/ZApi.h>
#include <Foundation/ZString.h>

#include <iosfwd>
#include <string>
#include <utility>

/// Status codes. The numeric values are part of the API and never change.
namespace ZS {
enum StatusCode {
    kSuccess = 0,  ///< the call did what was asked
    kFailure = 1,  ///< the call failed; the status carries the host's message
    kInsufficientMemory = 2,
    kInvalidParameter =
        3,  ///< an argument is not valid for the call (for example no transform above a path)
    kLicenseFailure = 4,
    kUnknownParameter = 5,  ///< the plug or parameter is not one the callee handles (compute's
                            ///< answer for other plugs)
    kNotImplemented = 6,
    kNotFound = 7,
    kEndOfFile = 8
};
}  // namespace ZS

/// A status code with the host's message for a failure.
///
/// Host calls return a ZStatus or fill one passed as an optional out-argument;
/// plug-in entry points and `compute` return one. A status converts to `true`
/// exactly when it is success. The message is set at the point of failure
/// ("attribute 'uBias' added twice to type 'CheckerNode'"); `perror` prints it.
class ZAPI ZStatus {
  public:
    // The common cases (success, a bare code, moves) are inline: statuses are
    // returned on every call, including per shading sample.
    ZStatus() : m_code(ZS::kSuccess) {}
    ZStatus(ZS::StatusCode code) : m_code(code) {}  // NOLINT: compute returns ZS codes directly
    ZStatus(ZS::StatusCode code, const ZString& message);
    ZStatus(const ZStatus& other);
    /// A moved-from status is success with no message.
    ZStatus(ZStatus&& other) noexcept
        : m_code(other.m_code), m_message(std::move(other.m_message)) {
        other.m_code = ZS::kSuccess;
        other.m_message.clear();
    }
    ~ZStatus() = default;
    ZStatus& operator=(const ZStatus& other);
    ZStatus& operator=(ZStatus&& other) noexcept {
        if (this != &other) {
            m_code = other.m_code;
            m_message = std::move(other.m_message);
            other.m_code = ZS::kSuccess;
            other.m_message.clear();
        }
        return *this;
    }

    /// True for success.
    explicit operator bool() const { return m_code == ZS::kSuccess; }
    /// True for any code but success.
    bool error() const { return m_code != ZS::kSuccess; }
    bool operator==(ZS::StatusCode code) const { return m_code == code; }
    bool operator!=(ZS::StatusCode code) const { return m_code != code; }
    bool operator==(const ZStatus& other) const { return m_code == other.m_code; }
    bool operator!=(const ZStatus& other) const { return m_code != other.m_code; }

    ZS::StatusCode statusCode() const { return m_code; }
    /// The host's message: the text set at the point of failure, or a generic text for the code.
    ZString errorString() const;

    /// Writes "prefix: message" and a newline to standard error.
    void perror(const ZString& prefix) const;
    /// Resets the status to success and forgets the message.
    void clear();

    /// Sets code and message (used by the host and by plug-ins that build their own statuses).
    void set(ZS::StatusCode code, const ZString& message = ZString());

  private:
    ZS::StatusCode m_code;
    std::string m_message;
};

/// Writes the status's message (or "success").
ZAPI std::ostream& operator<<(std::ostream& out, const ZStatus& status);

// ZStatus: the result of every host call and of every plug-in entry point.
#pragma once

#include <Foundation/ZApi.h>
#include <Foundation/ZString.h>

#include <iosfwd>
#include <string>
#include <utility>

/// Status codes. The numeric values are part of the API and never change; a
/// plug-in may compare against them, store them and print them as numbers.
///
/// Each code has a generic text, which is what ZStatus::errorString gives for a
/// status that carries no message of its own; it is listed with each code below.
namespace ZS {
enum StatusCode {
    /// The call did what was asked. Generic text: "success".
    kSuccess = 0,
    /// The call failed: a taken name, a refused operation, a state in which the
    /// call is not possible. The status carries the host's message, set where
    /// the failure happened ("attribute 'uBias' added twice to type
    /// 'CheckerNode'"). Generic text: "failure".
    kFailure = 1,
    /// Memory ran out. The host never sets this code; plug-ins may return it.
    /// Generic text: "insufficient memory".
    kInsufficientMemory = 2,
    /// An argument is not valid for the call: an object of the wrong kind, an
    /// attribute that is not on the node, an index out of range, a value that
    /// does not convert, a path without a transform above it. The status carries
    /// a message naming the argument. Generic text: "invalid parameter".
    kInvalidParameter = 3,
    /// Reserved; the host never sets it. Generic text: "licence failure".
    kLicenseFailure = 4,
    /// The plug or parameter is not one the callee handles. It is what
    /// ZPxNode::compute returns for a plug the node does not compute (the base
    /// class returns it for every plug); the host then keeps the stored value and
    /// leaves the plug dirty. Generic text: "unknown parameter".
    kUnknownParameter = 5,
    /// The operation exists in the API but is not provided: a ZPxData value
    /// without a text or binary form, a tool command's `finish` in this version
    /// of the host. Generic text: "not implemented".
    kNotImplemented = 6,
    /// Something looked up does not exist. Reserved for plug-ins; the host reports
    /// a failed look-up as kInvalidParameter or kFailure instead. Generic text:
    /// "not found".
    kNotFound = 7,
    /// A read ran past the end of its data. Reserved for plug-ins reading their own
    /// streams (ZPxData::readBytes); the host never sets it. Generic text:
    /// "end of file".
    kEndOfFile = 8
};
}  // namespace ZS

/// A status code with the host's message for a failure.
///
/// Host calls return a ZStatus, or fill one passed as the optional
/// `ZStatus* status` out-argument: when the pointer is not null the call writes
/// its outcome there, success included, so a status passed in never keeps an
/// earlier failure. Plug-in entry points (`initializePlugin`, `uninitializePlugin`),
/// `compute`, `doIt`, `undoIt` and `redoIt` return one to the host.
///
/// A status converts to `true` exactly when its code is kSuccess; comparisons
/// with a code or another status compare codes only, never messages. The
/// message is set at the point of failure ("attribute 'uBias' added twice to
/// type 'CheckerNode'"); a status made from a bare code has none and reports its
/// code's generic text (see ZS::StatusCode). `perror` and the stream operator
/// print that text.
///
/// A ZStatus is a value: copy it, return it, keep it. It owns its message.
///
/// Example, the usual entry-point pattern:
/// \code
///     ZStatus status = plugin.registerNode("CheckerNode", id, creator, initialize);
///     if (!status) {
///         status.perror("registerNode");  // "registerNode: <the host's message>"
///         return status;
///     }
/// \endcode
class ZAPI ZStatus {
  public:
    // The common cases (success, a bare code, moves) are inline: statuses are
    // returned on every call, including per shading sample.

    /// Success, with no message.
    ZStatus() : m_code(ZS::kSuccess) {}
    /// A bare code, with no message: `return ZS::kUnknownParameter;` in
    /// `compute` converts through this constructor. errorString gives the
    /// code's generic text.
    ZStatus(ZS::StatusCode code) : m_code(code) {}  // NOLINT: compute returns ZS codes directly
    /// A code with a message; the message is copied. An empty message is the
    /// same as none.
    ZStatus(ZS::StatusCode code, const ZString& message);
    /// Copies code and message.
    ZStatus(const ZStatus& other);
    /// Takes code and message; a moved-from status is success with no message.
    ZStatus(ZStatus&& other) noexcept
        : m_code(other.m_code), m_message(std::move(other.m_message)) {
        other.m_code = ZS::kSuccess;
        other.m_message.clear();
    }
    ~ZStatus() = default;
    /// Copies code and message.
    ZStatus& operator=(const ZStatus& other);
    /// Takes code and message; the moved-from status becomes success with no
    /// message. Moving a status into itself changes nothing.
    ZStatus& operator=(ZStatus&& other) noexcept {
        if (this != &other) {
            m_code = other.m_code;
            m_message = std::move(other.m_message);
            other.m_code = ZS::kSuccess;
            other.m_message.clear();
        }
        return *this;
    }

    /// True for kSuccess, false for every other code.
    explicit operator bool() const { return m_code == ZS::kSuccess; }
    /// True for any code but kSuccess (the opposite of the bool conversion).
    bool error() const { return m_code != ZS::kSuccess; }
    /// Whether the code is `code`; the message plays no part.
    bool operator==(ZS::StatusCode code) const { return m_code == code; }
    /// Whether the code is not `code`.
    bool operator!=(ZS::StatusCode code) const { return m_code != code; }
    /// Whether both codes are the same; messages are not compared.
    bool operator==(const ZStatus& other) const { return m_code == other.m_code; }
    /// Whether the codes differ; messages are not compared.
    bool operator!=(const ZStatus& other) const { return m_code != other.m_code; }

    /// The code.
    ZS::StatusCode statusCode() const { return m_code; }
    /// The host's text for this status: the message set at the point of failure
    /// when there is one, otherwise the code's generic text ("success",
    /// "failure", "invalid parameter", ... as listed with ZS::StatusCode; a value
    /// outside the list gives "unknown status"). A status built with a message
    /// returns that message whatever its code, success included.
    ZString errorString() const;

    /// Writes `prefix`, ": ", errorString() and a newline to standard error,
    /// as one write, and flushes it: `status.perror("addAttribute")` prints
    /// "addAttribute: attribute 'uBias' added twice to type 'CheckerNode'". A
    /// success prints "prefix: success". Nothing is recorded by the host.
    void perror(const ZString& prefix) const;
    /// Makes the status success and forgets the message.
    void clear();

    /// Replaces code and message (used by the host, and by plug-ins that build
    /// their own statuses). With no message, errorString gives the code's
    /// generic text.
    void set(ZS::StatusCode code, const ZString& message = ZString());

  private:
    ZS::StatusCode m_code;
    std::string m_message;
};

/// Writes the status's errorString() to `out`, without a newline: the message
/// set at the point of failure, or the code's generic text ("success" for a
/// status that carries no message). The stream's width and fill are not applied.
ZAPI std::ostream& operator<<(std::ostream& out, const ZStatus& status);

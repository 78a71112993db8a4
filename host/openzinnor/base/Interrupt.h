// Stopping what runs when the user asks (Ctrl-C): a flag that a signal handler
// may set, and that scripts and renders look at between their steps.
#pragma once

namespace zinnor {

/// Asks the running script or render to stop at its next step. Safe to call
/// from a signal handler and from any thread.
void requestInterrupt() noexcept;
/// Whether a stop was asked for and not cleared since.
bool interruptRequested() noexcept;
/// Forgets a request (a new top-level text starts).
void clearInterrupt() noexcept;

}  // namespace zinnor

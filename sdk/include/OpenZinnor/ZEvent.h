// ZEvent: a mouse event in a 3D view, passed to tool contexts.
#pragma once

#include <Foundation/ZApi.h>
#include <Foundation/ZStatus.h>

/// A mouse event in a 3D view, as a tool context receives it: the pointer
/// position in port pixels (origin at the lower left), the button and the
/// modifier keys held.
///
/// The host makes the events it passes to ZPxContext's handlers (in scripts,
/// the `viewEvent` command describes them); a handler may read and change its
/// event, which lives only during the call. A plug-in can make its own, for
/// example to test a context. Events are plain values.
///
/// Example, in a context's handler:
/// \code
///     ZStatus BoxSelectContext::doPress(ZEvent& event) {
///         event.getPosition(m_startX, m_startY);
///         m_adding = event.isModifierShift();
///         return ZS::kSuccess;
///     }
/// \endcode
class ZAPI ZEvent {
  public:
    /// Modifier keys, as bits of `modifiers()`; the codes are part of the API.
    enum ModifierType { kNoModifier = 0, kShiftKey = 1, kControlKey = 4 };
    /// Mouse buttons, as `mouseButton()` gives them; the codes are part of the
    /// API (128 is the middle button).
    enum MouseButtonType { kLeftMouse = 64, kMiddleMouse = 128, kRightMouse = 256 };

    /// An event at (0, 0) with the left button and no modifier.
    ZEvent();
    /// An event at (x, y) port pixels with `button` (a MouseButtonType code) and
    /// `modifiers` (ModifierType bits, or-ed). Nothing is checked.
    ZEvent(short x, short y, int button, int modifiers);

    /// The pointer position in port pixels, origin at the lower left; always
    /// succeeds.
    ZStatus getPosition(short& x, short& y) const;
    /// Changes the position; always succeeds.
    ZStatus setPosition(short x, short y);
    /// Changes the button (a MouseButtonType code, or another button's code).
    void setMouseButton(int button) { m_button = button; }
    /// Changes the modifier bits (ModifierType codes, or-ed).
    void setModifiers(int modifiers) { m_modifiers = modifiers; }
    /// Whether the shift key is held (other keys may be held too).
    bool isModifierShift() const;
    /// Whether the control key is held (other keys may be held too).
    bool isModifierControl() const;
    /// Whether no modifier key is held.
    bool isModifierNone() const;
    /// Whether the event is the release of a modifier key. The host passes no
    /// key events, so this is always false.
    bool isModifierKeyRelease() const { return false; }
    /// The modifier bits (ModifierType codes, or-ed).
    int modifiers() const { return m_modifiers; }
    /// The button's code (a MouseButtonType code).
    int mouseButton() const { return m_button; }

  private:
    short m_x, m_y;
    int m_button;
    int m_modifiers;
};

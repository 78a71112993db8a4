// ZEvent: a mouse event in a 3D view, passed to tool contexts.
#pragma once

#include <Foundation/ZApi.h>
#include <Foundation/ZStatus.h>

/// Pointer position in port pixels (origin at the lower left), the button and
/// the modifier keys of an event.
class ZAPI ZEvent {
  public:
    enum ModifierType { kNoModifier = 0, kShiftKey = 1, kControlKey = 4 };
    enum MouseButtonType { kLeftMouse = 64, kMiddleMouse = 128 };

    ZEvent();
    ZEvent(short x, short y, int button, int modifiers);

    ZStatus getPosition(short& x, short& y) const;
    ZStatus setPosition(short x, short y);
    bool isModifierShift() const;
    bool isModifierControl() const;
    bool isModifierNone() const;
    bool isModifierKeyRelease() const { return false; }
    int modifiers() const { return m_modifiers; }
    int mouseButton() const { return m_button; }

  private:
    short m_x, m_y;
    int m_button;
    int m_modifiers;
};

// ZEvent: a mouse event in a view: position, button and modifier keys.
#include <OpenZinnor/ZEvent.h>

// A default event is a left button event at (0, 0) with no modifier keys.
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
// Tests one bit, so other keys may be held too: with shift and control down, both tests are true.
bool ZEvent::isModifierShift() const {
    return (m_modifiers & kShiftKey) != 0;
}
bool ZEvent::isModifierControl() const {
    return (m_modifiers & kControlKey) != 0;
}
// Compares the whole mask, so any set bit makes this false.
bool ZEvent::isModifierNone() const {
    return m_modifiers == kNoModifier;
}

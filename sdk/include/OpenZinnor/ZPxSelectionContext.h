// ZPxSelectionContext: a tool context that also selects, as the host's selection tool does.
#pragma once

#include <Foundation/ZApi.h>
#include <Foundation/ZStatus.h>
#include <OpenZinnor/Z3dView.h>
#include <OpenZinnor/ZPxContext.h>

/// A tool context with the host's click-and-drag selection built in: a plug-in
/// tool that works on the selection (moves it, say) derives from it, calls the
/// base handler first in each of its own, and does its work only when
/// `isSelecting` is false.
///
/// Base behaviour:
/// - `doPress` starts a selection when nothing is selected or when Shift or
///   Control is held; `isSelecting` is then true until the next press. The
///   modifiers choose how the picked items combine with the selection, as for
///   the selection tools: none replaces, Shift toggles, Shift with Control
///   adds, Control removes. Drawing begins in the active view's overlay.
/// - `doDrag`, while selecting, draws the dotted marquee from the press point
///   to the pointer in the overlay.
/// - `doRelease`, while selecting, ends the drawing and picks: the object (or
///   component) under the press point when the pointer moved less than two
///   pixels on both axes, else what lies in the marquee
///   (ZGlobal::selectFromScreen); the change is made with
///   ZGlobal::selectCommand, so it can be undone.
/// - `doHold` does nothing. Each handler succeeds unless a view call fails.
/// When not selecting, every base handler does nothing and succeeds.
class ZAPI ZPxSelectionContext : public ZPxContext {
  public:
    ZPxSelectionContext();
    ~ZPxSelectionContext() override;

    /// Starts a selection (see above) or does nothing. Fails with the active
    /// view's refusal when it cannot draw ("no OpenGL context ...").
    ZStatus doPress(ZEvent& event) override;
    /// While selecting: ends the drawing and applies the pick with
    /// ZGlobal::selectCommand. Fails with the pick's refusal ("the view has no
    /// camera"), changing nothing.
    ZStatus doRelease(ZEvent& event) override;
    /// While selecting: redraws the marquee to the pointer and swaps.
    ZStatus doDrag(ZEvent& event) override;
    /// Does nothing.
    ZStatus doHold(ZEvent& event) override;
    /// As ZPxContext::newToolCommand.
    ZPxToolCommand* newToolCommand() override;
    /// "ZPxSelectionContext".
    ZString className() const override;

    /// Whether the base is doing a selection: from a press that started one
    /// until the next press (so also during the derived class's release).
    bool isSelecting() const;

  private:
    bool m_selecting = false;
    bool m_drawing = false;
    short m_startX = 0, m_startY = 0, m_lastX = 0, m_lastY = 0;
    int m_adjustment = 0;
    Z3dView m_view;
};

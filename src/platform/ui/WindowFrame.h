#pragma once

class QWidget;

namespace qui {

// A dialog whose frame carries a title and no border icons, or the close box alone: the window
// flags say so, and on X11 the window manager is asked for exactly that (a title bar, a border,
// moving, and closing only with a close box; no resizing by the user, so no maximising), since
// the flags alone leave a title bar without buttons to the window manager's defaults.
void setDialogFrame(QWidget* window, bool closeBox);

// Centred on `over`'s window (or, without one, on the active window or the screen), whole on
// the screen.
void centreOver(QWidget* window, const QWidget* over);

} // namespace qui

#pragma once

#include <QList>
#include <QPoint>
#include <QRect>
#include <QString>

class QDateEdit;
class QFontMetrics;
class QWidget;

// Windows laid out at fixed positions keep their design, but a control whose text needs more
// room than the design gave it grows, and the controls after it move along.
namespace qui::Fit {

// The widest short date of the current locale: a two-digit day in the widest month.
QString widestShortDate();
// The width of a text of `chars` ordinary characters in these metrics.
int textWidth(const QFontMetrics& metrics, int chars);
// Widens `control` to `width` when it is narrower and moves `after` (the controls to its right)
// by as much; returns the growth (0 when it was wide enough).
int growRight(QWidget* control, int width, const QList<QWidget*>& after = {});
// Lowers `below` by `dy` and makes `window` as much taller.
void growDown(QWidget* window, int dy, const QList<QWidget*>& below);
// The width a date edit needs to show every short date whole, its buttons included.
int dateEditWidth(const QDateEdit* edit);
// The width a line edit needs to show `text` whole.
int lineEditWidth(const QWidget* edit, const QString& text);

// The width a window needs for the window manager to show its caption whole beside its icon
// and its buttons.
int captionWidth(const QWidget* window);
// Puts a window that stays on top at the right edge of the work area of the main window that
// owns it, `below` pixels under the area's top, whole on the screen; what the main window
// shows at its left (lists, date, toolbar) stays in view.
void placeAtRight(QWidget* window, int below);
// Where placeAtRight() would put the window, frame included.
QRect rightPlace(const QWidget* window, int below);
// The window's place on the screen, frame included (an estimate of the frame until the window
// manager has told it).
QRect outerGeometry(const QWidget* window);
// Moves the window so that its frame's top left corner is at `at`, whole on the screen.
void placeOuter(QWidget* window, QPoint at);

} // namespace qui::Fit

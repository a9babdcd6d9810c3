#pragma once

#include <QColor>
#include <QList>

class QFrame;
class QIcon;
class QLabel;
class QToolButton;
class QWidget;

namespace qui {

// The heading windows share: a dark band carrying the window's icon and a heading drawn in an
// accent colour (light accents need the dark ground to be read). List windows put the same band
// under their sort labels, the timesheet window under its totals.
namespace WindowHeader {

void setUp(QFrame* panel, QLabel* image, QLabel* title, const QIcon& icon);
// A band without icon or heading of its own.
void setUpBand(QFrame* panel);
// Tool buttons that sit on a band: light captions.
void setUpButtons(const QList<QToolButton*>& buttons);
// The text colour a band gives what is not in the accent colour.
QColor bandText();
void paint(QLabel* label, const QColor& colour);
// Centred on the screen the window is on.
void centre(QWidget* window);

} // namespace WindowHeader
} // namespace qui

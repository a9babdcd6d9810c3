/*
 * Styles the dark heading band windows share: setUpBand paints the band's palette, setUp adds the
 * icon and heading font, and setUpButtons gives tool buttons on the band matching colours. All of
 * these use bandText for light text, and paint sets a label's accent. centre is a separate
 * placement helper.
 */
#include "WindowHeader.h"

#include <QFrame>
#include <QGuiApplication>
#include <QIcon>
#include <QLabel>
#include <QScreen>
#include <QToolButton>

namespace qui::WindowHeader {

void setUpBand(QFrame* panel)
{
    // The shade roles are set to darker and lighter blues so that frames the style draws on the
    // band are bevelled in its own tones.
    QPalette p = panel->palette();
    p.setColor(QPalette::Window, QColor(22, 34, 68));
    p.setColor(QPalette::WindowText, bandText());
    p.setColor(QPalette::Light, QColor(70, 90, 140));
    p.setColor(QPalette::Midlight, QColor(46, 62, 104));
    p.setColor(QPalette::Mid, QColor(16, 24, 50));
    p.setColor(QPalette::Dark, QColor(8, 12, 28));
    panel->setPalette(p);
    // Without auto fill the Window colour would not be painted behind the band.
    panel->setAutoFillBackground(true);
}

void setUp(QFrame* panel, QLabel* image, QLabel* title, const QIcon& icon)
{
    setUpBand(panel);
    // The icon keeps its proportions inside the picture's box.
    const int side = qMin(image->width(), image->height());
    // Example: a 48×32 label gets a 32×32 pixmap, centred in the label.
    image->setPixmap(icon.pixmap(side, side));
    image->setAlignment(Qt::AlignCenter);
    QFont f = title->font();
    // Arial is tried first, then Liberation Sans; the size is set in pixels, so it does not follow
    // the font's point size.
    f.setFamilies({ QStringLiteral("Arial"), QStringLiteral("Liberation Sans") });
    f.setPixelSize(16);
    f.setBold(true);
    f.setItalic(true);
    title->setFont(f);
}

void setUpButtons(const QList<QToolButton*>& buttons)
{
    for (QToolButton* b : buttons) {
        // Light captions, and a button under the mouse lit in the band's own blue, on which
        // they stay readable.
        QPalette p = b->palette();
        p.setColor(QPalette::ButtonText, bandText());
        p.setColor(QPalette::WindowText, bandText());
        p.setColor(QPalette::Button, QColor(46, 62, 104));
        p.setColor(QPalette::Light, QColor(70, 90, 140));
        p.setColor(QPalette::Midlight, QColor(58, 76, 122));
        p.setColor(QPalette::Mid, QColor(16, 24, 50));
        p.setColor(QPalette::Dark, QColor(8, 12, 28));
        p.setColor(QPalette::Shadow, QColor(4, 6, 14));
        b->setPalette(p);
    }
}

QColor bandText() { return QColor(235, 238, 245); }

void paint(QLabel* label, const QColor& colour)
{
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, colour);
    label->setPalette(p);
}

void centre(QWidget* window)
{
    const QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    // The window's own size is used without its frame; nothing moves when no screen is known.
    if (screen)
        window->move(screen->availableGeometry().center() - QPoint(window->width() / 2, window->height() / 2));
}

} // namespace qui::WindowHeader

/*
 * Measures how wide controls must be for their text and grows fixed-position layouts to fit, then
 * places windows whole on the screen. widestShortDate feeds dateEditWidth, and the two width
 * helpers get the space a style puts around the text from the control's current size. growRight
 * and growDown apply a growth and push the listed siblings along. frameMargins and availableFor
 * feed outerGeometry, rightPlace and placeOuter, and placeAtRight is simply placeOuter at the
 * corner rightPlace picks.
 */
#include "Fit.h"

#include <QDate>
#include <QDateEdit>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QMainWindow>
#include <QScreen>
#include <QWindow>
#include <QLineEdit>
#include <QLocale>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QStyleOptionSpinBox>

namespace qui::Fit {

// Formats day 28 of each month of 2000, a two-digit day every month has, and keeps the text that
// is widest. Only a strictly wider text replaces the one kept, so on a tie the earlier month wins.
QString widestShortDate()
{
    const QLocale locale;
    QString widest;
    int best = -1;
    // The texts are compared in the application's default font, not in the font of any control.
    const QFontMetrics fm { QFont() };
    for (int month = 1; month <= 12; ++month) {
        const QString text = locale.toString(QDate(2000, month, 28), QLocale::ShortFormat);
        const int w = fm.horizontalAdvance(text);
        if (w > best) {
            best = w;
            widest = text;
        }
    }
    return widest;
}

int textWidth(const QFontMetrics& metrics, int chars)
{
    // A run of ordinary lower-case letters, spaces and capitals averages about an "n".
    return metrics.horizontalAdvance(QString(chars, QLatin1Char('n')));
}

// Example: a control 80 wide asked for 100 grows by 20 to 100 and every widget in after moves 20
// to the right; asked for 70 it returns 0 and nothing moves.
int growRight(QWidget* control, int width, const QList<QWidget*>& after)
{
    const int grow = width - control->width();
    if (grow <= 0)
        return 0;
    control->resize(width, control->height());
    for (QWidget* w : after)
        w->move(w->x() + grow, w->y());
    return grow;
}

void growDown(QWidget* window, int dy, const QList<QWidget*>& below)
{
    if (dy <= 0)
        return;
    for (QWidget* w : below)
        w->move(w->x(), w->y() + dy);
    // A window whose minimum equals its maximum has a fixed size; it is fixed again at the new
    // size, since a plain resize would be held to the old bounds.
    const bool fixed = window->minimumSize() == window->maximumSize();
    const QSize size(window->width(), window->height() + dy);
    if (fixed)
        window->setFixedSize(size);
    else
        window->resize(size);
}

// The space around the edit field (frame and buttons) is what the edit's current width leaves
// beyond the field's rectangle; the widest date plus a space, and 4 px for the inner line edit, is
// added to it.
int dateEditWidth(const QDateEdit* edit)
{
    QStyleOptionSpinBox opt;
    opt.initFrom(edit);
    opt.rect = edit->rect();
    opt.buttonSymbols = edit->buttonSymbols();
    opt.frame = edit->hasFrame();
    opt.subControls = QStyle::SC_SpinBoxFrame | QStyle::SC_SpinBoxEditField;
    // The up/down button area is also counted for a calendar popup, so that its drop-down arrow
    // keeps room when no spin buttons are shown.
    if (edit->buttonSymbols() != QAbstractSpinBox::NoButtons || edit->calendarPopup())
        opt.subControls |= QStyle::SC_SpinBoxUp | QStyle::SC_SpinBoxDown;
    const QRect field = edit->style()->subControlRect(QStyle::CC_SpinBox, &opt, QStyle::SC_SpinBoxEditField, edit);
    const int around = edit->width() - field.width();
    const int text = edit->fontMetrics().horizontalAdvance(widestShortDate() + QLatin1Char(' '));
    return text + 4 + around; // the inner line edit keeps 2 px a side
}

// Works like dateEditWidth: the style's contents rectangle gives the frame's share of the current
// width, and a QLineEdit's text margins are added to it. Any other widget is measured as framed,
// with no margins.
int lineEditWidth(const QWidget* edit, const QString& text)
{
    const auto* line = qobject_cast<const QLineEdit*>(edit);
    QStyleOptionFrame opt;
    opt.initFrom(edit);
    opt.rect = edit->rect();
    opt.lineWidth = !line || line->hasFrame() ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, edit) : 0;
    const QRect contents = edit->style()->subElementRect(QStyle::SE_LineEditContents, &opt, edit);
    const QMargins m = line ? line->textMargins() : QMargins();
    const int around = edit->width() - contents.width() + m.left() + m.right();
    return edit->fontMetrics().horizontalAdvance(text) + 4 + around;
}

// The program's name is added after a dash unless the title already ends with it. The text is
// measured in the bold application font, and the fixed 110 px covers the icon, buttons and
// margins.
int captionWidth(const QWidget* window)
{
    // The caption as the window system gets it: the title, then the program's name.
    QString caption = window->windowTitle();
    const QString program = QGuiApplication::applicationDisplayName();
    if (!program.isEmpty() && !caption.endsWith(program))
        caption += QStringLiteral(" \u2014 ") + program;
    QFont font = QGuiApplication::font();
    font.setBold(true);
    // The window manager's icon, three buttons and the margins around them.
    return QFontMetrics(font).horizontalAdvance(caption) + 110;
}

namespace {

QMargins frameMargins(const QWidget* window)
{
    // The frame the window manager adds, once known; a title bar and a thin border until then.
    QMargins m = window->windowHandle() ? window->windowHandle()->frameMargins() : QMargins();
    // The offscreen platform draws no frame, so it gets no estimate and a window there is placed
    // by its bare geometry.
    if (m.isNull() && QGuiApplication::platformName() != QLatin1String("offscreen"))
        m = QMargins(4, 24, 4, 4);
    return m;
}

QRect availableFor(const QWidget* window)
{
    // The screen of the top-level window that owns this one is used, then the primary screen, then
    // a fixed rectangle when no screen is known.
    const QWidget* owner = window->parentWidget() ? window->parentWidget()->window() : window;
    const QScreen* screen = owner->screen() ? owner->screen() : QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
}

} // namespace

QRect outerGeometry(const QWidget* window)
{
    const QMargins m = frameMargins(window);
    const QRect frame = window->frameGeometry();
    // A frame geometry that differs from the geometry means the window manager has reported its
    // frame.
    if (frame != window->geometry() || m.isNull())
        return frame;
    return window->geometry().marginsAdded(m);
}

QRect rightPlace(const QWidget* window, int below)
{
    const QWidget* owner = window->parentWidget() ? window->parentWidget()->window() : nullptr;
    const auto* frame = qobject_cast<const QMainWindow*>(owner);
    const QWidget* work = frame ? frame->centralWidget() : nullptr;
    const QRect available = availableFor(window);
    // Without a visible central widget of a main window owner, the whole available screen is the
    // area.
    const QRect area = work && work->isVisible() ? QRect(work->mapToGlobal(QPoint(0, 0)), work->size()) : available;
    const QSize outer = window->size().grownBy(frameMargins(window));
    QRect r(QPoint(area.right() - 4 - outer.width(), area.top() + below), outer);
    // The qMax keeps the upper bound at least the lower one, so a window wider than the screen
    // sits at its left edge. Example: with an available right edge of 1919 and an outer width of
    // 400, left may be at most 1519.
    r.moveLeft(qBound(available.left(), r.left(), qMax(available.left(), available.right() - outer.width())));
    r.moveTop(qBound(available.top(), r.top(), qMax(available.top(), available.bottom() - outer.height())));
    return r;
}

void placeOuter(QWidget* window, QPoint at)
{
    const QRect available = availableFor(window);
    const QSize outer = window->size().grownBy(frameMargins(window));
    at.setX(qBound(available.left(), at.x(), qMax(available.left(), available.right() - outer.width())));
    at.setY(qBound(available.top(), at.y(), qMax(available.top(), available.bottom() - outer.height())));
    // Clamped like rightPlace, so the whole frame stays on the available screen.
    window->move(at); // a window's position is its frame's
}

void placeAtRight(QWidget* window, int below) { placeOuter(window, rightPlace(window, below).topLeft()); }

} // namespace qui::Fit

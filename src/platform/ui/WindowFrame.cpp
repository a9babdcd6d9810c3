/*
 * Gives dialogs a title-only or close-box-only frame and centres windows over their owner.
 * setDialogFrame sets the window flags and attaches a FrameRequest, an event filter owned by the
 * window, which on each Show writes Motif hints through xcb when the program runs on X11. Earlier
 * requests are deleted first, so only the latest closeBox choice is asked for. centreOver works
 * independently of the frame code.
 */
#include "WindowFrame.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#if __has_include(<xcb/xcb.h>) && __has_include(<QtGui/qguiapplication_platform.h>)
#include <QtGui/qguiapplication_platform.h>
#include <xcb/xcb.h>
// Defined only when both the xcb and the Qt native-interface headers exist; otherwise all hint
// code is compiled out and only the flags apply.
#define QM_HAVE_XCB 1
#endif

namespace qui {

namespace {

#ifdef QM_HAVE_XCB
// The Motif window manager hints: what the window manager may draw and let the user do.
void askWindowManager(QWidget* window, bool closeBox)
{
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    // Nothing is done off X11 or before the widget has a native window, since the hints need its
    // window id.
    if (!x11 || !x11->connection() || !window->windowHandle())
        return;
    xcb_connection_t* c = x11->connection();
    static const char name[] = "_MOTIF_WM_HINTS";
    // The atom is created if it does not exist yet; the length passed excludes the array's
    // terminating null.
    xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, sizeof name - 1, name), nullptr);
    if (!atom)
        return;
    enum : quint32 { Functions = 1, Decorations = 2 };
    enum : quint32 { FuncMove = 4, FuncClose = 32 };
    enum : quint32 { DecorBorder = 2, DecorTitle = 8, DecorMenu = 16 };
    // The first word marks the functions and decorations words as given; resizing, minimising and
    // maximising are left out of both, and the last two words stay 0.
    const quint32 hints[5] = { Functions | Decorations,
        FuncMove | (closeBox ? FuncClose : 0u),
        DecorBorder | DecorTitle | (closeBox ? DecorMenu : 0u), 0, 0 };
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, xcb_window_t(window->winId()), atom->atom, atom->atom, 32, 5, hints);
    xcb_flush(c);
    // The reply xcb allocated belongs to the caller and is freed with free.
    free(atom);
}
#endif

// Asks again each time the window is about to be mapped: Qt writes its own hints when it
// creates the native window.
class FrameRequest final : public QObject {
public:
    FrameRequest(QWidget* window, bool closeBox)
        : QObject(window)
        , m_closeBox(closeBox)
    {
        window->installEventFilter(this);
    }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show) {
#ifdef QM_HAVE_XCB
            auto* w = static_cast<QWidget*>(watched);
            // Having xcb compiled in does not mean X11 is in use, so the platform is checked at
            // run time.
            if (QGuiApplication::platformName() == QLatin1String("xcb"))
                askWindowManager(w, m_closeBox);
#else
            Q_UNUSED(watched);
#endif
        }
        // Returning false lets the window handle its Show event as usual.
        return false;
    }

private:
    bool m_closeBox;
};

} // namespace

void setDialogFrame(QWidget* window, bool closeBox)
{
    Qt::WindowFlags flags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (closeBox)
        flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    // Setting flags hides a shown window, so it is skipped when they already match.
    if (window->windowFlags() != flags)
        window->setWindowFlags(flags);
    // Any earlier request is removed, so a second call does not leave two filters writing
    // different hints.
    for (QObject* child : window->children())
        if (auto* old = dynamic_cast<FrameRequest*>(child))
            delete old;
    new FrameRequest(window, closeBox);
}

void centreOver(QWidget* window, const QWidget* over)
{
    const QWidget* target = over ? over->window() : QApplication::activeWindow();
    // A window is never centred over itself; it then falls back to its own screen.
    if (target == window)
        target = nullptr;
    const QScreen* screen = target ? target->screen() : (window->screen() ? window->screen() : QGuiApplication::primaryScreen());
    const QRect available = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    const QRect frame = target && target->isVisible() ? target->frameGeometry() : available;
    // Unlike the estimate in Fit, the margins stay zero until the native window knows its frame.
    QMargins m = window->windowHandle() ? window->windowHandle()->frameMargins() : QMargins();
    const QSize outer = window->size().grownBy(m);
    // The frame's centre minus half the outer size; the clamps that follow keep the whole frame on
    // the available screen, at its top left when the window is larger.
    QPoint at = frame.center() - QPoint(outer.width() / 2, outer.height() / 2);
    at.setX(qBound(available.left(), at.x(), qMax(available.left(), available.right() - outer.width())));
    at.setY(qBound(available.top(), at.y(), qMax(available.top(), available.bottom() - outer.height())));
    window->move(at);
}

} // namespace qui

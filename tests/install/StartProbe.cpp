// Loaded into the installed program with LD_PRELOAD by the install check, so that the program
// itself carries no test hook. Once the main window is shown it prints the window's title and
// its active document and counts the help pages it carries, then closes the window, which runs the program's own shutdown. A message
// box or modal dialog that comes up instead (a failed start, a question) is printed and ends
// the run with an error, as does a main window that never shows.
#include <QApplication>
#include <QDialog>
#include <QDirIterator>
#include <QLabel>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QSettings>
#include <QTimer>

#include <cstdio>
#include <cstdlib>

namespace {

constexpr int GiveUpMs = 60000;
bool seen = false;

void fail(const QString& what, int code)
{
    std::fprintf(stderr, "start probe: %s\n", qPrintable(what));
    std::fflush(stderr);
    std::_Exit(code);
}

// True once the main window has been seen and its closing asked for.
bool poll()
{
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (!w->isVisible())
            continue;
        if (auto* box = qobject_cast<QMessageBox*>(w))
            fail(QStringLiteral("a message box came up: \"%1\": %2").arg(box->windowTitle(), box->text()), 3);
        if (auto* dialog = qobject_cast<QDialog*>(w); dialog && dialog->isModal()) {
            QStringList texts;
            for (const QLabel* label : dialog->findChildren<QLabel*>())
                texts << label->text();
            fail(QStringLiteral("a modal dialog came up: \"%1\": %2").arg(dialog->windowTitle(), texts.join(u' ')), 3);
        }
        auto* main = qobject_cast<QMainWindow*>(w);
        if (!main)
            continue;
        QString document;
        if (const auto* area = main->findChild<QMdiArea*>(); area && area->activeSubWindow())
            document = area->activeSubWindow()->windowTitle();
        std::printf("main window \"%s\" shows \"%s\"\n", qPrintable(main->windowTitle()), qPrintable(document));
        std::fflush(stdout);
        // The help pages travel inside the program as resources.
        int pages = 0;
        for (QDirIterator it(QStringLiteral(":/help"), { QStringLiteral("*.html") }, QDir::Files); it.hasNext(); it.next())
            ++pages;
        std::printf("help pages: %d\n", pages);
        std::fflush(stdout);
        seen = true;
        main->close();
        return true;
    }
    return false;
}

void start()
{
    // The machine-wide settings of a run as root would otherwise land in /etc/xdg.
    const QByteArray systemSettings = qgetenv("QM_PROBE_SYSTEM_SETTINGS");
    if (!systemSettings.isEmpty())
        QSettings::setPath(QSettings::IniFormat, QSettings::SystemScope, QString::fromLocal8Bit(systemSettings));

    auto* timer = new QTimer(QCoreApplication::instance());
    timer->setInterval(50);
    QObject::connect(timer, &QTimer::timeout, timer, [timer] {
        if (poll())
            timer->stop();
    });
    timer->start();
    QTimer::singleShot(GiveUpMs, QCoreApplication::instance(),
        [] { fail(seen ? QStringLiteral("the program did not end after its main window closed")
                       : QStringLiteral("no main window after %1 s").arg(GiveUpMs / 1000), 4); });
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(start)

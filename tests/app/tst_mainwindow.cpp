/*
 * Tests the main window against a database opened through the QUILLMARK alias in a fresh test
 * directory, with a scripted dialog service recording messages and dialogs instead of showing
 * them. init opens the data module's database and then each table, then gives the window one
 * placeholder widget per view; cleanup destroys window, data, dialogs and environment in reverse
 * order. Tests replace the window's callable hooks (openSelection, selectionAvailable,
 * calendarDate, selectedDayTab) and call updateCommands before triggering actions. Several tests
 * save grabs of windows under /tmp.
 */
#include "About.h"
#include "Data.h"
#include "DialogService.h"
#include "Help.h"
#include "Main.h"
#include "Res.h"
#include "TestEnv.h"
#include "Fin.h"
#include "Gauge.h"
#include "Splash.h"
#include "Wait.h"

#include <QAction>
#include <QLabel>
#include <QMdiSubWindow>
#include <QtTest>

namespace {
// Records the refreshes the data module asks for: each Update call appends "day" or "period" with
// billable formatted as 1 or 0, and the calendar date is fixed.
class FakeTotalsView : public TotalsView {
public:
    QStringList calls;
    // Active only while a global FMain exists and its timesheet flag is 1, so the answer follows
    // the view the window last switched to.
    bool isTimesheetViewActive() const override { return FMain && FMain->timesheetViewFlag() == 1; }
    QDate calendarDate() const override { return QDate(2026, 12, 9); }
    void UpdateDayHours(bool billable, const QDate&) override { calls << QStringLiteral("day %1").arg(billable); }
    void UpdatePeriodHours(bool billable, const QDate&) override { calls << QStringLiteral("period %1").arg(billable); }
};
}

class TestMainWindow : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void viewCommandsSwitchWindowsAndFlag_data();
    void viewCommandsSwitchWindowsAndFlag();
    void timesheetsRefreshesTotalsInOrder();
    void commandsWithoutTheirWindowAreDisabled();
    void selectionsGetThePeriodOfTheCalendarDate();
    void helpOpensThePresentation();
    void aboutShowsVersions();
    void waitWindowTags_data();
    void waitWindowTags();
    void renders();

private:
    std::unique_ptr<TestEnv> env;
    std::unique_ptr<qui::ScriptedDialogService> dialogs;
    std::unique_ptr<TFData> data;
    std::unique_ptr<TFMain> main;
    // Indexed by TFMain::View as an int; the tests rely on values 0 to 3 matching the order of
    // these names and of the action names in viewCommandsSwitchWindowsAndFlag.
    QWidget* windows[4] = {};
    QAction* action(const char* name) { return main->findChild<QAction*>(QLatin1String(name)); }
};

void TestMainWindow::init()
{
    env = std::make_unique<TestEnv>();
    dialogs = std::make_unique<qui::ScriptedDialogService>();
    // Engine defaults are put in place before the alias is pointed at a new directory, so each
    // test starts from an empty database.
    qdb::EngineConfig::instance().ensureExists(TFData::EngineDefaults());
    qdb::EngineConfig::instance().setAliasPath(QStringLiteral("QUILLMARK"), env->newDatabaseDir());
    data = std::make_unique<TFData>();
    data->Db->open();
    // Tables open in the order the data module gives, after the database itself.
    for (qdb::Table* t : data->TablesInOpenOrder())
        t->open();
    main = std::make_unique<TFMain>();
    const char* names[] = { "FEmp", "FPrj", "FAct", "FTem" };
    for (int i = 0; i < 4; ++i) {
        windows[i] = new QWidget;
        windows[i]->setObjectName(QLatin1String(names[i]));
        main->setChildWindow(TFMain::View(i), windows[i]);
    }
}

void TestMainWindow::cleanup()
{
    // Reverse order of init: the environment goes last, since the database lives in its directory.
    main.reset();
    data.reset();
    dialogs.reset();
    env.reset();
}

void TestMainWindow::viewCommandsSwitchWindowsAndFlag_data()
{
    QTest::addColumn<int>("view");
    QTest::addColumn<int>("flag");
    // Each row gives a view index and the flag expected after its command; only Timesheets sets
    // the flag to 1.
    QTest::newRow("Employees") << int(TFMain::View::Employees) << 0;
    QTest::newRow("Projects") << int(TFMain::View::Projects) << 0;
    QTest::newRow("Activities") << int(TFMain::View::Activities) << 0;
    QTest::newRow("Timesheets") << int(TFMain::View::Timesheets) << 1;
}

void TestMainWindow::viewCommandsSwitchWindowsAndFlag()
{
    QFETCH(int, view);
    QFETCH(int, flag);
    main->show();
    const char* actions[] = { "actEmployees", "actProjects", "actActivities", "actTimesheets" };
    for (int repeat = 0; repeat < 2; ++repeat) { // the same command twice changes nothing more
        action(actions[view])->trigger();
        QCOMPARE(main->timesheetViewFlag(), flag);
        for (int i = 0; i < 4; ++i) {
            // Exactly one sub-window, the chosen view's, is maximized, and the other three are
            // minimized.
            QCOMPARE(main->subWindow(TFMain::View(i))->isMaximized(), i == view);
            QCOMPARE(main->subWindow(TFMain::View(i))->isMinimized(), i != view);
        }
    }
}

void TestMainWindow::timesheetsRefreshesTotalsInOrder()
{
    FakeTotalsView view;
    // Cleared before returning, because the fake is a local that ends with this function while
    // data lasts until cleanup.
    data->setTotalsView(&view);
    action("actEmployees")->trigger();
    QVERIFY(view.calls.isEmpty());
    action("actTimesheets")->trigger();
    // Period totals come before day totals, and billable (1) before non-billable (0) within each.
    QCOMPARE(view.calls, (QStringList { "period 1", "period 0", "day 1", "day 0" }));
    data->setTotalsView(nullptr);
}

void TestMainWindow::commandsWithoutTheirWindowAreDisabled()
{
    // A window given no child windows disables commands tied to views or data, while Quit, Help
    // and About stay enabled.
    TFMain bare;
    for (const char* name : { "actEmployees", "actTimesheets", "actCalendar", "actSystemParameters", "actRepHeuPrj", "actExportEmployees", "actPurgeTimesheets" })
        QVERIFY2(!bare.findChild<QAction*>(QLatin1String(name))->isEnabled(), name);
    for (const char* name : { "actQuit", "actHelp", "actAbout" })
        QVERIFY2(bare.findChild<QAction*>(QLatin1String(name))->isEnabled(), name);
    QVERIFY(action("actEmployees")->isEnabled());

    // A selection command is available only when its dialog and tag are served.
    main->openSelection = [](const QString&, int, const QDate&, const QDate&) {};
    // With this rule actPurgeTimesheets stays disabled through its tag 7, and actRepDetHeuEmp
    // because it opens FSelDatEmp, as the next test's trace shows.
    main->selectionAvailable = [](const QString& dialog, int tag) { return dialog == QLatin1String("FSelDat") && tag != 7; };
    main->updateCommands();
    for (const char* name : { "actRepHeuPrj", "actRepHeuPrjEmp", "actRepHeuPrjAct", "actRepHeuPrjActEmp", "actRepDetHeuPrj", "actExportTimesheets" })
        QVERIFY2(action(name)->isEnabled(), name);
    for (const char* name : { "actRepHeuEmp", "actRepDetHeuEmp", "actPurgeTimesheets" })
        QVERIFY2(!action(name)->isEnabled(), name);
}

void TestMainWindow::selectionsGetThePeriodOfTheCalendarDate()
{
    struct Opened {
        QString dialog;
        int tag;
        QDate first, last;
    };
    QList<Opened> opened;
    main->openSelection = [&](const QString& d, int tag, const QDate& f, const QDate& l) { opened << Opened { d, tag, f, l }; };
    main->calendarDate = [] { return QDate(2026, 12, 9); }; // a Wednesday
    main->selectedDayTab = [] { return 2; };               // periods start on Monday
    main->updateCommands();
    action("actRepHeuPrjActEmp")->trigger();
    action("actRepDetHeuEmp")->trigger();
    action("actPurgeTimesheets")->trigger();
    QCOMPARE(opened.size(), 3);
    QCOMPARE(opened[0].dialog, QStringLiteral("FSelDat"));
    QCOMPARE(opened[0].tag, 6);
    // Wednesday 9 December with Monday-start periods gives Monday the 7th to Sunday the 13th.
    QCOMPARE(opened[0].first, QDate(2026, 12, 7));
    QCOMPARE(opened[0].last, QDate(2026, 12, 13));
    QCOMPARE(opened[1].dialog, QStringLiteral("FSelDatEmp"));
    QCOMPARE(opened[1].tag, 8);
    QCOMPARE(opened[2].tag, 7);
    // The purge, tag 7, gets today as both dates instead of the calendar's week.
    QCOMPARE(opened[2].first, QDate::currentDate());
    QCOMPARE(opened[2].last, QDate::currentDate());
}

void TestMainWindow::helpOpensThePresentation()
{
    QList<QUrl> opened;
    // Captures URLs instead of launching anything; the opener is reset at the end so it does not
    // reach later tests.
    qui::Help::setOpener([&](const QUrl& u) { opened << u; });
    qui::Help::setPages(QStringLiteral(":/help"));
    main->show();
    main->activateWindow();
    // F1 is sent only once the window is active, since a window shortcut reaches only the active
    // window.
    QVERIFY(QTest::qWaitForWindowActive(main.get()));
    QTest::keyClick(main.get(), Qt::Key_F1);
    QCOMPARE(opened.size(), 1);
    QVERIFY2(opened.first().toString().contains(QLatin1String("ID_PRESENTATION")), qPrintable(opened.first().toString()));
    qui::Help::setOpener({});
}

void TestMainWindow::aboutShowsVersions()
{
    QStringList texts;
    // The scripted service hands the dialog to this hook instead of running it; its labels are
    // collected and Accepted is returned as its result.
    dialogs->onDialog = [&](QDialog* d) {
        for (QLabel* l : d->findChildren<QLabel*>())
            texts << l->text();
        d->grab().save(QStringLiteral("/tmp/qm-about.png"));
        return int(QDialog::Accepted);
    };
    action("actAbout")->trigger();
    QVERIFY(texts.contains(QStringLiteral("Product version : 3.53")));
    QVERIFY(texts.contains(QStringLiteral("Database version : 3.50")));
    QVERIFY(texts.contains(QStringLiteral("BDE version : 1.00")));
    QCOMPARE(TFAbout::engineVersionText(500), QStringLiteral("5.00"));
}

void TestMainWindow::waitWindowTags_data()
{
    QTest::addColumn<int>("tag");
    QTest::addColumn<int>("height");
    // Tag 0 gives the 65-pixel window; tags 1 and 2 give 163 pixels.
    QTest::newRow("plain") << 0 << 65;
    QTest::newRow("recycle") << 1 << 163;
    QTest::newRow("copy") << 2 << 163;
}

void TestMainWindow::waitWindowTags()
{
    QFETCH(int, tag);
    QFETCH(int, height);
    QPointer<TFWait> wait = TFMain::ShowWait(tag);
    QVERIFY(wait->isVisible());
    QCOMPARE(wait->tag(), tag);
    QCOMPARE(wait->height(), height);
    QCOMPARE(wait->windowTitle(), Res::AppTitle);
    // Lets the event loop paint the window before it is grabbed.
    QTest::qWait(150);
    wait->grab().save(QStringLiteral("/tmp/qm-wait-%1.png").arg(tag));
    wait->close();
    QTRY_VERIFY(wait.isNull()); // closing frees it
}

void TestMainWindow::renders()
{
    main->resize(800, 520);
    main->show();
    action("actEmployees")->trigger();
    QTest::qWait(50);
    main->grab().save(QStringLiteral("/tmp/qm-main.png"));
    TFSplash splash;
    splash.Gauge1()->setMaxValue(70);
    splash.Gauge1()->setForeColor(QColor(255, 255, 0));
    splash.Gauge1()->setProgress(30);
    splash.setTitleColour(QColor(255, 255, 0));
    QCOMPARE(splash.size(), QSize(378, 120));
    splash.grab().save(QStringLiteral("/tmp/qm-splash.png"));
    TFFin fin;
    fin.show();
    fin.Gauge1()->setProgress(50);
    // TFFin's gauge has a maximum of 70 without being set, the value the shutdown gauge reaches in
    // the start-up tests.
    QCOMPARE(fin.Gauge1()->maxValue(), 70);
    fin.grab().save(QStringLiteral("/tmp/qm-fin.png"));
}

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"

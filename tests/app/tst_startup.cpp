/*
 * Runs the whole start-up path through StartUp and the global FMain and FData it leaves behind,
 * against the directory the QUILLMARK alias points at inside a test environment. Each test first
 * prepares that directory, often through setSysVer, which creates the schema on an empty database
 * and then sets or removes the Sys version row. It then scripts dialog answers, file names and
 * filters, runs StartUp and checks its result, the exit status, the recorded messages and the
 * data. end deletes the globals and clears the error hook. cleanup calls it after every test, and
 * tests that start twice close the main window and call it between runs.
 */
#include "DbfReader.h"
#include "SelDat.h"
#include "Data.h"
#include "DialogService.h"
#include "ErrorReporter.h"
#include "Fin.h"
#include "Gauge.h"
#include "Main.h"
#include "Res.h"
#include "SettingsStore.h"
#include "Startup.h"
#include "TestEnv.h"
#include "TitlesColour.h"
#include "Cal.h"
#include "Tem.h"

#include <QMdiArea>
#include <QScopeGuard>
#include <QTemporaryFile>
#include <cstdio>
#include <unistd.h>
#include <QMdiSubWindow>

#include <QtTest>

class TestStartup : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void freshDirectoryStartsAndShutsDownInOrder();
    void reopensSchema35WithoutQuestion();
    void versionDecides_data();
    void versionDecides();
    void upgradeRefusedWhileAnotherWorkstationHasItOpen();
    void unreadableDatabaseEndsWithFailure();
    void missingLevelEntryEndsWithFailure();
    void colourReadAndWrittenBack();
    void timesheetWindowFirstAndReportPeriod();
    void exportCommandsThroughTheMenu();
    void timesheetExportAndPurgeThroughTheMenu();
    void newDatabaseOnlyWhereAllowed_data();
    void newDatabaseOnlyWhereAllowed();
    void failuresAreExplained_data();
    void failuresAreExplained();

private:
    void setSysVer(const QVariant& version);
    void end();

    std::unique_ptr<TestEnv> env;
    std::unique_ptr<qui::ScriptedDialogService> dialogs;
    // Directory the alias points at, fresh for each test; messages naming a directory are compared
    // against it.
    QString dir;
};

void TestStartup::init()
{
    env = std::make_unique<TestEnv>();
    dialogs = std::make_unique<qui::ScriptedDialogService>();
    dir = env->newDatabaseDir();
    qdb::EngineConfig::instance().ensureExists(TFData::EngineDefaults());
    qdb::EngineConfig::instance().setAliasPath(QStringLiteral("QUILLMARK"), dir);
}

void TestStartup::end()
{
    // Clears any error hook set during the run, then deletes whatever FMain and FData point at.
    qui::setErrorHook({});
    delete FMain;
    delete FData;
}

void TestStartup::cleanup()
{
    end();
    dialogs.reset();
    env.reset();
}

void TestStartup::setSysVer(const QVariant& version)
{
    qdb::Database db;
    db.setAliasName(QStringLiteral("QUILLMARK"));
    // The schema is created only on a database with no tables yet, so a directory that already
    // holds one keeps its data.
    db.setAfterConnect([](qdb::Database& d) {
        if (d.tableNames().isEmpty())
            TFData::CreateSchema(d);
    });
    db.open();
    // An invalid QVariant removes the Sys row, the case versionDecides expects to read as version
    // 0.
    if (version.isValid())
        db.execute(QStringLiteral("UPDATE Sys SET SYSVER = ?"), { version });
    else
        db.execute(QStringLiteral("DELETE FROM Sys"));
}

void TestStartup::freshDirectoryStartsAndShutsDownInOrder()
{
    // No answers are scripted here; the creation question is still recorded, with Yes/No buttons
    // and No as default.
    QVERIFY(StartUp());
    // A directory the administrator named, without a database: created once the user agreed.
    QCOMPARE(dialogs->messages.size(), 1);
    QCOMPARE(dialogs->messages[0].caption, Res::CaptionConfirmation);
    QCOMPARE(dialogs->messages[0].text, Res::NoDatabaseHere.arg(dir));
    QCOMPARE(dialogs->messages[0].buttons, qui::Buttons::YesNo);
    QCOMPARE(dialogs->messages[0].defaultAnswer, std::optional<qui::Answer>(qui::Answer::No));
    dialogs->messages.clear();
    QVERIFY(FMain->isVisible());
    // An error no command catches is shown in a standard error box with its own message.
    qui::reportError(std::runtime_error("'2/30/26' is not a valid date"));
    QCOMPARE(dialogs->messages.size(), 1);
    QCOMPARE(dialogs->messages[0].caption, QStringLiteral("Error ..."));
    QCOMPARE(dialogs->messages[0].text, QStringLiteral("'2/30/26' is not a valid date"));
    QCOMPARE(dialogs->messages[0].icon, qui::Icon::Error);
    dialogs->messages.clear();
    for (qdb::Table* t : FData->TablesInOpenOrder())
        QVERIFY2(t->active(), qPrintable(t->objectName()));
    // A new database is at schema version 3.5, and the engine's net file directory is NET under
    // the database directory.
    QCOMPARE(FData->TabSysSYSVER->asFloat(), 3.5);
    QCOMPARE(FData->Db->netFileDir(), dir + QStringLiteral("/NET"));
    // After start-up DayNames holds seven names, Sunday first.
    QCOMPARE(DayNames.size(), 7);
    QCOMPARE(DayNames.first(), QStringLiteral("Sunday"));

    QStringList closed;
    QList<int> gauge;
    // Each table's closed signal records its name and the shutdown gauge's progress at that
    // moment, or -1 while no FFin exists; the database adds "Db" when its connection drops.
    for (qdb::Table* t : FData->TablesInOpenOrder())
        connect(t, &qdb::Dataset::closed, this, [&closed, &gauge, t]() {
            closed << t->objectName();
            gauge << (FFin ? FFin->Gauge1()->progress() : -1);
        });
    connect(FData->Db, &qdb::Database::connectionChanged, this, [&](bool on) {
        if (!on) {
            closed << QStringLiteral("Db");
            gauge << (FFin ? FFin->Gauge1()->progress() : -1);
        }
    });
    // Closing the main window runs the whole shutdown: the tables close in their open order, then
    // the database.
    FMain->close();
    QCOMPARE(closed, (QStringList { "TabEmp", "TabPrj", "TabAct", "TabPrjAct", "TabTem", "TabTemTmp", "TabSys", "Db" }));
    // The gauge is read as each closes, before its own step: it ends full after the eighth.
    QCOMPARE(gauge, (QList<int> { 0, 10, 20, 30, 40, 40, 50, 60 }));
    QCOMPARE(FMain->shutdownGauge(), 70);
    QVERIFY(!FFin); // freed
}

void TestStartup::reopensSchema35WithoutQuestion()
{
    // The first run creates the database after the question; one employee is posted so the second
    // run can be checked against the same data.
    QVERIFY(StartUp());
    FData->TabEmp->append();
    FData->TabEmpEMPCOD->setAsString(QStringLiteral("E1"));
    FData->TabEmp->post();
    FMain->close();
    end();
    dialogs->messages.clear(); // the question that created it
    QVERIFY(StartUp());
    // A database already at 3.5 reopens without any question and keeps the employee posted in the
    // first run.
    QVERIFY(dialogs->messages.isEmpty());
    QCOMPARE(FData->TabEmp->recordCount(), 1);
}

void TestStartup::versionDecides_data()
{
    QTest::addColumn<QVariant>("version");
    QTest::addColumn<int>("answer"); // to the upgrade question
    QTest::addColumn<bool>("runs");
    QTest::addColumn<QStringList>("messages");
    // Caption of the upgrade question, the only message recorded when an older version is found.
    const QString question = QStringLiteral("Confirmation ...");
    QTest::newRow("3.5 runs") << QVariant(3.5) << int(qui::Answer::Yes) << true << QStringList();
    // Newer than 3.5: only a warning is shown and StartUp returns false.
    QTest::newRow("3.51 is newer") << QVariant(3.51) << int(qui::Answer::Yes) << false << QStringList { Res::CaptionWarning };
    QTest::newRow("3.49 upgraded") << QVariant(3.49) << int(qui::Answer::Yes) << true << QStringList { question };
    // Declining the upgrade ends start-up with no message after the question.
    QTest::newRow("3.49 declined ends silently") << QVariant(3.49) << int(qui::Answer::No) << false << QStringList { question };
    QTest::newRow("no Sys row reads as 0") << QVariant() << int(qui::Answer::Yes) << true << QStringList { question };
}

void TestStartup::versionDecides()
{
    QFETCH(QVariant, version);
    QFETCH(int, answer);
    QFETCH(bool, runs);
    QFETCH(QStringList, messages);
    setSysVer(version);
    // One scripted answer, used for the upgrade question when it is asked.
    dialogs->answers = { qui::Answer(answer) };
    QCOMPARE(StartUp(), runs);
    QStringList captions;
    for (const auto& m : dialogs->messages)
        captions << m.caption;
    QCOMPARE(captions, messages);
    if (messages.contains(Res::CaptionWarning)) {
        QCOMPARE(dialogs->messages.first().text, Res::DatabaseTooNew);
        QCOMPARE(dialogs->messages.first().icon, qui::Icon::Warning);
    }
    QCOMPARE(FMain->isVisible(), runs);
    if (runs) {
        QCOMPARE(FData->TabSysSYSVER->asFloat(), 3.5);
        // A Sys row with a counter of at least 1 exists after any successful start, even where the
        // test deleted the row.
        QVERIFY(FData->TabSysSYSTEMCODCPT->asInteger() >= 1);
    }
}

void TestStartup::upgradeRefusedWhileAnotherWorkstationHasItOpen()
{
    setSysVer(3.4);
    // A second connection on the same alias stays open for the whole test, so it is still open
    // while StartUp runs.
    qdb::Database other;
    other.setAliasName(QStringLiteral("QUILLMARK"));
    other.open();
    QVERIFY(!StartUp());
    // Two messages are recorded; the last is the upgrade failure in an error box.
    QCOMPARE(dialogs->messages.size(), 2);
    QCOMPARE(dialogs->messages.last().text, Res::UpgradeFailed);
    QCOMPARE(dialogs->messages.last().caption, Res::CaptionError);
    QCOMPARE(dialogs->messages.last().icon, qui::Icon::Error);
}

void TestStartup::unreadableDatabaseEndsWithFailure()
{
    QFile f(QDir(dir).filePath(QStringLiteral("tables.sqlite")));
    QVERIFY(f.open(QIODevice::WriteOnly));
    // 8192 bytes of 'z' make tables.sqlite unreadable as a database.
    f.write(QByteArray(8192, 'z'));
    f.close();
    int status = 0;
    QVERIFY(!StartUp(&status));
    // The failed start reports exit status 1 through the pointer.
    QCOMPARE(status, 1);
    QCOMPARE(dialogs->messages.size(), 1);
    QCOMPARE(dialogs->messages.first().text, Res::DatabaseFailure);
    QCOMPARE(dialogs->messages.first().caption, Res::CaptionWarning);
    // The failure box pairs the warning caption with the information icon.
    QCOMPARE(dialogs->messages.first().icon, qui::Icon::Information);
    // The damaged file keeps its 8192 bytes and is not replaced by a new database.
    QCOMPARE(QFileInfo(f.fileName()).size(), 8192);
}

void TestStartup::missingLevelEntryEndsWithFailure()
{
    setSysVer(3.5);
    // The configuration is rebuilt with only the dBase table-create version and the alias path, so
    // the other entries of TFData::EngineDefaults are absent.
    QFile::remove(env->configFile());
    qdb::EngineConfig::instance().ensureExists(
        { { QStringLiteral("\\DRIVERS\\DBASE\\TABLE CREATE\\"), { { QStringLiteral("VERSION"), QStringLiteral("4") } } },
            { qdb::EngineConfig::aliasNode(QStringLiteral("QUILLMARK")), { { QStringLiteral("PATH"), dir } } } });
    QVERIFY(!StartUp());
    QCOMPARE(dialogs->messages.size(), 1);
    QCOMPARE(dialogs->messages.first().text, Res::DatabaseFailure);
}

void TestStartup::colourReadAndWrittenBack()
{
    QVERIFY(StartUp());
    // With no stored value the titles colour is 0xFFFF, and start-up writes that value to the
    // registry under Res::RegistryKey.
    QCOMPARE(TitlesColour(), quint32(0xFFFF));
    QCOMPARE(qui::ReadRegInteger(qui::RootKey::LocalMachine, Res::RegistryKey, 0x123456, Res::RegistryColour), quint32(0xFFFF));
    FMain->close();
    end();
    // A value written between runs is the one the next start uses.
    qui::WriteRegInteger(qui::RootKey::LocalMachine, Res::RegistryKey, 0x00FF8000, Res::RegistryColour);
    QVERIFY(StartUp());
    QCOMPARE(TitlesColour(), quint32(0x00FF8000));
}


void TestStartup::timesheetWindowFirstAndReportPeriod()
{
    setSysVer(3.5);
    {
        qdb::Database db;
        db.setAliasName(QStringLiteral("QUILLMARK"));
        db.open();
        db.execute(QStringLiteral("UPDATE Sys SET SYSPREJOUPER = 1")); // periods start on Monday
    }
    QVERIFY(StartUp());
    // With version 3.5, start-up creates the timesheet and calendar windows and opens on the
    // timesheet view, maximized, at today's date.
    QVERIFY(FTem && FCal);
    QCOMPARE(FMain->timesheetViewFlag(), 1);
    QVERIFY(FMain->subWindow(TFMain::View::Timesheets)->isMaximized());
    QCOMPARE(FTem->calendarDate(), QDate::currentDate());

    // A Wednesday chosen in the calendar: the reports get Monday to Sunday of its week.
    FCal->setDate(QDate(2021, 3, 10));
    FCal->MonthCalendar1Click();
    // MonthCalendar1Click stores the period on the main window: 10 March gives 8 to 14 March.
    QCOMPARE(FMain->periodStart(), QDate(2021, 3, 8));
    QCOMPARE(FMain->periodEnd(), QDate(2021, 3, 14));

    // The click handlers switch the flag the same way the actions do.
    FMain->CalendarClick();
    QVERIFY(FCal->isVisible());
    FMain->EmployeesClick();
    QCOMPARE(FMain->timesheetViewFlag(), 0);
    FMain->TimesheetsClick();
    QCOMPARE(FMain->timesheetViewFlag(), 1);
}

// The Export commands of the Options menu ask for the file in the database directory and
// write it with the writer of the filter chosen.
void TestStartup::exportCommandsThroughTheMenu()
{
    QM_REQUIRE_DBFREAD();
    setSysVer(3.5);
    {
        qdb::Database db;
        db.setAliasName(QStringLiteral("QUILLMARK"));
        db.open();
        // One row per table, so the project-activity export has names to join.
        db.execute(QStringLiteral("INSERT INTO Emp VALUES ('E1', 'Employé')"));
        db.execute(QStringLiteral("INSERT INTO Prj VALUES ('P1', 'Projet')"));
        db.execute(QStringLiteral("INSERT INTO Act VALUES (1, 'Analyse')"));
        db.execute(QStringLiteral("INSERT INTO PrjAct VALUES ('P1', 1)"));
    }
    QVERIFY(StartUp());
    auto action = [](const char* name) { return FMain->findChild<QAction*>(QLatin1String(name)); };
    // All four export commands are present and enabled once the tables are open.
    for (const char* name : { "actExportEmployees", "actExportProjects", "actExportActivities", "actExportProjectActivities" })
        QVERIFY2(action(name) && action(name)->isEnabled(), name);
    // File names and filters are consumed in order: emp.txt with filter 2, then prjact.dbf with
    // filter 1.
    dialogs->fileNames = { env->path(QStringLiteral("emp.txt")), env->path(QStringLiteral("prjact.dbf")) };
    dialogs->selectedFilters = { 2, 1 };
    action("actExportEmployees")->trigger();
    action("actExportProjectActivities")->trigger();
    QFile text(env->path(QStringLiteral("emp.txt")));
    QVERIFY(text.open(QIODevice::ReadOnly));
    // Filter 2 writes tab-separated text with a tab after every field, CR LF line ends, and é as
    // the single byte 0xE9.
    QCOMPARE(text.readAll(), QByteArray("EMPCOD\tEMPNOM\t\r\nE1\tEmploy\xe9\t\r\n"));
    const QJsonObject t = dbfreader::read(env->path(QStringLiteral("prjact.dbf")));
    QVERIFY2(!t.contains(QStringLiteral("error")), qPrintable(t.value(QStringLiteral("error")).toString()));
    // The dBase file holds one record joining P1 and activity 1 with their names.
    QCOMPARE(t.value(QStringLiteral("records")).toArray(), QJsonArray({ QJsonArray({ "P1", "Projet", 1, "Analyse" }) }));
}

// Export > Timesheets and Purge > Timesheets open the selection dialog, whose Ok runs the
// export or the purge over its two dates.
void TestStartup::timesheetExportAndPurgeThroughTheMenu()
{
    setSysVer(3.5);
    {
        qdb::Database db;
        db.setAliasName(QStringLiteral("QUILLMARK"));
        db.open();
        db.execute(QStringLiteral("INSERT INTO Emp VALUES ('E1', 'Employé')"));
        db.execute(QStringLiteral("INSERT INTO Prj VALUES ('P1', 'Projet')"));
        db.execute(QStringLiteral("INSERT INTO Act VALUES (1, 'Analyse')"));
        const QString tem = QStringLiteral("INSERT INTO Tem (TEMCOD, TEMDAT, EMPCOD, TEMNBRHEU, ACTCOD, TEMFAC, TEMNOT, PRJCOD) VALUES (?, ?, 'E1', ?, 1, ?, ?, 'P1')");
        // Three entries on 9, 10 and 11 March 2021; only the first is billable, and its note
        // contains a tab.
        db.execute(tem, { 1, "2021-03-09", 7.5, 1, "a\tb" });
        db.execute(tem, { 2, "2021-03-10", 2, 0, QVariant() });
        db.execute(tem, { 3, "2021-03-11", 1, 0, QVariant() });
    }
    QVERIFY(StartUp());
    auto action = [](const char* name) { return FMain->findChild<QAction*>(QLatin1String(name)); };
    QVERIFY(action("actExportTimesheets")->isEnabled());
    QVERIFY(action("actPurgeTimesheets")->isEnabled());
    QStringList dialogsRun;
    // Each selection dialog records its tag, is given 9 to 10 March and runs its Ok handler; any
    // other dialog is accepted.
    dialogs->onDialog = [&](QDialog* d) {
        auto* sel = qobject_cast<TFSelDat*>(d);
        if (!sel)
            return int(QDialog::Accepted);
        dialogsRun << QString::number(sel->tag());
        sel->setPeriod(QDate(2021, 3, 9), QDate(2021, 3, 10));
        sel->BitBtn1Click();
        return sel->result();
    };
    dialogs->fileNames = { env->path(QStringLiteral("tem.txt")) };
    dialogs->selectedFilters = { 2 };
    action("actExportTimesheets")->trigger();
    QFile text(env->path(QStringLiteral("tem.txt")));
    QVERIFY(text.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = text.readAll().split('\n');
    QCOMPARE(lines.size(), 4); // header, two entries, and the end after the last CR LF
    // The billable entry is written as "Vrai", and the tab in its note comes out as a space.
    QVERIFY(lines[1].endsWith("\tVrai\ta b\t\r"));

    // Yes is scripted for the question the purge asks.
    dialogs->answers = { qui::Answer::Yes };
    action("actPurgeTimesheets")->trigger();
    // The export opened the selection dialog with tag 4 and the purge with tag 7.
    QCOMPARE(dialogsRun, QStringList({ "4", "7" }));
    qdb::Query q;
    q.setDatabase(FData->Db);
    q.setSql({ QStringLiteral("Select TemCod From Tem") });
    q.open();
    // Only entry 3, dated 11 March and outside the chosen period, survives the purge.
    QCOMPARE(q.recordCount(), 1);
    QCOMPARE(q.fields().front()->asInteger(), 3);
}

void TestStartup::newDatabaseOnlyWhereAllowed_data()
{
    QTest::addColumn<QString>("where");
    QTest::addColumn<int>("answer"); // to the creation question
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("runs");
    QTest::addColumn<int>("status");
    // status is checked only when StartUp returns false: 0 after a declined question, 1 for a
    // missing directory.
    QTest::newRow("own data directory on first run") << "default" << int(qui::Answer::No) << false << true << 0;
    QTest::newRow("named directory, Yes") << "named" << int(qui::Answer::Yes) << true << true << 0;
    QTest::newRow("named directory, No") << "named" << int(qui::Answer::No) << true << false << 0;
    QTest::newRow("named directory missing") << "missing" << int(qui::Answer::Yes) << false << false << 1;
}

// A new, empty database appears silently only in the user's own data directory, which the
// program configured itself; a named directory gets one only when the user agrees, and a
// missing one (a share not mounted) gets nothing at all.
void TestStartup::newDatabaseOnlyWhereAllowed()
{
    QFETCH(QString, where);
    QFETCH(int, answer);
    QFETCH(bool, asked);
    QFETCH(bool, runs);
    QFETCH(int, status);
    const QByteArray home = qgetenv("HOME");
    // HOME is restored on every exit from the test, including a failed check, since the default
    // case changes it.
    auto restoreHome = qScopeGuard([&home] { qputenv("HOME", home); });
    QString target = dir;
    if (where == QLatin1String("default")) {
        // A first run: no engine configuration yet, and a home of the test's own.
        qputenv("HOME", QFile::encodeName(env->path(QStringLiteral("home"))));
        QFile::remove(env->configFile());
        // With HOME moved, the default data directory lies inside the test environment and does
        // not exist yet.
        target = TFData::DefaultDataDirectory();
        QVERIFY(target.startsWith(env->path()));
        QVERIFY(!QFileInfo::exists(target));
    } else if (where == QLatin1String("missing")) {
        target = env->path(QStringLiteral("share/quillmark"));
        // A path under a directory that does not exist stands for a share that is not mounted.
        qdb::EngineConfig::instance().setAliasPath(QStringLiteral("QUILLMARK"), target);
    }
    dialogs->answers = { qui::Answer(answer) };
    int exitStatus = -1;
    QCOMPARE(StartUp(&exitStatus), runs);
    if (!runs)
        QCOMPARE(exitStatus, status);
    QStringList texts;
    for (const auto& m : dialogs->messages)
        texts << m.text;
    if (asked)
        QCOMPARE(texts, QStringList { Res::NoDatabaseHere.arg(target) });
    else if (runs)
        QCOMPARE(texts, QStringList());
    const QStringList inDirectory = QDir(target).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    if (runs) {
        // The database directory is reported with a trailing slash.
        QCOMPARE(FData->Db->directory(), target + QLatin1Char('/'));
        QVERIFY(inDirectory.contains(QStringLiteral("tables.sqlite")));
        QCOMPARE(FData->TabSysSYSVER->asFloat(), 3.5);
    } else if (where == QLatin1String("missing")) {
        QCOMPARE(texts, QStringList { Res::DatabaseFailure });
        // A missing directory is not created, not even its parent share directory.
        QVERIFY(!QFileInfo::exists(env->path(QStringLiteral("share"))));
    } else {
        QCOMPARE(inDirectory, QStringList()); // No: nothing created, not even the lock directory
    }
}

void TestStartup::failuresAreExplained_data()
{
    QTest::addColumn<QString>("failure");
    QTest::addColumn<QString>("explained"); // in the box's details and on standard error
    // Each row names a setup below and a phrase that the explanation must contain.
    QTest::newRow("share not mounted") << "missing" << "does not exist. If it is on a network drive, is the drive connected?";
    QTest::newRow("empty database file") << "empty" << "is damaged: it is empty";
    QTest::newRow("opened exclusively elsewhere") << "exclusive" << "opened exclusively by another user";
    QTest::newRow("table missing") << "table" << "Table does not exist. Table: Tem.db";
}

// Each start-up failure keeps its one sentence, and says why underneath: what the engine
// explained and its listing, in the box's details and on standard error; the exit status is 1.
void TestStartup::failuresAreExplained()
{
    QFETCH(QString, failure);
    QFETCH(QString, explained);
    std::unique_ptr<qdb::Database> other;
    const QString file = QDir(dir).filePath(QStringLiteral("tables.sqlite"));
    if (failure == QLatin1String("missing")) {
        qdb::EngineConfig::instance().setAliasPath(QStringLiteral("QUILLMARK"), env->path(QStringLiteral("share/quillmark")));
    } else if (failure == QLatin1String("empty")) {
        // Opening for writing leaves tables.sqlite as a zero-byte file.
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
    } else if (failure == QLatin1String("exclusive")) {
        setSysVer(3.5);
        // Kept in other until the test ends, so the exclusive open is still in force while StartUp
        // runs.
        other = std::make_unique<qdb::Database>();
        other->setAliasName(QStringLiteral("QUILLMARK"));
        other->setExclusive(true);
        other->open();
    } else {
        setSysVer(3.5);
        qdb::Database db;
        db.setAliasName(QStringLiteral("QUILLMARK"));
        db.open();
        // Dropping Tem leaves a database that opens but lacks a table that start-up needs.
        db.execute(QStringLiteral("DROP TABLE Tem"));
    }

    QTemporaryFile err;
    QVERIFY(err.open());
    // Standard error is redirected to the temporary file at descriptor level, so output from any
    // code in the process is captured; the saved descriptor restores it afterwards.
    const int saved = ::dup(2);
    ::dup2(err.handle(), 2);
    int status = 0;
    const bool ran = StartUp(&status);
    // Flushed before restoring, so buffered stderr output lands in the file and not on the
    // terminal.
    std::fflush(stderr);
    ::dup2(saved, 2);
    ::close(saved);
    QVERIFY(!ran);
    QCOMPARE(status, 1);
    QCOMPARE(dialogs->messages.size(), 1);
    const auto& box = dialogs->messages.first();
    QCOMPARE(box.text, Res::DatabaseFailure);
    QCOMPARE(box.caption, Res::CaptionWarning);
    QCOMPARE(box.icon, qui::Icon::Information);
    QVERIFY2(box.details.contains(explained), qPrintable(box.details));
    QVERIFY2(box.details.contains(QStringLiteral("Error code : ")), qPrintable(box.details)); // the listing
    err.seek(0);
    const QString written = QString::fromLocal8Bit(err.readAll());
    // Standard error gets the box text, a newline, then the same details.
    QVERIFY2(written.contains(Res::DatabaseFailure + QLatin1Char('\n') + box.details), qPrintable(written));
    if (failure == QLatin1String("empty"))
        QCOMPARE(QFileInfo(file).size(), 0); // refused as damaged, never made a new database
}

QTEST_MAIN(TestStartup)
#include "tst_startup.moc"

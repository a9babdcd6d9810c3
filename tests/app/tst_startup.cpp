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

private:
    void setSysVer(const QVariant& version);
    void end();

    std::unique_ptr<TestEnv> env;
    std::unique_ptr<qui::ScriptedDialogService> dialogs;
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
    db.setAfterConnect([](qdb::Database& d) {
        if (d.tableNames().isEmpty())
            TFData::CreateSchema(d);
    });
    db.open();
    if (version.isValid())
        db.execute(QStringLiteral("UPDATE Sys SET SYSVER = ?"), { version });
    else
        db.execute(QStringLiteral("DELETE FROM Sys"));
}

void TestStartup::freshDirectoryStartsAndShutsDownInOrder()
{
    QVERIFY(StartUp());
    QVERIFY(dialogs->messages.isEmpty());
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
    QCOMPARE(FData->TabSysSYSVER->asFloat(), 3.5);
    QCOMPARE(FData->Db->netFileDir(), dir + QStringLiteral("/NET"));
    QCOMPARE(DayNames.size(), 7);
    QCOMPARE(DayNames.first(), QStringLiteral("Sunday"));

    QStringList closed;
    QList<int> gauge;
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
    FMain->close();
    QCOMPARE(closed, (QStringList { "TabEmp", "TabPrj", "TabAct", "TabPrjAct", "TabTem", "TabTemTmp", "TabSys", "Db" }));
    // The gauge is read as each closes, before its own step: it ends full after the eighth.
    QCOMPARE(gauge, (QList<int> { 0, 10, 20, 30, 40, 40, 50, 60 }));
    QCOMPARE(FMain->shutdownGauge(), 70);
    QVERIFY(!FFin); // freed
}

void TestStartup::reopensSchema35WithoutQuestion()
{
    QVERIFY(StartUp());
    FData->TabEmp->append();
    FData->TabEmpEMPCOD->setAsString(QStringLiteral("E1"));
    FData->TabEmp->post();
    FMain->close();
    end();
    QVERIFY(StartUp());
    QVERIFY(dialogs->messages.isEmpty());
    QCOMPARE(FData->TabEmp->recordCount(), 1);
}

void TestStartup::versionDecides_data()
{
    QTest::addColumn<QVariant>("version");
    QTest::addColumn<int>("answer"); // to the upgrade question
    QTest::addColumn<bool>("runs");
    QTest::addColumn<QStringList>("messages");
    const QString question = QStringLiteral("Confirmation ...");
    QTest::newRow("3.5 runs") << QVariant(3.5) << int(qui::Answer::Yes) << true << QStringList();
    QTest::newRow("3.51 is newer") << QVariant(3.51) << int(qui::Answer::Yes) << false << QStringList { Res::CaptionWarning };
    QTest::newRow("3.49 upgraded") << QVariant(3.49) << int(qui::Answer::Yes) << true << QStringList { question };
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
        QVERIFY(FData->TabSysSYSTEMCODCPT->asInteger() >= 1);
    }
}

void TestStartup::upgradeRefusedWhileAnotherWorkstationHasItOpen()
{
    setSysVer(3.4);
    qdb::Database other;
    other.setAliasName(QStringLiteral("QUILLMARK"));
    other.open();
    QVERIFY(!StartUp());
    QCOMPARE(dialogs->messages.size(), 2);
    QCOMPARE(dialogs->messages.last().text, Res::UpgradeFailed);
    QCOMPARE(dialogs->messages.last().caption, Res::CaptionError);
    QCOMPARE(dialogs->messages.last().icon, qui::Icon::Error);
}

void TestStartup::unreadableDatabaseEndsWithFailure()
{
    QFile f(QDir(dir).filePath(QStringLiteral("tables.sqlite")));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(8192, 'z'));
    f.close();
    QVERIFY(!StartUp());
    QCOMPARE(dialogs->messages.size(), 1);
    QCOMPARE(dialogs->messages.first().text, Res::DatabaseFailure);
    QCOMPARE(dialogs->messages.first().caption, Res::CaptionWarning);
    QCOMPARE(dialogs->messages.first().icon, qui::Icon::Information);
    QCOMPARE(QFileInfo(f.fileName()).size(), 8192);
}

void TestStartup::missingLevelEntryEndsWithFailure()
{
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
    QCOMPARE(TitlesColour(), quint32(0xFFFF));
    QCOMPARE(qui::ReadRegInteger(qui::RootKey::LocalMachine, Res::RegistryKey, 0x123456, Res::RegistryColour), quint32(0xFFFF));
    FMain->close();
    end();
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
    QVERIFY(FTem && FCal);
    QCOMPARE(FMain->timesheetViewFlag(), 1);
    QVERIFY(FMain->subWindow(TFMain::View::Timesheets)->isMaximized());
    QCOMPARE(FTem->calendarDate(), QDate::currentDate());

    // A Wednesday chosen in the calendar: the reports get Monday to Sunday of its week.
    FCal->setDate(QDate(2021, 3, 10));
    FCal->MonthCalendar1Click();
    QCOMPARE(FMain->periodStart(), QDate(2021, 3, 8));
    QCOMPARE(FMain->periodEnd(), QDate(2021, 3, 14));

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
        db.execute(QStringLiteral("INSERT INTO Emp VALUES ('E1', 'Employé')"));
        db.execute(QStringLiteral("INSERT INTO Prj VALUES ('P1', 'Projet')"));
        db.execute(QStringLiteral("INSERT INTO Act VALUES (1, 'Analyse')"));
        db.execute(QStringLiteral("INSERT INTO PrjAct VALUES ('P1', 1)"));
    }
    QVERIFY(StartUp());
    auto action = [](const char* name) { return FMain->findChild<QAction*>(QLatin1String(name)); };
    for (const char* name : { "actExportEmployees", "actExportProjects", "actExportActivities", "actExportProjectActivities" })
        QVERIFY2(action(name) && action(name)->isEnabled(), name);
    dialogs->fileNames = { env->path(QStringLiteral("emp.txt")), env->path(QStringLiteral("prjact.dbf")) };
    dialogs->selectedFilters = { 2, 1 };
    action("actExportEmployees")->trigger();
    action("actExportProjectActivities")->trigger();
    QFile text(env->path(QStringLiteral("emp.txt")));
    QVERIFY(text.open(QIODevice::ReadOnly));
    QCOMPARE(text.readAll(), QByteArray("EMPCOD\tEMPNOM\t\r\nE1\tEmploy\xe9\t\r\n"));
    const QJsonObject t = dbfreader::read(env->path(QStringLiteral("prjact.dbf")));
    QVERIFY2(!t.contains(QStringLiteral("error")), qPrintable(t.value(QStringLiteral("error")).toString()));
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
        db.execute(tem, { 1, "2021-03-09", 7.5, 1, "a\tb" });
        db.execute(tem, { 2, "2021-03-10", 2, 0, QVariant() });
        db.execute(tem, { 3, "2021-03-11", 1, 0, QVariant() });
    }
    QVERIFY(StartUp());
    auto action = [](const char* name) { return FMain->findChild<QAction*>(QLatin1String(name)); };
    QVERIFY(action("actExportTimesheets")->isEnabled());
    QVERIFY(action("actPurgeTimesheets")->isEnabled());
    QStringList dialogsRun;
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
    QVERIFY(lines[1].endsWith("\tVrai\ta b\t\r"));

    dialogs->answers = { qui::Answer::Yes };
    action("actPurgeTimesheets")->trigger();
    QCOMPARE(dialogsRun, QStringList({ "4", "7" }));
    qdb::Query q;
    q.setDatabase(FData->Db);
    q.setSql({ QStringLiteral("Select TemCod From Tem") });
    q.open();
    QCOMPARE(q.recordCount(), 1);
    QCOMPARE(q.fields().front()->asInteger(), 3);
}

QTEST_MAIN(TestStartup)
#include "tst_startup.moc"

/*
 * Tests exporting tables and timesheets to Windows-1252 text or dBase files, and purging
 * timesheets over a date range. init builds a fresh database through the fixture and hooks the
 * wait window, the error reporter and the save dialog, so each call can be recorded. Each test
 * queues the dialog's answers in f.dialogs before calling a command: filter 1 picks dBase and 2
 * picks text. It then checks the written bytes, the dBase structure read back by dbfreader, or the
 * remaining row counts. cleanup removes the hooks before the fixture is destroyed.
 */
#include "AnsiCodePage.h"
#include "DbfReader.h"
#include "ErrorReporter.h"
#include "Export.h"
#include "ExportCommands.h"
#include "Purge.h"
#include "TimesheetFixture.h"

#include <QtTest>

namespace {

// Sun is the day before Mon, so entries on it fall just outside a Mon..Wed period.
const QDate Mon(2026, 3, 2), Tue(2026, 3, 3), Wed(2026, 3, 4), Sun(2026, 3, 1);

QByteArray readAll(const QString& file)
{
    QFile f(file);
    // An unreadable file yields "<missing>" rather than empty bytes, so a comparison against
    // expected output fails visibly instead of matching an empty expectation.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Rows as the reader gives them, each value as text ("" for null), sorted when asked.
QList<QStringList> rowsOf(const QJsonObject& table)
{
    QList<QStringList> rows;
    for (const QJsonValue& r : table.value(QStringLiteral("records")).toArray()) {
        QStringList row;
        for (const QJsonValue& v : r.toArray()) {
            // Object values give their text through their "f" member, booleans become T or F, and
            // numbers are printed through toInteger.
            if (v.isObject())
                row << v.toObject().value(QStringLiteral("f")).toString();
            else if (v.isBool())
                row << (v.toBool() ? QStringLiteral("T") : QStringLiteral("F"));
            else if (v.isDouble())
                row << QString::number(v.toInteger());
            else
                row << v.toString();
        }
        rows << row;
    }
    return rows;
}

// Each field becomes "NAME:TYPE", for example "TEMDAT:D", in the order the reader lists them.
QStringList columnsOf(const QJsonObject& table)
{
    QStringList out;
    for (const QJsonValue& f : table.value(QStringLiteral("fields")).toArray())
        out << f.toObject().value(QStringLiteral("name")).toString() + QLatin1Char(':') + f.toObject().value(QStringLiteral("type")).toString();
    return out;
}

// scripts/check-exports.sh opens the timesheet exports in LibreOffice: they are kept in
// $QM_EXPORT_DIR when it is set.
void keepForInspection(const QString& file)
{
    const QString dir = qEnvironmentVariable("QM_EXPORT_DIR");
    if (dir.isEmpty())
        return;
    const QString target = QDir(dir).filePath(QFileInfo(file).fileName());
    // QFile::copy does not overwrite an existing target, so any earlier copy is removed first.
    QFile::remove(target);
    QFile::copy(file, target);
}

} // namespace

// Each slot runs against a database rebuilt by init and torn down by cleanup, so tests share no
// data.
class TestExchange : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void cleanControlChars();
    void timesheetTextByteForByte();
    void timesheetDbase();
    void tableExports_data();
    void tableExports();
    void emptyTableAndPeriod_data();
    void emptyTableAndPeriod();
    void existingFileReplacedWithoutQuestion();
    void failurePartWayKeepsExistingFile_data();
    void failurePartWayKeepsExistingFile();
    void cancelledExportWritesNothing();

    void purgeRange_data();
    void purgeRange();
    void purgeAnsweredNo();
    void purgeClearsTimesheetWindow();
    void lockedEntryRefusesWholePurge();

private:
    void fill();
    int count(const QString& where = QStringLiteral("1=1"));

    TimesheetFixture f;
    // Tags passed to ShowWait, in call order: exports show tag 2, purges tag 1, and a cancelled or
    // declined command shows none.
    QList<int> waits;
    // Messages passed to the error hook; a command that fails reports here instead of throwing to
    // the test.
    QStringList errors;
    // The directory the export command offered to the save dialog, checked against the database
    // directory.
    QString dialogDirectory;
};

void TestExchange::init()
{
    f.create();
    waits.clear();
    errors.clear();
    // The wait widget deletes itself on close, so whoever closes it also frees it; only the tag is
    // kept.
    FData->ShowWait = [this](int tag) -> QWidget* {
        waits << tag;
        auto* w = new QWidget;
        w->setAttribute(Qt::WA_DeleteOnClose);
        return w;
    };
    qui::setErrorHook([this](const std::exception& e) { errors << QString::fromUtf8(e.what()); });
    // The dialog's answer comes from DialogService, which the fixture feeds from f.dialogs. The
    // chosen filter text becomes a 1-based index: "Text (*.txt)" is at index 1, giving 2. An
    // unknown filter gives -1, then max(1, 0) = 1, which is dBase.
    SetExportSaveDialog([this](const QString& directory, int* filterIndex) {
        dialogDirectory = directory;
        const QString filter = QStringLiteral("dBase (*.dbf);;Text (*.txt)");
        QString selected;
        const QString name = qui::DialogService::instance().saveFileName(nullptr, QString(), directory, filter, &selected, QStringLiteral("dbf"));
        *filterIndex = std::max(1, int(filter.split(QStringLiteral(";;")).indexOf(selected)) + 1);
        return name;
    });
}

void TestExchange::cleanup()
{
    // The hooks capture this, so they are cleared before the fixture goes, leaving nothing that
    // calls back into a finished test.
    qui::setErrorHook({});
    SetExportSaveDialog({});
    f.destroy();
}

// Entry 1's note holds CR LF and TAB, entry 3 lies before a Mon..Wed period, entry 4 points at an
// activity deleted below, and entry 5 has characters outside Windows-1252 and more digits than the
// exports keep.
void TestExchange::fill()
{
    f.addEmployee(QStringLiteral("E1"), QStringLiteral("Employé"));
    f.addEmployee(QStringLiteral("E2"), QStringLiteral("Frédérique"));
    f.addProject(QStringLiteral("P1"), QStringLiteral("Projet été"));
    f.addProject(QStringLiteral("P2"), QStringLiteral("Zeta"));
    f.addActivity(1, QStringLiteral("Analyse"));
    f.addActivity(2, QStringLiteral("Tests"));
    f.addActivity(3, QStringLiteral("Gone"));
    f.addLink(QStringLiteral("P1"), 1);
    f.addLink(QStringLiteral("P1"), 2);
    f.addLink(QStringLiteral("P2"), 2);
    f.addEntry(1, QStringLiteral("E1"), Mon, 7.5, true, QStringLiteral("P1"), 1, QStringLiteral("line1\r\nline2\tend"));
    f.addEntry(2, QStringLiteral("E2"), Tue, 8, false, QStringLiteral("P2"), 2);
    f.addEntry(3, QStringLiteral("E1"), Sun, 1, true, QStringLiteral("P1"), 1, QStringLiteral("before the period"));
    f.addEntry(4, QStringLiteral("E2"), Wed, 2.25, true, QStringLiteral("P1"), 3, QStringLiteral("activity deleted"));
    f.addEntry(5, QStringLiteral("E1"), Tue, 1.123456789012345, false, QStringLiteral("P1"), 2, QStringLiteral("Œuvre – Łódź"));
    // The activity of entry 4 is deleted: nothing ties entries to activities.
    f.exec(QStringLiteral("DELETE FROM Act WHERE ActCod = 3"));
}

// Counts Tem rows matching a raw SQL condition; the default "1=1" counts them all.
int TestExchange::count(const QString& where)
{
    return f.scalar(QStringLiteral("Select count(*) From Tem Where ") + where).toInt();
}

void TestExchange::cleanControlChars()
{
    // TAB, LF and CR each become one space, so "\r\n" gives two spaces and the length never
    // changes.
    QCOMPARE(CleanControlChars(QStringLiteral("a\tb\nc\rd\r\ne")), QStringLiteral("a b c d  e"));
    // Other control characters stay; the length is kept.
    const QString other = QStringLiteral("v\x0bt\x0c") + QChar(0x1a);
    QCOMPARE(CleanControlChars(other), other);
    QCOMPARE(CleanControlChars(QString()), QString());
}

void TestExchange::timesheetTextByteForByte()
{
    fill();
    f.open(Mon);
    const QString file = f.env->path(QStringLiteral("tem.txt"));
    // One queued file name and filter 2, so the export writes text.
    f.dialogs->fileNames = { file };
    f.dialogs->selectedFilters = { 2 };
    ExportTimesheets(Mon, Wed);
    QVERIFY2(errors.isEmpty(), qPrintable(errors.join(QLatin1Char('\n'))));
    // Exactly one wait window was shown, with the export tag.
    QCOMPARE(waits, QList<int>({ 2 }));
    QCOMPARE(dialogDirectory, FData->Db->directory());
    // Windows-1252 text, TAB after every value, CR LF; dates in the short date format of the
    // pinned English (United States) locale; the order by day, employee and project.
    const QByteArray expected = QByteArray("TEMDAT\tEMPCOD\tEMPNOM\tPRJCOD\tPRJDES\tACTCOD\tACTDES\tTEMNBRHEU\tTEMFAC\tTEMNOT\t\r\n")
        + "3/2/26\tE1\tEmploy\xe9\tP1\tProjet \xe9t\xe9\t1\tAnalyse\t7.5\tVrai\tline1  line2 end\t\r\n"
        + "3/3/26\tE1\tEmploy\xe9\tP1\tProjet \xe9t\xe9\t2\tTests\t1.12345678901235\tFaux\t\x8c" "uvre \x96 ?\xf3" "d?\t\r\n"
        + "3/3/26\tE2\tFr\xe9" "d\xe9rique\tP2\tZeta\t2\tTests\t8\tFaux\t\t\r\n";
    QCOMPARE(readAll(file), expected);
    // The export's query is closed once the file is written.
    QVERIFY(!FData->QExpTem->active());
    keepForInspection(file);
}

void TestExchange::timesheetDbase()
{
    QM_REQUIRE_DBFREAD();
    fill();
    f.open(Mon);
    const QString file = f.env->path(QStringLiteral("tem.dbf"));
    f.dialogs->fileNames = { file };
    f.dialogs->selectedFilters = { 1 };
    ExportTimesheets(Mon, Wed);
    QVERIFY2(errors.isEmpty(), qPrintable(errors.join(QLatin1Char('\n'))));
    const QJsonObject t = dbfreader::read(file);
    QVERIFY2(!t.contains(QStringLiteral("error")), qPrintable(t.value(QStringLiteral("error")).toString()));
    QCOMPARE(t.value(QStringLiteral("codepage")).toInt(), 0x03);
    QCOMPARE(t.value(QStringLiteral("encoding")).toString(), QStringLiteral("cp1252"));
    // TEMNOT is a memo column, so the export also writes tem.dbt next to tem.dbf, which is kept
    // below.
    QCOMPARE(columnsOf(t),
        QStringList({ "TEMDAT:D", "EMPCOD:C", "EMPNOM:C", "PRJCOD:C", "PRJDES:C", "ACTCOD:N", "ACTDES:C", "TEMNBRHEU:N", "TEMFAC:L",
            "TEMNOT:M" }));
    // The dBase rows carry the same cleaned note and '?' replacements as the text export; dates
    // come back in ISO form and logicals as T or F.
    const QList<QStringList> expected = {
        { "2026-03-02", "E1", "Employé", "P1", "Projet été", "1", "Analyse", "7.5", "T", "line1  line2 end" },
        { "2026-03-03", "E1", "Employé", "P1", "Projet été", "2", "Tests", "1.12345678901235", "F", "Œuvre – ?ód?" },
        { "2026-03-03", "E2", "Frédérique", "P2", "Zeta", "2", "Tests", "8", "F", "" },
    };
    QCOMPARE(rowsOf(t), expected);
    keepForInspection(file);
    keepForInspection(f.env->path(QStringLiteral("tem.dbt")));
}

void TestExchange::tableExports_data()
{
    QTest::addColumn<int>("table");
    QTest::addColumn<QString>("header");
    QTest::addColumn<QStringList>("columns");
    QTest::addColumn<QList<QStringList>>("rows");
    // The table index selects employees (0), projects (1), activities (2) or project-activity
    // links (3); activity 3 is absent because fill deleted it.
    QTest::newRow("Employees") << 0 << "EMPCOD\tEMPNOM\t" << QStringList({ "EMPCOD:C", "EMPNOM:C" })
                               << QList<QStringList>({ { "E1", "Employé" }, { "E2", "Frédérique" } });
    QTest::newRow("Projects") << 1 << "PRJCOD\tPRJDES\t" << QStringList({ "PRJCOD:C", "PRJDES:C" })
                              << QList<QStringList>({ { "P1", "Projet été" }, { "P2", "Zeta" } });
    QTest::newRow("Activities") << 2 << "ACTCOD\tACTDES\t" << QStringList({ "ACTCOD:N", "ACTDES:C" })
                                << QList<QStringList>({ { "1", "Analyse" }, { "2", "Tests" } });
    QTest::newRow("Projects / Activities") << 3 << "PRJCOD\tPRJDES\tACTCOD\tACTDES\t"
                                           << QStringList({ "PRJCOD:C", "PRJDES:C", "ACTCOD:N", "ACTDES:C" })
                                           << QList<QStringList>({ { "P1", "Projet été", "1", "Analyse" },
                                                  { "P1", "Projet été", "2", "Tests" }, { "P2", "Zeta", "2", "Tests" } });
}

void TestExchange::tableExports()
{
    QM_REQUIRE_DBFREAD();
    QFETCH(int, table);
    QFETCH(QString, header);
    QFETCH(QStringList, columns);
    QFETCH(QList<QStringList>, rows);
    fill();
    f.open(Mon);
    const QString dbf = f.env->path(QStringLiteral("t.dbf"));
    const QString txt = f.env->path(QStringLiteral("t.txt"));
    // The two queued answers are consumed in order: the first ExportTable writes t.dbf, the second
    // writes t.txt.
    f.dialogs->fileNames = { dbf, txt };
    f.dialogs->selectedFilters = { 1, 2 };
    ExportTable(table);
    ExportTable(table);
    QVERIFY2(errors.isEmpty(), qPrintable(errors.join(QLatin1Char('\n'))));
    QCOMPARE(waits, QList<int>({ 2, 2 }));

    const QJsonObject t = dbfreader::read(dbf);
    QVERIFY2(!t.contains(QStringLiteral("error")), qPrintable(t.value(QStringLiteral("error")).toString()));
    QCOMPARE(columnsOf(t), columns);
    QList<QStringList> got = rowsOf(t);
    std::sort(got.begin(), got.end()); // the query leaves the order open
    QCOMPARE(got, rows);

    QByteArray text;
    QList<QByteArray> lines;
    for (const QStringList& r : rows)
        lines << qdb::AnsiCodePage::encode(r.join(QLatin1Char('\t')) + QLatin1Char('\t')) + "\r\n";
    // Splitting on LF leaves each line's CR in place and an empty element after the final LF; LF
    // is added back below so lines compare whole after sorting.
    QList<QByteArray> gotLines = readAll(txt).split('\n');
    QCOMPARE(gotLines.takeFirst(), header.toLatin1() + "\r");
    QCOMPARE(gotLines.takeLast(), QByteArray()); // the file ends with CR LF
    for (QByteArray& l : gotLines)
        l += '\n';
    std::sort(gotLines.begin(), gotLines.end());
    QCOMPARE(gotLines, lines);
}

void TestExchange::emptyTableAndPeriod_data()
{
    QTest::addColumn<bool>("timesheets");
    QTest::addColumn<int>("filter");
    QTest::newRow("empty table, text") << false << 2;
    QTest::newRow("empty table, dBase") << false << 1;
    QTest::newRow("period without entries, text") << true << 2;
    QTest::newRow("period without entries, dBase") << true << 1;
}

void TestExchange::emptyTableAndPeriod()
{
    QFETCH(bool, timesheets);
    QFETCH(int, filter);
    if (filter == 1)
        QM_REQUIRE_DBFREAD();
    // Without fill the employee table is empty; with fill the 2025 period simply holds no entries.
    if (timesheets)
        fill();
    f.open(Mon);
    const QString file = f.env->path(filter == 1 ? QStringLiteral("e.dbf") : QStringLiteral("e.txt"));
    f.dialogs->fileNames = { file };
    f.dialogs->selectedFilters = { filter };
    if (timesheets)
        ExportTimesheets(QDate(2025, 1, 1), QDate(2025, 12, 31));
    else
        ExportTable(0);
    QVERIFY2(errors.isEmpty(), qPrintable(errors.join(QLatin1Char('\n'))));
    // Text output is then just the header line. dBase output keeps every field with no records: 10
    // fields for timesheets, 2 for employees.
    if (filter == 2) {
        QCOMPARE(readAll(file), timesheets ? QByteArray("TEMDAT\tEMPCOD\tEMPNOM\tPRJCOD\tPRJDES\tACTCOD\tACTDES\tTEMNBRHEU\tTEMFAC\tTEMNOT\t\r\n")
                                           : QByteArray("EMPCOD\tEMPNOM\t\r\n"));
        return;
    }
    const QJsonObject t = dbfreader::read(file);
    QVERIFY2(!t.contains(QStringLiteral("error")), qPrintable(t.value(QStringLiteral("error")).toString()));
    QCOMPARE(t.value(QStringLiteral("records")).toArray().size(), 0);
    QCOMPARE(t.value(QStringLiteral("fields")).toArray().size(), timesheets ? 10 : 2);
}

void TestExchange::existingFileReplacedWithoutQuestion()
{
    fill();
    f.open(Mon);
    const QString file = f.env->path(QStringLiteral("emp.txt"));
    {
        QFile old(file);
        QVERIFY(old.open(QIODevice::WriteOnly));
        // The old file is longer than the new export, so the exact comparison also shows it was
        // truncated, and no question was asked.
        old.write(QByteArray(5000, 'x'));
    }
    f.dialogs->fileNames = { file };
    f.dialogs->selectedFilters = { 2 };
    ExportTable(0);
    QVERIFY(f.dialogs->messages.isEmpty());
    QCOMPARE(readAll(file), QByteArray("EMPCOD\tEMPNOM\t\r\nE1\tEmploy\xe9\t\r\nE2\tFr\xe9" "d\xe9rique\t\r\n"));
}

void TestExchange::failurePartWayKeepsExistingFile_data()
{
    QTest::addColumn<int>("filter");
    QTest::newRow("text") << 2;
    QTest::newRow("dBase") << 1;
}

void TestExchange::failurePartWayKeepsExistingFile()
{
    QFETCH(int, filter);
    fill();
    f.open(Mon);
    const QString file = f.env->path(filter == 1 ? QStringLiteral("x.dbf") : QStringLiteral("x.txt"));
    {
        QFile old(file);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("the previous export");
    }
    // A dataset that fails on its third row, as a read error would.
    qdb::Query q;
    q.setDatabase(FData->Db);
    q.setUnidirectional(true);
    q.setSql({ QStringLiteral("Select TemCod, TemNot From Tem Order By TemCod") });
    q.addField(QStringLiteral("TemCod"), qdb::FieldType::Integer);
    q.addField(QStringLiteral("TemNot"), qdb::FieldType::Memo);
    int rows = 0;
    q.setOnCalcFields([&](qdb::Dataset&) {
        if (++rows == 3)
            throw qdb::EngineError(qdb::ErrorCode::IoError, QStringLiteral("Disk read error"));
    });
    q.addCalcField(QStringLiteral("Calc"), qdb::FieldType::Integer);
    q.open();
    // ExportWith takes the filter and file directly, bypassing the save dialog.
    QVERIFY_ENGINE_CODE(ExportWith(filter, file, q), qdb::ErrorCode::IoError);
    QCOMPARE(readAll(file), QByteArray("the previous export"));
    // Only the original file matches x*, so no partial or side file is left next to it.
    QCOMPARE(QDir(f.env->path()).entryList({ QStringLiteral("x*") }, QDir::Files), QStringList({ QFileInfo(file).fileName() }));
    QCOMPARE(waits, QList<int>({ 2 }));

    // Through a command, the error's own message is shown.
    f.dialogs->fileNames = { f.env->path(QStringLiteral("no/such/dir/emp.txt")) };
    f.dialogs->selectedFilters = { filter };
    ExportTable(0);
    QCOMPARE(errors.size(), 1);
    QVERIFY2(errors[0].contains(QStringLiteral("No such file or directory")), qPrintable(errors[0]));
}

void TestExchange::cancelledExportWritesNothing()
{
    fill();
    f.open(Mon);
    // Empty file names stand for a cancelled dialog: no wait window, no error, no file, and the
    // export query is not left open.
    f.dialogs->fileNames = { QString(), QString() };
    ExportTable(3);
    ExportTimesheets(Mon, Wed);
    QVERIFY(errors.isEmpty());
    QVERIFY(waits.isEmpty());
    QVERIFY(!FData->QExpTem->active());
    QCOMPARE(QDir(f.env->path()).entryList({ QStringLiteral("*.dbf"), QStringLiteral("*.txt") }, QDir::Files), QStringList());
}

void TestExchange::purgeRange_data()
{
    QTest::addColumn<QDate>("first");
    QTest::addColumn<QDate>("last");
    // "0" is a condition no row meets, since a reversed range deletes nothing.
    QTest::addColumn<QString>("gone"); // the entries that must be gone, by an independent query
    QTest::newRow("one day") << Tue << Tue << "TemDat = '2026-03-03'";
    QTest::newRow("three days") << Mon << Wed << "TemDat >= '2026-03-02' And TemDat <= '2026-03-04'";
    QTest::newRow("first after last") << Wed << Mon << "0";
}

void TestExchange::purgeRange()
{
    QFETCH(QDate, first);
    QFETCH(QDate, last);
    QFETCH(QString, gone);
    fill();
    // Neighbours just outside the range.
    f.addEntry(10, QStringLiteral("E2"), Sun, 3, false);
    f.addEntry(11, QStringLiteral("E2"), QDate(2026, 3, 5), 3, false);
    f.open(Tue);
    const int total = count();
    const int toGo = count(gone);
    PurgeTimesheets(first, last);
    QVERIFY2(errors.isEmpty(), qPrintable(errors.join(QLatin1Char('\n'))));
    // One Yes/No confirmation is asked, even for a reversed range.
    QCOMPARE(f.dialogs->messages.size(), 1);
    QCOMPARE(f.dialogs->messages[0].caption, QStringLiteral("Warning ..."));
    QCOMPARE(f.dialogs->messages[0].text,
        QStringLiteral("This operation will delete all the timesheets between the selected dates. Do you want to continue?"));
    QCOMPARE(int(f.dialogs->messages[0].icon), int(qui::Icon::Question));
    QCOMPARE(int(f.dialogs->messages[0].buttons), int(qui::Buttons::YesNo));
    QCOMPARE(waits, QList<int>({ 1 }));
    QCOMPARE(count(gone), 0);
    QCOMPARE(count(), total - toGo);
    QCOMPARE(count(QStringLiteral("TemDat = '2026-03-01' Or TemDat = '2026-03-05'")), 3);
    // The purge leaves its working table without a filter.
    QVERIFY(!FData->TabTemTmp->filtered());
}

void TestExchange::purgeAnsweredNo()
{
    fill();
    f.open(Tue);
    const int total = count();
    // Answering No deletes nothing and shows no wait window.
    f.dialogs->answers = { qui::Answer::No };
    PurgeTimesheets(Sun, Wed);
    QCOMPARE(count(), total);
    QVERIFY(waits.isEmpty());
}

void TestExchange::purgeClearsTimesheetWindow()
{
    fill();
    f.open(Tue);
    // With E1 current, TabTem shows E1's entries for the open day; after the purge it must be
    // empty, not showing stale rows.
    FData->TabEmp->locate(QStringLiteral("EMPCOD"), QStringLiteral("E1"));
    QVERIFY(!FData->TabTem->isEmpty()); // entry 5 of E1 on Tuesday
    PurgeTimesheets(Tue, Tue);
    QVERIFY(FData->TabTem->isEmpty());
    QCOMPARE(FData->TabTem->recordCount(), 0);
}

void TestExchange::lockedEntryRefusesWholePurge()
{
    fill();
    f.open(Tue);
    const int total = count();
    // Another workstation edits entry 5 (Tuesday).
    auto other = f.otherWorkstation();
    qdb::Table tem;
    tem.setDatabase(other.get());
    tem.setTableName(QStringLiteral("Tem.db"));
    tem.open();
    QVERIFY(tem.locate(QStringLiteral("TEMCOD"), 5));
    tem.edit();
    // The purge is all or nothing: one locked entry makes it fail with one error and keeps every
    // row.
    PurgeTimesheets(Mon, Wed);
    QCOMPARE(errors.size(), 1);
    QVERIFY2(errors[0].contains(QStringLiteral("Record locked by another user")), qPrintable(errors[0]));
    QCOMPARE(count(), total); // nothing deleted, not even the entries before the locked one
    QVERIFY(!FData->TabTemTmp->filtered());
    QCOMPARE(waits, QList<int>({ 1 }));

    // Once the other workstation lets go, the purge goes through.
    tem.cancel();
    errors.clear();
    PurgeTimesheets(Mon, Wed);
    QVERIFY2(errors.isEmpty(), qPrintable(errors.join(QLatin1Char('\n'))));
    QCOMPARE(count(QStringLiteral("TemDat >= '2026-03-02' And TemDat <= '2026-03-04'")), 0);
    // The purge's own locks are gone: the other workstation edits a remaining entry.
    QVERIFY(tem.locate(QStringLiteral("TEMCOD"), 3));
    QVERIFY_ENGINE(tem.edit());
    tem.cancel();
}

// Expands to the test program's main, which runs every private slot in declaration order.
QTEST_MAIN(TestExchange)
#include "tst_exchange.moc"

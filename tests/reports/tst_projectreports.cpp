// The project reports end to end: the selection dialog, the report data, the five templates and
// their handlers, through the preview. Every figure is checked against SQL run directly on the
// database file through a connection of its own, never against the program's own arithmetic.

#include "CsvWriter.h"
#include "Data.h"
#include "Database.h"
#include "DialogService.h"
#include "EngineConfig.h"
#include "EngineError.h"
#include "Expression.h"
#include "Field.h"
#include "MemTable.h"
#include "PreparedPage.h"
#include "Query.h"
#include "RapDetHeuPrj.h"
#include "RapHeuPrj.h"
#include "RapHeuPrjAct.h"
#include "RapHeuPrjActDet.h"
#include "RapHeuPrjDet.h"
#include "Report.h"
#include "ReportJob.h"
#include "ReportTemplate.h"
#include "Res.h"
#include "SelDat.h"
#include "SelectionClause.h"
#include "Table.h"
#include "ReportFixture.h"
#include "TestEnv.h"
#include "TimesheetDetail.h"
#include "preview.h"
#include "ui_SelDat.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QLabel>
#include <QPointer>
#include <QPrinter>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStandardPaths>
#include <QTimer>
#include <QtTest>

#include <memory>

using namespace reporttest;

// Runs the project report tests as QtTest slots on top of ReportFixture, which supplies the
// database, the dialog hooks (m_dialogs), the wait-window list (m_waits), the error lines and the
// SQL helpers used below.
class tst_ProjectReports : public QObject, public ReportFixture {
    Q_OBJECT

private slots:
    // QtTest calls init before every test function and cleanup after it, so each test gets a fresh
    // create() and a matching destroy().
    void init();
    void cleanup();

    void selectionClause_data();
    void selectionClause();
    void maskRoundsHalfAwayFromZero_data();
    void maskRoundsHalfAwayFromZero();
    void dialogLayouts_data();
    void dialogLayouts();
    void summaryFigures_data();
    void summaryFigures();
    void detailFigures_data();
    void detailFigures();
    void quotedCodesSelectOnlyThemselves_data();
    void quotedCodesSelectOnlyThemselves();
    void periodEnds();
    void nothingToReport_data();
    void nothingToReport();
    void databaseErrorRestoresTheDialog();
    void previewPdfAndCsvAgree();
    void anotherReportAtOnce();
    void everyTemplateResolves();
    void menuCommandsOpenTheDialog();

private:
    // Fills the generated data for the class's March 2024 period, so every figure test reads the
    // same set of entries.
    void fillGeneratedData() { ReportFixture::fillGeneratedData(m_first, m_last); }
    // The opener lambda captures by reference, so it is only valid while ReportFixture::runDialog
    // is running. Passing std::nullopt for ticked leaves the dialog's own ticks (all lines, as
    // dialogLayouts checks), while an empty list unticks everything. whileShown receives the open
    // preview; afterOk receives the dialog after Ok was pressed.
    Run runDialog(int tag, const QDate& first, const QDate& last, const std::optional<QStringList>& ticked,
        const std::function<void(TFPreview*)>& whileShown = {}, const std::function<void(TFSelDat*)>& afterOk = {})
    {
        return ReportFixture::runDialog([&] { TFSelDat::Open(tag, first, last); }, ticked, whileShown, afterOk);
    }

    // Both ends are inclusive (see periodEnds), and the printed period text "From 3/1/24 to
    // 3/31/24" comes from these two dates.
    const QDate m_first { 2024, 3, 1 };
    const QDate m_last { 2024, 3, 31 };
};

void tst_ProjectReports::init() { create(); }

void tst_ProjectReports::cleanup() { destroy(); }

// ---- the selection clause ---------------------------------------------------------------------

void tst_ProjectReports::selectionClause_data()
{
    // Each row gives the project codes, one tick flag per code, and the exact clause Build must
    // return.
    QTest::addColumn<QStringList>("codes");
    QTest::addColumn<QList<bool>>("ticked");
    QTest::addColumn<QString>("clause");

    const QStringList three = { QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C") };
    const QStringList four = { QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D") };
    // "FULL" means no project filter at all; it is returned when every line is ticked.
    QTest::newRow("all ticked") << three << QList<bool> { true, true, true } << "FULL";
    // An empty code list gives the same "FULL" as all ticked, not the empty clause.
    QTest::newRow("empty list counts as all") << QStringList() << QList<bool>() << "FULL";
    // Nothing ticked gives an empty string, which is different from "FULL".
    QTest::newRow("none ticked") << three << QList<bool> { false, false, false } << "";
    // Build writes the shorter of the two lists. One ticked of three gives In with that one code.
    QTest::newRow("one of three: In") << three << QList<bool> { false, true, false } << " Tem.PrjCod In ( 'B' ) And ";
    // Two ticked of three is the longer side, so the clause becomes Not In the single unticked
    // code.
    QTest::newRow("two of three: Not In the third") << three << QList<bool> { true, false, true } << " Tem.PrjCod Not In ( 'B' ) And ";
    // On a tie (two of four) Not In is used, listing the unticked B and D.
    QTest::newRow("half: Not In the unticked half") << four << QList<bool> { true, false, true, false }
                                                    << " Tem.PrjCod Not In ( 'B','D' ) And ";
    // Quotes are doubled inside each literal. The unticked code with quotes and SQL text never
    // reaches the clause, because only the ticked O'BRIEN is listed.
    QTest::newRow("quotes doubled") << QStringList { QStringLiteral("O'BRIEN"), QStringLiteral("X' OR '1'='1"), QStringLiteral("Z") }
                                    << QList<bool> { true, false, false } << " Tem.PrjCod In ( 'O''BRIEN' ) And ";
    // With two of three ticked, Not In lists the one unticked code, doubled the same way:
    // 'O''BRIEN'.
    QTest::newRow("quotes doubled, Not In") << QStringList { QStringLiteral("O'BRIEN"), QStringLiteral("X' OR '1'='1"), QStringLiteral("Z") }
                                            << QList<bool> { false, true, true } << " Tem.PrjCod Not In ( 'O''BRIEN' ) And ";
}

void tst_ProjectReports::selectionClause()
{
    QFETCH(QStringList, codes);
    QFETCH(QList<bool>, ticked);
    QFETCH(QString, clause);
    // The clause keeps its leading space and trailing " And " exactly, so the comparison is
    // against the whole string, spacing included.
    QCOMPARE(SelectionClause::Build(QStringLiteral("Tem.PrjCod"), codes, ticked), clause);
}

// The hours on paper: one rounding rule, decided once, for the preview, the print and the exports.
void tst_ProjectReports::maskRoundsHalfAwayFromZero_data()
{
    // Rows: a double and the text expected from the mask "########0.00".
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    // 3.125 is exact in binary, so this is a true half and it rounds up to 3.13.
    QTest::newRow("exact half up") << 3.125 << "3.13";
    // The double nearest 2.675 is slightly below it, yet 2.68 is expected. The rule works on the
    // decimal value as typed, not on the stored binary value.
    QTest::newRow("typed half held below it") << 2.675 << "2.68";
    // 1.005 is likewise stored just below the half and must still give 1.01.
    QTest::newRow("typed half, 1.005") << 1.005 << "1.01";
    QTest::newRow("below half") << 3.124 << "3.12";
    // Away from zero on the negative side: -0.125 becomes -0.13, not -0.12.
    QTest::newRow("negative half") << -0.125 << "-0.13";
    // A value that rounds to zero prints without a minus sign.
    QTest::newRow("tiny negative is zero") << -0.001 << "0.00";
    QTest::newRow("zero") << 0.0 << "0.00";
    // Rounding carries through every digit: 9.995 gives 10.00, which widens the integer part.
    QTest::newRow("carry into the integer") << 9.995 << "10.00";
    QTest::newRow("large") << 123456789.5 << "123456789.50";
    // 0.1 + 0.2 is 0.30000000000000004 as a double and must still print 0.30.
    QTest::newRow("sum of tenths") << (0.1 + 0.2) << "0.30";
}

void tst_ProjectReports::maskRoundsHalfAwayFromZero()
{
    QFETCH(double, value);
    QFETCH(QString, text);
    // The database formatter and the report display are held to the same text, so any two outputs
    // that use either one agree.
    QCOMPARE(qdb::formatMask(value, QStringLiteral("########0.00")), text);
    QCOMPARE(qrep::displayText(value, QStringLiteral("########0.00")), text);
}

// ---- the dialog -------------------------------------------------------------------------------

void tst_ProjectReports::dialogLayouts_data()
{
    // Report tags 1, 2, 5, 6 and 8 show the project list. Tag 4 (export) and tag 7 (purge) hide it
    // and change the heading.
    QTest::addColumn<int>("tag");
    QTest::addColumn<bool>("listShown");
    QTest::addColumn<QString>("heading");
    for (int tag : { 1, 2, 5, 6, 8 })
        QTest::addRow("tag %d", tag) << tag << true << "Report properties";
    QTest::newRow("tag 4") << 4 << false << "Export properties";
    QTest::newRow("tag 7") << 7 << false << "Purge properties";
}

void tst_ProjectReports::dialogLayouts()
{
    QFETCH(int, tag);
    QFETCH(bool, listShown);
    QFETCH(QString, heading);
    // Rows are written through exec on the test's own connection, so TabPrj is refreshed before
    // the dialog reads it.
    exec(QStringLiteral("INSERT INTO Prj VALUES ('B2', 'Beta')"));
    exec(QStringLiteral("INSERT INTO Prj VALUES ('A1', 'Alpha')"));
    FData->TabPrj->refresh();
    bool seen = false;
    // The hook receives the modal dialog in place of a real exec. Returning Rejected makes Open
    // return without building anything.
    m_dialogs->onDialog = [&](QDialog* d) {
        auto* sel = qobject_cast<TFSelDat*>(d);
        Ui::TFSelDat* f = sel->form();
        seen = true;
        // QCOMPARE and QVERIFY return from the enclosing function when they fail. Wrapping them in
        // a void lambda keeps them legal inside this int-returning hook, so the hook still returns
        // Rejected after a failed check.
        [&] {
            QCOMPARE(f->Label3->text(), heading);
            QCOMPARE(f->CheckListBox1->isVisible(), listShown);
            QCOMPARE(f->Label4->isVisible(), listShown);
            QCOMPARE(f->BitBtn3->isVisible(), listShown);
            QVERIFY(!f->ListBox1->isVisible());
            QCOMPARE(sel->windowTitle(), Res::AppTitle);
            QVERIFY(!(sel->windowFlags() & Qt::WindowCloseButtonHint));
            // The dialog is 332 pixels high with the list and 138 without it.
            QCOMPARE(sel->height(), listShown ? 332 : 138);
            // The Ok button must still fit inside the shorter 138-pixel dialog.
            QVERIFY(f->BitBtn1->geometry().bottom() < sel->height());
            QVERIFY(f->BitBtn1->isDefault());
            // Parallel lists in the projects table's order, every line ticked.
            QCOMPARE(f->CheckListBox1->count(), 2);
            // The hidden ListBox1 holds the codes parallel to the visible descriptions. Each
            // line's code is located in TabPrj and its description must match that line's text.
            for (int i = 0; i < 2; ++i) {
                QCOMPARE(f->CheckListBox1->item(i)->checkState(), Qt::Checked);
                FData->TabPrj->locate(QStringLiteral("PRJCOD"), f->ListBox1->item(i)->text());
                QCOMPARE(f->CheckListBox1->item(i)->text(), FData->TabPrjPRJDES->asString());
            }
            // The pickers show exactly the dates given to Open (3 and 9 March).
            QCOMPARE(f->DateTimePicker1->date(), QDate(2024, 3, 3));
            QCOMPARE(f->DateTimePicker2->date(), QDate(2024, 3, 9));
            // BitBtn4Click clears the ticks and BitBtn3Click sets them again, checked here on the
            // second line.
            sel->BitBtn4Click();
            QCOMPARE(f->CheckListBox1->item(1)->checkState(), Qt::Unchecked);
            sel->BitBtn3Click();
            QCOMPARE(f->CheckListBox1->item(1)->checkState(), Qt::Checked);
            // Tab order of the design.
            QList<QWidget*> order;
            // Walks the focus chain from the first picker and keeps the dialog's direct children
            // that take tab focus, skipping the hidden ListBox1, until seven widgets are
            // collected.
            for (QWidget* w = f->DateTimePicker1; order.size() < 7; w = w->nextInFocusChain())
                if (w->parentWidget() == sel && (w->focusPolicy() & Qt::TabFocus) && w != f->ListBox1)
                    order << w;
            QCOMPARE(order, (QList<QWidget*> { f->DateTimePicker1, f->DateTimePicker2, f->CheckListBox1, f->BitBtn3, f->BitBtn4, f->BitBtn1, f->BitBtn2 }));
        }();
        return int(QDialog::Rejected);
    };
    TFSelDat::Open(tag, QDate(2024, 3, 3), QDate(2024, 3, 9));
    QVERIFY(seen);
}

// ---- figures of the four summaries ------------------------------------------------------------

void tst_ProjectReports::summaryFigures_data()
{
    // An empty ticked list stands for all projects and becomes std::nullopt in the test.
    QTest::addColumn<int>("tag");
    QTest::addColumn<QStringList>("ticked"); // empty: all
    // Two of seven ticked makes Build use In. The five of the Not In row leave two unticked, so
    // Not In is used. Codes that differ only in letter case (PA, pa) are ticked as separate lines.
    const QStringList in = { QStringLiteral("pa"), QStringLiteral("O'BRIEN") };                        // "In"
    const QStringList notIn = { QStringLiteral("PA"), QStringLiteral("pa"), QStringLiteral("PB"), QStringLiteral("O'BRIEN"),
        QStringLiteral("P6") };                                                                         // "Not In"
    // Tags 1, 2, 5 and 6 each run with all projects, with the In selection and with the Not In
    // selection.
    for (int tag : { 1, 2, 5, 6 }) {
        QTest::addRow("tag %d, all", tag) << tag << QStringList();
        QTest::addRow("tag %d, two of seven", tag) << tag << in;
        QTest::addRow("tag %d, five of seven", tag) << tag << notIn;
    }
}

void tst_ProjectReports::summaryFigures()
{
    QFETCH(int, tag);
    QFETCH(QStringList, ticked);
    fillGeneratedData();
    FData->TabPrj->refresh();

    // Only the all-projects run maps to nullopt; any other list ticks exactly those codes.
    const Run run = runDialog(tag, m_first, m_last, ticked.isEmpty() ? std::nullopt : std::optional<QStringList>(ticked));
    QVERIFY(run.previewed);
    // Only the grouped summaries, and only with every project, are required to reach a second
    // page.
    if (ticked.isEmpty() && tag != 1)
        QVERIFY2(run.pages.size() >= 2, "the generated data fill several pages");
    // A normal run must raise no message box.
    QVERIFY(m_dialogs->messages.isEmpty());

    // Independent figures: the sums of every key, by the billable flag, over the period.
    const QString where = QStringLiteral(" WHERE t.TemDat >= ? AND t.TemDat <= ? AND t.TemNbrHeu <> 0")
        + (ticked.isEmpty() ? QString() : QStringLiteral(" AND t.PrjCod IN (%1)").arg(inList(ticked)));
    // A CASE without ELSE yields NULL for the other flag, and TOTAL skips NULLs. A NULL flag
    // therefore counts only in the third column. TOTAL gives 0.0 on no rows, so an empty column
    // prints 0.00.
    const QString sums = QStringLiteral("printf('%.2f', TOTAL(CASE WHEN t.TemFac = 1 THEN t.TemNbrHeu END)), "
                                        "printf('%.2f', TOTAL(CASE WHEN t.TemFac = 0 THEN t.TemNbrHeu END)), "
                                        "printf('%.2f', TOTAL(t.TemNbrHeu))");
    // Dates are bound as ISO text, the form these comparisons against TemDat use.
    const QVariantList period = { m_first.toString(Qt::ISODate), m_last.toString(Qt::ISODate) };
    QString keys, joins, groups;
    // The grouping keys follow the tag: project (1), project/employee (2), project/activity (5),
    // project/activity/employee (6). The same list both groups and orders the rows.
    switch (tag) {
    case 1: keys = QStringLiteral("t.PrjCod, p.PrjDes"); groups = QStringLiteral("t.PrjCod"); break;
    case 2: keys = QStringLiteral("t.PrjCod, p.PrjDes, t.EmpCod, e.EmpNom"); groups = QStringLiteral("t.PrjCod, t.EmpCod"); break;
    case 5: keys = QStringLiteral("t.PrjCod, p.PrjDes, t.ActCod, a.ActDes"); groups = QStringLiteral("t.PrjCod, t.ActCod"); break;
    case 6:
        keys = QStringLiteral("t.PrjCod, p.PrjDes, t.ActCod, a.ActDes, t.EmpCod, e.EmpNom");
        groups = QStringLiteral("t.PrjCod, t.ActCod, t.EmpCod");
        break;
    }
    // Inner joins, so an entry without a matching project, employee or activity drops out of the
    // expected figures.
    joins = QStringLiteral(" FROM Tem t JOIN Prj p ON p.PrjCod = t.PrjCod JOIN Emp e ON e.EmpCod = t.EmpCod JOIN Act a ON a.ActCod = t.ActCod");
    // Three levels of expected figures: one row per key, one subtotal row per project, and the
    // grand total (first row of a single-row result).
    const QList<QStringList> rows
        = sql(QStringLiteral("SELECT ") + keys + QStringLiteral(", ") + sums + joins + where + QStringLiteral(" GROUP BY ") + groups
                + QStringLiteral(" ORDER BY ") + groups,
            period);
    QVERIFY(!rows.isEmpty());
    const QList<QStringList> byProject = sql(QStringLiteral("SELECT t.PrjCod, ") + sums + joins + where
            + QStringLiteral(" GROUP BY t.PrjCod ORDER BY t.PrjCod"),
        period);
    const QStringList all = sql(QStringLiteral("SELECT ") + sums + joins + where, period).value(0);

    // Per-project subtotals are expected for every tag except 1. The grand total label for tag 1
    // keeps a trailing space.
    const Lines expected = expectedSummary(rows, byProject, all, tag != 1, tag == 6, QStringLiteral("Total project :"),
        tag == 1 ? QStringLiteral("Total : ") : QStringLiteral("Total :"));

    if (ticked.isEmpty())
        renderFirstAndLast(QStringLiteral("tag%1").arg(tag), run.pages);
    QString title, period_;
    const Lines body = bodyLines(run.pages, &title, &period_);
    // Whole bodies are compared as joined text, so a mismatch shows as one readable difference.
    QCOMPARE(joined(body), joined(expected));
    QCOMPARE(period_, QStringLiteral("From 3/1/24 to 3/31/24"));
    // The titles are indexed by tag; slots 0, 3 and 4 are empty because those tags are not
    // summaries.
    const char* titles[] = { "", "Summary of hours by project", "Summary of hours by project/employee", "", "",
        "Summary of hours by project/activity", "Summary of hours by project/activity/employee" };
    QCOMPARE(title, QLatin1String(titles[tag]));
    // Nothing left behind: the queries closed, the wait window gone.
    for (const QPointer<QWidget>& w : m_waits)
        QVERIFY(!w || !w->isVisible());
}

// ---- the detail report ------------------------------------------------------------------------

void tst_ProjectReports::detailFigures_data()
{
    QTest::addColumn<QStringList>("ticked");
    QTest::newRow("all") << QStringList();
    // The In row ticks two codes; the Not In row ticks four of seven, leaving three unticked.
    QTest::newRow("In") << QStringList { QStringLiteral("pa"), QStringLiteral("X' OR '1'='1") };
    QTest::newRow("Not In") << QStringList { QStringLiteral("PA"), QStringLiteral("pa"), QStringLiteral("PB"), QStringLiteral("P6") };
}

void tst_ProjectReports::detailFigures()
{
    QFETCH(QStringList, ticked);
    fillGeneratedData();
    FData->TabPrj->refresh();

    const Run run = runDialog(8, m_first, m_last, ticked.isEmpty() ? std::nullopt : std::optional<QStringList>(ticked));
    QVERIFY(run.previewed);
    // The detail report of the generated data always spans at least two pages.
    QVERIFY(run.pages.size() >= 2);

    const QString where = QStringLiteral(" WHERE t.TemDat >= ? AND t.TemDat <= ? AND t.TemNbrHeu <> 0")
        + (ticked.isEmpty() ? QString() : QStringLiteral(" AND t.PrjCod IN (%1)").arg(inList(ticked)));
    const QVariantList period = { m_first.toString(Qt::ISODate), m_last.toString(Qt::ISODate) };
    const QString from = QStringLiteral(" FROM Tem t JOIN Prj p ON p.PrjCod = t.PrjCod JOIN Emp e ON e.EmpCod = t.EmpCod"
                                        " JOIN Act a ON a.ActCod = t.ActCod");
    // Here the CASE has ELSE 0, so the second column is TemNbrHeu minus the billable part. An
    // entry of 4 hours with a NULL flag gives 0.00 billable and 4.00 non-billable.
    const QString fac = QStringLiteral("CASE WHEN t.TemFac = 1 THEN t.TemNbrHeu ELSE 0 END");
    // Printed order: project (as the database compares codes), date, employee without regard to
    // letter case, entry number.
    const QList<QStringList> rows = sql(QStringLiteral("SELECT t.PrjCod, p.PrjDes, t.TemDat, t.EmpCod, e.EmpNom, a.ActDes, "
                                                       "printf('%.2f', ")
            + fac + QStringLiteral("), printf('%.2f', t.TemNbrHeu - (") + fac + QStringLiteral(")), COALESCE(t.TemNot, '')") + from + where
            + QStringLiteral(" ORDER BY t.PrjCod, t.TemDat, t.EmpCod COLLATE NOCASE, t.TemCod"),
        period);
    // With no project the lambda returns the grand total, with a project that project's total, and
    // with a project and a day that day's subtotal. Binds are appended in placeholder order: the
    // two period dates, then the project, then the day.
    auto totals = [&](const QString& project, const QString& day) {
        const QString group = project.isEmpty() ? QString() : day.isEmpty() ? QStringLiteral(" AND t.PrjCod = ?") : QStringLiteral(" AND t.PrjCod = ? AND t.TemDat = ?");
        QVariantList binds = period;
        if (!project.isEmpty())
            binds << project;
        if (!day.isEmpty())
            binds << day;
        return sql(QStringLiteral("SELECT printf('%.2f', TOTAL(") + fac + QStringLiteral(")), printf('%.2f', TOTAL(t.TemNbrHeu - (") + fac
                + QStringLiteral("))), printf('%.2f', TOTAL(t.TemNbrHeu))") + from + where + group,
            binds)
            .value(0);
    };
    const Lines expected = expectedDetail(rows, totals, QStringLiteral("Project"), QStringLiteral("Total project :"));

    if (ticked.isEmpty())
        renderFirstAndLast(QStringLiteral("tag8"), run.pages);
    QString title, periodText;
    QCOMPARE(joined(bodyLines(run.pages, &title, &periodText)), joined(expected));
    QCOMPARE(title, QStringLiteral("Detail of worked hours by project"));
    QCOMPARE(periodText, QStringLiteral("From 3/1/24 to 3/31/24"));
    // The work table is released for the next report.
    QVERIFY(!FData->TabMemGen->active());
    QVERIFY(FData->TabMemGen->indexDefs().isEmpty());
    QCOMPARE(FData->TabMemGen->indexName(), QString());
}

void tst_ProjectReports::quotedCodesSelectOnlyThemselves_data()
{
    QTest::addColumn<int>("tag");
    QTest::addColumn<QString>("code");
    // Both the summary and the detail report are run with a code that contains a quote and with
    // one that contains quotes and SQL text.
    for (int tag : { 1, 8 }) {
        QTest::addRow("tag %d, O'BRIEN", tag) << tag << "O'BRIEN";
        QTest::addRow("tag %d, injection", tag) << tag << "X' OR '1'='1";
    }
}

void tst_ProjectReports::quotedCodesSelectOnlyThemselves()
{
    QFETCH(int, tag);
    QFETCH(QString, code);
    exec(QStringLiteral("INSERT INTO Emp VALUES ('E1', 'Ada')"));
    exec(QStringLiteral("INSERT INTO Act VALUES (1, 'Design')"));
    // X and 1 are the fragments a badly quoted clause could match, so they must not appear in the
    // output.
    const QStringList projects = { QStringLiteral("O'BRIEN"), QStringLiteral("X' OR '1'='1"), QStringLiteral("X"), QStringLiteral("1") };
    int n = 1;
    for (const QString& p : projects) {
        exec(QStringLiteral("INSERT INTO Prj VALUES (?, ?)"), { p, QStringLiteral("Des ") + p });
        // Entry n belongs to project n and carries n billable hours, so the printed hours tell
        // which project was picked: the second code gives 2.00.
        addEntry(n, QStringLiteral("E1"), m_first, n, true, p, 1);
        ++n;
    }
    FData->TabPrj->refresh();
    const Run run = runDialog(tag, m_first, m_last, QStringList { code });
    QVERIFY(run.previewed);
    const QString body = joined(bodyLines(run.pages));
    const double hours = projects.indexOf(code) + 1;
    const QString h = QString::number(hours, 'f', 2);
    // Tag 1 must print exactly one project line and a total equal to it. Tag 8 must open with that
    // project's header and have no other header.
    if (tag == 1)
        QCOMPARE(body, QStringLiteral("%1|Des %1|%2|0.00|%2\nTotal : |%2|0.00|%2").arg(code, h));
    else
        QVERIFY2(body.startsWith(QStringLiteral("Project: (%1) Des %1\n").arg(code)) && body.count(QLatin1String("Project: ")) == 1, qPrintable(body));
}

// Both ends of the period are included; the days around it are not; 0-hour entries never print.
void tst_ProjectReports::periodEnds()
{
    exec(QStringLiteral("INSERT INTO Emp VALUES ('E1', 'Ada')"));
    exec(QStringLiteral("INSERT INTO Act VALUES (1, 'Design')"));
    exec(QStringLiteral("INSERT INTO Prj VALUES ('P1', 'Website')"));
    exec(QStringLiteral("INSERT INTO Prj VALUES ('P2', 'Zero hours only')"));
    // The day before the period, at 100 hours, must not count.
    addEntry(1, QStringLiteral("E1"), m_first.addDays(-1), 100, true, QStringLiteral("P1"), 1);
    addEntry(2, QStringLiteral("E1"), m_first, 1, true, QStringLiteral("P1"), 1);
    // On the last day, 2 non-billable hours.
    addEntry(3, QStringLiteral("E1"), m_last, 2, false, QStringLiteral("P1"), 1);
    // The day after the period, at 200 hours, must not count.
    addEntry(4, QStringLiteral("E1"), m_last.addDays(1), 200, true, QStringLiteral("P1"), 1);
    // A NULL billable flag: the 4 hours count in the total only, giving 1 + 2 + 4 = 7.00.
    addEntry(5, QStringLiteral("E1"), m_last, 4, QVariant(), QStringLiteral("P1"), 1);
    // A zero-hour entry is the only entry of P2, so P2 prints no line at all.
    addEntry(6, QStringLiteral("E1"), m_last, 0, true, QStringLiteral("P2"), 1);
    FData->TabPrj->refresh();
    const Run run = runDialog(1, m_first, m_last, std::nullopt);
    // The flagless entry counts in the total only.
    QCOMPARE(joined(bodyLines(run.pages)), QStringLiteral("P1|Website|1.00|2.00|7.00\nTotal : |1.00|2.00|7.00"));
}

void tst_ProjectReports::nothingToReport_data()
{
    QTest::addColumn<int>("tag");
    QTest::addColumn<int>("case_"); // 0 nothing ticked, 1 empty period, 2 first after last, 3 no projects at all
    for (int tag : { 1, 2, 5, 6, 8 }) {
        QTest::addRow("tag %d, nothing ticked", tag) << tag << 0;
        QTest::addRow("tag %d, empty period", tag) << tag << 1;
        QTest::addRow("tag %d, first after last", tag) << tag << 2;
        QTest::addRow("tag %d, no projects", tag) << tag << 3;
    }
}

void tst_ProjectReports::nothingToReport()
{
    QFETCH(int, tag);
    QFETCH(int, case_);
    // Case 3 leaves the database without data, so there are no projects to list.
    if (case_ != 3) {
        fillGeneratedData();
        FData->TabPrj->refresh();
    }
    // Case 1 picks January 2023, a month with no entries. Case 2 swaps the ends so first falls
    // after last.
    const QDate first = case_ == 1 ? QDate(2023, 1, 1) : case_ == 2 ? m_last : m_first;
    const QDate last = case_ == 1 ? QDate(2023, 1, 31) : case_ == 2 ? m_first : m_last;
    bool stayedOpen = false;
    // Only case 0 passes an empty list, which unticks every project.
    const Run run = runDialog(tag, first, last, case_ == 0 ? std::optional<QStringList>(QStringList()) : std::nullopt, {},
        [&](TFSelDat* sel) {
            // The dialog stays open with its choices and its buttons, for another try.
            stayedOpen = sel->isVisible() && sel->form()->BitBtn1->isEnabled() && sel->form()->BitBtn3->isEnabled()
                && sel->result() == 0 && sel->form()->DateTimePicker1->date() == first;
        });
    QVERIFY(!run.previewed);
    QVERIFY(stayedOpen);
    // Exactly one message is expected for each way of having nothing to report.
    QCOMPARE(m_dialogs->messages.size(), 1);
    const auto& m = m_dialogs->messages.first();
    QCOMPARE(m.caption, QStringLiteral("Warning ..."));
    if (case_ == 0) {
        QCOMPARE(m.text, QStringLiteral("You must select at least 1 project."));
        QCOMPARE(m.icon, qui::Icon::Warning);
        // The nothing-ticked warning comes before any wait window is created.
        QVERIFY(m_waits.isEmpty());
    } else {
        QCOMPARE(m.text, QStringLiteral("This period doesn't contain any timesheet."));
        // An empty period is reported as information, not as a warning.
        QCOMPARE(m.icon, qui::Icon::Information);
    }
    for (const QPointer<QWidget>& w : m_waits)
        QVERIFY(!w || !w->isVisible());
    QVERIFY(!FData->TabMemGen->active());
    QVERIFY(FData->TabMemGen->indexDefs().isEmpty());
}

// A database error inside Ok: the error dialog, then the dialog as it was before Ok.
void tst_ProjectReports::databaseErrorRestoresTheDialog()
{
    fillGeneratedData();
    FData->TabPrj->refresh();
    // The activity table vanishes behind the program's back (another program, a damaged file).
    exec(QStringLiteral("ALTER TABLE Act RENAME TO ActGone"));
    for (int tag : { 5, 8 }) {
        // The error lines are cleared before each tag, so the count of one applies to that tag
        // alone.
        m_errorLines.clear();
        bool restored = false;
        const Run run = runDialog(tag, m_first, m_last, std::nullopt, {}, [&](TFSelDat* sel) {
            restored = sel->isVisible() && sel->form()->BitBtn1->isEnabled() && sel->form()->BitBtn2->isEnabled()
                && sel->form()->BitBtn4->isEnabled() && sel->result() == 0;
        });
        QVERIFY(!run.previewed);
        QVERIFY(restored);
        QCOMPARE(m_errorLines.size(), 1);
        QVERIFY2(m_errorLines.first().startsWith(QStringLiteral("Unable to build the report.")), qPrintable(m_errorLines.first()));
        for (const QPointer<QWidget>& w : m_waits)
            QVERIFY(!w || !w->isVisible());
        QVERIFY(!FData->TabMemGen->active());
        QVERIFY(FData->TabMemGen->indexDefs().isEmpty());
    }
}

// The preview, a print to PDF and a CSV export carry the same figures, subtotals included
// (the print and the export are runs of their own, raising every handler again).
void tst_ProjectReports::previewPdfAndCsvAgree()
{
    // The PDF check reads the text back with pdftotext, so the test is skipped when the tool is
    // missing.
    if (tool("pdftotext").isEmpty())
        QSKIP("pdftotext (poppler-utils) is needed to read the PDF back");
    fillGeneratedData();
    FData->TabPrj->refresh();
    const QString csv = m_env->path(QStringLiteral("report.csv"));
    const QString pdf = m_env->path(QStringLiteral("report.pdf"));
    // While the preview is open, the same job exports to CSV and prints to PDF.
    const Run run = runDialog(2, m_first, m_last, std::nullopt, [&](TFPreview* preview) {
        qrep::CsvWriter writer;
        QVERIFY(preview->job()->exportTo(writer, csv));
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        preview->job()->print(&printer, qrep::PrintSettings {});
    });
    QVERIFY(run.previewed);

    // Matches numbers with exactly two decimals that have no digit or dot next to them. Dates such
    // as 3/1/24 and longer decimals do not match.
    static const QRegularExpression number(QStringLiteral("(?<![\\d.])\\d+\\.\\d\\d(?![\\d.])"));
    auto numbers = [](const QString& text) {
        QStringList out;
        for (auto it = number.globalMatch(text); it.hasNext();)
            out << it.next().captured(0);
        return out;
    };
    QStringList shown;
    // Only cells that consist entirely of such a number are collected, in page order.
    for (const QStringList& line : bodyLines(run.pages))
        for (const QString& t : line)
            if (number.match(t).hasMatch() && number.match(t).captured(0) == t)
                shown << t;
    // Requires enough numbers that agreement between the three outputs means something.
    QVERIFY(shown.size() > 50);

    QFile f(csv);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QStringList inCsv = numbers(QString::fromUtf8(f.readAll()));
    QProcess p;
    p.start(tool("pdftotext"), { QStringLiteral("-layout"), pdf, QStringLiteral("-") });
    // Waits up to 60 seconds for pdftotext.
    QVERIFY(p.waitForFinished(60000));
    const QStringList inPdf = numbers(QString::fromUtf8(p.readAllStandardOutput()));
    // The same numbers must appear in the same order in the CSV, the PDF text and the preview.
    QCOMPARE(inCsv, shown);
    QCOMPARE(inPdf, shown);
}

// After a report is closed, another of any kind can be built at once, and the first again.
void tst_ProjectReports::anotherReportAtOnce()
{
    fillGeneratedData();
    FData->TabPrj->refresh();
    QString first;
    // Tag 8 runs twice with other reports in between; the second detail body must equal the first.
    for (int tag : { 8, 1, 6, 8, 2, 5 }) {
        const Run run = runDialog(tag, m_first, m_last, std::nullopt);
        QVERIFY2(run.previewed, qPrintable(QStringLiteral("tag %1").arg(tag)));
        if (tag == 8 && first.isEmpty())
            first = joined(bodyLines(run.pages));
        else if (tag == 8)
            QCOMPARE(joined(bodyLines(run.pages)), first);
        // FPreview is null again after each run, so the preview has closed before the next one
        // opens.
        QVERIFY(!FPreview);
    }
    QVERIFY(!FData->TabMemGen->active());
}

// Every shipped template loads, and each of its expressions names fields of its data sets; a
// broken one is named by band and element.
void tst_ProjectReports::everyTemplateResolves()
{
    // Opens the three queries of a summary form for the period, then asks the template to check
    // the names it uses. Any problem text fails the test with the form's name.
    auto checkSummary = [&](SummaryReportForm& form) {
        for (qdb::Query* q : { form.QMaster, form.QFac, form.QNotFac }) {
            SummaryReportForm::SetPeriod(q, m_first, m_last);
            q->open();
        }
        const QStringList faults = form.QuickRep1->checkNames();
        QVERIFY2(faults.isEmpty(), qPrintable(form.objectName() + QStringLiteral(": ") + faults.join(QLatin1Char('\n'))));
    };
    {
        TRapHeuPrj f;
        checkSummary(f);
    }
    {
        TRapHeuPrjDet f;
        checkSummary(f);
    }
    {
        TRapHeuPrjAct f;
        checkSummary(f);
    }
    {
        TRapHeuPrjActDet f;
        checkSummary(f);
    }
    // The detail template reads the work table, which must be defined before its names can be
    // checked and released afterwards.
    TimesheetDetail::DefineWorkTable(*FData->TabMemGen);
    {
        TRapDetHeuPrj f;
        const QStringList faults = f.QuickRep1->checkNames();
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    }
    // A broken template: a misspelt field in the detail band.
    QFile file(QStringLiteral(":/reports/RapHeuPrjDet.json"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QByteArray json = file.readAll();
    // One field name in the detail band is misspelt, so exactly one problem must be reported,
    // naming band DetailBand1 and element QRDBText10.
    json.replace("QMaster.EmpNom", "QMaster.EmpNam");
    TRapHeuPrjDet f;
    f.QuickRep1->setTemplate(qrep::ReportTemplate::fromJson(json));
    for (qdb::Query* q : { f.QMaster, f.QFac, f.QNotFac }) {
        SummaryReportForm::SetPeriod(q, m_first, m_last);
        q->open();
    }
    const QStringList faults = f.QuickRep1->checkNames();
    QCOMPARE(faults.size(), 1);
    QVERIFY2(faults.first().startsWith(QStringLiteral("Band DetailBand1, element QRDBText10: ")), qPrintable(faults.first()));
    TimesheetDetail::ReleaseWorkTable(*FData->TabMemGen);
}

// The dialog remembers nothing between two openings, and its period comes from the opener.
void tst_ProjectReports::menuCommandsOpenTheDialog()
{
    QDate seenFirst, seenLast;
    int seenTag = 0;
    // The hook records the tag and the dates the dialog shows, then rejects it.
    m_dialogs->onDialog = [&](QDialog* d) {
        auto* sel = qobject_cast<TFSelDat*>(d);
        seenTag = sel->tag();
        seenFirst = sel->form()->DateTimePicker1->date();
        seenLast = sel->form()->DateTimePicker2->date();
        return int(QDialog::Rejected);
    };
    // Tag 6 with May dates: the dialog must show these, not the March dates used by other tests.
    TFSelDat::Open(6, QDate(2024, 5, 5), QDate(2024, 5, 11));
    QCOMPARE(seenTag, 6);
    QCOMPARE(seenFirst, QDate(2024, 5, 5));
    QCOMPARE(seenLast, QDate(2024, 5, 11));
}

// The moc output is included because the Q_OBJECT class is declared in this source file.
QTEST_MAIN(tst_ProjectReports)
#include "tst_projectreports.moc"

// The employee reports end to end: the employee selection dialog, the two-pass summaries and the
// detail by employee in the report work table, the four templates, through the preview. Every
// figure is checked against SQL run directly on the database file.

#include "EngineError.h"
#include "Field.h"
#include "MemTable.h"
#include "RapDetHeuEmp.h"
#include "RapHeuEmp.h"
#include "RapHeuEmpPrj.h"
#include "RapHeuEmpPrjAct.h"
#include "Report.h"
#include "ReportFixture.h"
#include "Res.h"
#include "EmployeeSummary.h"
#include "SelDatEmp.h"
#include "TimesheetDetail.h"

#include <QtTest>

using namespace reporttest;

// Drives the employee selection dialog through the fixture's scripted dialogs and compares what
// the preview pages show with figures computed by SQL on the same database. Each test fills the
// database, either with generated data or with hand-inserted rows. It then opens TFSelDatEmp with
// a report tag: 1, 2 and 3 for the summaries, 8 for the detail, 80 when opened from the timesheet
// window. Finally it inspects the captured pages, messages or error lines. After each run most
// tests also check that the shared work table TabMemGen is left inactive and, for the summaries,
// without index definitions.
class tst_EmployeeReports : public QObject, public ReportFixture {
    Q_OBJECT

private slots:
    void init() { create(); }
    void cleanup() { destroy(); }

    void dialog();
    void summaryFigures_data();
    void summaryFigures();
    void detailFigures_data();
    void detailFigures();
    void fromTheTimesheetWindow();
    void nothingToReport_data();
    void nothingToReport();
    void quotedCodesSelectOnlyThemselves_data();
    void quotedCodesSelectOnlyThemselves();
    void databaseErrorRestoresTheDialog();
    void everyTemplateResolves();

private:
    // Forwards ticked as given. The tests pass std::nullopt when every employee should stay
    // ticked, which matches where() with an empty list. afterOk is handed on so a test can look at
    // the dialog once OK has been handled.
    Run runDialog(int tag, const QDate& first, const QDate& last, const std::optional<QStringList>& ticked,
        const std::function<void(TFSelDat*)>& afterOk = {})
    {
        return ReportFixture::runDialog([&] { TFSelDatEmp::Open(tag, first, last); }, ticked, {}, afterOk);
    }
    // Builds the filter the reports are expected to apply: the inclusive period with two
    // placeholders bound by period(), entries of zero hours left out, and an IN over the ticked
    // codes. An empty list adds no IN, so every employee counts. For {"e1", "C3"} it appends " AND
    // t.EmpCod IN (...)" with inList's rendering of those two codes.
    QString where(const QStringList& ticked) const
    {
        return QStringLiteral(" WHERE t.TemDat >= ? AND t.TemDat <= ? AND t.TemNbrHeu <> 0")
            + (ticked.isEmpty() ? QString() : QStringLiteral(" AND t.EmpCod IN (%1)").arg(inList(ticked)));
    }
    // Binds the two placeholders of where() as ISO dates, 2024-03-01 and 2024-03-31. where() holds
    // the first placeholders of every query, so these binds must lead any bind list.
    QVariantList period() const { return { m_first.toString(Qt::ISODate), m_last.toString(Qt::ISODate) }; }

    // All of March 2024: fillGeneratedData fills this range, and the period text checked in the
    // summaries is built from it.
    const QDate m_first { 2024, 3, 1 };
    const QDate m_last { 2024, 3, 31 };
    // Unrounded sums, formatted once: an empty billable flag counts as not billable here.
    const QString m_sums = QStringLiteral("printf('%.2f', TOTAL(CASE WHEN t.TemFac = 1 THEN t.TemNbrHeu END)), "
                                          "printf('%.2f', TOTAL(t.TemNbrHeu) - TOTAL(CASE WHEN t.TemFac = 1 THEN t.TemNbrHeu END)), "
                                          "printf('%.2f', TOTAL(t.TemNbrHeu))");
    // Inner joins: an entry whose project, employee or activity row is absent drops out of every
    // expected figure. The aliases t, p, e and a are the ones where(), the grouping keys and
    // m_sums refer to.
    const QString m_from = QStringLiteral(" FROM Tem t JOIN Prj p ON p.PrjCod = t.PrjCod JOIN Emp e ON e.EmpCod = t.EmpCod"
                                          " JOIN Act a ON a.ActCod = t.ActCod");
};

// The scripted handler does every check while the dialog is up, then rejects it. The checks sit in
// an immediately called lambda because a failing QVERIFY or QCOMPARE returns from the enclosing
// function, and the handler itself must still return a dialog result.
void tst_EmployeeReports::dialog()
{
    fillGeneratedData(m_first, m_last);
    FData->TabEmp->refresh();
    // Moves the data module's employee cursor to the last row, so the later check can tell whether
    // building the dialog repositioned it.
    FData->TabEmp->last();
    const QString current = FData->TabEmpEMPCOD->asString();
    bool seen = false;
    m_dialogs->onDialog = [&](QDialog* d) {
        auto* sel = qobject_cast<TFSelDatEmp*>(d);
        // Set before the checks, so a handler that never runs is caught by QVERIFY(seen) after
        // Open returns.
        seen = sel != nullptr;
        [&] {
            QVERIFY(sel);
            Ui::TFSelDat* f = sel->form();
            QCOMPARE(sel->objectName(), QStringLiteral("FSelDatEmp"));
            QCOMPARE(f->Label4->text(), QStringLiteral("Employees"));
            QCOMPARE(f->Label3->text(), QStringLiteral("Report properties"));
            QVERIFY(f->CheckListBox1->isVisible());
            QCOMPARE(sel->height(), 332);
            // Every employee, names beside their codes, all ticked.
            const QList<QStringList> employees = sql(QStringLiteral("SELECT EmpCod, EmpNom FROM Emp ORDER BY EmpCod"));
            QCOMPARE(f->CheckListBox1->count(), employees.size());
            QStringList shown;
            for (int i = 0; i < f->CheckListBox1->count(); ++i) {
                QCOMPARE(f->CheckListBox1->item(i)->checkState(), Qt::Checked);
                // Codes come from ListBox1 and names from CheckListBox1 at the same index. Pairing
                // them checks that the two lists stay aligned row by row, not just that both hold
                // the right values.
                shown << f->ListBox1->item(i)->text() + QLatin1Char('|') + f->CheckListBox1->item(i)->text();
            }
            QStringList expected;
            for (const QStringList& e : employees)
                expected << e.join(QLatin1Char('|'));
            // Both sides are sorted, so the display order does not matter, only the set of
            // code-name pairs.
            shown.sort();
            expected.sort();
            QCOMPARE(shown, expected);
            // The employees table of the data module has not moved.
            QCOMPARE(FData->TabEmpEMPCOD->asString(), current);
            // Nothing ticked: the message with its two blanks, the dialog left as it was.
            sel->BitBtn4Click();
            sel->BitBtn1Click();
            QCOMPARE(m_dialogs->messages.size(), 1);
            QCOMPARE(m_dialogs->messages.first().text, QStringLiteral("You must select at least  1 employee."));
            QCOMPARE(m_dialogs->messages.first().icon, qui::Icon::Warning);
            QVERIFY(f->BitBtn1->isEnabled());
        }();
        // Rejecting closes the dialog without producing a report, so Open returns right after the
        // checks.
        return int(QDialog::Rejected);
    };
    TFSelDatEmp::Open(1, m_first, m_last);
    QVERIFY(seen);
}

// Nine rows: tags 1 to 3, each unfiltered, with two of the five employees ticked, and with three
// ticked. The codes include e1 and E1, which differ only in case, so the filter must keep them
// apart.
void tst_EmployeeReports::summaryFigures_data()
{
    QTest::addColumn<int>("tag");
    QTest::addColumn<QStringList>("ticked");
    for (int tag : { 1, 2, 3 }) {
        QTest::addRow("tag %d, all", tag) << tag << QStringList();
        QTest::addRow("tag %d, two of five (In)", tag) << tag << QStringList { QStringLiteral("e1"), QStringLiteral("C3") };
        QTest::addRow("tag %d, three of five (Not In)", tag) << tag << QStringList { QStringLiteral("E1"), QStringLiteral("b2"), QStringLiteral("D4") };
    }
}

// Runs one tag and selection, then rebuilds the expected body from three queries over the same
// joins and filter: one row per group, one subtotal row per employee, and the grand total.
void tst_EmployeeReports::summaryFigures()
{
    QFETCH(int, tag);
    QFETCH(QStringList, ticked);
    fillGeneratedData(m_first, m_last);
    const Run run = runDialog(tag, m_first, m_last, ticked.isEmpty() ? std::nullopt : std::optional<QStringList>(ticked));
    QVERIFY(run.previewed);
    // Only the unfiltered breakdowns by project or activity are held to two pages; tag 1 has one
    // line per employee and is not.
    if (ticked.isEmpty() && tag != 1)
        QVERIFY2(run.pages.size() >= 2, "the generated data fill several pages");

    QString keys, groups;
    // The grouping keys widen with the tag: employee; employee and project; employee, project and
    // activity. ORDER BY uses the same codes, so the expected rows come out in the order they are
    // compared in.
    switch (tag) {
    case 1: keys = QStringLiteral("t.EmpCod, e.EmpNom"); groups = QStringLiteral("t.EmpCod"); break;
    case 2: keys = QStringLiteral("t.EmpCod, e.EmpNom, t.PrjCod, p.PrjDes"); groups = QStringLiteral("t.EmpCod, t.PrjCod"); break;
    default:
        keys = QStringLiteral("t.EmpCod, e.EmpNom, t.PrjCod, p.PrjDes, t.ActCod, a.ActDes");
        groups = QStringLiteral("t.EmpCod, t.PrjCod, t.ActCod");
        break;
    }
    const QList<QStringList> rows = sql(QStringLiteral("SELECT ") + keys + QStringLiteral(", ") + m_sums + m_from + where(ticked)
            + QStringLiteral(" GROUP BY ") + groups + QStringLiteral(" ORDER BY ") + groups,
        period());
    // An empty result could compare equal to a report with no rows, so the generated data must
    // yield at least one group.
    QVERIFY(!rows.isEmpty());
    const QList<QStringList> byEmployee = sql(QStringLiteral("SELECT t.EmpCod, ") + m_sums + m_from + where(ticked)
            + QStringLiteral(" GROUP BY t.EmpCod ORDER BY t.EmpCod"),
        period());
    // value(0) takes the only row of the ungrouped query. TOTAL gives 0.0 rather than NULL over no
    // rows, so the grand total always holds three formatted numbers, "0.00" at least.
    const QStringList all = sql(QStringLiteral("SELECT ") + m_sums + m_from + where(ticked), period()).value(0);

    // tag != 1 and tag == 3 choose the expected layout for the two- and three-level summaries; the
    // two captions are the labels of the employee and grand total lines.
    const Lines expected
        = expectedSummary(rows, byEmployee, all, tag != 1, tag == 3, QStringLiteral("Total employee :"), QStringLiteral("Total :"));

    // Pictures are rendered only for the unfiltered run of each tag, under a name carrying the
    // tag.
    if (ticked.isEmpty())
        renderFirstAndLast(QStringLiteral("emp-tag%1").arg(tag), run.pages);
    QString title, periodText;
    QCOMPARE(joined(bodyLines(run.pages, &title, &periodText)), joined(expected));
    // Indexed by tag. Slot 0 is unused so that titles[tag] needs no offset.
    const char* titles[] = { "", "Summary of hours by employee", "Summary of hours by employee/project",
        "Summary of hours by employee/project/activity" };
    QCOMPARE(title, QLatin1String(titles[tag]));
    QCOMPARE(periodText, QStringLiteral("From 3/1/24 to 3/31/24"));
    // The captions carry no blank before "#".
    const QString firstPage = joined(pageLines(run.pages.first()));
    QVERIFY(firstPage.contains(QLatin1String("Employee#|Name")));
    if (tag == 2)
        QVERIFY(firstPage.contains(QLatin1String("Project#|Project description")));
    if (tag == 3) {
        QVERIFY(firstPage.contains(QLatin1String("Projet#|Project description")));
        QVERIFY(firstPage.contains(QLatin1String("Activity#|Activity description")));
    }
    // Once the preview is over, the shared work table must be closed and carry no index
    // definitions.
    QVERIFY(!FData->TabMemGen->active());
    QVERIFY(FData->TabMemGen->indexDefs().isEmpty());
}

void tst_EmployeeReports::detailFigures_data()
{
    QTest::addColumn<QStringList>("ticked");
    QTest::newRow("all") << QStringList();
    QTest::newRow("In") << QStringList { QStringLiteral("e1"), QStringLiteral("b2") };
}

// Tag 8 lists each entry with its billable and non-billable hours. Its totals come from a callback
// that answers for the whole selection, for one employee, or for one employee on one day.
void tst_EmployeeReports::detailFigures()
{
    QFETCH(QStringList, ticked);
    fillGeneratedData(m_first, m_last);
    const Run run = runDialog(8, m_first, m_last, ticked.isEmpty() ? std::nullopt : std::optional<QStringList>(ticked));
    QVERIFY(run.previewed);
    QVERIFY(run.pages.size() >= 2);

    // Unlike m_sums, each row needs a value even when the entry is not billable. ELSE 0 keeps the
    // subtraction below from turning NULL: a 3.5-hour entry with TemFac 0 gives 0.00 billable and
    // 3.50 not billable.
    const QString fac = QStringLiteral("CASE WHEN t.TemFac = 1 THEN t.TemNbrHeu ELSE 0 END");
    // By employee (as the database compares codes), date, project without regard to case, number.
    const QList<QStringList> rows = sql(QStringLiteral("SELECT t.EmpCod, e.EmpNom, t.TemDat, t.PrjCod, p.PrjDes, a.ActDes, printf('%.2f', ")
            + fac + QStringLiteral("), printf('%.2f', t.TemNbrHeu - (") + fac + QStringLiteral(")), COALESCE(t.TemNot, '')") + m_from
            + where(ticked) + QStringLiteral(" ORDER BY t.EmpCod, t.TemDat, t.PrjCod COLLATE NOCASE, t.TemCod"),
        period());
    // With no employee it totals the whole selection; with an employee, that employee's entries;
    // with a day as well, that day alone. The extra placeholders follow where(), so their binds go
    // after period() in the same order.
    auto totals = [&](const QString& employee, const QString& day) {
        const QString group = employee.isEmpty() ? QString() : day.isEmpty() ? QStringLiteral(" AND t.EmpCod = ?") : QStringLiteral(" AND t.EmpCod = ? AND t.TemDat = ?");
        QVariantList binds = period();
        if (!employee.isEmpty())
            binds << employee;
        if (!day.isEmpty())
            binds << day;
        return sql(QStringLiteral("SELECT printf('%.2f', TOTAL(") + fac + QStringLiteral(")), printf('%.2f', TOTAL(t.TemNbrHeu - (") + fac
                + QStringLiteral("))), printf('%.2f', TOTAL(t.TemNbrHeu))") + m_from + where(ticked) + group,
            binds)
            .value(0);
    };
    const Lines expected = expectedDetail(rows, totals, QStringLiteral("Employee"), QStringLiteral("Total employee :"));

    if (ticked.isEmpty())
        renderFirstAndLast(QStringLiteral("emp-tag8"), run.pages);
    QString title;
    QCOMPARE(joined(bodyLines(run.pages, &title)), joined(expected));
    QCOMPARE(title, QStringLiteral("Detail of worked hours by employee"));
    QVERIFY(!FData->TabMemGen->active());
}

// Opened from the timesheet window: that window's employee alone is ticked, the detail follows.
void tst_EmployeeReports::fromTheTimesheetWindow()
{
    fillGeneratedData(m_first, m_last);
    FData->TabEmp->refresh();
    // The dialog ticks the data module's current employee when opened with tag 80. e1 is located
    // because E1 also exists, so a tick that ignored case would show up as the wrong code.
    QVERIFY(FData->TabEmp->locate(QStringLiteral("EMPCOD"), QStringLiteral("e1")));
    QStringList tickedCodes;
    int tagAfterShow = 0;
    m_dialogs->onDialog = [&](QDialog* d) {
        auto* sel = qobject_cast<TFSelDatEmp*>(d);
        // Read once the dialog is shown: opening with 80 leaves the dialog's tag at 8, the
        // employee detail.
        tagAfterShow = sel->tag();
        for (int i = 0; i < sel->form()->CheckListBox1->count(); ++i)
            if (sel->form()->CheckListBox1->item(i)->checkState() == Qt::Checked)
                tickedCodes << sel->form()->ListBox1->item(i)->text();
        return int(QDialog::Rejected);
    };
    TFSelDatEmp::Open(80, m_first, m_last);
    QCOMPARE(tagAfterShow, 8);
    QCOMPARE(tickedCodes, QStringList { QStringLiteral("e1") }); // not "E1"

    // A second opening, confirmed this time, produces the detail. std::nullopt leaves the dialog's
    // own tick on e1 in place.
    const Run run = ReportFixture::runDialog([&] { TFSelDatEmp::Open(80, m_first, m_last); }, std::nullopt);
    QVERIFY(run.previewed);
    const QString body = joined(bodyLines(run.pages));
    // Exactly one employee header, and it belongs to e1.
    QCOMPARE(body.count(QLatin1String("Employee: (")), 1);
    QVERIFY(body.startsWith(QStringLiteral("Employee: (e1) ")));
}

void tst_EmployeeReports::nothingToReport_data()
{
    // Every report tag meets two empty cases: no entry at all in the period, and only an entry of
    // zero hours, which where() leaves out just as the reports must.
    QTest::addColumn<int>("tag");
    QTest::addColumn<bool>("zeroHoursOnly");
    for (int tag : { 1, 2, 3, 8 }) {
        QTest::addRow("tag %d, empty period", tag) << tag << false;
        QTest::addRow("tag %d, only 0-hour entries", tag) << tag << true;
    }
}

void tst_EmployeeReports::nothingToReport()
{
    QFETCH(int, tag);
    QFETCH(bool, zeroHoursOnly);
    // The same reference rows serve both cases, so the zero-hour entry has a matching employee,
    // project and activity to join.
    exec(QStringLiteral("INSERT INTO Emp VALUES ('E1', 'Ada')"));
    exec(QStringLiteral("INSERT INTO Prj VALUES ('P1', 'Website')"));
    exec(QStringLiteral("INSERT INTO Act VALUES (1, 'Design')"));
    if (zeroHoursOnly)
        addEntry(1, QStringLiteral("E1"), m_first, 0, true, QStringLiteral("P1"), 1);
    bool stayedOpen = false;
    // Checked after OK: the dialog must still be visible, its OK button enabled, and its result
    // still 0, so it was not accepted.
    const Run run = runDialog(tag, m_first, m_last, std::nullopt, [&](TFSelDat* sel) {
        stayedOpen = sel->isVisible() && sel->form()->BitBtn1->isEnabled() && sel->result() == 0;
    });
    QVERIFY(!run.previewed);
    QVERIFY(stayedOpen);
    QCOMPARE(m_dialogs->messages.size(), 1);
    QCOMPARE(m_dialogs->messages.first().text, QStringLiteral("This period doesn't contain any timesheet."));
    QCOMPARE(m_dialogs->messages.first().icon, qui::Icon::Information);
    // Every wait window the fixture recorded must be gone or hidden again; QPointer is null for
    // those already deleted.
    for (const QPointer<QWidget>& w : m_waits)
        QVERIFY(!w || !w->isVisible());
    QVERIFY(!FData->TabMemGen->active());
    QVERIFY(FData->TabMemGen->indexDefs().isEmpty());
}

void tst_EmployeeReports::quotedCodesSelectOnlyThemselves_data()
{
    // Two codes containing single quotes, each run through the summary (1) and the detail (8).
    QTest::addColumn<int>("tag");
    QTest::addColumn<QString>("code");
    for (int tag : { 1, 8 }) {
        QTest::addRow("tag %d, O'BRIEN", tag) << tag << "O'BRIEN";
        QTest::addRow("tag %d, injection", tag) << tag << "X' OR '1'='1";
    }
}

void tst_EmployeeReports::quotedCodesSelectOnlyThemselves()
{
    QFETCH(int, tag);
    QFETCH(QString, code);
    exec(QStringLiteral("INSERT INTO Prj VALUES ('P1', 'Website')"));
    exec(QStringLiteral("INSERT INTO Act VALUES (1, 'Design')"));
    // X and 1 are pieces of the quoted codes, so a filter that split a code at its quote would
    // pick up one of these other employees too.
    const QStringList employees = { QStringLiteral("O'BRIEN"), QStringLiteral("X' OR '1'='1"), QStringLiteral("X"), QStringLiteral("1") };
    int n = 1;
    for (const QString& e : employees) {
        exec(QStringLiteral("INSERT INTO Emp VALUES (?, ?)"), { e, QStringLiteral("Name ") + e });
        // Entry n has n hours and is billable when n is odd, so each employee's figures are
        // distinct: O'BRIEN 1.00 billable, the second code 2.00 not billable, X 3.00 billable, 1
        // 4.00 not billable.
        addEntry(n, e, m_first, n, n % 2 == 1, QStringLiteral("P1"), 1);
        ++n;
    }
    const Run run = runDialog(tag, m_first, m_last, QStringList { code });
    QVERIFY(run.previewed);
    const QString body = joined(bodyLines(run.pages));
    // The entry for the code at index i had i + 1 hours and is billable for even i. For the second
    // code, i = 1: h = 2.00, billable 0.00, not billable 2.00.
    const int i = int(employees.indexOf(code));
    const QString h = QString::number(i + 1, 'f', 2);
    const QString fac = i % 2 == 0 ? h : QStringLiteral("0.00");
    const QString notFac = i % 2 == 0 ? QStringLiteral("0.00") : h;
    // Tag 1 must show exactly that one employee's line and the total line. The detail must open
    // with that employee's header and contain no other.
    if (tag == 1)
        QCOMPARE(body, QStringLiteral("%1|Name %1|%2|%3|%4\nTotal :|%2|%3|%4").arg(code, fac, notFac, h));
    else
        QVERIFY2(body.startsWith(QStringLiteral("Employee: (%1) Name %1\n").arg(code)) && body.count(QLatin1String("Employee: ")) == 1,
            qPrintable(body));
}

void tst_EmployeeReports::databaseErrorRestoresTheDialog()
{
    fillGeneratedData(m_first, m_last);
    // With the project table renamed, any query that names Prj fails, for the project summary (2)
    // and the detail (8) alike.
    exec(QStringLiteral("ALTER TABLE Prj RENAME TO PrjGone"));
    for (int tag : { 2, 8 }) {
        // Cleared for each tag so each pass counts only its own error line.
        m_errorLines.clear();
        bool restored = false;
        const Run run = runDialog(tag, m_first, m_last, std::nullopt, [&](TFSelDat* sel) {
            restored = sel->isVisible() && sel->form()->BitBtn1->isEnabled() && sel->result() == 0;
        });
        QVERIFY(!run.previewed);
        QVERIFY(restored);
        // A failed run reports one error line, opening with the report's failure text.
        QCOMPARE(m_errorLines.size(), 1);
        QVERIFY(m_errorLines.first().startsWith(QStringLiteral("Unable to build the report.")));
        for (const QPointer<QWidget>& w : m_waits)
            QVERIFY(!w || !w->isVisible());
        QVERIFY(!FData->TabMemGen->active());
        QVERIFY(FData->TabMemGen->indexDefs().isEmpty());
    }
}

// For each summary, builds the work table for the tag and checks with checkNames that every name
// in the matching template resolves against it. Nothing is printed.
void tst_EmployeeReports::everyTemplateResolves()
{
    fillGeneratedData(m_first, m_last);
    for (int tag : { 1, 2, 3 }) {
        EmployeeSummary::Request r;
        r.tag = tag;
        r.first = m_first;
        r.last = m_last;
        // Build fills TabMemGen for this tag; the form created next checks its names against that
        // table.
        QVERIFY(EmployeeSummary::Build(FData->Db, *FData->TabMemGen, r));
        std::unique_ptr<WorkTableReportForm> form;
        if (tag == 1)
            form = std::make_unique<TRapHeuEmp>();
        else if (tag == 2)
            form = std::make_unique<TRapHeuEmpPrj>();
        else
            form = std::make_unique<TRapHeuEmpPrjAct>();
        const QStringList faults = form->QuickRep1->checkNames();
        QVERIFY2(faults.isEmpty(), qPrintable(form->objectName() + QStringLiteral(": ") + faults.join(QLatin1Char('\n'))));
        // Released before the next tag so each template is checked against its own table and not
        // against the previous tag's.
        TimesheetDetail::ReleaseWorkTable(*FData->TabMemGen);
    }
    // The detail template is checked against the work table's definition alone, without building
    // any data.
    TimesheetDetail::DefineWorkTable(*FData->TabMemGen);
    TRapDetHeuEmp detail;
    const QStringList faults = detail.QuickRep1->checkNames();
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    TimesheetDetail::ReleaseWorkTable(*FData->TabMemGen);
}

QTEST_MAIN(tst_EmployeeReports)
#include "tst_employeereports.moc"

/*
 * Drives the timesheet window of a fixture, f.tem, through its handlers, tab bar, calendar and
 * date picker. It checks the listed entries, the totals line, dialogs, error lines and layout.
 * Each test function and data row starts from a fresh fixture. standardRows adds the employees,
 * projects and activities that entries refer to, and listedEntries walks FData->TabTem to see
 * which entries the window lists. Messages are answered from f.dialogs->answers and recorded in
 * its messages, while f.onOtherDialog inspects other dialogs while they are open and returns their
 * result. Unless SYSPREJOUPER says otherwise, weeks start on Sunday, so Wed10 sits on tab 3.
 */
#include "Period.h"
#include "TemAm.h"
#include "TimesheetFixture.h"
#include "ui_Tem.h"

#include <QCalendarWidget>
#include <QDateEdit>
#include <QRadioButton>
#include <QToolButton>
#include <QMenu>
#include <QTabBar>
#include <QtTest>

namespace {
const QDate Wed10 { 2021, 3, 10 }; // a Wednesday
}

class TestTem : public QObject {
    Q_OBJECT
private slots:
    void init() { f.create(); }
    void cleanup() { f.destroy(); }

    void tabsAndPeriod_data();
    void tabsAndPeriod();
    void otherTabMovesTheDay();
    void nextAndLastWeekKeepTheTab();
    void pickerAndCalendarGoToTheirDate();
    void totals_data();
    void totals();
    void totalsFollowEmployeeOnlyInTimesheetView();
    void editAndDeleteOnEmptyDayDoNothing();
    void deleteAsksThenRefreshesTotals();
    void newEntryPresets_data();
    void newEntryPresets();
    void panelRowsFollowHeight_data();
    void panelRowsFollowHeight();
    void refusedDayKeepsDateTabsAndListTogether();
    void lockedEntryIsRefused_data();
    void lockedEntryIsRefused();
    void editFollowsTheEntryElsewhereChanged_data();
    void editFollowsTheEntryElsewhereChanged();
    void keysActOnTheListsOnly_data();
    void keysActOnTheListsOnly();
    void reportCommandOfferedOnlyWhenWired();
    void datePickerFitsItsDate_data();
    void datePickerFitsItsDate();

private:
    void standardRows();
    QList<int> listedEntries();
    TimesheetFixture f;
};

void TestTem::standardRows()
{
    f.addEmployee(QStringLiteral("E1"), QStringLiteral("Ann"));
    f.addEmployee(QStringLiteral("E2"), QStringLiteral("Bob"));
    f.addProject(QStringLiteral("P1"), QStringLiteral("Alpha"));
    f.addProject(QStringLiteral("P2"), QStringLiteral("Beta"));
    f.addActivity(1, QStringLiteral("Design"));
    f.addActivity(4, QStringLiteral("Meeting"));
    f.addActivity(9, QStringLiteral("Travel"));
}

QList<int> TestTem::listedEntries()
{
    QList<int> codes;
    qdb::Table& t = *FData->TabTem;
    // Moves the table's own cursor; TabTemTEMCOD reads the code of whichever record is current.
    for (t.first(); !t.eof(); t.next())
        codes << FData->TabTemTEMCOD->asInteger();
    // Leaves the first listed entry current, which is the one edit and delete act on.
    // editFollowsTheEntryElsewhereChanged relies on entry 1 being current after the list is read.
    t.first();
    return codes;
}

void TestTem::tabsAndPeriod_data()
{
    QTest::addColumn<int>("firstDay");
    QTest::addColumn<QDate>("date");
    QTest::addColumn<int>("tab");
    QTest::addColumn<QString>("firstTab");
    QTest::addColumn<QDate>("start");
    QTest::addColumn<QDate>("end");
    // The tab is the weekday counted from firstDay, with Sunday as 0. With Saturday first, Friday
    // 12 March lands on (5 - 6 + 7) mod 7 = 6, and the period starts 6 days earlier, on 6 March,
    // and ends on 12 March.
    QTest::newRow("Sunday, Wednesday") << 0 << Wed10 << 3 << "Sunday" << QDate(2021, 3, 7) << QDate(2021, 3, 13);
    QTest::newRow("Monday, Sunday") << 1 << QDate(2021, 3, 14) << 6 << "Monday" << QDate(2021, 3, 8) << QDate(2021, 3, 14);
    QTest::newRow("Monday, Wednesday") << 1 << Wed10 << 2 << "Monday" << QDate(2021, 3, 8) << QDate(2021, 3, 14);
    QTest::newRow("Thursday, Thursday") << 4 << QDate(2021, 3, 11) << 0 << "Thursday" << QDate(2021, 3, 11)
                                        << QDate(2021, 3, 17);
    QTest::newRow("Saturday, Friday") << 6 << QDate(2021, 3, 12) << 6 << "Saturday" << QDate(2021, 3, 6)
                                      << QDate(2021, 3, 12);
}

void TestTem::tabsAndPeriod()
{
    QFETCH(int, firstDay);
    QFETCH(QDate, date);
    QFETCH(int, tab);
    QFETCH(QString, firstTab);
    QFETCH(QDate, start);
    QFETCH(QDate, end);
    standardRows();
    // Set before open, so the window opens with that first day of the period.
    f.setSys(QStringLiteral("SYSPREJOUPER"), firstDay);
    f.open(date);
    QTabBar* tabs = f.tem->TabControl1();
    QCOMPARE(tabs->count(), 7);
    QCOMPARE(tabs->tabText(0), firstTab);
    QCOMPARE(tabs->currentIndex(), tab);
    QCOMPARE(tabs->tabText(tab), DayNames[Period::weekday(date)]);
    // tabOf works from the date and the first day alone, while start and end take the selected tab
    // instead, so all three must agree with the tab the window chose.
    QCOMPARE(Period::tabOf(date, firstDay), tab);
    QCOMPARE(Period::start(date, f.tem->selectedTab()), start);
    QCOMPARE(Period::end(date, f.tem->selectedTab()), end);
    QCOMPARE(f.tem->form()->DateTimePicker1->date(), date);
    QCOMPARE(FData->DatJou, date);
}

void TestTem::otherTabMovesTheDay()
{
    standardRows();
    f.addEntry(1, QStringLiteral("E1"), QDate(2021, 3, 9), 2, true);
    f.addEntry(2, QStringLiteral("E1"), QDate(2021, 3, 12), 3, true);
    f.open(QDate(2021, 3, 12)); // Friday: tab 5 with Sunday first
    QCOMPARE(f.tem->selectedTab(), 5);
    QCOMPARE(listedEntries(), QList<int> { 2 });
    // Tab 2 is Tuesday, three tabs back from Friday, so the day moves three days back to 9 March.
    f.tem->TabControl1()->setCurrentIndex(2); // as the user's click does
    QCOMPARE(f.cal->date(), QDate(2021, 3, 9));
    QCOMPARE(f.tem->form()->DateTimePicker1->date(), QDate(2021, 3, 9));
    QCOMPARE(FData->DatJou, QDate(2021, 3, 9));
    QCOMPARE(listedEntries(), QList<int> { 1 });
    // The day holds entry 1's 2 billable hours. The period of 7 to 13 March adds entry 2's 3
    // billable hours, which gives 2 0 2 5 0 5.
    QCOMPARE(f.totals(f.tem), QStringLiteral("2 0 2 5 0 5"));
}

void TestTem::nextAndLastWeekKeepTheTab()
{
    standardRows();
    f.addEntry(1, QStringLiteral("E1"), Wed10, 1, true);
    f.addEntry(2, QStringLiteral("E1"), Wed10.addDays(7), 4, false);
    f.addEntry(3, QStringLiteral("E1"), Wed10.addDays(8), 1.5, true);
    f.open(Wed10);
    // Next week goes to 17 March, still a Wednesday. The day holds entry 2's 4 unbillable hours,
    // the period of 14 to 20 March adds entry 3's 1.5 billable hours on the 18th, and entry 1 lies
    // in the week before.
    f.tem->SpeedButton3Click();
    QCOMPARE(f.cal->date(), Wed10.addDays(7));
    QCOMPARE(f.tem->selectedTab(), 3);
    QCOMPARE(listedEntries(), QList<int> { 2 });
    QCOMPARE(f.totals(f.tem), QStringLiteral("0 4 4 1.5 4 5.5"));
    // Last week brings back 10 March on the same tab.
    f.tem->SpeedButton1Click();
    QCOMPARE(f.cal->date(), Wed10);
    QCOMPARE(f.tem->selectedTab(), 3);
    QCOMPARE(listedEntries(), QList<int> { 1 });
}

void TestTem::pickerAndCalendarGoToTheirDate()
{
    standardRows();
    f.addEntry(1, QStringLiteral("E1"), QDate(2021, 4, 22), 6, true);
    f.open(Wed10);
    // 22 April 2021 is a Thursday, so the tab follows the new date rather than staying on
    // Wednesday.
    f.tem->form()->DateTimePicker1->setDate(QDate(2021, 4, 22)); // a date typed or picked
    QCOMPARE(f.cal->date(), QDate(2021, 4, 22));
    QCOMPARE(f.tem->TabControl1()->tabText(f.tem->selectedTab()), QStringLiteral("Thursday"));
    QCOMPARE(listedEntries(), QList<int> { 1 });

    // A click in another month of the calendar.
    f.cal->MonthCalendar1()->setSelectedDate(QDate(2021, 2, 1));
    // 1 February 2021 is a Monday. There are no entries in its period of 31 January to 6 February,
    // so every total is zero.
    QCOMPARE(f.tem->form()->DateTimePicker1->date(), QDate(2021, 2, 1));
    QCOMPARE(f.tem->TabControl1()->tabText(f.tem->selectedTab()), QStringLiteral("Monday"));
    QCOMPARE(FData->DatJou, QDate(2021, 2, 1));
    QVERIFY(listedEntries().isEmpty());
    QCOMPARE(f.totals(f.tem), QStringLiteral("0 0 0 0 0 0"));
}

void TestTem::totals_data()
{
    QTest::addColumn<QVariantList>("hours");
    QTest::addColumn<QVariantList>("billable");
    QTest::addColumn<QString>("expected"); // day: billable, not, total; period: billable, not, total
    QTest::addColumn<QString>("locale");
    QTest::newRow("7.5 and 0.5") << QVariantList { 7.5, 0.5 } << QVariantList { true, false } << "7.5 0.5 8 7.5 0.5 8" << QString();
    // The system's decimal separator, and no thousands separator to read back.
    QTest::newRow("decimal comma") << QVariantList { 1000, 234.5 } << QVariantList { true, false }
                                   << "1000 234,5 1234,5 1000 234,5 1234,5" << "fr_FR";
    // The sum is 0.30000000000000004 and must show as 0.3.
    QTest::newRow("0.1 + 0.2 shown as 0.3") << QVariantList { 0.1, 0.2 } << QVariantList { true, true }
                                            << "0.3 0 0.3 0.3 0 0.3" << QString();
    // The 3 hours with a null flag appear in no column, not even the totals; only the 2 unbillable
    // hours count.
    QTest::newRow("empty flag counts nowhere") << QVariantList { 3, 2 } << QVariantList { QVariant(), false }
                                               << "0 2 2 0 2 2" << QString();
    // No rows here, so only entries 100 and 101 exist, and neither ever counts.
    QTest::newRow("no entries") << QVariantList {} << QVariantList {} << "0 0 0 0 0 0" << QString();
    QTest::newRow("12.25 twice") << QVariantList { 12.25, 12.25 } << QVariantList { false, false }
                                 << "0 24.5 24.5 0 24.5 24.5" << QString();
}

void TestTem::totals()
{
    QFETCH(QVariantList, hours);
    QFETCH(QVariantList, billable);
    QFETCH(QString, expected);
    QFETCH(QString, locale);
    if (!locale.isEmpty())
        QLocale::setDefault(QLocale(locale)); // the test environment gives the pinned one back
    standardRows();
    // Codes start at 1, clear of 100 and 101 below. Every row is E1's on Wed10, so the day and
    // period totals match in each case.
    for (int i = 0; i < hours.size(); ++i)
        f.addEntry(i + 1, QStringLiteral("E1"), Wed10, hours[i], billable[i]);
    // Other days of the period count in the period only, other employees and periods nowhere.
    f.addEntry(100, QStringLiteral("E2"), Wed10, 5, true);
    f.addEntry(101, QStringLiteral("E1"), Wed10.addDays(7), 5, true);
    f.open(Wed10);
    QCOMPARE(f.totals(f.tem), expected);
}

void TestTem::totalsFollowEmployeeOnlyInTimesheetView()
{
    standardRows();
    // The only entry belongs to E2, while the window opens on E1, so the totals start at zero.
    f.addEntry(1, QStringLiteral("E2"), Wed10, 3, true);
    f.open(Wed10);
    QCOMPARE(f.totals(f.tem), QStringLiteral("0 0 0 0 0 0"));
    f.tem->setProperty("Tag", 0); // another child window is shown
    FData->TabEmp->next();
    QCOMPARE(FData->TabEmpEMPCOD->asString(), QStringLiteral("E2"));
    QCOMPARE(listedEntries(), QList<int> { 1 }); // the list follows, the totals wait
    QCOMPARE(f.totals(f.tem), QStringLiteral("0 0 0 0 0 0"));
    f.tem->setProperty("Tag", 1);
    // E2 is already current, so the cursor steps away and back to make a change of employee, which
    // the window now acts on because Tag is 1 again.
    FData->TabEmp->first();
    FData->TabEmp->next();
    QCOMPARE(f.totals(f.tem), QStringLiteral("3 0 3 3 0 3"));
}

void TestTem::editAndDeleteOnEmptyDayDoNothing()
{
    standardRows();
    f.open(Wed10);
    // Edit and then delete on a day that lists no entry.
    f.tem->ToolButton2Click();
    f.tem->ToolButton3Click();
    QVERIFY(f.dialogs->dialogs.isEmpty());
    QVERIFY(f.dialogs->messages.isEmpty());
    // No record was put into edit or insert.
    QCOMPARE(FData->TabTem->state(), qdb::Dataset::State::Browse);
}

void TestTem::deleteAsksThenRefreshesTotals()
{
    standardRows();
    f.addEntry(1, QStringLiteral("E1"), Wed10, 2, true);
    f.addEntry(2, QStringLiteral("E1"), Wed10, 3, false);
    f.open(Wed10);
    // Refused first: one confirmation is shown and nothing is deleted.
    f.dialogs->answers = { qui::Answer::No };
    f.tem->ToolButton3Click();
    QCOMPARE(f.dialogs->messages.size(), 1);
    QCOMPARE(f.dialogs->messages[0].caption, QStringLiteral("Confirmation please"));
    QCOMPARE(f.dialogs->messages[0].text, QStringLiteral("Do you really want to delete this timesheet?"));
    QCOMPARE(listedEntries().size(), 2);
    f.dialogs->answers = { qui::Answer::Yes };
    // Accepted: the current entry, 1, is deleted. Entry 2's 3 unbillable hours are all that is
    // left in the day and the period.
    f.tem->ToolButton3Click();
    QCOMPARE(listedEntries(), QList<int> { 2 });
    QCOMPARE(f.totals(f.tem), QStringLiteral("0 3 3 0 3 3"));
}

void TestTem::newEntryPresets_data()
{
    QTest::addColumn<bool>("withLinks");
    QTest::newRow("project with links 4 and 9") << true;
    QTest::newRow("project without links") << false;
}

void TestTem::newEntryPresets()
{
    QFETCH(bool, withLinks);
    standardRows();
    if (withLinks) {
        // Link 9 is added before link 4, yet with links the dialog is expected to preset 4 and
        // check RadioButton1. Without links it presets 1 and leaves SpeedButton2 enabled.
        f.addLink(QStringLiteral("P2"), 9);
        f.addLink(QStringLiteral("P2"), 4);
    }
    f.open(Wed10);
    FData->TabEmp->last(); // Bob
    QVERIFY(FData->TabPrj->locate(QStringLiteral("PRJCOD"), QStringLiteral("P2")));
    QString empcod, prjcod;
    QDate date;
    QVariant actcod;
    bool linked = false, allEnabled = false;
    int mode = -1;
    // Reads the presets while the new record is still open in the dialog. Returning Rejected
    // cancels it, which the count and state checks below confirm.
    f.onOtherDialog = [&](QDialog* dialog) {
        auto* am = qobject_cast<TFTemAm*>(dialog);
        empcod = FData->TabTemEMPCOD->asString();
        prjcod = FData->TabTemPRJCOD->asString();
        date = FData->TabTemTEMDAT->asDate();
        actcod = FData->TabTemACTCOD->value();
        linked = am->findChild<QRadioButton*>(QStringLiteral("RadioButton1"))->isChecked();
        allEnabled = am->findChild<QToolButton*>(QStringLiteral("SpeedButton2"))->isEnabled();
        mode = am->mode();
        return int(QDialog::Rejected);
    };
    f.tem->ToolButton1Click();
    QCOMPARE(empcod, QStringLiteral("E2"));
    QCOMPARE(date, Wed10);
    QCOMPARE(prjcod, QStringLiteral("P2"));
    QCOMPARE(mode, 1);
    QCOMPARE(actcod.toInt(), withLinks ? 4 : 1);
    QCOMPARE(linked, withLinks);
    QCOMPARE(allEnabled, !withLinks);
    // Cancelled: nothing stored.
    QCOMPARE(f.scalar(QStringLiteral("SELECT COUNT(*) FROM Tem")).toInt(), 0);
    QCOMPARE(FData->TabTem->state(), qdb::Dataset::State::Browse);
}

void TestTem::panelRowsFollowHeight_data()
{
    QTest::addColumn<int>("gridHeight");
    QTest::addColumn<int>("rows");
    // Rows follow the grid's height in steps of 41 pixels, rounded down: 410 gives 10, 409 gives 9
    // and 41 gives 1.
    QTest::newRow("410") << 410 << 10;
    QTest::newRow("409") << 409 << 9;
    QTest::newRow("41") << 41 << 1;
}

void TestTem::panelRowsFollowHeight()
{
    QFETCH(int, gridHeight);
    QFETCH(int, rows);
    standardRows();
    f.open(Wed10);
    // Sized so that the grid's height comes out at exactly gridHeight.
    f.tem->resize(800, gridHeight + 89 + 45 + 75);
    QCOMPARE(f.tem->form()->DBCtrlGrid1->height(), gridHeight);
    QCOMPARE(f.tem->form()->DBCtrlGrid1->rowCount(), rows);
    QCOMPARE(f.tem->TabControl1()->width(), 800 - 145 - 5);
}

void TestTem::refusedDayKeepsDateTabsAndListTogether()
{
    standardRows();
    f.addEntry(1, QStringLiteral("E1"), Wed10, 2, true);
    f.addEntry(2, QStringLiteral("E1"), Wed10.addDays(1), 3, true);
    f.open(Wed10);
    // The storage refuses the next day's filter.
    bool refuse = true;
    // While refuse is set, applying TabTem's filter throws an IO error as a failing storage would;
    // otherwise it returns the table's usual filter record.
    FData->TabTem->setFilterCondition([&refuse]() -> qdb::Condition {
        if (refuse)
            throw qdb::EngineError(qdb::ErrorCode::IoError, QStringLiteral("Disk read error."));
        return FData->TabTemFilterRecord();
    });
    // Asks for Thursday 11 March. The refused filter must leave one error line and no half-made
    // move.
    f.tem->TabControl1()->setCurrentIndex(4);
    QCOMPARE(f.errorLines.size(), 1);
    // Cleared now so the checks and the retry below run against a working filter.
    refuse = false;
    // Still on the day that is listed, everywhere.
    QCOMPARE(FData->DatJou, Wed10);
    QCOMPARE(f.cal->date(), Wed10);
    QCOMPARE(f.tem->form()->DateTimePicker1->date(), Wed10);
    QCOMPARE(f.tem->selectedTab(), 3);
    QCOMPARE(listedEntries(), QList<int> { 1 });
    // And the next move works from there.
    f.tem->TabControl1()->setCurrentIndex(4);
    QCOMPARE(listedEntries(), QList<int> { 2 });
    QCOMPARE(f.cal->date(), Wed10.addDays(1));
}

void TestTem::lockedEntryIsRefused_data()
{
    QTest::addColumn<bool>("remove"); // else edit
    QTest::addColumn<QString>("firstLine");
    QTest::newRow("edit") << false << "Unable to edit this timesheet.";
    QTest::newRow("delete") << true << "Unable to delete this timesheet.";
}

// An entry being edited on another workstation can be neither edited nor deleted here.
void TestTem::lockedEntryIsRefused()
{
    QFETCH(bool, remove);
    QFETCH(QString, firstLine);
    standardRows();
    f.addEntry(1, QStringLiteral("E1"), Wed10, 2, true);
    f.open(Wed10);
    // Kept until the end of the test because theirs uses its database.
    auto other = f.otherWorkstation();
    qdb::Table theirs;
    theirs.setDatabase(other.get());
    theirs.setTableName(QStringLiteral("Tem.db"));
    theirs.open();
    // Only entry 1 exists, so the record held in edit on the other connection is the one the
    // window's command acts on.
    theirs.edit();
    // Yes answers the delete confirmation, so any refusal comes from the lock and not from the
    // user.
    f.dialogs->answers = { qui::Answer::Yes };
    remove ? f.tem->ToolButton3Click() : f.tem->ToolButton2Click();
    QVERIFY2(f.errorLines.size() == 1, qPrintable(f.errorLines.join("\n")));
    // The error line joins the message's lines with " | ", and the lock message comes second.
    QVERIFY2(f.errorLines[0].startsWith(firstLine + QStringLiteral(" | This record is locked by another user.")),
        qPrintable(f.errorLines[0]));
    QVERIFY(!f.dialogs->dialogs.contains(QStringLiteral("FTemAm")));
    QCOMPARE(FData->TabTem->state(), qdb::Dataset::State::Browse);
    QCOMPARE(listedEntries(), QList<int> { 1 });
    QCOMPARE(f.scalar(QStringLiteral("SELECT COUNT(*) FROM Tem")).toInt(), 1);
    // Releases the other workstation's hold on the record.
    theirs.cancel();
}

void TestTem::editFollowsTheEntryElsewhereChanged_data()
{
    QTest::addColumn<QString>("elsewhere"); // done to entry 1 by another workstation
    QTest::addColumn<int>("openedOn");      // the entry the dialog opens on, 0 for none
    // A change of hours keeps entry 1 on the day, so the dialog opens on it with the stored 7
    // hours. Moving it to 11 March or deleting it takes it off the listed day.
    QTest::newRow("hours changed") << "UPDATE Tem SET TEMNBRHEU = 7 WHERE TEMCOD = 1" << 1;
    QTest::newRow("moved to the next day") << "UPDATE Tem SET TEMDAT = '2021-03-11' WHERE TEMCOD = 1" << 0;
    QTest::newRow("deleted") << "DELETE FROM Tem WHERE TEMCOD = 1" << 0;
}

// Edit on an entry that another workstation changed opens on that entry with what is stored; an
// entry gone from the day (moved or deleted) is refused, never swapped for its neighbour.
void TestTem::editFollowsTheEntryElsewhereChanged()
{
    QFETCH(QString, elsewhere);
    QFETCH(int, openedOn);
    standardRows();
    f.addEntry(1, QStringLiteral("E1"), Wed10, 2, true);
    f.addEntry(2, QStringLiteral("E1"), Wed10, 3, true);
    f.open(Wed10);
    QCOMPARE(listedEntries(), (QList<int> { 1, 2 }));
    QCOMPARE(FData->TabTemTEMCOD->asInteger(), 1);
    // Runs on another connection; the window listed 1 and 2 before this change, with 1 current.
    f.otherWorkstation()->execute(elsewhere);

    int opened = 0;
    double hours = 0;
    // Records which entry is current, and its hours, while the edit dialog is open. Rejected
    // leaves the stored values untouched.
    f.onOtherDialog = [&](QDialog* d) {
        if (d->objectName() == QLatin1String("FTemAm")) {
            opened = FData->TabTemTEMCOD->asInteger();
            hours = FData->TabTemTEMNBRHEU->asFloat();
        }
        return int(QDialog::Rejected);
    };
    f.tem->ToolButton2Click();
    QCOMPARE(opened, openedOn);
    QCOMPARE(FData->TabTem->state(), qdb::Dataset::State::Browse);
    if (openedOn) {
        QCOMPARE(hours, 7.0);
        QVERIFY(f.errorLines.isEmpty());
    } else {
        // The refusal has an empty second line, and the cursor ends on entry 2, the only entry
        // left on the day, without a dialog having opened on it.
        QCOMPARE(f.errorLines, QStringList { QStringLiteral("Unable to edit this timesheet. | ") });
        QCOMPARE(FData->TabTemTEMCOD->asInteger(), 2);
    }
}

void TestTem::keysActOnTheListsOnly_data()
{
    QTest::addColumn<QString>("focus");
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("acts");
    // Delete asks for confirmation (a message, answered No), while F2 and Insert open a dialog
    // (rejected). So each key that acts adds exactly one to acted, and nothing is stored or
    // deleted.
    QTest::newRow("Delete in the entry list") << "DBCtrlGrid1" << int(Qt::Key_Delete) << true;
    QTest::newRow("Delete in the employee list") << "DBGrid1" << int(Qt::Key_Delete) << true;
    QTest::newRow("Delete in the date box") << "DateTimePicker1" << int(Qt::Key_Delete) << false;
    QTest::newRow("Delete in the note") << "DBMemo1" << int(Qt::Key_Delete) << false;
    QTest::newRow("F2 in the entry list") << "DBCtrlGrid1" << int(Qt::Key_F2) << true;
    QTest::newRow("Insert in the date box") << "DateTimePicker1" << int(Qt::Key_Insert) << false;
    QTest::newRow("Insert in the employee list") << "DBGrid1" << int(Qt::Key_Insert) << true;
}

// The menu's keys belong to the two lists that carry the menu.
void TestTem::keysActOnTheListsOnly()
{
    QFETCH(QString, focus);
    QFETCH(int, key);
    QFETCH(bool, acts);
    standardRows();
    f.addEntry(1, QStringLiteral("E1"), Wed10, 2, true);
    f.open(Wed10);
    // Key events go to the focused widget, and focus settles only in an active window, hence both
    // waits.
    f.tem->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(f.tem));
    auto* target = f.tem->findChild<QWidget*>(focus);
    target->setFocus();
    QTRY_VERIFY(target->hasFocus());
    int dialogs = 0;
    f.onOtherDialog = [&dialogs](QDialog*) {
        ++dialogs;
        return int(QDialog::Rejected);
    };
    f.dialogs->answers = { qui::Answer::No };
    QTest::keyClick(target, Qt::Key(key));
    const int acted = int(f.dialogs->messages.size()) + dialogs;
    QCOMPARE(acted, acts ? 1 : 0);
    QCOMPARE(f.scalar(QStringLiteral("SELECT COUNT(*) FROM Tem")).toInt(), 1);
}

void TestTem::reportCommandOfferedOnlyWhenWired()
{
    standardRows();
    f.open(Wed10);
    // The report command is the menu's last action.
    QAction* report = f.tem->PopupMenu2()->actions().last();
    QCOMPARE(report->text(), QStringLiteral("Detail of worked hours by employee"));
    // The menu enables or disables the command on aboutToShow; with openEmployeeReport unset it
    // stays disabled.
    emit f.tem->PopupMenu2()->aboutToShow();
    QVERIFY(!report->isEnabled());
    QDate first, last;
    // The callback records the two dates it is given.
    f.tem->openEmployeeReport = [&](const QDate& a, const QDate& b) { first = a, last = b; };
    emit f.tem->PopupMenu2()->aboutToShow();
    QVERIFY(report->isEnabled());
    report->trigger();
    QCOMPARE(first, QDate(2021, 3, 7)); // the period of the calendar date
    QCOMPARE(last, QDate(2021, 3, 13));
}

void TestTem::datePickerFitsItsDate_data()
{
    QTest::addColumn<QString>("locale");
    QTest::newRow("numeric short dates") << "en_US";
    QTest::newRow("month names") << "C"; // 28 Sep 2026
}

// Whatever the short date format, the date shows whole and the row after it does not overlap it.
void TestTem::datePickerFitsItsDate()
{
    QFETCH(QString, locale);
    QLocale::setDefault(QLocale(locale)); // the test environment gives the pinned one back
    standardRows();
    f.open(QDate(2026, 9, 28));
    auto* picker = f.tem->findChild<QDateEdit*>(QStringLiteral("DateTimePicker1"));
    auto* next = f.tem->findChild<QToolButton*>(QStringLiteral("SpeedButton3"));
    QVERIFY(picker->width() >= 93);
    // The picker's text plus 20 pixels must fit within its width, whatever the locale's short date
    // format produces.
    QVERIFY2(picker->fontMetrics().horizontalAdvance(picker->text()) + 20 <= picker->width(), qPrintable(picker->text()));
    // The next-week button must start at or after the picker's right edge, and the tab bar must
    // start to the right of that button.
    QVERIFY(next->x() >= picker->geometry().right());
    QVERIFY(f.tem->TabControl1()->x() > next->geometry().right());
}

QTEST_MAIN(TestTem)
#include "tst_tem.moc"

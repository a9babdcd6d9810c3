/*
 * Qt Test suite for the timesheet entry dialog TFTemAm, driven through the main window's add and
 * edit tool buttons. A handler catches each dialog as it is shown and acts on its widgets the way
 * a user would, then hands back the dialog's result. Each test starts from a fresh database built
 * in init and opens the day Wed10. It then checks the stored Tem rows and the Sys counter with SQL
 * scalars. Several tests open a second workstation's view of Sys, or its record locks, to test how
 * entry numbers are drawn under contention.
 */
#include "Act1.h"
#include "Prj1.h"
#include "TemAm.h"
#include "TimesheetFixture.h"
#include "ui_TemAm.h"

#include "DBEdit.h"
#include "ErrorReporter.h"
#include "DBGrid.h"

#include <QElapsedTimer>
#include <QtTest>
#include <thread>

#include "RecordLocks.h"

namespace {
// 2021-03-10, the day every test opens and the default date of a new entry.
const QDate Wed10 { 2021, 3, 10 };
}

// The entry dialog, driven as the user does while it is shown.
class TestTemAm : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls init before each test function and again for each data row, so every row
    // starts from the same projects, activities and links.
    void init();
    // Destroying the database after each test keeps rows and counter values from leaking into the
    // next one.
    void cleanup() { f.destroy(); }

    void linkedAndAllActivities_data();
    void linkedAndAllActivities();
    void projectWithoutLinksChosen();
    void editingKeepsTheActivity_data();
    void editingKeepsTheActivity();
    void numbersDrawnOnEveryOk_data();
    void numbersDrawnOnEveryOk();
    void refusedValueStopsOk_data();
    void refusedValueStopsOk();
    void cancelLeavesNothing();
    void pickedDateMovesTheEntry();
    void refusedSaveKeepsWhatWasTyped();
    void hoursBoxAcceptsOnlyNumbers();
    void lockedCounterRefusesTheAdd();
    void counterHeldAMomentIsWaitedFor_data();
    void counterHeldAMomentIsWaitedFor();
    void twoWorkstationsNeverShareANumber();
    void totalsRefreshAfterOk();
    void pickersSetProjectAndActivity();

private:
    // Runs the add command with `drive` acting on the shown dialog.
    void add(const std::function<void(TFTemAm*)>& drive);
    // Same as add, but through ToolButton2Click, the edit command on the current Tem entry.
    void edit(const std::function<void(TFTemAm*)>& drive);
    // Returns the item texts of the activity lookup, reflecting the linked or all choice made just
    // before.
    static QStringList listed(TFTemAm* am);
    // Gives -1 for a null ACTCOD, so tests can compare "no activity" as a plain int.
    static int activity() { return FData->TabTemACTCOD->isNull() ? -1 : FData->TabTemACTCOD->asInteger(); }
    TimesheetFixture f;
};

void TestTemAm::init()
{
    f.create();
    f.addEmployee(QStringLiteral("E1"), QStringLiteral("Ann"));
    f.addProject(QStringLiteral("P1"), QStringLiteral("Alpha"));
    f.addProject(QStringLiteral("P2"), QStringLiteral("Beta"));
    f.addProject(QStringLiteral("P3"), QStringLiteral("Gamma"));
    f.addActivity(1, QStringLiteral("Design"));
    f.addActivity(4, QStringLiteral("Meeting"));
    f.addActivity(7, QStringLiteral("Review"));
    f.addActivity(9, QStringLiteral("Travel"));
    // P2 gets 9 before 4, yet the tests expect 4 as its first link, so the default follows
    // activity number, not insertion order.
    f.addLink(QStringLiteral("P2"), 9);
    f.addLink(QStringLiteral("P2"), 4);
    f.addLink(QStringLiteral("P3"), 7);
    FData->TabAct->setIndexName(QString()); // activities by number: the first one is 1
}

void TestTemAm::add(const std::function<void(TFTemAm*)>& drive)
{
    f.onOtherDialog = [&](QDialog* dialog) {
        // qobject_cast gives null for any other dialog type; only the entry dialog is expected
        // here.
        auto* am = qobject_cast<TFTemAm*>(dialog);
        drive(am);
        return am->result();
    };
    f.tem->ToolButton1Click();
}

void TestTemAm::edit(const std::function<void(TFTemAm*)>& drive)
{
    f.onOtherDialog = [&](QDialog* dialog) {
        auto* am = qobject_cast<TFTemAm*>(dialog);
        drive(am);
        return am->result();
    };
    f.tem->ToolButton2Click();
}

QStringList TestTemAm::listed(TFTemAm* am)
{
    QStringList items;
    auto* box = am->form()->DBLookupComboBox2;
    // The list is built before counting, so count() matches the current filter.
    box->ensureList();
    for (int i = 0; i < box->count(); ++i)
        items << box->itemText(i);
    return items;
}

void TestTemAm::linkedAndAllActivities_data()
{
    QTest::addColumn<int>("dialogs");
    // Two dialogs in one opened day check that the second starts as the first did: linked mode,
    // activity 4.
    QTest::newRow("first dialog of the run") << 1;
    QTest::newRow("a later dialog") << 2;
}

void TestTemAm::linkedAndAllActivities()
{
    QFETCH(int, dialogs);
    f.open(Wed10);
    for (int n = 0; n < dialogs; ++n) {
        // P2 is made current before each add; with links 4 and 9 the linked list holds Meeting and
        // Travel.
        QVERIFY(FData->TabPrj->locate(QStringLiteral("PRJCOD"), QStringLiteral("P2")));
        add([&](TFTemAm* am) {
            auto& u = *am->form();
            QCOMPARE(am->mode(), 1);
            QCOMPARE(u.Label1->text(), QStringLiteral("Adding a timesheet"));
            QVERIFY(u.RadioButton1->isChecked());
            QCOMPARE(listed(am), (QStringList { "Meeting", "Travel" }));
            QCOMPARE(activity(), 4);
            QVERIFY(!u.SpeedButton2->isEnabled());
            // Switching to all activities moves the entry to the lowest number, 1, because init
            // ordered TabAct by number; the activity picker is enabled only in this mode.
            u.RadioButton2->click();
            QVERIFY(!u.RadioButton1->isChecked());
            QCOMPARE(listed(am), (QStringList { "Design", "Meeting", "Review", "Travel" }));
            QCOMPARE(activity(), 1);
            QVERIFY(u.SpeedButton2->isEnabled());
            // Back in linked mode the activity returns to the first link, 4.
            u.RadioButton1->click();
            QCOMPARE(activity(), 4);
            QVERIFY(!u.SpeedButton2->isEnabled());
            // Cancel, so the next round starts with no entry pending.
            u.BitBtn2->click();
        });
    }
}

void TestTemAm::projectWithoutLinksChosen()
{
    f.open(Wed10);
    QVERIFY(FData->TabPrj->locate(QStringLiteral("PRJCOD"), QStringLiteral("P2")));
    add([&](TFTemAm* am) {
        auto& u = *am->form();
        // Alpha has no links.
        u.DBLookupComboBox1->ensureList();
        // setCurrentIndex does not emit activated, so the next line emits it as a user's choice
        // would.
        u.DBLookupComboBox1->setCurrentIndex(u.DBLookupComboBox1->indexOfKey(QStringLiteral("P1")));
        QMetaObject::invokeMethod(u.DBLookupComboBox1, "activated", Q_ARG(int, u.DBLookupComboBox1->currentIndex()));
        QCOMPARE(FData->TabTemPRJCOD->asString(), QStringLiteral("P1"));
        QCOMPARE(FData->TabPrjPRJCOD->asString(), QStringLiteral("P1"));
        // A project without links forces all activities, with activity 1.
        QVERIFY(u.RadioButton2->isChecked());
        QCOMPARE(activity(), 1);
        u.RadioButton1->click();
        // Linked mode on a project with no links leaves the activity null and the list empty.
        QCOMPARE(activity(), -1);
        QVERIFY(listed(am).isEmpty());
        // Back to a project with links: the first link.
        u.DBLookupComboBox1->setCurrentIndex(u.DBLookupComboBox1->indexOfKey(QStringLiteral("P3")));
        QMetaObject::invokeMethod(u.DBLookupComboBox1, "activated", Q_ARG(int, u.DBLookupComboBox1->currentIndex()));
        // Choosing P3 returns to linked mode with its only link, 7.
        QVERIFY(u.RadioButton1->isChecked());
        QCOMPARE(activity(), 7);
        u.BitBtn2->click();
    });
}

void TestTemAm::editingKeepsTheActivity_data()
{
    QTest::addColumn<int>("act");
    QTest::addColumn<bool>("linked");
    // Activity 9 is a link of P2, so the dialog opens in linked mode; activity 1 is not, so it
    // opens showing all.
    QTest::newRow("a link of its project") << 9 << true;
    QTest::newRow("not a link") << 1 << false;
}

void TestTemAm::editingKeepsTheActivity()
{
    QFETCH(int, act);
    QFETCH(bool, linked);
    // Entry 5 on P2 carries the row's activity.
    f.addEntry(5, QStringLiteral("E1"), Wed10, 2, true, QStringLiteral("P2"), act);
    f.open(Wed10);
    QVERIFY(FData->TabPrj->locate(QStringLiteral("PRJCOD"), QStringLiteral("P1"))); // another project current
    edit([&](TFTemAm* am) {
        auto& u = *am->form();
        QCOMPARE(am->mode(), 0);
        QCOMPARE(u.Label1->text(), QStringLiteral("Editing a timesheet"));
        // Editing moves the project table to the entry's own project, P2, although P1 was current.
        QCOMPARE(FData->TabPrjPRJCOD->asString(), QStringLiteral("P2"));
        QCOMPARE(u.RadioButton1->isChecked(), linked);
        QCOMPARE(u.RadioButton2->isChecked(), !linked);
        QCOMPARE(activity(), act);
        QVERIFY(TFTemAm::SetupFlag);
        u.DBEdit1->setText(QStringLiteral("3.25"));
        u.BitBtn1->click();
    });
    // The typed 3.25 hours are stored and the activity is unchanged.
    QCOMPARE(f.scalar(QStringLiteral("SELECT TEMNBRHEU FROM Tem WHERE TEMCOD = 5")).toDouble(), 3.25);
    QCOMPARE(f.scalar(QStringLiteral("SELECT ACTCOD FROM Tem WHERE TEMCOD = 5")).toInt(), act);
    QCOMPARE(f.scalar(QStringLiteral("SELECT SYSTEMCODCPT FROM Sys")).toInt(), 1); // an edit draws no number
}

void TestTemAm::numbersDrawnOnEveryOk_data()
{
    QTest::addColumn<bool>("firstOkFails"); // no date: the entry is refused after its number is drawn
    QTest::addColumn<bool>("thenCancel");
    QTest::addColumn<int>("entry");  // number of the stored entry, 0 for none
    QTest::addColumn<int>("counter"); // the counter afterwards
    // Start at 250. A plain Ok stores entry 250 and leaves 251. A failed Ok burns 250, so the
    // retry stores 251 and leaves 252. A failed Ok followed by Cancel stores nothing and still
    // leaves 251.
    QTest::newRow("Ok") << false << false << 250 << 251;
    QTest::newRow("failed Ok, then Ok") << true << false << 251 << 252;
    QTest::newRow("failed Ok, then Cancel") << true << true << 0 << 251;
}

// Every Ok in adding mode draws a number, and a drawn number is never given back.
void TestTemAm::numbersDrawnOnEveryOk()
{
    QFETCH(bool, firstOkFails);
    QFETCH(bool, thenCancel);
    QFETCH(int, entry);
    QFETCH(int, counter);
    f.setSys(QStringLiteral("SYSTEMCODCPT"), 250);
    f.open(Wed10);
    add([&](TFTemAm* am) {
        auto& u = *am->form();
        if (firstOkFails) {
            // An empty date makes the post fail after the number has been drawn.
            u.DBEdit2->setText(QString());
            u.BitBtn1->click();
            QVERIFY(am->isVisible());
            QCOMPARE(f.errorLines.size(), 1);
            QVERIFY2(f.errorLines[0].startsWith(QStringLiteral("Unable to add a timesheet.")), qPrintable(f.errorLines[0]));
            // The entry stays in Insert, so the user can correct it and press Ok again.
            QCOMPARE(FData->TabTem->state(), qdb::Dataset::State::Insert);
            // The date box takes the locale's short format.
            u.DBEdit2->setText(QLocale().toString(Wed10, QLocale::ShortFormat));
        }
        (thenCancel ? u.BitBtn2 : u.BitBtn1)->click();
    });
    QCOMPARE(f.scalar(QStringLiteral("SELECT COUNT(*) FROM Tem")).toInt(), entry ? 1 : 0);
    if (entry)
        QCOMPARE(f.scalar(QStringLiteral("SELECT TEMCOD FROM Tem")).toInt(), entry);
    QCOMPARE(f.scalar(QStringLiteral("SELECT SYSTEMCODCPT FROM Sys")).toInt(), counter);
    // Neither table is left in an edit state, whichever path closed the dialog.
    QCOMPARE(FData->TabSys->state(), qdb::Dataset::State::Browse);
    QCOMPARE(FData->TabTem->state(), qdb::Dataset::State::Browse);
}

void TestTemAm::refusedValueStopsOk_data()
{
    QTest::addColumn<bool>("inDate"); // else in the hours
    QTest::addColumn<QString>("typed");
    // 2/30/21 names a day that does not exist, and 1e999 overflows a double.
    QTest::newRow("no such date") << true << "2/30/21";
    QTest::newRow("not a date") << true << "soon";
    QTest::newRow("hours beyond a number") << false << "1e999";
}

// A value that cannot go into the entry stops Ok before a number is drawn: the dialog stays with
// the text to correct, and nothing is stored with the value the entry held before.
void TestTemAm::refusedValueStopsOk()
{
    QFETCH(bool, inDate);
    QFETCH(QString, typed);
    QStringList refusals;
    // The hook collects each refusal message; the scope guard removes it even when a check returns
    // early.
    qui::setErrorHook([&refusals](const std::exception& e) { refusals << QString::fromUtf8(e.what()); });
    const auto unhook = qScopeGuard([] { qui::setErrorHook({}); });
    f.open(Wed10);
    add([&](TFTemAm* am) {
        auto& u = *am->form();
        qui::DBEdit* box = inDate ? u.DBEdit2 : u.DBEdit1;
        // Valid hours and a note are typed first, to show they survive the refusal.
        u.DBEdit1->setText(QStringLiteral("6"));
        u.DBMemo1->setPlainText(QStringLiteral("Planning"));
        box->setText(typed);
        u.BitBtn1->click();
        QVERIFY(am->isVisible());
        QCOMPARE(box->text(), typed);
        QCOMPARE(u.DBMemo1->toPlainText(), QStringLiteral("Planning"));
        QCOMPARE(refusals.size(), 1); // reported once, though the box was left twice (focus, Ok)
        // The counter is still 1: the refused value stopped Ok before any number was drawn.
        QCOMPARE(f.scalar(QStringLiteral("SELECT SYSTEMCODCPT FROM Sys")).toInt(), 1);
        QCOMPARE(FData->TabTem->state(), qdb::Dataset::State::Insert);
        box->setText(inDate ? QLocale().toString(Wed10, QLocale::ShortFormat) : QStringLiteral("6"));
        u.BitBtn1->click();
    });
    QCOMPARE(f.scalar(QStringLiteral("SELECT COUNT(*) FROM Tem")).toInt(), 1);
    // Because nothing was drawn on the refused Ok, the corrected Ok takes number 1.
    QCOMPARE(f.scalar(QStringLiteral("SELECT TEMCOD FROM Tem")).toInt(), 1);
    QCOMPARE(f.scalar(QStringLiteral("SELECT TEMNOT FROM Tem")).toString(), QStringLiteral("Planning"));
    // The date is stored as ISO text.
    QCOMPARE(f.scalar(QStringLiteral("SELECT TEMDAT FROM Tem")).toString(), QStringLiteral("2021-03-10"));
}

void TestTemAm::cancelLeavesNothing()
{
    f.open(Wed10);
    add([&](TFTemAm* am) {
        am->form()->DBEdit1->setText(QStringLiteral("8"));
        am->form()->BitBtn2->click();
        // After Cancel the mode reads 0, the value seen while editing.
        QCOMPARE(am->mode(), 0);
    });
    QCOMPARE(f.scalar(QStringLiteral("SELECT COUNT(*) FROM Tem")).toInt(), 0);
    // Cancel draws no number, so the counter stays at 1.
    QCOMPARE(f.scalar(QStringLiteral("SELECT SYSTEMCODCPT FROM Sys")).toInt(), 1);
    QCOMPARE(FData->TabTem->state(), qdb::Dataset::State::Browse);
}

void TestTemAm::pickedDateMovesTheEntry()
{
    f.open(Wed10);
    add([&](TFTemAm* am) {
        auto& u = *am->form();
        // Entering the picker copies the entry's date into it, here Wed10.
        am->DateTimePicker1Enter();
        QCOMPARE(u.DateTimePicker1->date(), Wed10);
        // The date box follows the picker, in the locale's short format.
        u.DateTimePicker1->setDate(QDate(2021, 3, 15)); // picked in the drop-down
        QCOMPARE(u.DBEdit2->text(), QLocale().toString(QDate(2021, 3, 15), QLocale::ShortFormat));
        u.DBEdit1->setText(QStringLiteral("1"));
        u.BitBtn1->click();
    });
    QCOMPARE(f.scalar(QStringLiteral("SELECT TEMDAT FROM Tem")).toString(), QStringLiteral("2021-03-15"));
    // The entry was saved on the 15th, so the day shown, the 10th, stays empty.
    QVERIFY(FData->TabTem->isEmpty()); // not the day shown
}

void TestTemAm::refusedSaveKeepsWhatWasTyped()
{
    f.open(Wed10);
    // A second connection to the same database, standing for another workstation.
    auto other = f.otherWorkstation();
    qdb::Table sys;
    sys.setDatabase(other.get());
    sys.setTableName(QStringLiteral("Sys.db"));
    sys.open();
    add([&](TFTemAm* am) {
        auto& u = *am->form();
        u.DBEdit1->setText(QStringLiteral("7.5"));
        u.DBMemo1->setPlainText(QStringLiteral("Kick-off meeting\nwith the client"));
        u.DBCheckBox1->click();
        sys.edit(); // the system parameters open on another workstation
        // With Sys held elsewhere, Ok is refused; the typed hours, note and tick stay in the
        // dialog and in the entry's fields.
        u.BitBtn1->click();
        QVERIFY(am->isVisible());
        QCOMPARE(u.DBEdit1->text(), QStringLiteral("7.5"));
        QCOMPARE(u.DBMemo1->toPlainText(), QStringLiteral("Kick-off meeting\nwith the client"));
        QVERIFY(u.DBCheckBox1->isChecked());
        QCOMPARE(FData->TabTemTEMNBRHEU->asFloat(), 7.5);
        // Once the other edit is released, the second Ok succeeds, leaving only the first refusal
        // in errorLines.
        sys.cancel();
        u.BitBtn1->click();
    });
    QCOMPARE(f.errorLines.size(), 1);
    QCOMPARE(f.scalar(QStringLiteral("SELECT TEMNOT FROM Tem")).toString(), QStringLiteral("Kick-off meeting\nwith the client"));
    QCOMPARE(f.scalar(QStringLiteral("SELECT TEMFAC FROM Tem")).toBool(), true);
}

void TestTemAm::hoursBoxAcceptsOnlyNumbers()
{
    f.open(Wed10);
    add([&](TFTemAm* am) {
        auto* box = am->form()->DBEdit1;
        box->setFocus();
        // The x is rejected as it is typed, while e is kept, so 12.5e1 remains and is stored as
        // 125.
        QTest::keyClicks(box, QStringLiteral("1x2.5e1"));
        QCOMPARE(box->text(), QStringLiteral("12.5e1"));
        am->form()->BitBtn1->click();
    });
    QCOMPARE(f.scalar(QStringLiteral("SELECT TEMNBRHEU FROM Tem")).toDouble(), 125.0);
}

void TestTemAm::lockedCounterRefusesTheAdd()
{
    f.open(Wed10);
    auto other = f.otherWorkstation();
    qdb::Table sys;
    sys.setDatabase(other.get());
    sys.setTableName(QStringLiteral("Sys.db"));
    sys.open();
    // Sys stays in edit for the whole dialog, so Ok can never draw a number.
    sys.edit();
    add([&](TFTemAm* am) {
        am->form()->BitBtn1->click();
        // The refused Ok leaves the dialog open; Cancel closes it.
        am->form()->BitBtn2->click();
    });
    QCOMPARE(f.errorLines.size(), 1);
    QVERIFY2(f.errorLines[0].startsWith(QStringLiteral("Unable to add a timesheet. | This record is locked by another user.")),
        qPrintable(f.errorLines[0]));
    QCOMPARE(f.scalar(QStringLiteral("SELECT COUNT(*) FROM Tem")).toInt(), 0);
    // Releases the other workstation's edit on Sys.
    sys.cancel();
}

void TestTemAm::counterHeldAMomentIsWaitedFor_data()
{
    QTest::addColumn<int>("heldMs"); // how long another workstation holds the counter row
    QTest::addColumn<bool>("added");
    // Holds of 0.3 s and 1.5 s end within the two-second wait; a 3 s hold outlasts it.
    QTest::newRow("released after 0.3 s") << 300 << true;
    QTest::newRow("released after 1.5 s") << 1500 << true;
    QTest::newRow("held for 3 s") << 3000 << false;
}

// Another workstation drawing a number holds the Sys row for a moment: Ok waits for it, up to
// two seconds, rather than refusing at once.
void TestTemAm::counterHeldAMomentIsWaitedFor()
{
    QFETCH(int, heldMs);
    QFETCH(bool, added);
    f.open(Wed10);
    qdb::RecordLocks other(FData->Db->netFileDir()); // a workstation of its own
    // Locks the Sys record with key 1 under a lock owner separate from the dialog's.
    QVERIFY(other.tryLockRecord(QStringLiteral("Sys"), QStringLiteral("1")));
    // The release runs on its own thread while the main thread is inside Ok.
    std::thread release([&other, heldMs] {
        std::this_thread::sleep_for(std::chrono::milliseconds(heldMs));
        other.unlockRecord(QStringLiteral("Sys"), QStringLiteral("1"));
    });
    QElapsedTimer clock;
    add([&](TFTemAm* am) {
        // The clock starts just before Ok, so it measures Ok's wait alone.
        clock.start();
        am->form()->BitBtn1->click();
        // A refused Ok leaves the dialog visible, and Cancel closes it.
        if (am->isVisible())
            am->form()->BitBtn2->click();
    });
    const qint64 waited = clock.elapsed();
    // Joined before the checks, so the thread never outlives other.
    release.join();
    QCOMPARE(f.scalar(QStringLiteral("SELECT COUNT(*) FROM Tem")).toInt(), added ? 1 : 0);
    if (added) {
        QVERIFY(f.errorLines.isEmpty());
        // 50 ms of slack for timer granularity: a 300 ms hold needs at least 250 ms waited.
        QVERIFY2(waited >= heldMs - 50, qPrintable(QString::number(waited)));
        // One number was drawn, moving the counter from 1 to 2.
        QCOMPARE(f.scalar(QStringLiteral("SELECT SYSTEMCODCPT FROM Sys")).toInt(), 2);
    } else {
        QCOMPARE(f.errorLines.size(), 1);
        QVERIFY2(f.errorLines[0].startsWith(QStringLiteral("Unable to add a timesheet. | This record is locked by another user.")),
            qPrintable(f.errorLines[0]));
        // Ok gave up after the full two seconds but before the 3 s release.
        QVERIFY2(waited >= 2000 && waited < heldMs, qPrintable(QString::number(waited)));
    }
}

void TestTemAm::twoWorkstationsNeverShareANumber()
{
    f.open(Wed10);
    auto other = f.otherWorkstation();
    qdb::Table sys;
    sys.setDatabase(other.get());
    sys.setTableName(QStringLiteral("Sys.db"));
    sys.open();
    QList<int> drawn;
    // Each of five rounds draws one number on each workstation, ten in all.
    for (int i = 0; i < 5; ++i) {
        // The other workstation draws a number between our dialog's opening and its Ok.
        add([&](TFTemAm* am) {
            sys.edit();
            // Records the number the other workstation takes, then advances the counter past it.
            drawn << sys.fieldByName(QStringLiteral("SYSTEMCODCPT"))->asInteger();
            sys.fieldByName(QStringLiteral("SYSTEMCODCPT"))->setAsInteger(drawn.last() + 1);
            sys.post();
            am->form()->BitBtn1->click();
        });
        // The entry just added has the highest TEMCOD. Round one: the other takes 1 and leaves 2,
        // and this Ok stores 2.
        drawn << f.scalar(QStringLiteral("SELECT MAX(TEMCOD) FROM Tem")).toInt();
    }
    // The ten numbers are distinct and alternate between the workstations in order.
    QCOMPARE(QSet<int>(drawn.cbegin(), drawn.cend()).size(), 10);
    QCOMPARE(drawn, (QList<int> { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10 }));
}

void TestTemAm::totalsRefreshAfterOk()
{
    f.addEntry(5, QStringLiteral("E1"), Wed10, 2, true);
    f.open(Wed10);
    add([&](TFTemAm* am) {
        auto& u = *am->form();
        u.DBEdit1->setText(QStringLiteral("0.5"));
        u.DBCheckBox1->click(); // empty → ticked
        u.DBCheckBox1->click(); // → unticked
        u.BitBtn1->click();
    });
    // The totals line is rebuilt after Ok and includes the 0.5 just added.
    QCOMPARE(f.totals(f.tem), QStringLiteral("2 0.5 2.5 2 0.5 2.5"));
    // Both entries fall on Wed10, so both show in the day's table.
    QCOMPARE(FData->TabTem->recordCount(), 2);
}

void TestTemAm::pickersSetProjectAndActivity()
{
    f.open(Wed10);
    QVERIFY(FData->TabPrj->locate(QStringLiteral("PRJCOD"), QStringLiteral("P1")));
    // The project and activity pickers opened from inside the entry dialog reach this same
    // handler, so it dispatches on the dialog type.
    f.onOtherDialog = [&](QDialog* d) -> int {
        if (auto* picker = qobject_cast<TFPrj1*>(d)) {
            // The picker takes the current row of TabPrj; Return on its grid confirms it.
            FData->TabPrj->locate(QStringLiteral("PRJCOD"), QStringLiteral("P2"));
            QTest::keyClick(picker->grid(), Qt::Key_Return);
            return d->result();
        }
        if (auto* picker = qobject_cast<TFAct1*>(d)) {
            FData->TabAct->locate(QStringLiteral("ACTCOD"), 7);
            QTest::keyClick(picker->grid(), Qt::Key_Return);
            return d->result();
        }
        auto* am = qobject_cast<TFTemAm*>(d);
        auto& u = *am->form();
        // QVERIFY and QCOMPARE return void on failure, so they are wrapped in lambdas called at
        // once inside this int-returning handler.
        [&] { QVERIFY2(u.RadioButton2->isChecked(), "Alpha has no links"); }();
        // Picking P2 switches to linked mode and sets its first link, 4.
        u.SpeedButton1->click();
        [&] {
            QCOMPARE(FData->TabTemPRJCOD->asString(), QStringLiteral("P2"));
            QVERIFY(u.RadioButton1->isChecked());
            QCOMPARE(activity(), 4);
            QVERIFY(!u.SpeedButton2->isEnabled());
        }();
        // Only all mode enables the activity picker, which then sets activity 7.
        u.RadioButton2->click();
        u.SpeedButton2->click();
        [&] { QCOMPARE(activity(), 7); }();
        u.BitBtn1->click();
        return am->result();
    };
    // The command is called directly because add only handles the entry dialog, not the pickers.
    f.tem->ToolButton1Click();
    QCOMPARE(f.scalar(QStringLiteral("SELECT PRJCOD FROM Tem")).toString(), QStringLiteral("P2"));
    QCOMPARE(f.scalar(QStringLiteral("SELECT ACTCOD FROM Tem")).toInt(), 7);
}

// Q_OBJECT in a .cpp needs the generated moc file included here.
QTEST_MAIN(TestTemAm)
#include "tst_temam.moc"

// Two workstations on one database: a record edited on one is refused at once on the other, and
// the next edit starts from what the first one saved.

#include "ReferenceFixture.h"

#include "Act.h"
#include "Emp.h"
#include "Prj.h"

#include "DBGrid.h"
#include "DataSource.h"

#include <QElapsedTimer>
#include <QtTest>

// Each test opens a list window on this workstation while a second connection from the fixture
// changes the same table.
class TestWorkstations : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void recordEditedElsewhereIsRefused_data();
    void recordEditedElsewhereIsRefused();
    void recordDeletedElsewhere();
    void editFollowsTheRecordElsewhereChanged_data();
    void editFollowsTheRecordElsewhereChanged();

private:
    ReferenceFixture f;
};

// Emp, Prj and Act each get one row before any list window opens, so each window starts on a
// current record.
void TestWorkstations::init()
{
    f.create();
    f.addEmployee("E1", "Zoe");
    f.addProject("P1", "Bridge");
    f.addActivity(1, "Design");
    f.open();
}

void TestWorkstations::cleanup()
{
    f.destroy();
}

void TestWorkstations::recordEditedElsewhereIsRefused_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("nameField");
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<QString>("error");
    QTest::newRow("employee") << "Emp"
                              << "Emp.db"
                              << "EMPNOM"
                              << "FEmpAM"
                              << "Unable to edit this employee.";
    QTest::newRow("project") << "Prj"
                             << "Prj.db"
                             << "PRJDES"
                             << "FPrjAm"
                             << "Unable to edit this project.";
    QTest::newRow("activity") << "Act"
                              << "Act.DB"
                              << "ACTDES"
                              << "FActAm"
                              << "Unable to edit this activity.";
}

void TestWorkstations::recordEditedElsewhereIsRefused()
{
    QFETCH(QString, window);
    QFETCH(QString, table);
    QFETCH(QString, nameField);
    QFETCH(QString, dialog);
    QFETCH(QString, error);
    // Picks the list window for the row; any name other than Emp or Prj gives the activity window.
    std::unique_ptr<ReferenceListWindow> w;
    if (window == QLatin1String("Emp"))
        w = std::make_unique<TFEmp>();
    else if (window == QLatin1String("Prj"))
        w = std::make_unique<TFPrj>();
    else
        w = std::make_unique<TFAct>();
    auto other = f.otherWorkstation();
    auto theirs = f.tableOf(other.get(), table);
    // The other workstation edits the single row init added and changes its name without posting,
    // so it holds the lock.
    theirs->edit();
    theirs->fieldByName(nameField)->setAsString(QStringLiteral("Saved elsewhere"));

    // The refusal must come at once, within three seconds, instead of waiting for the lock to be
    // released.
    QElapsedTimer clock;
    clock.start();
    w->ToolButton2Click();
    QVERIFY(clock.elapsed() < 3000);
    // Exactly one error: the window's heading and the engine's lock message joined by ' | '.
    QCOMPARE(f.errors, QStringList { error + QStringLiteral(" | This record is locked by another user.") });
    QCOMPARE(f.dialogs->dialogs, QStringList { "FDBErreur" }); // the edit dialog is not shown
    const qdb::Table* mine = static_cast<qdb::Table*>(w->grid()->dataSource()->dataSet());
    // The list's own dataset is back in Browse, not left in edit by the refused attempt.
    QCOMPARE(mine->state(), qdb::Dataset::State::Browse);

    // Posting stores the new name and frees the row. The next Edit must start from that saved
    // name, not from the one the list read earlier.
    theirs->post();
    QString startedFrom;
    // When the named edit dialog is shown, records its name field (DBEdit2) and closes it with
    // BitBtn2.
    f.drivers[dialog] = [&](QDialog* d) {
        startedFrom = f.text(d, "DBEdit2");
        f.click(d, "BitBtn2");
        return d->result();
    };
    w->ToolButton2Click();
    QCOMPARE(startedFrom, QStringLiteral("Saved elsewhere"));
    // The second attempt added no error.
    QCOMPARE(f.errors.size(), 1);
}

void TestWorkstations::recordDeletedElsewhere()
{
    TFEmp w;
    auto other = f.otherWorkstation();
    other->execute(QStringLiteral("DELETE FROM Emp"));
    // The list still shows the employee; editing it finds it gone: refused, and the list is
    // read again.
    QCOMPARE(w.grid()->model()->rowCount(), 1);
    w.ToolButton2Click();
    // Nothing follows ' | ' here, unlike the lock case.
    QCOMPARE(f.errors, QStringList { "Unable to edit this employee. | " });
    QCOMPARE(f.dialogs->dialogs, QStringList { "FDBErreur" });
    QCOMPARE(FData->TabEmp->state(), qdb::Dataset::State::Browse);
    QCOMPARE(w.grid()->model()->rowCount(), 0);
}

void TestWorkstations::editFollowsTheRecordElsewhereChanged_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("codeField");
    QTest::addColumn<QString>("nameField");
    QTest::addColumn<QStringList>("codes");
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<QString>("error");
    QTest::addColumn<bool>("deleted"); // else renamed so that it sorts last
    // Table names carry no .db suffix because they go into SQL. Activity codes are numbers, so
    // they are written as digits.
    const struct {
        const char* window;
        const char* table;
        const char* code;
        const char* name;
        QStringList codes;
        const char* dialog;
        const char* error;
    } windows[] = {
        { "Emp", "Emp", "EMPCOD", "EMPNOM", { "K1", "K2", "K3" }, "FEmpAM", "Unable to edit this employee." },
        { "Prj", "Prj", "PRJCOD", "PRJDES", { "K1", "K2", "K3" }, "FPrjAm", "Unable to edit this project." },
        { "Act", "Act", "ACTCOD", "ACTDES", { "11", "12", "13" }, "FActAm", "Unable to edit this activity." },
    };
    // Six rows, one per window and outcome, named like "Emp renamed" or "Act deleted".
    for (const auto& w : windows)
        for (bool deleted : { false, true })
            QTest::addRow("%s %s", w.window, deleted ? "deleted" : "renamed")
                << w.window << w.table << w.code << w.name << w.codes << w.dialog << w.error << deleted;
}

// Another workstation renames (or deletes) the record this one shows as current, sorted by name:
// Edit opens on that same record with its new name, never on the one now sorted in its place.
void TestWorkstations::editFollowsTheRecordElsewhereChanged()
{
    QFETCH(QString, window);
    QFETCH(QString, table);
    QFETCH(QString, codeField);
    QFETCH(QString, nameField);
    QFETCH(QStringList, codes);
    QFETCH(QString, dialog);
    QFETCH(QString, error);
    QFETCH(bool, deleted);
    // Adds three rows named Aa1, Aa2 and Aa3, which sort ahead of the row init added. By name, the
    // list then reads codes[0], codes[1], codes[2], then that row.
    for (int i = 0; i < codes.size(); ++i)
        f.exec(QStringLiteral("INSERT INTO %1 (%2, %3) VALUES (?, ?)").arg(table, codeField, nameField),
            { codes[i], QStringLiteral("Aa%1").arg(i + 1) });
    std::unique_ptr<ReferenceListWindow> w;
    if (window == QLatin1String("Emp"))
        w = std::make_unique<TFEmp>();
    else if (window == QLatin1String("Prj"))
        w = std::make_unique<TFPrj>();
    else
        w = std::make_unique<TFAct>();
    qdb::Dataset* mine = w->grid()->dataSource()->dataSet();
    // Makes the middle record current.
    QVERIFY(mine->locate(codeField, codes[1]));
    QCOMPARE(mine->fieldByName(nameField)->asString(), QStringLiteral("Aa2"));

    auto other = f.otherWorkstation();
    if (deleted)
        other->execute(QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(table, codeField), { codes[1] });
    else
        other->execute(QStringLiteral("UPDATE %1 SET %2 = 'Zz' WHERE %3 = ?").arg(table, nameField, codeField), { codes[1] });

    QString openedOn;
    // Records the code and name the edit dialog opens on, as "code name", then closes it.
    f.drivers[dialog] = [&](QDialog* d) {
        openedOn = f.text(d, "DBEdit1") + QLatin1Char(' ') + f.text(d, "DBEdit2");
        f.click(d, "BitBtn2");
        return d->result();
    };
    w->ToolButton2Click();
    QCOMPARE(mine->state(), qdb::Dataset::State::Browse);
    if (deleted) {
        // Refused: the record is gone, and the list stands on the one that followed it.
        QCOMPARE(openedOn, QString());
        QCOMPARE(f.errors, QStringList { error + QStringLiteral(" | ") });
        QCOMPARE(mine->fieldByName(codeField)->asString(), codes[2]);
    } else {
        // For Emp this is "K2 Zz": the record is followed by its code. Going by position would
        // have opened on K3, Aa3.
        QCOMPARE(openedOn, codes[1] + QStringLiteral(" Zz"));
        QVERIFY(f.errors.isEmpty());
        // The list stays on the renamed record, now at its new place.
        QCOMPARE(mine->fieldByName(codeField)->asString(), codes[1]);
    }
}

QTEST_MAIN(TestWorkstations)
#include "tst_workstations.moc"

/*
 * Drives the note search window of a timesheet fixture. Keywords go into Memo1, BitBtn1Click runs
 * the search, and the codes of the entries found are read back from the window's CDS result table
 * in the order that table holds them. init gives the fixture two employees, two projects, two
 * activities and five entries, so each data row's expected codes can be traced by hand. Tests that
 * stop, restart or close a search queue their clicks on zero-delay timers, which fire while the
 * search runs. The last test checks NoteSearch's EntryTextBuilder against its plain entryText and
 * foldCase functions.
 */
#include "MemTable.h"
#include "NoteSearch.h"
#include "TimesheetFixture.h"
#include "ui_Tem.h"
#include "ui_rech.h"

#include <QTabBar>
#include <QTimer>
#include <QtTest>

// The note search over every entry, and the way back from a result to the timesheet window.
class TestRech : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup() { f.destroy(); }

    void search_data();
    void search();
    void noKeywordWarns();
    void stopKeepsResults();
    void secondFindStartsAnew();
    void closeHidesAndTheSearchGoesOn();
    void doubleClickGoesToTheEntry();
    void builtTextIsTheFieldTexts_data();
    void builtTextIsTheFieldTexts();

private:
    QList<int> find(const QString& keywords);
    QList<int> results();
    void manyEntries(int count);
    // init creates it and cleanup destroys it, and QtTest runs both around every test function and
    // every data row, so no test sees another test's entries or windows.
    TimesheetFixture f;
};

void TestRech::init()
{
    f.create();
    f.addEmployee(QStringLiteral("E1"), QStringLiteral("Ann Smith"));
    f.addEmployee(QStringLiteral("E2"), QStringLiteral("Bob Jones"));
    f.addProject(QStringLiteral("P1"), QStringLiteral("Client portal"));
    f.addProject(QStringLiteral("P2"), QStringLiteral("Internal"));
    f.addActivity(1, QStringLiteral("Design"));
    f.addActivity(2, QStringLiteral("Meeting"));
    const QDate d(2021, 3, 10);
    f.addEntry(1, QStringLiteral("E1"), d, 2, true, QStringLiteral("P2"), 1, QStringLiteral("Weekly meeting\nwith the client"));
    f.addEntry(2, QStringLiteral("E1"), d.addDays(1), 3, false, QStringLiteral("P2"), 1, QStringLiteral("Meeting notes"));
    f.addEntry(3, QStringLiteral("E2"), d.addDays(2), 1.5, QVariant(), QStringLiteral("P2"), 1, QStringLiteral("Café with the team"));
    f.addEntry(4, QStringLiteral("E2"), d.addDays(3), 4, true, QStringLiteral("P2"), 1, QStringLiteral("CAFÉ review"));
    // Entry 5 has no note. The rows that find it by meeting, client, portal or 12 match its
    // activity Meeting, its project Client portal and its date of 12 February.
    f.addEntry(5, QStringLiteral("E1"), QDate(2021, 2, 12), 8, true, QStringLiteral("P1"), 2, QVariant());
}

QList<int> TestRech::results()
{
    QList<int> codes;
    qdb::MemTable& cds = *f.rech->CDS();
    for (cds.first(); !cds.eof(); cds.next())
        codes << cds.fieldByName(QStringLiteral("TemCod"))->asInteger();
    return codes;
}

QList<int> TestRech::find(const QString& keywords)
{
    f.rech->form()->Memo1->setPlainText(keywords);
    // Called directly rather than through a click, so find returns only once the search has ended
    // or been stopped, with its results in place.
    f.rech->BitBtn1Click();
    return results();
}

void TestRech::search_data()
{
    QTest::addColumn<QString>("keywords");
    QTest::addColumn<QList<int>>("expected"); // in date order
    // Each line is its own condition and all of them must hold: entry 2 has meeting but not
    // client, so it is left out. Entry 5, from February, comes before entry 1.
    QTest::newRow("meeting and client on two lines") << "meeting\nclient" << QList<int> { 5, 1 };
    // Only a to z are folded. CAFÉ keeps its É and finds entry 4 alone, and café finds entry 3
    // alone.
    QTest::newRow("capitals fold a-z") << "MEETING" << QList<int> { 5, 1, 2 };
    QTest::newRow("accented capital is not the small letter") << "CAFÉ" << QList<int> { 4 };
    QTest::newRow("small accented letter") << "café" << QList<int> { 3 };
    // A line of spaces alone matches every entry, whereas noKeywordWarns shows that empty text is
    // refused.
    QTest::newRow("blank line is no condition") << "   " << QList<int> { 5, 1, 2, 3, 4 };
    QTest::newRow("blank line beside a keyword") << "notes\n\n" << QList<int> { 2 };
    // chargeables also matches entries 2 (flag false) and 3 (null flag), the two that not
    // chargeables finds.
    QTest::newRow("chargeables") << "chargeables" << QList<int> { 5, 1, 2, 3, 4 };
    QTest::newRow("not chargeables") << "not chargeables" << QList<int> { 2, 3 };
    QTest::newRow("12 in a date") << "12" << QList<int> { 5, 3 };
    // The spaces and the tab around the line are trimmed. Bob Jones owns entries 3 and 4.
    QTest::newRow("employee name") << "  bob jones\t" << QList<int> { 3, 4 };
    QTest::newRow("nothing") << "holiday" << QList<int> {};
}

void TestRech::search()
{
    QFETCH(QString, keywords);
    QFETCH(QList<int>, expected);
    f.open(QDate(2021, 3, 10));
    QCOMPARE(find(keywords), expected);
    QVERIFY(!f.rech->form()->Anim->isPlaying());
}

void TestRech::noKeywordWarns()
{
    f.open(QDate(2021, 3, 10));
    find(QStringLiteral("weekly"));
    QCOMPARE(find(QString()), (QList<int> { 1 })); // the earlier results stay
    QCOMPARE(f.dialogs->messages.size(), 1);
    QCOMPARE(f.dialogs->messages[0].caption, QStringLiteral("Warning ..."));
    QCOMPARE(f.dialogs->messages[0].text, QStringLiteral("Please, enter keywords for your search."));
}

void TestRech::manyEntries(int count)
{
    qdb::WriteTransaction t(*FData->Db);
    // Codes from 100 stay clear of init's 1 to 5. Every date falls in 2020, before all of init's
    // dates.
    for (int i = 0; i < count; ++i)
        f.addEntry(100 + i, QStringLiteral("E1"), QDate(2020, 1, 1).addDays(i % 300), 1, true, QStringLiteral("P1"), 1,
            QStringLiteral("routine work"));
    t.commit();
}

void TestRech::stopKeepsResults()
{
    manyEntries(20000);
    f.open(QDate(2021, 3, 10));
    // Stop as soon as a few results are in (events are let through during the search).
    QTimer stopper;
    // With a zero interval the timer fires on each pass of the event loop that the search lets
    // run. Stopping the timer right after the click keeps it from clicking stop a second time.
    stopper.setInterval(0);
    connect(&stopper, &QTimer::timeout, this, [&] {
        if (f.rech->CDS()->recordCount() >= 3) {
            f.rech->form()->BitBtn3->click();
            stopper.stop();
        }
    });
    stopper.start();
    const QList<int> found = find(QStringLiteral("routine"));
    QVERIFY(!stopper.isActive());
    // Fewer than 20000 proves the stop cut the search short. At least 3 proves that what was found
    // before the stop was kept.
    QVERIFY2(found.size() >= 3 && found.size() < 20000, qPrintable(QString::number(found.size())));
    QCOMPARE(results(), found); // kept after the search ended
    QVERIFY(!f.rech->form()->Anim->isPlaying());
}

void TestRech::secondFindStartsAnew()
{
    manyEntries(20000);
    f.open(QDate(2021, 3, 10));
    // Fires during the routine search below and starts a second search from within it.
    QTimer::singleShot(0, this, [&] {
        f.rech->form()->Memo1->setPlainText(QStringLiteral("weekly"));
        f.rech->form()->BitBtn1->click();
    });
    f.rech->form()->Memo1->setPlainText(QStringLiteral("routine"));
    f.rech->BitBtn1Click();
    // Only the second search's result is left, and no search is still running.
    QCOMPARE(results(), (QList<int> { 1 }));
    QVERIFY(!f.rech->searching());
    QVERIFY(!f.rech->form()->Anim->isPlaying());
}

void TestRech::closeHidesAndTheSearchGoesOn()
{
    manyEntries(5000);
    f.open(QDate(2021, 3, 10));
    f.rech->show();
    bool wasSearching = false;
    // Runs once the search is under way: it notes that a search is running, then clicks close.
    QTimer::singleShot(0, this, [&] {
        wasSearching = f.rech->searching();
        f.rech->form()->BitBtn2->click();
    });
    const QList<int> found = find(QStringLiteral("routine"));
    QVERIFY(wasSearching);
    QVERIFY(!f.rech->isVisible());
    // Closing only hid the window; the search still found all 5000 entries.
    QCOMPARE(found.size(), 5000);
}

void TestRech::doubleClickGoesToTheEntry()
{
    f.open(QDate(2021, 3, 10));
    QCOMPARE(FData->TabEmpEMPCOD->asString(), QStringLiteral("E1"));
    QCOMPARE(find(QStringLiteral("café")), (QList<int> { 3 })); // Bob, another day
    // Moves the employee, calendar, day, tab and current entry to entry 3. In the totals, entry
    // 3's 1.5 hours have a null flag and count nowhere. Entry 4's 4 billable hours on 13 March
    // fall in the period of 7 to 13 March, which gives 0 0 0 4 0 4.
    f.rech->DBCtrlGrid1DblClick();
    QCOMPARE(FData->TabEmpEMPCOD->asString(), QStringLiteral("E2"));
    QCOMPARE(f.cal->date(), QDate(2021, 3, 12));
    QCOMPARE(FData->DatJou, QDate(2021, 3, 12));
    QCOMPARE(f.tem->TabControl1()->tabText(f.tem->selectedTab()), QStringLiteral("Friday"));
    QCOMPARE(FData->TabTemTEMCOD->asInteger(), 3);
    QCOMPARE(f.totals(f.tem), QStringLiteral("0 0 0 4 0 4"));

    // A result of last month in another employee's name.
    QCOMPARE(find(QStringLiteral("portal")), (QList<int> { 5 }));
    f.rech->DBCtrlGrid1DblClick();
    QCOMPARE(FData->TabEmpEMPCOD->asString(), QStringLiteral("E1"));
    QCOMPARE(f.cal->date(), QDate(2021, 2, 12));
    QCOMPARE(f.tem->form()->DateTimePicker1->date(), QDate(2021, 2, 12));
    QCOMPARE(FData->TabTemTEMCOD->asInteger(), 5);
}

QTEST_MAIN(TestRech)
#include "tst_rech.moc"

void TestRech::builtTextIsTheFieldTexts_data()
{
    QTest::addColumn<QVariantList>("values"); // number, hours, day, code, note
    QTest::newRow("plain") << QVariantList { 12, 7.5, QDate(2021, 3, 10), QStringLiteral("e1"), QStringLiteral("Weekly meeting") };
    QTest::newRow("nulls") << QVariantList { QVariant(), QVariant(), QVariant(), QVariant(), QVariant() };
    // INT_MIN is written as -2147483647 - 1 because 2147483648 on its own does not fit an int. 0.1
    // + 0.2 is the double 0.30000000000000004, whose text is long. The note holds a line break.
    QTest::newRow("extremes") << QVariantList { -2147483647 - 1, 0.1 + 0.2, QDate(1999, 12, 31), QStringLiteral("zz"), QStringLiteral("a\nb") };
    QTest::newRow("zero, accents") << QVariantList { 0, 0.0, QDate(2026, 1, 1), QStringLiteral("ça"), QStringLiteral("Café ÉTÉ été z") };
}

// The text built for entry after entry (caches, folding as it copies) is the fields' own texts
// folded, whatever the values, and stays so when the same values come back.
void TestRech::builtTextIsTheFieldTexts()
{
    QFETCH(QVariantList, values);
    qdb::MemTable t;
    t.addFieldDef(QStringLiteral("N"), qdb::FieldType::Integer);
    t.addFieldDef(QStringLiteral("H"), qdb::FieldType::Float);
    t.addFieldDef(QStringLiteral("D"), qdb::FieldType::Date);
    t.addFieldDef(QStringLiteral("C"), qdb::FieldType::String, 12);
    t.addFieldDef(QStringLiteral("M"), qdb::FieldType::Memo);
    t.createDataSet();
    t.open();
    const QList<const qdb::Field*> fields = { t.fieldByName(QStringLiteral("N")), t.fieldByName(QStringLiteral("H")),
        t.fieldByName(QStringLiteral("D")), t.fieldByName(QStringLiteral("C")), t.fieldByName(QStringLiteral("M")) };
    // Two identical records, so the builder meets the same values twice in a row.
    for (int copy = 0; copy < 2; ++copy) {
        t.append();
        for (int i = 0; i < fields.size(); ++i)
            t.fieldByName(fields[i]->fieldName())->setValue(values[i]);
        t.post();
    }
    // Built once; each call to foldedText reads whichever record the table is on.
    NoteSearch::EntryTextBuilder builder(fields);
    for (t.first(); !t.eof(); t.next())
        QCOMPARE(builder.foldedText().toString(), NoteSearch::foldCase(NoteSearch::entryText(fields)));
}

/*
 * Exercises the Table dataset against a fixture database through Qt Test slots. Before each test
 * function run, and before each of its data rows, init opens a fresh database directory, and
 * cleanup tears it down afterwards. The helpers insert rows into M and D straight through
 * Database::execute rather than through a dataset, and they build unopened Table objects bound to
 * a table name with an optional index. Most tests open one or more Tables and then check
 * navigation, ordering, master-detail links, filters, locate, lookup and calculated fields,
 * refresh and transactions. Engine failures are checked by error code with QVERIFY_ENGINE_CODE.
 * Lock tests open a second connection on the same directory to act as another workstation.
 */
#include "DataSource.h"
#include "Fixture.h"
#include "Table.h"
#include "TestEnv.h"

#include <QSignalSpy>
#include <QtTest>

using namespace qdb;

// Each *_data slot supplies rows to the test slot of the same name. Because env, dir and db are
// rebuilt for every run, rows added by one test or data row never reach another.
class TestTable : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void engineErrorCodes_data();
    void engineErrorCodes();
    void refusedPostKeepsInsertState();
    void walksEveryRowAcrossChunks_data();
    void walksEveryRowAcrossChunks();
    void indexOrderIsCaseInsensitiveAndKeepsCurrent();
    void masterDetailFollowsMaster();
    void detailAppendPresetsMasterFields();
    void filterConditionAppliesOnlyWhenFiltered();
    void locate_data();
    void locate();
    void lookupAndCalcFields();
    void lockConflictBetweenWorkstations();
    void lockReleasedByPostCancelAndClose_data();
    void lockReleasedByPostCancelAndClose();
    void editStartsFromOtherWorkstationsChange();
    void saveRefusedWhenRowChangedUnderneath();
    void deleteRefusedWhileLocked();
    void exclusiveOpenRefusedWhileShared();
    void refreshKeepsCurrentRecord();
    void refreshFollowsTheRecordByItsKey_data();
    void refreshFollowsTheRecordByItsKey();
    void changesInACallersTransactionGoTogether_data();
    void changesInACallersTransactionGoTogether();
    void damagedDatabaseIsRefused();
    void tableWithoutKeyUsesRowId();
    void recNoAndRecordCount();

private:
    // Owns the temporary directories. cleanup resets db before env, so the connection is closed
    // before the object that made its directory goes away.
    std::unique_ptr<TestEnv> env;
    // Kept so that second connections, through fixture::open(dir, false) or a bare Database, reach
    // the same files as db.
    QString dir;
    std::unique_ptr<Database> db;

    // Gives each code the name "Name " plus the code. For example, "A" gets "Name A", which the
    // lookup test expects to read back.
    void addMasters(const QStringList& codes)
    {
        for (const QString& c : codes)
            db->execute(QStringLiteral("INSERT INTO M (CODE, NAME) VALUES (?, ?)"), { c, QStringLiteral("Name ") + c });
    }
    // The caller chooses ID. The day is stored as ISO text, so "2026-01-04" sorts before
    // "2026-01-05". FLAG is always 1.
    void addDetail(int id, const QString& m, const QDate& day, double hours = 1.0)
    {
        db->execute(QStringLiteral("INSERT INTO D (ID, MCODE, DAY, HOURS, FLAG) VALUES (?, ?, ?, ?, 1)"),
            { id, m, day.toString(Qt::ISODate), hours });
    }
    // Returns the Table unopened, so callers can set master links, fields, filters and hooks
    // before open(). The dataset's table name gets a ".db" suffix, so "M" becomes "M.db". An empty
    // index leaves no index name set.
    std::unique_ptr<Table> table(Database* on, const QString& name, const QString& index = QString())
    {
        auto t = std::make_unique<Table>();
        t->setObjectName(name);
        t->setDatabase(on);
        t->setTableName(name + QStringLiteral(".db"));
        t->setIndexName(index);
        return t;
    }
};

// Each run gets a new directory, so no test depends on rows left behind by another.
void TestTable::init()
{
    env = std::make_unique<TestEnv>();
    dir = env->newDatabaseDir();
    db = fixture::open(dir, true);
}

// The order matters: the connection goes first, then the environment that owns its directory.
void TestTable::cleanup()
{
    db.reset();
    env.reset();
}

// The expected ErrorCode is stored as an int column and cast back when compared.
void TestTable::engineErrorCodes_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("code");
    QTest::newRow("duplicate key") << "duplicate" << int(ErrorCode::KeyViolation);
    QTest::newRow("required value missing") << "required" << int(ErrorCode::RequiredMissing);
    QTest::newRow("detail without master") << "orphan" << int(ErrorCode::MasterMissing);
    QTest::newRow("delete master with details") << "deleteMaster" << int(ErrorCode::DetailsExist);
    QTest::newRow("re-key master with details") << "rekeyMaster" << int(ErrorCode::DetailsExist);
}

// Every action starts from master A with detail 1 pointing at it, so deleting or re-keying A meets
// an existing detail.
void TestTable::engineErrorCodes()
{
    QFETCH(QString, action);
    QFETCH(int, code);
    addMasters({ QStringLiteral("A") });
    addDetail(1, QStringLiteral("A"), QDate(2026, 1, 5));
    auto m = table(db.get(), QStringLiteral("M"));
    auto d = table(db.get(), QStringLiteral("D"));
    m->open();
    d->open();
    // Appends a second master with CODE "A", which is already taken.
    if (action == QLatin1String("duplicate")) {
        m->append();
        m->fieldByName(QStringLiteral("CODE"))->setAsString(QStringLiteral("A"));
        QVERIFY_ENGINE_CODE(m->post(), code);
    } else if (action == QLatin1String("required")) {
        d->append();
        d->fieldByName(QStringLiteral("ID"))->setAsInteger(2);
        QVERIFY_ENGINE_CODE(d->post(), code);
    } else if (action == QLatin1String("orphan")) {
        d->append();
        d->fieldByName(QStringLiteral("ID"))->setAsInteger(2);
        d->fieldByName(QStringLiteral("MCODE"))->setAsString(QStringLiteral("NOPE"));
        QVERIFY_ENGINE_CODE(d->post(), code);
    } else if (action == QLatin1String("deleteMaster")) {
        // The refused delete leaves the one master row in place.
        QVERIFY_ENGINE_CODE(m->remove(), code);
        QCOMPARE(m->recordCount(), 1);
    } else if (action == QLatin1String("rekeyMaster")) {
        // Changes the key of a master that detail 1 still refers to.
        m->edit();
        m->fieldByName(QStringLiteral("CODE"))->setAsString(QStringLiteral("B"));
        QVERIFY_ENGINE_CODE(m->post(), code);
    }
}

// Checks that a refused post stays in Insert and keeps the typed NAME. The user can then correct
// only the key and post again, and the successful post returns to Browse with the new row current.
void TestTable::refusedPostKeepsInsertState()
{
    addMasters({ QStringLiteral("A") });
    auto m = table(db.get(), QStringLiteral("M"));
    m->open();
    m->append();
    m->fieldByName(QStringLiteral("CODE"))->setAsString(QStringLiteral("A"));
    m->fieldByName(QStringLiteral("NAME"))->setAsString(QStringLiteral("typed by the user"));
    QVERIFY_ENGINE_CODE(m->post(), ErrorCode::KeyViolation);
    QCOMPARE(m->state(), Dataset::State::Insert);
    QCOMPARE(m->fieldByName(QStringLiteral("NAME"))->asString(), QStringLiteral("typed by the user"));
    m->fieldByName(QStringLiteral("CODE"))->setAsString(QStringLiteral("B"));
    QVERIFY_ENGINE(m->post());
    QCOMPARE(m->state(), Dataset::State::Browse);
    QCOMPARE(m->fieldByName(QStringLiteral("CODE"))->asString(), QStringLiteral("B"));
}

void TestTable::walksEveryRowAcrossChunks_data()
{
    QTest::addColumn<int>("rows");
    QTest::newRow("empty") << 0;
    QTest::newRow("one") << 1;
    QTest::newRow("exactly one chunk") << 64;
    QTest::newRow("many chunks") << 9000;
}

// Inserts every detail inside one WriteTransaction. It then walks the XDAY index forwards and
// backwards, and both walks must count exactly the rows inserted. The row counts cover empty, one,
// 64 and 9000, as the data rows label them.
void TestTable::walksEveryRowAcrossChunks()
{
    QFETCH(int, rows);
    addMasters({ QStringLiteral("A") });
    {
        WriteTransaction t(*db);
        for (int i = 1; i <= rows; ++i)
            addDetail(i, QStringLiteral("A"), QDate(2020, 1, 1).addDays((i * 7919) % 1000));
        t.commit();
    }
    auto d = table(db.get(), QStringLiteral("D"), QStringLiteral("XDAY"));
    d->open();
    // isEmpty must agree with the row count, including right after open.
    QCOMPARE(d->isEmpty(), rows == 0);
    int seen = 0;
    QDate lastDay;
    int lastId = 0;
    for (d->first(); !d->eof(); d->next()) {
        const QDate day = d->fieldByName(QStringLiteral("DAY"))->asDate();
        const int id = d->fieldByName(QStringLiteral("ID"))->asInteger();
        // The check expects XDAY order to be by DAY, with ID breaking ties between equal days.
        QVERIFY2(!lastDay.isValid() || lastDay < day || (lastDay == day && lastId < id), "order broken");
        lastDay = day;
        lastId = id;
        ++seen;
    }
    QCOMPARE(seen, rows);
    int back = 0;
    // Walks back from last() until bof() to count the rows in reverse.
    for (d->last(); !d->bof(); d->prior())
        ++back;
    QCOMPARE(back, rows);
}

// Under XNAME, the NULL name comes first and the others sort without regard to case, so "Alpha"
// comes before "bravo". After that, dropping the index must keep the located row current, and
// next() must then follow the table's default order from there, giving code 4 after 3.
void TestTable::indexOrderIsCaseInsensitiveAndKeepsCurrent()
{
    db->execute(QStringLiteral("INSERT INTO M VALUES ('1', 'bravo'), ('2', 'Alpha'), ('3', 'charlie'), ('4', NULL)"));
    auto m = table(db.get(), QStringLiteral("M"), QStringLiteral("XNAME"));
    m->open();
    QStringList names;
    for (m->first(); !m->eof(); m->next())
        names << m->fieldByName(QStringLiteral("NAME"))->asString();
    QCOMPARE(names, (QStringList { QString(), QStringLiteral("Alpha"), QStringLiteral("bravo"), QStringLiteral("charlie") }));
    QVERIFY(m->locate(QStringLiteral("CODE"), QStringLiteral("3")));
    m->setIndexName(QString());
    QCOMPARE(m->fieldByName(QStringLiteral("CODE"))->asString(), QStringLiteral("3"));
    m->next();
    QCOMPARE(m->fieldByName(QStringLiteral("CODE"))->asString(), QStringLiteral("4"));
}

// The detail follows the master's current row through the DataSource without being reopened. For
// A, detail 3 (Jan 4) is expected before detail 1 (Jan 5) under XM. Master C has no details, so
// the detail becomes empty with a count of 0.
void TestTable::masterDetailFollowsMaster()
{
    addMasters({ QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C") });
    addDetail(1, QStringLiteral("A"), QDate(2026, 1, 5));
    addDetail(2, QStringLiteral("B"), QDate(2026, 1, 5));
    addDetail(3, QStringLiteral("A"), QDate(2026, 1, 4));
    auto m = table(db.get(), QStringLiteral("M"));
    DataSource src;
    src.setDataSet(m.get());
    auto d = table(db.get(), QStringLiteral("D"), QStringLiteral("XM"));
    d->setMasterSource(&src);
    d->setMasterFields(QStringLiteral("CODE"));
    m->open();
    d->open();
    auto ids = [&]() {
        QList<int> out;
        for (d->first(); !d->eof(); d->next())
            out << d->fieldByName(QStringLiteral("ID"))->asInteger();
        return out;
    };
    QCOMPARE(ids(), (QList<int> { 3, 1 }));
    m->next();
    QCOMPARE(ids(), QList<int> { 2 });
    m->next();
    QVERIFY(d->isEmpty());
    QCOMPARE(d->recordCount(), 0);
}

// With master B current, append() presets the detail's MCODE to B. After post, the new row stays
// current and is the only detail of B.
void TestTable::detailAppendPresetsMasterFields()
{
    addMasters({ QStringLiteral("A"), QStringLiteral("B") });
    auto m = table(db.get(), QStringLiteral("M"));
    DataSource src;
    src.setDataSet(m.get());
    auto d = table(db.get(), QStringLiteral("D"), QStringLiteral("XM"));
    d->setMasterSource(&src);
    d->setMasterFields(QStringLiteral("CODE"));
    m->open();
    d->open();
    m->next();
    d->append();
    QCOMPARE(d->fieldByName(QStringLiteral("MCODE"))->asString(), QStringLiteral("B"));
    d->fieldByName(QStringLiteral("ID"))->setAsInteger(7);
    QVERIFY_ENGINE(d->post());
    QCOMPARE(d->fieldByName(QStringLiteral("ID"))->asInteger(), 7);
    QCOMPARE(d->recordCount(), 1);
}

// The condition lambda captures from and to by reference and is applied only while filtered.
// Opening unfiltered sees all six days. Filtering to March 2..4 leaves IDs 2, 3 and 4, with 2
// current as the first in XDAY order.
void TestTable::filterConditionAppliesOnlyWhenFiltered()
{
    addMasters({ QStringLiteral("A") });
    for (int i = 1; i <= 6; ++i)
        addDetail(i, QStringLiteral("A"), QDate(2026, 3, i));
    auto d = table(db.get(), QStringLiteral("D"), QStringLiteral("XDAY"));
    QDate from(2026, 3, 2), to(2026, 3, 4);
    d->setFilterCondition([&]() { return Condition { QStringLiteral("DAY >= ? AND DAY <= ?"), { from.toString(Qt::ISODate), to.toString(Qt::ISODate) } }; });
    d->open();
    QCOMPARE(d->recordCount(), 6);
    d->setFiltered(true);
    QCOMPARE(d->recordCount(), 3);
    QCOMPARE(d->fieldByName(QStringLiteral("ID"))->asInteger(), 2);
    to = from; // the condition is asked again at each read
    // Setting filtered again makes the condition be read again. With to = from, only March 2 is
    // left, which is one row.
    d->setFiltered(true);
    QCOMPARE(d->recordCount(), 1);
    d->setFiltered(false);
    QCOMPARE(d->recordCount(), 6);
}

// Options are stored as an int and turned back into LocateOptions in the test.
void TestTable::locate_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<int>("options");
    QTest::addColumn<QString>("expected"); // code found, empty when not found

    const int ci = int(LocateOption::CaseInsensitive), partial = int(LocateOption::PartialKey);
    QTest::newRow("exact") << "NAME" << QVariant("Bravo two") << 0 << "B2";
    QTest::newRow("exact is case-sensitive") << "NAME" << QVariant("bravo two") << 0 << "";
    QTest::newRow("case-insensitive") << "NAME" << QVariant("bravo TWO") << ci << "B2";
    // "Bravo one" sorts before "Bravo two" under XNAME, so a partial match on "bra" lands on B1.
    QTest::newRow("partial, first in index order") << "NAME" << QVariant("bra") << (ci | partial) << "B1";
    // Only "50% done" starts with the literal text "50%". "500 done" would also match if % were
    // treated as a wildcard.
    QTest::newRow("partial keeps wildcards literal") << "NAME" << QVariant("50%") << (ci | partial) << "P";
    QTest::newRow("partial case-sensitive") << "NAME" << QVariant("bra") << partial << "";
    QTest::newRow("not found") << "NAME" << QVariant("zulu") << (ci | partial) << "";
}

// Starts at the last row, so a failed locate can be seen to leave the current record where it was.
void TestTable::locate()
{
    QFETCH(QString, field);
    QFETCH(QVariant, value);
    QFETCH(int, options);
    QFETCH(QString, expected);
    db->execute(QStringLiteral("INSERT INTO M VALUES ('A', 'Alpha'), ('B2', 'Bravo two'), ('B1', 'Bravo one'), ('P', '50% done'), ('Q', '500 done')"));
    auto m = table(db.get(), QStringLiteral("M"), QStringLiteral("XNAME"));
    m->open();
    m->last();
    const QString before = m->fieldByName(QStringLiteral("CODE"))->asString();
    const bool found = m->locate(field, value, LocateOptions(options));
    QCOMPARE(found, !expected.isEmpty());
    QCOMPARE(m->fieldByName(QStringLiteral("CODE"))->asString(), found ? expected : before);
}

// Only ID, MCODE and HOURS are added as data fields. The lookup mname takes NAME from the M row
// whose CODE equals MCODE, and the calc handler rebuilds text from the lookup and HOURS.
void TestTable::lookupAndCalcFields()
{
    addMasters({ QStringLiteral("A") });
    addDetail(1, QStringLiteral("A"), QDate(2026, 1, 5), 2.5);
    auto m = table(db.get(), QStringLiteral("M"));
    auto d = table(db.get(), QStringLiteral("D"));
    d->addField(QStringLiteral("ID"));
    d->addField(QStringLiteral("MCODE"));
    d->addField(QStringLiteral("HOURS"));
    Field* name = d->addLookupField(QStringLiteral("mname"), 35, QStringLiteral("MCODE"), m.get(), QStringLiteral("CODE"), QStringLiteral("NAME"));
    Field* text = d->addCalcField(QStringLiteral("text"), FieldType::String, 20);
    d->setOnCalcFields([&](Dataset&) { text->setAsString(name->asString() + QStringLiteral(":") + d->fieldByName(QStringLiteral("HOURS"))->asString()); });
    m->open();
    d->open();
    QCOMPARE(name->asString(), QStringLiteral("Name A"));
    QCOMPARE(text->asString(), QStringLiteral("Name A:2.5"));
    // Changing MCODE while in Edit recomputes the lookup and the calc at once. "X" matches no
    // master, so the name is null and text is ":2.5".
    d->edit();
    d->fieldByName(QStringLiteral("MCODE"))->setAsString(QStringLiteral("X"));
    QVERIFY(name->isNull()); // no match: empty
    QCOMPARE(text->asString(), QStringLiteral(":2.5"));
    d->cancel();
    QCOMPARE(name->asString(), QStringLiteral("Name A"));
    // Closed so that the filter can be set before the dataset is opened again.
    d->close();

    // A master without a name, and a filter in the detail's own column names beside the joined
    // lookup: every row once, with its name or none.
    addMasters({ QStringLiteral("B") });
    db->execute(QStringLiteral("INSERT INTO M (CODE, NAME) VALUES ('C', NULL)"));
    addDetail(2, QStringLiteral("B"), QDate(2026, 1, 6), 1.0);
    addDetail(3, QStringLiteral("C"), QDate(2026, 1, 7), 4.0);
    // Traced: detail 1 (A, 2.5) passes; detail 2 (B, 1.0) fails both terms; detail 3 (C, 4.0)
    // passes with a NULL master name, so it shows as "3=". Each row must appear once even though
    // the lookup is joined in.
    d->setFilterCondition([] { return Condition { QStringLiteral("HOURS >= ? AND MCODE <> ?"), { 2.0, QStringLiteral("B") } }; });
    d->setFiltered(true);
    d->open();
    QStringList seen;
    for (d->first(); !d->eof(); d->next())
        seen << d->fieldByName(QStringLiteral("ID"))->asString() + QLatin1Char('=') + name->asString();
    QCOMPARE(seen, (QStringList { QStringLiteral("1=Name A"), QStringLiteral("3=") }));
}

// Both tables sit on row A. Once mine edits it, edit and remove from the other connection are
// refused with RecordLocked and leave it in Browse. Row B is not locked and can be edited.
void TestTable::lockConflictBetweenWorkstations()
{
    addMasters({ QStringLiteral("A"), QStringLiteral("B") });
    auto other = fixture::open(dir, false);
    auto mine = table(db.get(), QStringLiteral("M"));
    auto theirs = table(other.get(), QStringLiteral("M"));
    mine->open();
    theirs->open();
    mine->edit();
    QVERIFY_ENGINE_CODE(theirs->edit(), ErrorCode::RecordLocked);
    QCOMPARE(theirs->state(), Dataset::State::Browse);
    QVERIFY_ENGINE_CODE(theirs->remove(), ErrorCode::RecordLocked);
    theirs->next(); // another row is free
    QVERIFY_ENGINE(theirs->edit());
    theirs->cancel();
}

void TestTable::lockReleasedByPostCancelAndClose_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("post") << "post";
    QTest::newRow("cancel") << "cancel";
    QTest::newRow("close") << "close";
    QTest::newRow("disconnect") << "disconnect";
}

// Each way of ending mine's edit must free the lock. Only post keeps "changed"; cancel, closing
// the table, and closing the whole connection all leave the stored name as "Name A".
void TestTable::lockReleasedByPostCancelAndClose()
{
    QFETCH(QString, how);
    addMasters({ QStringLiteral("A") });
    auto other = fixture::open(dir, false);
    auto mine = table(db.get(), QStringLiteral("M"));
    auto theirs = table(other.get(), QStringLiteral("M"));
    mine->open();
    theirs->open();
    mine->edit();
    mine->fieldByName(QStringLiteral("NAME"))->setAsString(QStringLiteral("changed"));
    if (how == QLatin1String("post"))
        mine->post();
    else if (how == QLatin1String("cancel"))
        mine->cancel();
    else if (how == QLatin1String("close"))
        mine->close();
    else
        db->close();
    QVERIFY_ENGINE(theirs->edit());
    // The other table opened before the change, yet its edit reads the row again, so it sees the
    // posted name.
    QCOMPARE(theirs->fieldByName(QStringLiteral("NAME"))->asString(), how == QLatin1String("post") ? QStringLiteral("changed") : QStringLiteral("Name A"));
}

// Checks that a browsing table keeps the values it read, and that edit() reloads the row as the
// other connection saved it.
void TestTable::editStartsFromOtherWorkstationsChange()
{
    addMasters({ QStringLiteral("A") });
    auto other = fixture::open(dir, false);
    auto mine = table(db.get(), QStringLiteral("M"));
    auto theirs = table(other.get(), QStringLiteral("M"));
    mine->open();
    theirs->open();
    theirs->edit();
    theirs->fieldByName(QStringLiteral("NAME"))->setAsString(QStringLiteral("saved elsewhere"));
    theirs->post();
    QCOMPARE(mine->fieldByName(QStringLiteral("NAME"))->asString(), QStringLiteral("Name A")); // still what it read
    mine->edit();
    QCOMPARE(mine->fieldByName(QStringLiteral("NAME"))->asString(), QStringLiteral("saved elsewhere"));
}

// The UPDATE goes through execute on a new connection, so it takes no dataset lock. post then
// finds the row no longer as it was read, refuses with RecordChanged and stays in Edit. After
// cancel, refresh shows the other writer's value.
void TestTable::saveRefusedWhenRowChangedUnderneath()
{
    addMasters({ QStringLiteral("A") });
    auto mine = table(db.get(), QStringLiteral("M"));
    mine->open();
    mine->edit();
    mine->fieldByName(QStringLiteral("NAME"))->setAsString(QStringLiteral("mine"));
    // A writer that did not take the lock (as after a lost lock) changes the row.
    auto other = fixture::open(dir, false);
    other->execute(QStringLiteral("UPDATE M SET NAME = 'theirs' WHERE CODE = 'A'"));
    QVERIFY_ENGINE_CODE(mine->post(), ErrorCode::RecordChanged);
    QCOMPARE(mine->state(), Dataset::State::Edit);
    mine->cancel();
    mine->refresh();
    QCOMPARE(mine->fieldByName(QStringLiteral("NAME"))->asString(), QStringLiteral("theirs"));
}

// While the other connection edits row A, remove is refused and the count stays at 2. After
// cancel, remove succeeds and the next row, B, becomes current.
void TestTable::deleteRefusedWhileLocked()
{
    addMasters({ QStringLiteral("A"), QStringLiteral("B") });
    auto other = fixture::open(dir, false);
    auto mine = table(db.get(), QStringLiteral("M"));
    auto theirs = table(other.get(), QStringLiteral("M"));
    mine->open();
    theirs->open();
    theirs->edit();
    QVERIFY_ENGINE_CODE(mine->remove(), ErrorCode::RecordLocked);
    QCOMPARE(mine->recordCount(), 2);
    theirs->cancel();
    QVERIFY_ENGINE(mine->remove());
    QCOMPARE(mine->recordCount(), 1);
    QCOMPARE(mine->fieldByName(QStringLiteral("CODE"))->asString(), QStringLiteral("B"));
}

// An exclusive open is refused while db holds a shared open, and succeeds once db is closed. A
// shared open is then refused while that exclusive connection stays open until the end of the
// scope.
void TestTable::exclusiveOpenRefusedWhileShared()
{
    Database second;
    second.setDirectory(dir);
    second.setExclusive(true);
    QVERIFY_ENGINE_CODE(second.open(), ErrorCode::FileLocked);
    db->close();
    QVERIFY_ENGINE(second.open());
    Database third;
    third.setDirectory(dir);
    QVERIFY_ENGINE_CODE(third.open(), ErrorCode::FileLocked); // shared refused while exclusive
}

// AA sorts between A and B in the default order. After refresh, B stays current and prior()
// reaches the new row. Once AA is deleted while it is current, refresh moves to the row after it,
// which is B.
void TestTable::refreshKeepsCurrentRecord()
{
    addMasters({ QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C") });
    auto m = table(db.get(), QStringLiteral("M"));
    m->open();
    m->next();
    auto other = fixture::open(dir, false);
    other->execute(QStringLiteral("INSERT INTO M VALUES ('AA', 'new')"));
    m->refresh();
    QCOMPARE(m->fieldByName(QStringLiteral("CODE"))->asString(), QStringLiteral("B"));
    m->prior();
    QCOMPARE(m->fieldByName(QStringLiteral("CODE"))->asString(), QStringLiteral("AA"));
    other->execute(QStringLiteral("DELETE FROM M WHERE CODE = 'AA'"));
    m->refresh(); // current row gone: the next one becomes current
    QCOMPARE(m->fieldByName(QStringLiteral("CODE"))->asString(), QStringLiteral("B"));
}

void TestTable::refreshFollowsTheRecordByItsKey_data()
{
    QTest::addColumn<QString>("elsewhere"); // what the other workstation does to Baker (B)
    QTest::addColumn<QString>("current");   // code and name current after the refresh
    QTest::addColumn<bool>("editable");     // an edit asked for on B goes ahead
    QTest::newRow("renamed to sort last") << "UPDATE M SET NAME = 'Zed' WHERE CODE = 'B'" << "B Zed" << true;
    QTest::newRow("renamed to sort first") << "UPDATE M SET NAME = 'Aa' WHERE CODE = 'B'" << "B Aa" << true;
    QTest::newRow("deleted: the next one") << "DELETE FROM M WHERE CODE = 'B'" << "C Clark" << false;
}

// Under XNAME the rows are Adams, Baker and Clark, and next() makes B current. Refresh follows B
// by its CODE wherever the rename moves it. When B is deleted, the next row, C, becomes current.
void TestTable::refreshFollowsTheRecordByItsKey()
{
    QFETCH(QString, elsewhere);
    QFETCH(QString, current);
    QFETCH(bool, editable);
    db->execute(QStringLiteral("INSERT INTO M VALUES ('A', 'Adams'), ('B', 'Baker'), ('C', 'Clark')"));
    auto m = table(db.get(), QStringLiteral("M"), QStringLiteral("XNAME"));
    m->open();
    m->next();
    QCOMPARE(m->fieldByName(QStringLiteral("CODE"))->asString(), QStringLiteral("B"));
    auto other = fixture::open(dir, false);
    other->execute(elsewhere);
    auto shown = [&m] {
        return m->fieldByName(QStringLiteral("CODE"))->asString() + QLatin1Char(' ') + m->fieldByName(QStringLiteral("NAME"))->asString();
    };

    QVERIFY_ENGINE(m->refresh());
    QCOMPARE(shown(), current);

    // An edit refreshes first, as the data module has it: it edits the record asked for, or
    // none when that record is gone.
    m->setBeforeEdit([](Dataset& ds) { ds.refresh(); });
    // In each data row this lands on C. The orders are Adams, Clark, Zed; then Aa, Adams, Clark;
    // then Adams, Clark. In all three, the row after Adams is Clark.
    QVERIFY(m->locate(QStringLiteral("CODE"), QStringLiteral("A")));
    m->next();
    const QString asked = m->fieldByName(QStringLiteral("CODE"))->asString();
    // Renaming the asked row to Young moves it last under XNAME. The edit must still land on the
    // same code, now carrying the new name.
    other->execute(QStringLiteral("UPDATE M SET NAME = 'Young' WHERE CODE = ?"), { asked });
    QVERIFY_ENGINE(m->edit());
    QCOMPARE(m->fieldByName(QStringLiteral("CODE"))->asString(), asked);
    QCOMPARE(m->fieldByName(QStringLiteral("NAME"))->asString(), QStringLiteral("Young"));
    m->cancel();
    if (!editable) {
        // With the asked row deleted, the refreshing edit fails with RecordNotFound, stays in
        // Browse and leaves that code no longer current.
        other->execute(QStringLiteral("DELETE FROM M WHERE CODE = ?"), { asked });
        QVERIFY_ENGINE_CODE(m->edit(), ErrorCode::RecordNotFound);
        QCOMPARE(m->state(), Dataset::State::Browse);
        QVERIFY(m->fieldByName(QStringLiteral("CODE"))->asString() != asked);
    }
}

void TestTable::changesInACallersTransactionGoTogether_data()
{
    QTest::addColumn<bool>("commit");
    QTest::newRow("committed") << true;
    QTest::newRow("rolled back") << false;
}

// The afterPost and afterDelete hooks flush each change into the caller's WriteTransaction.
// Committing keeps both the removal of A and the append of B. Leaving the block without commit()
// brings back A alone, so both changes were undone together.
void TestTable::changesInACallersTransactionGoTogether()
{
    QFETCH(bool, commit);
    addMasters({ QStringLiteral("A") });
    auto m = table(db.get(), QStringLiteral("M"));
    m->setAfterPost([&m](Dataset&) { m->flush(); }); // as the data module does after each change
    m->setAfterDelete([&m](Dataset&) { m->flush(); });
    m->open();
    {
        WriteTransaction t(*db);
        QVERIFY_ENGINE(m->remove());
        QVERIFY_ENGINE(m->append());
        m->fieldByName(QStringLiteral("CODE"))->setAsString(QStringLiteral("B"));
        QVERIFY_ENGINE(m->post());
        if (commit)
            QVERIFY_ENGINE(t.commit());
    }
    QVERIFY_ENGINE(m->refresh());
    QStringList codes;
    for (m->first(); !m->eof(); m->next())
        codes << m->fieldByName(QStringLiteral("CODE"))->asString();
    QCOMPARE(codes, commit ? QStringList { QStringLiteral("B") } : QStringList { QStringLiteral("A") });
}

// The file is 4096 bytes of 'x' under the name tables.sqlite. Opening must fail with IoError and
// leave the file at its original size rather than replacing it.
void TestTable::damagedDatabaseIsRefused()
{
    const QString bad = env->newDatabaseDir(QStringLiteral("bad"));
    QFile f(QDir(bad).filePath(QStringLiteral("tables.sqlite")));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(4096, 'x'));
    f.close();
    Database d;
    d.setDirectory(bad);
    QVERIFY_ENGINE_CODE(d.open(), ErrorCode::IoError);
    QCOMPARE(QFileInfo(f.fileName()).size(), 4096); // never replaced
}

void TestTable::tableWithoutKeyUsesRowId()
{
    // S has the single column COUNTER. The lock and the re-read below must still single out its
    // one row.
    db->createTable({ QStringLiteral("S"), { { QStringLiteral("COUNTER"), FieldType::Integer, 0, false } }, {}, {} });
    db->execute(QStringLiteral("INSERT INTO S VALUES (1)"));
    auto s = table(db.get(), QStringLiteral("S"));
    s->open();
    auto other = fixture::open(dir, false);
    auto s2 = table(other.get(), QStringLiteral("S"));
    s2->open();
    s->edit();
    // The lock applies even though the row has no key column.
    QVERIFY_ENGINE_CODE(s2->edit(), ErrorCode::RecordLocked);
    s->fieldByName(QStringLiteral("COUNTER"))->setAsInteger(s->fieldByName(QStringLiteral("COUNTER"))->asInteger() + 1);
    s->post();
    // The second edit reads the row again and sees the posted value, 1 + 1 = 2.
    s2->edit();
    QCOMPARE(s2->fieldByName(QStringLiteral("COUNTER"))->asInteger(), 2);
}

// recNo counts from 1, and setRecNo(3) makes C current. While controls are disabled, first() and
// next() emit no dataChanged; enableControls then emits exactly one.
void TestTable::recNoAndRecordCount()
{
    addMasters({ QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D") });
    auto m = table(db.get(), QStringLiteral("M"));
    m->open();
    QCOMPARE(m->recordCount(), 4);
    QCOMPARE(m->recNo(), 1);
    m->setRecNo(3);
    QCOMPARE(m->fieldByName(QStringLiteral("CODE"))->asString(), QStringLiteral("C"));
    QCOMPARE(m->recNo(), 3);
    QSignalSpy moved(m.get(), &Dataset::dataChanged);
    m->disableControls();
    m->first();
    m->next();
    QCOMPARE(moved.count(), 0);
    m->enableControls();
    QCOMPARE(moved.count(), 1);
}

QTEST_GUILESS_MAIN(TestTable)
#include "tst_table.moc"

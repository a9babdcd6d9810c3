/*
 * Tests Query against a Database whose Emp and Tem tables are refilled for each test through
 * Fixture. Each test attaches a query with makeQuery, sets its parameters, then opens it and reads
 * fields by name. The checks cover parameter discovery and binding, how result columns are named
 * and typed, and declared and calculated fields. They also cover the refusal of any change, the
 * error codes of failed openings, releasing the storage while a query stays open, refresh and
 * navigation, and the unidirectional mode. Parameter and field names are looked up here in any
 * letter case.
 */
#include "Database.h"
#include "EngineError.h"
#include "Query.h"
#include "TestEnv.h"

#include <QtTest>
#include <memory>

using namespace qdb;

namespace {

// These are the three days the Tem rows are written under, as ISO text.
const QDate D1(2024, 3, 1), D2(2024, 3, 2), D3(2024, 3, 3);

// Tem: time entries; Emp: employees. Dates are stored as ISO text, booleans as 0/1.
void createTables(Database& db)
{
    db.createTable(TableDef { QStringLiteral("Emp"),
        { { QStringLiteral("EmpCod"), FieldType::String, 5 }, { QStringLiteral("EmpNom"), FieldType::String, 30 } },
        { QStringLiteral("EmpCod") }, {} });
    db.createTable(TableDef { QStringLiteral("Tem"),
        { { QStringLiteral("TemNum"), FieldType::Integer }, { QStringLiteral("TemDat"), FieldType::Date },
            { QStringLiteral("EmpCod"), FieldType::String, 5 }, { QStringLiteral("TemNbrHeu"), FieldType::Float },
            { QStringLiteral("TemFac"), FieldType::Boolean }, { QStringLiteral("TemDes"), FieldType::Memo } },
        { QStringLiteral("TemNum") }, {} });
    const QString emp = QStringLiteral("INSERT INTO Emp (EmpCod, EmpNom) VALUES (?, ?)");
    // The sums below come from these five Tem rows. ANN's billable hours are 2.5 + 3.0 = 5.5 and
    // her non-billable hours are 4.0. BOB's hours are 1.5 + 8.0 = 9.5, all billable. All hours add
    // up to 19.0, and TemNum adds up to 15.
    db.execute(emp, { "ANN", "Ann Archer" });
    db.execute(emp, { "BOB", "Bob Baker" });
    const QString tem = QStringLiteral("INSERT INTO Tem (TemNum, TemDat, EmpCod, TemNbrHeu, TemFac, TemDes) VALUES (?, ?, ?, ?, ?, ?)");
    // The colon text is a bound value, so it lands in the memo as plain data and is never read as
    // a parameter.
    db.execute(tem, { 1, "2024-03-01", "ANN", 2.5, 1, "it's :NotAParam" });
    db.execute(tem, { 2, "2024-03-02", "ANN", 4.0, 0, QVariant() });
    db.execute(tem, { 3, "2024-03-02", "BOB", 1.5, 1, QVariant() });
    db.execute(tem, { 4, "2024-03-03", "ANN", 3.0, 1, QVariant() });
    db.execute(tem, { 5, "2024-03-03", "BOB", 8.0, 1, QVariant() });
}

// One database per test, with the tables filled.
struct Fixture {
    // env is declared first, so it is built before db opens a directory in it and destroyed after
    // db.
    TestEnv env;
    Database db;
    Fixture()
    {
        db.setDirectory(env.newDatabaseDir());
        db.open();
        createTables(db);
    }
};

// The query keeps the pointer to db, so the database must outlive the query; each Fixture is
// declared before its queries.
std::unique_ptr<Query> makeQuery(Database& db, const QStringList& sql)
{
    auto q = std::make_unique<Query>();
    q->setDatabase(&db);
    q->setSql(sql);
    return q;
}

// The parameters are written here in mixed case, and the tests look them up as debut, FAC and so
// on.
const QStringList SumSql { QStringLiteral("Select Sum(TemNbrHeu) From Tem "),
    QStringLiteral("Where TemDat >= :Debut And TemDat <= :Fin And EmpCod = :Emp And TemFac = :Fac") };

} // namespace

class TstQuery : public QObject {
    Q_OBJECT

private slots:
    void unidirectionalPass();
    void sumWithParams_data();
    void sumWithParams();
    void columnNaming_data();
    void columnNaming();
    void joinReadsTypedFields();
    void parameterDiscovery();
    void paramsSurviveSqlChange();
    void declaredFields();
    void refusesChanges_data();
    void refusesChanges();
    void errors_data();
    void errors();
    void releasesTheStorageWhenOpen();
    void refreshAndNavigation();
};

void TstQuery::sumWithParams_data()
{
    QTest::addColumn<QDate>("debut");
    QTest::addColumn<QDate>("fin");
    QTest::addColumn<QString>("emp");
    QTest::addColumn<bool>("fac");
    QTest::addColumn<QVariant>("sum"); // invalid: null

    QTest::newRow("one day") << D1 << D1 << "ANN" << true << QVariant(2.5);
    QTest::newRow("range, billable") << D1 << D3 << "ANN" << true << QVariant(5.5);
    QTest::newRow("not billable") << D1 << D3 << "ANN" << false << QVariant(4.0);
    QTest::newRow("other employee") << D2 << D3 << "BOB" << true << QVariant(9.5);
    // The range runs backwards (D3 to D2), so no row matches.
    QTest::newRow("no rows gives null") << D3 << D2 << "ANN" << true << QVariant();
}

void TstQuery::sumWithParams()
{
    QFETCH(QDate, debut);
    QFETCH(QDate, fin);
    QFETCH(QString, emp);
    QFETCH(bool, fac);
    QFETCH(QVariant, sum);

    Fixture fx;
    auto q = makeQuery(fx.db, SumSql);
    q->paramByName(QStringLiteral("debut")).setAsDate(debut);
    q->paramByName(QStringLiteral("Fin")).setAsDate(fin);
    q->paramByName(QStringLiteral("Emp")).setAsString(emp);
    q->paramByName(QStringLiteral("FAC")).setAsBoolean(fac);
    QVERIFY_ENGINE(q->open());
    QCOMPARE(q->recordCount(), 1); // an aggregate gives its row even over nothing
    // A Sum without an alias is named "SUM OF" followed by the column name.
    Field* f = q->fieldByName(QStringLiteral("SUM OF TemNbrHeu"));
    QCOMPARE(f->dataType(), FieldType::Float);
    QCOMPARE(f->isNull(), !sum.isValid());
    if (sum.isValid())
        QCOMPARE(f->asFloat(), sum.toDouble());

    // Reopening with other values reuses the statement.
    q->close();
    q->paramByName(QStringLiteral("Emp")).setAsString(QStringLiteral("nobody"));
    QVERIFY_ENGINE(q->open());
    QVERIFY(q->fieldByName(QStringLiteral("SUM OF TemNbrHeu"))->isNull());
}

void TstQuery::columnNaming_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("type");
    QTest::addColumn<QVariant>("value");

    QTest::newRow("sum") << "Select Sum(TemNbrHeu) From Tem"
                         << "SUM OF TemNbrHeu" << int(FieldType::Float) << QVariant(19.0);
    QTest::newRow("sum, qualified") << "Select Sum(Tem.TemNbrHeu) From Tem"
                                    << "SUM OF TemNbrHeu" << int(FieldType::Float) << QVariant(19.0);
    // An integer column summed still gives a Float field: 1 + 2 + 3 + 4 + 5 = 15.0.
    QTest::newRow("sum of an integer column") << "Select sum( T.TemNum ) From Tem T"
                                              << "SUM OF TemNum" << int(FieldType::Float) << QVariant(15.0);
    // Four of the five rows are billable, and a count is an Integer field.
    QTest::newRow("count") << "Select Count(EmpCod) From Tem Where TemFac = True"
                           << "COUNT OF EmpCod" << int(FieldType::Integer) << QVariant(4);
    QTest::newRow("max of a date") << "Select Max(TemDat) From Tem"
                                   << "MAX OF TemDat" << int(FieldType::Date) << QVariant(D3);
    QTest::newRow("min, qualified") << "Select Min(Emp.EmpNom) From Emp"
                                    << "MIN OF EmpNom" << int(FieldType::String) << QVariant("Ann Archer");
    // An alias replaces the generated "SUM OF" name.
    QTest::newRow("alias wins") << "Select Sum(TemNbrHeu) As Total From Tem"
                                << "Total" << int(FieldType::Float) << QVariant(19.0);
    // An alias written without As still keeps the type of the column it renames.
    QTest::newRow("aliased column keeps its type") << "Select E.TemDat D From Tem E Where TemNum = 2"
                                                   << "D" << int(FieldType::Date) << QVariant(D2);
    // An expression has no column type, so its values decide it: 3 * 2 = 6 gives an Integer field.
    QTest::newRow("expression typed by its values") << "Select TemNum * 2 As Twice From Tem Where TemNum = 3"
                                                    << "Twice" << int(FieldType::Integer) << QVariant(6);
    // TemFac is stored as 0/1 but comes back as a Boolean false.
    QTest::newRow("boolean column") << "Select TemFac From Tem Where TemNum = 2"
                                    << "TemFac" << int(FieldType::Boolean) << QVariant(false);
}

void TstQuery::columnNaming()
{
    QFETCH(QString, sql);
    QFETCH(QString, name);
    QFETCH(int, type);
    QFETCH(QVariant, value);

    Fixture fx;
    auto q = makeQuery(fx.db, { sql });
    QVERIFY_ENGINE(q->open());
    QCOMPARE(q->fieldCount(), 1);
    QCOMPARE(q->fields().front()->fieldName(), name);
    QCOMPARE(int(q->fields().front()->dataType()), type);
    QCOMPARE(q->fields().front()->value(), value);
}

void TstQuery::joinReadsTypedFields()
{
    Fixture fx;
    auto q = makeQuery(fx.db,
        { QStringLiteral("Select Tem.TemDat, Tem.EmpCod, Emp.EmpNom, Tem.TemFac, Tem.TemNbrHeu, Tem.TemDes"),
            QStringLiteral("From Tem, Emp"), QStringLiteral("Where Tem.EmpCod = Emp.EmpCod And Tem.TemFac = True And Tem.TemDat >= :Debut"),
            QStringLiteral("Order By Tem.TemDat, Tem.EmpCod") });
    q->paramByName(QStringLiteral("Debut")).setAsDate(D2);
    QVERIFY_ENGINE(q->open());

    QStringList names;
    for (Field* f : q->fields())
        names << f->fieldName();
    // Field names drop the table qualifier and keep the column's own spelling.
    QCOMPARE(names, (QStringList { "TemDat", "EmpCod", "EmpNom", "TemFac", "TemNbrHeu", "TemDes" }));
    QCOMPARE(q->fieldByName(QStringLiteral("TEMDAT"))->dataType(), FieldType::Date);
    QCOMPARE(q->fieldByName(QStringLiteral("TemFac"))->dataType(), FieldType::Boolean);
    // The string length comes from the Emp table definition.
    QCOMPARE(q->fieldByName(QStringLiteral("EmpNom"))->size(), 30);

    QStringList rows;
    for (q->first(); !q->eof(); q->next())
        rows << QStringLiteral("%1 %2 %3 %4")
                    .arg(q->fieldByName(QStringLiteral("TemDat"))->value().toDate().toString(Qt::ISODate),
                        q->fieldByName(QStringLiteral("EmpNom"))->asString(),
                        q->fieldByName(QStringLiteral("TemFac"))->value().typeId() == QMetaType::Bool ? "bool" : "not bool")
                    .arg(q->fieldByName(QStringLiteral("TemNbrHeu"))->asFloat());
    // Only billable rows from D2 on are kept: TemNum 3, 4 and 5. An hours value of 3.0 prints as
    // 3.
    QCOMPARE(rows, (QStringList { "2024-03-02 Bob Baker bool 1.5", "2024-03-03 Ann Archer bool 3", "2024-03-03 Bob Baker bool 8" }));
    // None of the selected rows has a memo, so TemDes reads as null.
    QVERIFY(q->fieldByName(QStringLiteral("TemDes"))->isNull());
}

void TstQuery::parameterDiscovery()
{
    Fixture fx;
    // A repeated name is one parameter; quoted text and comments hold none.
    auto q = makeQuery(fx.db,
        { QStringLiteral("Select TemNum, ':Quoted' As \":Ident\" From Tem -- :Comment"),
            QStringLiteral("Where TemDat >= :Jour And TemDat <= :jour /* :Other */ And TemDes Is Null"),
            QStringLiteral("Order By TemNum") });
    QStringList names;
    for (Param* p : q->params())
        names << p->name();
    // :Jour and :jour become one parameter, named as first written; the quoted, identifier and
    // comment texts add none.
    QCOMPARE(names, QStringList { "Jour" });
    QVERIFY_ENGINE_CODE(q->paramByName(QStringLiteral("Quoted")), ErrorCode::NoSuchObject);

    q->paramByName(QStringLiteral("JOUR")).setAsDate(D3);
    QVERIFY_ENGINE(q->open());
    // The range D3 to D3 matches TemNum 4 and 5, and Order By puts 4 first.
    QCOMPARE(q->recordCount(), 2);
    QCOMPARE(q->fieldByName(QStringLiteral("TemNum"))->asInteger(), 4);
    // The quoted identifier, colon and all, becomes the field name.
    QCOMPARE(q->fieldByName(QStringLiteral(":Ident"))->asString(), QStringLiteral(":Quoted"));

    // Values of each kind bind as the storage holds them.
    Param p(QStringLiteral("x"));
    p.setAsDate(D1);
    // A date binds as ISO text, matching how TemDat is stored.
    QCOMPARE(p.bindValue(), QVariant(QStringLiteral("2024-03-01")));
    p.setAsBoolean(true);
    QCOMPARE(p.bindValue(), QVariant(1));
    // A plain bool given through setValue also binds as 0/1 and makes the parameter Boolean.
    p.setValue(QVariant(false));
    QCOMPARE(p.bindValue(), QVariant(0));
    QCOMPARE(p.dataType(), FieldType::Boolean);
    // clear drops the value but keeps the type.
    p.clear();
    QVERIFY(p.isNull());
    QVERIFY(!p.bindValue().isValid());
    QCOMPARE(p.dataType(), FieldType::Boolean);

    // A null parameter matches nothing, as in SQL.
    auto n = makeQuery(fx.db, { QStringLiteral("Select TemNum From Tem Where EmpCod = :Emp") });
    n->paramByName(QStringLiteral("Emp")).clear();
    QVERIFY_ENGINE(n->open());
    QVERIFY(n->isEmpty());
}

void TstQuery::paramsSurviveSqlChange()
{
    Fixture fx;
    // BOB has two Tem rows.
    auto q = makeQuery(fx.db, { QStringLiteral("Select Count(*) From Tem Where EmpCod = :Emp") });
    q->paramByName(QStringLiteral("Emp")).setAsString(QStringLiteral("BOB"));
    QVERIFY_ENGINE(q->open());
    QCOMPARE(q->fields().front()->asInteger(), 2);

    // Changing the lines closes the query; :Emp keeps its value, :Fac is new.
    q->sql().clear();
    // Both of BOB's rows are billable, so Fac = false gives a count of 0.
    q->sql() << QStringLiteral("Select Count(*) As N From Tem") << QStringLiteral("Where EmpCod = :EMP And TemFac = :Fac");
    // Asking for Fac after editing the lines through sql() is what shows the new parameter exists;
    // the edit closes and unprepares the query.
    QVERIFY_ENGINE(q->paramByName(QStringLiteral("Fac")).setAsBoolean(false));
    QVERIFY(!q->active());
    QVERIFY(!q->prepared());
    QCOMPARE(q->paramByName(QStringLiteral("emp")).value(), QVariant(QStringLiteral("BOB")));
    QVERIFY_ENGINE(q->prepare());
    QVERIFY_ENGINE(q->open());
    QCOMPARE(q->fieldByName(QStringLiteral("N"))->asInteger(), 0);

    // setSql drops :Emp, which the new text no longer holds, while :Fac keeps false; only TemNum 2
    // is not billable, giving 1.
    q->setSql({ QStringLiteral("Select Count(*) As N From Tem Where TemFac = :Fac") });
    QVERIFY(!q->active());
    QVERIFY_ENGINE_CODE(q->paramByName(QStringLiteral("Emp")), ErrorCode::NoSuchObject);
    // open prepares on its own; the earlier prepare() call was not required.
    QVERIFY_ENGINE(q->open());
    QCOMPARE(q->fieldByName(QStringLiteral("N"))->asInteger(), 1);
}

void TstQuery::declaredFields()
{
    Fixture fx;
    auto q = makeQuery(fx.db, { QStringLiteral("Select EmpCod, Sum(TemNbrHeu) From Tem Group By EmpCod Order By EmpCod") });
    // Declared fields limit the result to those named, matched in any case. A field declared
    // without a type takes it from the table.
    q->addField(QStringLiteral("sum of temnbrheu"), FieldType::Float);
    q->addField(QStringLiteral("EMPCOD")); // typed from the table
    int calcs = 0;
    q->addCalcField(QStringLiteral("Days"), FieldType::Float);
    // The handler runs for each record it computes; two groups mean at least two calls.
    q->setOnCalcFields([&](Dataset& d) {
        ++calcs;
        d.fieldByName(QStringLiteral("Days"))->setAsFloat(d.fieldByName(QStringLiteral("SUM OF TemNbrHeu"))->asFloat() / 8);
    });
    QVERIFY_ENGINE(q->open());
    // The count is the two declared fields plus the calculated one.
    QCOMPARE(q->fieldCount(), 3);
    QCOMPARE(q->fieldByName(QStringLiteral("EmpCod"))->dataType(), FieldType::String);
    QCOMPARE(q->fieldByName(QStringLiteral("EmpCod"))->asString(), QStringLiteral("ANN"));
    // ANN's hours are 2.5 + 4.0 + 3.0 = 9.5; BOB's on the last row are also 9.5, so Days is 9.5 /
    // 8.
    QCOMPARE(q->fieldByName(QStringLiteral("SUM OF TEMNBRHEU"))->asFloat(), 9.5);
    QVERIFY(calcs >= 2);
    q->last();
    QCOMPARE(q->fieldByName(QStringLiteral("Days"))->asFloat(), 9.5 / 8);

    // A declared field the result lacks is refused, and the query can open once it is fixed.
    q->close();
    auto bad = makeQuery(fx.db, { QStringLiteral("Select EmpCod From Emp") });
    bad->addField(QStringLiteral("EmpNom"), FieldType::String);
    // The query fails to open with NoSuchObject and is left inactive.
    QVERIFY_ENGINE_CODE(bad->open(), ErrorCode::NoSuchObject);
    QVERIFY(!bad->active());
    bad->setSql({ QStringLiteral("Select EmpCod, EmpNom From Emp") });
    QVERIFY_ENGINE(bad->open());
    // Only the declared EmpNom is kept, not the selected EmpCod.
    QCOMPARE(bad->fieldCount(), 1);
    QCOMPARE(bad->fieldByName(QStringLiteral("EmpNom"))->asString(), QStringLiteral("Ann Archer"));
}

void TstQuery::refusesChanges_data()
{
    QTest::addColumn<int>("operation");
    QTest::newRow("edit") << 0;
    QTest::newRow("append") << 1;
    QTest::newRow("delete") << 2;
}

void TstQuery::refusesChanges()
{
    QFETCH(int, operation);
    Fixture fx;
    auto q = makeQuery(fx.db, { QStringLiteral("Select EmpCod, EmpNom From Emp Order By EmpCod") });
    q->open();
    switch (operation) {
    // Each refused operation must leave the query in Browse on the same first row with both
    // records.
    case 0: QVERIFY_ENGINE_CODE(q->edit(), ErrorCode::NotSupported); break;
    case 1: QVERIFY_ENGINE_CODE(q->append(), ErrorCode::NotSupported); break;
    case 2: QVERIFY_ENGINE_CODE(q->remove(), ErrorCode::NotSupported); break;
    }
    QCOMPARE(q->state(), Dataset::State::Browse);
    QCOMPARE(q->recordCount(), 2);
    QCOMPARE(q->fieldByName(QStringLiteral("EmpCod"))->asString(), QStringLiteral("ANN"));
    // With no edit under way, writing a field is refused with InvalidState.
    QVERIFY_ENGINE_CODE(q->fieldByName(QStringLiteral("EmpNom"))->setAsString(QStringLiteral("x")), ErrorCode::InvalidState);
}

void TstQuery::errors_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<bool>("bindEmp");
    QTest::addColumn<int>("code");

    QTest::newRow("syntax") << "Selct * From Tem" << true << int(ErrorCode::SqlError);
    QTest::newRow("unknown table") << "Select * From Nope" << true << int(ErrorCode::SqlError);
    QTest::newRow("parameter without a value") << "Select * From Tem Where EmpCod = :Emp" << false << int(ErrorCode::InvalidParameter);
    // An empty SQL list is refused with InvalidState before any statement runs.
    QTest::newRow("no SQL") << "" << false << int(ErrorCode::InvalidState);
}

void TstQuery::errors()
{
    QFETCH(QString, sql);
    QFETCH(bool, bindEmp);
    QFETCH(int, code);

    Fixture fx;
    auto q = makeQuery(fx.db, sql.isEmpty() ? QStringList() : QStringList { sql });
    // findParam returns null when the text declares no :Emp, so paramByName is only called when it
    // would succeed.
    if (bindEmp && q->findParam(QStringLiteral("Emp")))
        q->paramByName(QStringLiteral("Emp")).setAsString(QStringLiteral("ANN"));
    QVERIFY_ENGINE_CODE(q->open(), code);
    QVERIFY(!q->active());
    QCOMPARE(q->fieldCount(), 0); // no fields are left behind by the failed opening

    Query unattached;
    unattached.setSql({ QStringLiteral("Select * From Tem") });
    // A query never given a database refuses to open with NotInitialized.
    QVERIFY_ENGINE_CODE(unattached.open(), ErrorCode::NotInitialized);
}

void TstQuery::releasesTheStorageWhenOpen()
{
    // Another workstation commits while the query is open: a statement kept open would hold
    // the shared lock and make that commit wait out the busy timeout, then fail.
    Fixture fx;
    auto q = makeQuery(fx.db, { QStringLiteral("Select TemNum From Tem Order By TemNum") });
    QVERIFY_ENGINE(q->open());
    QVERIFY(!q->eof());

    Database other;
    other.setDirectory(fx.db.directory());
    QVERIFY_ENGINE(other.open());
    QElapsedTimer timer;
    timer.start();
    QVERIFY_ENGINE(other.execute(QStringLiteral("UPDATE Tem SET TemNbrHeu = 0 WHERE TemNum = 1")));
    // Finishing well under two seconds shows the update did not wait on a lock held by q.
    QVERIFY(timer.elapsed() < 2000);
    // The rows q already read stay available after the other connection's change.
    QCOMPARE(q->recordCount(), 5);

    // Closing the connection closes its queries.
    fx.db.close();
    QVERIFY(!q->active());
}

void TstQuery::refreshAndNavigation()
{
    Fixture fx;
    auto q = makeQuery(fx.db, { QStringLiteral("Select TemNum, EmpCod From Tem Order By TemNum") });
    q->open();
    // Record numbers start at 1, so record 3 is TemNum 3.
    q->setRecNo(3);
    QCOMPARE(q->fieldByName(QStringLiteral("TemNum"))->asInteger(), 3);
    // Ignoring case, the first BOB row is TemNum 3, at record 3; the exact-case search fails
    // because EmpCod holds BOB.
    QVERIFY(q->locate(QStringLiteral("EmpCod"), QStringLiteral("bob"), LocateOption::CaseInsensitive));
    QCOMPARE(q->recNo(), 3);
    QVERIFY(!q->locate(QStringLiteral("EmpCod"), QStringLiteral("bob")));
    QCOMPARE(q->lookupValue(QStringLiteral("TemNum"), { 5 }, QStringLiteral("EmpCod")), QVariant(QStringLiteral("BOB")));

    // After the delete only TemNum 1 is left; refresh runs the statement again and lands on that
    // row.
    fx.db.execute(QStringLiteral("DELETE FROM Tem WHERE TemNum > 1"));
    QVERIFY_ENGINE(q->refresh());
    QCOMPARE(q->recordCount(), 1);
    QCOMPARE(q->fieldByName(QStringLiteral("TemNum"))->asInteger(), 1);
    q->next();
    QVERIFY(q->eof());
}

// A unidirectional query gives the same rows as a buffered one, forward only, and holds only
// the current one; first() and refresh() run the statement again once it has moved on.
void TstQuery::unidirectionalPass()
{
    // The same SQL and parameter run twice, once buffered and once unidirectional, so their rows
    // can be compared one for one.
    Fixture f;
    const QStringList sql { QStringLiteral("Select Tem.TemNum, Tem.TemDat, Emp.EmpNom, Tem.TemNbrHeu, Tem.TemFac, Tem.TemDes"),
        QStringLiteral("From Tem, Emp Where Emp.EmpCod = Tem.EmpCod And Tem.TemDat >= :Debut Order By Tem.TemNum") };
    // Every walk starts with first(), so on a unidirectional query that has moved on, each call
    // runs the statement again.
    auto rowsOf = [](Query& q) {
        QList<QVariantList> rows;
        for (q.first(); !q.eof(); q.next()) {
            QVariantList row;
            for (Field* field : q.fields())
                row << field->value();
            rows << row;
        }
        return rows;
    };
    auto buffered = makeQuery(f.db, sql);
    buffered->paramByName(QStringLiteral("Debut")).setAsDate(D2);
    buffered->open();
    // From D2 on, the join gives TemNum 2, 3, 4 and 5.
    const QList<QVariantList> expected = rowsOf(*buffered);
    QCOMPARE(expected.size(), 4);

    auto q = makeQuery(f.db, sql);
    q->setUnidirectional(true);
    q->paramByName(QStringLiteral("Debut")).setAsDate(D2);
    q->open();
    QCOMPARE(q->fieldByName(QStringLiteral("TemDat"))->dataType(), FieldType::Date);
    QCOMPARE(q->fieldByName(QStringLiteral("TemDes"))->dataType(), FieldType::Memo);
    QCOMPARE(rowsOf(*q), expected);
    QVERIFY(q->eof());
    // After a full pass the count is the number of rows read.
    QCOMPARE(q->recordCount(), 4);
    // A forward-only query cannot step back; prior leaves it at bof.
    q->prior();
    QVERIFY(q->bof());
    // Again from the start, seeing a row written meanwhile.
    f.db.execute(QStringLiteral("INSERT INTO Tem (TemNum, TemDat, EmpCod, TemNbrHeu, TemFac) VALUES (9, '2024-03-09', 'BOB', 1, 0)"));
    // first() ran the statement again, so the row inserted meanwhile is seen: five rows.
    QCOMPARE(rowsOf(*q).size(), 5);
    q->refresh();
    // refresh also starts over and stops on the first row, TemNum 2.
    QCOMPARE(q->fieldByName(QStringLiteral("TemNum"))->asInteger(), 2);
    QVERIFY_ENGINE_CODE(q->locate(QStringLiteral("TemNum"), 3), ErrorCode::NotSupported);
    q->close();

    // Nothing to read: empty at once.
    q->paramByName(QStringLiteral("Debut")).setAsDate(QDate(2030, 1, 1));
    // No row has a date this late, so the query opens already empty and at eof.
    q->open();
    QVERIFY(q->isEmpty());
    QVERIFY(q->eof());
}

QTEST_GUILESS_MAIN(TstQuery)
#include "tst_query.moc"

/*
 * Checks how Field::setAsString reads typed text for Date, Float and Integer fields of a one-field
 * MemTable. Each data row gives the field type, the text and the value it must store. An invalid
 * expected value means the text must throw EngineError and leave the field null.
 */
#include "EngineError.h"
#include "Field.h"
#include "MemTable.h"
#include "TestEnv.h"

#include <QtTest>

using namespace qdb;

// Typed text as fields read it (edit boxes write through setAsString). The locale is the pinned
// English (United States) one: short dates as M/d/yy, a full stop before decimals.
class TstField : public QObject
{
    Q_OBJECT
private slots:
    // One TestEnv lives for the whole run, from before the first row until after the last.
    void initTestCase() { env = std::make_unique<TestEnv>(); }
    void cleanupTestCase() { env.reset(); }

    void typedText_data();
    void typedText();

private:
    std::unique_ptr<TestEnv> env;
};

void TstField::typedText_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("typed");
    // The type column holds a FieldType cast to int, and typedText casts it back.
    QTest::addColumn<QVariant>("stored"); // invalid: refused

    const int date = int(FieldType::Date), real = int(FieldType::Float), whole = int(FieldType::Integer);
    // Two-digit years are placed by century: 26 lands in this century, 99 in the last one.
    QTest::newRow("date, two-digit year of this century") << date << "12/11/26" << QVariant(QDate(2026, 12, 11));
    QTest::newRow("date, two-digit year of the last") << date << "1/5/99" << QVariant(QDate(1999, 1, 5));
    QTest::newRow("date, four-digit year") << date << "12/11/2026" << QVariant(QDate(2026, 12, 11));
    QTest::newRow("date, old four-digit year") << date << "12/11/1926" << QVariant(QDate(1926, 12, 11));
    QTest::newRow("date, ISO") << date << "2026-12-11" << QVariant(QDate(2026, 12, 11));
    // A date that matches the pattern but names no real day is refused, not rolled over into the
    // next month.
    QTest::newRow("date, no such day") << date << "2/30/26" << QVariant();
    QTest::newRow("date, words") << date << "soon" << QVariant();
    QTest::newRow("hours") << real << "7.5" << QVariant(7.5);
    QTest::newRow("hours, exponent") << real << "1.5e3" << QVariant(1500.0);
    // The comma is refused even though the locale uses it to group thousands, for Float and
    // Integer alike.
    QTest::newRow("hours, thousands separator") << real << "1,000" << QVariant();
    // The value overflows a double, so it is refused rather than stored as infinity.
    QTest::newRow("hours, beyond a number") << real << "1e999" << QVariant();
    QTest::newRow("number, thousands separator") << whole << "1,000" << QVariant();
    QTest::newRow("number") << whole << "-12" << QVariant(-12);
}

void TstField::typedText()
{
    QFETCH(int, type);
    QFETCH(QString, typed);
    QFETCH(QVariant, stored);
    // The field only takes a value once the table is open and a record has been appended.
    MemTable t;
    t.addFieldDef(QStringLiteral("V"), FieldType(type));
    t.createDataSet();
    t.open();
    t.append();
    Field* f = t.fieldByName(QStringLiteral("V"));
    if (!stored.isValid()) {
        // A refused text must not leave a partial value behind; the field is still null
        // afterwards.
        QVERIFY_THROWS_EXCEPTION(EngineError, f->setAsString(typed));
        QVERIFY(f->isNull());
        return;
    }
    f->setAsString(typed);
    QCOMPARE(f->value(), stored);
}

QTEST_MAIN(TstField)
#include "tst_field.moc"

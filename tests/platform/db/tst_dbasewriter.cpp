/*
 * Writes dBase tables through DbaseWriter and reads them back with dbfreader to check the header,
 * the field descriptors and each record, for every column type used here. It also covers a table
 * of no rows, replacing an existing table and its memo file only when a writer commits, the error
 * raised for a path that cannot be written, and the code page used for text. The write helper is
 * the usual path: one writer per file, one append per row, then commit. Tests that read files
 * first pass QM_REQUIRE_DBFREAD.
 */
#include "AnsiCodePage.h"
#include "DbaseWriter.h"
#include "DbfReader.h"
#include "EngineError.h"
#include "TestEnv.h"

#include <QtTest>

using namespace qdb;

namespace {

// One column of each kind the tests use: two String columns with lengths, then Integer, Float,
// Date, Boolean and Memo. The second name is longer than ten characters, so the test can check how
// it is cut.
QList<DbaseWriter::Column> allTypes()
{
    return { { QStringLiteral("EmpCod"), FieldType::String, 12 }, { QStringLiteral("EmpNomLongerThanTen"), FieldType::String, 35 },
        { QStringLiteral("Count"), FieldType::Integer }, { QStringLiteral("Hours"), FieldType::Float },
        { QStringLiteral("Day"), FieldType::Date }, { QStringLiteral("Billable"), FieldType::Boolean },
        { QStringLiteral("Note"), FieldType::Memo } };
}

void write(const QString& file, const QList<DbaseWriter::Column>& columns, const QList<QVariantList>& rows)
{
    // Constructing the writer already touches the target, which is why
    // unwritableTargetRaisesItsReason expects the throw here and not at commit.
    DbaseWriter w(file, columns);
    for (const QVariantList& row : rows) {
        // append takes pointers, not values; each one points at an element of row, which stays
        // alive for the whole append call.
        std::vector<const QVariant*> values;
        for (const QVariant& v : row)
            values.push_back(&v);
        w.append(values);
    }
    // Without this commit, the writer's destruction leaves any existing table untouched (see
    // replacesAnExistingTableOnlyWhenComplete).
    w.commit();
}

QString memoOf(int length)
{
    // Builds text of exactly length characters from a 37-character piece that mixes in non-ASCII
    // letters and the euro sign. For example, 600 needs 17 pieces (629 characters), and left()
    // cuts the result to 600.
    QString s;
    const QString piece = QStringLiteral("Réunion chez Frédérique, bilan € 12; ");
    while (s.size() < length)
        s += piece;
    return s.left(length);
}

// What a reader gives for a value we wrote: numbers through 15 significant digits.
QVariant readBack(const QJsonValue& v)
{
    // A null field stays an invalid QVariant, so it compares equal to a null in the written row.
    if (v.isNull())
        return QVariant();
    // A plain JSON number is an Integer column's value; it is turned into qlonglong to match
    // want[2].toLongLong().
    if (v.isDouble())
        return QVariant(qlonglong(v.toInteger()));
    if (v.isObject())
        return QString::number(v.toObject().value(QStringLiteral("f")).toString().toDouble(), 'g', 15);
    // Dates arrive as ISO text and booleans as JSON booleans; both pass through toVariant
    // unchanged.
    return v.toVariant();
}

} // namespace

class TestDbaseWriter : public QObject {
    Q_OBJECT
private slots:
    void everyTypeReadsBack();
    void emptyTable();
    void replacesAnExistingTableOnlyWhenComplete();
    void unwritableTargetRaisesItsReason();
    void codePage();
};

// The rows cover the edge cases. Row 2 is all nulls. Row 3 holds the smallest 32-bit integer and a
// 15-digit fraction. Row 4 starts with a space, holds a letter outside the code page, the largest
// 32-bit integer, a leap day and a 600-character memo. Row 5 has a code longer than its 12
// characters, an exponent, year 1 and a 70000-character memo.
void TestDbaseWriter::everyTypeReadsBack()
{
    QM_REQUIRE_DBFREAD();
    TestEnv env;
    const QString file = env.path(QStringLiteral("all.dbf"));
    const QList<QVariantList> rows = {
        { QStringLiteral("E1"), QStringLiteral("Employé"), 42, 7.5, QDate(2026, 3, 4), true, QString() },
        { QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant() },
        { QStringLiteral("E3"), QStringLiteral("Frédérique"), -2147483647 - 1, 1234.56789012345, QDate(1999, 12, 31), false,
            QStringLiteral("x") },
        { QStringLiteral(" lead"), QStringLiteral("Łódz € Œuvre"), 2147483647, 0.123456789012345, QDate(2000, 2, 29), true,
            memoOf(600) },
        { QStringLiteral("CUT-AT-12-CHARS"), QStringLiteral("n"), 0, 1.23456789012345e20, QDate(1, 1, 1), false, memoOf(70000) },
        { QStringLiteral("E6"), QStringLiteral("neg"), -5, -98765.4321098765, QDate(2026, 12, 31), true, QStringLiteral("après") },
    };
    write(file, allTypes(), rows);

    const QJsonObject t = dbfreader::read(file);
    QVERIFY2(!t.contains(QStringLiteral("error")), qPrintable(t.value(QStringLiteral("error")).toString()));
    QCOMPARE(t.value(QStringLiteral("version")).toInt(), 0x83); // dBase III with memo file
    QCOMPARE(t.value(QStringLiteral("numrecords")).toInt(), rows.size());
    // The last byte of the file is the 0x1A end marker, written even after the last record.
    QCOMPARE(t.value(QStringLiteral("last")).toInt(), 0x1A);
    // The file size is the header plus one fixed-length record per row, plus the end-marker byte.
    QCOMPARE(t.value(QStringLiteral("size")).toInt(),
        t.value(QStringLiteral("headerlen")).toInt() + rows.size() * t.value(QStringLiteral("recordlen")).toInt() + 1);

    const QJsonArray fields = t.value(QStringLiteral("fields")).toArray();
    // Names are upper-cased and cut to ten characters, so EmpNomLongerThanTen becomes EMPNOMLONG.
    const QStringList names = { "EMPCOD", "EMPNOMLONG", "COUNT", "HOURS", "DAY", "BILLABLE", "NOTE" };
    // Integer and Float columns are both stored as N; only the decimals checked below tell them
    // apart.
    const QStringList types = { "C", "C", "N", "N", "D", "L", "M" };
    QCOMPARE(fields.size(), names.size());
    for (int i = 0; i < fields.size(); ++i) {
        QCOMPARE(fields[i].toObject().value(QStringLiteral("name")).toString(), names[i]);
        QCOMPARE(fields[i].toObject().value(QStringLiteral("type")).toString(), types[i]);
    }
    QCOMPARE(fields[0].toObject().value(QStringLiteral("length")).toInt(), 12);
    QCOMPARE(fields[1].toObject().value(QStringLiteral("length")).toInt(), 35);
    QCOMPARE(fields[2].toObject().value(QStringLiteral("decimals")).toInt(), 0);
    QCOMPARE(fields[3].toObject().value(QStringLiteral("decimals")).toInt(), 15); // 0.123456789012345

    const QJsonArray records = t.value(QStringLiteral("records")).toArray();
    QCOMPARE(records.size(), rows.size());
    for (int r = 0; r < rows.size(); ++r) {
        const QJsonArray got = records[r].toArray();
        const QVariantList& want = rows[r];
        const QString at = QStringLiteral("row %1").arg(r);
        // Texts: what the column holds (dBase keeps no trailing spaces and no nulls).
        const QString code = want[0].toString().left(12);
        QCOMPARE(got[0].toString(), code);
        // The one character outside the code page is written as '?'; the rest of the name reads
        // back as given.
        QCOMPARE(got[1].toString(), want[1].toString().replace(QStringLiteral("Ł"), QStringLiteral("?")));
        QCOMPARE(readBack(got[2]), want[2].isNull() ? QVariant() : QVariant(want[2].toLongLong()));
        // Both sides go through 15 significant digits, as readBack does, so any digits past the
        // 15th cannot decide the result.
        QCOMPARE(readBack(got[3]), want[3].isNull() ? QVariant() : QVariant(QString::number(want[3].toDouble(), 'g', 15)));
        // A date reads back as ISO text, so the expected value is formatted the same way.
        QCOMPARE(readBack(got[4]), want[4].isNull() ? QVariant() : QVariant(want[4].toDate().toString(Qt::ISODate)));
        QCOMPARE(readBack(got[5]), want[5]);
        // A memo of no characters has no block: the reader gives null, as for a null memo.
        const QString memo = want[6].toString();
        if (memo.isEmpty())
            QVERIFY2(got[6].isNull(), qPrintable(at));
        else
            QCOMPARE(got[6].toString(), memo);
    }
}

void TestDbaseWriter::emptyTable()
{
    QM_REQUIRE_DBFREAD();
    TestEnv env;
    const QString file = env.path(QStringLiteral("empty.dbf"));
    write(file, { { QStringLiteral("CODE"), FieldType::String, 12 }, { QStringLiteral("N"), FieldType::Integer } }, {});
    const QJsonObject t = dbfreader::read(file);
    QVERIFY2(!t.contains(QStringLiteral("error")), qPrintable(t.value(QStringLiteral("error")).toString()));
    QCOMPARE(t.value(QStringLiteral("version")).toInt(), 0x03); // no memo column: no memo file
    QCOMPARE(t.value(QStringLiteral("numrecords")).toInt(), 0);
    QCOMPARE(t.value(QStringLiteral("fields")).toArray().size(), 2);
    QCOMPARE(t.value(QStringLiteral("records")).toArray().size(), 0);
    QCOMPARE(t.value(QStringLiteral("last")).toInt(), 0x1A);
    QVERIFY(!QFile::exists(env.path(QStringLiteral("empty.dbt"))));
}

void TestDbaseWriter::replacesAnExistingTableOnlyWhenComplete()
{
    QM_REQUIRE_DBFREAD();
    TestEnv env;
    const QString file = env.path(QStringLiteral("t.dbf"));
    const QList<DbaseWriter::Column> columns = { { QStringLiteral("CODE"), FieldType::String, 12 }, { QStringLiteral("NOTE"), FieldType::Memo } };
    write(file, columns, { { QStringLiteral("A"), QStringLiteral("first") }, { QStringLiteral("B"), QStringLiteral("second") } });
    QFile f(file);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray before = f.readAll();
    f.close();
    QFile m(env.path(QStringLiteral("t.dbt")));
    QVERIFY(m.open(QIODevice::ReadOnly));
    const QByteArray memoBefore = m.readAll();
    m.close();

    {
        // Abandoned part-way (an error stopped the export): the table stays as it was.
        DbaseWriter w(file, columns);
        const QVariant a(QStringLiteral("Z")), b(QStringLiteral("lost"));
        const QVariant* values[] = { &a, &b };
        // The row is appended but never committed; w is destroyed at the closing brace.
        w.append(values);
    }
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), before);
    f.close();
    QVERIFY(m.open(QIODevice::ReadOnly));
    QCOMPARE(m.readAll(), memoBefore);
    m.close();
    // Apart from the two table files, no other file starting with t is left behind in the
    // directory.
    QCOMPARE(QDir(env.path()).entryList({ QStringLiteral("t*") }, QDir::Files), QStringList({ "t.dbf", "t.dbt" }));

    // Complete: replaced.
    write(file, columns, { { QStringLiteral("C"), QStringLiteral("third") } });
    const QJsonObject t = dbfreader::read(file);
    const QJsonArray records = t.value(QStringLiteral("records")).toArray();
    QCOMPARE(records.size(), 1);
    QCOMPARE(records[0].toArray()[0].toString(), QStringLiteral("C"));
    QCOMPARE(records[0].toArray()[1].toString(), QStringLiteral("third"));
}

void TestDbaseWriter::unwritableTargetRaisesItsReason()
{
    TestEnv env;
    const QString file = env.path(QStringLiteral("missing/dir/t.dbf"));
    try {
        // The constructor throws before any row is appended. The message must name the file and
        // carry the system's reason text.
        DbaseWriter w(file, { { QStringLiteral("CODE"), FieldType::String, 12 } });
        QFAIL("a table in a missing directory was accepted");
    } catch (const EngineError& e) {
        QCOMPARE(e.code(), quint16(ErrorCode::IoError));
        QVERIFY2(e.message().contains(QStringLiteral("t.dbf")), qPrintable(e.message()));
        QVERIFY2(e.message().contains(QStringLiteral("No such file or directory")), qPrintable(e.message()));
    }
}

void TestDbaseWriter::codePage()
{
    // Windows-1252: Latin-1 letters, the euro sign and typographic quotes in 0x80-0x9F; a
    // character outside it becomes one '?', also beyond the basic plane.
    QCOMPARE(AnsiCodePage::encode(u"Employé"), QByteArray("Employ\xe9"));
    QCOMPARE(AnsiCodePage::encode(u"€ “Œ” ñ"), QByteArray("\x80 \x93\x8c\x94 \xf1"));
    QCOMPARE(AnsiCodePage::encode(u"Ł😀x"), QByteArray("??x"));
    QCOMPARE(AnsiCodePage::decode(QByteArray("Fr\xe9\x64\xe9rique \x80")), QStringLiteral("Frédérique €"));
}

QTEST_GUILESS_MAIN(TestDbaseWriter)
#include "tst_dbasewriter.moc"

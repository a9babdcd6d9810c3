#pragma once

#include "Dataset.h"

#include <QDate>
#include <QHash>
#include <QPointer>
#include <QStringList>
#include <memory>
#include <vector>

class QSqlQuery;

namespace qdb {

class Database;

// A named parameter of a query (":Debut" in the SQL).
class Param {
public:
    explicit Param(const QString& name)
        : m_name(name)
    {
    }

    const QString& name() const { return m_name; }
    FieldType dataType() const { return m_type; }
    void setDataType(FieldType type) { m_type = type; }
    const QVariant& value() const { return m_value; }
    bool isNull() const { return !m_value.isValid() || m_value.isNull(); }
    // Whether a value (possibly null) was given since the parameter appeared.
    bool isBound() const { return m_bound; }

    void setValue(const QVariant& value);
    void setAsString(const QString& value) { assign(FieldType::String, value); }
    void setAsInteger(int value) { assign(FieldType::Integer, value); }
    void setAsFloat(double value) { assign(FieldType::Float, value); }
    void setAsDate(const QDate& value) { assign(FieldType::Date, value.isValid() ? QVariant(value) : QVariant()); }
    void setAsBoolean(bool value) { assign(FieldType::Boolean, value); }
    void clear() { assign(m_type, QVariant()); }

    // The value as the storage holds it: dates as "yyyy-MM-dd", booleans as 1/0, null as null.
    QVariant bindValue() const;

private:
    void assign(FieldType type, const QVariant& value);

    QString m_name;
    FieldType m_type = FieldType::Unknown;
    QVariant m_value;
    bool m_bound = false;
};

// A read-only SQL statement. Opening runs it and reads every row into memory, then releases the
// statement at once: one left open would hold the storage's shared lock and block the commits
// of other workstations.
//
// Fields declared before opening are bound to result columns by name; otherwise one field is
// created per column, typed as the stored column it reads (aggregates "Sum(x)" are named
// "SUM OF x").
class Query : public Dataset {
    Q_OBJECT
public:
    explicit Query(QObject* parent = nullptr);
    ~Query() override;

    void setDatabase(Database* db);
    Database* database() const { return m_db; }

    // Lines of the statement, joined with "\n". A change closes the query, drops the prepared
    // state and rediscovers the parameters (keeping the values of those whose names remain):
    // setSql() at once, edits through sql() when the parameters are next used or on open().
    QStringList& sql() { return m_sql; }
    const QStringList& sql() const { return m_sql; }
    void setSql(const QStringList& lines);
    QString sqlText() const { return m_sql.join(QLatin1Char('\n')); }

    // A unidirectional query reads its rows as it moves forward, one at a time, so a pass over
    // a million rows takes no more memory than over ten. Its statement stays open until the
    // last row is passed or the query closes, holding the storage's shared read lock: other
    // workstations' commits wait meanwhile, so it is for quick single passes (exports). It has
    // no way back (first() runs the statement again), no record count before the end, and no
    // locate or lookup. Changing it closes the query.
    void setUnidirectional(bool on);
    bool unidirectional() const { return m_unidirectional; }

    // Checks the statement against the storage; opening does it when needed.
    void prepare();
    void unprepare() { m_prepared = false; }
    bool prepared() const { return m_prepared; }

    Param& paramByName(const QString& name); // case-insensitive; throws NoSuchObject
    Param* findParam(const QString& name);
    QList<Param*> params();
    int paramCount() { return int(params().size()); }

    int recordCount() override;
    int recNo() override;
    void setRecNo(int recNo) override;
    QVariant lookupValue(const QString& keyFields, const QVariantList& values, const QString& resultField) override;

    // Restricts the rows to those whose key fields ("PRJCOD;EMPCOD") equal the values exactly
    // and makes the first of them current; with no such row the query has no current record,
    // so its fields read null. Meant for a per-row lookup in a grouped result: the index of a
    // key is built once per open, so each restriction costs a hash look-up.
    void setRange(const QString& keyFields, const QVariantList& values);
    void cancelRange();
    bool hasRange() const { return m_ranged; }

protected:
    void doOpen() override;
    void doClose() override;
    void doFirst() override;
    void doLast() override;
    bool doNext() override;
    bool doPrior() override;
    bool hasCurrent() const override;
    const Record& currentRecord() const override;
    void doRefresh() override;
    void doBeginEdit(Record& buffer) override;
    void doPost(Record& buffer, bool inserting) override;
    void doDelete() override;
    void doInitRecord(Record& buffer) override;
    bool doLocate(const QList<Field*>& fields, const QVariantList& values, LocateOptions options) override;

private:
    struct Result {
        QStringList rawNames; // as the storage names the columns
        QStringList names; // after renaming aggregates
        std::vector<QVector<QVariant>> rows;
    };
    struct SelectItem {
        QString qualifier;
        QString column; // empty for an expression
        QString aggregate; // "SUM", "COUNT", ... or empty
    };

    void syncSql();
    void checkDatabase() const;
    // Runs the statement; reads every row unless the query is unidirectional, whose statement
    // is kept in m_live.
    Result execute();
    Record convertRow(QVector<QVariant>& raw);
    bool fetchLive(); // the next row of m_live into m_rows[0]; false (statement released) at the end
    void restartLive();
    void uniOnly(const char* what) const;
    void bindFields(const Result& result);
    void loadRows(Result&& result);
    FieldType typeOf(int column, const Result& result, int* size);
    FieldType storedType(const QString& qualifier, const QString& column, int* size);
    const TableDef* tableDef(const QString& table);
    QVariant lookup(const Field* f, const Record& r) const;
    [[noreturn]] void readOnly() const;

    QPointer<Database> m_db;
    QStringList m_sql;
    QString m_parsedFrom; // text the parameters and m_statement were derived from
    QString m_statement; // with "?" for each parameter occurrence
    QStringList m_bindOrder; // parameter name per "?"
    std::vector<std::unique_ptr<Param>> m_params;
    bool m_prepared = false;

    QList<SelectItem> m_items; // parsed select list; empty when not understood
    QHash<QString, QString> m_aliases; // lower-case alias or table -> table of the FROM clause
    QStringList m_fromTables;
    QHash<QString, TableDef> m_defs; // lower-case table name -> definition, per open
    QStringList m_tableNames;
    bool m_tableNamesRead = false;

    std::vector<int> m_columnOfField; // result column per field, -1 for calculated and lookup
    QVector<Record> m_rows;
    int m_cur = -1; // position among the visible rows (all rows, or those of the range)

    int visibleCount() const { return m_ranged ? int(m_rangeRows.size()) : int(m_rows.size()); }
    int rowAt(int visible) const { return m_ranged ? m_rangeRows[visible] : visible; }
    void dropRange();
    static QString keyText(const QList<const QVariant*>& values);

    bool m_ranged = false;
    std::vector<int> m_rangeRows; // row positions of the range
    QString m_rangeIndexFields; // lower-case key fields the index below was built for
    QHash<QString, std::vector<int>> m_rangeIndex; // key text -> row positions, in row order

    bool m_unidirectional = false;
    std::unique_ptr<QSqlQuery> m_live;
    int m_rowsRead = 0; // rows passed since the statement ran (unidirectional)
};

} // namespace qdb

/*
 * Browses one stored table through a window of rows that is read in chunks by keyset seeks: each
 * chunk starts after or before the sort values of a row already held, on an order that always ends
 * in the primary key or, for a key-less table, the row id. Opening takes a shared or exclusive
 * table lock, binds fields to columns (bindFields), then builds the order and the SELECT, which
 * depend on those columns. Every move refills m_rows through fetch, which adds the master range
 * and the filter to the seek. An edit holds a record lock named by the key text, reads the row
 * again, and posts an UPDATE that must match every column as it was read. After any write the
 * window is reloaded at the row's sort values.
 */
#include "Table.h"

#include "DataSource.h"
#include "Database.h"
#include "EngineError.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QDeadlineTimer>
#include <QThread>
#include <algorithm>

namespace qdb {

namespace {
// The first read after any jump is this small. Each further read in one direction doubles it: 64,
// 128, 256 and so on up to MaxChunk.
constexpr int MinChunk = 64;
constexpr int MaxChunk = 2048;
// The most rows the window keeps: 6144. doNext and trimWindow start a new window or cut one end
// once it would grow past this.
constexpr int MaxWindow = 3 * MaxChunk;

// The error raised by operations that need an open table.
EngineError notOpen(const QString& table)
{
    return EngineError(ErrorCode::InvalidState, QStringLiteral("Table %1 is not open").arg(table));
}

// String and Memo are the only types that are compared case-insensitively or by prefix.
bool isText(FieldType t) { return t == FieldType::String || t == FieldType::Memo; }
}

Table::Table(QObject* parent)
    : Dataset(parent)
{
}

Table::~Table()
{
    // Closing comes first so that the table and record locks are released while the database is
    // still known.
    if (active())
        close();
    if (m_db)
        m_db->unregisterDataset(this);
}

// Only allowed while closed. Registration moves from the old database to the new one, so each
// database knows the tables that use it.
void Table::setDatabase(Database* db)
{
    if (active())
        throw EngineError(ErrorCode::InvalidState, QStringLiteral("Cannot change the database of an open table"));
    if (m_db)
        m_db->unregisterDataset(this);
    m_db = db;
    if (db)
        db->registerDataset(this);
}

void Table::setTableName(const QString& name)
{
    if (active())
        throw EngineError(ErrorCode::InvalidState, QStringLiteral("Cannot rename an open table"));
    m_tableName = name;
}

void Table::setExclusive(bool on)
{
    if (active())
        throw EngineError(ErrorCode::InvalidState, QStringLiteral("Cannot change the sharing of an open table"));
    m_exclusive = on;
}

// Gives values the form they are bound in, so that keys and sort values compare equal to what is
// stored. An invalid or null value becomes a null QVariant. A QDate becomes ISO text (yyyy-MM-dd),
// and a boolean becomes 1 or 0. Every other type passes through unchanged.
QVariant Table::toStorage(FieldType type, const QVariant& v) const
{
    if (!v.isValid() || v.isNull())
        return QVariant();
    switch (type) {
    case FieldType::Date: return v.toDate().toString(Qt::ISODate);
    case FieldType::Boolean: return v.toBool() ? 1 : 0;
    default: return v;
    }
}

// ---- opening and order -------------------------------------------------------------------

void Table::doOpen()
{
    // The table lock is taken before any field is bound. Any failure after it goes through the
    // catch, which releases the lock again through doClose.
    if (!m_db || !m_db->connected())
        throw EngineError(ErrorCode::NotInitialized, QStringLiteral("Database is not open. Table: %1").arg(m_tableName));
    m_def = m_db->tableDef(m_tableName);
    m_quotedTable = SqlBuilder::quote(m_def.name);
    if (!m_db->locks().tryLockResource(QStringLiteral("table-") + m_def.name, m_exclusive))
        throw EngineError(ErrorCode::FileLocked,
            m_exclusive ? QStringLiteral("Table is busy: it is in use by another user and cannot be opened exclusively. Table: %1").arg(m_tableName)
                        : QStringLiteral("Table is busy: it is opened exclusively by another user. Table: %1").arg(m_tableName));
    // Lets doClose release only a lock that this open actually took.
    m_tableLocked = true;
    try {
        bindFields();
        buildSelect();
        buildOrder();
        if (m_masterSource && m_masterSource->dataSet()) {
            // A null field means the master moved to another row, not that one of its fields
            // changed. Only then does the detail read its range again.
            m_masterConnection = connect(m_masterSource.data(), &DataSource::dataChange, this, [this](Field* f) {
                if (!f)
                    masterMoved();
            });
        }
        // Every open starts with the smallest chunk and the first window.
        m_chunk = MinChunk;
        doFirst();
    } catch (...) {
        // The lock is released, and the fields that bindFields created are removed, so a failed
        // open leaves the table as it was before the call.
        doClose();
        removeDynamicFields();
        throw;
    }
}

void Table::doClose()
{
    // Teardown runs in this order: detach from the master, release an unfinished edit's record
    // lock, then release the table lock. The locks are touched only while the database is still
    // connected.
    disconnect(m_masterConnection);
    if (!m_lockedKey.isEmpty() && m_db && m_db->connected())
        m_db->locks().unlockRecord(m_def.name, m_lockedKey);
    m_lockedKey.clear();
    if (m_tableLocked && m_db && m_db->connected())
        m_db->locks().unlockResource(QStringLiteral("table-") + m_def.name, m_exclusive);
    m_tableLocked = false;
    m_rows.clear();
    m_cur = -1;
    m_columns.clear();
    m_keyColumns.clear();
}

// m_columns maps each selected column, in SELECT order, to a record slot. m_keyColumns holds the
// indexes into m_columns of the primary key, in key order.
void Table::bindFields()
{
    m_columns.clear();
    m_keyColumns.clear();
    // With no declared data fields, one field is created for every column of the table.
    if (!hasDeclaredDataFields()) {
        for (const FieldDef& fd : m_def.fields) {
            Field* f = createField(fd.name, Field::Kind::Data, fd.type, fd.size);
            f->m_required = fd.required;
        }
    }
    for (Field* f : m_fieldList) {
        if (f->kind() == Field::Kind::Data) {
            const int i = m_def.fieldIndex(f->fieldName());
            if (i < 0)
                throw EngineError(ErrorCode::NoSuchObject, QStringLiteral("Field '%1' not found in table %2").arg(f->fieldName(), m_tableName));
            const FieldDef& fd = m_def.fields[i];
            f->m_type = fd.type;
            f->m_size = fd.size;
            // Primary-key fields are always required, whatever the definition says.
            f->m_required = fd.required || m_def.primaryKey.contains(fd.name, Qt::CaseInsensitive);
            m_columns.append(Column { f->index(), fd.name, fd.type });
        } else if (f->kind() == Field::Kind::Lookup) {
            const auto* lt = qobject_cast<const Table*>(f->lookup().dataset);
            // A lookup needs another Table as its source, and a non-empty list of own key fields
            // that matches the lookup key fields in count.
            if (!lt || f->lookup().keyFields.isEmpty() || f->lookup().keyFields.size() != f->lookup().lookupKeyFields.size())
                throw EngineError(ErrorCode::InvalidParameter, QStringLiteral("Lookup field '%1' is not set up").arg(f->fieldName()));
            for (const QString& k : f->lookup().keyFields)
                fieldByName(k);
        }
    }
    // Record slots start as one per field. A hidden row-id column takes the next slot, beyond
    // every field.
    m_slots = int(m_fieldList.size());
    m_lookupFields.clear();
    for (Field* f : m_fieldList)
        if (f->kind() == Field::Kind::Lookup)
            m_lookupFields << f;
    for (const QString& k : m_def.primaryKey) {
        for (int i = 0; i < m_columns.size(); ++i)
            if (m_columns[i].name.compare(k, Qt::CaseInsensitive) == 0)
                m_keyColumns << i;
    }
    // A count mismatch means some key field is not bound as a data field, for example when the
    // declared fields leave it out.
    if (m_keyColumns.size() != m_def.primaryKey.size())
        throw EngineError(ErrorCode::NotSupported, QStringLiteral("Table %1 needs its primary key fields").arg(m_tableName));
    // Example: a key-less table with 5 fields gets the row id in slot 5, and m_slots becomes 6.
    if (m_def.primaryKey.isEmpty()) {
        // A table without a key (a single row of settings) is addressed by the storage's row id.
        m_columns.append(Column { m_slots++, QStringLiteral("rowid"), FieldType::Integer, true });
        m_keyColumns << int(m_columns.size()) - 1;
    }
}

// The filter on fi drops the hidden row-id slot, which has no field.
QStringList Table::indexFields() const
{
    QStringList out;
    for (int fi : m_orderFields)
        if (fi < int(m_fieldList.size()))
            out << m_fieldList[size_t(fi)]->fieldName();
    return out;
}

// The field list comes from explicit field names, or else from the named index (with its case
// flag), or else is empty. The key is then appended to it.
void Table::buildOrder()
{
    QStringList fields;
    bool ci = false;
    if (!m_indexFieldNames.isEmpty()) {
        fields = m_indexFieldNames;
    } else if (!m_indexName.isEmpty()) {
        const IndexDef* idx = m_def.index(m_indexName);
        if (!idx)
            throw EngineError(ErrorCode::NoSuchObject, QStringLiteral("Index does not exist. Index: %1, table: %2").arg(m_indexName, m_tableName));
        fields = idx->fields;
        ci = idx->caseInsensitive;
    }
    // Counts the index's own fields, so case-insensitivity applies to them and never to the
    // appended key. Example: a case-insensitive index on Name over the key Id orders by Name
    // ignoring case, then by Id exactly.
    const int ownFields = int(fields.size());
    // The primary key ends every order, so that each row has one place in it.
    for (const QString& k : m_def.primaryKey)
        if (!fields.contains(k, Qt::CaseInsensitive))
            fields << k;
    m_order.clear();
    m_orderFields.clear();
    m_orderTypes.clear();
    for (int i = 0; i < fields.size(); ++i) {
        const Field* f = fieldByName(fields[i]);
        if (f->kind() != Field::Kind::Data)
            throw EngineError(ErrorCode::InvalidParameter, QStringLiteral("Cannot order by field '%1'").arg(fields[i]));
        // Uses the column's own spelling from the definition, which may differ in case from the
        // field name.
        QString stored = f->fieldName();
        for (const Column& c : m_columns)
            if (c.field == f->index())
                stored = c.name;
        // Each column is prefixed with the table name so the ORDER BY stays unambiguous next to
        // the lookup joins.
        m_order << SortKey { m_quotedTable + QLatin1Char('.') + SqlBuilder::quote(stored), ci && i < ownFields && isText(f->dataType()) };
        m_orderFields << f->index();
        m_orderTypes << f->dataType();
    }
    // Only the row-id column is hidden. Putting it last makes the order of a key-less table
    // unique.
    for (const Column& c : m_columns) {
        if (!c.hidden)
            continue;
        m_order << SortKey { m_quotedTable + QLatin1Char('.') + c.name, false };
        m_orderFields << c.field;
        m_orderTypes << c.type;
    }
    m_orderCaseInsensitive = ci;
}

void Table::setIndexName(const QString& name)
{
    // Setting an index name clears the explicit field names, and the reverse holds too. An open
    // table changes its order at once.
    m_indexName = name;
    m_indexFieldNames.clear();
    if (active())
        reorder();
}

void Table::setIndexFieldNames(const QString& fields)
{
    m_indexFieldNames = splitFieldList(fields);
    m_indexName.clear();
    if (active())
        reorder();
}

// Reorder is allowed only in browse mode. The current row is found again by its sort values under
// the new order. Because the key ends every order, the inclusive seek lands on that same row.
void Table::reorder()
{
    checkBrowseMode();
    const bool had = hasCurrent();
    const Record keep = had ? currentRecord() : Record();
    buildOrder();
    if (had)
        positionAt(keep, true);
    else
        doFirst();
    orderChanged();
    notifyMoved();
}

void Table::setMasterSource(DataSource* source)
{
    if (active())
        throw EngineError(ErrorCode::InvalidState, QStringLiteral("Cannot change the master of an open table"));
    m_masterSource = source;
}

void Table::setMasterFields(const QString& fields)
{
    if (active())
        throw EngineError(ErrorCode::InvalidState, QStringLiteral("Cannot change the master fields of an open table"));
    m_masterFields = splitFieldList(fields);
}

void Table::setFiltered(bool on)
{
    // The flag is kept even while closed. On an open table the filter is applied at once.
    m_filtered = on;
    if (active())
        first(); // switching a filter (re)applies it and moves to the first row
}

void Table::masterMoved()
{
    if (!active())
        return;
    // An unfinished edit on the detail is dropped, since its row is no longer in range.
    if (isEditing())
        cancel();
    Dataset* master = m_masterSource ? m_masterSource->dataSet() : nullptr;
    try {
        if (master && master->state() == State::Insert) {
            m_rows.clear(); // a master being inserted has no details yet
            m_cur = -1;
            // Both ends are marked as known, so moves make no further reads until the master
            // posts.
            m_hasStart = m_hasEnd = true;
        } else {
            doFirst();
        }
    } catch (const EngineError& e) {
        // Called from the master's notification: a refusal must not escape into the signal.
        qWarning("%s: cannot follow the master: %s", qPrintable(objectName()), qPrintable(e.message()));
        m_rows.clear();
        m_cur = -1;
        // The ends are left unknown, so a later move tries to read again.
        m_hasStart = m_hasEnd = false;
    }
    setBof(true);
    setEof(!hasCurrent());
    notifyMoved();
}

// ---- reading -----------------------------------------------------------------------------

Condition Table::baseCondition() const
{
    // The master range matches the detail's first N order fields, in order, to the N master
    // fields. The index must therefore begin with the link fields. Example: master field CustId
    // with index (CustId, Date) gives the order's first column = ? bound to the master's CustId.
    QList<Condition> parts;
    if (m_masterSource && !m_masterFields.isEmpty()) {
        Dataset* master = m_masterSource->dataSet();
        // With no usable master row the range is empty, not the whole table.
        if (!master || !master->active() || master->isEmpty() || master->state() == State::Insert)
            return Condition::never();
        Condition range;
        QStringList sql;
        for (int i = 0; i < m_masterFields.size(); ++i) {
            const int fi = m_orderFields.value(i, -1);
            if (fi < 0)
                return Condition::never();
            const Field* detail = m_fieldList[size_t(fi)];
            const QVariant v = master->fieldByName(m_masterFields[i])->value();
            // An invalid master value also selects no rows; no row is matched to a null value.
            if (!v.isValid())
                return Condition::never();
            sql << m_order[i].column + QLatin1String(" = ?");
            range.binds << toStorage(detail->dataType(), detail->convert(v));
        }
        range.sql = sql.join(QLatin1String(" AND "));
        parts << range;
    }
    if (m_filtered && m_filterCondition)
        parts << m_filterCondition();
    return allOf(parts);
}

namespace {

// Whether fields name exactly the primary key of the table: a join on them finds one row at most.
bool isPrimaryKey(const TableDef& def, const QStringList& fields)
{
    // A join on the other table's whole primary key can find one row at most, so a LEFT JOIN then
    // adds no duplicate rows.
    if (def.primaryKey.isEmpty() || def.primaryKey.size() != fields.size())
        return false;
    for (const QString& f : fields)
        if (!def.primaryKey.contains(f, Qt::CaseInsensitive))
            return false;
    return true;
}

} // namespace

// The columns appear as "table"."column", and the hidden row id stays unquoted. Lookup results
// follow all columns, in the order of m_lookupFields; readRow depends on this order.
void Table::buildSelect()
{
    QStringList cols;
    for (const Column& c : m_columns)
        cols << m_quotedTable + QLatin1Char('.') + (c.hidden ? c.name : SqlBuilder::quote(c.name));
    // A lookup on the other table's primary key is a join: far cheaper per row than a sub-select.
    // The joined table shows only its key and result under names of its own, so the conditions of
    // ranges and filters, written with this table's bare column names, stay unambiguous.
    QString from = m_quotedTable;
    int joined = 0;
    for (const Field* f : m_lookupFields) {
        const Field::Lookup& l = f->lookup();
        const auto* lt = qobject_cast<const Table*>(l.dataset);
        const QString other = SqlBuilder::quote(lt->storageName());
        // An open lookup table supplies its own definition; a closed one is read from the
        // database.
        const TableDef otherDef = lt->active() ? lt->definition() : m_db->tableDef(lt->tableName());
        QStringList on;
        if (isPrimaryKey(otherDef, l.lookupKeyFields)) {
            // Joined tables are numbered "qdb$l0", "qdb$l1" and so on, with their keys renamed
            // "qdb$k0"... and their result renamed "qdb$v".
            const QString alias = QStringLiteral("\"qdb$l%1\"").arg(joined++);
            QStringList shown { SqlBuilder::quote(l.resultField) + QLatin1String(" AS \"qdb$v\"") };
            for (int i = 0; i < l.keyFields.size(); ++i) {
                const QString key = QStringLiteral("\"qdb$k%1\"").arg(i);
                shown << SqlBuilder::quote(l.lookupKeyFields[i]) + QLatin1String(" AS ") + key;
                on << alias + QLatin1Char('.') + key + QLatin1String(" = ") + m_quotedTable + QLatin1Char('.')
                        + SqlBuilder::quote(fieldByName(l.keyFields[i])->fieldName());
            }
            from += QStringLiteral(" LEFT JOIN (SELECT %1 FROM %2) AS %3 ON %4")
                        .arg(shown.join(QLatin1String(", ")), other, alias, on.join(QLatin1String(" AND ")));
            cols << alias + QLatin1String(".\"qdb$v\"");
            continue;
        }
        // Any other lookup becomes a correlated sub-select under the alias l, taking the first
        // match.
        for (int i = 0; i < l.keyFields.size(); ++i) {
            const QString mine = fieldByName(l.keyFields[i])->fieldName();
            on << QStringLiteral("l.%1 = %2.%3").arg(SqlBuilder::quote(l.lookupKeyFields[i]), m_quotedTable, SqlBuilder::quote(mine));
        }
        cols << QStringLiteral("(SELECT l.%1 FROM %2 AS l WHERE %3 LIMIT 1)")
                    .arg(SqlBuilder::quote(l.resultField), other, on.join(QLatin1String(" AND ")));
    }
    // Built once per open; each fetch adds WHERE, ORDER BY and LIMIT to it.
    m_selectFrom = QStringLiteral("SELECT %1 FROM %2").arg(cols.join(QLatin1String(", ")), from);
}

Record Table::readRow(const RowReader& row) const
{
    // The record has m_slots slots, so the hidden row id has room too. Lookup results are read as
    // strings.
    Record r(m_slots);
    QVariant* slot = r.data();
    int col = 0;
    for (const Column& c : m_columns)
        slot[c.field] = row.value(col++, c.type);
    for (const Field* f : m_lookupFields)
        slot[f->index()] = row.value(col++, FieldType::String);
    return r;
}

// The caller's condition is joined with the master range and the filter. A read backward asks for
// descending order and reverses the result, so the rows returned are always in ascending order.
// Calc fields are computed for each row as it arrives, and read errors are rethrown with the
// table's name.
QVector<Record> Table::fetch(const Condition& where, bool descending, int limit, int offset)
{
    const Condition all = allOf({ baseCondition(), where });
    QString sql = m_selectFrom;
    if (!all.isEmpty())
        sql += QLatin1String(" WHERE ") + all.sql;
    sql += QLatin1String(" ORDER BY ") + SqlBuilder::orderBy(m_order, descending);
    sql += QStringLiteral(" LIMIT %1").arg(limit);
    // Only setRecNo passes an offset.
    if (offset > 0)
        sql += QStringLiteral(" OFFSET %1").arg(offset);

    QVector<Record> rows;
    rows.reserve(limit);
    const bool calc = hasCalcHandler();
    try {
        m_db->backend().select(sql, all.binds, [&](const RowReader& row) {
            rows.append(readRow(row));
            if (calc)
                computeCalcFields(rows.last());
        });
    } catch (const EngineError& e) {
        throw EngineError(QStringLiteral("Cannot read table %1: %2").arg(m_tableName, e.message()), e.entries());
    }
    if (descending)
        std::reverse(rows.begin(), rows.end());
    return rows;
}

// Builds the values of the order's columns in storage form; seeks compare them with the stored
// columns.
QVariantList Table::sortValues(const Record& r) const
{
    QVariantList out;
    for (int i = 0; i < m_orderFields.size(); ++i)
        out << toStorage(m_orderTypes[i], r.value(m_orderFields[i]));
    return out;
}

QVariantList Table::keyValues(const Record& r) const
{
    QVariantList out;
    for (int kc : m_keyColumns)
        out << toStorage(m_columns[kc].type, r.value(m_columns[kc].field));
    return out;
}

// The parts are joined with the unit separator 0x1f so that different keys give different texts.
// Example: keys (12, 3) and (1, 23) give "12␟3" and "1␟23". This text names the record lock.
QString Table::keyText(const Record& r) const
{
    QStringList parts;
    for (const QVariant& v : keyValues(r))
        parts << v.toString();
    return parts.join(QChar(0x1f));
}

// The key columns, written with the table prefix, are matched to this row's values. A key-less
// table uses its row id.
Condition Table::keyCondition(const Record& r) const
{
    Condition c;
    QStringList sql;
    for (int kc : m_keyColumns) {
        const Column& col = m_columns[kc];
        sql << m_quotedTable + QLatin1Char('.') + (col.hidden ? col.name : SqlBuilder::quote(col.name)) + QLatin1String(" = ?");
        c.binds << toStorage(m_columns[kc].type, r.value(m_columns[kc].field));
    }
    c.sql = sql.join(QLatin1String(" AND "));
    return c;
}

// Reloads the window starting at r (or just after it). m_hasStart is set false even when r is the
// first row; the next doPrior then reads once and finds nothing. When no row lies at or after r,
// the window moves to the last rows.
void Table::positionAt(const Record& r, bool inclusive)
{
    m_chunk = MinChunk;
    m_rows = fetch(SqlBuilder::seek(m_order, sortValues(r), inclusive ? Seek::AtOrAfter : Seek::After), false, m_chunk);
    m_hasStart = false;
    m_hasEnd = m_rows.size() < m_chunk;
    if (m_rows.isEmpty()) {
        doLast();
        return;
    }
    m_cur = 0;
}

// Only doPrior calls this. When the current row is in the back half, rows are dropped from the
// front; otherwise the tail is cut, and the end becomes unknown. Example: 8192 rows gives drop
// 2048.
void Table::trimWindow()
{
    if (m_rows.size() <= MaxWindow)
        return;
    const int drop = int(m_rows.size()) - MaxWindow;
    if (m_cur >= m_rows.size() / 2) {
        m_rows.remove(0, drop);
        m_cur -= drop;
        m_hasStart = false;
    } else {
        m_rows.resize(MaxWindow);
        m_hasEnd = false;
    }
}

void Table::doFirst()
{
    m_chunk = MinChunk;
    // The first window always begins at the table's start. A short read shows that it also reaches
    // the end.
    m_rows = fetch(Condition(), false, m_chunk);
    m_hasStart = true;
    m_hasEnd = m_rows.size() < m_chunk;
    m_cur = m_rows.isEmpty() ? -1 : 0;
}

void Table::doLast()
{
    m_chunk = MinChunk;
    // This read is descending, so a short read here is what proves the window reaches the start.
    // After fetch reverses it, the current row is the last one.
    m_rows = fetch(Condition(), true, m_chunk);
    m_hasEnd = true;
    m_hasStart = m_rows.size() < m_chunk;
    m_cur = int(m_rows.size()) - 1;
}

bool Table::doNext()
{
    // m_cur is -1 only when the range has no rows.
    if (m_cur < 0)
        return false;
    if (m_cur + 1 < m_rows.size()) {
        ++m_cur;
        return true;
    }
    if (m_hasEnd)
        return false;
    m_chunk = std::min(m_chunk * 2, MaxChunk); // long walks read ever larger chunks
    // The next chunk is read after the sort values of the last row held.
    const QVector<Record> more = fetch(SqlBuilder::seek(m_order, sortValues(m_rows.last()), Seek::After), false, m_chunk);
    m_hasEnd = more.size() < m_chunk;
    if (more.isEmpty())
        return false;
    // Example: a full window of 6144 rows plus a chunk of 2048 is too many. The window becomes the
    // current row followed by the new chunk, and the current row moves to index 1.
    if (m_rows.size() + more.size() > MaxWindow) {
        // A long walk forward: keep the current row and start a new window after it.
        Record current = std::move(m_rows[m_cur]);
        m_rows = std::move(more);
        m_rows.prepend(std::move(current));
        m_cur = 1;
        m_hasStart = false;
        return true;
    }
    m_rows += more;
    ++m_cur;
    return true;
}

bool Table::doPrior()
{
    if (m_cur < 0)
        return false;
    if (m_cur > 0) {
        --m_cur;
        return true;
    }
    if (m_hasStart)
        return false;
    m_chunk = std::min(m_chunk * 2, MaxChunk);
    // Reads backward from the first row held. Since fetch returns the rows ascending, the new
    // current row, at index size-1, is the one just before the old first row.
    const QVector<Record> more = fetch(SqlBuilder::seek(m_order, sortValues(m_rows.first()), Seek::Before), true, m_chunk);
    m_hasStart = more.size() < m_chunk;
    if (more.isEmpty())
        return false;
    m_rows = more + m_rows;
    m_cur = int(more.size()) - 1;
    trimWindow();
    return true;
}

bool Table::hasCurrent() const { return m_cur >= 0 && m_cur < m_rows.size(); }

const Record& Table::currentRecord() const
{
    // A shared empty record stands in when there is no current row.
    static const Record empty;
    return hasCurrent() ? m_rows[m_cur] : empty;
}

void Table::doRefresh()
{
    if (!hasCurrent()) {
        doFirst();
        return;
    }
    // The same row, found by its key, with what is stored now: another workstation may have
    // changed its sort values. Only when it is gone (deleted, or out of the range) does the
    // table settle on the row that now stands where it stood.
    const Record current = m_rows[m_cur];
    // Looked up by key alone, limited to one row.
    const QVector<Record> fresh = fetch(keyCondition(current), false, 1);
    positionAt(fresh.isEmpty() ? current : fresh.first(), true);
}

// Other code compares this text to tell rows apart. It is empty when there is no current row.
QString Table::recordIdentity() const { return hasCurrent() ? keyText(m_rows[m_cur]) : QString(); }

// Counts the rows of the master range and the filter by reading this table alone, without the
// lookup joins.
int Table::recordCount()
{
    if (!active())
        throw notOpen(m_tableName);
    const Condition base = baseCondition();
    QSqlQuery q(m_db->connection());
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT count(*) FROM %1%2").arg(m_quotedTable, base.isEmpty() ? QString() : QLatin1String(" WHERE ") + base.sql));
    for (const QVariant& v : base.binds)
        q.addBindValue(v);
    if (!q.exec() || !q.next())
        throw m_db->backend().translate(q.lastError(), QStringLiteral("Cannot count the rows of %1").arg(m_tableName));
    const int n = q.value(0).toInt();
    q.finish();
    return n;
}

int Table::recNo()
{
    // The result is 0 when there is no row or while inserting.
    if (!active() || !hasCurrent() || state() == State::Insert)
        return 0;
    // A window that starts at the table's first row knows the number without counting: the
    // count would read every row before the current one.
    if (m_hasStart)
        return m_cur + 1;
    // Counts the rows that come before the current one in the order, inside the same range, and
    // adds one.
    const Condition before = allOf({ baseCondition(), SqlBuilder::seek(m_order, sortValues(m_rows[m_cur]), Seek::Before) });
    QSqlQuery q(m_db->connection());
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT count(*) FROM %1 WHERE %2").arg(m_quotedTable, before.sql));
    for (const QVariant& v : before.binds)
        q.addBindValue(v);
    if (!q.exec() || !q.next())
        throw m_db->backend().translate(q.lastError(), QStringLiteral("Cannot read table %1").arg(m_tableName));
    const int n = q.value(0).toInt();
    q.finish();
    return n + 1;
}

// Only allowed in browse mode. Example: recNo 10 skips 9 rows, so the window starts at the tenth.
// A number past the end goes to the last row.
void Table::setRecNo(int recNo)
{
    checkBrowseMode();
    if (recNo <= 1) {
        first();
        return;
    }
    m_chunk = MinChunk;
    QVector<Record> rows = fetch(Condition(), false, m_chunk, recNo - 1);
    if (rows.isEmpty()) {
        last();
        return;
    }
    m_rows = rows;
    m_hasStart = false;
    m_hasEnd = rows.size() < m_chunk;
    m_cur = 0;
    setBof(false);
    setEof(false);
    afterMove();
}

// Finds the first row, in the current order and range, that matches every field; the window is
// then reloaded at it. A value that converts to null is matched with IS NULL.
bool Table::doLocate(const QList<Field*>& fields, const QVariantList& values, LocateOptions options)
{
    Condition where;
    QStringList sql;
    for (int i = 0; i < fields.size(); ++i) {
        Field* f = fields[i];
        if (f->kind() != Field::Kind::Data)
            throw EngineError(ErrorCode::NotSupported, QStringLiteral("Cannot locate on field '%1'").arg(f->fieldName()));
        QString column;
        for (const Column& c : m_columns)
            if (c.field == f->index())
                column = m_quotedTable + QLatin1Char('.') + SqlBuilder::quote(c.name);
        const QVariant v = f->convert(values[i]); // throws for a text that is no number
        if (!v.isValid()) {
            sql << column + QLatin1String(" IS NULL");
            continue;
        }
        if (isText(f->dataType())) {
            const QString text = v.toString();
            const bool ci = options.testFlag(LocateOption::CaseInsensitive);
            // A case-sensitive prefix compares the column's first characters to the text. Example:
            // "Ab" gives substr(column, 1, 2) = 'Ab'. A case-insensitive prefix uses LIKE with the
            // text escaped.
            if (options.testFlag(LocateOption::PartialKey)) {
                if (ci) {
                    sql << column + QLatin1String(" LIKE ? ESCAPE '\\'");
                    where.binds << SqlBuilder::likePrefix(text);
                } else {
                    sql << QStringLiteral("substr(%1, 1, %2) = ?").arg(column).arg(text.size());
                    where.binds << text;
                }
            } else {
                sql << column + (ci ? QLatin1String(" = ? COLLATE NOCASE") : QLatin1String(" = ?"));
                where.binds << text;
            }
        } else {
            sql << column + QLatin1String(" = ?");
            where.binds << toStorage(f->dataType(), v);
        }
    }
    where.sql = sql.join(QLatin1String(" AND "));
    const QVector<Record> found = fetch(where, false, 1);
    if (found.isEmpty())
        return false;
    positionAt(found.first(), true);
    return true;
}

// The values match the leading fields of the current order, so findKey (A) on an index (A, B)
// finds the first row with that A. Case follows the index.
bool Table::findKey(const QVariantList& values)
{
    checkBrowseMode();
    if (values.isEmpty() || values.size() > m_orderFields.size())
        throw EngineError(ErrorCode::InvalidParameter, QStringLiteral("Too many key values for the index of %1").arg(m_tableName));
    QStringList names;
    for (int i = 0; i < values.size(); ++i)
        names << m_fieldList[size_t(m_orderFields[i])]->fieldName();
    return locate(names.join(QLatin1Char(';')), values, m_orderCaseInsensitive ? LocateOptions(LocateOption::CaseInsensitive) : LocateOptions());
}

// Reads through fetch, so only rows in the master range and the filter can match. The result is
// null when no row matches.
QVariant Table::lookupValue(const QString& keyFields, const QVariantList& values, const QString& resultField)
{
    if (!active())
        throw notOpen(m_tableName);
    const QStringList keys = splitFieldList(keyFields);
    if (keys.size() != values.size())
        throw EngineError(ErrorCode::InvalidParameter, QStringLiteral("Lookup needs one value per field"));
    Condition where;
    QStringList sql;
    for (int i = 0; i < keys.size(); ++i) {
        Field* f = fieldByName(keys[i]);
        const QVariant v = f->convert(values[i]);
        sql << m_quotedTable + QLatin1Char('.') + SqlBuilder::quote(f->fieldName()) + (v.isValid() ? QLatin1String(" = ?") : QLatin1String(" IS NULL"));
        if (v.isValid())
            where.binds << toStorage(f->dataType(), v);
    }
    where.sql = sql.join(QLatin1String(" AND "));
    const QVector<Record> found = fetch(where, false, 1);
    if (found.isEmpty())
        return QVariant();
    return found.first().value(fieldByName(resultField)->index());
}

// ---- writing -----------------------------------------------------------------------------

void Table::doInitRecord(Record& buffer)
{
    // A new detail row takes the master's link values into its leading order fields, the same
    // fields baseCondition matches them against.
    if (!m_masterSource || m_masterFields.isEmpty() || !m_masterSource->dataSet())
        return;
    Dataset* master = m_masterSource->dataSet();
    if (!master->active())
        return;
    for (int i = 0; i < m_masterFields.size() && i < m_orderFields.size(); ++i) {
        Field* detail = m_fieldList[size_t(m_orderFields[i])];
        buffer[detail->index()] = detail->convert(master->fieldByName(m_masterFields[i])->value());
    }
}

// Reads one lookup result for an edit buffer from the lookup table. A null key value gives an
// invalid result, and so do no match, a null result or an empty text.
QVariant Table::lookup(const Field* f, const Record& r) const
{
    const auto* lt = qobject_cast<const Table*>(f->lookup().dataset);
    QStringList on;
    QVariantList binds;
    for (int i = 0; i < f->lookup().keyFields.size(); ++i) {
        const Field* mine = fieldByName(f->lookup().keyFields[i]);
        const QVariant v = r.value(mine->index());
        if (!v.isValid())
            return QVariant();
        on << SqlBuilder::quote(f->lookup().lookupKeyFields[i]) + QLatin1String(" = ?");
        binds << toStorage(mine->dataType(), v);
    }
    QSqlQuery q(m_db->connection());
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT %1 FROM %2 WHERE %3 LIMIT 1")
                  .arg(SqlBuilder::quote(f->lookup().resultField), SqlBuilder::quote(lt->storageName()), on.join(QLatin1String(" AND "))));
    for (const QVariant& v : binds)
        q.addBindValue(v);
    QVariant out;
    if (q.exec() && q.next()) {
        const QVariant v = q.value(0);
        if (!v.isNull() && !v.toString().isEmpty())
            out = v.toString();
    }
    q.finish();
    return out;
}

// Every lookup that uses the changed field as a key is recomputed in the buffer.
void Table::doFieldChanged(Field* field, Record& buffer)
{
    for (Field* f : m_fieldList)
        if (f->kind() == Field::Kind::Lookup && f->lookup().keyFields.contains(field->fieldName(), Qt::CaseInsensitive))
            buffer[f->index()] = lookup(f, buffer);
}

// The first attempt does not wait. After it the pauses grow 1, 2, 4, 8, 16, 25, 25 ms, each one
// cut to the time left. With a wait of zero, the lock is tried only once.
bool Table::lockRow(const QString& key)
{
    RecordLocks& locks = m_db->locks();
    if (locks.tryLockRecord(m_def.name, key))
        return true;
    // The locks never block: poll, briefly at first, until the wait runs out.
    QDeadlineTimer deadline(m_lockWait);
    int pause = 1;
    while (!deadline.hasExpired()) {
        QThread::msleep(ulong(std::clamp<qint64>(deadline.remainingTime(), 0, pause)));
        if (locks.tryLockRecord(m_def.name, key))
            return true;
        pause = std::min(pause * 2, 25);
    }
    return false;
}

void Table::doBeginEdit(Record& buffer)
{
    // The lock is named by the key as held in the window, which is the same key the reread looks
    // up.
    const Record current = m_rows[m_cur];
    const QString key = keyText(current);
    if (!lockRow(key))
        throw EngineError(ErrorCode::RecordLocked, QStringLiteral("Record locked by another user. Table: %1").arg(m_tableName));
    try {
        // Under the lock, read the row as stored: the edit starts from what others saved.
        const QVector<Record> fresh = fetch(keyCondition(current), false, 1);
        if (fresh.isEmpty())
            throw EngineError(ErrorCode::RecordNotFound, QStringLiteral("Record/Key deleted. Table: %1").arg(m_tableName));
        m_rows[m_cur] = fresh.first();
    } catch (...) {
        m_db->locks().unlockRecord(m_def.name, key);
        throw;
    }
    // m_original is what the UPDATE's WHERE compares against when the edit is posted.
    m_lockedKey = key;
    m_original = m_rows[m_cur];
    buffer = m_original;
}

void Table::doCancel(bool inserting)
{
    // An insert takes no record lock, so it has none to release.
    if (!inserting && !m_lockedKey.isEmpty()) {
        m_db->locks().unlockRecord(m_def.name, m_lockedKey);
        m_lockedKey.clear();
    }
    m_original.clear();
}

void Table::doPost(Record& buffer, bool inserting)
{
    if (!m_db || !m_db->connected())
        throw EngineError(ErrorCode::NotInitialized, QStringLiteral("Database is not open. Table: %1").arg(m_tableName));
    // The insert or update runs inside this write transaction.
    WriteTransaction t(*m_db);
    QSqlQuery q(m_db->connection());
    if (inserting) {
        QStringList cols, marks;
        for (const Column& c : m_columns) {
            if (c.hidden)
                continue;
            cols << SqlBuilder::quote(c.name);
            marks << QStringLiteral("?");
        }
        q.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(m_quotedTable, cols.join(QLatin1String(", ")), marks.join(QLatin1String(", "))));
        for (const Column& c : m_columns)
            if (!c.hidden)
                q.addBindValue(toStorage(c.type, buffer.value(c.field)));
        if (!q.exec())
            throw m_db->backend().translate(q.lastError(), QStringLiteral("Cannot insert into %1").arg(m_tableName));
        // Every key-less table has a hidden row-id slot beyond its fields. The new row id is
        // stored there, growing the buffer if it is shorter, so the row can be found again.
        const QVariant rowId = q.lastInsertId();
        q.finish();
        for (const Column& c : m_columns)
            if (c.hidden) {
                if (buffer.size() <= c.field)
                    buffer.resize(c.field + 1);
                buffer[c.field] = rowId;
            }
        t.commit(); // a commit that fails throws: the record stays in insert state
    } else {
        QStringList sets, where;
        QVariantList setBinds, whereBinds;
        for (const Column& c : m_columns) {
            const QVariant now = buffer.value(c.field), before = m_original.value(c.field);
            // A column goes into SET when its value or its validity changed, so null versus a
            // value counts as a change.
            if (now != before || now.isValid() != before.isValid()) {
                sets << SqlBuilder::quote(c.name) + QLatin1String(" = ?");
                setBinds << toStorage(c.type, now);
            }
            // The row must still be the one that was read, whatever happened to the lock.
            where << (c.hidden ? c.name : SqlBuilder::quote(c.name)) + QLatin1String(" IS ?");
            whereBinds << toStorage(c.type, before);
        }
        if (!sets.isEmpty()) {
            q.prepare(QStringLiteral("UPDATE %1 SET %2 WHERE %3").arg(m_quotedTable, sets.join(QLatin1String(", ")), where.join(QLatin1String(" AND "))));
            for (const QVariant& v : setBinds + whereBinds)
                q.addBindValue(v);
            if (!q.exec())
                throw m_db->backend().translate(q.lastError(), QStringLiteral("Cannot update %1").arg(m_tableName));
            const int affected = q.numRowsAffected();
            q.finish();
            // When no row matches, the row was changed or deleted after it was read.
            if (affected != 1)
                throw EngineError(ErrorCode::RecordChanged,
                    QStringLiteral("Couldn't perform the edit because another user changed the record. Table: %1").arg(m_tableName));
            t.commit();
        }
        // The lock is released even when nothing changed and no statement ran.
        if (!m_lockedKey.isEmpty()) {
            m_db->locks().unlockRecord(m_def.name, m_lockedKey);
            m_lockedKey.clear();
        }
        m_original.clear();
    }
    // Calc fields are computed first, since the copy becomes the row that positionAt seeks to.
    Record stored = buffer;
    computeCalcFields(stored);
    positionAt(stored, true);
}

void Table::doDelete()
{
    const Record current = m_rows[m_cur];
    const QString key = keyText(current);
    // Unlike an edit, a delete does not wait for a lock held by another user.
    if (!m_db->locks().tryLockRecord(m_def.name, key))
        throw EngineError(ErrorCode::RecordLocked, QStringLiteral("Record locked by another user. Table: %1").arg(m_tableName));
    // Unlock releases the record lock on every exit from doDelete, a thrown error included.
    struct Unlock {
        Database* db;
        QString table, key;
        ~Unlock()
        {
            if (db && db->connected())
                db->locks().unlockRecord(table, key);
        }
    } unlock { m_db, m_def.name, key };
    {
        WriteTransaction t(*m_db);
        const Condition c = keyCondition(current);
        QSqlQuery q(m_db->connection());
        q.prepare(QStringLiteral("DELETE FROM %1 WHERE %2").arg(m_quotedTable, c.sql));
        for (const QVariant& v : c.binds)
            q.addBindValue(v);
        if (!q.exec())
            throw m_db->backend().translate(q.lastError(), QStringLiteral("Cannot delete from %1").arg(m_tableName));
        q.finish();
        t.commit();
    }
    // The exclusive seek settles on the row after the deleted one. When there is none, the window
    // moves to the last rows.
    positionAt(current, false);
}

// Deletes every row of the master range and the filter, and returns how many were deleted. The
// progress callback runs every 4096 rows checked and once before the DELETE.
int Table::deleteAll(const std::function<void()>& progress)
{
    checkBrowseMode();
    const Condition where = baseCondition();
    const QString whereSql = where.isEmpty() ? QString() : QLatin1String(" WHERE ") + where.sql;
    QStringList keyColumns;
    for (int kc : m_keyColumns) {
        const Column& col = m_columns[kc];
        keyColumns << m_quotedTable + QLatin1Char('.') + (col.hidden ? col.name : SqlBuilder::quote(col.name));
    }
    int deleted = 0;
    {
        // The write transaction first: no other workstation can add a row to the range or
        // commit an edit of one until the deletion is committed or rolled back. Then every row
        // of the range is checked against the row locks other workstations hold (asked once,
        // not once per row: taking a lock per row costs the kernel a walk of every lock
        // already held). A workstation that starts editing a row after the check finds it
        // gone when it posts, as for any row another workstation deleted.
        WriteTransaction t(*m_db);
        const QSet<quint64> held = m_db->locks().recordSlotsHeldByOthers(m_def.name);
        if (!held.isEmpty()) {
            bool refused = false;
            int seen = 0;
            m_db->backend().select(QStringLiteral("SELECT %1 FROM %2%3").arg(keyColumns.join(QLatin1Char(',')), m_quotedTable, whereSql),
                where.binds, [&](const RowReader& row) {
                    if (refused)
                        return;
                    Record r(m_slots);
                    for (int i = 0; i < m_keyColumns.size(); ++i) {
                        const Column& col = m_columns[m_keyColumns[i]];
                        r[col.field] = row.value(i, col.type);
                    }
                    // One row that another user holds refuses the whole deletion; the remaining
                    // rows are then skipped.
                    refused = held.contains(RecordLocks::slotOf(keyText(r)));
                    if (progress && ++seen % 4096 == 0)
                        progress();
                });
            if (refused)
                throw EngineError(ErrorCode::RecordLocked, QStringLiteral("Record locked by another user. Table: %1").arg(m_tableName));
        }
        if (progress)
            progress();
        deleted = m_db->execute(QStringLiteral("DELETE FROM %1%2").arg(m_quotedTable, whereSql), where.binds);
        t.commit();
    }
    // Afterwards the table moves to the first remaining row, if any.
    first();
    return deleted;
}

void Table::flush()
{
    // Beyond the check that the table is open, flush does nothing.
    if (!active())
        throw notOpen(m_tableName);
    // Inside a caller's write transaction the change is made durable by that transaction's
    // commit, together with the rest of it (or not at all).
}

} // namespace qdb

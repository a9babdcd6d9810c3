/*
 * Keeps rows in a vector in insertion order, plus a vector of row positions sorted by the current
 * index, and walks that order through the Dataset navigation hooks. Field definitions become
 * fields once (ensureFields), and index definitions become SortKey lists when the table opens or
 * the index changes. sortRows rebuilds the whole order; doPost and doDelete keep it sorted by
 * moving single entries. compareFieldValues and locateMatches are also used by Query, so both
 * datasets compare, locate and look up values the same way.
 */
#include "MemTable.h"

#include "EngineError.h"

#include <algorithm>
#include <numeric>

namespace qdb {

namespace {
// An invalid QVariant and a typed null both count as null.
bool isNullValue(const QVariant& v) { return !v.isValid() || v.isNull(); }

bool isText(FieldType t) { return t == FieldType::String || t == FieldType::Memo; }

template <typename T>
int threeWay(const T& a, const T& b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

// Three-way text comparison, negative, zero or positive like QString::compare.
int compareText(const QVariant& a, const QVariant& b, Qt::CaseSensitivity cs)
{
    // Values are canonical QStrings almost always; avoid the copy of toString() for them.
    if (a.typeId() == QMetaType::QString && b.typeId() == QMetaType::QString)
        return QString::compare(*static_cast<const QString*>(a.constData()), *static_cast<const QString*>(b.constData()), cs);
    // Any other type is compared through its text form.
    return QString::compare(a.toString(), b.toString(), cs);
}
}

// Nulls sort before every value: (null, 5) gives -1, (5, null) 1 and (null, null) 0.
int compareFieldValues(const QVariant& a, const QVariant& b, FieldType type, Qt::CaseSensitivity cs)
{
    const bool an = isNullValue(a), bn = isNullValue(b);
    if (an || bn)
        return an == bn ? 0 : (an ? -1 : 1);
    switch (type) {
    case FieldType::String:
    case FieldType::Memo: return compareText(a, b, cs);
    case FieldType::Integer:
        // Two plain ints skip the conversion to double; mixed types such as a LongLong are
        // compared as doubles.
        if (a.typeId() == QMetaType::Int && b.typeId() == QMetaType::Int)
            return threeWay(*static_cast<const int*>(a.constData()), *static_cast<const int*>(b.constData()));
        return threeWay(a.toDouble(), b.toDouble());
    case FieldType::Float: return threeWay(a.toDouble(), b.toDouble());
    case FieldType::Date: return threeWay(a.toDate(), b.toDate());
    case FieldType::Boolean: return threeWay(a.toBool(), b.toBool());
    // Unknown types fall through to QVariant's own ordering below.
    case FieldType::Unknown: break;
    }
    const QPartialOrdering order = QVariant::compare(a, b);
    if (order == QPartialOrdering::Less)
        return -1;
    if (order == QPartialOrdering::Greater)
        return 1;
    if (order == QPartialOrdering::Equivalent)
        return 0;
    // Values QVariant cannot order, for example of different types, are compared as text.
    return compareText(a, b, cs);
}

bool locateMatches(const QVariant& stored, const QVariant& wanted, FieldType type, LocateOptions options)
{
    // Case matters unless CaseInsensitive is asked for; only text comparisons use it.
    const Qt::CaseSensitivity cs = options.testFlag(LocateOption::CaseInsensitive) ? Qt::CaseInsensitive : Qt::CaseSensitive;
    // A null matches only a null, and a null never matches a value.
    if (isNullValue(wanted) || isNullValue(stored))
        return isNullValue(wanted) && isNullValue(stored);
    // PartialKey applies only to text: a wanted "AB" matches a stored "ABC".
    if (isText(type) && options.testFlag(LocateOption::PartialKey))
        return stored.toString().startsWith(wanted.toString(), cs);
    return compareFieldValues(stored, wanted, type, cs) == 0;
}

MemTable::MemTable(QObject* parent)
    : Dataset(parent)
{
}

MemTable::~MemTable() = default;

void MemTable::checkInactive(const char* what) const
{
    // Every change to field definitions needs the table closed, since open rows are laid out by
    // field index.
    if (active())
        throw EngineError(ErrorCode::InvalidState, QStringLiteral("%1: Cannot %2 of an open table").arg(objectName(), QLatin1String(what)));
}

// ---- definitions ------------------------------------------------------------------------------

void MemTable::clearFieldDefs()
{
    checkInactive("change the fields");
    m_fieldDefs.clear();
    // Calculated and lookup fields stay; the data fields go with their definitions.
    std::vector<std::unique_ptr<Field>> kept;
    // Moves out the calculated and lookup fields, then renumbers them from 0 so each index stays
    // its position in m_fieldList.
    for (auto& f : m_fieldStore)
        if (f->kind() != Field::Kind::Data)
            kept.push_back(std::move(f));
    m_fieldStore.clear();
    m_fieldList.clear();
    for (auto& f : kept) {
        f->m_index = int(m_fieldList.size());
        m_fieldList.push_back(f.get());
        m_fieldStore.push_back(std::move(f));
    }
    // Rows were laid out for the old fields, so they go too.
    m_rows.clear();
    m_order.clear();
    m_built = false;
}

void MemTable::addFieldDef(const QString& name, FieldType type, int size)
{
    checkInactive("change the fields");
    // A blank name or an unknown type is rejected before anything is stored.
    if (name.trimmed().isEmpty() || type == FieldType::Unknown)
        throw EngineError(ErrorCode::InvalidParameter, QStringLiteral("%1: Invalid field definition '%2'").arg(objectName(), name));
    // Names are compared without case, so "Code" and "CODE" clash.
    for (const FieldDef& d : m_fieldDefs)
        if (d.name.compare(name, Qt::CaseInsensitive) == 0)
            throw EngineError(ErrorCode::InvalidParameter, QStringLiteral("Duplicate field name '%1'").arg(name));
    m_fieldDefs << FieldDef { name, type, size, false };
    // The fields are rebuilt from the definitions at the next ensureFields.
    m_built = false;
}

void MemTable::buildFields()
{
    // A data field may not share a name with a calculated or lookup field; this is checked before
    // anything is changed.
    for (Field* f : m_fieldList)
        if (f->kind() != Field::Kind::Data)
            for (const FieldDef& d : m_fieldDefs)
                if (d.name.compare(f->fieldName(), Qt::CaseInsensitive) == 0)
                    throw EngineError(ErrorCode::InvalidParameter, QStringLiteral("Duplicate field name '%1'").arg(d.name));
    // Data fields are created first and the kept calculated and lookup fields are appended after
    // them, each renumbered to its new position.
    std::vector<std::unique_ptr<Field>> others;
    for (auto& f : m_fieldStore)
        if (f->kind() != Field::Kind::Data)
            others.push_back(std::move(f));
    m_fieldStore.clear();
    m_fieldList.clear();
    for (const FieldDef& d : m_fieldDefs) {
        Field* f = createField(d.name, Field::Kind::Data, d.type, d.size);
        // Marked declared, so the fields stay across close and open.
        f->m_declared = true;
        f->m_required = d.required;
    }
    for (auto& f : others) {
        f->m_index = int(m_fieldList.size());
        m_fieldList.push_back(f.get());
        m_fieldStore.push_back(std::move(f));
    }
}

// Builds the fields only once per change of definitions, and drops the rows each time it does
// build them.
void MemTable::ensureFields()
{
    if (m_built)
        return;
    // Without definitions, fields declared through addField are used; with neither there is
    // nothing to hold, and an error is thrown.
    if (!m_fieldDefs.isEmpty())
        buildFields();
    else if (!hasDeclaredDataFields())
        throw EngineError(ErrorCode::InvalidState, QStringLiteral("%1: The table has no field definitions").arg(objectName()));
    m_rows.clear();
    m_order.clear();
    m_built = true;
}

void MemTable::createDataSet()
{
    close();
    // Forces a rebuild even when the definitions are unchanged, so the table always opens empty.
    m_built = false;
    ensureFields();
    open();
}

void MemTable::emptyDataSet()
{
    // A pending edit is cancelled first so that its buffer cannot be posted to a row that no
    // longer exists.
    if (active() && isEditing())
        cancel();
    m_rows.clear();
    m_order.clear();
    m_cur = -1;
    // Only an open table reports an empty position and tells its observers; a closed one just
    // loses its rows.
    if (active()) {
        setBof(true);
        setEof(true);
        notifyMoved();
    }
}

// ---- indexes ----------------------------------------------------------------------------------

void MemTable::addIndex(const QString& name, const QString& fields, bool caseInsensitive)
{
    addIndex(name, fields, caseInsensitive, QString());
}

void MemTable::addIndex(const QString& name, const QString& fields, bool caseInsensitive, const QString& exactFields)
{
    // Fields are written as a ';' list, for example "PRJCOD;TEMDAT".
    const QStringList list = splitFieldList(fields);
    if (name.trimmed().isEmpty() || list.isEmpty())
        throw EngineError(ErrorCode::InvalidParameter, QStringLiteral("%1: An index needs a name and fields").arg(objectName()));
    for (const IndexDef& d : m_indexDefs)
        if (d.name.compare(name, Qt::CaseInsensitive) == 0)
            throw EngineError(ErrorCode::InvalidParameter, QStringLiteral("%1: Duplicate index name '%2'").arg(objectName(), name));
    m_indexDefs << IndexDef { name, list, caseInsensitive, false };
    // Stored under the lower-case index name, which is the same key resolveIndex reads.
    m_exactFields.insert(name.toLower(), splitFieldList(exactFields));
}

void MemTable::deleteIndex(const QString& name)
{
    for (int i = 0; i < m_indexDefs.size(); ++i) {
        if (m_indexDefs[i].name.compare(name, Qt::CaseInsensitive) != 0)
            continue;
        // Deleting the current index first switches to insertion order, so m_keys never refers to
        // a removed definition.
        if (m_indexName.compare(name, Qt::CaseInsensitive) == 0)
            setIndexName(QString());
        m_indexDefs.removeAt(i);
        return;
    }
    // Reached only when no definition has the name.
    throw EngineError(ErrorCode::NoSuchObject, QStringLiteral("%1: Index '%2' not found").arg(objectName(), name));
}

void MemTable::clearIndexDefs()
{
    // Goes back to insertion order before the definitions disappear.
    if (!m_indexName.isEmpty())
        setIndexName(QString());
    m_indexDefs.clear();
}

QStringList MemTable::indexFields() const
{
    // An empty name means insertion order and so has no fields.
    for (const IndexDef& d : m_indexDefs)
        if (!m_indexName.isEmpty() && d.name.compare(m_indexName, Qt::CaseInsensitive) == 0)
            return d.fields;
    return {};
}

QList<MemTable::SortKey> MemTable::resolveIndex(const QString& name) const
{
    QList<SortKey> keys;
    // The empty name gives no keys, so rows stay in insertion order.
    if (name.isEmpty())
        return keys;
    for (const IndexDef& d : m_indexDefs) {
        if (d.name.compare(name, Qt::CaseInsensitive) != 0)
            continue;
        for (const QString& fieldName : d.fields) {
            const Field* f = fieldByName(fieldName);
            // With caseInsensitive and exactFields "PRJCOD", an index on "PRJCOD;TEMDAT" compares
            // PRJCOD case-sensitively and TEMDAT without case.
            const bool exact = !d.caseInsensitive || m_exactFields.value(d.name.toLower()).contains(fieldName, Qt::CaseInsensitive);
            keys << SortKey { f->index(), f->dataType(), exact ? Qt::CaseSensitive : Qt::CaseInsensitive };
        }
        return keys;
    }
    throw EngineError(ErrorCode::NoSuchObject, QStringLiteral("%1: Index '%2' not found").arg(objectName(), name));
}

void MemTable::setIndexName(const QString& name)
{
    // While closed, the name is only checked and stored; doOpen resolves it and sorts.
    if (!active()) {
        if (!name.isEmpty() && std::none_of(m_indexDefs.begin(), m_indexDefs.end(),
                [&](const IndexDef& d) { return d.name.compare(name, Qt::CaseInsensitive) == 0; }))
            throw EngineError(ErrorCode::NoSuchObject, QStringLiteral("%1: Index '%2' not found").arg(objectName(), name));
        m_indexName = name;
        m_orderDirty = true;
        return;
    }
    // While open, the index can only change in browse mode.
    checkBrowseMode();
    // Resolved before any state changes, so an unknown name throws and leaves the old order in
    // place.
    const QList<SortKey> keys = resolveIndex(name);
    // Remembers the row itself, not its position, because every position changes in the new order.
    const int row = hasCurrent() ? m_order[size_t(m_cur)] : -1;
    m_indexName = name;
    m_keys = keys;
    sortRows();
    // The current record stays current in the new order.
    m_cur = row < 0 ? (m_order.empty() ? -1 : 0) : int(std::find(m_order.begin(), m_order.end(), row) - m_order.begin());
    setBof(false);
    setEof(!hasCurrent());
    orderChanged();
    notifyMoved();
}

// ---- ordering ---------------------------------------------------------------------------------

int MemTable::compareKeys(const Record& a, const Record& b) const
{
    // Keys are compared in index order; the first one that differs decides.
    for (const SortKey& k : m_keys) {
        const int c = compareFieldValues(a.at(k.field), b.at(k.field), k.type, k.cs);
        if (c != 0)
            return c;
    }
    return 0;
}

bool MemTable::rowLess(int a, int b) const
{
    const int c = compareKeys(m_rows[size_t(a)], m_rows[size_t(b)]);
    // Equal keys fall back to row position, so the order is strict and total: rows 2 and 7 with
    // equal keys always sort as 2 then 7, and binary searches find one place.
    return c != 0 ? c < 0 : a < b;
}

void MemTable::sortRows()
{
    m_order.resize(m_rows.size());
    // Starts from insertion order, which is also the result when the index has no keys.
    std::iota(m_order.begin(), m_order.end(), 0);
    if (!m_keys.isEmpty()) {
        quint32 compared = 0;
        std::sort(m_order.begin(), m_order.end(), [this, &compared](int a, int b) {
            // Calls the busy handler once every 65536 comparisons.
            if (m_busy && (++compared & 0xFFFF) == 0)
                m_busy();
            return rowLess(a, b);
        });
    }
    m_orderDirty = false;
}

// Compares only as many keys as the given values, so a two-field index can be searched on its
// first field alone. The caller must give no more values than the index has keys.
int MemTable::lowerBoundKey(const QVariantList& key) const
{
    // The predicate holds for rows whose key is below the wanted one, which all come first in the
    // sorted order.
    const auto it = std::partition_point(m_order.begin(), m_order.end(), [&](int row) {
        const Record& r = m_rows[size_t(row)];
        for (int i = 0; i < key.size(); ++i) {
            const SortKey& k = m_keys[i];
            const int c = compareFieldValues(r.at(k.field), key[i], k.type, k.cs);
            if (c != 0)
                return c < 0;
        }
        // A row equal on every given key is not below it, so the search stops at the first such
        // row.
        return false;
    });
    return int(it - m_order.begin());
}

// Each value is converted to its field's type; a value a field cannot hold throws EngineError.
QVariantList MemTable::convertKey(const QList<Field*>& fields, const QVariantList& values) const
{
    QVariantList out;
    for (int i = 0; i < fields.size(); ++i)
        out << fields[i]->convert(values[i]);
    return out;
}

bool MemTable::findKey(const QVariantList& values)
{
    checkBrowseMode();
    if (m_keys.isEmpty())
        throw EngineError(ErrorCode::InvalidState, QStringLiteral("%1: findKey needs an index").arg(objectName()));
    // Needs one to m_keys.size() values; an empty list is rejected too.
    if (values.isEmpty() || values.size() > m_keys.size())
        throw EngineError(ErrorCode::InvalidParameter, QStringLiteral("%1: Too many key values for the index").arg(objectName()));
    QList<Field*> fields;
    for (int i = 0; i < values.size(); ++i)
        fields << m_fieldList[size_t(m_keys[i].field)];
    // Converted first so the binary search compares values of the same type as the stored ones.
    const QVariantList key = convertKey(fields, values);
    const int pos = lowerBoundKey(key);
    if (pos >= int(m_order.size()))
        return false;
    // The row at the lower bound is the only candidate; it matches only if every given key is
    // equal to it.
    const Record& r = m_rows[size_t(m_order[size_t(pos)])];
    for (int i = 0; i < key.size(); ++i)
        if (compareFieldValues(r.at(m_keys[i].field), key[i], m_keys[i].type, m_keys[i].cs) != 0)
            return false;
    // Lands on the first row of a run of equal keys, because the lower bound finds the earliest
    // one.
    m_cur = pos;
    setBof(false);
    setEof(false);
    afterMove();
    return true;
}

QVariant MemTable::lookupValue(const QString& keyFields, const QVariantList& values, const QString& resultField)
{
    checkActive();
    QList<Field*> fields;
    for (const QString& name : splitFieldList(keyFields))
        fields << fieldByName(name);
    // Needs exactly one value per key field.
    if (fields.isEmpty() || fields.size() != values.size())
        throw EngineError(ErrorCode::InvalidParameter, QStringLiteral("Lookup needs one value per field"));
    const int result = fieldByName(resultField)->index();
    const QVariantList key = convertKey(fields, values);

    // Keys leading the current index: a binary search, compared as the index compares.
    bool leading = fields.size() <= m_keys.size();
    // The binary search is used only when the key fields are, in this order, the first fields of
    // the current index.
    for (int i = 0; leading && i < fields.size(); ++i)
        leading = fields[i]->index() == m_keys[i].field;
    // This path compares with the index's own case sensitivity.
    if (leading) {
        const int pos = lowerBoundKey(key);
        if (pos >= int(m_order.size()))
            return QVariant();
        const Record& r = m_rows[size_t(m_order[size_t(pos)])];
        for (int i = 0; i < key.size(); ++i)
            if (compareFieldValues(r.at(m_keys[i].field), key[i], m_keys[i].type, m_keys[i].cs) != 0)
                return QVariant();
        return r.at(result);
    }
    // Any other key is a linear scan in index order. Empty options compare case-sensitively with
    // whole values, and the first matching row wins.
    for (int row : m_order) {
        const Record& r = m_rows[size_t(row)];
        bool match = true;
        for (int i = 0; match && i < fields.size(); ++i)
            match = locateMatches(r.at(fields[i]->index()), key[i], fields[i]->dataType(), {});
        if (match)
            return r.at(result);
    }
    return QVariant();
}

// ---- navigation -------------------------------------------------------------------------------

void MemTable::doOpen()
{
    // Rows survive a close, so they are sorted again only when the index changed while closed or
    // the row count no longer matches the order.
    ensureFields();
    m_keys = resolveIndex(m_indexName);
    if (m_orderDirty || m_order.size() != m_rows.size())
        sortRows();
    m_cur = m_order.empty() ? -1 : 0;
}

void MemTable::doClose() { m_cur = -1; }

// An empty table leaves no current position (-1).
void MemTable::doFirst() { m_cur = m_order.empty() ? -1 : 0; }

// An empty table gives -1 here too.
void MemTable::doLast() { m_cur = int(m_order.size()) - 1; }

bool MemTable::doNext()
{
    if (m_cur + 1 >= int(m_order.size()))
        return false;
    ++m_cur;
    return true;
}

bool MemTable::doPrior()
{
    if (m_cur <= 0)
        return false;
    --m_cur;
    return true;
}

// Holds for each position in [0, row count); -1 or a position past the end means no record.
bool MemTable::hasCurrent() const { return m_cur >= 0 && m_cur < int(m_order.size()); }

const Record& MemTable::currentRecord() const
{
    // A shared empty record is returned when there is no current row.
    static const Record none;
    return hasCurrent() ? m_rows[size_t(m_order[size_t(m_cur)])] : none;
}

void MemTable::doRefresh()
{
    // Pulls the position back onto the last row when rows are gone; with no rows it becomes -1.
    if (m_cur >= int(m_order.size()))
        m_cur = int(m_order.size()) - 1;
}

// Counts every row, whatever the current index.
int MemTable::recordCount() { return int(m_rows.size()); }

int MemTable::recNo()
{
    // Reports 0 while inserting, when closed, or when there is no current row; otherwise the
    // 1-based position in index order.
    if (!active() || state() == State::Insert || !hasCurrent())
        return 0;
    return m_cur + 1;
}

void MemTable::setRecNo(int recNo)
{
    checkBrowseMode();
    // An empty table keeps its position.
    if (m_order.empty())
        return;
    // Clamped to the valid range: with 5 rows, 0 goes to the first record and 9 to the last.
    m_cur = std::clamp(recNo, 1, int(m_order.size())) - 1;
    setBof(false);
    setEof(false);
    afterMove();
}

bool MemTable::doLocate(const QList<Field*>& fields, const QVariantList& values, LocateOptions options)
{
    QVariantList wanted;
    try {
        // A value the field's type cannot take matches no row, so conversion errors end the search
        // here.
        wanted = convertKey(fields, values);
    } catch (const EngineError&) {
        return false; // a value the field cannot hold matches no record
    }
    // Scans in index order and stops at the first match.
    for (int pos = 0; pos < int(m_order.size()); ++pos) {
        const Record& r = m_rows[size_t(m_order[size_t(pos)])];
        bool match = true;
        for (int i = 0; match && i < fields.size(); ++i)
            match = locateMatches(r.at(fields[i]->index()), wanted[i], fields[i]->dataType(), options);
        if (match) {
            m_cur = pos;
            return true;
        }
    }
    return false;
}

// ---- editing ----------------------------------------------------------------------------------

void MemTable::doFieldChanged(Field* field, Record& buffer)
{
    // Only lookup fields with a target dataset and whose key fields include the changed field are
    // recomputed.
    for (Field* f : m_fieldList) {
        if (f->kind() != Field::Kind::Lookup || !f->lookup().dataset
            || !f->lookup().keyFields.contains(field->fieldName(), Qt::CaseInsensitive))
            continue;
        QVariantList key;
        bool complete = true;
        for (const QString& k : f->lookup().keyFields) {
            key << buffer.value(fieldByName(k)->index());
            // The key is complete only when every key field has a valid value; otherwise the
            // lookup field becomes null.
            complete = complete && key.last().isValid();
        }
        // The other dataset does the lookup on its own field names, given as one ';' list.
        buffer[f->index()] = complete
            ? f->lookup().dataset->lookupValue(f->lookup().lookupKeyFields.join(QLatin1Char(';')), key, f->lookup().resultField)
            : QVariant();
    }
}

void MemTable::doPost(Record& buffer, bool inserting)
{
    // Works on a copy padded to the current field count; the buffer itself is not changed.
    Record row = buffer;
    row.resize(int(m_fieldList.size()));
    // Required fields are checked before anything is stored, so a failed post leaves the rows and
    // the order as they were.
    for (Field* f : m_fieldList)
        if (f->required() && isNullValue(row.at(f->index())))
            throw EngineError(ErrorCode::RequiredMissing, QStringLiteral("Field value required. Field: %1").arg(f->fieldName()));
    auto less = [this](int a, int b) { return rowLess(a, b); };
    if (inserting) {
        m_rows.push_back(std::move(row));
        const int idx = int(m_rows.size()) - 1;
        // The new row has the highest position, so among equal keys it goes after the existing
        // ones; the current position follows it.
        const auto it = std::lower_bound(m_order.begin(), m_order.end(), idx, less);
        m_cur = int(it - m_order.begin());
        m_order.insert(it, idx);
        return;
    }
    const int idx = m_order[size_t(m_cur)];
    m_rows[size_t(idx)] = std::move(row);
    // An edited row whose neighbours still sort before and after it keeps its place, and the order
    // is not touched.
    const bool inPlace = (m_cur == 0 || rowLess(m_order[size_t(m_cur) - 1], idx))
        && (m_cur + 1 == int(m_order.size()) || rowLess(idx, m_order[size_t(m_cur) + 1]));
    if (inPlace)
        return;
    // Otherwise its entry is taken out and put back at its sorted place, and the current position
    // follows the row.
    m_order.erase(m_order.begin() + m_cur);
    const auto it = std::lower_bound(m_order.begin(), m_order.end(), idx, less);
    m_cur = int(it - m_order.begin());
    m_order.insert(it, idx);
}

void MemTable::doDelete()
{
    const int idx = m_order[size_t(m_cur)];
    // Erasing from the middle of m_rows moves every later row down by one.
    m_rows.erase(m_rows.begin() + idx);
    m_order.erase(m_order.begin() + m_cur);
    // Entries above the deleted row are lowered to match: deleting row 3 turns entries 4 and 5
    // into 3 and 4.
    for (int& row : m_order)
        if (row > idx)
            --row;
    // After deleting the last row in the order, the position moves back to the new last row, or to
    // -1 when none are left.
    if (m_cur >= int(m_order.size()))
        m_cur = int(m_order.size()) - 1;
}

} // namespace qdb

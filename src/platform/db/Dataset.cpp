/*
 * Keeps a dataset's fields, its bof/eof flags and its edit buffer, and leaves reading and writing
 * rows to a subclass's do… methods. Every move first posts any pending edit. edit() and append()
 * fill m_buffer, post() hands it to doPost, and cancel() drops it. Field values are read from the
 * record being calculated, else from the edit buffer, else from the current row. Change notices
 * are held back while the disable count is above zero and sent as one dataChanged(nullptr) when it
 * returns to zero.
 */
#include "Dataset.h"

#include "EngineError.h"

namespace qdb {

namespace {
EngineError stateError(const QString& what)
{
    return EngineError(ErrorCode::InvalidState, what);
}
}

Dataset::Dataset(QObject* parent)
    : QObject(parent)
{
}

Dataset::~Dataset() = default;

// Names are unique without regard to case, so "Name" and "NAME" clash. m_fieldStore owns each
// field and m_fieldList keeps the order; a new field's index is its position in that order.
Field* Dataset::createField(const QString& name, Field::Kind kind, FieldType type, int size)
{
    if (findField(name))
        throw EngineError(ErrorCode::InvalidParameter, QStringLiteral("Duplicate field name '%1'").arg(name));
    auto field = std::make_unique<Field>(this, int(m_fieldList.size()), name, kind, type, size);
    Field* raw = field.get();
    m_fieldStore.push_back(std::move(field));
    m_fieldList.push_back(raw);
    return raw;
}

Field* Dataset::addField(const QString& name, FieldType type, int size)
{
    if (active())
        throw stateError(QStringLiteral("Cannot add a field to an open dataset"));
    Field* f = createField(name, Field::Kind::Data, type, size);
    f->m_declared = true;
    return f;
}

Field* Dataset::addLookupField(const QString& name, int size, const QString& keyFields, Dataset* lookupDataset,
    const QString& lookupKeyFields, const QString& resultField)
{
    if (active())
        throw stateError(QStringLiteral("Cannot add a field to an open dataset"));
    Field* f = createField(name, Field::Kind::Lookup, FieldType::String, size);
    f->m_declared = true;
    f->m_lookup = Field::Lookup { splitFieldList(keyFields), lookupDataset, splitFieldList(lookupKeyFields), resultField };
    return f;
}

Field* Dataset::addCalcField(const QString& name, FieldType type, int size)
{
    if (active())
        throw stateError(QStringLiteral("Cannot add a field to an open dataset"));
    Field* f = createField(name, Field::Kind::Calculated, type, size);
    f->m_declared = true;
    return f;
}

void Dataset::removeDynamicFields()
{
    // Only the trailing run of undeclared fields is removed, starting from the back. Both lists
    // are popped together because createField pushes to both.
    while (!m_fieldList.empty() && !m_fieldList.back()->m_declared) {
        m_fieldList.pop_back();
        m_fieldStore.pop_back();
    }
}

bool Dataset::hasDeclaredDataFields() const
{
    // True as soon as any field of kind Data is listed, whether it was declared or not.
    for (Field* f : m_fieldList)
        if (f->kind() == Field::Kind::Data)
            return true;
    return false;
}

Field* Dataset::findField(const QString& name) const
{
    for (Field* f : m_fieldList)
        if (f->fieldName().compare(name, Qt::CaseInsensitive) == 0)
            return f;
    return nullptr;
}

Field* Dataset::fieldByName(const QString& name) const
{
    Field* f = findField(name);
    if (!f)
        throw EngineError(ErrorCode::NoSuchObject, QStringLiteral("%1: Field '%2' not found").arg(objectName(), name));
    return f;
}

void Dataset::checkActive() const
{
    if (!active())
        throw stateError(QStringLiteral("%1: Cannot perform this operation on a closed dataset").arg(objectName()));
}

void Dataset::setState(State state)
{
    if (m_state == state)
        return;
    m_state = state;
    emit stateChanged();
}

void Dataset::open()
{
    if (active())
        return;
    doOpen();
    // The state is set directly and stateChanged is emitted once. An empty dataset opens with both
    // bof and eof set.
    m_state = State::Browse;
    m_bof = true;
    m_eof = !hasCurrent();
    emit stateChanged();
    emit opened();
    notifyMoved();
}

void Dataset::close()
{
    if (!active())
        return;
    // A pending edit is discarded here, not posted.
    if (isEditing())
        cancel();
    doClose();
    m_buffer.clear();
    removeDynamicFields();
    m_bof = m_eof = true;
    setState(State::Inactive);
    emit closed();
    notifyMoved();
}

bool Dataset::isEmpty() const { return !active() || !hasCurrent(); }

void Dataset::checkBrowseMode()
{
    // If doPost refuses, the exception leaves the dataset on the same record, still editing, and
    // the move does not happen.
    checkActive();
    if (isEditing())
        post();
}

void Dataset::afterMove()
{
    if (m_afterScroll)
        m_afterScroll(*this);
    notifyMoved();
}

void Dataset::first()
{
    checkBrowseMode();
    doFirst();
    m_bof = true;
    m_eof = !hasCurrent();
    afterMove();
}

void Dataset::last()
{
    checkBrowseMode();
    doLast();
    m_eof = true;
    m_bof = !hasCurrent();
    afterMove();
}

void Dataset::next()
{
    checkBrowseMode();
    if (doNext()) {
        m_bof = m_eof = false;
        afterMove();
    } else {
        // Running off the end only sets eof. No scroll handler runs and no notice is sent, because
        // the row did not change.
        m_eof = true;
    }
}

void Dataset::prior()
{
    checkBrowseMode();
    if (doPrior()) {
        m_bof = m_eof = false;
        afterMove();
    } else {
        m_bof = true;
    }
}

int Dataset::moveBy(int distance)
{
    // Counts only steps that landed on a row. With three rows and the first one current, moveBy(5)
    // stops after a failed third next() and returns 2.
    int moved = 0;
    while (distance > 0 && !eof()) {
        next();
        if (!eof())
            ++moved;
        --distance;
    }
    while (distance < 0 && !bof()) {
        prior();
        if (!bof())
            --moved;
        ++distance;
    }
    return moved;
}

void Dataset::append()
{
    checkBrowseMode();
    m_buffer = blankRecord();
    doInitRecord(m_buffer);
    setState(State::Insert);
    // A throwing onNewRecord or calculation handler undoes the insert: the subclass cancels, the
    // buffer is cleared and the state returns to Browse before the exception continues.
    try {
        if (m_onNewRecord)
            m_onNewRecord(*this);
        computeCalcFields(m_buffer);
    } catch (...) {
        doCancel(true);
        m_buffer.clear();
        setState(State::Browse);
        throw;
    }
    notifyMoved();
}

void Dataset::edit()
{
    checkActive();
    if (isEditing())
        return;
    if (!hasCurrent()) {
        append();
        return;
    }
    const QString identity = recordIdentity();
    if (m_beforeEdit)
        m_beforeEdit(*this);
    // The handler may have read the rows again: when the record asked for is gone, the one that
    // took its place is not edited in its stead.
    if (!hasCurrent() || recordIdentity() != identity)
        throw EngineError(ErrorCode::RecordNotFound, QStringLiteral("Record/Key deleted."));
    doBeginEdit(m_buffer);
    setState(State::Edit);
    notifyMoved();
}

void Dataset::post()
{
    checkActive();
    if (!isEditing())
        return;
    // beforePost can refuse by throwing, which leaves the record in its edit or insert state.
    if (m_beforePost)
        m_beforePost(*this);
    const bool inserting = m_state == State::Insert;
    doPost(m_buffer, inserting); // a refusal throws and leaves the record in its edit or insert state
    m_buffer.clear();
    setState(State::Browse);
    m_bof = m_eof = false;
    notifyMoved();
    if (m_afterPost)
        m_afterPost(*this);
}

void Dataset::cancel()
{
    if (!isEditing())
        return;
    const bool inserting = m_state == State::Insert;
    doCancel(inserting);
    m_buffer.clear();
    setState(State::Browse);
    // Cancelling an insert may leave no row, so eof is worked out again; bof is left as it was.
    m_eof = !hasCurrent();
    notifyMoved();
}

void Dataset::remove()
{
    checkActive();
    // A record being inserted is only discarded. An edited record has its changes dropped and is
    // then deleted.
    if (m_state == State::Insert) {
        cancel();
        return;
    }
    if (m_state == State::Edit)
        cancel();
    if (!hasCurrent())
        throw stateError(QStringLiteral("Cannot perform this operation on an empty dataset"));
    if (m_beforeDelete)
        m_beforeDelete(*this);
    doDelete();
    m_bof = false;
    m_eof = !hasCurrent();
    notifyMoved();
    if (m_afterDelete)
        m_afterDelete(*this);
}

void Dataset::refresh()
{
    checkActive();
    if (isEditing())
        throw stateError(QStringLiteral("%1: Cannot refresh while a record is being edited").arg(objectName()));
    doRefresh();
    m_bof = false;
    m_eof = !hasCurrent();
    notifyMoved();
}

bool Dataset::locate(const QString& fields, const QVariantList& values, LocateOptions options)
{
    checkBrowseMode();
    QList<Field*> list;
    for (const QString& name : splitFieldList(fields))
        list << fieldByName(name);
    // Each named field must exist, because fieldByName throws otherwise, and there must be exactly
    // one value per field. A miss returns false and leaves the position and flags untouched.
    if (list.isEmpty() || list.size() != values.size())
        throw EngineError(ErrorCode::InvalidParameter, QStringLiteral("Locate needs one value per field"));
    if (!doLocate(list, values, options))
        return false;
    m_bof = m_eof = false;
    afterMove();
    return true;
}

QVariant Dataset::lookupValue(const QString&, const QVariantList&, const QString&)
{
    throw EngineError(ErrorCode::NotSupported, QStringLiteral("%1: lookup not supported").arg(objectName()));
}

void Dataset::enableControls()
{
    // Counts nest: after two disables, the first enable does nothing and the second sends one
    // dataChanged(nullptr), and only if something moved or changed meanwhile.
    if (m_disableCount > 0 && --m_disableCount == 0 && m_movedWhileDisabled) {
        m_movedWhileDisabled = false;
        emit dataChanged(nullptr);
    }
}

void Dataset::enableControlsUnmoved()
{
    // Works like enableControls but forgets any held notice instead of sending it.
    if (m_disableCount > 0 && --m_disableCount == 0)
        m_movedWhileDisabled = false;
}

void Dataset::notifyMoved()
{
    if (m_disableCount > 0) {
        m_movedWhileDisabled = true;
        return;
    }
    emit dataChanged(nullptr);
}

void Dataset::notifyFieldChanged(Field* field)
{
    if (m_disableCount > 0) {
        m_movedWhileDisabled = true;
        return;
    }
    emit dataChanged(field);
}

const QVariant& Dataset::fieldValueRef(int index) const
{
    static const QVariant none;
    const Record* r = nullptr;
    // The record being calculated comes first, so calculation handlers read its values. An index
    // out of range, or no record at all, gives a shared empty value.
    if (m_calcRecord)
        r = m_calcRecord;
    else if (isEditing())
        r = &m_buffer;
    else if (active() && hasCurrent())
        r = &currentRecord();
    return r && index >= 0 && index < r->size() ? r->at(index) : none;
}

void Dataset::setFieldValue(int index, const QVariant& value)
{
    Field* field = m_fieldList.at(size_t(index));
    // During calculation only non-Data fields can be written. They go straight into that record,
    // with no notice.
    if (m_calcRecord) {
        if (field->kind() == Field::Kind::Data)
            throw stateError(QStringLiteral("Field '%1' cannot be modified while computing fields").arg(field->fieldName()));
        (*m_calcRecord)[index] = value;
        return;
    }
    if (!isEditing())
        throw stateError(QStringLiteral("%1: Dataset not in edit or insert mode").arg(objectName()));
    if (field->kind() != Field::Kind::Data)
        throw stateError(QStringLiteral("Field '%1' cannot be modified").arg(field->fieldName()));
    // The buffer is grown to the field count, so fields added after it was made can still be set.
    if (m_buffer.size() < int(m_fieldList.size()))
        m_buffer.resize(int(m_fieldList.size()));
    // The write is skipped only when the values are equal and equally valid, so writing over an
    // unset value still counts as a change.
    if (m_buffer[index] == value && m_buffer[index].isValid() == value.isValid())
        return;
    m_buffer[index] = value;
    doFieldChanged(field, m_buffer);
    computeCalcFields(m_buffer);
    notifyFieldChanged(field);
}

void Dataset::computeCalcFields(Record& record)
{
    if (!m_onCalcFields)
        return;
    // Calculated fields are cleared first, so one the handler leaves unset reads as empty rather
    // than stale.
    for (Field* f : m_fieldList)
        if (f->kind() == Field::Kind::Calculated && f->index() < record.size())
            record[f->index()] = QVariant();
    // The previous record is restored even when the handler throws, so a nested calculation
    // returns to the outer record.
    Record* previous = m_calcRecord;
    m_calcRecord = &record;
    try {
        m_onCalcFields(*this);
    } catch (...) {
        m_calcRecord = previous;
        throw;
    }
    m_calcRecord = previous;
}

} // namespace qdb

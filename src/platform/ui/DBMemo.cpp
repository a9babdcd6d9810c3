/*
 * Binds a plain-text edit to one field of its data source's current record through a FieldLink,
 * which calls refresh on record and state changes; typing is written back when the box loses the
 * focus or updateRecord is called.
 */
#include "DBMemo.h"

#include "FieldLink_p.h"

#include "Field.h"

#include <QFocusEvent>

namespace qui
{

DBMemo::DBMemo(QWidget* parent)
    : QPlainTextEdit(parent)
    , m_link(new FieldLink(this, [this]() { refresh(); }))
{
}

DBMemo::~DBMemo() = default;

void DBMemo::setDataSource(qdb::DataSource* source)
{
    m_link->setDataSource(source);
}
qdb::DataSource* DBMemo::dataSource() const
{
    return m_link->dataSource();
}
void DBMemo::setDataField(const QString& name)
{
    m_link->setFieldName(name);
}
QString DBMemo::dataField() const
{
    return m_link->fieldName();
}
qdb::Field* DBMemo::field() const
{
    return m_link->field();
}

void DBMemo::refresh()
{
    const qdb::Field* f = field();
    const QString text = f ? f->asString() : QString();
    if (text != toPlainText())
        setPlainText(text); // only when different: it resets the scroll position and undo
    // Taken back from the box, so the pending check compares the typing against exactly what is
    // shown.
    m_shown = toPlainText();
}

bool DBMemo::updateRecord()
{
    if (isReadOnly() || !isPending() || !m_link->canModify())
        return true;
    const QString typed = toPlainText();
    // KeepTyped leaves a refused text in the box to be corrected.
    return m_link->write([&typed](qdb::Field& f) { f.setAsString(typed); }, FieldLink::OnRefusal::KeepTyped);
}

void DBMemo::focusOutEvent(QFocusEvent* event)
{
    if (event->reason() != Qt::PopupFocusReason && event->reason() != Qt::ActiveWindowFocusReason)
        updateRecord();
    QPlainTextEdit::focusOutEvent(event);
}

} // namespace qui

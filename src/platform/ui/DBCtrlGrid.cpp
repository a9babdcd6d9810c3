/*
 * Shows one panel per record of a data source's dataset in a vertically scrolling area. Grid rows
 * are 0-based and map to the dataset's 1-based record numbers. Panels (picture, text and field
 * values) are cached per row and rendered lazily in paintEvent, by moving the dataset's cursor
 * under a DatasetExcursion. sync() follows the source's signals and rebuilds the rows when the
 * count, order or current record no longer matches. m_reading makes the grid ignore signals caused
 * by its own cursor moves. Clicks and keys move the dataset, never m_current directly; the current
 * row follows through the signals.
 */
#include "DBCtrlGrid.h"

#include "DBCtrlGridAccessible.h"
#include "DatasetExcursion_p.h"
#include "ErrorReporter.h"

#include "DataSource.h"
#include "Dataset.h"
#include "Field.h"

#include <QAccessible>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>

namespace qui
{

DBCtrlGrid::DBCtrlGrid(QWidget* parent)
    : QAbstractScrollArea(parent)
{
    DBCtrlGridAccessible::install();
    setFocusPolicy(Qt::StrongFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    viewport()->setBackgroundRole(QPalette::Window);
    // One scroll step is one panel, so the scroll bar's value is the top row.
    verticalScrollBar()->setSingleStep(1);
}

DBCtrlGrid::~DBCtrlGrid() = default;

qdb::Dataset* DBCtrlGrid::dataset() const
{
    return m_source ? m_source->dataSet() : nullptr;
}

// The old connections are dropped before new ones are made, so only the current source's signals
// arrive. reload() marks the rows stale, which forces a rebuild even when the count matches; with
// a null source, sync() clears the rows.
void DBCtrlGrid::setDataSource(qdb::DataSource* source)
{
    if (m_source == source)
        return;
    disconnect(m_dataConnection);
    disconnect(m_stateConnection);
    m_source = source;
    if (source) {
        m_dataConnection = connect(source, &qdb::DataSource::dataChange, this, &DBCtrlGrid::dataChange);
        m_stateConnection = connect(source, &qdb::DataSource::stateChange, this, &DBCtrlGrid::sync);
    }
    reload();
}

void DBCtrlGrid::setRowCount(int panels)
{
    // A value of 0 or less becomes 1. Clearing the fixed height lets the panel height follow from
    // the row count again.
    m_rowCount = std::max(1, panels);
    m_fixedHeight = 0;
    outdatePanels();
    updateScrollBar();
    ensureVisible(m_current);
    viewport()->update();
}

int DBCtrlGrid::viewHeight() const
{
    // Not the viewport's own height: it is laid out only when the grid is first shown, and
    // windows set the row count from their size before that.
    return maximumViewportSize().height();
}

int DBCtrlGrid::rowCount() const
{
    // A fixed height wins: a 300-pixel view with 70-pixel panels holds 4 rows, and a panel taller
    // than the view still counts as 1 row.
    if (m_fixedHeight > 0)
        return std::max(1, viewHeight() / m_fixedHeight);
    return m_rowCount;
}

void DBCtrlGrid::setPanelHeight(int height)
{
    m_fixedHeight = std::max(1, height);
    outdatePanels();
    updateScrollBar();
    ensureVisible(m_current);
    viewport()->update();
}

int DBCtrlGrid::panelHeight() const
{
    if (m_fixedHeight > 0)
        return m_fixedHeight;
    // A 300-pixel view with 4 rows gives 75-pixel panels, with a minimum of 1 pixel.
    return std::max(1, viewHeight() / m_rowCount);
}

// Cached pictures came from the old painter, so every panel is dropped.
void DBCtrlGrid::setPaintPanel(PaintPanel paint)
{
    m_paint = std::move(paint);
    forgetPanels();
    viewport()->update();
}

void DBCtrlGrid::setPanelTextFields(const QStringList& fields)
{
    m_textFields = fields;
    forgetPanels();
    updateAccessibleName();
    viewport()->update();
}

void DBCtrlGrid::reload()
{
    m_rowsStale = true;
    sync();
}

// Also bounded by m_count, so rows past the end are never visible. -1, meaning no current row,
// fails because m_top is never negative.
bool DBCtrlGrid::isRowVisible(int row) const
{
    return row >= m_top && row < m_top + rowCount() && row < m_count;
}

QRect DBCtrlGrid::panelRect(int row) const
{
    if (!isRowVisible(row))
        return QRect();
    const int h = panelHeight();
    // With m_top at 10 and 75-pixel panels, row 12 starts at y = 150.
    return QRect(0, (row - m_top) * h, viewport()->width(), h);
}

int DBCtrlGrid::rowAt(const QPoint& point) const
{
    if (point.y() < 0 || point.x() < 0 || point.x() >= viewport()->width())
        return -1;
    // y = 160 with 75-pixel panels and m_top 10 gives row 12. Points below the last record give
    // rows beyond the count and return -1.
    const int row = m_top + point.y() / panelHeight();
    return isRowVisible(row) ? row : -1;
}

void DBCtrlGrid::dataChange(qdb::Field* field)
{
    if (m_reading)
        return;
    // A field means a value of the current record changed; null means the dataset as a whole
    // changed, which goes through sync().
    if (field) {
        if (inserting())
            return; // the new record has no panel until it is posted
        // A field of the record being edited: draw its panel again from the edit buffer.
        forgetPanel(m_current);
        viewport()->update(panelRect(m_current));
        return;
    }
    sync();
}

void DBCtrlGrid::sync()
{
    if (m_reading)
        return;
    qdb::Dataset* ds = dataset();
    // Stale, so that a reopened dataset is rebuilt. Rows are cleared only when something is shown,
    // to avoid needless repaints.
    if (!ds || !ds->active()) {
        m_rowsStale = true;
        if (m_count != 0 || m_current != -1) {
            resetRows(0);
            setCurrent(-1);
        }
        return;
    }
    if (ds->controlsDisabled()) {
        // State changes are signalled even while someone works through the rows: wait for
        // enabling the controls to tell of the moves.
        m_rowsStale = true;
        return;
    }
    // Stale, so that posting or cancelling rebuilds the rows.
    if (ds->isEditing()) {
        m_rowsStale = true;
        // A record being added is not among the rows yet: the panels go on showing the stored
        // rows, the one that was current included, until it is posted or given up.
        if (!inserting()) {
            forgetPanel(m_current);
            viewport()->update(panelRect(m_current));
        }
        return;
    }
    try {
        const int count = ds->recordCount();
        // recNo is 1-based: record 1 is row 0.
        const int current = ds->recNo() - 1;
        // A cached panel whose values differ from the current record means the rows changed
        // underneath even though the count and order did not.
        if (m_rowsStale || count != m_count || ds->orderGeneration() != m_orderGeneration
            || !currentMatches(current))
            resetRows(count);
        setCurrent(current);
    } catch (const std::exception& e) {
        reportError(e);
    }
}

bool DBCtrlGrid::inserting() const
{
    const qdb::Dataset* ds = dataset();
    return ds && ds->state() == qdb::Dataset::State::Insert;
}

void DBCtrlGrid::resetRows(int count)
{
    m_count = count;
    m_rowsStale = false;
    if (const qdb::Dataset* ds = dataset())
        m_orderGeneration = ds->orderGeneration();
    // A read error is reported again after each rebuild.
    m_errorShown = false;
    forgetPanels();
    updateScrollBar();
    updateAccessibleName();
    viewport()->update();
    if (QAccessible::isActive()) {
        QAccessibleEvent event(this, QAccessible::ObjectReorder);
        QAccessible::updateAccessibility(&event);
    }
}

void DBCtrlGrid::setCurrent(int row)
{
    if (row == m_current)
        return;
    // The old panel's rect is taken before ensureVisible() can move m_top.
    const int old = m_current;
    m_current = row;
    // The selection is drawn in the pictures: both panels change.
    viewport()->update(panelRect(old));
    forgetPanel(old);
    forgetPanel(row);
    ensureVisible(row);
    viewport()->update(panelRect(row));
    emit currentRowChanged(row);
    if (QAccessible::isActive() && isRowVisible(row)) {
        QAccessibleEvent event(this, QAccessible::Selection);
        // The accessible child is the panel's position in the view, not the row number.
        event.setChild(row - m_top);
        QAccessible::updateAccessibility(&event);
    }
}

void DBCtrlGrid::forgetPanels()
{
    m_panels.clear();
}

void DBCtrlGrid::outdatePanels()
{
    // Kept rather than dropped: while the dataset is edited they are the only way to show the
    // other rows.
    for (Panel& panel : m_panels)
        panel.outdated = true;
}

void DBCtrlGrid::forgetPanel(int row)
{
    m_panels.remove(row);
}

void DBCtrlGrid::pruneHidden()
{
    // After scrolling, the cache holds only the rows on screen.
    for (auto it = m_panels.begin(); it != m_panels.end();)
        it = isRowVisible(it.key()) ? std::next(it) : m_panels.erase(it);
}

void DBCtrlGrid::updateScrollBar()
{
    QScrollBar* bar = verticalScrollBar();
    const int visible = rowCount();
    bar->setPageStep(visible);
    // Keeps the last page full: 20 rows with 4 visible give a range of 0..16. m_top is read back
    // because setRange() may clamp the value.
    bar->setRange(0, std::max(0, m_count - visible));
    m_top = bar->value();
}

// Scrolls as little as needed: top 0 with 4 visible and row 6 sets the value to 3, showing rows
// 3..6. The new value reaches m_top through scrollContentsBy().
void DBCtrlGrid::ensureVisible(int row)
{
    if (row < 0)
        return;
    const int visible = rowCount();
    if (row < m_top)
        verticalScrollBar()->setValue(row);
    else if (row >= m_top + visible)
        verticalScrollBar()->setValue(row - visible + 1);
}

// Pixel deltas are ignored because the position is kept in rows; the whole viewport is redrawn.
void DBCtrlGrid::scrollContentsBy(int, int)
{
    m_top = verticalScrollBar()->value();
    pruneHidden();
    viewport()->update();
}

// The current record's values in field order, used as a fingerprint of the row.
QVector<QVariant> DBCtrlGrid::currentValues() const
{
    QVector<QVariant> values;
    if (const qdb::Dataset* ds = dataset()) {
        values.reserve(ds->fieldCount());
        for (const qdb::Field* f : ds->fields())
            values << f->value();
    }
    return values;
}

// With no current record only an empty grid matches.
bool DBCtrlGrid::currentMatches(int row) const
{
    if (row < 0)
        return m_count == 0;
    const auto it = m_panels.constFind(row);
    return it == m_panels.cend() || it->values == currentValues(); // a row not drawn cannot be compared
}

// Reads only the dataset's current record, so the caller must have put the cursor on row. Empty
// display texts are dropped before the join. Without picture it gives only the text, as
// panelText() needs.
DBCtrlGrid::Panel DBCtrlGrid::renderCurrent(int row, bool picture)
{
    Panel panel;
    panel.values = currentValues();
    QStringList texts;
    if (const qdb::Dataset* ds = dataset()) {
        if (m_textFields.isEmpty()) {
            for (const qdb::Field* f : ds->fields())
                texts << f->displayText();
        } else {
            for (const QString& name : m_textFields)
                if (const qdb::Field* f = ds->findField(name))
                    texts << f->displayText();
        }
    }
    texts.removeAll(QString());
    panel.text = texts.join(QLatin1Char(' '));
    if (!picture)
        return panel;

    const QSize size(viewport()->width(), panelHeight());
    const qreal ratio = devicePixelRatioF();
    // The pixmap is sized in device pixels: at ratio 2 a 400 x 75 panel becomes 800 x 150 and is
    // still drawn as 400 x 75.
    panel.picture = QPixmap(size * ratio);
    panel.picture.setDevicePixelRatio(ratio);
    const bool selected = row == m_current;
    // The selection keeps its colour without the focus: it shows the current record.
    const QPalette pal = palette();
    panel.picture.fill(selected ? pal.color(QPalette::Active, QPalette::Highlight)
                                : pal.color(viewport()->backgroundRole()));
    QPainter painter(&panel.picture);
    painter.setFont(font());
    painter.setPen(selected ? pal.color(QPalette::Active, QPalette::HighlightedText)
                            : pal.color(QPalette::Active, QPalette::WindowText));
    // The painter gets a panel-local rect starting at 0,0, with the background and pen already
    // set.
    if (m_paint)
        m_paint(painter, QRect(QPoint(0, 0), size), row, selected);
    return panel;
}

void DBCtrlGrid::renderPanels(const QList<int>& rows)
{
    qdb::Dataset* ds = dataset();
    if (!ds || !ds->active() || rows.isEmpty())
        return;
    // While a record is inserted nothing is rendered; while one is edited, only the current row,
    // from its edit buffer.
    if (ds->isEditing()) {
        // Only the edited record can be read; the others keep their pictures or wait.
        if (ds->state() == qdb::Dataset::State::Edit && rows.contains(m_current))
            m_panels.insert(m_current, renderCurrent(m_current, true));
        return;
    }
    // Cursor moves below raise signals that dataChange() and sync() must not act on.
    m_reading = true;
    try {
        DatasetExcursion excursion(*ds);
        int at = -1;
        for (int row : rows) {
            // For rows 3, 4 and 5 this means setRecNo(4), then next() twice; consecutive rows step
            // with next() instead of seeking.
            if (row == at + 1 && at >= 0)
                ds->next();
            else if (row == 0)
                ds->first();
            else
                ds->setRecNo(row + 1);
            at = row;
            if (ds->eof() && ds->recNo() != row + 1)
                break; // fewer rows than counted: the rows changed and will be read again
            m_panels.insert(row, renderCurrent(row, true));
        }
        // Reached only when every row was read without error.
        excursion.restore();
    } catch (const std::exception& e) {
        // Reported once until the next resetRows(), because each paint would otherwise repeat the
        // error.
        if (!m_errorShown) {
            m_errorShown = true;
            reportError(e);
        }
    }
    // Cleared after the catch, so an error does not leave the grid deaf to signals.
    m_reading = false;
}

void DBCtrlGrid::paintEvent(QPaintEvent* event)
{
    QPainter painter(viewport());
    const QRect area = event->rect();
    QList<int> missing;
    // Missing or outdated panels are collected first, so all of them are read in a single
    // excursion. An outdated panel that could not be re-rendered is still drawn with its old
    // picture, and a row without a panel stays background.
    for (int row = m_top; isRowVisible(row); ++row)
        if (panelRect(row).intersects(area) && (!m_panels.contains(row) || m_panels.value(row).outdated))
            missing << row;
    renderPanels(missing);
    for (int row = m_top; isRowVisible(row); ++row) {
        const QRect r = panelRect(row);
        if (!r.intersects(area))
            continue;
        const auto it = m_panels.constFind(row);
        if (it != m_panels.cend())
            painter.drawPixmap(r.topLeft(), it->picture);
    }
}

// Uses cached text when there is some; otherwise it reads the row for its text only, without
// caching anything.
QString DBCtrlGrid::panelText(int row)
{
    if (!isRowVisible(row))
        return QString();
    auto it = m_panels.constFind(row);
    if (it != m_panels.cend())
        return it->text;
    qdb::Dataset* ds = dataset();
    if (!ds || !ds->active())
        return QString();
    if (ds->isEditing())
        return row == m_current && !inserting() ? renderCurrent(row, false).text : QString();
    // The current row is read where the cursor already stands, without moving it.
    if (row == m_current)
        return renderCurrent(row, false).text;
    QString text;
    m_reading = true;
    try {
        DatasetExcursion excursion(*ds);
        ds->setRecNo(row + 1);
        text = renderCurrent(row, false).text;
        excursion.restore();
    } catch (const std::exception& e) {
        reportError(e);
    }
    m_reading = false;
    return text;
}

void DBCtrlGrid::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    // The pictures no longer have the panel size, so they are marked for rendering again.
    outdatePanels();
    updateScrollBar();
    ensureVisible(m_current);
}

void DBCtrlGrid::changeEvent(QEvent* event)
{
    QAbstractScrollArea::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::FontChange
        || event->type() == QEvent::StyleChange) {
        // Palette, font and style are baked into the pictures.
        outdatePanels();
        viewport()->update();
    }
}

// Moves only the dataset; m_current follows through the dataset's signals and sync(). Returns
// false for rows out of range and for refused moves.
bool DBCtrlGrid::setCurrentRow(int row)
{
    qdb::Dataset* ds = dataset();
    if (!ds || !ds->active() || row < 0 || row >= m_count)
        return false;
    if (row == m_current)
        return true;
    try {
        ds->setRecNo(row + 1);
    } catch (const std::exception& e) {
        reportError(e);
        return false;
    }
    return true;
}

// Errors are reported rather than thrown, because the callers are event handlers.
void DBCtrlGrid::move(const std::function<void(qdb::Dataset&)>& how)
{
    qdb::Dataset* ds = dataset();
    if (!ds || !ds->active())
        return;
    try {
        how(*ds);
    } catch (const std::exception& e) {
        reportError(e);
    }
}

void DBCtrlGrid::mousePressEvent(QMouseEvent* event)
{
    setFocus(Qt::MouseFocusReason);
    const int row = rowAt(event->position().toPoint());
    // A press below the last panel only takes the focus.
    if (row >= 0)
        setCurrentRow(row);
    event->accept();
}

void DBCtrlGrid::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
}

void DBCtrlGrid::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The press before it normally selected the panel already; a refused move ends here.
    const int row = rowAt(event->position().toPoint());
    // doubleClicked fires only when the current row has become this row, that is, the move went
    // through and sync() followed it.
    if (row >= 0 && setCurrentRow(row) && row == m_current)
        emit doubleClicked();
    event->accept();
}

void DBCtrlGrid::keyPressEvent(QKeyEvent* event)
{
    // Page keys move by the number of visible panels.
    const int page = rowCount();
    switch (event->key()) {
    case Qt::Key_Up:
        move([](qdb::Dataset& ds) { ds.prior(); });
        break;
    case Qt::Key_Down:
        move([](qdb::Dataset& ds) { ds.next(); });
        break;
    case Qt::Key_PageUp:
        move([page](qdb::Dataset& ds) { ds.moveBy(-page); });
        break;
    case Qt::Key_PageDown:
        move([page](qdb::Dataset& ds) { ds.moveBy(page); });
        break;
    case Qt::Key_Home:
        move([](qdb::Dataset& ds) { ds.first(); });
        break;
    case Qt::Key_End:
        move([](qdb::Dataset& ds) { ds.last(); });
        break;
    default:
        // Unhandled keys are ignored so they reach the parent.
        event->ignore();
        return;
    }
    event->accept();
}

void DBCtrlGrid::updateAccessibleName()
{
    // A name set from outside is kept; only an empty name or the one set here before is replaced.
    if (!accessibleName().isEmpty() && accessibleName() != m_autoName)
        return;
    QStringList labels;
    if (const qdb::Dataset* ds = dataset(); ds && ds->active())
        for (const QString& name : m_textFields)
            if (const qdb::Field* f = ds->findField(name))
                labels << f->displayLabel();
    m_autoName = labels.join(QStringLiteral(", "));
    setAccessibleName(m_autoName);
}

qdb::DataSource* DBCtrlGrid::dataSource() const
{
    return m_source;
}

} // namespace qui

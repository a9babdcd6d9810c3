/*
 * A list window over one reference table, wired by setUpList from a Controls set and a Design.
 * Three tool buttons and three popup actions share the add, edit and delete commands. Two header
 * labels switch the table between its natural order and the name index, and the grid searches as
 * the user types. The window lives either as a child of the main window, where activation arrives
 * through its MDI sub-window, or as a picker dialog after becomePicker, where Escape and F1 act.
 * Each activation refreshes the table and reloads the grid model unless a row is being edited.
 */
#include "ReferenceListWindow.h"

#include "KeystrokeSearch.h"
#include "TitlesColour.h"
#include "WindowHeader.h"

#include "DBGrid.h"
#include "Data.h"
#include "Database.h"
#include "DatasetModel.h"
#include "DialogService.h"
#include "ErrorReporter.h"
#include "Help.h"
#include "ImageLists.h"
#include "Table.h"

#include <QAction>
#include <QEvent>
#include <QFrame>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QToolButton>

namespace
{
QIcon buttonIcon(int image)
{
    // At rest the plain picture, under the mouse the coloured one.
    QIcon icon;
    icon.addPixmap(ImageLists::picture(image, false), QIcon::Normal);
    icon.addPixmap(ImageLists::picture(image, true), QIcon::Active);
    return icon;
}

// The size is given in pixels, as the design measures them; Liberation Sans is used where MS Sans
// Serif is not installed.
QFont sansSerif(int pixels)
{
    QFont f(QStringLiteral("MS Sans Serif"));
    f.setFamilies({ QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans") });
    f.setPixelSize(pixels);
    return f;
}
} // namespace

ReferenceListWindow::ReferenceListWindow(QWidget* parent)
    : QDialog(parent)
{
    // A child window of the main window unless it becomes a picker.
    setWindowFlags(Qt::Widget);
    // A new titles colour shows at once, not only when the window is next activated.
    if (FData)
        connect(FData, &TFData::systemParametersApplied, this, &ReferenceListWindow::paintTitles);
}

ReferenceListWindow::~ReferenceListWindow() = default;

// The controls and design are copied here, and every other method reads only these copies, so this
// must run before the window is used.
void ReferenceListWindow::setUpList(const Controls& controls, const Design& design)
{
    m_controls = controls;
    m_design = design;
    const Controls& c = m_controls;
    setFont(sansSerif(design.basePixels));
    setProperty("helpContext", design.helpContext);

    qui::WindowHeader::setUp(c.Panel1, c.Image1, c.Label1, ImageLists::applicationIcon());
    qui::WindowHeader::setUpBand(c.Panel2);
    // Each command is wired to both its tool button and its popup action, so either path runs the
    // same member function.
    const struct {
        QToolButton* button;
        QAction* action;
        int image;
        void (ReferenceListWindow::*command)();
    } commands[] = { { c.ToolButton1, c.Add, ImageLists::Add, &ReferenceListWindow::ToolButton1Click },
        { c.ToolButton2, c.Edit, ImageLists::Edit, &ReferenceListWindow::ToolButton2Click },
        { c.ToolButton3, c.Delete, ImageLists::Delete, &ReferenceListWindow::ToolButton3Click } };
    qui::WindowHeader::setUpButtons({ c.ToolButton1, c.ToolButton2, c.ToolButton3 });
    for (const auto& cmd : commands) {
        cmd.button->setIcon(buttonIcon(cmd.image));
        cmd.button->setIconSize(QSize(16, 16));
        cmd.button->setToolTip(cmd.action->text());
        cmd.button->setFocusPolicy(Qt::NoFocus); // a tool button takes no focus
        // The menu item always shows the coloured picture, while the button shows the plain one at
        // rest.
        cmd.action->setIcon(QIcon(ImageLists::picture(cmd.image, true)));
        // The member pointer is copied into the lambdas because the local table ends with this
        // function.
        auto command = cmd.command;
        connect(cmd.button, &QToolButton::clicked, this, [this, command]() { (this->*command)(); });
        connect(cmd.action, &QAction::triggered, this, [this, command]() { (this->*command)(); });
    }

    m_popup = new QMenu(this);
    m_popup->setObjectName(QStringLiteral("PopupMenu1"));
    // Named after its list, so that a screen reader says whose menu opened.
    m_popup->setAccessibleName(c.DBGrid1->accessibleName());
    m_popup->addActions({ c.Add, c.Edit, c.Delete });

    for (QLabel* label : { c.Label2, c.Label3 }) {
        label->setFont(sansSerif(11));
        label->setCursor(Qt::PointingHandCursor);
        label->installEventFilter(this);
    }

    qui::DBGrid* grid = c.DBGrid1;
    grid->horizontalHeader()->hide();
    grid->verticalHeader()->hide();
    grid->setShowGrid(false);
    grid->setFrameShape(QFrame::NoFrame);
    grid->setFont(sansSerif(design.basePixels));
    // Row height follows the font: a font 15 pixels high gives rows of 19.
    grid->verticalHeader()->setDefaultSectionSize(grid->fontMetrics().height() + 4);
    grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    QPalette face = grid->palette();
    // The grid's background takes the button face colour.
    face.setColor(QPalette::Base, face.color(QPalette::Button));
    // The selected row stays visible when the grid has no focus.
    for (QPalette::ColorRole role : { QPalette::Highlight, QPalette::HighlightedText })
        face.setColor(QPalette::Inactive, role, face.color(QPalette::Active, role));
    grid->setPalette(face);
    grid->setContextMenuPolicy(Qt::CustomContextMenu);
    // The requested point is in viewport coordinates, hence the mapping through the viewport
    // rather than through the grid.
    connect(grid, &QWidget::customContextMenuRequested, this,
        [this](const QPoint& at) { m_popup->popup(m_controls.DBGrid1->viewport()->mapToGlobal(at)); });
    connect(grid, &QAbstractItemView::doubleClicked, this, [this]() { DBGrid1DblClick(); });
    // Key presses and resizes of the grid are routed through eventFilter.
    grid->installEventFilter(this);
    grid->setColumns(design.columns);
    // The columns get their widths again whenever the grid learns its fields anew.
    connect(grid->datasetModel(), &QAbstractItemModel::modelReset, this, [this]() { stretchLastColumn(); });
    // This call sizes the columns the model already holds, before any reset arrives.
    stretchLastColumn();
    paintSortLabels();
}

bool ReferenceListWindow::sortedByName() const
{
    // Without a table this is false, and an empty index name means natural order, which is also
    // false.
    return m_design.table
        && m_design.table->indexName().compare(m_design.nameIndex, Qt::CaseInsensitive) == 0;
}

void ReferenceListWindow::paintSortLabels()
{
    // The label of the current order takes the accent colour and the other takes the band's text
    // colour, so when the table is sorted by name, Label3 is accented.
    const QColor accent = accentColour(), text = qui::WindowHeader::bandText();
    const bool byName = sortedByName();
    qui::WindowHeader::paint(m_controls.Label2, byName ? text : accent);
    qui::WindowHeader::paint(m_controls.Label3, byName ? accent : text);
}

void ReferenceListWindow::stretchLastColumn()
{
    qui::DBGrid* grid = m_controls.DBGrid1;
    // At least three columns are needed; a grid whose model has fewer is left unchanged.
    if (!grid || grid->datasetModel()->columnCount() < 3)
        return;
    grid->setColumnWidth(0, m_design.firstWidths[0]);
    grid->setColumnWidth(1, m_design.firstWidths[1]);
    // The last column takes what the first two leave. For example, with FixedColumnsWidth at 300,
    // a 500-pixel grid gives it 200, unless MinLastColumnWidth is larger.
    grid->setColumnWidth(2, std::max(MinLastColumnWidth, grid->width() - FixedColumnsWidth));
}

void ReferenceListWindow::DBGrid1DblClick()
{
    // Tag 1 makes a double-click or Enter choose the row; any other value opens it for editing.
    if (Tag == 1)
        pick();
    else
        ToolButton2Click();
}

bool ReferenceListWindow::DBGrid1KeyDown(const QKeyEvent& event)
{
    const quint16 key = KeystrokeSearch::virtualKey(event);
    // Keys without a virtual code, and the arrow keys, go on to the grid untouched.
    if (key == 0 || KeystrokeSearch::isArrow(key))
        return false;
    if (key == KeystrokeSearch::Enter) {
        DBGrid1DblClick();
        // Enter acts as a double-click and is consumed, unless the design also lets it feed the
        // search.
        if (!m_design.enterAlsoSearches)
            return true;
    }
    qdb::Table* table = m_design.table;
    qdb::Field* field = nullptr;
    // The number field is searched in natural order and the name field under the name index. Under
    // any other index, or with the table closed, no search runs.
    if (table && table->active()) {
        if (table->indexName().isEmpty())
            field = m_design.numberField;
        else if (sortedByName())
            field = m_design.nameField;
    }
    if (field)
        KeystrokeSearch::search(*m_design.searchText, KeystrokeSearch::character(key), *table, *field);
    // A character has nothing more to do in a read-only grid (the view's own search by typing
    // would move the selection again); the other keys page, tab and so on as usual.
    return key == KeystrokeSearch::Enter || (!event.text().isEmpty() && event.text().at(0).isPrint());
}

void ReferenceListWindow::Label2Click()
{
    // An empty index name restores the natural order. Because the labels are painted first, they
    // show the new order even if the refresh throws.
    m_design.table->setIndexName(QString());
    paintSortLabels();
    m_design.table->refresh();
}

void ReferenceListWindow::Label3Click()
{
    m_design.table->setIndexName(m_design.nameIndex);
    paintSortLabels();
    m_design.table->refresh();
}

void ReferenceListWindow::FormActivate()
{
    qdb::Table* table = m_design.table;
    try {
        // A table in edit state is not refreshed, which leaves its pending change in place.
        if (table && table->active() && !table->isEditing()) {
            table->refresh();
            m_controls.DBGrid1->datasetModel()->reload(); // rows changed elsewhere show too
        }
    } catch (const std::exception& e) {
        // After an error is reported, the titles are still painted.
        qui::reportError(e);
    }
    // titleOnActivation decides whether the heading is repainted on each activation; paintTitles
    // repaints it regardless of the flag.
    if (m_design.titleOnActivation)
        qui::WindowHeader::paint(m_controls.Label1, accentColour());
    paintSortLabels();
}

void ReferenceListWindow::paintTitles()
{
    qui::WindowHeader::paint(m_controls.Label1, accentColour());
    paintSortLabels();
}

void ReferenceListWindow::becomePicker(int clientWidth)
{
    m_picker = true;
    // Reparenting with window flags makes it a top-level dialog with a close button, and hides it
    // until it is shown again.
    setParent(parentWidget(),
        Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
            | Qt::WindowCloseButtonHint);
    setWindowTitle(QStringLiteral("Quillmark 3.0"));
    setWindowIcon(ImageLists::applicationIcon());
    // Only the width changes; the height is kept.
    resize(clientWidth, height());
    qui::WindowHeader::centre(this);
}

int ReferenceListWindow::runDialog(QDialog* dialog)
{
    // The QPointer is null if the dialog was deleted during exec, and deleting a null pointer does
    // nothing.
    QPointer<QDialog> guard = dialog;
    const int result = qui::DialogService::instance().exec(dialog);
    delete guard.data();
    return result;
}

bool ReferenceListWindow::confirmDelete(QWidget* parent, const QString& question)
{
    // Any answer other than No counts as confirmation.
    return qui::DialogService::instance().message(parent, QStringLiteral("Confirmation please"), question,
               qui::Icon::Question, qui::Buttons::YesNo)
        != qui::Answer::No;
}

void ReferenceListWindow::reject()
{
    // Escape closes a picker; a child window of the main window is never closed.
    if (m_picker)
        QDialog::reject();
}

void ReferenceListWindow::done(int result)
{
    // Tag is cleared on each ending, so a later double-click edits unless the caller sets 1 again.
    Tag = 0;
    QDialog::done(result);
}

void ReferenceListWindow::keyPressEvent(QKeyEvent* event)
{
    // In the main window F1 is the main window's Help command; a picker has its own page.
    if (m_picker && event->key() == Qt::Key_F1) {
        qui::Help::showContext(m_design.helpContext);
        return;
    }
    QDialog::keyPressEvent(event);
}

void ReferenceListWindow::followSubWindow()
{
    // This runs on each parent change. The connection to the old sub-window is dropped, and a new
    // sub-window gets one that calls FormActivate when it becomes active.
    auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget());
    if (sub == m_subWindow)
        return;
    disconnect(m_subWindowState);
    m_subWindow = sub;
    if (sub)
        m_subWindowState = connect(sub, &QMdiSubWindow::windowStateChanged, this,
            [this](Qt::WindowStates before, Qt::WindowStates now) {
                // Only the change from inactive to active counts, so other state changes of an
                // active sub-window do not refresh again.
                if (now.testFlag(Qt::WindowActive) && !before.testFlag(Qt::WindowActive))
                    FormActivate();
            });
}

bool ReferenceListWindow::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::ParentChange:
        followSubWindow();
        break;
    case QEvent::WindowActivate:
        // Only a top-level window, such as a picker, activates itself here; as a child, its
        // activation comes from the sub-window's state.
        if (isWindow())
            FormActivate();
        break;
    default:
        break;
    }
    return QDialog::event(event);
}

bool ReferenceListWindow::eventFilter(QObject* watched, QEvent* event)
{
    const Controls& c = m_controls;
    if (watched == c.DBGrid1) {
        // The grid sees a key press only when DBGrid1KeyDown returns false.
        if (event->type() == QEvent::KeyPress)
            return DBGrid1KeyDown(*static_cast<QKeyEvent*>(event));
        if (event->type() == QEvent::Resize)
            stretchLastColumn();
    } else if ((watched == c.Label2 || watched == c.Label3) && event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        if (watched == c.Label2)
            Label2Click();
        else
            Label3Click();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

/*
 * Adds or edits a project in FData->TabPrj: a code, a description and, behind a toggle button, a
 * check list of activities linked to the project. The hidden ListBox2 holds, row for row, the
 * activity number of each description in CheckListBox1, and every lookup pairs the two lists by
 * row. The popup commands open activity dialogs on FData->TabAct and then rebuild the list,
 * keeping checks by number. Ok posts the project and rewrites its FData->TabPrjAct links in one
 * write transaction, and after a failure puts the record back in its insert or edit state.
 */
#include "PrjAm.h"

#include "Act.h"
#include "TitlesColour.h"
#include "Fit.h"
#include "WindowHeader.h"

#include "Data.h"
#include "DialogService.h"
#include "EngineError.h"
#include "ErrorReporter.h"
#include "ImageLists.h"
#include "dberreur.h"
#include "ui_PrjAm.h"

#include <QMenu>
#include <QStyle>
#include <QSet>
#include <optional>

TFPrjAm::TFPrjAm(QWidget* parent)
    : ReferenceDialog(parent, FData->TabPrj, HelpContext)
    , ui(new Ui::TFPrjAm)
{
    ui->setupUi(this);
    setUpDialog(ui->Panel1, ui->Image1, ui->Label1);
    // The check list stays hidden until the toggle button opens it; ListBox2 is never shown.
    ui->CheckListBox1->hide();
    ui->ListBox2->hide();
    ui->DBEdit1->setCharCase(qui::DBEdit::CharCase::Upper);
    for (qui::DBEdit* edit : { ui->DBEdit1, ui->DBEdit2 })
        edit->setDataSource(FData->SouPrj);
    ui->DBEdit1->setDataField(QStringLiteral("PRJCOD"));
    ui->DBEdit2->setDataField(QStringLiteral("PRJDES"));
    fitLayout();

    QListWidget* list = ui->CheckListBox1;
    QPalette face = list->palette();
    // The list takes the button colour as its background.
    face.setColor(QPalette::Base, face.color(QPalette::Button));
    list->setPalette(face);
    auto* popup = new QMenu(this);
    popup->setObjectName(QStringLiteral("PopupMenu1"));
    popup->setAccessibleName(list->accessibleName()); // a screen reader says whose menu opened
    // Each row gives an action, its image index (-1 for none) and the slot it runs.
    const struct {
        QAction* action;
        int image;
        void (TFPrjAm::*command)();
    } items[] = { { ui->Ajouteruneaction1, ImageLists::Add, &TFPrjAm::Ajouteruneaction1Click },
        { ui->Modifieruneaction1, ImageLists::Edit, &TFPrjAm::Modifieruneaction1Click },
        { ui->Effaceruneaction1, ImageLists::Delete, &TFPrjAm::Effaceruneaction1Click },
        { ui->Viderlaslection1, -1, &TFPrjAm::Viderlaslection1Click } };
    for (const auto& item : items) {
        if (item.image >= 0)
            item.action->setIcon(QIcon(ImageLists::picture(item.image, true)));
        connect(item.action, &QAction::triggered, this, item.command);
        popup->addAction(item.action);
        list->addAction(item.action); // the shortcuts work while the list has the focus
    }
    list->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(list, &QWidget::customContextMenuRequested, this, [list, popup](const QPoint& at) {
        // Focusing the list first makes its current item the one the commands use and lets the
        // shortcuts work.
        list->setFocus(Qt::PopupFocusReason);
        popup->popup(list->viewport()->mapToGlobal(at));
    });
    // A double-click edits the activity under it.
    connect(list, &QListWidget::itemDoubleClicked, this, &TFPrjAm::Modifieruneaction1Click);
    connect(ui->BitBtn1, &QPushButton::clicked, this, &TFPrjAm::BitBtn1Click);
    connect(ui->BitBtn2, &QPushButton::clicked, this, &TFPrjAm::BitBtn2Click);
    connect(ui->BitBtn3, &QPushButton::clicked, this, &TFPrjAm::BitBtn3Click);
}

void TFPrjAm::fitLayout()
{
    // A code of twelve capitals shows whole: its box grows, the description moves along and the
    // dialog, its heading and the activity list widen by as much, the buttons keeping to the
    // right edge. The toggle button is as wide as its longer caption.
    const int grow = qui::Fit::growRight(ui->DBEdit1, qui::Fit::lineEditWidth(ui->DBEdit1, QString(12, QLatin1Char('N'))),
        { ui->Label3, ui->DBEdit2 });
    ui->Label2->resize(ui->DBEdit1->width(), ui->Label2->height());
    for (QWidget* w : { static_cast<QWidget*>(ui->Panel1), static_cast<QWidget*>(ui->CheckListBox1) })
        w->resize(w->width() + grow, w->height());
    for (QWidget* w : { ui->BitBtn1, ui->BitBtn2, ui->BitBtn3 })
        w->move(w->x() + grow, w->y());
    setFixedSize(width() + grow, height());
    const QFontMetrics fm = ui->BitBtn3->fontMetrics();
    const int caption = qMax(fm.horizontalAdvance(QStringLiteral("Activities >> ")), fm.horizontalAdvance(QStringLiteral("Activities << ")));
    // The longer caption plus the style's button margin on both sides and 2 px.
    const int needed = caption + 2 * ui->BitBtn3->style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, ui->BitBtn3) + 2;
    if (needed > ui->BitBtn3->width()) { // grows to the left, keeping its right edge on the list's
        const int right = ui->BitBtn3->geometry().right();
        // The old right edge is x + width - 1, so a left of right + 1 - needed keeps that edge.
        ui->BitBtn3->setGeometry(right + 1 - needed, ui->BitBtn3->y(), needed, ui->BitBtn3->height());
    }
}

TFPrjAm::~TFPrjAm()
{
    delete ui;
}

void TFPrjAm::FormShow()
{
    qui::WindowHeader::paint(ui->Label1, accentColour());
    const bool adding = Tag == 1;
    ui->Label1->setText(adding ? QStringLiteral("Adding a project") : QStringLiteral("Editing a project"));
    ui->DBEdit1->setEnabled(adding);
    (adding ? ui->DBEdit1 : ui->DBEdit2)->setFocus();
    // The stored code lets resume find the project again after a failed Ok; it stays empty when
    // adding.
    m_storedCode = adding ? QString() : FData->TabPrjPRJCOD->asString();
}

// ---- the check list ------------------------------------------------------------------------

void TFPrjAm::appendActivities()
{
    // Walks the shared table in its current order and comes back to its current activity, so
    // that the other views of the activities stay where they were.
    qdb::Table* act = FData->TabAct;
    // An empty table has no current activity, so nothing is located afterwards.
    const QVariant here = act->isEmpty() ? QVariant() : FData->TabActACTCOD->value();
    // Controls are re-enabled on both the normal and the exception path, and the exception is
    // passed on.
    act->disableControls();
    try {
        for (act->first(); !act->eof(); act->next()) {
            new QListWidgetItem(FData->TabActACTDES->asString(), ui->CheckListBox1);
            // Setting a check state gives the item a check box.
            ui->CheckListBox1->item(ui->CheckListBox1->count() - 1)->setCheckState(Qt::Unchecked);
            // Row i of ListBox2 holds the number of row i of CheckListBox1.
            ui->ListBox2->addItem(QString::number(FData->TabActACTCOD->asInteger()));
        }
        if (here.isValid())
            act->locate(QStringLiteral("ACTCOD"), here);
    } catch (...) {
        act->enableControls();
        throw;
    }
    act->enableControls();
}

void TFPrjAm::FillActivities()
{
    ui->CheckListBox1->clear();
    ui->ListBox2->clear();
    appendActivities();
}

void TFPrjAm::CheckLinkedActivities()
{
    qdb::Table* links = FData->TabPrjAct;
    QSet<int> linked;
    links->disableControls();
    try {
        // Collects the activity numbers of the link rows TabPrjAct currently holds.
        for (links->first(); !links->eof(); links->next())
            linked.insert(FData->TabPrjActACTCOD->asInteger());
    } catch (...) {
        links->enableControls();
        throw;
    }
    links->enableControls();
    // Only checks are added; rows already checked stay checked.
    for (int i = 0; i < ui->ListBox2->count(); ++i)
        if (linked.contains(ui->ListBox2->item(i)->text().toInt()))
            ui->CheckListBox1->item(i)->setCheckState(Qt::Checked);
}

QList<int> TFPrjAm::checkedActivities() const
{
    QList<int> numbers;
    for (int i = 0; i < ui->CheckListBox1->count(); ++i)
        if (ui->CheckListBox1->item(i)->checkState() == Qt::Checked)
            numbers << ui->ListBox2->item(i)->text().toInt();
    return numbers;
}

void TFPrjAm::SaveCheckedActivities()
{
    m_remembered.clear();
    // Numbers are kept as text so they can be matched exactly against ListBox2's items.
    for (int number : checkedActivities())
        m_remembered << QString::number(number);
}

void TFPrjAm::ReloadActivities()
{
    FData->TabAct->refresh();
    // The rebuilt list starts all unchecked; remembered numbers whose activity no longer exists
    // find no row and are dropped.
    FillActivities();
    for (const QString& number : std::as_const(m_remembered)) {
        const auto found = ui->ListBox2->findItems(number, Qt::MatchExactly);
        if (!found.isEmpty())
            ui->CheckListBox1->item(ui->ListBox2->row(found.first()))->setCheckState(Qt::Checked);
    }
    // With no current or selected row, an edit or delete command asks for a selection again.
    ui->CheckListBox1->setCurrentRow(-1);
    ui->CheckListBox1->clearSelection();
}

bool TFPrjAm::enlarged() const
{
    // The explicit hidden state is read rather than visibility, so the answer holds before the
    // dialog is shown.
    return !ui->CheckListBox1->isHidden();
}

void TFPrjAm::BitBtn3Click()
{
    const bool enlarge = !enlarged();
    ui->BitBtn3->setText(enlarge ? QStringLiteral("Activities << ") : QStringLiteral("Activities >> "));
    ui->CheckListBox1->setVisible(enlarge);
    if (enlarge && ui->CheckListBox1->count() > 0)
        ui->CheckListBox1->setCurrentRow(0);
    // Ok and Cancel move to the top for the chosen state and the dialog's fixed height follows.
    const int top = enlarge ? EnlargedButtonsTop : CollapsedButtonsTop;
    ui->BitBtn1->move(ui->BitBtn1->x(), top);
    ui->BitBtn2->move(ui->BitBtn2->x(), top);
    setFixedSize(width(), enlarge ? EnlargedHeight : CollapsedHeight);
}

// ---- the popup commands ----------------------------------------------------------------------

void TFPrjAm::runActivityCommand(void (*command)(QWidget*), const QString& noSelection)
{
    QListWidgetItem* selected = ui->CheckListBox1->currentItem();
    // A current item that is not selected does not count, so after ReloadActivities the user must
    // pick a row again.
    if (!selected || !selected->isSelected()) {
        qui::DialogService::instance().message(
            this, QStringLiteral("Warning ..."), noSelection, qui::Icon::Information);
        return;
    }
    const int number = ui->ListBox2->item(ui->CheckListBox1->row(selected))->text().toInt();
    try {
        // TabAct is moved to the activity so the command acts on it; an activity no longer found
        // ends the command silently.
        if (!FData->TabAct->locate(QStringLiteral("ACTCOD"), number))
            return;
    } catch (const qdb::EngineError& e) {
        qui::reportError(e);
        return;
    }
    // Checks are saved only once the activity is found, just before the command may change the
    // table.
    SaveCheckedActivities();
    command(this);
    ReloadActivities();
}

void TFPrjAm::Ajouteruneaction1Click()
{
    // Adding needs no selection, so it skips runActivityCommand.
    SaveCheckedActivities();
    TFAct::AddActivity(this);
    ReloadActivities();
}

void TFPrjAm::Modifieruneaction1Click()
{
    runActivityCommand(
        &TFAct::EditActivity, QStringLiteral("To edit an activity, you must first select one."));
}

void TFPrjAm::Effaceruneaction1Click()
{
    runActivityCommand(
        &TFAct::DeleteActivity, QStringLiteral("To delete an activity, you must first select one."));
}

void TFPrjAm::Viderlaslection1Click()
{
    // Only the check marks change; the links are rewritten at Ok.
    for (int i = 0; i < ui->CheckListBox1->count(); ++i)
        ui->CheckListBox1->item(i)->setCheckState(Qt::Unchecked);
}

// ---- Ok --------------------------------------------------------------------------------------

void TFPrjAm::rewriteLinks()
{
    qdb::Table* links = FData->TabPrjAct; // the links of the project just posted
    // The first row is removed until none is left, then one link is appended per checked activity.
    // Example: with 3 and 7 checked, rows (project, 3) and (project, 7) are written.
    while (!links->isEmpty()) {
        links->first();
        links->remove();
    }
    const QString project = FData->TabPrjPRJCOD->asString();
    for (int number : checkedActivities()) {
        links->append();
        FData->TabPrjActPRJCOD->setAsString(project);
        FData->TabPrjActACTCOD->setAsInteger(number);
        links->post();
    }
}

void TFPrjAm::BitBtn1Click()
{
    ui->BitBtn1->setFocus();
    // Moving the focus first and calling updateRecord puts what was typed into the record; if
    // either edit refuses, nothing is posted.
    if (!ui->DBEdit1->updateRecord() || !ui->DBEdit2->updateRecord())
        return;
    qdb::Table* prj = FData->TabPrj;
    // The state and typed values are taken before post, which leaves insert or edit state; a
    // failure after it needs them to recreate the record.
    const bool inserting = prj->state() == qdb::Dataset::State::Insert;
    const QVariantList typed { FData->TabPrjPRJCOD->value(), FData->TabPrjPRJDES->value() };
    try {
        {
            // The transaction is committed only after the project and all its links are written;
            // the inner block closes it before the dialog is accepted.
            qdb::WriteTransaction transaction(*FData->Db);
            prj->post();
            rewriteLinks();
            transaction.commit();
        }
        accept();
    } catch (const qdb::EngineError& e) {
        // Nothing of the Ok is stored. A refusal of the post itself left the project in its
        // insert or edit state; after a later one it is put back there with what was typed.
        FData->TabPrjAct->cancel();
        // Holds a second error, raised when the record cannot be put back in edit state.
        std::optional<qdb::EngineError> lost;
        // A project still editing means the post itself was refused and still holds what was
        // typed.
        if (!prj->isEditing()) {
            try {
                resume(inserting, typed);
            } catch (const qdb::EngineError& again) {
                // Once resume fails the record is cancelled, and after both errors are shown the
                // dialog closes by rejection.
                prj->cancel();
                lost = again;
            }
        }
        const QString context = failure("Unable to add a project.", "Unable to edit this project.");
        ShowDbError(e, context, QString());
        if (lost) {
            // The project can no longer be edited here (another workstation took it meanwhile).
            ShowDbError(*lost, context, QString());
            QDialog::reject();
        }
    }
}

void TFPrjAm::resume(bool inserting, const QVariantList& typed)
{
    qdb::Table* prj = FData->TabPrj;
    // After a refresh the project is appended again or found again by its stored code and put in
    // edit state; a project no longer there raises RecordNotFound, which BitBtn1Click treats as
    // lost.
    prj->refresh(); // the rows as stored; the links follow the project
    if (inserting) {
        prj->append();
    } else {
        if (!prj->locate(QStringLiteral("PRJCOD"), m_storedCode))
            throw qdb::EngineError(
                qdb::ErrorCode::RecordNotFound, QStringLiteral("Record/Key deleted. Table: Prj.db"));
        prj->edit();
    }
    // typed.value gives an invalid QVariant for a missing entry, so a short list clears the field.
    FData->TabPrjPRJCOD->setValue(typed.value(0));
    FData->TabPrjPRJDES->setValue(typed.value(1));
}

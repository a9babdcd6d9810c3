/*
 * Runs the period and selection dialog, where the opener's tag decides what Ok does. When the
 * dialog is shown, it fills a visible list of projects and a hidden list of their codes, row for
 * row, and ticks every project. For reports, Ok turns the ticks into a clause and runs the
 * statements while a wait window pumps events. It then hides and accepts the dialog before the
 * preview opens. For export and purge, Ok calls the period operation registered for the tag in a
 * static table shared by every instance.
 */
#include "SelDat.h"
#include "ui_SelDat.h"

#include "Data.h"
#include "Database.h"
#include "DialogService.h"
#include "EngineError.h"
#include "ImageLists.h"
#include "MemTable.h"
#include "Query.h"
#include "RapDetHeuPrj.h"
#include "RapHeuPrj.h"
#include "RapHeuPrjAct.h"
#include "RapHeuPrjActDet.h"
#include "RapHeuPrjDet.h"
#include "Res.h"
#include "SelectionClause.h"
#include "TimesheetDetail.h"
#include "TitlesColour.h"
#include "WindowFrame.h"
#include "WindowHeader.h"
#include "dberreur.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHash>
#include <QLabel>
#include <QLocale>
#include <QScreen>
#include <QShowEvent>
#include <QStyle>

namespace {

// A function-local static, built on first use whatever order the program's statics start in.
QHash<int, TFSelDat::PeriodOperation>& periodOperations()
{
    static QHash<int, TFSelDat::PeriodOperation> operations;
    return operations;
}

bool isReportTag(int tag) { return tag == 1 || tag == 2 || tag == 5 || tag == 6 || tag == 8; }

// Tag 8 and any unknown tag give null, and runSummary then returns doing nothing.
std::unique_ptr<SummaryReportForm> createSummary(int tag)
{
    switch (tag) {
    case 1: return std::make_unique<TRapHeuPrj>();
    case 2: return std::make_unique<TRapHeuPrjDet>();
    case 5: return std::make_unique<TRapHeuPrjAct>();
    case 6: return std::make_unique<TRapHeuPrjActDet>();
    default: return nullptr;
    }
}

} // namespace

TFSelDat::TFSelDat(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , ui(std::make_unique<Ui::TFSelDat>())
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("FSelDat"));
    // The design's 11-pixel base font: the layout's positions are measured for it.
    QFont base(QStringLiteral("MS Sans Serif"));
    base.setPixelSize(11);
    setFont(base);
    setProperty("helpContext", HelpContext);
    setWindowTitle(Res::AppTitle);
    setAttribute(Qt::WA_DeleteOnClose, false); // the opener frees it once shown

    // The heading every dialog shares: the accent colour on its dark band.
    qui::WindowHeader::setUp(ui->Panel1, ui->Image1, ui->Label3, ImageLists::applicationIcon());

    const QString format = QLocale().dateFormat(QLocale::ShortFormat);
    ui->DateTimePicker1->setDisplayFormat(format);
    ui->DateTimePicker2->setDisplayFormat(format);
    // The short date takes more room in our fonts than in the design's: both pickers grow.
    const int pickerWidth = qMax(129, ui->DateTimePicker1->sizeHint().width());
    ui->DateTimePicker1->resize(pickerWidth, ui->DateTimePicker1->height());
    // The second picker starts 12 pixels past the first and never left of x=168. If the first ends
    // at right()=160 it goes to 172; if it ends at 140, to 168.
    ui->DateTimePicker2->setGeometry(qMax(168, ui->DateTimePicker1->geometry().right() + 12), 72, pickerWidth, 21);
    ui->Label2->move(ui->DateTimePicker2->x(), ui->Label2->y());
    const int clientWidth = qMax(305, ui->DateTimePicker2->geometry().right() + 8);
    ui->Panel1->resize(clientWidth, ui->Panel1->height());
    ui->CheckListBox1->resize(clientWidth - 16, ui->CheckListBox1->height());
    ui->ListBox1->hide();

    ui->BitBtn1->setIcon(style()->standardIcon(QStyle::SP_DialogOkButton));
    ui->BitBtn2->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));
    ui->BitBtn3->setIcon(style()->standardIcon(QStyle::SP_DialogApplyButton));
    ui->BitBtn4->setIcon(style()->standardIcon(QStyle::SP_DialogResetButton));
    // This is the full height. FormShow shrinks it to 138 when the list is hidden.
    setFixedSize(clientWidth, 332);
    qui::setDialogFrame(this, false);

    connect(ui->BitBtn1, &QPushButton::clicked, this, &TFSelDat::BitBtn1Click);
    connect(ui->BitBtn2, &QPushButton::clicked, this, &TFSelDat::BitBtn2Click);
    connect(ui->BitBtn3, &QPushButton::clicked, this, &TFSelDat::BitBtn3Click);
    connect(ui->BitBtn4, &QPushButton::clicked, this, &TFSelDat::BitBtn4Click);
}

TFSelDat::~TFSelDat()
{
    closeWait();
}

void TFSelDat::Open(int tag, const QDate& first, const QDate& last)
{
    // A stack object that lives until exec returns, which is why WA_DeleteOnClose is off.
    TFSelDat dialog(QApplication::activeWindow());
    dialog.setTag(tag);
    dialog.setPeriod(first, last);
    qui::DialogService::instance().exec(&dialog);
    dialog.setTag(0);
}

// Registering a tag again replaces its operation.
void TFSelDat::SetPeriodOperation(int tag, PeriodOperation operation) { periodOperations()[tag] = std::move(operation); }

// A tag with no entry gives an empty std::function, which converts to false.
bool TFSelDat::HasPeriodOperation(int tag) { return bool(periodOperations().value(tag)); }

void TFSelDat::setPeriod(const QDate& first, const QDate& last)
{
    ui->DateTimePicker1->setDate(first);
    ui->DateTimePicker2->setDate(last);
}

void TFSelDat::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // FormShow reruns only for shows made by the program, such as exec or show(). A show from the
    // window system, such as a restore after minimising, keeps the current ticks.
    if (!event->spontaneous())
        FormShow();
}

void TFSelDat::FormShow()
{
    setButtonsEnabled(true);
    const bool report = showsList();
    for (QWidget* w : { static_cast<QWidget*>(ui->CheckListBox1), static_cast<QWidget*>(ui->Label4),
             static_cast<QWidget*>(ui->BitBtn3), static_cast<QWidget*>(ui->BitBtn4) })
        w->setVisible(report);
    // Without the list, the buttons rise to y=104 in a 138-high dialog. With it, they sit at y=299
    // in a 332-high dialog.
    const int buttonsTop = report ? 299 : 104;
    ui->BitBtn1->move(width() - 161, buttonsTop);
    ui->BitBtn2->move(width() - 81, buttonsTop);
    setFixedSize(width(), report ? 332 : 138);

    qui::WindowHeader::paint(ui->Label3, accentColour());
    ui->Label3->setText(m_tag == 4 ? Res::ExportProperties : m_tag == 7 ? Res::PurgeProperties : Res::ReportProperties);
    ui->BitBtn1->setFocus();

    // Both lists are cleared before refilling, so row i of the visible list and row i of the
    // hidden list still name the same project.
    ui->CheckListBox1->clear();
    ui->ListBox1->clear();
    fillLists();
    presetTicks();

    if (const QScreen* screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
}

bool TFSelDat::showsList() const { return isReportTag(m_tag); }

QString TFSelDat::nothingSelected() const { return Res::SelectOneProject; }

void TFSelDat::fillLists()
{
    // The projects in the table's current order; codes travel only through the hidden list.
    qdb::Table* prj = FData->TabPrj;
    prj->disableControls();
    // Each table row adds one description and one hidden code, keeping the two lists the same
    // length and order.
    for (prj->first(); !prj->eof(); prj->next()) {
        auto* item = new QListWidgetItem(FData->TabPrjPRJDES->asString(), ui->CheckListBox1);
        item->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        ui->ListBox1->addItem(FData->TabPrjPRJCOD->asString());
    }
    prj->first();
    prj->enableControls();
}

QDate TFSelDat::firstDate() const { return ui->DateTimePicker1->date(); }

QDate TFSelDat::lastDate() const { return ui->DateTimePicker2->date(); }

void TFSelDat::setButtonsEnabled(bool on)
{
    for (QPushButton* b : { ui->BitBtn1, ui->BitBtn2, ui->BitBtn3, ui->BitBtn4 })
        b->setEnabled(on);
}

void TFSelDat::BitBtn3Click()
{
    for (int i = 0; i < ui->CheckListBox1->count(); ++i)
        ui->CheckListBox1->item(i)->setCheckState(Qt::Checked);
}

void TFSelDat::BitBtn4Click()
{
    for (int i = 0; i < ui->CheckListBox1->count(); ++i)
        ui->CheckListBox1->item(i)->setCheckState(Qt::Unchecked);
}

void TFSelDat::BitBtn2Click() { reject(); }

QString TFSelDat::BuildSelectionClause() const
{
    // Relies on fillLists giving the hidden list the same rows as the visible one; the code at row
    // i belongs to the tick at row i.
    QStringList codes;
    QList<bool> ticked;
    for (int i = 0; i < ui->CheckListBox1->count(); ++i) {
        codes << ui->ListBox1->item(i)->text();
        ticked << (ui->CheckListBox1->item(i)->checkState() == Qt::Checked);
    }
    return SelectionClause::Build(clauseColumn(), codes, ticked);
}

QString TFSelDat::PeriodCaption(const QDate& first, const QDate& last)
{
    const QLocale locale;
    return Res::PeriodFrom + locale.toString(first, QLocale::ShortFormat) + Res::PeriodTo + locale.toString(last, QLocale::ShortFormat);
}

void TFSelDat::BitBtn1Click()
{
    // Export and purge ignore the selection: their list is hidden and they use only the two dates.
    if (m_tag == 4 || m_tag == 7) {
        runPeriodOperation();
        return;
    }
    QString clause = BuildSelectionClause();
    if (clause.isEmpty()) {
        qui::DialogService::instance().message(this, Res::CaptionWarning, nothingSelected(), qui::Icon::Warning);
        return;
    }
    clause = SelectionClause::ForStatement(clause);
    // Buttons stay disabled for the run, so Ok cannot be pressed again while pump processes
    // events.
    setButtonsEnabled(false);
    try {
        runReport(clause);
    } catch (const qdb::EngineError& e) {
        // Back to the dialog as it was before Ok, so that the user can try again.
        closeWait();
        // Covers a failure inside a detail build, which fills TabMemGen.
        TimesheetDetail::ReleaseWorkTable(*FData->TabMemGen);
        // Once leaveForPreview has accepted the dialog, its exec is ending, so the dialog is not
        // brought back.
        if (result() != QDialog::Accepted && !isVisible())
            show();
        setButtonsEnabled(true);
        ShowDbError(e, Res::UnableBuildReport, QString());
    }
}

void TFSelDat::runReport(const QString& clause)
{
    // Every tag except 8 goes to the summaries, where unknown tags do nothing.
    if (m_tag != 8) {
        runSummary(clause);
        return;
    }
    DetailReport detail;
    detail.firstPassSql = TimesheetDetail::ProjectDetailSql(clause);
    detail.printIndexFields = QStringLiteral("PRJCOD;TEMDAT;EMPCOD;TEMCOD");
    detail.exactField = QStringLiteral("PRJCOD");
    detail.preview = [this](const QString& caption) {
        // The form is local to the lambda, so it is freed when Preview returns. The dialog is
        // hidden and accepted before Preview starts.
        TRapDetHeuPrj form;
        pump();
        form.SetPeriodCaption(caption);
        leaveForPreview();
        form.Preview();
    };
    runDetail(clause, detail);
}

void TFSelDat::emptyPeriod()
{
    closeWait();
    qui::DialogService::instance().message(this, Res::CaptionWarning, Res::EmptyPeriod, qui::Icon::Information);
    setButtonsEnabled(true);
}

void TFSelDat::leaveForPreview()
{
    closeWait();
    hide();
    accept();
}

void TFSelDat::showWait()
{
    // ShowWait is an optional hook of the data module; without it there is no wait window and pump
    // only processes events. m_wait is a QPointer, so it becomes null if the window is destroyed
    // elsewhere.
    m_wait = FData->ShowWait ? FData->ShowWait(0) : nullptr;
    pump();
}

void TFSelDat::runSummary(const QString& clause)
{
    const std::unique_ptr<SummaryReportForm> form = createSummary(m_tag);
    if (!form)
        return;
    const QDate first = firstDate();
    const QDate last = lastDate();
    form->QMaster->setSql(form->MasterSql(clause));
    SummaryReportForm::SetPeriod(form->QMaster, first, last);
    form->QMaster->prepare();
    form->QMaster->open();
    // An empty master result means there is nothing to print, so the other two queries are never
    // opened and the dialog stays up.
    if (form->QMaster->isEmpty() || form->QMaster->fieldByName(QStringLiteral("PrjCod"))->isNull()) {
        form->QMaster->close();
        form->QFac->close();
        form->QNotFac->close();
        emptyPeriod();
        return;
    }
    showWait();
    // Only the master statement gets the selection clause here. The other two receive just the
    // period.
    for (qdb::Query* q : { form->QFac, form->QNotFac }) {
        SummaryReportForm::SetPeriod(q, first, last);
        q->prepare();
        q->open();
        pump();
    }
    form->SetPeriodCaption(PeriodCaption(first, last));
    leaveForPreview();
    form->Preview();
}

void TFSelDat::runDetail(const QString& clause, const DetailReport& report)
{
    showWait();
    qdb::MemTable& work = *FData->TabMemGen;
    // The work table is defined before the build. It is released after the preview, or by
    // BitBtn1Click's handler on a database error.
    TimesheetDetail::DefineWorkTable(work);

    TimesheetDetail::Request request;
    request.firstPassSql = report.firstPassSql;
    request.clause = clause;
    request.first = firstDate();
    request.last = lastDate();
    request.printIndexFields = report.printIndexFields;
    request.exactField = report.exactField;
    request.progress = buildProgress(true);
    if (!TimesheetDetail::Build(FData->Db, work, request)) {
        emptyPeriod();
        return;
    }
    // preview hides and accepts the dialog itself, and the work table is released only after the
    // preview has returned.
    report.preview(PeriodCaption(request.first, request.last));
    TimesheetDetail::ReleaseWorkTable(work);
}

void TFSelDat::runPeriodOperation()
{
    const QDate first = firstDate();
    const QDate last = lastDate();
    setButtonsEnabled(false);
    hide();
    // Copied from the shared table. An unregistered tag gives an empty function, and the dialog
    // simply closes.
    const PeriodOperation operation = periodOperations().value(m_tag);
    // The dialog closes whatever the operation does, even when it fails.
    struct CloseAfter {
        TFSelDat* dialog;
        ~CloseAfter() { dialog->accept(); }
    } closeAfter { this };
    if (operation)
        operation(first, last);
}

std::function<void(int, int)> TFSelDat::buildProgress(bool showCounts)
{
    QLabel* waitText = showCounts && m_wait ? m_wait->findChild<QLabel*>(QStringLiteral("Label1")) : nullptr;
    // Shared, so every copy of the returned handler uses the same timer.
    auto sinceEvents = std::make_shared<QElapsedTimer>();
    sinceEvents->start();
    return [this, waitText, sinceEvents](int pass, int rows) {
        // Events go through every 40 ms: often enough to stay painted and answering, rarely
        // enough not to slow a build of a year's entries.
        if (sinceEvents->elapsed() < 40)
            return;
        if (waitText)
            waitText->setText(pass == 4 ? Res::BuildingReport[3] : Res::BuildingReport[pass - 1].arg(rows));
        pump();
        sinceEvents->restart();
    };
}

void TFSelDat::pump()
{
    if (m_wait)
        m_wait->repaint();
    // This runs inside the build, so repaints and clicks are handled mid-run; the disabled buttons
    // keep Ok from running twice.
    QCoreApplication::processEvents();
}

void TFSelDat::closeWait()
{
    if (!m_wait)
        return;
    m_wait->hide();
    m_wait->close();
    // Nulled so that a second call, for example from the destructor, does nothing.
    m_wait = nullptr;
}

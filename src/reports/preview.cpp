/*
 * Runs the preview window of a ReportJob: paging, zoom, printing, opening a saved report and
 * exporting. showPreview creates a window that deletes itself when closed and attaches the job.
 * Each pageAvailable notification updates the page range and the title, and a complete job enables
 * printing. updateCommands enables the commands from the job's state and from whether a command is
 * running. Each command runs inside a Command guard. A close asked for during a command, or while
 * the job is busy, is put off until the outermost command returns. Closing, or the focus moving to
 * another window of the program, releases the job, and that ends its preview.
 */
#include "preview.h"

#include "DialogService.h"
#include "FileFilter.h"
#include "PageView.h"
#include "Report.h"
#include "ReportError.h"
#include "ReportJob.h"
#include "Res.h"
#include "ui_preview.h"

#include <QApplication>
#include <QCloseEvent>
#include <QScopedValueRollback>
#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QWindow>

// Points to the most recently built window. The constructor sets it; closeEvent and the destructor
// clear it, but only while it still points to that window.
TFPreview* FPreview = nullptr;

namespace {

// The toolbar's pictures, drawn rather than shipped: a sheet of paper with a mark on it.
QIcon toolIcon(const QString& kind)
{
    QPixmap pm(32, 32);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor ink(40, 60, 120);
    p.setPen(QPen(ink, 2.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    auto sheet = [&](const QRectF& r) {
        p.setBrush(Qt::white);
        p.setPen(QPen(QColor(90, 90, 90), 1.6));
        p.drawRect(r);
        p.setPen(QPen(ink, 2.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    };
    // Draws a filled triangle 8 wide, running from y 8 to y 24. When left is true the tip points
    // left, at x; otherwise it points right, at x + 8.
    auto triangle = [&](double x, bool left) {
        QPainterPath path;
        path.moveTo(x + (left ? 8 : 0), 8);
        path.lineTo(x + (left ? 0 : 8), 16);
        path.lineTo(x + (left ? 8 : 0), 24);
        path.closeSubpath();
        p.setBrush(ink);
        p.drawPath(path);
    };
    // A kind not listed here draws nothing and leaves a transparent icon.
    if (kind == QLatin1String("first")) {
        p.drawLine(QPointF(8, 8), QPointF(8, 24));
        triangle(12, true);
    } else if (kind == QLatin1String("prior")) {
        triangle(11, true);
    } else if (kind == QLatin1String("next")) {
        triangle(13, false);
    } else if (kind == QLatin1String("last")) {
        triangle(12, false);
        p.drawLine(QPointF(24, 8), QPointF(24, 24));
    } else if (kind == QLatin1String("width")) {
        sheet(QRectF(4, 6, 24, 20));
        p.drawLine(QPointF(7, 16), QPointF(25, 16));
        p.drawLine(QPointF(7, 16), QPointF(10, 13));
        p.drawLine(QPointF(7, 16), QPointF(10, 19));
        p.drawLine(QPointF(25, 16), QPointF(22, 13));
        p.drawLine(QPointF(25, 16), QPointF(22, 19));
    } else if (kind == QLatin1String("100")) {
        sheet(QRectF(6, 3, 20, 26));
        QFont f(QStringLiteral("Liberation Sans"));
        f.setPixelSize(11);
        f.setBold(true);
        p.setFont(f);
        p.drawText(QRectF(6, 3, 20, 26), Qt::AlignCenter, QStringLiteral("1:1"));
    } else if (kind == QLatin1String("entire")) {
        sheet(QRectF(9, 4, 14, 18));
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(5, 2, 22, 24));
        p.drawLine(QPointF(12, 9), QPointF(20, 9));
        p.drawLine(QPointF(12, 13), QPointF(20, 13));
    } else if (kind == QLatin1String("print")) {
        sheet(QRectF(9, 3, 14, 10));
        p.setBrush(QColor(170, 170, 180));
        p.setPen(QPen(QColor(70, 70, 80), 1.6));
        p.drawRoundedRect(QRectF(3, 12, 26, 11), 2, 2);
        sheet(QRectF(9, 19, 14, 9));
    } else if (kind == QLatin1String("open")) {
        p.setBrush(QColor(240, 200, 90));
        p.setPen(QPen(QColor(150, 110, 30), 1.6));
        p.drawRect(QRectF(3, 9, 24, 17));
        p.drawRect(QRectF(3, 6, 10, 4));
    } else if (kind == QLatin1String("save")) {
        p.setBrush(QColor(60, 90, 160));
        p.setPen(QPen(QColor(30, 40, 80), 1.6));
        p.drawRect(QRectF(4, 4, 24, 24));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(9, 4, 14, 9));
        p.setBrush(QColor(210, 210, 210));
        p.drawRect(QRectF(8, 18, 16, 10));
    } else if (kind == QLatin1String("close")) {
        p.setPen(QPen(QColor(170, 30, 30), 3.2, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(8, 8), QPointF(24, 24));
        p.drawLine(QPointF(24, 8), QPointF(8, 24));
    }
    p.end();
    return QIcon(pm);
}

} // namespace

// A command of the window: a close asked for while it runs takes effect when it returns.
class TFPreview::Command {
public:
    // Commands can nest. Only the outermost one, when it returns to depth 0, refreshes the
    // commands and carries out a pending close. For example, if the focus is lost during a print,
    // the window closes when PrintClick returns.
    explicit Command(TFPreview* w) : m_w(w) { ++m_w->m_commandDepth; }
    ~Command()
    {
        if (--m_w->m_commandDepth > 0)
            return;
        m_w->updateCommands();
        if (m_w->m_closePending) {
            m_w->m_closePending = false;
            m_w->close();
        }
    }
    Command(const Command&) = delete;
    Command& operator=(const Command&) = delete;

private:
    TFPreview* m_w;
};

TFPreview::TFPreview(QWidget* parent)
    : QMainWindow(parent)
    , ui(new Ui::TFPreview)
{
    ui->setupUi(this);
    // A dialog-style frame with no title-bar buttons: only the window's own commands, or the
    // loss of the focus, close it.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    // Closing deletes the window, and the destructor releases the job in case it is still held.
    setAttribute(Qt::WA_DeleteOnClose);
    setProperty("helpContext", HelpContext);
    setWindowTitle(QStringLiteral("Loading ..."));
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans")});
    font.setPointSize(8);
    setFont(font);
    FPreview = this;

    const struct {
        QToolButton* button;
        const char* icon;
    } buttons[] = {{ui->FirstPage, "first"}, {ui->PriorPage, "prior"}, {ui->NextPage, "next"}, {ui->LastPage, "last"},
        {ui->PageWidth, "width"}, {ui->Zoom100, "100"}, {ui->EntirePage, "entire"}, {ui->PrintButton, "print"},
        {ui->OpenButton, "open"}, {ui->SaveButton, "save"}, {ui->CloseButton, "close"}};
    for (const auto& b : buttons) {
        b.button->setIcon(toolIcon(QLatin1String(b.icon)));
        b.button->setIconSize(QSize(20, 20));
        b.button->setFocusPolicy(Qt::NoFocus);
    }
    ui->Open1->setIcon(toolIcon(QStringLiteral("open")));
    ui->Save1->setIcon(toolIcon(QStringLiteral("save")));
    ui->Close1->setIcon(toolIcon(QStringLiteral("close")));

    connect(ui->FirstPage, &QToolButton::clicked, this, &TFPreview::FirstPageClick);
    connect(ui->PriorPage, &QToolButton::clicked, this, &TFPreview::PriorPageClick);
    connect(ui->NextPage, &QToolButton::clicked, this, &TFPreview::NextPageClick);
    connect(ui->LastPage, &QToolButton::clicked, this, &TFPreview::LastPageClick);
    connect(ui->PageWidth, &QToolButton::clicked, this, &TFPreview::PageWidthClick);
    connect(ui->Zoom100, &QToolButton::clicked, this, &TFPreview::Zoom100Click);
    connect(ui->EntirePage, &QToolButton::clicked, this, &TFPreview::EntirePageClick);
    connect(ui->PrintButton, &QToolButton::clicked, this, &TFPreview::PrintClick);
    connect(ui->OpenButton, &QToolButton::clicked, this, &TFPreview::OpenClick);
    connect(ui->SaveButton, &QToolButton::clicked, this, &TFPreview::SaveClick);
    connect(ui->CloseButton, &QToolButton::clicked, this, &TFPreview::CloseClick);
    connect(ui->Open1, &QAction::triggered, this, &TFPreview::OpenClick);
    connect(ui->Save1, &QAction::triggered, this, &TFPreview::SaveClick);
    connect(ui->Close1, &QAction::triggered, this, &TFPreview::CloseClick);
    // Changes made in code go through setPageSelector, which blocks this signal, so only the
    // user's changes reach SpinPageChange.
    connect(ui->SpinPage, &QSpinBox::valueChanged, this, &TFPreview::SpinPageChange);
    connect(ui->SpinZoom, &QSpinBox::valueChanged, this, &TFPreview::SpinZoomChange);
    connect(ui->QRPreview1, &qrep::PageView::pageAvailable, this, &TFPreview::QRPreview1PageAvailable);
    // A fit mode follows the view's size: the selector shows the zoom it comes to.
    connect(ui->QRPreview1, &qrep::PageView::zoomChanged, this, &TFPreview::showZoom);
    connect(qGuiApp, &QGuiApplication::focusWindowChanged, this, &TFPreview::onFocusWindowChanged);

    // Until a job completes, the printer's range is all pages, with a placeholder of 1 to 1.
    m_printer.setPrintRange(QPrinter::AllPages);
    m_printer.setFromTo(1, 1);
    updateCommands();
}

TFPreview::~TFPreview()
{
    if (FPreview == this)
        FPreview = nullptr;
    releaseJob(); // a window destroyed without closing ends its preview too
    delete ui;
}

TFPreview* TFPreview::showPreview(qrep::Report* sourceReport, qrep::ReportJob& job)
{
    auto* window = new TFPreview;
    window->setSourceReport(sourceReport);
    window->attachJob(&job);
    window->show();
    window->raise();
    window->activateWindow();
    return window;
}

void TFPreview::attachJob(qrep::ReportJob* job)
{
    // Attaching the same job again does nothing, so it is not connected twice and its preview is
    // not ended.
    if (job == m_job)
        return;
    // The previous job is let go first, which ends its preview before the new job is shown.
    releaseJob();
    m_job = job;
    ui->QRPreview1->setJob(job);
    if (job) {
        connect(job, &qrep::ReportJob::stateChanged, this, &TFPreview::updateCommands);
        connect(job, &qrep::ReportJob::busyChanged, this, &TFPreview::updateCommands);
    }
    updateCommands();
}

// The window no longer shows its job: the page view lets go of it, and its preview ends
// (deferred by the job while a print or an export of it runs).
void TFPreview::releaseJob()
{
    ui->QRPreview1->setJob(nullptr);
    // The QPointer becomes null if the job has been destroyed meanwhile. The window disconnects
    // before calling endPreview, so signals the job sends while ending no longer reach this
    // window.
    const QPointer<qrep::ReportJob> job = m_job;
    if (job)
        disconnect(job, nullptr, this, nullptr);
    m_job = nullptr;
    if (job)
        job->endPreview();
}

qrep::PageView* TFPreview::pageView() const
{
    return ui->QRPreview1;
}

QString TFPreview::saveFilter()
{
    // Builds "description|*extension" pairs joined by '|', in the order of the export table.
    // SaveClick relies on that order to map the chosen entry back to a format.
    QStringList parts;
    for (const qrep::ExportFormat& f : qrep::exportFormats())
        parts << f.filter() << QLatin1Char('*') + f.extension;
    return parts.join(QLatin1Char('|'));
}

QString TFPreview::openFilter()
{
    const qrep::ExportFormat& f = qrep::exportFormat(qrep::ExportType::PreparedReport);
    return f.filter() + QStringLiteral("|*") + f.extension;
}

// "out/report" gets the format's extension appended; "my.report" is returned unchanged.
QString TFPreview::withExtension(const QString& fileName, qrep::ExportType type)
{
    // Any "." counts, one in a folder name too.
    if (fileName.contains(QLatin1Char('.')))
        return fileName;
    return fileName + qrep::exportFormat(type).extension;
}

void TFPreview::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // Only the first show sets the window up. A later show, after the window was minimised for
    // example, does not reset the pages or the zoom.
    if (!m_shownOnce) {
        m_shownOnce = true;
        FormShow();
    }
}

void TFPreview::FormShow()
{
    // The next page notification sets up the page selector and the zoom. Printing stays off until
    // the job is complete.
    m_firstPagePending = true;
    m_printAllowed = false;
    ui->PrintButton->setEnabled(false);
    setWindowState(windowState() | Qt::WindowMaximized);
    // A job that had pages before the window was shown gets no notification for them.
    if (m_job && m_job->pageCount() > 0)
        QRPreview1PageAvailable(m_job->pageCount());
}

QString TFPreview::pagesText(int count, const QString& separator) const
{
    const QString title = m_job ? m_job->title() : QString();
    // With 3 pages and the separator " - " the result is "Title - 3 pages"; any other separator
    // gives "Title (3 pages)". A count of 1 gives the singular.
    if (separator == QLatin1String(" - "))
        return title + separator + QString::number(count) + (count == 1 ? QStringLiteral(" page") : QStringLiteral(" pages"));
    return title + (count == 1 ? QStringLiteral(" (1 page)") : QStringLiteral(" (%1 pages)").arg(count));
}

void TFPreview::setPageSelector(int value, int maximum)
{
    // Signals are blocked so the change does not call SpinPageChange. The maximum is at least 1,
    // so a job with no pages still gets the range 1 to 1.
    const QSignalBlocker block(ui->SpinPage);
    ui->SpinPage->setRange(1, std::max(1, maximum));
    ui->SpinPage->setValue(value);
}

void TFPreview::showZoom(int percent)
{
    const QSignalBlocker block(ui->SpinZoom);
    ui->SpinZoom->setValue(percent);
}

void TFPreview::pressZoomButton(QWidget* button)
{
    for (QToolButton* b : {ui->PageWidth, ui->Zoom100, ui->EntirePage})
        b->setChecked(b == button);
}

// Goes to page 1, fits the page width, checks the matching button and shows the zoom percentage
// that fitting produced.
void TFPreview::firstPageInitialisation()
{
    const int count = m_job ? m_job->pageCount() : 0;
    setPageSelector(1, count);
    ui->QRPreview1->zoomToPageWidth();
    pressZoomButton(ui->PageWidth);
    showZoom(ui->QRPreview1->zoom());
    m_firstPagePending = false;
}

void TFPreview::QRPreview1PageAvailable(int pageNum)
{
    // Notifications that arrive after the job has been released are ignored.
    if (!m_job)
        return;
    if (m_firstPagePending)
        firstPageInitialisation();
    {
        const QSignalBlocker block(ui->SpinPage);
        // While the job is producing, the selector's maximum grows with each page that becomes
        // available.
        ui->SpinPage->setMaximum(std::max(1, pageNum));
    }
    QString caption = pagesText(pageNum, QString());
    switch (m_job->state()) {
    case qrep::ReportJob::State::NotStarted:
        caption += QStringLiteral("Ready");
        break;
    case qrep::ReportJob::State::Producing:
        caption += QStringLiteral("Busy");
        break;
    // Once the job is complete, the title is rebuilt from the final page count and the print range
    // becomes 1 to that count, at least 1. Printing is allowed from this point on.
    case qrep::ReportJob::State::Complete: {
        const int c = m_job->pageCount();
        caption = pagesText(c, QString());
        m_printer.setPrintRange(QPrinter::AllPages);
        m_printer.setFromTo(1, std::max(1, c));
        m_printMaxPage = std::max(1, c);
        const QSignalBlocker block(ui->SpinPage);
        ui->SpinPage->setMaximum(std::max(1, c));
        m_printAllowed = true;
        break;
    }
    }
    setWindowTitle(caption);
    updateCommands();
}

void TFPreview::updateCommands()
{
    // Idle means there is no job, or the job is complete and not busy. Commands are free only when
    // the window is also idle of its own commands. Save needs a job, and Print also needs a
    // completed job with at least one page.
    const bool idle = !m_job || (m_job->state() == qrep::ReportJob::State::Complete && !m_job->isBusy());
    const bool free = idle && m_commandDepth == 0;
    ui->OpenButton->setEnabled(free);
    ui->Open1->setEnabled(free);
    ui->SaveButton->setEnabled(free && m_job);
    ui->Save1->setEnabled(free && m_job);
    ui->PrintButton->setEnabled(free && m_job && m_printAllowed && m_job->pageCount() > 0);
}

// --- Paging and zoom -------------------------------------------------------------------------

void TFPreview::FirstPageClick()
{
    Command command(this);
    // Events handled here run with the command open, so any close they ask for waits until this
    // click returns.
    QCoreApplication::processEvents();
    setPageSelector(1, ui->SpinPage->maximum());
    ui->QRPreview1->showPage(1);
}

void TFPreview::PriorPageClick()
{
    Command command(this);
    QCoreApplication::processEvents();
    const int page = ui->SpinPage->value();
    // On page 1 there is nothing earlier to show.
    if (page < 2)
        return;
    setPageSelector(page - 1, ui->SpinPage->maximum());
    ui->QRPreview1->showPage(page - 1);
}

void TFPreview::NextPageClick()
{
    Command command(this);
    QCoreApplication::processEvents();
    const int page = ui->SpinPage->value();
    const int count = m_job ? m_job->pageCount() : 0;
    // The click stops at the last page produced so far. While the job is still producing, the
    // selector's maximum is raised to the new page.
    if (page >= count)
        return;
    setPageSelector(page + 1, std::max(ui->SpinPage->maximum(), page + 1));
    ui->QRPreview1->showPage(page + 1);
}

void TFPreview::LastPageClick()
{
    Command command(this);
    QCoreApplication::processEvents();
    const int count = m_job ? m_job->pageCount() : 0;
    if (count < 1)
        return;
    setPageSelector(count, std::max(ui->SpinPage->maximum(), count));
    ui->QRPreview1->showPage(count);
}

void TFPreview::SpinPageChange(int page)
{
    // This runs outside a Command; setPageSelector blocks this handler for changes made in code.
    ui->QRPreview1->showPage(page); // the view ignores a page it does not have
}

void TFPreview::SpinZoomChange(int percent)
{
    Command command(this);
    QCoreApplication::processEvents();
    ui->QRPreview1->setZoom(percent);
}

void TFPreview::PageWidthClick()
{
    Command command(this);
    QCoreApplication::processEvents();
    ui->QRPreview1->zoomToPageWidth();
    showZoom(ui->QRPreview1->zoom());
    pressZoomButton(ui->PageWidth);
}

void TFPreview::Zoom100Click()
{
    Command command(this);
    QCoreApplication::processEvents();
    ui->QRPreview1->setZoom(100);
    showZoom(100);
    pressZoomButton(ui->Zoom100);
}

void TFPreview::EntirePageClick()
{
    Command command(this);
    QCoreApplication::processEvents();
    ui->QRPreview1->zoomToEntirePage();
    showZoom(ui->QRPreview1->zoom());
    pressZoomButton(ui->EntirePage);
}

// --- Print, open, save -----------------------------------------------------------------------

void TFPreview::PrintClick()
{
    // Printing needs a job that can print and has completed.
    if (!m_job || !m_job->canPrint() || !m_printAllowed)
        return;
    Command command(this);
    // With the command open, this disables Open, Save and Print while the dialog is shown.
    updateCommands();
    bool chosen;
    {
        // While the dialog is shown, the focus moving to it does not close the window. The
        // rollback restores the flag even if the dialog throws.
        const QScopedValueRollback own(m_inOwnDialog, true);
        chosen = qui::DialogService::instance().print(this, &m_printer);
    }
    // Checked again after the dialog: a cancelled dialog, or a window that no longer holds a job,
    // prints nothing.
    if (!chosen || !m_job) {
        updateCommands();
        return;
    }
    ui->PrintButton->setEnabled(false);
    qrep::PrintSettings settings;
    settings.copies = std::max(1, m_printer.copyCount());
    settings.printerName = m_printer.printerName();
    // A page range of 3 to 2 prints page 3 only. A range whose first page is 0 or less, or any
    // other kind of range, prints pages 1 to the job's page count.
    if (m_printer.printRange() == QPrinter::PageRange && m_printer.fromPage() > 0) {
        settings.fromPage = m_printer.fromPage();
        settings.toPage = std::max(m_printer.fromPage(), m_printer.toPage());
    } else {
        settings.fromPage = 1;
        settings.toPage = m_job->pageCount();
    }
    // The source report receives the same copies, printer and pages as this print.
    if (m_sourceReport)
        m_sourceReport->setPrintSettings(settings);
    try {
        m_job->print(&m_printer, settings);
    } catch (const qrep::ReportError& e) {
        // tell asks for a close, which takes effect when this command returns.
        tell(Res::CaptionError, e.message());
    }
    updateCommands();
}

void TFPreview::OpenClick()
{
    if (m_job && (m_job->state() != qrep::ReportJob::State::Complete || m_job->isBusy()))
        return; // never into a job still being produced (the command is disabled meanwhile)
    Command command(this);
    updateCommands();
    QString name;
    {
        const QScopedValueRollback own(m_inOwnDialog, true);
        name = qui::DialogService::instance().openFileName(this, QStringLiteral("Open"),
            QCoreApplication::applicationDirPath(), openFilter());
    }
    if (name.isEmpty()) {
        updateCommands();
        return;
    }
    // A file that does not exist is reported. Because the message box asks for a close, the window
    // closes when this command returns.
    if (!QFile::exists(name)) {
        tell(Res::AppTitle, QStringLiteral("Unable to open file : ") + name);
        return;
    }
    // A window with no job creates its own job, a child of the window, and attaches it, so a saved
    // report can be opened on its own.
    if (!m_job) {
        m_ownJob = new qrep::ReportJob(this);
        attachJob(m_ownJob);
    }
    try {
        m_job->load(name);
    } catch (const qrep::ReportError& e) {
        tell(Res::CaptionError, e.message()); // the pages shown stay as they were
        return;
    }
    setPageSelector(1, m_job->pageCount());
    ui->QRPreview1->showPage(1);
    ui->QRPreview1->viewport()->update();
    if (m_job->title().isEmpty())
        m_job->setTitle(name);
    setWindowTitle(pagesText(m_job->pageCount(), QStringLiteral(" - ")));
    // A loaded file starts over as a new report: page 1, page width, and the width button checked.
    m_firstPagePending = true;
    firstPageInitialisation();
    updateCommands();
}

void TFPreview::SaveClick()
{
    if (!m_job)
        return;
    Command command(this);
    updateCommands();
    const QString filter = saveFilter();
    const QStringList entries = qui::qtFilterEntries(filter);
    // The first entry, the first export format, is selected by default.
    QString selected = entries.value(0);
    QString name;
    {
        const QScopedValueRollback own(m_inOwnDialog, true);
        name = qui::DialogService::instance().saveFileName(this, QStringLiteral("Save As"),
            QCoreApplication::applicationDirPath(), filter, &selected, QString());
    }
    if (name.isEmpty() || !m_job) {
        updateCommands();
        return;
    }
    // The filter's entries are the export table's rows, in its order.
    const QList<qrep::ExportFormat>& formats = qrep::exportFormats();
    // The chosen entry's position in the filter gives its row in the export table. An entry that
    // is not found falls back to the first format.
    const int index = int(entries.indexOf(selected));
    const qrep::ExportType type = formats.at(index >= 0 && index < formats.size() ? index : 0).type;
    name = withExtension(name, type);

    const bool complete = m_job->state() == qrep::ReportJob::State::Complete && !m_job->isBusy();
    try {
        // Before the job is complete nothing is written, and nothing is said; a loaded file has
        // no report to run again, so its exports write nothing (saveAs() returns false).
        if (complete)
            m_job->saveAs(type, name);
    } catch (const qrep::ExportError& e) {
        tell(Res::CaptionError, e.message());
    } catch (const qrep::ReportError& e) {
        tell(Res::CaptionError, e.message());
    }
    updateCommands();
}

// --- Closing ---------------------------------------------------------------------------------

void TFPreview::CloseClick()
{
    close();
}

void TFPreview::tell(const QString& caption, const QString& text)
{
    // Shows a warning message box with an OK button.
    qui::DialogService::instance().message(this, caption, text, qui::Icon::Warning, qui::Buttons::Ok);
    // The message box took the focus from the window: it closes, as on any loss of focus.
    requestClose();
}

void TFPreview::requestClose()
{
    // The close is put off while a command runs or while the job is busy. The pending close is
    // carried out when the outermost command returns.
    if (m_commandDepth > 0 || (m_job && m_job->isBusy())) {
        m_closePending = true;
        return;
    }
    close();
}

void TFPreview::onFocusWindowChanged(QWindow* window)
{
    // Another window of the program took the focus (not another program, and not one of the
    // window's own file and print dialogs; its message boxes do count).
    if (!window || !isVisible() || m_inOwnDialog || m_closing)
        return;
    // The window itself has gained the focus, so from now on losing it counts.
    if (window == windowHandle()) {
        m_hadFocus = true;
        return;
    }
    // Only a loss counts: the focus the window manager hands back to the main window while the
    // preview is coming up (the selection dialog just hid) is not the user going elsewhere.
    if (m_hadFocus)
        requestClose();
}

void TFPreview::closeEvent(QCloseEvent* event)
{
    if (m_commandDepth > 0 || (m_job && m_job->isBusy())) {
        // A command (a print or an export among them) is running: close once it has returned.
        m_closePending = true;
        event->ignore();
        return;
    }
    // From here on, focus changes caused by the closing itself do not ask for another close.
    m_closing = true;
    // The window ends the preview once its page view has let go of the job: production stops
    // after the current row and the report's after-preview handler runs. The pages stay with
    // the report's run.
    releaseJob();
    // The global is cleared only while it still points to this window, so a newer window keeps its
    // entry.
    if (FPreview == this)
        FPreview = nullptr;
    // Accepting the close deletes the window, because of WA_DeleteOnClose.
    event->accept();
}

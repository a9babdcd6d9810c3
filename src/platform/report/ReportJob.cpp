/*
 * Keeps the pages of one report run and serves them for showing, printing, saving, loading and
 * exporting. The report fills the job once: beginProduction() hands out the member ProductionSink,
 * its addPage() appends each page and signals it, and finishProduction() marks the job Complete. A
 * print or export of a job with a report runs the report again through a local sink: PrintSink
 * paints pages in the requested range onto a PrinterOutput, and WriterSink forwards every page to
 * an ExportWriter. checkIdle() gates those operations, and BusyGuard holds the busy flag for the
 * length of a fresh run. endPreview() is deferred while production or such a run is going on;
 * finishProduction() or setBusy(false) completes it.
 */
#include "ReportJob.h"

#include "ExportWriter.h"
#include "QrpFile.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>

namespace qrep {

namespace {

// Paints pages onto a printer, one after the other, starting the print job at the first page.
class PrinterOutput {
public:
    // The printer is not owned. No print job starts until the first paint() call begins the
    // painter.
    explicit PrinterOutput(QPrinter* printer) : m_printer(printer) { }
    // finish() ends the painter, so an active painter here means finish() was not reached; the
    // printer job is aborted rather than left open.
    ~PrinterOutput()
    {
        if (m_painter.isActive()) // an exception cut the print short
            m_printer->abort();
    }

    // The first call sets the layout from that page's size and begins the job; later calls only
    // ask for a new page, so later pages keep the first page's layout.
    void paint(const PreparedPage& page)
    {
        const QPageSize size(page.sizeMm, QPageSize::Millimeter);
        if (!m_painter.isActive()) {
            m_printer->setFullPage(true);
            // Full page with zero margins, so drawing starts at the paper edge. A 297 x 210 mm
            // page is wider than tall and gives Landscape.
            m_printer->setPageLayout(QPageLayout(size, page.sizeMm.width() > page.sizeMm.height() ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF()));
            if (!m_painter.begin(m_printer))
                throw ReportError(ReportError::Kind::Printer,
                    QStringLiteral("The printer \"%1\" cannot be used.").arg(m_printer->printerName().isEmpty() ? m_printer->outputFileName() : m_printer->printerName()));
        } else {
            if (!m_printer->newPage())
                throw ReportError(ReportError::Kind::Printer, QStringLiteral("The printer refused a new page."));
        }
        // Device pixels per millimetre of the paper.
        const double ppm = m_printer->resolution() / 25.4;
        // At 600 dpi the factor is 600 / 25.4 ≈ 23.62, so a 210 mm wide page spans about 4961
        // device pixels.
        paintPage(m_painter, page, ppm);
    }

    // Does nothing when no page was painted, because the painter never began. A successful end()
    // leaves the painter inactive, so the destructor does not abort afterwards.
    void finish()
    {
        if (m_painter.isActive() && !m_painter.end())
            throw ReportError(ReportError::Kind::Printer, QStringLiteral("The print job could not be completed."));
    }

private:
    QPrinter* m_printer;
    QPainter m_painter;
};

// The pages of a fresh run that fall in the range go to the printer as they are produced; when
// the printer cannot make copies itself they are also kept for the further copies.
class PrintSink final : public PageSink {
public:
    // from and to are 1-based report page numbers; a to of 0 or less means no upper bound. keep is
    // set only when the job must paint the further copies itself.
    PrintSink(PrinterOutput& out, int from, int to, bool keep)
        : m_out(out), m_from(from), m_to(to), m_keep(keep)
    {
    }
    void addPage(PreparedPage page) override
    {
        // Every page the run produces is counted, including skipped ones, so the range refers to
        // the report's own numbering. With from 3 and to 4, pages 1–2 and 5 onward are skipped,
        // but the run still goes through them.
        ++m_number;
        if (m_number < m_from || (m_to > 0 && m_number > m_to))
            return;
        m_out.paint(page);
        // paint() takes the page by const reference, so it can be moved into kept once it has been
        // painted.
        if (m_keep)
            kept.append(std::move(page));
    }
    QList<PreparedPage> kept;

private:
    PrinterOutput& m_out;
    int m_from, m_to;
    bool m_keep;
    int m_number = 0;
};

// Forwards each page straight to the writer and keeps none.
class WriterSink final : public PageSink {
public:
    explicit WriterSink(ExportWriter& writer) : m_writer(writer) { }
    void addPage(PreparedPage page) override { m_writer.writePage(page); }

private:
    ExportWriter& m_writer;
};

// A function-local static, built on first use, so the returned reference stays valid for the
// program's lifetime.
const PreparedPage& emptyPage()
{
    static const PreparedPage page;
    return page;
}

} // namespace

// The state keeps its member default of Complete, and there is no rerun, so hasReport() is false.
ReportJob::ReportJob(QObject* parent)
    : QObject(parent)
{
}

// m_source is a QPointer, so hasReport() turns false by itself once the report is destroyed.
ReportJob::ReportJob(Rerun rerun, const QObject* source, QObject* parent)
    : QObject(parent)
    , m_rerun(std::move(rerun))
    , m_source(source)
    , m_state(State::NotStarted)
{
}

ReportJob::~ReportJob() = default; // the views hold the job through a QPointer

// Takes 1-based numbers. Out of range, it warns and returns the shared empty page instead of
// throwing: with 5 pages, page(6) logs "page 6 of 5".
const PreparedPage& ReportJob::page(int pageNumber) const
{
    if (pageNumber < 1 || pageNumber > m_pages.size()) {
        qWarning("qrep::ReportJob::page: page %d of %d", pageNumber, int(m_pages.size()));
        return emptyPage();
    }
    return m_pages.at(pageNumber - 1);
}

// The first call moves the state away from NotStarted, so any second call throws.
PageSink& ReportJob::beginProduction()
{
    if (m_state != State::NotStarted)
        throw ReportError(ReportError::Kind::State,
            QStringLiteral("The pages of the report \"%1\" have already been produced.").arg(m_title));
    m_state = State::Producing;
    emit stateChanged(m_state);
    return m_production;
}

// The page is appended before the signal, so a receiver can read page(n) at once. The first page
// emits 1.
void ReportJob::ProductionSink::addPage(PreparedPage page)
{
    m_job.m_pages.append(std::move(page));
    emit m_job.pageAvailable(int(m_job.m_pages.size()));
}

// The early return makes repeated calls emit nothing twice.
void ReportJob::finishProduction()
{
    if (m_state == State::Complete)
        return;
    m_state = State::Complete;
    // The last page-available notification already sees the job complete.
    emit pageAvailable(int(m_pages.size()));
    emit stateChanged(m_state);
    // While a print or export run is busy, the deferred end waits for setBusy(false) instead.
    if (m_previewEndPending && !m_busy)
        finishPreviewEnd();
}

// The producing check comes first, so a job that is still producing reports that even when it is
// also busy. operation is inserted into the message.
void ReportJob::checkIdle(const char* operation) const
{
    if (m_state != State::Complete)
        throw ReportError(ReportError::Kind::State,
            QStringLiteral("The report \"%1\" is still being produced; %2 is not possible yet.").arg(m_title, QLatin1String(operation)));
    if (m_busy)
        throw ReportError(ReportError::Kind::State,
            QStringLiteral("The report \"%1\" is being printed or exported; %2 is not possible now.").arg(m_title, QLatin1String(operation)));
}

// Unchanged values emit nothing. Clearing busy on a complete job carries out a preview end that
// was deferred meanwhile.
void ReportJob::setBusy(bool busy)
{
    if (m_busy == busy)
        return;
    m_busy = busy;
    emit busyChanged(busy);
    if (!busy && m_previewEndPending && m_state == State::Complete)
        finishPreviewEnd();
}

namespace {
// Sets busy on construction and clears it on destruction, so busy is cleared even when the run or
// the printer throws.
struct BusyGuard {
    std::function<void(bool)> set;
    explicit BusyGuard(std::function<void(bool)> s) : set(std::move(s)) { set(true); }
    ~BusyGuard() { set(false); }
};
} // namespace

void ReportJob::print(QPrinter* printer, const PrintSettings& settings)
{
    checkIdle("printing");
    if (!printer)
        throw ReportError(ReportError::Kind::Printer, QStringLiteral("No printer was chosen."));
    // copies and fromPage below 1 become 1. A toPage of 0 or less means up to the last page.
    const int copies = std::max(1, settings.copies);
    const int from = std::max(1, settings.fromPage);
    const int to = settings.toPage;
    printer->setDocName(m_title);
    // With 3 copies on a printer that cannot make copies, the copy count is 1 and ownCopies is 3.
    // The run paints its pages live, and the kept pages are painted twice more.
    const bool printerCopies = copies > 1 && printer->supportsMultipleCopies();
    printer->setCopyCount(printerCopies ? copies : 1);
    const int ownCopies = printerCopies ? 1 : copies;

    // Declared before out, so it is destroyed after it: a print that was cut short is aborted
    // before busy clears and any pending preview end fires.
    BusyGuard busy([this](bool b) { setBusy(b); });
    PrinterOutput out(printer);
    if (hasReport()) {
        PrintSink sink(out, from, to, ownCopies > 1);
        m_rerun(sink, &settings);
        // With ownCopies 1 nothing was kept and this loop does not run.
        for (int c = 1; c < ownCopies; ++c)
            for (const PreparedPage& p : std::as_const(sink.kept))
                out.paint(p);
    } else {
        // With 10 pages, from 3 and to 20 give last 10, so pages 3..10 are printed. A from past
        // last paints nothing, and finish() then does nothing.
        const int last = to > 0 ? std::min(to, pageCount()) : pageCount();
        for (int c = 0; c < ownCopies; ++c)
            for (int n = from; n <= last; ++n)
                out.paint(m_pages.at(n - 1));
    }
    // An exception before this point leaves the painter active, and out's destructor aborts the
    // job.
    out.finish();
}

void ReportJob::save(const QString& fileName) const
{
    checkIdle("saving");
    QrpFile::write(fileName, {m_title, m_pages});
}

// checkIdle guarantees the state is Complete, and load leaves it that way. Only the pages are
// taken from the file; the job's title is kept.
void ReportJob::load(const QString& fileName)
{
    checkIdle("opening a file");
    QrpContents c = QrpFile::read(fileName); // throws before anything changes
    m_pages = std::move(c.pages);
    // From here on hasReport() stays false, so print() uses these pages and exportTo() writes
    // nothing.
    m_loaded = true;
    emit pagesReplaced();
    emit pageAvailable(int(m_pages.size()));
}

bool ReportJob::exportTo(ExportWriter& writer, const QString& fileName)
{
    // Checked before hasReport(), so a producing or busy job throws rather than returning false.
    checkIdle("exporting");
    if (!hasReport())
        return false;
    BusyGuard busy([this](bool b) { setBusy(b); });
    // The guard outlives the try block, so busy clears only after the writer has been aborted.
    try {
        writer.begin(fileName, m_title);
        WriterSink sink(writer);
        m_rerun(sink, nullptr);
        writer.end();
    } catch (...) {
        writer.abort();
        throw;
    }
    return true;
}

// A format with no factory stands for the job's own prepared-report file.
bool ReportJob::saveAs(ExportType type, const QString& fileName)
{
    const ExportFormat& format = exportFormat(type);
    if (!format.create) { // the prepared report: the job's own pages
        save(fileName);
        return true;
    }
    checkIdle("exporting"); // before a writer is made for nothing
    if (!hasReport())
        return false;
    const std::unique_ptr<ExportWriter> writer = format.create();
    return exportTo(*writer, fileName);
}

// The stop request is set even when the end is deferred, so the preview's run stops after the
// current row.
void ReportJob::endPreview()
{
    if (m_previewEnded || m_previewEndPending)
        return;
    m_stopRequested = true;
    if (m_state == State::Producing || m_busy) {
        m_previewEndPending = true; // the run going on ends first
        return;
    }
    finishPreviewEnd();
}

// The pending flag is cleared before the guard, so a later endPreview() can still return early on
// m_previewEnded.
void ReportJob::finishPreviewEnd()
{
    m_previewEndPending = false;
    if (m_previewEnded)
        return;
    m_previewEnded = true;
    emit previewEnded();
}

} // namespace qrep

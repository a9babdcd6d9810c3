/*
 * Implements the report's setup and its three ways to run: run() and prepare() into a sink,
 * runFresh() for a job's print or export, and preview(), which feeds a ReportJob and then waits in
 * a local event loop until the preview ends. Each run first passes checkNotRunning() and then
 * holds a RunningGuard, so a second run started during one throws ReportError(State). Each
 * ReportRun gets its own stop predicate: requestStop() or quitting stops run(); only quitting
 * stops runFresh(); preview() also stops when the job's end is requested. A process-wide flag, set
 * on aboutToQuit, feeds every one of these predicates.
 */
#include "Report.h"

#include "Expression.h"
#include "ReportError.h"
#include "ReportRun_p.h"

#include "Dataset.h"

#include <QCoreApplication>
#include <QEventLoop>

namespace qrep {

namespace {

// Set once the application is about to quit: runs stop, a preview waiting for its window returns.
bool g_quitting = false;

// Connects only once per process. A report built before the application exists connects later,
// when the next report is constructed.
void watchQuit()
{
    static bool connected = false;
    if (connected || !QCoreApplication::instance())
        return;
    connected = true;
    QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, [] { g_quitting = true; });
}

// closingDown() covers the case where the aboutToQuit connection was never made.
bool quitting() { return g_quitting || QCoreApplication::closingDown(); }

// Collects the pages of prepare() in memory, in order.
class ListSink final : public PageSink {
public:
    QList<PreparedPage> pages;
    void addPage(PreparedPage page) override { pages.append(std::move(page)); }
};

} // namespace

Report::Report(QObject* parent)
    : QObject(parent)
{
    watchQuit();
}

Report::Report(ReportTemplate reportTemplate, QObject* parent)
    : Report(parent)
{
    setTemplate(std::move(reportTemplate));
}

Report::~Report() = default; // the job's rerun function holds the report through a QPointer

void Report::setTemplate(ReportTemplate reportTemplate)
{
    checkNotRunning();
    // Every expression must parse: a template error shows at once, not in the middle of a run.
    for (const BandDef& b : reportTemplate.bands) {
        if (b.type == BandType::GroupHeader)
            Expression::parse(b.expression);
        for (const ElementDef& e : b.elements)
            if (e.type == ElementType::Field || e.type == ElementType::Expression)
                Expression::parse(e.expression);
    }
    m_template = std::move(reportTemplate);
    // A new template replaces any title set earlier and drops the run-time captions, which were
    // keyed by the old template's element names.
    m_title = m_template.title;
    m_captions.clear();
}

void Report::setDataSet(qdb::Dataset* dataSet, const QString& name)
{
    m_dataSet = dataSet;
    m_dataSetName = name;
}

void Report::addDataSet(qdb::Dataset* dataSet, const QString& name)
{
    // A null data set is ignored; adding the same data set twice lists it twice.
    if (dataSet)
        m_ownDataSets.append({dataSet, name});
}

void Report::addRunDataSet(qdb::Dataset* dataSet, const QString& name)
{
    if (dataSet)
        m_runDataSets.append({dataSet, name});
}

QString Report::qualifierOf(qdb::Dataset* dataSet, const QString& name) const
{
    // An explicit name wins over objectName(); a null data set with no name gives an empty
    // qualifier.
    if (!name.isEmpty())
        return name;
    return dataSet ? dataSet->objectName() : QString();
}

void Report::setCaption(const QString& elementName, const QString& text)
{
    const ElementDef* e = m_template.element(elementName);
    if (!e || e->type != ElementType::Label) {
        qWarning("qrep::Report::setCaption: no label named \"%s\"", qPrintable(elementName));
        return;
    }
    // The key is lower-cased, so "Title" and "TITLE" name the same caption.
    m_captions.insert(elementName.toLower(), text);
}

QString Report::caption(const QString& elementName) const
{
    // A run-time caption wins over the design-time one; an unknown element gives an empty string.
    if (const auto it = m_captions.constFind(elementName.toLower()); it != m_captions.constEnd())
        return it.value();
    const ElementDef* e = m_template.element(elementName);
    return e ? e->caption : QString();
}

void Report::resetCaptions() { m_captions.clear(); }

void Report::setBeforePrint(const QString& bandName, BeforeBandHandler handler)
{
    // Q_ASSERT_X is compiled out in release builds, and the handler is then stored anyway.
    Q_ASSERT_X(m_template.band(bandName), "qrep::Report::setBeforePrint", "no such band");
    m_beforeBand.insert(bandName.toLower(), std::move(handler));
}

void Report::setAfterPrint(const QString& bandName, AfterBandHandler handler)
{
    Q_ASSERT_X(m_template.band(bandName), "qrep::Report::setAfterPrint", "no such band");
    m_afterBand.insert(bandName.toLower(), std::move(handler));
}

void Report::setOnPrint(const QString& elementName, PrintHandler handler)
{
    Q_ASSERT_X(m_template.element(elementName), "qrep::Report::setOnPrint", "no such element");
    m_onPrintElement.insert(elementName.toLower(), std::move(handler));
}

void Report::checkNotRunning() const
{
    if (m_running)
        throw ReportError(ReportError::Kind::State, QStringLiteral("The report \"%1\" is already being produced.").arg(m_title));
}

namespace {
// Marks a report as running for the length of one run, whatever way the run ends.
struct RunningGuard {
    // The destructor also runs when a run throws, so m_running never stays set.
    bool& running;
    explicit RunningGuard(bool& r) : running(r) { running = true; }
    ~RunningGuard() { running = false; }
};
} // namespace

void Report::run(PageSink& sink, bool processEvents)
{
    checkNotRunning();
    RunningGuard guard(m_running);
    // Reset on each run, so a stop requested for an earlier run does not end this one.
    m_stop = false;
    emit runStarted();
    ReportRun run(*this, sink, processEvents, [this] { return m_stop || quitting(); });
    run.exec();
    emit runFinished();
}

void Report::runFresh(PageSink& sink)
{
    checkNotRunning();
    RunningGuard guard(m_running);
    m_stop = false;
    emit runStarted();
    // Only the program's end cuts a fresh run short (see ReportJob): a closed preview waits.
    ReportRun run(*this, sink, true, [] { return quitting(); });
    // exec() returns false only when the predicate stopped the run, which here means the program
    // is quitting; that becomes a ReportError, so the caller gets a failure rather than fewer
    // pages.
    const bool completed = run.exec();
    emit runFinished();
    if (!completed)
        throw ReportError(ReportError::Kind::State,
            QStringLiteral("The report \"%1\" was stopped because the program is closing.").arg(m_title));
}

QStringList Report::checkNames()
{
    // Uses only the report's data set and the addDataSet() ones; the run data sets come from the
    // before-print handler, which is not raised here.
    RunResolver resolver;
    if (m_dataSet)
        resolver.add(m_dataSet, qualifierOf(m_dataSet, m_dataSetName));
    for (const NamedDataSet& d : m_ownDataSets)
        if (d.dataSet)
            resolver.add(d.dataSet, qualifierOf(d.dataSet, d.name));
    QStringList faults;
    auto check = [&](const BandDef& band, const QString& element, const QString& text) {
        try {
            Expression e = Expression::parse(text);
            // Both evaluate and accumulate are tried; each ReportError becomes one line, and
            // checking goes on with the next expression.
            e.evaluate(resolver);
            e.accumulate(resolver);
        } catch (const ReportError& error) {
            faults << QStringLiteral("Band %1, element %2: %3").arg(band.name, element, error.message());
        }
    };
    for (const BandDef& band : m_template.bands) {
        if (band.type == BandType::GroupHeader && !band.expression.isEmpty())
            check(band, QStringLiteral("(group expression)"), band.expression);
        for (const ElementDef& element : band.elements)
            if (element.type == ElementType::Field || element.type == ElementType::Expression)
                check(band, element.name.isEmpty() ? QStringLiteral("(unnamed)") : element.name, element.expression);
    }
    return faults;
}

QList<PreparedPage> Report::prepare()
{
    ListSink sink;
    // No events are processed during this run; a ReportError propagates, and the collected pages
    // are lost.
    run(sink, false);
    return sink.pages;
}

void Report::preview()
{
    checkNotRunning();
    // m_previewing covers the whole preview, including the wait, while m_running covers only
    // production; so a print rerun can happen while the window is open, but a second preview
    // cannot start.
    if (m_previewing)
        throw ReportError(ReportError::Kind::State, QStringLiteral("The report \"%1\" is already being previewed.").arg(m_title));
    struct PreviewGuard {
        bool& on;
        explicit PreviewGuard(bool& b) : on(b) { on = true; }
        ~PreviewGuard() { on = false; }
    } previewing(m_previewing);
    // Prints and exports of the job run the report again, as long as the report exists.
    ReportJob::Rerun rerun = [report = QPointer<Report>(this)](PageSink& sink, const PrintSettings* settings) {
        if (!report)
            throw ReportError(ReportError::Kind::State, QStringLiteral("The report of these pages no longer exists."));
        if (settings)
            report->setPrintSettings(*settings);
        report->runFresh(sink);
    };
    // Replacing the job deletes the previous preview's job.
    m_job.reset(new ReportJob(std::move(rerun), this, nullptr));
    ReportJob* job = m_job.get();
    job->setTitle(m_title);
    const bool handedOver = bool(m_onPreview);
    if (m_onPreview)
        m_onPreview(*job);

    // Production, processing pending events between rows; the end of the preview stops it.
    try {
        RunningGuard guard(m_running);
        m_stop = false;
        PageSink& sink = job->beginProduction();
        emit runStarted();
        // Stops on requestStop(), on the window closing during production, or on the program
        // quitting.
        ReportRun run(*this, sink, true, [this, job] { return m_stop || job->isEndRequested() || quitting(); });
        run.exec();
        job->finishProduction();
        emit runFinished();
    } catch (...) {
        // On any exception the job is finished and its preview ended, and the after-preview
        // handler still runs before the exception is rethrown.
        job->finishProduction();
        job->endPreview();
        if (m_onAfterPreview)
            m_onAfterPreview();
        throw;
    }
    if (!handedOver)
        job->endPreview(); // nothing shows the pages: the preview is over at once
    // The preview may already have ended during production, or the program may be quitting; either
    // way there is no wait.
    if (!job->isPreviewEnded() && !quitting()) {
        QEventLoop loop;
        connect(job, &ReportJob::previewEnded, &loop, &QEventLoop::quit);
        connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, &loop, &QEventLoop::quit);
        loop.exec();
    }
    // Raised on both exits, normal and exceptional; the preview guard clears m_previewing when the
    // function returns.
    if (m_onAfterPreview)
        m_onAfterPreview();
}

} // namespace qrep

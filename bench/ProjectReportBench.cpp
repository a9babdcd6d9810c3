// qm_bench_reports: the project and employee reports as a user runs them (the selection dialog's Ok, through
// the report data, to the preview's pages) on the generated database of qm_bench, each beside
// bare SQLite running the same statements and reading every row.
#include "BareSqlite.h"
#include "BenchDatabase.h"
#include "BenchFigures.h"
#include "Generator.h"

#include "Data.h"
#include "DialogService.h"
#include "EngineConfig.h"
#include "ReportJob.h"
#include "SelDat.h"
#include "SelDatEmp.h"
#include "SqliteBackend.h"
#include "Table.h"
#include "preview.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>

namespace {

using bench::figure;
using bench::median;
using bench::note;
using bench::rssKb;
using bench::timeMs;

// The statements of "Summary of hours by project/activity/employee", as SQLite reads them.
const char* const SqlSummaryMaster
    = "Select Tem.PrjCod, Tem.ActCod, Tem.EmpCod, Sum(Tem.TemNbrHeu), Prj.PrjDes, Act.ActDes, Emp.EmpNom"
      " From Tem, Prj, Act, Emp Where Prj.PrjCod = Tem.PrjCod And Act.ActCod = Tem.ActCod And Emp.EmpCod = Tem.EmpCod"
      " And Tem.TemDat >= ? And Tem.TemDat <= ? And Tem.TemNbrHeu <> 0"
      " Group By Tem.PrjCod, Tem.ActCod, Tem.EmpCod, Prj.PrjDes, Act.ActDes, Emp.EmpNom Order By Tem.PrjCod, Tem.ActCod, Tem.EmpCod";
// Billable totals per project, activity and employee, with TemFac = 1. The next statement gives
// the non-billable ones.
const char* const SqlSummaryFac = "Select PrjCod, ActCod, EmpCod, Sum(TemNbrHeu) From Tem Where TemDat >= ? And TemDat <= ?"
                                  " And TemFac = 1 Group By PrjCod, ActCod, EmpCod Order By PrjCod, ActCod, EmpCod";
const char* const SqlSummaryNotFac = "Select PrjCod, ActCod, EmpCod, Sum(TemNbrHeu) From Tem Where TemDat >= ? And TemDat <= ?"
                                     " And TemFac = 0 Group By PrjCod, ActCod, EmpCod Order By PrjCod, ActCod, EmpCod";
// The three passes of the detail by project.
const char* const SqlDetailRows
    = "Select Tem.PrjCod, Tem.TemDat, Tem.TemCod, Tem.ActCod, Act.ActDes, Tem.EmpCod, Emp.EmpNom, Prj.prjDes, Sum(Tem.TemNbrHeu) Total"
      " From Tem, Emp, Prj, Act Where Tem.EmpCod = Emp.EmpCod And Tem.PrjCod = Prj.PrjCod And Tem.ActCod = Act.ActCod"
      " And Tem.TemDat >= ? And Tem.TemDat <= ? And Tem.TemNbrHeu <> 0"
      " Group by Tem.PrjCod, Tem.TemDat, Tem.TemCod, Tem.ActCod, Act.ActDes, Tem.EmpCod, Emp.EmpNom, Prj.prjDes"
      " Order By Tem.PrjCod, Tem.TemDat, Tem.TemCod, Tem.ActCod, Act.ActDes, Tem.EmpCod, Emp.EmpNom, Prj.prjDes";
// Billable totals per TemCod for the detail's second pass.
const char* const SqlDetailFac = "Select Tem.TemCod, Sum(Tem.TemNbrHeu) Total From Tem Where Tem.TemDat >= ? And Tem.TemDat <= ?"
                                 " And Tem.TemNbrHeu <> 0 And Tem.TemFac = 1 Group By Tem.TemCod Order By Tem.TemCod";
// The notes of each counted entry, for the detail's third pass.
const char* const SqlDetailNotes = "Select Tem.TemCod, Tem.TemNot From Tem Where Tem.TemDat >= ? And Tem.TemDat <= ?"
                                   " And Tem.TemNbrHeu <> 0 Order By Tem.TemCod";

// The statements of "Summary of hours by employee/project/activity".
const char* const SqlEmpGrouped
    = "Select Tem.EmpCod, Tem.PrjCod, Tem.ActCod, Emp.EmpNom, Prj.PrjDes, Act.ActDes, Sum(Tem.TemNbrHeu) Total From Tem, Emp, Prj, Act"
      " Where Tem.EmpCod = Emp.EmpCod And Tem.PrjCod = Prj.PrjCod And Tem.ActCod = Act.ActCod And Tem.TemDat >= ? And Tem.TemDat <= ?"
      " And Tem.TemNbrHeu <> 0 Group By Tem.EmpCod, Tem.PrjCod, Tem.ActCod, Emp.EmpNom, Prj.PrjDes, Act.ActDes"
      " Order By Tem.EmpCod, Tem.PrjCod, Tem.ActCod, Emp.EmpNom, Prj.PrjDes, Act.ActDes";
const char* const SqlEmpBillable = "Select Tem.EmpCod, Tem.PrjCod, Tem.ActCod, Sum(Tem.TemNbrHeu) Total From Tem Where Tem.TemDat >= ?"
                                   " And Tem.TemDat <= ? And Tem.TemNbrHeu <> 0 And Tem.TemFac = 1"
                                   " Group By Tem.EmpCod, Tem.PrjCod, Tem.ActCod Order By Tem.EmpCod, Tem.PrjCod, Tem.ActCod";
// The first pass of the detail by employee (the other two are those of the detail by project).
const char* const SqlEmpDetailRows
    = "Select Tem.PrjCod, Tem.TemDat, Tem.TemCod, Tem.ActCod, Act.ActDes, Tem.EmpCod, Emp.EmpNom, Prj.prjDes, Sum(Tem.TemNbrHeu) Total"
      " From Tem, Emp, Prj, Act Where Tem.EmpCod = Emp.EmpCod And Tem.PrjCod = Prj.PrjCod And Tem.ActCod = Act.ActCod"
      " And Tem.TemDat >= ? And Tem.TemDat <= ? And Tem.TemNbrHeu <> 0"
      " Group By Tem.EmpCod, Tem.TemDat, Tem.PrjCod, Tem.TemCod, Tem.ActCod, Act.ActDes, Emp.EmpNom, Prj.prjDes"
      " Order By Tem.EmpCod, Tem.TemDat, Tem.PrjCod, Tem.TemCod, Tem.ActCod, Act.ActDes, Emp.EmpNom, Prj.prjDes";

// What one run of runReport measured. A field stays 0 when its moment never came.
struct Timing {
    // From Ok to the first poll that sees a page in the job.
    double firstPageMs = 0;
    // From Ok to the poll that sees the job complete. It stays 0 when the preview closed before
    // completion.
    double allPagesMs = 0;
    int pages = 0;
    double maxEventGapMs = 0; // the longest time the window went without its events
};

// Opens the dialog with the tag and the period, presses Ok, and times it to the first page shown
// and to the last page produced; the preview then closes.
Timing runReport(int tag, const QDate& first, const QDate& last, bool waitForAll, bool employees = false)
{
    Timing t;
    QElapsedTimer clock;
    QElapsedTimer sinceTick;
    // The cast relies on main installing a ScriptedDialogService before any report runs. onDialog
    // is cleared at the end, so later dialogs do not reach this lambda.
    auto* dialogs = static_cast<qui::ScriptedDialogService*>(&qui::DialogService::instance());
    // Any dialog other than the selection dialog is accepted at once.
    dialogs->onDialog = [&](QDialog* d) {
        auto* sel = qobject_cast<TFSelDat*>(d);
        if (!sel)
            return int(QDialog::Accepted);
        // A zero-interval timer fires each time the event loop gets control while Ok runs. The gap
        // between two firings is therefore how long the window went without its events.
        QTimer poll;
        poll.setInterval(0);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (sinceTick.isValid())
                t.maxEventGapMs = std::max(t.maxEventGapMs, sinceTick.nsecsElapsed() / 1e6);
            sinceTick.restart();
            if (!FPreview || !FPreview->job())
                return;
            qrep::ReportJob* job = FPreview->job();
            // firstPageMs is latched by the first poll that sees a page, measured from the press
            // of Ok.
            if (t.firstPageMs == 0 && job->pageCount() > 0)
                t.firstPageMs = clock.nsecsElapsed() / 1e6;
            const bool complete = job->state() == qrep::ReportJob::State::Complete;
            // When waitForAll is false, the preview closes as soon as a page exists. Otherwise it
            // waits for a complete job, and pages records what was produced by then.
            if (t.firstPageMs > 0 && (!waitForAll || complete)) {
                if (complete)
                    t.allPagesMs = clock.nsecsElapsed() / 1e6;
                t.pages = job->pageCount();
                poll.stop();
                FPreview->close();
            }
        });
        poll.start();
        clock.start();
        sinceTick.start();
        sel->BitBtn1Click();
        // The poll timer is stopped once Ok returns, before the locals it captures go away.
        poll.stop();
        return sel->result();
    };
    // employees chooses the employee selection dialog. Both open with the tag and the period.
    if (employees)
        TFSelDatEmp::Open(tag, first, last);
    else
        TFSelDat::Open(tag, first, last);
    dialogs->onDialog = nullptr;
    return t;
}


} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("qm_bench_reports"));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Times the project reports against bare SQLite."));
    parser.addHelpOption();
    const QCommandLineOption dirOpt(QStringLiteral("dir"), QStringLiteral("Database directory (generated when it holds none)."),
        QStringLiteral("path"), bench::defaultDatabaseDirectory());
    const QCommandLineOption yearOpt(QStringLiteral("year-only"), QStringLiteral("Only the detail by project over a year."));
    const QCommandLineOption repsOpt(QStringLiteral("reps"), QStringLiteral("Repetitions (median)."), QStringLiteral("n"), QStringLiteral("3"));
    parser.addOptions({ dirOpt, repsOpt, yearOpt });
    parser.process(app);
    const QString dir = QDir::cleanPath(parser.value(dirOpt));
    // At least one repetition: a non-number gives 0 and so becomes 1.
    const int reps = std::max(1, parser.value(repsOpt).toInt());

    try {
        QTemporaryDir tmp;
        bench::useMillionEntryDatabase(dir, tmp.filePath(QStringLiteral("engine.cfg")));
        qui::ScriptedDialogService dialogs;

        BareSqlite b;
        b.open(QDir(dir).filePath(qdb::SqliteBackend::fileName()));
        const QDate lastDay = QDate::fromString(b.scalarText("SELECT max(TEMDAT) FROM Tem"), Qt::ISODate);
        // A year is the 365 days that end on the last entry's date, both ends included, and a
        // month is the 31 days that end there.
        const QDate yearStart = lastDay.addDays(-364);
        const QDate monthStart = lastDay.addDays(-30);
        // The same bounds as ISO text, for binding to the bare statements.
        const QVariantList year = { yearStart.toString(Qt::ISODate), lastDay.toString(Qt::ISODate) };
        const QVariantList month = { monthStart.toString(Qt::ISODate), lastDay.toString(Qt::ISODate) };
        note(QStringLiteral("database %1: %2 entries; year %3 to %4 holds %5")
                 .arg(dir)
                 .arg(qint64(b.scalarDouble("SELECT count(*) FROM Tem")))
                 .arg(year[0].toString(), year[1].toString())
                 .arg(qint64(b.scalarDouble("SELECT count(*) FROM Tem WHERE TemDat >= ? AND TemDat <= ?", year))));

        auto* data = new TFData;
        // ShowWait returns a plain shown window that deletes itself when closed.
        data->ShowWait = [](int) -> QWidget* {
            auto* w = new QWidget;
            w->setAttribute(Qt::WA_DeleteOnClose);
            w->show();
            return w;
        };
        data->Db->open();
        for (qdb::Table* t : data->TablesInOpenOrder())
            t->open();
        // The resident size before any report, printed at the end beside the peak.
        const qint64 rssBefore = rssKb("VmRSS:");

        // Summary of hours by project/activity/employee over a year: Ok to the first page.
        std::vector<double> ours, bare;
        Timing summary;
        // --year-only sets the loop count to 0, which skips these four figures and leaves only the
        // year detail.
        for (int i = 0; i < (parser.isSet(yearOpt) ? 0 : reps); ++i) {
            // Ours is timed to the first page only, while the bare side runs all three summary
            // statements.
            summary = runReport(6, yearStart, lastDay, false);
            ours.push_back(summary.firstPageMs);
            bare.push_back(timeMs([&] {
                b.select(SqlSummaryMaster, year);
                b.select(SqlSummaryFac, year);
                b.select(SqlSummaryNotFac, year);
            }));
        }
        // The median of the repetitions: runs of 10, 12 and 30 ms give 12.
        if (!ours.empty())
            figure("rep_prj_summary_year", median(ours), median(bare));

        // Detail of worked hours by project over a month: Ok to every page produced.
        ours.clear();
        bare.clear();
        Timing detail;
        for (int i = 0; i < (parser.isSet(yearOpt) ? 0 : reps); ++i) {
            // The detail waits for every page, so allPagesMs is the figure.
            detail = runReport(8, monthStart, lastDay, true);
            ours.push_back(detail.allPagesMs);
            bare.push_back(timeMs([&] {
                b.select(SqlDetailRows, month);
                b.select(SqlDetailFac, month);
                b.select(SqlDetailNotes, month);
            }));
        }
        if (!ours.empty())
            figure("rep_prj_detail_month", median(ours), median(bare));
        // The page count and the event gap come from the last repetition only.
        if (!ours.empty())
            note(QStringLiteral("rep_prj_detail_month: %1 pages, longest wait for events %2 ms")
                 .arg(detail.pages)
                 .arg(detail.maxEventGapMs, 0, 'f', 1));

        // Summary of hours by employee/project/activity over a year: Ok to the first page.
        ours.clear();
        bare.clear();
        for (int i = 0; i < (parser.isSet(yearOpt) ? 0 : reps); ++i) {
            ours.push_back(runReport(3, yearStart, lastDay, false, true).firstPageMs);
            bare.push_back(timeMs([&] {
                b.select(SqlEmpGrouped, year);
                b.select(SqlEmpBillable, year);
            }));
        }
        if (!ours.empty())
            figure("rep_emp_summary_year", median(ours), median(bare));

        // Detail of worked hours by employee over a month: Ok to every page produced.
        ours.clear();
        bare.clear();
        for (int i = 0; i < (parser.isSet(yearOpt) ? 0 : reps); ++i) {
            // The employee detail reuses SqlDetailFac and SqlDetailNotes after its own first pass.
            ours.push_back(runReport(8, monthStart, lastDay, true, true).allPagesMs);
            bare.push_back(timeMs([&] {
                b.select(SqlEmpDetailRows, month);
                b.select(SqlDetailFac, month);
                b.select(SqlDetailNotes, month);
            }));
        }
        if (!ours.empty())
            figure("rep_emp_detail_month", median(ours), median(bare));

        // The detail by project over a year: time, memory, and how long the window went without
        // its events.
        const Timing yearDetail = runReport(8, yearStart, lastDay, true);
        // Runs once, not repeated. The VmHWM peak printed next covers the whole process up to this
        // point, earlier reports included.
        const double bareYear = timeMs([&] {
            b.select(SqlDetailRows, year);
            b.select(SqlDetailFac, year);
            b.select(SqlDetailNotes, year);
        });
        figure("rep_prj_detail_year", yearDetail.allPagesMs, bareYear);
        bench::out() << "rep_peak_rss_mb=" << QString::number(rssKb("VmHWM:") / 1024.0, 'f', 1)
                     << " rss_before_reports_mb=" << QString::number(rssBefore / 1024.0, 'f', 1) << "\n";
        bench::out() << "rep_prj_detail_year_pages=" << yearDetail.pages
                     << " rep_prj_detail_year_max_event_gap_ms=" << QString::number(yearDetail.maxEventGapMs, 'f', 1) << "\n"
                     << Qt::flush;
        // The program returns here without ever calling app.exec.
        return 0;
    } catch (const std::exception& e) {
        // Errors go to standard output, with status 1.
        bench::out() << "failed: " << e.what() << "\n";
        return 1;
    }
}

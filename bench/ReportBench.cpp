// qm_report_bench: times the report engine on a report of 20,000 detail rows (an employee/
// project summary over an in-memory work table) against QPainter alone drawing the same text
// into a QImage.
//
//   report_first_page  from Report::preview() until the first page is available and painted by
//                      a page view at page width; against QPainter drawing page 1's text
//   report_all_pages   from Report::preview() until every page is produced (pending events
//                      processed between rows, as in the program); against QPainter drawing
//                      the text of every page
//
// Lines in the benchmark's format, with qpainter_ms= in place of sqlite_ms=, then the memory
// the pages take against the memory of the data.
#include "BenchFigures.h"
#include "MemTable.h"
#include "PageView.h"
#include "Report.h"
#include "ReportTemplate.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <QPainter>
#include <QTextStream>

#include <algorithm>
#include <vector>

namespace {

// The shared benchmark output stream is bound once here; the peak-memory line at the end of main
// writes to it directly instead of going through figure or note.
QTextStream& out = bench::out();
using bench::median;
using bench::note;
using bench::rssKb;

// Wraps bench::figure so that both report figures are compared against the label "qpainter".
void figure(const char* name, double ours, double painter) { bench::figure(name, ours, painter, "qpainter"); }

// The report template: a title, a column header, a group header on EmpCod whose footer band
// QRBand1 sums that employee's hours, detail rows, a summary band that sums over all rows, and a
// page footer with date and page number. Positions are given on a 195.9-wide layout, which also
// matches the mm scale used for painting below.
const char* const TemplateJson = R"json({
  "title": "Summary of hours by employee/project",
  "font": { "family": "Arial", "size": 10 },
  "bands": [
    { "name": "Title", "type": "title", "height": 16, "elements": [
        { "type": "label", "caption": "Summary of hours by employee/project", "rect": [0, 1, 195.9, 7],
          "align": "center", "font": { "size": 12, "bold": true, "italic": true } },
        { "name": "QRLabel4", "type": "label", "caption": "From 1/1/24 to 12/31/24", "rect": [0, 9, 120, 5],
          "font": { "bold": true } },
        { "type": "rule", "rect": [0, 15, 195.9, 0] } ] },
    { "name": "Header", "type": "columnHeader", "height": 10, "elements": [
        { "type": "label", "caption": "Employee#", "rect": [0, 1, 25, 4], "font": { "size": 8, "bold": true, "italic": true } },
        { "type": "label", "caption": "Name", "rect": [25, 1, 60, 4], "font": { "size": 8, "bold": true, "italic": true } },
        { "type": "label", "caption": "Hours", "rect": [100, 1, 95.9, 4], "align": "center", "font": { "size": 8, "bold": true, "italic": true } },
        { "type": "label", "caption": "Project#", "rect": [5, 5.5, 25, 4], "font": { "size": 8, "bold": true, "italic": true } },
        { "type": "label", "caption": "Project description", "rect": [30, 5.5, 60, 4], "font": { "size": 8, "bold": true, "italic": true } },
        { "type": "label", "caption": "Chargeables", "rect": [100, 5.5, 30, 4], "align": "right", "font": { "size": 8, "bold": true, "italic": true } },
        { "type": "label", "caption": "Not chargeables", "rect": [133, 5.5, 30, 4], "align": "right", "font": { "size": 8, "bold": true, "italic": true } },
        { "type": "label", "caption": "Total", "rect": [165.9, 5.5, 30, 4], "align": "right", "font": { "size": 8, "bold": true, "italic": true } },
        { "type": "rule", "rect": [0, 9.8, 195.9, 0], "width": 0.5 } ] },
    { "name": "QRGroup2", "type": "groupHeader", "height": 7, "expression": "EmpCod", "footer": "QRBand1", "link": "Detail",
      "elements": [
        { "type": "rule", "rect": [0, 0.5, 195.9, 0] },
        { "type": "field", "expression": "EmpCod", "rect": [0, 1.5, 25, 5], "font": { "bold": true } },
        { "type": "field", "expression": "EmpNom", "rect": [25, 1.5, 70, 5], "font": { "bold": true } } ] },
    { "name": "Detail", "type": "detail", "height": 5, "link": "QRBand1", "elements": [
        { "type": "field", "expression": "PrjCod", "rect": [5, 0.5, 25, 4.5] },
        { "type": "field", "expression": "PrjDes", "rect": [30, 0.5, 70, 4.5] },
        { "type": "field", "expression": "HeuFac", "mask": "########0.00", "rect": [100, 0.5, 30, 4.5], "align": "right", "font": { "bold": true } },
        { "type": "expression", "expression": "heutot - heufac", "mask": "########0.00", "rect": [133, 0.5, 30, 4.5], "align": "right", "font": { "bold": true } },
        { "type": "field", "expression": "HeuTot", "mask": "########0.00", "rect": [165.9, 0.5, 30, 4.5], "align": "right", "font": { "bold": true } } ] },
    { "name": "QRBand1", "type": "groupFooter", "height": 7, "elements": [
        { "type": "rule", "rect": [100, 0.5, 95.9, 0] },
        { "type": "label", "caption": "Total employee :", "rect": [40, 1, 58, 5], "align": "right", "font": { "bold": true } },
        { "type": "expression", "expression": "SUM(heufac)", "mask": "########0.00", "rect": [100, 1, 30, 5], "align": "right", "font": { "bold": true } },
        { "type": "expression", "expression": "SUM(heutot - heufac)", "mask": "########0.00", "rect": [133, 1, 30, 5], "align": "right", "font": { "bold": true } },
        { "type": "expression", "expression": "SUM(heutot)", "mask": "########0.00", "rect": [165.9, 1, 30, 5], "align": "right", "font": { "bold": true } } ] },
    { "name": "Summary", "type": "summary", "height": 8, "elements": [
        { "type": "rule", "rect": [0, 0.5, 195.9, 0], "width": 0.5 },
        { "type": "label", "caption": "Total :", "rect": [40, 1.5, 58, 5], "align": "right", "font": { "bold": true } },
        { "type": "expression", "expression": "SUM(heufac)", "mask": "########0.00", "rect": [100, 1.5, 30, 5], "align": "right", "font": { "bold": true } },
        { "type": "expression", "expression": "SUM(heutot - heufac)", "mask": "########0.00", "rect": [133, 1.5, 30, 5], "align": "right", "font": { "bold": true } },
        { "type": "expression", "expression": "SUM(heutot)", "mask": "########0.00", "rect": [165.9, 1.5, 30, 5], "align": "right", "font": { "bold": true } } ] },
    { "name": "Footer", "type": "pageFooter", "height": 6, "elements": [
        { "type": "rule", "rect": [0, 0.5, 195.9, 0], "width": 0.5 },
        { "type": "sysdata", "data": "datetime", "caption": "Date: ", "rect": [0, 1.5, 90, 4], "font": { "size": 8, "bold": true, "italic": true } },
        { "type": "sysdata", "data": "pagenumber", "caption": "Page: ", "rect": [105.9, 1.5, 90, 4], "align": "right", "font": { "size": 8, "bold": true, "italic": true } } ] }
  ]
})json";

// Builds the work table that the template's fields read: six fields, an index, and `rows` rows
// generated from the row number alone, so every run produces the same data.
void fill(qdb::MemTable& t, int rows)
{
    using qdb::FieldType;
    t.addFieldDef(QStringLiteral("EmpCod"), FieldType::String, 12);
    t.addFieldDef(QStringLiteral("PrjCod"), FieldType::String, 12);
    t.addFieldDef(QStringLiteral("HeuFac"), FieldType::Float);
    t.addFieldDef(QStringLiteral("HeuTot"), FieldType::Float);
    t.addFieldDef(QStringLiteral("EmpNom"), FieldType::String, 35);
    t.addFieldDef(QStringLiteral("PrjDes"), FieldType::String, 35);
    // The index orders rows by employee, then project, which keeps each EmpCod group together. The
    // loop below appends the rows in that same order.
    t.addIndex(QStringLiteral("Order"), QStringLiteral("EMPCOD;PRJCOD"));
    // The data set is created only after every field and the index are defined, and the index is
    // made current only after that.
    t.createDataSet();
    t.setIndexName(QStringLiteral("Order"));
    // 50 employees, 400 projects each.
    for (int i = 0; i < rows; ++i) {
        // Splits the row number into an employee and a project. For example, i = 401 gives emp 1
        // and prj 1, so it becomes "E0001" / "P00001". With 20,000 rows this makes 50 employees.
        const int emp = i / 400, prj = i % 400;
        t.append();
        t.fieldByName(QStringLiteral("EmpCod"))->setValue(QStringLiteral("E%1").arg(emp, 4, 10, QLatin1Char('0')));
        t.fieldByName(QStringLiteral("PrjCod"))->setValue(QStringLiteral("P%1").arg(prj, 5, 10, QLatin1Char('0')));
        // Total hours run from 1 to 1 + 399/8 = 50.875. For example, i = 3 gives 111 % 400 = 111,
        // so tot = 1 + 13.875 = 14.875.
        const double tot = 1 + (i * 37 % 400) / 8.0;
        t.fieldByName(QStringLiteral("HeuTot"))->setValue(tot);
        // Rows whose number is divisible by 3 bill only half their hours. For example, i = 3 gives
        // HeuFac 7.4375 against HeuTot 14.875, so the "heutot - heufac" columns are not always
        // zero.
        t.fieldByName(QStringLiteral("HeuFac"))->setValue(i % 3 ? tot : tot / 2);
        t.fieldByName(QStringLiteral("EmpNom"))->setValue(QStringLiteral("Employee number %1").arg(emp));
        t.fieldByName(QStringLiteral("PrjDes"))->setValue(QStringLiteral("Description of project %1").arg(prj));
        t.post();
    }
}

// QPainter alone: the same text items at the same places and fonts, into a page-sized image.
double paintText(const QList<qrep::PreparedPage>& pages, double ppm, QImage& image)
{
    // The timer covers clearing and painting every page, so it measures the same whole-job span
    // the report figures measure.
    QElapsedTimer timer;
    timer.start();
    for (const qrep::PreparedPage& page : pages) {
        // The one image is reused for every page, so it is blanked before each page is drawn.
        image.fill(Qt::white);
        // The painter lives only for one page's iteration, so it has finished with the image
        // before the next fill.
        QPainter p(&image);
        p.setRenderHint(QPainter::TextAntialiasing);
        p.setPen(Qt::black);
        for (const qrep::PageItem& item : page.items) {
            // Rules and other non-text items are skipped, so this baseline draws text only.
            if (item.kind != qrep::PageItem::Kind::Text)
                continue;
            QFont f = item.font;
            // Converts points to pixels: pt × 25.4/72 gives mm, then × px/mm gives pixels. For
            // example, 10 pt is 3.53 mm, which at 4 px/mm is 14.1, so 14 px. The floor of 1 keeps
            // tiny fonts valid.
            f.setPixelSize(qMax(1, qRound(item.font.pointSizeF() * 25.4 / 72.0 * ppm)));
            p.setFont(f);
            // Item rectangles are in mm and are scaled by ppm into image pixels. The item's stored
            // alignment is passed as the drawText flags.
            p.drawText(QRectF(item.rect.x() * ppm, item.rect.y() * ppm, item.rect.width() * ppm, item.rect.height() * ppm),
                int(item.alignment), item.text);
        }
    }
    return double(timer.nsecsElapsed()) / 1e6;
}

// Results of one preview. firstPage and allPages are in ms since preview() began, ppm is the
// view's pixels per mm, and pages and items describe the finished job.
struct Timing {
    double firstPage = 0;
    double allPages = 0;
    double ppm = 0;
    int pages = 0;
    qint64 items = 0;
};

// Runs one preview and times it through the job's pageAvailable signal. The slot captures t and
// timer by reference, so it relies on every signal arriving while report.preview() is still
// running.
Timing runPreview(qrep::Report& report)
{
    Timing t;
    QElapsedTimer timer;
    report.setOnPreview([&](qrep::ReportJob& job) {
        // A fresh page view is created for each preview, just as the program shows a window. It is
        // deleted once the job completes.
        auto* view = new qrep::PageView;
        view->resize(1000, 800);
        view->setJob(&job);
        view->zoomToPageWidth();
        QObject::connect(&job, &qrep::ReportJob::pageAvailable, view, [&, view](int n) {
            // The firstPage == 0 check makes only the first announcement of page 1 count.
            if (n == 1 && t.firstPage == 0) {
                // The image is requested so that the first-page time includes actually rendering
                // it at the view's zoom; the image itself is discarded.
                view->pageImage(); // the first page painted as the view shows it
                t.firstPage = double(timer.nsecsElapsed()) / 1e6;
                // Pixels per mm of the page as shown. For example, a page 864 px wide gives 864 /
                // 215.9 ≈ 4.00.
                t.ppm = view->pageSizePixels().width() / 215.9;
            }
            // This is checked on every page signal, so allPages is taken at the first signal after
            // the job reports Complete.
            if (view->job()->state() == qrep::ReportJob::State::Complete) {
                t.allPages = double(timer.nsecsElapsed()) / 1e6;
                qrep::ReportJob* shown = view->job();
                // The view is detached before the preview is ended, so it no longer points at the
                // job while it closes down.
                view->setJob(nullptr); // the window closes and ends the preview
                shown->endPreview();
                // Deletion is deferred because this code runs inside a slot whose context object
                // is the view itself.
                view->deleteLater();
            }
        });
    });
    timer.start();
    report.preview();
    // The job stays reachable after endPreview, so its pages can still be counted and handed to
    // the QPainter run.
    t.pages = report.job()->pageCount();
    for (const qrep::PreparedPage& p : report.job()->pages())
        t.items += p.items.size();
    return t;
}

} // namespace

// Fills the table once, then for each repetition runs a preview, times QPainter on that preview's
// pages, and reports medians plus memory figures.
int main(int argc, char** argv)
{
    // The offscreen platform is forced only when no platform is chosen and no X or Wayland display
    // exists, so an explicit choice always wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("qm_report_bench"));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Times the report engine against QPainter alone."));
    parser.addHelpOption();
    const QCommandLineOption rowsOpt(QStringLiteral("rows"), QStringLiteral("Detail rows."), QStringLiteral("n"), QStringLiteral("20000"));
    const QCommandLineOption repsOpt(QStringLiteral("reps"), QStringLiteral("Repetitions (median)."), QStringLiteral("n"), QStringLiteral("5"));
    parser.addOptions({rowsOpt, repsOpt});
    parser.process(app);
    // A missing or non-numeric value converts to 0 and is raised to 1.
    const int rows = std::max(1, parser.value(rowsOpt).toInt());
    const int reps = std::max(1, parser.value(repsOpt).toInt());

    // Memory is read before and after filling the table. The difference is what the data itself
    // takes.
    const qint64 rssStart = rssKb("VmRSS:");
    qdb::MemTable table;
    fill(table, rows);
    const qint64 rssData = rssKb("VmRSS:");
    qrep::Report report(qrep::ReportTemplate::fromJson(TemplateJson));
    report.setDataSet(&table);

    std::vector<double> first, all, painterFirst, painterAll;
    Timing t;
    qint64 rssPages = 0;
    for (int i = 0; i < reps; ++i) {
        // t is overwritten on each repetition, so the note below reports the last run's page
        // count, item count and ppm.
        t = runPreview(report);
        // Keeps the highest resident memory seen after any preview, while that job's pages are
        // still held.
        rssPages = std::max(rssPages, rssKb("VmRSS:"));
        first.push_back(t.firstPage);
        all.push_back(t.allPages);
        const QList<qrep::PreparedPage>& pages = report.job()->pages();
        // The page size in pixels comes from the measured ppm. For example, at 4 px/mm it is 864 ×
        // 1118.
        QImage image(qRound(215.9 * t.ppm), qRound(279.4 * t.ppm), QImage::Format_ARGB32_Premultiplied);
        // mid(0, 1) gives only page 1 for the first-page baseline. If the job had no pages, this
        // would time an empty loop.
        painterFirst.push_back(paintText(pages.mid(0, 1), t.ppm, image));
        painterAll.push_back(paintText(pages, t.ppm, image));
    }
    note(QStringLiteral("report: %1 detail rows, %2 pages, %3 items; view at page width, %4 px/mm; median of %5")
             .arg(rows).arg(t.pages).arg(t.items).arg(t.ppm, 0, 'f', 2).arg(reps));
    figure("report_first_page", median(first), median(painterFirst));
    figure("report_all_pages", median(all), median(painterAll));
    // The pages' share is the peak after a preview minus the memory after filling. This holds
    // because each preview frees the previous job.
    note(QStringLiteral("memory: the data %1 MB, the pages of one job about %2 MB more (VmRSS %3 -> %4 -> %5 MB; the job of "
                        "the previous preview is freed when the next one starts)")
             .arg((rssData - rssStart) / 1024.0, 0, 'f', 1)
             .arg((rssPages - rssData) / 1024.0, 0, 'f', 1)
             .arg(rssStart / 1024.0, 0, 'f', 1)
             .arg(rssData / 1024.0, 0, 'f', 1)
             .arg(rssPages / 1024.0, 0, 'f', 1));
    // VmHWM is the process's peak resident memory over the whole run, not just the value at this
    // moment.
    out << "report_peak_rss_mb=" << QString::number(rssKb("VmHWM:") / 1024.0, 'f', 1) << "\n" << Qt::flush;
    return 0;
}

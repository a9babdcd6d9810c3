/*
 * Builds a project summary report over three queries of the data module's database: QMaster gives
 * the detail rows, and QFac and QNotFac give the billable and non-billable hours per key. The
 * constructor fixes the statements of QFac and QNotFac from the layout and leaves QMaster's
 * statement to the caller. For each QMaster row, the detail band's handler reads that row's key
 * and restricts both sum queries to it. When the layout names subtotal cells, the value each of
 * those cells prints is parsed back and added to a running sum. The project footer (QRBand1)
 * writes the sums and then clears them, either in its before-print handler or after it has
 * printed.
 */
#include "SummaryReportForm.h"

#include "Data.h"
#include "Database.h"
#include "Field.h"
#include "Query.h"
#include "Report.h"
#include "ReportTemplate.h"
#include "preview.h"

#include <QLocale>

SummaryReportForm::SummaryReportForm(const Layout& layout, QObject* parent)
    : QObject(parent)
    , m_layout(layout)
{
    // Each query is a child of this form, so it is deleted with the form, and it is bound to the
    // data module's database. The same name is given again as its data set name in the report.
    auto makeQuery = [this](const char* name) {
        auto* q = new qdb::Query(this);
        q->setObjectName(QLatin1String(name));
        q->setDatabase(FData->Db);
        return q;
    };
    QMaster = makeQuery("QMaster");
    QFac = makeQuery("QFac");
    QNotFac = makeQuery("QNotFac");
    // Only the two sum queries get a statement here; nothing in this constructor gives QMaster
    // one.
    QFac->setSql(sumSql(true));
    QNotFac->setSql(sumSql(false));

    QuickRep1 = new qrep::Report(qrep::ReportTemplate::load(m_layout.templateFile), this);
    QuickRep1->setObjectName(QStringLiteral("QuickRep1"));
    QuickRep1->setDataSet(QMaster, QStringLiteral("QMaster"));
    QuickRep1->addDataSet(QFac, QStringLiteral("QFac"));
    QuickRep1->addDataSet(QNotFac, QStringLiteral("QNotFac"));

    // The sums go back to 0 at every hand-over to the preview, so a second preview does not start
    // from the totals left by the first.
    QuickRep1->setOnPreview([this](qrep::ReportJob& job) {
        resetSubtotals();
        TFPreview::showPreview(QuickRep1, job);
    });
    // Later runs (prints, exports) read the queries again: they stay open until the preview ends.
    QuickRep1->setOnAfterPreview([this] {
        QMaster->close();
        QFac->close();
        QNotFac->close();
    });

    // The key is split once, for example "PrjCod;EmpCod" into two field names, and the handler
    // captures the list by value.
    const QStringList keys = qdb::splitFieldList(m_layout.keyFields);
    // The key values are collected in the order of keyFields. For example, a QMaster row with
    // PrjCod "P1" and EmpCod "E2" limits both QFac and QNotFac to the P1/E2 rows, so their cells
    // print that pair's hours.
    QuickRep1->setBeforePrint(QStringLiteral("DetailBand1"), [this, keys](const qrep::BandDef&, bool&) {
        QVariantList key;
        for (const QString& k : keys)
            key << QMaster->fieldByName(k)->value();
        QFac->setRange(m_layout.keyFields, key);
        QNotFac->setRange(m_layout.keyFields, key);
    });

    // A layout without subtotal cells stops here: no print handler is installed and the footer
    // labels are left alone.
    if (m_layout.facCell.isEmpty())
        return;
    // Each handler adds the text as printed, after masking, so a footer sum always matches the
    // figures on the page. For example, cells printing 1.25 and 2.50 give 3.75.
    QuickRep1->setOnPrint(m_layout.facCell, [this](const qrep::ElementDef&, QString& text) { m_subFac += printedValue(text); });
    QuickRep1->setOnPrint(m_layout.notFacCell, [this](const qrep::ElementDef&, QString& text) { m_subNotFac += printedValue(text); });
    QuickRep1->setOnPrint(m_layout.totalCell, [this](const qrep::ElementDef&, QString& text) { m_subTot += printedValue(text); });
    // The footer shows the three sums with the same mask as the cells. Unless the layout asks to
    // reset after the footer, the sums go back to 0 here, once they have been written.
    QuickRep1->setBeforePrint(QStringLiteral("QRBand1"), [this](const qrep::BandDef&, bool&) {
        const QString mask = QStringLiteral("########0.00");
        QuickRep1->setCaption(QStringLiteral("QRLabel18"), qdb::formatMask(m_subFac, mask));
        QuickRep1->setCaption(QStringLiteral("QRLabel19"), qdb::formatMask(m_subNotFac, mask));
        QuickRep1->setCaption(QStringLiteral("QRLabel17"), qdb::formatMask(m_subTot, mask));
        if (!m_layout.resetAfterFooter)
            resetSubtotals();
    });
    if (m_layout.resetAfterFooter)
        QuickRep1->setAfterPrint(QStringLiteral("QRBand1"), [this](const qrep::BandDef&, bool) { resetSubtotals(); });
}

SummaryReportForm::~SummaryReportForm() = default;

// Returns the statement as a list of lines. With keyList "PrjCod, EmpCod" it starts "Select
// PrjCod, EmpCod, Sum(TemNbrHeu) From Tem", and the same key list is used for grouping and
// ordering. The flag picks the TemFac condition, and :Debut and :Fin are filled by SetPeriod.
QStringList SummaryReportForm::sumSql(bool billable) const
{
    return { QStringLiteral("Select  %1, Sum(TemNbrHeu) From Tem").arg(m_layout.keyList), QStringLiteral("Where TemDat >= :Debut"),
        QStringLiteral(" And  TemDat <= :Fin"), billable ? QStringLiteral(" And  TemFac = True") : QStringLiteral(" And  TemFac = False"),
        QStringLiteral("Group By  %1").arg(m_layout.keyList), QStringLiteral("Order By  %1").arg(m_layout.keyList) };
}

void SummaryReportForm::SetPeriod(qdb::Query* query, const QDate& first, const QDate& last)
{
    query->paramByName(QStringLiteral("Debut")).setAsDate(first);
    query->paramByName(QStringLiteral("Fin")).setAsDate(last);
}

void SummaryReportForm::SetPeriodCaption(const QString& caption) { QuickRep1->setCaption(QStringLiteral("QRLabel4"), caption); }

void SummaryReportForm::Preview() { QuickRep1->preview(); }

double SummaryReportForm::printedValue(const QString& text)
{
    // The cell's text is the masked value, in the locale's notation.
    bool ok = false;
    // Parses with the default locale, the same notation the masked cell was printed in. Text that
    // does not parse, an empty cell for example, counts as 0.
    const double v = QLocale().toDouble(text, &ok);
    return ok ? v : 0.0;
}

#pragma once

#include <QDate>
#include <QObject>
#include <QString>
#include <QStringList>

namespace qdb {
class Query;
}
namespace qrep {
class Report;
}

// A project summary report form: the report QuickRep1 over its three queries on the database,
// QMaster (one row per key with its total hours, honouring the project selection), QFac and
// QNotFac (the billable and non-billable hours per key over all projects of the period).
//
// For each QMaster row the detail band's handler restricts QFac and QNotFac to the rows of the
// same key, so their cells show that key's hours, or "0.00" where the key has none. The forms
// with project subtotals add each printed two-decimal value to a running sum and write the sums
// into the project footer. Every run (the preview, each print, each export) prints the same
// figures: the sums are 0 at the hand-over to the preview and after every project footer.
class SummaryReportForm : public QObject {
    Q_OBJECT
public:
    ~SummaryReportForm() override;

    qrep::Report* QuickRep1 = nullptr;
    qdb::Query* QMaster = nullptr;
    qdb::Query* QFac = nullptr;
    qdb::Query* QNotFac = nullptr;

    // The QMaster statement with a selection clause (empty: every project).
    virtual QStringList MasterSql(const QString& clause) const = 0;
    // Sets "Debut" and "Fin" of a query of this form to the period, as dates.
    static void SetPeriod(qdb::Query* query, const QDate& first, const QDate& last);
    // The period label of the title band (QRLabel4).
    void SetPeriodCaption(const QString& caption);
    // The preview: returns once the preview window has closed.
    void Preview();

protected:
    // What tells the four summaries apart.
    struct Layout {
        QString templateFile; // a resource of the report templates
        QString keyFields;    // "PrjCod;EmpCod": the key of a row, shared by the three queries
        QString keyList;      // "PrjCod, EmpCod": the same in the statements of QFac and QNotFac
        // Number cells that feed the project subtotals (empty: no subtotals)
        QString facCell, notFacCell, totalCell;
        // The subtotals go to 0 after the project footer has printed rather than in its
        // before-print handler.
        bool resetAfterFooter = false;
    };
    SummaryReportForm(const Layout& layout, QObject* parent);

private:
    QStringList sumSql(bool billable) const;
    void resetSubtotals() { m_subFac = m_subNotFac = m_subTot = 0; }
    static double printedValue(const QString& text);

    Layout m_layout;
    double m_subFac = 0;
    double m_subNotFac = 0;
    double m_subTot = 0;
};

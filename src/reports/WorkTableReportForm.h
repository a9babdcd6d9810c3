#pragma once

#include <QObject>
#include <QString>

namespace qrep {
class Report;
}

// A report form over the report work table (TabMemGen of the data module): the detail reports
// and the employee summaries. The table belongs to the data module, so every run adds it to the
// data sets in which the names of the template are looked up. A template with a note band
// (QRChildBand1) prints it only under an entry whose note has text.
class WorkTableReportForm : public QObject {
    Q_OBJECT
public:
    ~WorkTableReportForm() override;

    qrep::Report* QuickRep1 = nullptr;

    // The period label of the title band.
    void SetPeriodCaption(const QString& caption);
    // The preview: returns once the preview window has closed.
    void Preview();

    // Whether a note prints: something must remain once blanks and control characters are cut
    // from both ends.
    static bool NoteHasText(const QString& note);

protected:
    WorkTableReportForm(const QString& formName, const QString& templateFile, const QString& periodLabel, QObject* parent);

private:
    QString m_periodLabel;
};

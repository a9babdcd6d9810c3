/*
 * Builds a report over the data module's work table TabMemGen. The constructor binds the table,
 * sends previews to the preview window, and adds the table to every run's data sets before it
 * prints. When the template has the note band QRChildBand1, that band prints under a row only if
 * NoteHasText finds text in the row's TEMNOT.
 */
#include "WorkTableReportForm.h"

#include "Data.h"
#include "Field.h"
#include "MemTable.h"
#include "Report.h"
#include "ReportTemplate.h"
#include "preview.h"

WorkTableReportForm::WorkTableReportForm(const QString& formName, const QString& templateFile, const QString& periodLabel, QObject* parent)
    : QObject(parent)
    , m_periodLabel(periodLabel)
{
    setObjectName(formName);
    QuickRep1 = new qrep::Report(qrep::ReportTemplate::load(templateFile), this);
    QuickRep1->setObjectName(QStringLiteral("QuickRep1"));
    QuickRep1->setDataSet(FData->TabMemGen, QStringLiteral("TabMemGen"));
    QuickRep1->setOnPreview([this](qrep::ReportJob& job) { TFPreview::showPreview(QuickRep1, job); });
    QuickRep1->setOnBeforePrint([this] { QuickRep1->addRunDataSet(FData->TabMemGen, QStringLiteral("TabMemGen")); });
    // Only templates that have the note band get its handler; other templates print without it.
    if (QuickRep1->reportTemplate().band(QStringLiteral("QRChildBand1")))
        QuickRep1->setBeforePrint(QStringLiteral("QRChildBand1"), [](const qrep::BandDef&, bool& print) {
            print = NoteHasText(FData->TabMemGen->fieldByName(QStringLiteral("TEMNOT"))->asString());
        });
}

WorkTableReportForm::~WorkTableReportForm() = default;

void WorkTableReportForm::SetPeriodCaption(const QString& caption) { QuickRep1->setCaption(m_periodLabel, caption); }

void WorkTableReportForm::Preview() { QuickRep1->preview(); }

bool WorkTableReportForm::NoteHasText(const QString& note)
{
    // Returns true at the first character above U+0020 that is neither whitespace nor a control
    // character. " x " gives true and "\t \r\n" gives false. Any such character anywhere counts,
    // which amounts to trimming both ends.
    for (const QChar c : note)
        if (c.unicode() > 0x20 && !c.isSpace() && c.category() != QChar::Other_Control)
            return true;
    return false;
}

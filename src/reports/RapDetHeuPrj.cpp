/*
 * Builds the project detail report over the data module's work table TabMemGen. The constructor
 * loads the layout, binds the table, sends previews to the preview window and adds the table again
 * before each print run. The band under an entry prints only when that row's TEMNOT has a visible
 * character. SetPeriodCaption fills QRLabel6 and Preview starts the run.
 */
#include "RapDetHeuPrj.h"

#include "Data.h"
#include "Field.h"
#include "MemTable.h"
#include "Report.h"
#include "ReportTemplate.h"
#include "preview.h"

TRapDetHeuPrj::TRapDetHeuPrj(QObject* parent)
    : QObject(parent)
{
    setObjectName(QStringLiteral("FRapDetHeuPrj"));
    QuickRep1 = new qrep::Report(qrep::ReportTemplate::load(QStringLiteral(":/reports/RapDetHeuPrj.json")), this);
    QuickRep1->setObjectName(QStringLiteral("QuickRep1"));
    QuickRep1->setDataSet(FData->TabMemGen, QStringLiteral("TabMemGen"));
    QuickRep1->setOnPreview([this](qrep::ReportJob& job) { TFPreview::showPreview(QuickRep1, job); });
    // The work table belongs to the data module: its field names are looked up at every run.
    QuickRep1->setOnBeforePrint([this] { QuickRep1->addRunDataSet(FData->TabMemGen, QStringLiteral("TabMemGen")); });
    QuickRep1->setBeforePrint(QStringLiteral("QRChildBand1"), [](const qrep::BandDef&, bool& print) {
        // A note holding only spaces, tabs or control characters leaves the band out, while a note
        // with one letter among spaces prints it.
        print = NoteHasText(FData->TabMemGen->fieldByName(QStringLiteral("TEMNOT"))->asString());
    });
}

TRapDetHeuPrj::~TRapDetHeuPrj() = default;

void TRapDetHeuPrj::SetPeriodCaption(const QString& caption) { QuickRep1->setCaption(QStringLiteral("QRLabel6"), caption); }

void TRapDetHeuPrj::Preview() { QuickRep1->preview(); }

bool TRapDetHeuPrj::NoteHasText(const QString& note)
{
    for (const QChar c : note)
        if (c.unicode() > 0x20 && !c.isSpace() && c.category() != QChar::Other_Control)
            return true;
    return false;
}

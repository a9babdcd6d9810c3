#include "RapHeuPrjAct.h"

#include "Database.h"
#include "Query.h"

// The project total sums the printed Total cells, as in the other two reports with subtotals:
// billable plus non-billable would leave out the hours of entries with no billable flag.
TRapHeuPrjAct::TRapHeuPrjAct(QObject* parent)
    : SummaryReportForm(Layout { QStringLiteral(":/reports/RapHeuPrjAct.json"), QStringLiteral("PrjCod;ActCod"),
                            QStringLiteral("PrjCod, ActCod"), QStringLiteral("QRDBText3"), QStringLiteral("QRDBText4"),
                            QStringLiteral("QRDBText5"), true },
          parent)
{
    setObjectName(QStringLiteral("FRapHeuPrjAct"));
    QMaster->setSql(MasterSql(QString()));
}

QStringList TRapHeuPrjAct::MasterSql(const QString& clause) const
{
    return { QStringLiteral("Select Tem.PrjCod, Tem.ActCod, Sum(Tem.TemNbrHeu), Prj.PrjDes, Act.ActDes"), QStringLiteral(" From Tem, Prj, Act"),
        QStringLiteral(" Where ") + clause + QStringLiteral(" Prj.PrjCod = Tem.PrjCod"), QStringLiteral(" And  Act.ActCod = Tem.ActCod"),
        QStringLiteral(" And  Tem.TemDat >= :Debut"), QStringLiteral(" And  Tem.TemDat <= :Fin"), QStringLiteral(" And  Tem.TemNbrHeu <> 0"),
        QStringLiteral(" Group By Tem.PrjCod, Tem.ActCod, Prj.PrjDes, Act.ActDes"), QStringLiteral(" Order By  Tem.PrjCod, Tem.ActCod") };
}

/*
 * Sets up the summary of hours by project, activity and employee. The master query returns one row
 * for each combination, with hours summed between :Debut and :Fin, and the layout names three
 * printed cells.
 */
#include "RapHeuPrjActDet.h"

#include "Database.h"
#include "Query.h"

TRapHeuPrjActDet::TRapHeuPrjActDet(QObject* parent)
    : SummaryReportForm(Layout { QStringLiteral(":/reports/RapHeuPrjActDet.json"), QStringLiteral("PrjCod;ActCod;EmpCod"),
                            QStringLiteral("PrjCod, ActCod, EmpCod"), QStringLiteral("QRDBText5"), QStringLiteral("QRDBText7"),
                            QStringLiteral("QRDBText8"), false },
          parent)
{
    setObjectName(QStringLiteral("FRapHeuPrjActDet"));
    // The statement starts with no selection clause. The dialog replaces it with MasterSql(clause)
    // before opening.
    QMaster->setSql(MasterSql(QString()));
}

QStringList TRapHeuPrjActDet::MasterSql(const QString& clause) const
{
    // The descriptions are in the Group By so they can be selected beside the sum. Ordering by the
    // three codes brings the rows of each project and activity together.
    return { QStringLiteral("Select Tem.PrjCod, Tem.ActCod, Tem.EmpCod, Sum(Tem.TemNbrHeu), Prj.PrjDes, Act.ActDes, Emp.EmpNom"),
        QStringLiteral(" From Tem, Prj, Act, Emp"), QStringLiteral(" Where ") + clause + QStringLiteral(" Prj.PrjCod = Tem.PrjCod"),
        QStringLiteral(" And  Act.ActCod = Tem.ActCod"), QStringLiteral(" And  Emp.EmpCod = Tem.EmpCod"),
        QStringLiteral(" And  Tem.TemDat >= :Debut"), QStringLiteral(" And  Tem.TemDat <= :Fin"), QStringLiteral(" And  Tem.TemNbrHeu <> 0"),
        QStringLiteral(" Group By Tem.PrjCod, Tem.ActCod, Tem.EmpCod, Prj.PrjDes, Act.ActDes, Emp.EmpNom"),
        QStringLiteral(" Order By  Tem.PrjCod, Tem.ActCod, Tem.EmpCod") };
}

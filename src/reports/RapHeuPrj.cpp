/*
 * Sets up the summary of hours by project: one row per project code, with hours summed over the
 * period and no subtotal cells.
 */
#include "RapHeuPrj.h"

#include "Database.h"
#include "Query.h"

TRapHeuPrj::TRapHeuPrj(QObject* parent)
    : SummaryReportForm(Layout { QStringLiteral(":/reports/RapHeuPrj.json"), QStringLiteral("PrjCod"), QStringLiteral("PrjCod"),
                            QString(), QString(), QString(), false },
          parent)
{
    setObjectName(QStringLiteral("FRapHeuPrj"));
    QMaster->setSql(MasterSql(QString()));
}

QStringList TRapHeuPrj::MasterSql(const QString& clause) const
{
    // The clause, empty at construction, goes just before the join condition, so any clause text
    // must end with its own And.
    return { QStringLiteral(" Select Tem.PrjCod, Sum(Tem.TemNbrHeu), Prj.PrjDes"), QStringLiteral(" From Tem,Prj"),
        QStringLiteral(" Where ") + clause + QStringLiteral(" Prj.PrjCod = Tem.PrjCod"), QStringLiteral(" And  Tem.TemDat >= :Debut"),
        QStringLiteral(" And  Tem.TemDat <= :Fin"), QStringLiteral(" And  Tem.TemNbrHeu <> 0"),
        QStringLiteral(" Group By Tem.PrjCod, Prj.PrjDes"), QStringLiteral(" Order By  Tem.PrjCod") };
}

/*
 * Sets up the summary of hours by project and employee: one master row for each project and
 * employee pair, hours summed between :Debut and :Fin, ordered by project and then employee.
 */
#include "RapHeuPrjDet.h"

#include "Database.h"
#include "Query.h"

TRapHeuPrjDet::TRapHeuPrjDet(QObject* parent)
    : SummaryReportForm(Layout { QStringLiteral(":/reports/RapHeuPrjDet.json"), QStringLiteral("PrjCod;EmpCod"),
                            QStringLiteral("PrjCod, EmpCod"), QStringLiteral("QRDBText5"), QStringLiteral("QRDBText7"),
                            QStringLiteral("QRDBText8"), false },
          parent)
{
    setObjectName(QStringLiteral("FRapHeuPrjDet"));
    // Without a selection clause the statement covers every project. The dialog sets its own
    // clause before opening.
    QMaster->setSql(MasterSql(QString()));
}

QStringList TRapHeuPrjDet::MasterSql(const QString& clause) const
{
    // Entries of zero hours are excluded, so an employee who has only such entries in a project
    // gets no row there.
    return { QStringLiteral("Select Tem.PrjCod, Tem.EmpCod, Sum(Tem.TemNbrHeu), Prj.PrjDes, Emp.EmpNom"), QStringLiteral(" From Tem, Prj, Emp"),
        QStringLiteral(" Where ") + clause + QStringLiteral(" Prj.PrjCod = Tem.PrjCod"), QStringLiteral(" And  Emp.EmpCod = Tem.EmpCod"),
        QStringLiteral(" And  Tem.TemDat >= :Debut"), QStringLiteral(" And  Tem.TemDat <= :Fin"), QStringLiteral(" And  Tem.TemNbrHeu <> 0"),
        QStringLiteral(" Group By Tem.PrjCod, Tem.EmpCod, Prj.PrjDes, Emp.EmpNom"), QStringLiteral(" Order By  Tem.PrjCod, Tem.EmpCod") };
}

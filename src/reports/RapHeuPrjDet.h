#pragma once

#include "SummaryReportForm.h"

// The summary of hours by project/employee: a row per employee within each project, with project subtotals.
class TRapHeuPrjDet : public SummaryReportForm {
    Q_OBJECT
public:
    explicit TRapHeuPrjDet(QObject* parent = nullptr);
    QStringList MasterSql(const QString& clause) const override;
};

#pragma once

#include "SummaryReportForm.h"

// The summary of hours by project/activity/employee: a row per employee within each project and activity, with project subtotals.
class TRapHeuPrjActDet : public SummaryReportForm {
    Q_OBJECT
public:
    explicit TRapHeuPrjActDet(QObject* parent = nullptr);
    QStringList MasterSql(const QString& clause) const override;
};

#pragma once

#include "SummaryReportForm.h"

// The summary of hours by project/activity: a row per activity within each project, with project subtotals.
class TRapHeuPrjAct : public SummaryReportForm {
    Q_OBJECT
public:
    explicit TRapHeuPrjAct(QObject* parent = nullptr);
    QStringList MasterSql(const QString& clause) const override;
};

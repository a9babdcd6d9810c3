#pragma once

#include "SummaryReportForm.h"

// The summary of hours by project: one row per project, no subtotals.
class TRapHeuPrj : public SummaryReportForm {
    Q_OBJECT
public:
    explicit TRapHeuPrj(QObject* parent = nullptr);
    QStringList MasterSql(const QString& clause) const override;
};

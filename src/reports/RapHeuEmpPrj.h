#pragma once

#include "WorkTableReportForm.h"

// The summary of hours by employee/project: a row per project within each employee, with the employee's totals.
class TRapHeuEmpPrj : public WorkTableReportForm {
    Q_OBJECT
public:
    explicit TRapHeuEmpPrj(QObject* parent = nullptr)
        : WorkTableReportForm(QStringLiteral("FRapHeuEmpPrj"), QStringLiteral(":/reports/RapHeuEmpPrj.json"), QStringLiteral("QRLabel4"), parent)
    {
    }
};

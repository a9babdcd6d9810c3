#pragma once

#include "WorkTableReportForm.h"

// The summary of hours by employee: one row per employee.
class TRapHeuEmp : public WorkTableReportForm {
    Q_OBJECT
public:
    explicit TRapHeuEmp(QObject* parent = nullptr)
        : WorkTableReportForm(QStringLiteral("FRapHeuEmp"), QStringLiteral(":/reports/RapHeuEmp.json"), QStringLiteral("QRLabel4"), parent)
    {
    }
};

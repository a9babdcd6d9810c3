#pragma once

#include "WorkTableReportForm.h"

// The summary of hours by employee/project/activity: a row per activity within each employee and project.
class TRapHeuEmpPrjAct : public WorkTableReportForm {
    Q_OBJECT
public:
    explicit TRapHeuEmpPrjAct(QObject* parent = nullptr)
        : WorkTableReportForm(QStringLiteral("FRapHeuEmpPrjAct"), QStringLiteral(":/reports/RapHeuEmpPrjAct.json"), QStringLiteral("QRLabel4"), parent)
    {
    }
};

#pragma once

#include "WorkTableReportForm.h"

// The detail of worked hours by employee: grouped by employee and date, one row per entry with its note.
class TRapDetHeuEmp : public WorkTableReportForm {
    Q_OBJECT
public:
    explicit TRapDetHeuEmp(QObject* parent = nullptr)
        : WorkTableReportForm(QStringLiteral("FRapDetHeuEmp"), QStringLiteral(":/reports/RapDetHeuEmp.json"), QStringLiteral("QRLabel6"), parent)
    {
    }
};

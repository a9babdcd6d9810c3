#pragma once

#include "WorkTableReportForm.h"

// The detail of worked hours by project: the report work table as the detail build leaves it,
// grouped by project and date, one row per entry with its note under it when the note has text.
class TRapDetHeuPrj : public WorkTableReportForm {
    Q_OBJECT
public:
    explicit TRapDetHeuPrj(QObject* parent = nullptr)
        : WorkTableReportForm(QStringLiteral("FRapDetHeuPrj"), QStringLiteral(":/reports/RapDetHeuPrj.json"), QStringLiteral("QRLabel6"), parent)
    {
    }
};

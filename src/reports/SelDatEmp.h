#pragma once

#include "SelDat.h"

// The period and employee selection dialog FSelDatEmp, the twin of FSelDat for the four employee
// reports: tags 1, 2 and 3 the summaries by employee, employee/project and
// employee/project/activity, 8 the detail by employee. Tag 80 is the detail opened from the
// timesheet window: the dialog ticks that window's employee alone and becomes tag 8.
class TFSelDatEmp : public TFSelDat {
    Q_OBJECT
public:
    explicit TFSelDatEmp(QWidget* parent = nullptr);

    static void Open(int tag, const QDate& first, const QDate& last);

protected:
    bool showsList() const override { return true; }
    void fillLists() override;
    void presetTicks() override;
    QString clauseColumn() const override { return QStringLiteral("Tem.EmpCod"); }
    QString nothingSelected() const override;
    void runReport(const QString& clause) override;

private:
    void runSummary(const QString& clause);
};

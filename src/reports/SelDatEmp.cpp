/*
 * Specialises the selection dialog for employees. It fills the list from its own EMP query sorted
 * by name, and ticks every employee or, for tag 80, only the data module's current employee.
 * Summaries are built by EmployeeSummary into TabMemGen and previewed with the form matching the
 * tag. The detail uses the base's runDetail with the employee statement and index.
 */
#include "SelDatEmp.h"
#include "ui_SelDat.h"

#include "Data.h"
#include "Database.h"
#include "DialogService.h"
#include "EmployeeSummary.h"
#include "Field.h"
#include "MemTable.h"
#include "Query.h"
#include "RapDetHeuEmp.h"
#include "RapHeuEmp.h"
#include "RapHeuEmpPrj.h"
#include "RapHeuEmpPrjAct.h"
#include "Res.h"
#include "Table.h"
#include "TimesheetDetail.h"

#include <QApplication>
#include <QLabel>

#include <algorithm>

TFSelDatEmp::TFSelDatEmp(QWidget* parent)
    : TFSelDat(parent)
{
    setObjectName(QStringLiteral("FSelDatEmp"));
    form()->Label4->setText(Res::Employees);
}

void TFSelDatEmp::Open(int tag, const QDate& first, const QDate& last)
{
    TFSelDatEmp dialog(QApplication::activeWindow());
    dialog.setTag(tag);
    dialog.setPeriod(first, last);
    qui::DialogService::instance().exec(&dialog);
    dialog.setTag(0);
}

void TFSelDatEmp::fillLists()
{
    // A query of its own: the employees table of the data module is not moved.
    qdb::Query q;
    q.setDatabase(FData->Db);
    q.setSql({ QStringLiteral("Select * from EMP") });
    q.open();
    const qdb::Field* code = q.fieldByName(QStringLiteral("EMPCOD"));
    const qdb::Field* name = q.fieldByName(QStringLiteral("EMPNOM"));
    QList<std::pair<QString, QString>> employees; // name, code
    for (q.first(); !q.eof(); q.next())
        employees.append({ name->asString(), code->asString() });
    // The statement asks for no order; people look for a name, so the list goes by name.
    std::stable_sort(employees.begin(), employees.end(),
        [](const auto& a, const auto& b) { return QString::localeAwareCompare(a.first, b.first) < 0; });
    // Both lists get the same sorted order, so row i of the visible list and row i of the hidden
    // code list are the same employee, as BuildSelectionClause expects.
    for (const auto& [employeeName, employeeCode] : employees) {
        auto* item = new QListWidgetItem(employeeName, form()->CheckListBox1);
        item->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        form()->ListBox1->addItem(employeeCode);
    }
    q.close();
}

void TFSelDatEmp::presetTicks()
{
    if (tag() != 80) {
        BitBtn3Click();
        return;
    }
    // Every row whose hidden code equals the current employee's code is ticked, and every other
    // row is cleared.
    const QString current = FData->TabEmpEMPCOD->asString();
    for (int i = 0; i < form()->CheckListBox1->count(); ++i)
        form()->CheckListBox1->item(i)->setCheckState(form()->ListBox1->item(i)->text() == current ? Qt::Checked : Qt::Unchecked);
    // Without this, Ok would go to runSummary, since runReport only sends tag 8 to the detail.
    setTag(8);
}

QString TFSelDatEmp::nothingSelected() const { return Res::SelectOneEmployee; }

void TFSelDatEmp::runReport(const QString& clause)
{
    if (tag() != 8) {
        runSummary(clause);
        return;
    }
    DetailReport detail;
    detail.firstPassSql = TimesheetDetail::EmployeeDetailSql(clause);
    detail.printIndexFields = QStringLiteral("EMPCOD;TEMDAT;PRJCOD;TEMCOD");
    detail.exactField = QStringLiteral("EMPCOD");
    detail.preview = [this](const QString& caption) {
        TRapDetHeuEmp form;
        pump();
        form.SetPeriodCaption(caption);
        leaveForPreview();
        form.Preview();
    };
    runDetail(clause, detail);
}

void TFSelDatEmp::runSummary(const QString& clause)
{
    // The wait window opens before the build because the progress handler repaints it. Summaries
    // show no counts.
    showWait();
    EmployeeSummary::Request request;
    request.tag = tag();
    request.clause = clause;
    request.first = firstDate();
    request.last = lastDate();
    request.progress = buildProgress(false);
    qdb::MemTable& work = *FData->TabMemGen;
    // A false result ends the run: emptyPeriod closes the wait window, shows the message and
    // enables the buttons again, leaving the dialog open.
    if (!EmployeeSummary::Build(FData->Db, work, request)) {
        emptyPeriod();
        return;
    }
    {
        // Tags 1 and 2 pick their own forms, and any other tag, 3 included, gets the
        // employee/project/activity form. The block frees the form before the work table is
        // released.
        std::unique_ptr<WorkTableReportForm> form;
        if (tag() == 1)
            form = std::make_unique<TRapHeuEmp>();
        else if (tag() == 2)
            form = std::make_unique<TRapHeuEmpPrj>();
        else
            form = std::make_unique<TRapHeuEmpPrjAct>();
        pump();
        form->SetPeriodCaption(PeriodCaption(request.first, request.last));
        leaveForPreview();
        form->Preview();
    }
    TimesheetDetail::ReleaseWorkTable(work);
}

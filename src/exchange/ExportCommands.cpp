/*
 * Export commands for the menus: each asks for a file through the installed save dialog, starting
 * in the database's directory, then writes a table, the project–activity join or the timesheets of
 * a date range. Filter index 2 chooses text and any other value chooses dBase. An empty file name
 * cancels. Errors are reported to the user instead of passed on.
 */
#include "ExportCommands.h"

#include "Data.h"
#include "ErrorReporter.h"
#include "Export.h"
#include "Query.h"

#include <QPointer>
#include <QWidget>
#include <memory>

namespace {
// Empty until SetExportSaveDialog installs one; while it is empty, every export is cancelled.
SaveDialog& saveDialog()
{
    static SaveDialog dialog;
    return dialog;
}

// The index is preset to 1, dBase, so a dialog that leaves it unchanged exports in that format.
QString askFile(int* filterIndex)
{
    *filterIndex = 1;
    if (!saveDialog())
        return QString();
    return saveDialog()(FData->Db->directory(), filterIndex);
}

// "Projects / Activities": the allowed activities of every project whose project and activity
// still exist.
const QString ProjectActivitiesSql = QStringLiteral(
    "Select PrjAct.PrjCod,Prj.PrjDes,PrjAct.ActCod,Act.ActDes From PrjAct, Prj, Act Where Prj.PrjCod = PrjAct.PrjCod And       Act.ActCod = PrjAct.ActCod");
}

void SetExportSaveDialog(SaveDialog dialog) { saveDialog() = std::move(dialog); }

void ExportWith(int filterIndex, const QString& fileName, qdb::Dataset& dataset)
{
    if (filterIndex == 2)
        ExportText(fileName, dataset);
    else
        ExportDbase(fileName, dataset);
}

// Values 0 to 2 export the employee, project and activity tables, 3 exports the project–activity
// join, and any other value does nothing.
void ExportTable(int table)
{
    try {
        if (table == 3) {
            // Closed and freed however the command ends, cancelled included.
            auto query = std::make_unique<qdb::Query>();
            query->setObjectName(QStringLiteral("QPrjAct"));
            query->setDatabase(FData->Db);
            query->setSql({ ProjectActivitiesSql });
            // The query is opened before the file is asked for, so it is opened even when the user
            // cancels.
            query->open();
            int filter = 1;
            const QString file = askFile(&filter);
            if (!file.isEmpty())
                ExportWith(filter, file, *query);
            query->close();
            return;
        }
        qdb::Table* const tables[] = { FData->TabEmp, FData->TabPrj, FData->TabAct };
        if (table < 0 || table > 2)
            return;
        int filter = 1;
        const QString file = askFile(&filter);
        if (!file.isEmpty())
            ExportWith(filter, file, *tables[table]);
    } catch (const std::exception& e) {
        qui::reportError(e);
    }
}

// The wait window appears only after a file is chosen. On an error, the query and the wait window
// are closed before the report is shown. Both dates are inclusive.
void ExportTimesheets(const QDate& first, const QDate& last)
{
    int filter = 1;
    const QString file = askFile(&filter);
    if (file.isEmpty())
        return;
    QPointer<QWidget> wait = FData->ShowWait ? FData->ShowWait(2) : nullptr;
    qdb::Query* q = FData->QExpTem;
    try {
        q->close();
        q->paramByName(QStringLiteral("Debut")).setAsDate(first);
        q->paramByName(QStringLiteral("Fin")).setAsDate(last);
        // Preparing after the parameters are set makes the query run with the new range, since the
        // query was just closed.
        q->prepare();
        q->open();
        ExportWith(filter, file, *q);
    } catch (const std::exception& e) {
        q->close();
        if (wait)
            wait->close();
        qui::reportError(e);
        return;
    }
    q->close();
    if (wait)
        wait->close();
}

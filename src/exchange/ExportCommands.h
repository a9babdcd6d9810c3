#pragma once

#include <QDate>
#include <QString>
#include <functional>

namespace qdb {
class Dataset;
}

// The export commands. The file is asked for through the program's save dialog, which the
// application hands in: it opens in the given directory and returns the file name (empty when
// cancelled) and the filter chosen (1 dBase, 2 text).
using SaveDialog = std::function<QString(const QString& directory, int* filterIndex)>;
void SetExportSaveDialog(SaveDialog dialog);

// Export > Employees (0), Projects (1), Activities (2), Projects / Activities (3). Errors are
// shown in the standard error box with their own message.
void ExportTable(int table);

// The timesheets of first..last (the report selection dialog's export operation): asks for the
// file, then writes the data module's export query over the period behind the wait window.
void ExportTimesheets(const QDate& first, const QDate& last);

// Writes the file with the writer of the filter chosen: 1 dBase, 2 text.
void ExportWith(int filterIndex, const QString& fileName, qdb::Dataset& dataset);

#pragma once

#include <QString>
#include <functional>
#include <vector>

namespace qdb {
class Dataset;
class Field;
}

// The two writers of a dataset: a level-3 dBase table (with its memo file) and a
// tab-separated text file with a header line. Each writes every row, from the first, leaves
// the dataset open after its last row and shows the wait window (copy animation) unless the
// dataset is the timesheet export query, whose caller shows it. The file is written beside its
// target and takes its place only when complete; a failure raises an error with its own
// message and leaves an existing file as it was.
void ExportDbase(const QString& fileName, qdb::Dataset& dataset);
void ExportText(const QString& fileName, qdb::Dataset& dataset);

// A copy of the text with each TAB, LF and CR replaced by one space; the length is kept.
QString CleanControlChars(const QString& text);

// The fields a writer exports, in order: text, integer, float, boolean, date and memo fields
// (stored, lookup or calculated); a field of no type is left out.
std::vector<qdb::Field*> ExportedFields(const qdb::Dataset& dataset);

#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>

namespace qdb {
class Database;
class MemTable;
}

// The data of the three employee summaries, built into the report work table (TabMemGen) in two
// passes: the grouped hours of each key with its names, then the billable hours of each key,
// matched through the index "XEMPCOD". The index compares the codes exactly (two codes that
// differ only in letter case are two keys to the database, and stay two rows here), and stays
// current for the print: by employee, then project, then activity.
namespace EmployeeSummary {

// tag: 1 by employee, 2 by employee/project, 3 by employee/project/activity.
QStringList GroupedSql(int tag, const QString& clause);
QStringList BillableSql(int tag, const QString& clause);

struct Request {
    int tag = 1;
    QString clause;
    QDate first, last;
    std::function<void(int pass, int rows)> progress; // after every row read
};

// Defines, fills and orders the work table. Returns false, with the table released, when the
// period holds nothing for the selection. Engine errors propagate.
bool Build(qdb::Database* db, qdb::MemTable& table, const Request& request);

} // namespace EmployeeSummary

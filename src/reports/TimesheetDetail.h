#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>

namespace qdb {
class Database;
class MemTable;
}

// The data of the detail reports: one row per timesheet entry of the period and the selection,
// built into the report work table (TabMemGen) in three passes over the database: the entries
// with their hours, the billable hours, the notes; the last two matched to the work table by
// the entry number. Each pass reads the period a week at a time, so that no read holds the
// window for long and a year of entries is never held twice in memory.
namespace TimesheetDetail {

// The work table's fields, afresh: PrjCod, EmpCod, TemDat, TemCod, ActCod, HeuTot, HeuFac,
// PrjDes, EmpNom, Actdes, TemNot. The table is created and open, empty.
void DefineWorkTable(qdb::MemTable& table);
// Closes the work table and forgets its current index and its index definitions.
void ReleaseWorkTable(qdb::MemTable& table);

// The first pass by project: one row per entry, ordered by project, date, entry number.
QStringList ProjectDetailSql(const QString& clause);
// The first pass by employee: the same rows, grouped and ordered by employee, date, project.
QStringList EmployeeDetailSql(const QString& clause);

struct Request {
    QStringList firstPassSql; // one row per entry: codes, names, date, number and "Total"
    QString clause;    // the selection clause, inserted after "Where" (empty: no restriction)
    QDate first, last; // the period, both days included
    // The print order, case-insensitive as the index of the work table ("PRJCOD;TEMDAT;EMPCOD;TEMCOD"),
    // and the field among them compared exactly, so that two codes differing only in letter case
    // (distinct codes to the database) keep their own groups.
    QString printIndexFields;
    QString exactField;
    // Called after every row read: the caller repaints its wait window, now and then lets
    // events through and shows how far the build has come (pass 1..3, rows of that pass; 4
    // while the rows are put in order).
    std::function<void(int pass, int rows)> progress;
};

// Fills the work table (defined by DefineWorkTable) and makes the print order ("XBIDON")
// current. Returns false, with the work table released, when the period holds no entry.
// Engine errors propagate; the caller releases the table then.
bool Build(qdb::Database* db, qdb::MemTable& table, const Request& request);

} // namespace TimesheetDetail

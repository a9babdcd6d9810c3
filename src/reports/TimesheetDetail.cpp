/*
 * Builds the work table of the detail reports. DefineWorkTable gives the table its fields and must
 * run before Build. Build fills it in three passes. Pass 1 appends one row per entry, using the
 * caller's statement. An index on the entry number then lets pass 2 and pass 3 find each row by
 * findKey and fill in its billable hours and its note. Finally that index is replaced by the print
 * index. Every pass reads the period in 7-day slices. Progress goes to the request's callback,
 * through tick while rows are read and through the table's busy handler while rows are sorted.
 */
#include "TimesheetDetail.h"

#include "Database.h"

#include "Field.h"
#include "MemTable.h"
#include "Query.h"

#include <algorithm>

namespace TimesheetDetail {

void DefineWorkTable(qdb::MemTable& t)
{
    using qdb::FieldType;
    // The table is closed, and its current index and index definitions are dropped, before the
    // fields are replaced, so that no index is left referring to the old fields.
    t.close();
    t.setIndexName(QString());
    t.clearIndexDefs();
    t.clearFieldDefs();
    t.addFieldDef(QStringLiteral("PrjCod"), FieldType::String, 12);
    t.addFieldDef(QStringLiteral("EmpCod"), FieldType::String, 12);
    t.addFieldDef(QStringLiteral("TemDat"), FieldType::Date);
    t.addFieldDef(QStringLiteral("TemCod"), FieldType::Integer);
    t.addFieldDef(QStringLiteral("ActCod"), FieldType::Integer);
    t.addFieldDef(QStringLiteral("HeuTot"), FieldType::Float);
    t.addFieldDef(QStringLiteral("HeuFac"), FieldType::Float);
    t.addFieldDef(QStringLiteral("PrjDes"), FieldType::String, 35);
    t.addFieldDef(QStringLiteral("EmpNom"), FieldType::String, 35);
    t.addFieldDef(QStringLiteral("Actdes"), FieldType::String, 35);
    t.addFieldDef(QStringLiteral("TemNot"), FieldType::Memo, 10);
    t.createDataSet();
}

// The field definitions are kept; the next DefineWorkTable replaces them.
void ReleaseWorkTable(qdb::MemTable& t)
{
    t.close();
    t.setIndexName(QString());
    t.clearIndexDefs();
}

QStringList ProjectDetailSql(const QString& clause)
{
    // The clause comes right after "Where". It is either empty or ends in " And ", so the next
    // line starts a new condition. Grouping by the entry number TemCod makes "Total" the hours of
    // a single entry.
    return { QStringLiteral(" Select Tem.PrjCod, Tem.TemDat, Tem.TemCod, Tem.ActCod, Act.ActDes, Tem.EmpCod, Emp.EmpNom, Prj.prjDes, "
                            "Sum(Tem.TemNbrHeu) Total "),
        QStringLiteral(" From  Tem, Emp, Prj, Act"), QStringLiteral(" Where ") + clause, QStringLiteral("    Tem.EmpCod = Emp.EmpCod"),
        QStringLiteral(" And   Tem.PrjCod = Prj.PrjCod"), QStringLiteral(" And   Tem.ActCod = Act.ActCod"),
        QStringLiteral(" And   Tem.TemDat >= :Debut"), QStringLiteral(" And   Tem.TemDat <= :Fin"), QStringLiteral(" And   Tem.TemNbrHeu <> 0"),
        QStringLiteral(" Group by Tem.PrjCod, Tem.TemDat, Tem.TemCod, Tem.ActCod, Act.ActDes, Tem.EmpCod, Emp.EmpNom, Prj.prjDes "),
        QStringLiteral(" Order By Tem.PrjCod, Tem.TemDat, Tem.TemCod, Tem.ActCod, Act.ActDes, Tem.EmpCod, Emp.EmpNom, Prj.prjDes ") };
}

namespace {

// The period is read a week at a time: each statement then runs on the date index over a few
// thousand entries, so no single read holds the window for long and the memory of a read stays
// small, whatever the length of the period. The rows go to the work table in any order: its
// print index orders them, and the entry number makes every key unique.
constexpr int SliceDays = 7;

// Each slice covers 7 days, and the last one is cut short at r.last. For example, the 1st to the
// 17th gives the slices 1–7, 8–14 and 15–17. When first is later than last, read is never called.
template <typename F> void forEachSlice(const Request& r, F&& read)
{
    for (QDate from = r.first; from <= r.last; from = from.addDays(SliceDays))
        read(from, std::min(from.addDays(SliceDays - 1), r.last));
}

// Only the dates change from one slice to the next. The statement is prepared only when the query
// is not already prepared.
void open(qdb::Query& q, const QDate& from, const QDate& to)
{
    q.paramByName(QStringLiteral("Debut")).setAsDate(from);
    q.paramByName(QStringLiteral("Fin")).setAsDate(to);
    if (!q.prepared())
        q.prepare();
    q.open();
}

} // namespace

QStringList EmployeeDetailSql(const QString& clause)
{
    // Replaces the last two lines of the project statement, its Group by and its Order by, so it
    // depends on those two lines staying last.
    QStringList sql = ProjectDetailSql(clause);
    sql[sql.size() - 2] = QStringLiteral(" Group By Tem.EmpCod, Tem.TemDat, Tem.PrjCod, Tem.TemCod, Tem.ActCod, Act.ActDes, Emp.EmpNom, Prj.prjDes ");
    sql[sql.size() - 1] = QStringLiteral(" Order By Tem.EmpCod, Tem.TemDat, Tem.PrjCod, Tem.TemCod, Tem.ActCod, Act.ActDes, Emp.EmpNom, Prj.prjDes ");
    return sql;
}

bool Build(qdb::Database* db, qdb::MemTable& t, const Request& r)
{
    // rows[1] to rows[3] count the rows read in passes 1 to 3. rows[0] counts the busy steps,
    // which are reported as pass 4.
    int rows[5] = {}; // per pass; [0] the steps of the sorts
    auto tick = [&r, &rows](int pass) {
        ++rows[pass];
        if (r.progress)
            r.progress(pass, rows[pass]);
    };
    // Putting a year of rows in order takes a while: the wait window goes on being painted.
    t.setBusyHandler([&r, &rows] {
        if (r.progress)
            r.progress(4, ++rows[0]);
    });
    struct BusyHandlerReset {
        qdb::MemTable& t;
        ~BusyHandlerReset() { t.setBusyHandler({}); }
    } busyReset { t };
    qdb::Query q;
    q.setObjectName(QStringLiteral("QDetail"));
    q.setDatabase(db);

    // Pass 1: one row per entry (the entry number is among the grouping columns).
    q.setSql(r.firstPassSql);
    {
        // dst and src are paired by position, in the same order. Changing one array without the
        // other would copy values into the wrong fields.
        qdb::Field* dst[8] = { t.fieldByName(QStringLiteral("PrjCod")), t.fieldByName(QStringLiteral("PrjDes")),
            t.fieldByName(QStringLiteral("EmpCod")), t.fieldByName(QStringLiteral("EmpNom")), t.fieldByName(QStringLiteral("TemCod")),
            t.fieldByName(QStringLiteral("TemDat")), t.fieldByName(QStringLiteral("ActCod")), t.fieldByName(QStringLiteral("ActDes")) };
        qdb::Field* heuTot = t.fieldByName(QStringLiteral("HeuTot"));
        qdb::Field* heuFac = t.fieldByName(QStringLiteral("HeuFac"));
        forEachSlice(r, [&](const QDate& from, const QDate& to) {
            open(q, from, to);
            // The query's fields are looked up again on each slice, after it has been opened
            // again.
            qdb::Field* src[8] = { q.fieldByName(QStringLiteral("PrjCod")), q.fieldByName(QStringLiteral("PrjDes")),
                q.fieldByName(QStringLiteral("EmpCod")), q.fieldByName(QStringLiteral("EmpNom")), q.fieldByName(QStringLiteral("TemCod")),
                q.fieldByName(QStringLiteral("TemDat")), q.fieldByName(QStringLiteral("ActCod")), q.fieldByName(QStringLiteral("ActDes")) };
            qdb::Field* total = q.fieldByName(QStringLiteral("Total"));
            for (q.first(); !q.eof(); q.next()) {
                // src[4] is TemCod. A row without an entry number is skipped, and it is not
                // counted.
                if (src[4]->isNull())
                    continue; // an aggregate over no row
                tick(1);
                t.append();
                for (int i = 0; i < 8; ++i)
                    dst[i]->setValue(src[i]->valueRef());
                heuTot->setValue(total->valueRef());
                // Every row starts at 0 billable hours; pass 2 overwrites this only for entries
                // that have billable hours.
                heuFac->setValue(0.0);
                t.post();
            }
            q.close();
        });
    }
    // No entry in the whole period: the table is released and nothing is indexed.
    if (t.isEmpty()) {
        ReleaseWorkTable(t);
        return false;
    }

    // The index on the entry number, with a unique entry number per row, lets passes 2 and 3 reach
    // each row directly with findKey.
    t.addIndex(QStringLiteral("XTEMCOD"), QStringLiteral("TEMCOD"), true);
    t.setIndexName(QStringLiteral("XTEMCOD"));

    // Pass 2: the billable hours of each entry.
    q.setSql({ QStringLiteral(" Select Tem.TemCod, Sum(Tem.TemNbrHeu) Total"), QStringLiteral(" From   Tem"), QStringLiteral(" Where  ") + r.clause,
        QStringLiteral("   Tem.TemDat >= :Debut"), QStringLiteral(" And    Tem.TemDat <= :Fin"), QStringLiteral(" And    Tem.TemNbrHeu <> 0"),
        QStringLiteral(" And    Tem.TemFac = True"), QStringLiteral(" Group By Tem.TemCod "), QStringLiteral(" Order By Tem.TemCod ") });
    {
        qdb::Field* heuFac = t.fieldByName(QStringLiteral("HeuFac"));
        // For example, if entry 42 has 3.5 billable hours, findKey(42) positions the table on its
        // row and HeuFac becomes 3.5. A number with no row in the table, or a null number, is
        // skipped.
        forEachSlice(r, [&](const QDate& from, const QDate& to) {
            open(q, from, to);
            qdb::Field* code = q.fieldByName(QStringLiteral("TemCod"));
            qdb::Field* total = q.fieldByName(QStringLiteral("Total"));
            for (q.first(); !q.eof(); q.next()) {
                // The tick comes before the skip, so progress counts every row read, matched or
                // not.
                tick(2);
                if (code->isNull() || !t.findKey({ code->value() }))
                    continue;
                t.edit();
                heuFac->setValue(total->valueRef());
                t.post();
            }
            q.close();
        });
    }

    // Pass 3: the notes.
    q.setSql({ QStringLiteral(" Select Tem.TemCod, Tem.TemNot"), QStringLiteral(" From   Tem"), QStringLiteral(" Where  ") + r.clause,
        QStringLiteral("    Tem.TemDat >= :Debut"), QStringLiteral(" And    Tem.TemDat <= :Fin"), QStringLiteral(" And    Tem.TemNbrHeu <> 0"),
        QStringLiteral(" Order By Tem.TemCod ") });
    {
        qdb::Field* temNot = t.fieldByName(QStringLiteral("TemNot"));
        // This pass has no grouping: each row is one entry's note. Null notes leave TemNot as pass
        // 1 left it.
        forEachSlice(r, [&](const QDate& from, const QDate& to) {
            open(q, from, to);
            qdb::Field* code = q.fieldByName(QStringLiteral("TemCod"));
            qdb::Field* note = q.fieldByName(QStringLiteral("TemNot"));
            for (q.first(); !q.eof(); q.next()) {
                tick(3);
                if (note->isNull() || !t.findKey({ code->value() }))
                    continue;
                t.edit();
                temNot->setValue(note->asString());
                t.post();
            }
            q.close();
        });
    }

    // The current index is cleared before XTEMCOD is deleted, so the index being deleted is not
    // the current one. Building XBIDON from printIndexFields, with exactField compared exactly, is
    // the long sort that the busy handler reports as pass 4.
    t.setIndexName(QString());
    t.deleteIndex(QStringLiteral("XTEMCOD"));
    t.addIndex(QStringLiteral("XBIDON"), r.printIndexFields, true, r.exactField);
    t.setIndexName(QStringLiteral("XBIDON"));
    return true;
}

} // namespace TimesheetDetail

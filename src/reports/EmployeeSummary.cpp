/*
 * Builds the employee summary work table. GroupedSql and BillableSql give the SQL, as lines, for
 * the chosen grouping. Build first defines the table's fields for that grouping and copies one row
 * per grouped key, with its names and total hours. It then indexes the table on those keys and
 * writes each key's billable total into the matching row. Both queries share the caller's clause
 * and the period parameters.
 */
#include "EmployeeSummary.h"

#include "Database.h"
#include "Field.h"
#include "MemTable.h"
#include "Query.h"
#include "TimesheetDetail.h"

namespace EmployeeSummary {

QStringList GroupedSql(int tag, const QString& clause)
{
    // The clause is placed between Where and the join, so it must be empty or end with its own
    // And.
    const QString where = QStringLiteral(" Where ") + clause + QStringLiteral(" Tem.EmpCod = Emp.EmpCod");
    const QStringList period = { QStringLiteral(" And  Tem.TemDat >= :Debut"), QStringLiteral(" And  Tem.TemDat <= :Fin"),
        QStringLiteral(" And  Tem.TemNbrHeu <> 0") };
    switch (tag) {
    case 1:
        return QStringList { QStringLiteral(" Select Tem.EmpCod, Emp.EmpNom, Sum(Tem.TemNbrHeu) Total"), QStringLiteral(" From Tem, Emp"), where }
        + period + QStringList { QStringLiteral(" Group By Tem.EmpCod, Emp.EmpNom"), QStringLiteral(" Order By Tem.EmpCod, Emp.EmpNom ") };
    case 2:
        return QStringList { QStringLiteral(" Select Tem.EmpCod, Tem.PrjCod, Emp.EmpNom, Prj.PrjDes, Sum(Tem.TemNbrHeu) Total"),
                   QStringLiteral(" From Tem, Emp, Prj"), where, QStringLiteral(" And   Tem.PrjCod = Prj.PrjCod") }
        + period
        + QStringList { QStringLiteral(" Group By Tem.EmpCod, Tem.PrjCod, Emp.EmpNom, Prj.PrjDes"),
              QStringLiteral(" Order By Tem.EmpCod, Tem.PrjCod, Emp.EmpNom, Prj.PrjDes ") };
    // Any tag other than 1 or 2 groups down to the activity.
    default:
        return QStringList { QStringLiteral(" Select Tem.EmpCod, Tem.PrjCod, Tem.ActCod, Emp.EmpNom, Prj.PrjDes, Act.ActDes, Sum(Tem.TemNbrHeu) Total"),
                   QStringLiteral(" From Tem, Emp, Prj, Act"), where, QStringLiteral(" And   Tem.PrjCod = Prj.PrjCod"),
                   QStringLiteral(" And     Tem.ActCod = Act.ActCod") }
        + period
        + QStringList { QStringLiteral(" Group By Tem.EmpCod, Tem.PrjCod, Tem.ActCod, Emp.EmpNom, Prj.PrjDes, Act.ActDes"),
              QStringLiteral(" Order By  Tem.EmpCod, Tem.PrjCod, Tem.ActCod, Emp.EmpNom, Prj.PrjDes, Act.ActDes ") };
    }
}

QStringList BillableSql(int tag, const QString& clause)
{
    // The keys are in the same order as Build's index keys: employee, then project, then activity.
    const QString keys = tag == 1 ? QStringLiteral("Tem.EmpCod") : tag == 2 ? QStringLiteral("Tem.EmpCod, Tem.PrjCod")
                                                                           : QStringLiteral("Tem.EmpCod, Tem.PrjCod, Tem.ActCod");
    // Here the clause is followed directly by the first date test, so a non-empty clause must end
    // with And, as in GroupedSql. No names are selected, since the first pass already stored them.
    return { QStringLiteral(" Select %1, Sum(Tem.TemNbrHeu) Total").arg(keys), QStringLiteral(" From Tem"), QStringLiteral(" Where ") + clause,
        QStringLiteral("  Tem.TemDat >= :Debut"), QStringLiteral(" And  Tem.TemDat <= :Fin"), QStringLiteral(" And  Tem.TemNbrHeu <> 0"),
        QStringLiteral(" And  Tem.TemFac = True"), QStringLiteral(" Group By %1").arg(keys), QStringLiteral(" Order By %1 ").arg(keys) };
}

bool Build(qdb::Database* db, qdb::MemTable& t, const Request& r)
{
    using qdb::FieldType;
    // Tag 2 adds the project fields, and tag 3 adds the activity fields as well.
    const bool byProject = r.tag >= 2;
    const bool byActivity = r.tag >= 3;
    // The table is closed and stripped of its index and definitions before being redefined, so no
    // earlier report's layout carries over.
    t.close();
    t.setIndexName(QString());
    t.clearIndexDefs();
    t.clearFieldDefs();
    t.addFieldDef(QStringLiteral("EmpCod"), FieldType::String, 12);
    if (byProject)
        t.addFieldDef(QStringLiteral("PrjCod"), FieldType::String, 12);
    if (byActivity)
        t.addFieldDef(QStringLiteral("ActCod"), FieldType::Integer);
    t.addFieldDef(QStringLiteral("HeuFac"), FieldType::Float);
    t.addFieldDef(QStringLiteral("HeuTot"), FieldType::Float);
    t.addFieldDef(QStringLiteral("EmpNom"), FieldType::String, 35);
    if (byProject)
        t.addFieldDef(QStringLiteral("PrjDes"), FieldType::String, 35);
    if (byActivity)
        t.addFieldDef(QStringLiteral("ActDes"), FieldType::String, 35);
    t.createDataSet();

    // copied lists the fields moved unchanged from the first query; keys are the grouping columns,
    // which also form the index.
    QStringList copied = { QStringLiteral("EmpCod"), QStringLiteral("EmpNom") };
    QStringList keys = { QStringLiteral("EmpCod") };
    if (byProject) {
        copied << QStringLiteral("PrjCod") << QStringLiteral("PrjDes");
        keys << QStringLiteral("PrjCod");
    }
    if (byActivity) {
        copied << QStringLiteral("ActCod") << QStringLiteral("ActDes");
        keys << QStringLiteral("ActCod");
    }

    // rows[0] is unused. Each pass counts on its own, and progress gets the running count, for
    // example (2, 5) after the fifth billable row.
    int rows[3] = {};
    auto tick = [&](int pass) {
        ++rows[pass];
        if (r.progress)
            r.progress(pass, rows[pass]);
    };
    qdb::Query q;
    q.setObjectName(QStringLiteral("QEmployees"));
    q.setDatabase(db);
    // This runs after each setSql, binding the period to the current SQL's parameters before the
    // query is prepared.
    auto open = [&] {
        q.paramByName(QStringLiteral("Debut")).setAsDate(r.first);
        q.paramByName(QStringLiteral("Fin")).setAsDate(r.last);
        q.prepare();
        q.open();
    };

    q.setSql(GroupedSql(r.tag, r.clause));
    open();
    // A null employee code on the first row is treated like no rows; the work table is released
    // before returning false.
    if (q.isEmpty() || q.fieldByName(QStringLiteral("EmpCod"))->isNull()) {
        q.close();
        TimesheetDetail::ReleaseWorkTable(t);
        return false;
    }
    {
        // Source and target fields are looked up once, in the same order, so each row is copied
        // index by index.
        QList<qdb::Field*> src, dst;
        for (const QString& name : copied) {
            src << q.fieldByName(name);
            dst << t.fieldByName(name);
        }
        qdb::Field* total = q.fieldByName(QStringLiteral("Total"));
        qdb::Field* heuTot = t.fieldByName(QStringLiteral("HeuTot"));
        qdb::Field* heuFac = t.fieldByName(QStringLiteral("HeuFac"));
        for (q.first(); !q.eof(); q.next()) {
            tick(1);
            t.append();
            for (int i = 0; i < src.size(); ++i)
                dst[i]->setValue(src[i]->valueRef());
            heuTot->setValue(total->valueRef());
            // Billable hours start at zero, and the second pass fills them only for keys that have
            // billable time.
            heuFac->setValue(0.0);
            t.post();
        }
    }
    q.close();

    // The index is built after the table is filled, on the grouping keys joined with semicolons,
    // and made current so that findKey matches on them.
    t.addIndex(QStringLiteral("XEMPCOD"), keys.join(QLatin1Char(';')), true, QStringLiteral("EMPCOD;PRJCOD"));
    t.setIndexName(QStringLiteral("XEMPCOD"));

    q.setSql(BillableSql(r.tag, r.clause));
    open();
    {
        QList<qdb::Field*> key;
        for (const QString& name : keys)
            key << q.fieldByName(name);
        qdb::Field* total = q.fieldByName(QStringLiteral("Total"));
        qdb::Field* heuFac = t.fieldByName(QStringLiteral("HeuFac"));
        for (q.first(); !q.eof(); q.next()) {
            tick(2);
            QVariantList values;
            for (qdb::Field* f : key)
                values << f->value();
            // A billable key that is missing from the first pass is skipped.
            if (!t.findKey(values))
                continue;
            t.edit();
            heuFac->setValue(total->valueRef());
            t.post();
        }
    }
    q.close();
    // The table is left on its first row in index order, ready to print.
    t.first();
    return true;
}

} // namespace EmployeeSummary

/*
 * Builds the program's data module: one database connection, its tables with their stored, lookup
 * and calculated fields, the master-detail links, and the queries used by the timesheet export and
 * the hour totals. The constructor publishes itself in FData, creates every component as its own
 * child, then sets the working day, so TabTem's day filter has a date before any table is opened.
 * Every table refreshes before an edit and flushes after each post or delete. TabTem shows the
 * current employee's rows for day DatJou, TabTemTmp shows every employee's rows from DatDeb to
 * DatFin, and a change of the current employee recomputes the totals view.
 */
#include "Data.h"

#include "EngineError.h"

using qdb::Dataset;
using qdb::Field;
using qdb::FieldType;
using qdb::Table;

// The one data module. The constructor sets it, the destructor clears it only while it still
// points at that instance, and main deletes it after the message loop ends.
TFData* FData = nullptr;

namespace {
// Appended to the hours in TabTemCalcFields: 7.5 hours gives "7.5 hour(s)", 11 characters, which
// fits the 15-character heures field.
const QString HoursSuffix = QStringLiteral(" hour(s)");
// Text of temfacdes for a billable row; NotBillable below is the text for every other row, a null
// TEMFAC included.
const QString Billable = QStringLiteral("Chargeables");
const QString NotBillable = QStringLiteral("Not chargeables");
const QString DatabaseName = QStringLiteral("QuillmarkDb");

// Whole days, a missing date counting as day 0 of the calendar the stored dates share.
QDate dayOf(const QDate& d) { return d.isValid() ? d : QDate(1899, 12, 30); }
}

// Cuts text to its first size characters: "1234.56789 hour(s)" has 18 characters and becomes its
// first 15. Shorter text is returned unchanged.
QString fitToSize(const QString& text, int size) { return text.size() > size ? text.left(size) : text; }

// FData is assigned before the components exist, and FormCreate runs after them, because it only
// sets DatJou, which the filters read.
TFData::TFData(QObject* parent)
    : QObject(parent)
{
    setObjectName(QStringLiteral("FData"));
    FData = this;
    createComponents();
    FormCreate();
}

// The FData check keeps a newer module that replaced this one from losing its global pointer.
TFData::~TFData()
{
    Db->close();
    if (FData == this)
        FData = nullptr;
}

// Every component gets this object as its parent, so all of them are freed with the module. Db is
// created first because each table and query is bound to it.
void TFData::createComponents()
{
    Db = new qdb::Database(this);
    Db->setObjectName(QStringLiteral("Db"));
    Db->setAliasName(QStringLiteral("QUILLMARK"));
    Db->setDatabaseName(DatabaseName);
    Db->setLoginPrompt(false);
    // Runs before each connection attempt: the engine's configuration, where the QUILLMARK alias
    // is resolved, is created with default values if it is missing.
    Db->setBeforeConnect([](qdb::Database&) { qdb::EngineConfig::instance().ensureExists(EngineDefaults()); });
    // A new database gets the schema before it is put in place: a database file is never seen
    // without its tables.
    Db->setOnCreate([](qdb::Database& db) { CreateSchema(db); });

    // Every table, not only TabEmp, gets TabEmpBeforeEdit, so any edit first reloads the dataset's
    // stored rows.
    auto table = [this](const char* name, const QString& file) {
        auto* t = new Table(this);
        t->setObjectName(QLatin1String(name));
        t->setDatabase(Db);
        t->setTableName(file);
        t->setBeforeEdit([this](Dataset& ds) { TabEmpBeforeEdit(ds); });
        return t;
    };
    // A data source only wraps a dataset. TabPrjAct and TabTem use SouPrj and SouEmp as their
    // masters.
    auto source = [this](const char* name, Dataset* ds) {
        auto* s = new qdb::DataSource(this);
        s->setObjectName(QLatin1String(name));
        s->setDataSet(ds);
        return s;
    };

    TabEmp = table("TabEmp", QStringLiteral("Emp.db"));
    TabEmp->setIndexName(QStringLiteral("XEMPNOM"));
    TabEmpEMPCOD = TabEmp->addField(QStringLiteral("EMPCOD"), FieldType::String, 12);
    TabEmpEMPCOD->setDisplayLabel(QStringLiteral("#Employé"));
    TabEmpEMPNOM = TabEmp->addField(QStringLiteral("EMPNOM"), FieldType::String, 35);
    TabEmpEMPNOM->setDisplayLabel(QStringLiteral("Nom de l'employé"));
    // The same handler serves after-delete, so a deletion is made durable just like a post.
    TabEmp->setAfterPost([this](Dataset& ds) { TabEmpAfterPost(ds); });
    TabEmp->setAfterDelete([this](Dataset& ds) { TabEmpAfterPost(ds); });
    SouEmp = source("SouEmp", TabEmp);
    // Fires whenever the current employee row or its data changes; SouEmpDataChange then
    // recomputes the totals for the newly shown employee.
    connect(SouEmp, &qdb::DataSource::dataChange, this, &TFData::SouEmpDataChange);

    TabPrj = table("TabPrj", QStringLiteral("Prj.db"));
    TabPrj->setIndexName(QStringLiteral("XPRJDES"));
    TabPrjPRJCOD = TabPrj->addField(QStringLiteral("PRJCOD"), FieldType::String, 12);
    TabPrjPRJDES = TabPrj->addField(QStringLiteral("PRJDES"), FieldType::String, 35);
    TabPrjPRJDES->setDisplayLabel(QStringLiteral("Description du projet"));
    TabPrj->setAfterPost([this](Dataset& ds) { TabPrjAfterPost(ds); });
    TabPrj->setAfterDelete([this](Dataset& ds) { TabPrjAfterPost(ds); });
    SouPrj = source("SouPrj", TabPrj);

    TabAct = table("TabAct", QStringLiteral("Act.DB"));
    TabAct->setIndexName(QStringLiteral("XACTDES"));
    TabActACTCOD = TabAct->addField(QStringLiteral("ACTCOD"), FieldType::Integer);
    TabActACTDES = TabAct->addField(QStringLiteral("ACTDES"), FieldType::String, 35);
    TabAct->setAfterPost([this](Dataset& ds) { TabActAfterPost(ds); });
    TabAct->setAfterDelete([this](Dataset& ds) { TabActAfterPost(ds); });
    SouAct = source("SouAct", TabAct);

    // Its index starts with PRJCOD, the master field, so the rows linked to the current project
    // form one contiguous key range.
    TabPrjAct = table("TabPrjAct", QStringLiteral("PrjAct.db"));
    TabPrjAct->setIndexFieldNames(QStringLiteral("PRJCOD;ACTCOD"));
    // A detail of SouPrj: only the rows whose PRJCOD equals the current project's code are
    // visible.
    TabPrjAct->setMasterSource(SouPrj);
    TabPrjAct->setMasterFields(QStringLiteral("PRJCOD"));
    TabPrjActPRJCOD = TabPrjAct->addField(QStringLiteral("PRJCOD"), FieldType::String, 12);
    TabPrjActACTCOD = TabPrjAct->addField(QStringLiteral("ACTCOD"), FieldType::Integer);
    // actdes is resolved by finding TabAct's row with this row's ACTCOD and reading its ACTDES.
    // This needs TabAct open, which TablesInOpenOrder ensures by listing it earlier.
    TabPrjActactdes = TabPrjAct->addLookupField(QStringLiteral("actdes"), 35, QStringLiteral("ACTCOD"), TabAct,
        QStringLiteral("ACTCOD"), QStringLiteral("ACTDES"));
    TabPrjAct->setAfterPost([this](Dataset& ds) { TabPrjActAfterPost(ds); });
    TabPrjAct->setAfterDelete([this](Dataset& ds) { TabPrjActAfterPost(ds); });
    SouPrjAct = source("SouPrjAct", TabPrjAct);

    TabTem = table("TabTem", QStringLiteral("Tem.db"));
    TabTem->setIndexName(QStringLiteral("XEMPCOD"));
    // A detail of SouEmp on EMPCOD. Together with the filter on DatJou, it shows one employee's
    // rows for one day.
    TabTem->setMasterSource(SouEmp);
    TabTem->setMasterFields(QStringLiteral("EMPCOD"));
    TabTemTEMCOD = TabTem->addField(QStringLiteral("TEMCOD"), FieldType::Integer);
    TabTemTEMDAT = TabTem->addField(QStringLiteral("TEMDAT"), FieldType::Date);
    TabTemEMPCOD = TabTem->addField(QStringLiteral("EMPCOD"), FieldType::String, 12);
    TabTemTEMNBRHEU = TabTem->addField(QStringLiteral("TEMNBRHEU"), FieldType::Float);
    TabTemACTCOD = TabTem->addField(QStringLiteral("ACTCOD"), FieldType::Integer);
    TabTemTEMFAC = TabTem->addField(QStringLiteral("TEMFAC"), FieldType::Boolean);
    TabTemTEMNOT = TabTem->addField(QStringLiteral("TEMNOT"), FieldType::Memo);
    TabTemPRJCOD = TabTem->addField(QStringLiteral("PRJCOD"), FieldType::String, 12);
    TabTemprjdes = TabTem->addLookupField(QStringLiteral("prjdes"), 35, QStringLiteral("PRJCOD"), TabPrj,
        QStringLiteral("PRJCOD"), QStringLiteral("PRJDES"));
    TabTemactdes = TabTem->addLookupField(QStringLiteral("actdes"), 35, QStringLiteral("ACTCOD"), TabAct,
        QStringLiteral("ACTCOD"), QStringLiteral("ACTDES"));
    // Both calculated fields are filled only by TabTemCalcFields, which is called for each row the
    // table reads.
    TabTemprjact = TabTem->addCalcField(QStringLiteral("prjact"), FieldType::String, 75);
    TabTemheures = TabTem->addCalcField(QStringLiteral("heures"), FieldType::String, 15);
    TabTem->setOnCalcFields([this](Dataset& ds) { TabTemCalcFields(ds); });
    // The condition is rebuilt from DatJou each time the engine asks for it, so a new DatJou takes
    // effect only when the table applies its filter again.
    TabTem->setFilterCondition([this]() { return TabTemFilterRecord(); });
    TabTem->setAfterPost([this](Dataset& ds) { TabTemAfterPost(ds); });
    TabTem->setAfterDelete([this](Dataset& ds) { TabTemAfterPost(ds); });
    SouTem = source("SouTem", TabTem);

    // A second view of the timesheet rows. It has no master, so it spans every employee, is
    // restricted by the DatDeb–DatFin filter and is ordered by the XTEMDAT index.
    TabTemTmp = table("TabTemTmp", QStringLiteral("Tem.DB"));
    TabTemTmp->setIndexName(QStringLiteral("XTEMDAT"));
    TabTemTmpTEMCOD = TabTemTmp->addField(QStringLiteral("TEMCOD"), FieldType::Integer);
    TabTemTmpTEMDAT = TabTemTmp->addField(QStringLiteral("TEMDAT"), FieldType::Date);
    TabTemTmpTEMNBRHEU = TabTemTmp->addField(QStringLiteral("TEMNBRHEU"), FieldType::Float);
    TabTemTmpEMPCOD = TabTemTmp->addField(QStringLiteral("EMPCOD"), FieldType::String, 12);
    TabTemTmpACTCOD = TabTemTmp->addField(QStringLiteral("ACTCOD"), FieldType::Integer);
    TabTemTmpTEMFAC = TabTemTmp->addField(QStringLiteral("TEMFAC"), FieldType::Boolean);
    TabTemTmpTEMNOT = TabTemTmp->addField(QStringLiteral("TEMNOT"), FieldType::Memo);
    TabTemTmpPRJCOD = TabTemTmp->addField(QStringLiteral("PRJCOD"), FieldType::String, 12);
    // empnom looks up the employee's name in TabEmp. TabTem needs no such lookup because its
    // master already gives the employee.
    TabTemTmpempnom = TabTemTmp->addLookupField(QStringLiteral("empnom"), 35, QStringLiteral("EMPCOD"), TabEmp,
        QStringLiteral("EMPCOD"), QStringLiteral("EMPNOM"));
    TabTemTmpprjdes = TabTemTmp->addLookupField(QStringLiteral("prjdes"), 35, QStringLiteral("PRJCOD"), TabPrj,
        QStringLiteral("PRJCOD"), QStringLiteral("PRJDES"));
    TabTemTmpactdes = TabTemTmp->addLookupField(QStringLiteral("actdes"), 35, QStringLiteral("ACTCOD"), TabAct,
        QStringLiteral("ACTCOD"), QStringLiteral("ACTDES"));
    TabTemTmptemfacdes = TabTemTmp->addCalcField(QStringLiteral("temfacdes"), FieldType::String, 20);
    // The hours are split into a billable column and a non-billable column, so summing each column
    // over the period gives the two totals.
    TabTemTmptemnbrheufac = TabTemTmp->addCalcField(QStringLiteral("temnbrheufac"), FieldType::Float);
    TabTemTmptemnbrheunonfac = TabTemTmp->addCalcField(QStringLiteral("temnbrheunonfac"), FieldType::Float);
    TabTemTmp->setOnCalcFields([this](Dataset& ds) { TabTemTmpCalcFields(ds); });
    TabTemTmp->setFilterCondition([this]() { return TabTemTmpFilterRecord(); });
    TabTemTmp->setAfterPost([this](Dataset& ds) { TabTemTmpAfterPost(ds); });
    TabTemTmp->setAfterDelete([this](Dataset& ds) { TabTemTmpAfterPost(ds); });

    TabSys = table("TabSys", QStringLiteral("Sys.db"));
    // Another workstation drawing a number holds the row for two commits, a few milliseconds:
    // worth a wait before the refusal reaches the user. Only a person (the system parameters
    // dialog) holds it longer.
    TabSys->setLockWait(2000);
    // Integer counters and the period setting, all on the Sys row that other workstations also
    // lock while they draw a number.
    TabSysSYSACTCODCPT = TabSys->addField(QStringLiteral("SYSACTCODCPT"), FieldType::Integer);
    TabSysSYSTEMCODCPT = TabSys->addField(QStringLiteral("SYSTEMCODCPT"), FieldType::Integer);
    TabSysSYSPREJOUPER = TabSys->addField(QStringLiteral("SYSPREJOUPER"), FieldType::Integer);
    TabSysSYSVER = TabSys->addField(QStringLiteral("SYSVER"), FieldType::Float);
    // Shows the version with two decimals, e.g. 3.5 as "3.50".
    TabSysSYSVER->setDisplayFormat(QStringLiteral("###0.00"));
    TabSys->setAfterPost([this](Dataset& ds) { TabSysAfterPost(ds); });
    TabSys->setAfterDelete([this](Dataset& ds) { TabSysAfterPost(ds); });
    SouSys = source("SouSys", TabSys);

    // Queries share Db. Their SQL is given as a list of lines, and parameter types are set after
    // setSql because paramByName needs the parsed parameters.
    auto query = [this](const char* name, const QStringList& sql) {
        auto* q = new qdb::Query(this);
        q->setObjectName(QLatin1String(name));
        q->setDatabase(Db);
        q->setSql(sql);
        return q;
    };
    // Inner joins: a timesheet whose employee, project or activity no longer exists is not
    // exported. Both date bounds are inclusive.
    QExpTem = query("QExpTem",
        { QStringLiteral("Select Tem.TemDat, Tem.EmpCod, Emp.EmpNom,"),
            QStringLiteral("       Tem.PrjCod, Prj.PrjDes, Tem.ActCod,"),
            QStringLiteral("       Act.ActDes, Tem.TemNbrHeu, Tem.TemFac, Tem.TemNot"),
            QStringLiteral("From Tem, Emp, Prj, Act"),
            QStringLiteral("Where Emp.EmpCod = Tem.EmpCod And"),
            QStringLiteral("      Prj.PrjCod = Tem.PrjCod And"),
            QStringLiteral("      Act.ActCod = Tem.ActCod And"),
            QStringLiteral("      Tem.TemDat >= :Debut And Tem.TemDat <= :Fin"),
            QStringLiteral("Order By Tem.TemDat, Tem.EmpCod, Tem.PrjCod") });
    // Only ever read in one pass by the timesheet export: rows are read as it goes, so that a
    // year of timesheets never sits in memory at once.
    QExpTem->setUnidirectional(true);
    QExpTem->paramByName(QStringLiteral("Debut")).setDataType(FieldType::Date);
    QExpTem->paramByName(QStringLiteral("Fin")).setDataType(FieldType::Date);

    // Total hours of one employee on one day, for one value of the billable flag. SQL's SUM over
    // no rows is null, not 0.
    QNbrHeuJou = query("QNbrHeuJou",
        { QStringLiteral("Select Sum(TemNbrHeu) From Tem "),
            QStringLiteral("Where TemDat = :Dat And EmpCod = :Emp And TemFac = :Fac") });
    QNbrHeuJou->paramByName(QStringLiteral("Dat")).setDataType(FieldType::Date);
    QNbrHeuJou->paramByName(QStringLiteral("Emp")).setDataType(FieldType::String);
    QNbrHeuJou->paramByName(QStringLiteral("Fac")).setDataType(FieldType::Boolean);
    // The result field carries the column name the engine gives the aggregate.
    QNbrHeuJouSUMOFTemNbrHeu = QNbrHeuJou->addField(QStringLiteral("SUM OF TemNbrHeu"), FieldType::Float);

    // Same as QNbrHeuJou, but over an inclusive date range, e.g. a period with Debut equal to Fin
    // covers that one day.
    QNbrHeuSem = query("QNbrHeuSem",
        { QStringLiteral("Select Sum(TemNbrHeu) From Tem "),
            QStringLiteral("Where TemDat >= :Debut And TemDat <= :Fin And EmpCod = :Emp And TemFac = :Fac") });
    QNbrHeuSem->paramByName(QStringLiteral("Debut")).setDataType(FieldType::Date);
    QNbrHeuSem->paramByName(QStringLiteral("Fin")).setDataType(FieldType::Date);
    QNbrHeuSem->paramByName(QStringLiteral("Emp")).setDataType(FieldType::String);
    QNbrHeuSem->paramByName(QStringLiteral("Fac")).setDataType(FieldType::Boolean);
    QNbrHeuSemSUMOFTemNbrHeu = QNbrHeuSem->addField(QStringLiteral("SUM OF TemNbrHeu"), FieldType::Float);

    // An in-memory table with no fields defined here.
    TabMemGen = new qdb::MemTable(this);
    TabMemGen->setObjectName(QStringLiteral("TabMemGen"));
}

// TabSys comes first. The lookup targets TabEmp, TabPrj and TabAct, which are also the masters,
// come before TabPrjAct, TabTem and TabTemTmp, which read them when they open.
QList<Table*> TFData::TablesInOpenOrder() const { return { TabSys, TabEmp, TabPrj, TabAct, TabPrjAct, TabTem, TabTemTmp }; }

// TabTem's first filter therefore shows today's rows.
void TFData::FormCreate() { DatJou = QDate::currentDate(); }

// Every edit starts from the stored rows, including what other workstations saved since.
void TFData::TabEmpBeforeEdit(Dataset& dataset) { dataset.refresh(); }

// Each table makes its own change durable; a failure reaches the caller as an engine error.
void TFData::TabEmpAfterPost(Dataset&) { TabEmp->flush(); }
void TFData::TabPrjAfterPost(Dataset&) { TabPrj->flush(); }
void TFData::TabActAfterPost(Dataset&) { TabAct->flush(); }
void TFData::TabPrjActAfterPost(Dataset&) { TabPrjAct->flush(); }
void TFData::TabTemAfterPost(Dataset&) { TabTem->flush(); }
void TFData::TabTemTmpAfterPost(Dataset&) { TabTemTmp->flush(); }
void TFData::TabSysAfterPost(Dataset&) { TabSys->flush(); }

void TFData::TabTemCalcFields(Dataset&)
{
    TabTemprjact->setAsString(TabTemprjdes->asString() + QStringLiteral(" \\ ") + TabTemactdes->asString());
    // Null hours leave only the suffix, so the field reads " hour(s)".
    const QString hours = TabTemTEMNBRHEU->isNull() ? QString() : qdb::formatGeneral(TabTemTEMNBRHEU->asFloat());
    TabTemheures->setAsString(fitToSize(hours + HoursSuffix, 15));
}

// A null TEMFAC counts as not billable, and null hours count as 0. For example, 6 billable hours
// give temnbrheufac 6 and temnbrheunonfac 0.
void TFData::TabTemTmpCalcFields(Dataset&)
{
    const double hours = TabTemTmpTEMNBRHEU->isNull() ? 0.0 : TabTemTmpTEMNBRHEU->asFloat();
    if (!TabTemTmpTEMFAC->isNull() && TabTemTmpTEMFAC->asBoolean()) {
        TabTemTmptemfacdes->setAsString(Billable);
        TabTemTmptemnbrheufac->setAsFloat(hours);
        TabTemTmptemnbrheunonfac->setAsFloat(0);
    } else {
        TabTemTmptemfacdes->setAsString(NotBillable);
        TabTemTmptemnbrheufac->setAsFloat(0);
        TabTemTmptemnbrheunonfac->setAsFloat(hours);
    }
}

// The day is bound as text in ISO form (yyyy-MM-dd). An invalid DatJou is replaced by the base
// date through dayOf.
qdb::Condition TFData::TabTemFilterRecord() const
{
    return { QStringLiteral("\"TEMDAT\" = ?"), { dayOf(DatJou).toString(Qt::ISODate) } };
}

// Both ends are inclusive. When DatDeb is after DatFin, no row matches.
qdb::Condition TFData::TabTemTmpFilterRecord() const
{
    return { QStringLiteral("\"TEMDAT\" >= ? AND \"TEMDAT\" <= ?"),
        { dayOf(DatDeb).toString(Qt::ISODate), dayOf(DatFin).toString(Qt::ISODate) } };
}

// Does nothing until a totals view is attached and its timesheet page is active. Otherwise it
// recomputes the day and period figures for both values of the flag, at the view's calendar date.
void TFData::SouEmpDataChange(Field*)
{
    if (!m_totalsView || !m_totalsView->isTimesheetViewActive())
        return;
    const QDate d = m_totalsView->calendarDate();
    m_totalsView->UpdateDayHours(true, d);
    m_totalsView->UpdateDayHours(false, d);
    m_totalsView->UpdatePeriodHours(true, d);
    m_totalsView->UpdatePeriodHours(false, d);
}

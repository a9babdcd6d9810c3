// qm_bench_timesheets: times the timesheet windows as a user drives them (another day tab,
// another week, another employee, saving a new entry, the note search) on the generated
// database of qm_bench, each beside bare SQLite doing the same reading and writing; and the
// program's start-up up to the timesheet window with its totals, on that database beside an
// empty one.
#include "BareSqlite.h"
#include "BenchDatabase.h"
#include "BenchFigures.h"
#include "Generator.h"

#include "Application.h"
#include "Cal.h"
#include "Data.h"
#include "DialogService.h"
#include "EngineConfig.h"
#include "Main.h"
#include "Res.h"
#include "Startup.h"
#include "SqliteBackend.h"
#include "Tem.h"
#include "TemAm.h"
#include "rech.h"
#include "NoteSearch.h"
#include "Table.h"
#include "ui_TemAm.h"
#include "ui_rech.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using bench::figure;
using bench::median;
using bench::note;
using bench::timeMs;

#define TEM_COLUMNS                                                                                                    \
    "SELECT \"Tem\".\"TEMCOD\", \"Tem\".\"TEMDAT\", \"Tem\".\"EMPCOD\", \"Tem\".\"TEMNBRHEU\", \"Tem\".\"ACTCOD\","     \
    " \"Tem\".\"TEMFAC\", \"Tem\".\"TEMNOT\", \"Tem\".\"PRJCOD\","                                                     \
    " (SELECT l.\"PRJDES\" FROM \"Prj\" AS l WHERE l.\"PRJCOD\" = \"Tem\".\"PRJCOD\" LIMIT 1),"                        \
    " (SELECT l.\"ACTDES\" FROM \"Act\" AS l WHERE l.\"ACTCOD\" = \"Tem\".\"ACTCOD\" LIMIT 1) FROM \"Tem\""
const char* const SqlTemDayPage = TEM_COLUMNS " WHERE ((\"Tem\".\"EMPCOD\" = ?) AND (\"TEMDAT\" = ?))"
                                              " ORDER BY \"Tem\".\"EMPCOD\", \"Tem\".\"TEMDAT\", \"Tem\".\"TEMCOD\" LIMIT 64";
const char* const SqlDayTotal = "Select Sum(TemNbrHeu) From Tem \nWhere TemDat = ? And EmpCod = ? And TemFac = ?";
const char* const SqlPeriodTotal = "Select Sum(TemNbrHeu) From Tem \nWhere TemDat >= ? And TemDat <= ? And EmpCod = ? And TemFac = ?";
const char* const SqlSearchScan = "SELECT t.TEMCOD, t.TEMDAT, t.TEMNBRHEU, t.EMPCOD, t.ACTCOD, t.TEMNOT, t.TEMFAC, t.PRJCOD,"
                                  " e.EMPNOM, p.PRJDES, a.ACTDES FROM Tem t"
                                  " LEFT JOIN Emp e ON e.EMPCOD = t.EMPCOD"
                                  " LEFT JOIN Prj p ON p.PRJCOD = t.PRJCOD"
                                  " LEFT JOIN Act a ON a.ACTCOD = t.ACTCOD"
                                  " ORDER BY t.TEMDAT, t.TEMCOD";

// The reading one move of the timesheet window does, straight through SQLite: the day's entries
// and the four totals.
void bareDay(BareSqlite& b, const QString& emp, const QDate& day, int tab)
{
    const QString d = day.toString(Qt::ISODate);
    b.select(SqlTemDayPage, { emp, d });
    for (int fac : { 1, 0 })
        b.scalarDouble(SqlDayTotal, { d, emp, fac });
    for (int fac : { 1, 0 })
        b.scalarDouble(SqlPeriodTotal, { day.addDays(-tab).toString(Qt::ISODate), day.addDays(6 - tab).toString(Qt::ISODate), emp, fac });
}

// Bare SQLite doing the note search's work: every entry with its names, as one text, a–z folded,
// every keyword looked for.
qint64 bareSearch(BareSqlite& b, const std::vector<std::string>& keywords)
{
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(b.handle(), SqlSearchScan, -1, &st, nullptr) != SQLITE_OK)
        throw std::runtime_error(sqlite3_errmsg(b.handle()));
    std::string text;
    qint64 found = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
        text.clear();
        const int n = sqlite3_column_count(st);
        for (int i = 0; i < n; ++i) {
            if (i == 6) { // the billable flag enters as its wording
                text += sqlite3_column_int(st, i) ? " Chargeables" : " Not chargeables";
                continue;
            }
            text += ' ';
            if (const unsigned char* v = sqlite3_column_text(st, i))
                text += reinterpret_cast<const char*>(v);
        }
        for (char& c : text)
            if (c >= 'a' && c <= 'z')
                c -= 'a' - 'A';
        bool all = true;
        for (const std::string& k : keywords)
            if (text.find(k) == std::string::npos) {
                all = false;
                break;
            }
        found += all;
    }
    sqlite3_finalize(st);
    return found;
}

// Statements slower than this many milliseconds are printed with --slow (to stderr).
int slowStatementMs = -1;

int profileCallback(unsigned type, void*, void* p, void* x)
{
    if (type != SQLITE_TRACE_PROFILE || slowStatementMs < 0)
        return 0;
    const double ms = double(*static_cast<sqlite3_int64*>(x)) / 1e6;
    if (ms >= slowStatementMs) {
        char* sql = sqlite3_expanded_sql(static_cast<sqlite3_stmt*>(p));
        QTextStream(stderr) << "  slow " << QString::number(ms, 'f', 1) << " ms: " << (sql ? sql : "?") << "\n";
        sqlite3_free(sql);
    }
    return 0;
}

int installProfile(sqlite3* db, char**, const sqlite3_api_routines*)
{
    sqlite3_trace_v2(db, SQLITE_TRACE_PROFILE, &profileCallback, nullptr);
    return SQLITE_OK;
}

// The child process of the start-up figure: the program's own start-up on `dir`, with settings
// and engine configuration of its own, until the timesheet window is shown with its totals.
int startupChild(int argc, char** argv, const QString& dir)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) // offscreen, as the parent runs
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir tmp;
    QSettings::setPath(QSettings::IniFormat, QSettings::SystemScope, tmp.filePath(QStringLiteral("settings-system")));
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, tmp.filePath(QStringLiteral("settings-user")));
    qui::Application app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quillmark"));
    QApplication::setOrganizationName(QStringLiteral("Veltrix Inc."));
    qdb::EngineConfig::setInstanceFile(tmp.filePath(QStringLiteral("engine.cfg")));
    qdb::EngineConfig::instance().ensureExists(TFData::EngineDefaults());
    qdb::EngineConfig::instance().setAliasPath(QStringLiteral("QUILLMARK"), dir);
    qui::ScriptedDialogService dialogs; // a refusal ends the run instead of waiting for a user
    if (!StartUp())
        return 2;
    // Showing the main window opens the timesheet view and computes its totals.
    while (!(FTem && FTem->isVisible() && FTem->property("Tag").toInt() == 1))
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    QCoreApplication::processEvents();
    QTextStream(stdout) << "shown\n" << Qt::flush;
    delete FMain;
    delete FData;
    return 0;
}

// From starting the program to its timesheet window shown, as the median of `reps` runs.
double startupMs(const QString& dir, int reps)
{
    std::vector<double> runs;
    for (int i = 0; i < reps; ++i) {
        QProcess child;
        QElapsedTimer t;
        t.start();
        child.start(QCoreApplication::applicationFilePath(), { QStringLiteral("--startup-child"), dir });
        if (!child.waitForStarted())
            throw std::runtime_error("cannot start the start-up child");
        QByteArray out;
        while (!out.contains("shown") && child.state() != QProcess::NotRunning) {
            child.waitForReadyRead(10);
            out += child.readAllStandardOutput();
        }
        const double ms = double(t.nsecsElapsed()) / 1e6;
        child.waitForFinished();
        if (!out.contains("shown"))
            throw std::runtime_error(("the start-up child failed: " + child.readAllStandardError()).toStdString());
        runs.push_back(ms);
    }
    return median(runs);
}


} // namespace

int main(int argc, char** argv)
{
    if (argc >= 3 && std::strcmp(argv[1], "--startup-child") == 0) {
        if (argc >= 4) { // the statements slower than this, to see where a start-up's time goes
            slowStatementMs = std::atoi(argv[3]);
            sqlite3_auto_extension(reinterpret_cast<void (*)()>(&installProfile));
        }
        return startupChild(argc, argv, QString::fromLocal8Bit(argv[2]));
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("qm_bench_timesheets"));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Times the timesheet windows against bare SQLite."));
    parser.addHelpOption();
    const QCommandLineOption dirOpt(QStringLiteral("dir"), QStringLiteral("Database directory (generated when it holds none)."),
        QStringLiteral("path"), bench::defaultDatabaseDirectory());
    const QCommandLineOption repsOpt(QStringLiteral("reps"), QStringLiteral("Repetitions (median)."), QStringLiteral("n"), QStringLiteral("11"));
    const QCommandLineOption keywordsOpt(QStringLiteral("keywords"), QStringLiteral("The two keyword lines of the search."),
        QStringLiteral("a,b"), QStringLiteral("meeting,client"));
    const QCommandLineOption partsOpt(QStringLiteral("parts"), QStringLiteral("Also time the parts of the note search."));
    const QCommandLineOption slowOpt(QStringLiteral("slow"), QStringLiteral("Print the statements slower than this (to stderr)."),
        QStringLiteral("ms"));
    const QCommandLineOption onlyOpt(QStringLiteral("only"), QStringLiteral("Comma-separated groups to run: startup, moves, search."),
        QStringLiteral("names"));
    parser.addOptions({ dirOpt, repsOpt, keywordsOpt, partsOpt, slowOpt, onlyOpt });
    parser.process(app);
    const QString dir = QDir::cleanPath(parser.value(dirOpt));
    const int reps = std::max(1, parser.value(repsOpt).toInt());
    const QStringList only = parser.value(onlyOpt).split(QLatin1Char(','), Qt::SkipEmptyParts);
    auto wanted = [&](const char* group) { return only.isEmpty() || only.contains(QLatin1String(group)); };
    if (parser.isSet(slowOpt)) {
        slowStatementMs = parser.value(slowOpt).toInt();
        sqlite3_auto_extension(reinterpret_cast<void (*)()>(&installProfile));
    }

    try {
        QTemporaryDir tmp;
        bench::useMillionEntryDatabase(dir, tmp.filePath(QStringLiteral("engine.cfg")));
        qui::ScriptedDialogService dialogs;
        DayNames.clear();
        for (const QString& day : Res::DayName)
            DayNames << day;

        // Start-up, the program as a whole in a process of its own, beside the same start-up on an
        // empty database: nothing at start-up may grow with the timesheet table.
        if (wanted("startup")) {
            QTemporaryDir empty;
            const QString emptyDir = empty.filePath(QStringLiteral("db"));
            QDir().mkpath(emptyDir);
            startupMs(emptyDir, 1); // the first start gives the empty directory its tables
            startupMs(dir, 1); // and both files are in the page cache
            const double full = startupMs(dir, std::max(3, reps / 2));
            const double none = startupMs(emptyDir, std::max(3, reps / 2));
            figure("startup_ms", full, none, "empty");
        }
        if (!wanted("moves") && !wanted("search"))
            return 0;

        BareSqlite b;
        b.open(QDir(dir).filePath(qdb::SqliteBackend::fileName()));
        const QDate last = QDate::fromString(b.scalarText("SELECT max(TEMDAT) FROM Tem"), Qt::ISODate);
        note(QStringLiteral("database %1: %2 entries, last day %3")
                 .arg(dir)
                 .arg(qint64(b.scalarDouble("SELECT count(*) FROM Tem")))
                 .arg(last.toString(Qt::ISODate)));

        auto* data = new TFData;
        data->Db->open();
        for (qdb::Table* t : data->TablesInOpenOrder())
            t->open();
        auto* rech = new TFRech;
        auto* cal = new TFCal;
        cal->setDate(last.addDays(-14));
        auto* tem = new TFTem;
        tem->resize(1000, 700);
        tem->show();
        tem->setProperty("Tag", 1);
        tem->showCalendarDate();
        QCoreApplication::processEvents();

        auto employee = [&] { return data->TabEmpEMPCOD->asString(); };
        auto settle = [] { QCoreApplication::processEvents(); }; // painting what the move changed

        // Another day tab, taking turns between two days of the same week.
        if (wanted("moves")) {
            std::vector<double> ours, bare;
            for (int i = 0; i < reps; ++i) {
                const int to = tem->selectedTab() == 2 ? 4 : 2;
                ours.push_back(timeMs([&] {
                    tem->TabControl1()->setCurrentIndex(to);
                    settle();
                }));
                bare.push_back(timeMs([&] { bareDay(b, employee(), cal->date(), to); }));
            }
            figure("tem_day_switch", median(ours), median(bare));
        }
        // Another week: next, then back.
        if (wanted("moves")) {
            std::vector<double> ours, bare;
            for (int i = 0; i < reps; ++i) {
                const bool forward = i % 2 == 0;
                ours.push_back(timeMs([&] {
                    forward ? tem->SpeedButton3Click() : tem->SpeedButton1Click();
                    settle();
                }));
                bare.push_back(timeMs([&] { bareDay(b, employee(), cal->date(), tem->selectedTab()); }));
            }
            figure("tem_week_switch", median(ours), median(bare));
        }
        // Another employee, with the totals refresh.
        if (wanted("moves")) {
            std::vector<double> ours, bare;
            for (int i = 0; i < reps; ++i) {
                ours.push_back(timeMs([&] {
                    data->TabEmp->next();
                    if (data->TabEmp->eof())
                        data->TabEmp->first();
                    settle();
                }));
                bare.push_back(timeMs([&] { bareDay(b, employee(), cal->date(), tem->selectedTab()); }));
            }
            figure("tem_employee_switch", median(ours), median(bare));
        }
        // A new entry: the dialog opened in adding mode, hours typed, Ok.
        if (wanted("moves")) {
            std::vector<double> ours, bare;
            const int firstNew = data->TabSysSYSTEMCODCPT->asInteger();
            dialogs.onDialog = [](QDialog* d) {
                auto* am = qobject_cast<TFTemAm*>(d);
                am->form()->DBEdit1->setText(QStringLiteral("1.5"));
                am->form()->BitBtn1->click();
                return am->result();
            };
            const int bareBase = 2000000000;
            for (int i = 0; i < reps; ++i) {
                ours.push_back(timeMs([&] {
                    tem->ToolButton1Click();
                    settle();
                }));
                // The same two commits: the counter, then the entry; and the reading after them.
                bare.push_back(timeMs([&] {
                    b.exec("BEGIN IMMEDIATE");
                    b.select("SELECT SYSTEMCODCPT FROM Sys");
                    b.exec("UPDATE Sys SET SYSTEMCODCPT = SYSTEMCODCPT + 1");
                    b.exec("COMMIT");
                    b.exec("BEGIN IMMEDIATE");
                    b.exec("INSERT INTO Tem (TEMCOD, TEMDAT, EMPCOD, TEMNBRHEU, ACTCOD, TEMFAC, TEMNOT, PRJCOD)"
                           " SELECT ?, TEMDAT, EMPCOD, 1.5, ACTCOD, NULL, NULL, PRJCOD FROM Tem LIMIT 1",
                        { bareBase + i });
                    b.exec("COMMIT");
                    bareDay(b, employee(), cal->date(), tem->selectedTab());
                }));
            }
            // Leave the database as it was.
            b.exec("DELETE FROM Tem WHERE TEMCOD >= ?", { firstNew });
            b.exec("UPDATE Sys SET SYSTEMCODCPT = ?", { firstNew });
            data->TabTem->refresh();
            data->TabSys->refresh();
            figure("tem_entry_save", median(ours), median(bare));
        }
        // Where the note search's time goes: the walk over every entry, then the walk with the
        // entry texts built.
        if (parser.isSet(partsOpt)) {
            qdb::Table& t = *data->TabTemTmp;
            const double walk = timeMs([&] {
                t.refresh();
                for (t.first(); !t.eof(); t.next()) { }
            });
            NoteSearch::EntryTextBuilder builder(rech->searchedFields());
            qint64 chars = 0;
            const double text = timeMs([&] {
                t.refresh();
                for (t.first(); !t.eof(); t.next())
                    chars += builder.foldedText().size();
            });
            note(QStringLiteral("note_search parts: walk %1 ms, walk and texts %2 ms, %3 characters").arg(walk).arg(text).arg(chars));
        }
        // The note search over every entry, two keyword lines.
        if (wanted("search")) {
            const QStringList words = parser.value(keywordsOpt).split(QLatin1Char(','));
            std::vector<std::string> folded;
            for (const QString& w : words)
                folded.push_back(w.toUpper().toStdString());
            rech->form()->Memo1->setPlainText(words.join(QLatin1Char('\n')));
            const int searchReps = std::max(1, reps / 4);
            std::vector<double> ours, bare;
            qint64 oursFound = 0, bareFound = 0;
            for (int i = 0; i < searchReps; ++i) {
                ours.push_back(timeMs([&] { rech->BitBtn1Click(); }));
                oursFound = rech->CDS()->recordCount();
                bare.push_back(timeMs([&] { bareFound = bareSearch(b, folded); }));
            }
            note(QStringLiteral("note_search: %1 results (bare %2)").arg(oursFound).arg(bareFound));
            figure("note_search", median(ours), median(bare));

            // From Find to the first result in the list the user sees: the list catches up each
            // time the search lets events through, which is when this timer can fire.
            {
                std::vector<double> firsts;
                for (int i = 0; i < searchReps; ++i) {
                    QElapsedTimer sinceFind;
                    double first = -1;
                    QTimer poll;
                    poll.setInterval(0);
                    QObject::connect(&poll, &QTimer::timeout, [&] {
                        if (first < 0 && rech->CDS()->recordCount() > 0)
                            first = double(sinceFind.nsecsElapsed()) / 1e6;
                    });
                    poll.start();
                    sinceFind.start();
                    rech->BitBtn1Click();
                    poll.stop();
                    firsts.push_back(first);
                }
                bench::out() << "note_search_first_result_ms=" << QString::number(median(firsts), 'f', 1) << "\n" << Qt::flush;
            }

            // Stop pressed half a second into a search: how long from the press being due until the
            // search has ended (the wait for the event loop included).
            QElapsedTimer sinceStart;
            QTimer::singleShot(500, [&] { rech->form()->BitBtn3->click(); });
            sinceStart.start();
            rech->BitBtn1Click();
            bench::out() << "note_search_stop_ms=" << QString::number(double(sinceStart.nsecsElapsed()) / 1e6 - 500, 'f', 1) << "\n"
                << Qt::flush;
        }
        delete tem;
        delete cal;
        delete rech;
        delete data;
    } catch (const std::exception& e) {
        QTextStream(stderr) << "qm_bench_timesheets: " << e.what() << "\n";
        return 1;
    }
    return 0;
}

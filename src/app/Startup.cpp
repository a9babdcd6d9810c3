#include "Startup.h"

#include "Act.h"
#include "Data.h"
#include "DialogService.h"
#include "ErrorReporter.h"
#include "Emp.h"
#include "ExportCommands.h"
#include "Purge.h"
#include "EngineError.h"
#include "Gauge.h"
#include "HelpContexts.h"
#include "Help.h"
#include "Main.h"
#include "Prj.h"
#include "Wait.h"
#include "Res.h"
#include "SettingsStore.h"
#include "Splash.h"
#include "SelDat.h"
#include "SelDatEmp.h"
#include "Sys.h"
#include "Cal.h"
#include "Tem.h"
#include "rech.h"
#include "TitlesColour.h"

#include "dberreur.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <cmath>
#include <cstdio>

namespace {
constexpr int SchemaVersionHundredths = 350;

// The program's handler of the errors no command catches: a standard error box.
void ShowErrorBox(const std::exception& error)
{
    qui::DialogService::instance().message(QApplication::activeWindow(), Res::CaptionError,
        QString::fromUtf8(error.what()), qui::Icon::Error, qui::Buttons::Ok);
}

void setNetDir() { FData->Db->setNetFileDir(FData->Db->directory() + QStringLiteral("NET")); }

void setUpHelp()
{
    qui::Help::setPages(QStringLiteral(":/help"));
    const struct {
        int context;
        const char* page;
    } pages[] = { { HelpContexts::MainWindow, "main.html" }, { HelpContexts::Employees, "employees.html" },
        { HelpContexts::Projects, "projects.html" }, { HelpContexts::Activities, "activities.html" },
        { HelpContexts::Timesheets, "timesheets.html" }, // which leads on to entry.html and search.html
        { HelpContexts::Calendar, "calendar.html" },
        { HelpContexts::SystemParameters, "sysparams.html" }, { HelpContexts::Reports, "reports.html" },
        { HelpContexts::ReportSelection, "reports.html" },
        { HelpContexts::Preview, "preview.html" }, { HelpContexts::About, "about.html" },
        { HelpContexts::Export, "export.html" }, { HelpContexts::Purge, "purge.html" } };
    for (const auto& p : pages)
        qui::Help::registerContext(p.context, QLatin1String(p.page));
}

// The engine's explanation and its technical listing: what lets an administrator tell a missing
// share from a damaged file, a permission problem or a locked file.
QString failureDetails(const std::exception& error)
{
    const auto* engine = dynamic_cast<const qdb::EngineError*>(&error);
    if (!engine)
        return QString::fromUtf8(error.what());
    QStringList lines { engine->message() };
    const QString known = TFDBErreur::explanation(engine->code());
    if (!known.isEmpty())
        lines << known;
    lines << QString() << TFDBErreur::listing(*engine);
    return lines.join(QLatin1Char('\n'));
}

// A failure that ends start-up: told on standard error too, for whoever started the program.
void startFailure(const QString& caption, const QString& text, qui::Icon icon, const QString& details)
{
    const QByteArray out = (details.isEmpty() ? text : text + QLatin1Char('\n') + details).toLocal8Bit();
    std::fprintf(stderr, "%s\n", out.constData());
    std::fflush(stderr);
    qui::DialogService::instance().detailedMessage(nullptr, caption, text, icon, qui::Buttons::Ok, { details, std::nullopt });
}

void databaseFailure(const std::exception& error)
{
    startFailure(Res::CaptionWarning, Res::DatabaseFailure, qui::Icon::Information, failureDetails(error));
}

// A database is created without asking only in the user's own data directory, which the program
// set up itself on first run. Elsewhere a missing directory is a failure (open() says so: most
// often a network drive that is not connected), and a directory without a database gets one only
// when the user says so. False when start-up ends: failed tells whether as a failure.
bool allowCreation(bool& failed)
{
    QString dir;
    try {
        qdb::EngineConfig::instance().ensureExists(TFData::EngineDefaults());
        dir = QDir::cleanPath(FData->Db->directory());
    } catch (const std::exception& e) {
        databaseFailure(e);
        failed = true;
        return false;
    }
    if (dir == QDir::cleanPath(TFData::DefaultDataDirectory())) {
        QDir().mkpath(dir); // first run
        FData->Db->setCreateIfMissing(true);
        return true;
    }
    FData->Db->setCreateIfMissing(false);
    if (!QFileInfo(dir).isDir() || FData->Db->databaseExists())
        return true;
    const qui::Answer answer = qui::DialogService::instance().detailedMessage(nullptr, Res::CaptionConfirmation,
        Res::NoDatabaseHere.arg(QDir::toNativeSeparators(dir)), qui::Icon::Question, qui::Buttons::YesNo,
        { QString(), qui::Answer::No });
    if (answer != qui::Answer::Yes)
        return false;
    FData->Db->setCreateIfMissing(true);
    return true;
}

// The windows that live until the program ends, in their creation order.
void CreateLongLivedWindows()
{
    FAct = new TFAct;
    FMain->setChildWindow(TFMain::View::Activities, FAct);
    FPrj = new TFPrj;
    FMain->setChildWindow(TFMain::View::Projects, FPrj);
    new TFRech(FMain);
    new TFCal(FMain);
    FEmp = new TFEmp;
    FMain->setChildWindow(TFMain::View::Employees, FEmp);
    new TFTem;
    FMain->setChildWindow(TFMain::View::Timesheets, FTem);
    FMain->showCalendar = [] {
        FCal->show();
        FCal->raise();
    };
    FMain->editSystemParameters = [] { TFSys::Run(FMain); };
    FMain->calendarDate = [] { return FCal->date(); };
    FMain->selectedDayTab = [] { return FTem->selectedTab(); };
    FMain->openSelection = [](const QString& dialog, int tag, const QDate& first, const QDate& last) {
        if (dialog == QLatin1String("FSelDat"))
            TFSelDat::Open(tag, first, last);
        else if (dialog == QLatin1String("FSelDatEmp"))
            TFSelDatEmp::Open(tag, first, last);
    };
    // The timesheet export and purge are offered once their operations are registered.
    FMain->selectionAvailable = [](const QString& dialog, int tag) {
        if (dialog == QLatin1String("FSelDatEmp"))
            return true;
        return tag == 4 || tag == 7 ? TFSelDat::HasPeriodOperation(tag) : true;
    };
    FTem->openEmployeeReport = [](const QDate& first, const QDate& last) { TFSelDatEmp::Open(80, first, last); };
    SetExportSaveDialog([](const QString& directory, int* filterIndex) { return FMain->SaveDialog1Execute(filterIndex, directory); });
    FMain->exportTable = [](int table) { ExportTable(table); };
    TFSelDat::SetPeriodOperation(4, [](const QDate& first, const QDate& last) { ExportTimesheets(first, last); });
    TFSelDat::SetPeriodOperation(7, [](const QDate& first, const QDate& last) { PurgeTimesheets(first, last); });
    FMain->updateCommands();
}
}

double ReadSchemaVersion()
{
    qdb::Query q;
    q.setDatabase(FData->Db);
    q.setSql({ QStringLiteral("Select SysVer From Sys") });
    q.open();
    const qdb::Field* f = q.isEmpty() ? nullptr : q.fieldByName(QStringLiteral("SysVer"));
    const double v = f && !f->isNull() ? f->asFloat() : 0.0;
    q.close();
    return v;
}

bool StartUp(int* exitStatus)
{
    int ignored = 0;
    int& status = exitStatus ? *exitStatus : ignored;
    status = 0;
    QApplication::setApplicationDisplayName(Res::AppTitle);
    // Errors that no command catches (a value a box refuses, a failed read while painting, an
    // exception leaving a handler) are shown in an error box with their own message.
    qui::setErrorHook(ShowErrorBox);
    // The windows name the fonts of their design; metric-compatible ones stand in for them.
    QFont::insertSubstitution(QStringLiteral("Arial"), QStringLiteral("Liberation Sans"));
    QFont::insertSubstitution(QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"));
    setUpHelp();
    new TFMain;
    auto* splash = new TFSplash;
    new TFData;
    FData->ShowWait = [](int tag) -> QWidget* { return TFMain::ShowWait(tag); };

    bool failed = false;
    if (!allowCreation(failed)) {
        delete splash;
        status = failed ? 1 : 0;
        return false;
    }
    double version = 0;
    try {
        FData->Db->open();
        // Created now if it had to be: from here on it must be there.
        FData->Db->setCreateIfMissing(false);
        setNetDir();
        TFData::SetEngineConfig(QStringLiteral("\\DRIVERS\\DBASE\\TABLE CREATE\\;LEVEL"), QStringLiteral("3"));
        version = ReadSchemaVersion();
        FData->Db->close();
    } catch (const std::exception& e) {
        FData->Db->setCreateIfMissing(false);
        FData->Db->close();
        delete splash;
        databaseFailure(e);
        status = 1;
        return false;
    }

    // Versions are stored with two decimals: compare them as such, not as binary fractions.
    const int hundredths = int(std::lround(version * 100));
    if (hundredths > SchemaVersionHundredths) {
        delete splash;
        startFailure(Res::CaptionWarning, Res::DatabaseTooNew, qui::Icon::Warning, QString());
        status = 1;
        return false;
    }
    if (hundredths < SchemaVersionHundredths) {
        const int result = FData->UpgradeDatabase();
        if (result == 1) {
            delete splash;
            return false;
        }
        if (result == 2) {
            delete splash;
            startFailure(Res::CaptionError, Res::UpgradeFailed, qui::Icon::Error, QString());
            status = 1;
            return false;
        }
    }

    setTitlesColour(qui::ReadRegInteger(qui::RootKey::LocalMachine, Res::RegistryKey, 0xFFFF, Res::RegistryColour));
    qui::WriteRegInteger(qui::RootKey::LocalMachine, Res::RegistryKey, TitlesColour(), Res::RegistryColour);

    qui::Gauge* gauge = splash->Gauge1();
    gauge->setForeColor(colourFromBgr(TitlesColour()));
    gauge->setMinValue(0);
    gauge->setMaxValue(70);
    gauge->setProgress(0);
    splash->setTitleColour(gauge->foreColor());
    splash->show();
    splash->repaint();
    QApplication::processEvents();

    try {
        FData->Db->setExclusive(false);
        FData->Db->open();
        setNetDir();
        for (qdb::Table* t : FData->TablesInOpenOrder()) {
            t->open();
            QApplication::processEvents();
            gauge->addProgress(10);
        }
    } catch (const std::exception& e) {
        FData->Db->close();
        delete splash;
        databaseFailure(e);
        status = 1;
        return false;
    }

    CreateLongLivedWindows();
    splash->hide();
    delete splash;
    FMain->showMaximized();
    return true;
}

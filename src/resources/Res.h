/*
 * Holds the program's fixed user-facing texts as inline constants, so every translation unit that
 * includes this header shares one instance of each, and declares the day-name list that is filled
 * at start.
 */
#pragma once

#include <QString>

// The program's own texts: captions and messages shown to the user.
namespace Res {
// The window title, the help file name and the version text shown to the user.
inline const QString AppTitle = QStringLiteral("Quillmark 3.53");
inline const QString HelpFile = QStringLiteral("QUILLMARK3.HLP");
inline const QString ProductVersion = QStringLiteral("3.53");

// Message box captions; each ends with a space and three dots.
inline const QString CaptionWarning = QStringLiteral("Warning ...");
inline const QString CaptionError = QStringLiteral("Error ...");
inline const QString CaptionConfirmation = QStringLiteral("Confirmation ...");

inline const QString DatabaseFailure = QStringLiteral("Unable to open the database, the application will shutdown.");
// %1: the database directory.
inline const QString NoDatabaseHere = QStringLiteral("There is no Quillmark database in %1. Create a new, empty database there?");
inline const QString DatabaseTooNew = QStringLiteral(
    "The database is not compatible with the version of Quillmark that you are using. Please, update your software.");
inline const QString UpgradeFailed = QStringLiteral(
    "An error occured. Make sure that you are the only one who access Quillmark when you're updating the database.");
inline const QString UnableEditSystemParameters = QStringLiteral("Unable to edit the system parameters.");

// Starting and Closing end with a space so that a text appended to them follows after a gap.
inline const QString Starting = QStringLiteral("Starting ");
inline const QString OneMoment = QStringLiteral("One moment please ...");
inline const QString Closing = QStringLiteral("Closing ");
inline const QString BePatient = QStringLiteral("Please be patient ...");
inline const QString PleaseWait = QStringLiteral("Please wait a moment ...");

// Titles of the report, export and purge dialogs, followed by the checks those dialogs make before
// they go on.
inline const QString ReportProperties = QStringLiteral("Report properties");
inline const QString ExportProperties = QStringLiteral("Export properties");
inline const QString PurgeProperties = QStringLiteral("Purge properties");
inline const QString SelectOneProject = QStringLiteral("You must select at least 1 project.");
inline const QString SelectOneEmployee = QStringLiteral("You must select at least  1 employee.");
inline const QString Employees = QStringLiteral("Employees");
inline const QString EmptyPeriod = QStringLiteral("This period doesn't contain any timesheet.");
// PeriodFrom and PeriodTo carry their own spaces, so "From " + first + " to " + last reads as one
// phrase.
inline const QString PeriodFrom = QStringLiteral("From ");
inline const QString PeriodTo = QStringLiteral(" to ");
inline const QString UnableBuildReport = QStringLiteral("Unable to build the report.");
// The wait window while the detail is built, one line per pass.
inline const QString BuildingReport[4] = { QStringLiteral("Please wait a moment ... %1 timesheets read"),
    QStringLiteral("Please wait a moment ... %1 billable timesheets"), QStringLiteral("Please wait a moment ... %1 notes read"),
    QStringLiteral("Please wait a moment ... putting the timesheets in order") };

// The settings key the program keeps its values under, and the value name of the colour choice.
inline const QString RegistryKey = QStringLiteral("Software\\Veltrix Inc.\\Quillmark3.0");
inline const QString RegistryColour = QStringLiteral("Couleur");

// Indexed 0 = Sunday to 6 = Saturday, the same order as DayNames; QDate::dayOfWeek() counts Monday
// as 1 and Sunday as 7, so a weekday from it needs dayOfWeek() % 7 to index here.
inline const QString DayName[7] = { QStringLiteral("Sunday"), QStringLiteral("Monday"), QStringLiteral("Tuesday"),
    QStringLiteral("Wednesday"), QStringLiteral("Thursday"), QStringLiteral("Friday"), QStringLiteral("Saturday") };

// Contact texts the program shows to the user.
inline const QString WebSite = QStringLiteral("https://www.quillmark.example");
inline const QString MailAddress = QStringLiteral("support@quillmark.example");
} // namespace Res

#include <QStringList>

// The seven day names, index 0 = Sunday; filled when the main window is created.
extern QStringList DayNames;

#pragma once

#include <QDate>

// Purge > Timesheets (the report selection dialog's purge operation): after the user's
// confirmation, deletes every timesheet entry dated first..last, both included, for every
// employee, in one write transaction: all or nothing. An entry another workstation holds in
// edit refuses the whole purge (its lock message in the standard error box) and nothing is
// deleted. The timesheet window then shows what is left.
void PurgeTimesheets(const QDate& first, const QDate& last);

#pragma once

// The program's start-up: the database checks, the titles colour, the splash while the tables
// open, the long-lived windows. False when the program must end without its message loop;
// exitStatus is then 1 after a failure and 0 when the user chose to end.
bool StartUp(int* exitStatus = nullptr);

// Reads the stored schema version: 0 when the Sys table is empty or the value is null.
double ReadSchemaVersion();

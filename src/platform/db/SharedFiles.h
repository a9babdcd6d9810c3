#pragma once

#include <QString>

namespace qdb {

// A database directory that several users share is set up by its administrator for a group:
// group-writable, usually set-group-id. The files and sub-directories the engine creates there
// (the database, its journal, the lock files) must then be usable by every member of that
// group, whatever the creating process's umask. In a directory that is not group-writable
// (a user's own) they keep the modes the umask gives.
//
// Gives `path` (a file or directory of `directory`) group read-write (and search, for a
// directory) and the directory's group, when the directory is group-writable and this process
// owns the path. Failures are ignored: they show up as the other user's own refusal.
void shareWithDirectoryGroup(const QString& path, const QString& directory);
// The same for a file this process has open.
void shareWithDirectoryGroup(int fd, const QString& directory);

} // namespace qdb

/*
 * Gives the files and sub-directories the engine creates in a shared directory that directory's
 * group and group read-write access. One version works by path and one by open descriptor. Both
 * return early unless the directory is group-writable and the process owns the target or runs as
 * root. Both then set the group before the mode and call chmod only when the mode changes.
 */
#include "SharedFiles.h"

#include <QFile>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qdb {

namespace {
bool groupDirectory(const QString& directory, struct stat& dir)
{
    return ::stat(QFile::encodeName(directory).constData(), &dir) == 0 && S_ISDIR(dir.st_mode) && (dir.st_mode & S_IWGRP);
}

mode_t sharedMode(const struct stat& st, const struct stat& dir)
{
    // Existing permission bits are kept and group read-write is added: 0600 becomes 0660, and a
    // directory at 0700 becomes 0770 with set-group-id only when its parent has it.
    mode_t mode = (st.st_mode & 07777) | S_IRGRP | S_IWGRP;
    if (S_ISDIR(st.st_mode)) {
        mode |= S_IXGRP;
        if (dir.st_mode & S_ISGID)
            mode |= S_ISGID; // what the kernel does for a new sub-directory; kept for an older one
    }
    return mode;
}

bool ours(const struct stat& st) { return st.st_uid == ::geteuid() || ::geteuid() == 0; }
}

void shareWithDirectoryGroup(const QString& path, const QString& directory)
{
    struct stat dir, st;
    const QByteArray p = QFile::encodeName(path);
    if (!groupDirectory(directory, dir) || ::stat(p.constData(), &st) != 0 || !ours(st))
        return;
    // The group first: a change of group may clear the set-group-id bit.
    if (st.st_gid != dir.st_gid && ::chown(p.constData(), uid_t(-1), dir.st_gid) == 0)
        ::stat(p.constData(), &st);
    const mode_t mode = sharedMode(st, dir);
    if (mode != (st.st_mode & 07777))
        ::chmod(p.constData(), mode);
}

void shareWithDirectoryGroup(int fd, const QString& directory)
{
    struct stat dir, st;
    if (!groupDirectory(directory, dir) || ::fstat(fd, &st) != 0 || !ours(st))
        return;
    if (st.st_gid != dir.st_gid && ::fchown(fd, uid_t(-1), dir.st_gid) == 0)
        ::fstat(fd, &st);
    const mode_t mode = sharedMode(st, dir);
    if (mode != (st.st_mode & 07777))
        ::fchmod(fd, mode);
}

} // namespace qdb

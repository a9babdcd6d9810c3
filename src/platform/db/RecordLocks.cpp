/*
 * Implements locks shared between workstations as one-byte open-file-description locks on files of
 * a control directory. A record lock is a write lock on byte slotOf(key) of the table's .rlk file.
 * A resource lock is a read or write lock on byte 0 of the resource's .lck file. Descriptors are
 * opened once per file name and kept in m_files until destruction. m_counts and m_resources hold
 * per-instance nesting, so the kernel is asked only on the first acquisition and the last release,
 * always through setLock, which never waits.
 */
#include "RecordLocks.h"

#include "EngineError.h"
#include "SharedFiles.h"

#include <QDir>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace qdb {

// Creates the control directory if needed. When its parent is group-writable, the directory gets
// the parent's group, so other members of the group can create their lock files in it.
RecordLocks::RecordLocks(const QString& controlDirectory)
    : m_dir(controlDirectory)
{
    if (!QDir().mkpath(m_dir))
        throw EngineError(ErrorCode::IoError, QStringLiteral("Cannot create the network control directory %1").arg(m_dir));
    // Every user of a shared database creates lock files here.
    QDir parent(m_dir);
    if (parent.cdUp())
        shareWithDirectoryGroup(m_dir, parent.path());
}

RecordLocks::~RecordLocks()
{
    // Closing each descriptor drops the locks taken through its description.
    for (int fd : std::as_const(m_files))
        ::close(fd);
}

int RecordLocks::fileFor(const QString& name)
{
    // Each lock file is opened once per instance, and later calls reuse the cached descriptor. All
    // locks an instance holds on one file therefore share one description and never conflict with
    // each other.
    auto it = m_files.constFind(name);
    if (it != m_files.constEnd())
        return it.value();
    const QByteArray path = QDir(m_dir).filePath(name).toLocal8Bit();
    // The umask reduces mode 0666; shareWithDirectoryGroup below widens it again for the group.
    const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0)
        throw EngineError(ErrorCode::IoError,
            QStringLiteral("Cannot open the lock file %1: %2").arg(QString::fromLocal8Bit(path), QString::fromLocal8Bit(strerror(errno))), errno);
    shareWithDirectoryGroup(fd, m_dir); // the next user of the directory opens it for writing too
    m_files.insert(name, fd);
    return fd;
}

bool RecordLocks::setLock(int fd, qint64 offset, short type)
{
    struct flock fl;
    std::memset(&fl, 0, sizeof fl);
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = off_t(offset);
    fl.l_len = 1;
    // Open-file-description locks require l_pid to be zero.
    fl.l_pid = 0;
    // F_OFD_SETLK never waits. A conflicting lock makes it fail with EAGAIN or EACCES, which is
    // reported as false; any other errno is thrown as an I/O error.
    if (::fcntl(fd, F_OFD_SETLK, &fl) == 0)
        return true;
    if (errno == EAGAIN || errno == EACCES)
        return false;
    throw EngineError(ErrorCode::IoError, QStringLiteral("Lock failure: %1").arg(QString::fromLocal8Bit(strerror(errno))), errno);
}

quint64 RecordLocks::slotOf(const QString& key)
{
    // FNV-1a: the same key must give the same byte on every workstation.
    quint64 h = 1469598103934665603ULL;
    for (char c : key.toUtf8()) {
        h ^= quint8(c);
        h *= 1099511628211ULL;
    }
    // Masking to 62 bits and adding one keeps the slot between 1 and 2^62, a positive offset that
    // fits a signed 64-bit file offset.
    return 1 + (h & ((1ULL << 62) - 1));
}

bool RecordLocks::tryLockRecord(const QString& table, const QString& key)
{
    const QString file = table.toLower() + QLatin1String(".rlk");
    const qint64 offset = qint64(slotOf(key));
    // The nesting key joins the file name and the offset, so two keys that hash to the same slot
    // share one count and one kernel lock.
    const QString id = file + QChar(0x1f) + QString::number(offset);
    // operator[] inserts a zero count for a new id; the entry is removed again when the kernel
    // refuses.
    int& count = m_counts[id];
    if (count > 0) {
        ++count;
        return true;
    }
    if (!setLock(fileFor(file), offset, F_WRLCK)) {
        m_counts.remove(id);
        return false;
    }
    count = 1;
    return true;
}

QSet<quint64> RecordLocks::recordSlotsHeldByOthers(const QString& table)
{
    QSet<quint64> held;
    const int fd = fileFor(table.toLower() + QLatin1String(".rlk"));
    off_t from = 0;
    // Each F_OFD_GETLK asks whether a write lock from `from` to the end would conflict. The kernel
    // reports a lock held through another description, or F_UNLCK when none is left. Example:
    // another holder locks byte 42 alone, so the reply is start 42, length 1; 42 is added and the
    // search resumes at 43.
    for (;;) {
        struct flock fl;
        std::memset(&fl, 0, sizeof fl);
        fl.l_type = F_WRLCK;
        fl.l_whence = SEEK_SET;
        fl.l_start = from;
        fl.l_len = 0; // to the end of every possible offset
        fl.l_pid = 0;
        if (::fcntl(fd, F_OFD_GETLK, &fl) != 0)
            throw EngineError(ErrorCode::IoError, QStringLiteral("Lock failure: %1").arg(QString::fromLocal8Bit(strerror(errno))), errno);
        if (fl.l_type == F_UNLCK)
            return held;
        // A reported length of zero runs to the end of the range, and only its first byte is
        // added. The set stops growing at one million entries.
        for (off_t o = fl.l_start; o < fl.l_start + std::max<off_t>(fl.l_len, 1) && held.size() < 1000000; ++o)
            held.insert(quint64(o));
        if (fl.l_len == 0)
            return held;
        from = fl.l_start + fl.l_len;
    }
}

void RecordLocks::unlockRecord(const QString& table, const QString& key)
{
    const QString file = table.toLower() + QLatin1String(".rlk");
    const qint64 offset = qint64(slotOf(key));
    const QString id = file + QChar(0x1f) + QString::number(offset);
    auto it = m_counts.find(id);
    if (it == m_counts.end())
        return;
    // Only the release that brings the count to zero unlocks the byte in the kernel.
    if (--it.value() > 0)
        return;
    m_counts.erase(it);
    setLock(fileFor(file), offset, F_UNLCK);
}

bool RecordLocks::tryLockResource(const QString& resource, bool exclusive)
{
    const QString file = resource.toLower() + QLatin1String(".lck");
    Holders& h = m_resources[file];
    if (exclusive) {
        // Our own shared holders count as users too: exclusive means nobody else at all.
        if (h.shared > 0 || h.exclusive > 0 || !setLock(fileFor(file), 0, F_WRLCK)) {
            // The empty entry that operator[] created for a fresh resource is dropped on refusal;
            // an entry that still has holders stays.
            if (h.shared == 0 && h.exclusive == 0)
                m_resources.remove(file);
            return false;
        }
        ++h.exclusive;
        return true;
    }
    // Only the first holder asks the kernel. While this instance holds the write lock, shared
    // requests are counted without a kernel call, because that lock already covers them.
    if (h.shared == 0 && h.exclusive == 0 && !setLock(fileFor(file), 0, F_RDLCK)) {
        m_resources.remove(file);
        return false;
    }
    ++h.shared;
    return true;
}

void RecordLocks::unlockResource(const QString& resource, bool exclusive)
{
    const QString file = resource.toLower() + QLatin1String(".lck");
    auto it = m_resources.find(file);
    if (it == m_resources.end())
        return;
    Holders& h = it.value();
    int& count = exclusive ? h.exclusive : h.shared;
    if (count == 0)
        return;
    --count;
    // Whichever kind of holder is last, its release unlocks byte 0 entirely.
    if (h.shared == 0 && h.exclusive == 0) {
        m_resources.erase(it);
        setLock(fileFor(file), 0, F_UNLCK);
    } else if (exclusive && h.exclusive == 0) {
        setLock(fileFor(file), 0, F_RDLCK); // back to shared for the remaining holders
    }
}

} // namespace qdb

/*
 * Opens, guards and closes one database connection. open() resolves the directory, checks that it
 * holds a database or creates one through createStorage, takes the shared or exclusive session
 * lock, and only then connects the backend, running the three hooks at their points. Every
 * accessor requires a connected backend and throws otherwise. Schema changes and execute() run
 * inside WriteTransaction, which nests: only the outermost one begins, commits or rolls back.
 * close() closes the registered datasets before the backend and drops the locks last.
 */
#include "Database.h"

#include "Dataset.h"
#include "EngineConfig.h"
#include "SqliteBackend.h"

#include <QAtomicInt>
#include <QDir>
#include <QFileInfo>
#include <QSqlQuery>

namespace qdb {

namespace {
// Process-wide counter that makes every connection name unique, even for two Databases with the
// same name.
QAtomicInt connectionSerial;
const QString SessionResource = QStringLiteral("session");
}

Database::Database(QObject* parent)
    : QObject(parent)
{
}

Database::~Database() { close(); }

void Database::setExclusive(bool on)
{
    // Setting the same value while open is allowed. Only a change is refused, because the session
    // lock was taken in the mode chosen at open().
    if (connected() && on != m_exclusive)
        throw EngineError(ErrorCode::InvalidState, QStringLiteral("Cannot change the sharing of an open database"));
    m_exclusive = on;
}

QString Database::resolveDirectory() const
{
    // The explicit directory wins over the alias. The alias is resolved through the configuration
    // set on this Database, or the engine-wide one when none is set. A relative "data" run from
    // /home/u becomes "/home/u/data/".
    QString dir = m_explicitDir;
    if (dir.isEmpty()) {
        if (m_alias.isEmpty())
            throw EngineError(ErrorCode::NotInitialized, QStringLiteral("No alias or directory given for database %1").arg(m_name));
        EngineConfig& config = m_config ? *m_config : EngineConfig::instance();
        dir = config.aliasPath(m_alias);
    }
    QString abs = QDir::cleanPath(QFileInfo(dir).absoluteFilePath());
    if (!abs.endsWith(QLatin1Char('/')))
        abs += QLatin1Char('/');
    return abs;
}

void Database::open()
{
    if (connected())
        return;
    if (m_beforeConnect)
        m_beforeConnect(*this);
    const QString dir = resolveDirectory();
    // A directory is never created here: a missing one is most often a network drive that is
    // not connected, and a database made in its place would be one nobody else sees.
    const QFileInfo info(dir);
    if (!info.exists())
        throw EngineError(ErrorCode::DirectoryMissing,
            QStringLiteral("The database directory %1 does not exist. If it is on a network drive, is the drive connected?")
                .arg(QDir::toNativeSeparators(QDir::cleanPath(dir))));
    if (!info.isDir())
        throw EngineError(ErrorCode::DirectoryMissing, QStringLiteral("%1 is not a directory.").arg(QDir::toNativeSeparators(QDir::cleanPath(dir))));
    const bool isNew = !SqliteBackend::exists(dir);
    if (isNew && !m_createIfMissing)
        throw EngineError(ErrorCode::NoDatabase, QStringLiteral("There is no database in %1.").arg(QDir::toNativeSeparators(QDir::cleanPath(dir))));
    const QString netDir = m_netDir.isEmpty() ? dir + QLatin1String("NET") : m_netDir;
    auto locks = std::make_unique<RecordLocks>(netDir);
    // Shared holders keep a read lock; an exclusive opener needs a write lock, refused while
    // anyone else has the database open.
    const bool got = locks->tryLockResource(SessionResource, m_exclusive);
    if (!got)
        throw EngineError(ErrorCode::FileLocked,
            m_exclusive ? QStringLiteral("The database is in use by another user and cannot be opened exclusively. Directory: %1").arg(dir)
                        : QStringLiteral("The database is opened exclusively by another user. Directory: %1").arg(dir));
    // For example "qdb-Main-0", or "qdb-db-4" for an unnamed Database.
    m_connectionName = QStringLiteral("qdb-%1-%2").arg(m_name.isEmpty() ? QStringLiteral("db") : m_name).arg(connectionSerial.fetchAndAddRelaxed(1));
    m_dir = dir;
    m_netDir = netDir;
    m_locks = std::move(locks);
    // The locks are stored before the storage is created, so the onCreate hook runs with them in
    // place. If creation or opening fails they are dropped, and m_backend stays empty, so the
    // Database reads as not connected.
    try {
        if (isNew)
            createStorage();
        auto backend = std::make_unique<SqliteBackend>();
        backend->open(dir, m_connectionName, m_busyTimeout);
        m_backend = std::move(backend);
    } catch (...) {
        m_locks.reset();
        throw;
    }
    // A throwing afterConnect handler leaves nothing open: close() releases the datasets, the
    // backend and the session lock.
    if (m_afterConnect) {
        try {
            m_afterConnect(*this);
        } catch (...) {
            close();
            throw;
        }
    }
    emit connectionChanged(true);
}

void Database::createStorage()
{
    // m_backend is set while the new database is written, so the onCreate hook can use backend(),
    // execute() and the schema methods. It is reset after install() so that open() then connects
    // to the installed file. On any failure the new file is discarded.
    auto backend = std::make_unique<SqliteBackend>();
    backend->openNew(m_dir, m_connectionName, m_busyTimeout);
    m_backend = std::move(backend);
    try {
        if (m_onCreate)
            m_onCreate(*this);
        m_backend->install();
    } catch (...) {
        m_backend->discard();
        m_backend.reset();
        throw;
    }
    m_backend.reset();
}

void Database::close()
{
    if (!connected())
        return;
    // Iterates over a copy, so a dataset that unregisters while closing does not alter the list
    // being walked.
    const auto datasets = m_datasets;
    for (Dataset* ds : datasets)
        ds->close();
    m_backend->close();
    m_backend.reset();
    m_locks.reset(); // closing the descriptions drops every lock this workstation held
    emit connectionChanged(false);
}

bool Database::databaseExists() const { return SqliteBackend::exists(directory()); }

QString Database::directory() const
{
    // While connected this is the directory fixed at open(). Otherwise it is resolved again, which
    // throws when neither alias nor directory is set.
    return connected() ? m_dir : resolveDirectory();
}

void Database::setNetFileDir(const QString& path)
{
    QString p = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    if (!QDir().mkpath(p))
        throw EngineError(ErrorCode::IoError, QStringLiteral("Cannot create the network control directory %1").arg(p));
    // The comparison is on cleaned paths, so "/srv/db/NET/" and "/srv/db/NET" count as the same.
    if (connected() && p != QDir::cleanPath(m_netDir))
        throw EngineError(ErrorCode::InvalidState,
            QStringLiteral("The network control directory %1 differs from the one in use (%2)").arg(p, m_netDir));
    m_netDir = p;
}

QString Database::netFileDir() const { return m_netDir.isEmpty() ? directory() + QLatin1String("NET") : m_netDir; }

void Database::checkConnected() const
{
    if (!connected())
        throw EngineError(ErrorCode::NotInitialized, QStringLiteral("Database %1 is not open").arg(m_name));
}

Backend& Database::backend()
{
    checkConnected();
    return *m_backend;
}

QSqlDatabase Database::connection()
{
    checkConnected();
    return m_backend->connection();
}

RecordLocks& Database::locks()
{
    checkConnected();
    return *m_locks;
}

QStringList Database::tableNames() { return backend().tableNames(); }

bool Database::hasTable(const QString& table)
{
    // The name is mapped through storageTableName and compared without regard to case against the
    // catalogue.
    const QString wanted = storageTableName(table);
    for (const QString& t : tableNames())
        if (t.compare(wanted, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

TableDef Database::tableDef(const QString& table) { return backend().tableDef(table); }

QList<RefConstraintDef> Database::refConstraints(const QString& detailTable) { return backend().refConstraints(detailTable); }

void Database::createTable(const TableDef& def)
{
    WriteTransaction t(*this);
    backend().createTable(def);
    t.commit();
}

void Database::addRefConstraint(const RefConstraintDef& def)
{
    WriteTransaction t(*this);
    backend().addRefConstraint(def);
    t.commit();
}

void Database::dropRefConstraint(const QString& detailTable, const QString& name)
{
    WriteTransaction t(*this);
    backend().dropRefConstraint(detailTable, name);
    t.commit();
}

void Database::restructureField(const QString& table, const QString& field, const FieldDef& newDef)
{
    const QString resource = QStringLiteral("table-") + tableDef(table).name;
    if (!locks().tryLockResource(resource, true))
        throw EngineError(ErrorCode::FileLocked, QStringLiteral("Table is busy: it is in use and cannot be restructured. Table: %1").arg(table));
    // Declared before the transaction, so on any exit the transaction is rolled back first and the
    // table lock is released after it. The unlock is skipped once disconnected, because locks()
    // would throw then.
    struct Release {
        Database* db;
        QString resource;
        ~Release()
        {
            if (db->connected())
                db->locks().unlockResource(resource, true);
        }
    } release { this, resource };
    WriteTransaction t(*this);
    backend().restructureField(table, field, newDef);
    t.commit();
}

int Database::execute(const QString& sql, const QVariantList& binds)
{
    WriteTransaction t(*this);
    QSqlQuery q(connection());
    if (!q.prepare(sql))
        throw backend().translate(q.lastError(), QString());
    for (const QVariant& v : binds)
        q.addBindValue(v);
    if (!q.exec())
        throw backend().translate(q.lastError(), QString());
    // The count is read before finish() releases the statement. Inside an outer transaction,
    // t.commit() does not commit, so the rows are only written when the outer one commits.
    const int n = q.numRowsAffected();
    q.finish();
    t.commit();
    return n;
}

void Database::registerDataset(Dataset* dataset)
{
    if (!m_datasets.contains(dataset))
        m_datasets.append(dataset);
}

void Database::unregisterDataset(Dataset* dataset) { m_datasets.removeAll(dataset); }

WriteTransaction::WriteTransaction(Database& db)
    : m_db(db)
{
    // Only the transaction that found none open owns it. Nested ones neither begin nor end the
    // storage transaction.
    if (!db.backend().inTransaction()) {
        db.backend().beginWrite();
        m_owner = true;
    }
}

WriteTransaction::~WriteTransaction()
{
    // The connected check keeps backend() from throwing in a destructor after close(). An inner
    // transaction never rolls back, which leaves the outcome to the owner.
    if (m_owner && !m_done && m_db.connected())
        m_db.backend().rollback();
}

void WriteTransaction::commit()
{
    // A non-owner's commit only marks it done. The change count moves once, when the owner
    // commits.
    if (m_owner && !m_done) {
        m_db.backend().commit();
        m_db.noteChange();
    }
    m_done = true;
}

} // namespace qdb

/*
 * Keeps a database as one SQLite file in a directory, reached through a named Qt SQL connection.
 * An existing file is checked first and then opened read-write without ever being created (open).
 * A new file is built under a name unique to the host and process and then linked into place
 * (openNew, install, discard). Tables, indexes and referential constraints are written and read
 * back through SQLite's schema; constraints are recorded in a catalogue table and enforced by
 * triggers. Writes run in BEGIN IMMEDIATE transactions, reads use statements cached on the raw
 * sqlite3 handle, and translate turns every failure into an EngineError.
 */
#include "SqliteBackend.h"

#include "SharedFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QSqlDriver>
#include <QSqlRecord>

#include <cerrno>
#include <cstring>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>
#include <string>
#include <string_view>
#include <unordered_map>

namespace qdb {

namespace {
// The qdb_ prefix keeps this table out of tableNames.
const QString CatalogueTable = QStringLiteral("qdb_refconstraint");

// Each constraint owns four triggers named from its detail table, its name and a kind. Detail
// Orders, constraint FK and kind ins give qdb$Orders$FK$ins, so dropTriggers can rebuild every
// name.
QString triggerName(const RefConstraintDef& def, const char* kind)
{
    return QStringLiteral("qdb$%1$%2$%3").arg(def.detailTable, def.name, QLatin1String(kind));
}

// Index names are shared by the whole SQLite schema, so they carry the table name. Index ByDate of
// table Orders is stored as Orders$ByDate, and tableDef strips the prefix again.
QString indexStorageName(const QString& table, const QString& index)
{
    return table + QLatin1Char('$') + index;
}
}

SqliteBackend::~SqliteBackend() { close(); }

namespace {
// checkExisting compares the file's first 16 bytes with this.
const QByteArray SqliteHeader("SQLite format 3", 16); // with its terminating zero
constexpr int ApplicationId = 0x71646231;               // "qdb1": a database this engine created

QString errnoText(int error) { return QString::fromLocal8Bit(strerror(error)); }

// An SQLite URI that opens the file read-write and never creates it.
QString existingFileUri(const QString& file)
{
    // % is escaped first so the escapes added next are not escaped again; ? and # would otherwise
    // start the query or fragment of the URI. Example: a%b?c becomes file:a%25b%3fc?mode=rw, and
    // mode=rw makes SQLite fail rather than create the file.
    QString path = file;
    path.replace(QLatin1Char('%'), QLatin1String("%25"));
    path.replace(QLatin1Char('?'), QLatin1String("%3f"));
    path.replace(QLatin1Char('#'), QLatin1String("%23"));
    return QStringLiteral("file:") + path + QStringLiteral("?mode=rw");
}
}

bool SqliteBackend::exists(const QString& directory)
{
    // This only tests presence; checkExisting decides whether the file is usable.
    return QFileInfo::exists(QDir(directory).filePath(fileName()));
}

void SqliteBackend::checkExisting(const QString& directory) const
{
    const QByteArray path = QFile::encodeName(m_file);
    struct stat st;
    // A missing file is NoDatabase and any other stat failure is AccessDenied, both keeping the
    // errno.
    if (::stat(path.constData(), &st) != 0) {
        const int error = errno;
        if (error == ENOENT)
            throw EngineError(ErrorCode::NoDatabase, QStringLiteral("There is no database in %1.").arg(directory), error);
        throw EngineError(ErrorCode::AccessDenied, QStringLiteral("Cannot reach the database file %1: %2").arg(m_file, errnoText(error)), error);
    }
    if (!S_ISREG(st.st_mode))
        throw EngineError(ErrorCode::IoError, QStringLiteral("The database file %1 is not a file.").arg(m_file));
    // Nobody may write a database file that it cannot read and write whole, nor a journal
    // beside it where it cannot create files.
    if (::access(path.constData(), R_OK | W_OK) != 0) {
        const int error = errno;
        throw EngineError(ErrorCode::AccessDenied,
            QStringLiteral("This user may not read and write the database file %1: %2. Its owner, group and permissions decide who may.")
                .arg(m_file, errnoText(error)),
            error);
    }
    if (::access(QFile::encodeName(directory).constData(), W_OK | X_OK) != 0) {
        const int error = errno;
        throw EngineError(ErrorCode::AccessDenied,
            QStringLiteral("This user may not create files in the database directory %1 (each change writes a journal there): %2.")
                .arg(directory, errnoText(error)),
            error);
    }
    // An empty file or one of something else is damaged, whatever made it so: it is refused
    // and left as it is, never taken for a new database.
    if (st.st_size == 0)
        throw EngineError(ErrorCode::IoError,
            QStringLiteral("The database file %1 is damaged: it is empty. It was left as it is; restore it from a backup or remove it.").arg(m_file));
    QFile f(m_file);
    // A file that cannot be opened reads as empty and fails the header test like a foreign file.
    const QByteArray head = f.open(QIODevice::ReadOnly) ? f.read(SqliteHeader.size()) : QByteArray();
    if (head != SqliteHeader)
        throw EngineError(ErrorCode::IoError,
            QStringLiteral("The database file %1 is damaged: it is not a database. It was left as it is; restore it from a backup.").arg(m_file));
}

void SqliteBackend::connect(const QString& name, const QString& file, bool existing, int busyTimeoutMs)
{
    m_connectionName = name;
    {
        // The QSqlDatabase lives in a block and is reset before removeDatabase, so no copy of it
        // is still alive when the connection is removed.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(existing ? existingFileUri(file) : file);
        // For a 5000 ms timeout on an existing file the options are
        // QSQLITE_BUSY_TIMEOUT=5000;QSQLITE_OPEN_URI. With that option the driver reads the name
        // as the URI from existingFileUri; a new file is passed as a plain path.
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1%2").arg(busyTimeoutMs).arg(existing ? QStringLiteral(";QSQLITE_OPEN_URI") : QString()));
        if (!db.open()) {
            const EngineError e = translate(db.lastError(), QStringLiteral("Cannot open the database %1").arg(file));
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(name);
            m_connectionName.clear();
            throw e;
        }
    }
    {
        // Reads go straight to SQLite: the driver's generic row handling would cost more than
        // the storage itself on long passes.
        const QVariant h = connection().driver()->handle();
        // Only a handle whose type name is sqlite3* is taken. Otherwise m_handle stays null and
        // select goes through the driver.
        if (h.isValid() && qstrcmp(h.typeName(), "sqlite3*") == 0)
            m_handle = *static_cast<sqlite3* const*>(h.constData());
    }
    // journal_mode=DELETE keeps a rollback journal beside the database and removes it after each
    // transaction, and synchronous=FULL syncs every commit. SQLite's own foreign keys stay off,
    // because references are enforced by the triggers of createTriggers. Any failure closes the
    // connection again before rethrowing.
    try {
        // Reading the catalogue proves the file is a database we can use; a damaged file is
        // refused here, never replaced.
        exec(QStringLiteral("PRAGMA journal_mode=DELETE"), QStringLiteral("Cannot read the database %1").arg(file));
        exec(QStringLiteral("PRAGMA synchronous=FULL"), QString());
        exec(QStringLiteral("PRAGMA foreign_keys=OFF"), QString());
        exec(QStringLiteral("SELECT count(*) FROM sqlite_master"), QStringLiteral("Cannot read the database %1").arg(file));
    } catch (...) {
        close();
        throw;
    }
}

void SqliteBackend::open(const QString& directory, const QString& connectionName, int busyTimeoutMs)
{
    close();
    m_file = QDir(directory).filePath(fileName());
    // The checks run before connecting, so a missing, empty or foreign file gets its own error and
    // is never created by SQLite.
    checkExisting(directory);
    // The database created before files were shared with the directory's group gets the modes
    // it would get now; SQLite gives its journal the same.
    shareWithDirectoryGroup(m_file, directory);
    // existing = true selects the mode=rw URI, so the file is never created here.
    connect(connectionName, m_file, true, busyTimeoutMs);
}

void SqliteBackend::openNew(const QString& directory, const QString& connectionName, int busyTimeoutMs)
{
    close();
    m_directory = directory;
    // The staged name is unique per host and process. With fileName() F, host H and pid 1234 it is
    // F.new-H-1234, so workstations creating at the same time never write the same file.
    m_staged = QDir(directory).filePath(QStringLiteral("%1.new-%2-%3").arg(fileName(), QSysInfo::machineHostName()).arg(QCoreApplication::applicationPid()));
    QFile::remove(m_staged); // one of ours left by a process killed while creating
    QFile::remove(m_staged + QStringLiteral("-journal"));
    m_file = m_staged;
    // existing = false lets SQLite create the staged file.
    connect(connectionName, m_staged, false, busyTimeoutMs);
    try {
        shareWithDirectoryGroup(m_staged, directory);
        // A first write: the file is a database from here on, never an empty one.
        exec(QStringLiteral("PRAGMA application_id=%1").arg(ApplicationId), QStringLiteral("Cannot create the database %1").arg(m_staged));
    } catch (...) {
        // discard closes the connection and removes the staged file and its journal.
        discard();
        throw;
    }
}

void SqliteBackend::install()
{
    if (m_staged.isEmpty())
        throw EngineError(ErrorCode::InvalidState, QStringLiteral("No new database to put in place"));
    // The connection is closed before linking, so the file is complete and unused when it appears
    // under the real name.
    close();
    const QString target = QDir(m_directory).filePath(fileName());
    const QByteArray from = QFile::encodeName(m_staged), to = QFile::encodeName(target);
    // A link never replaces: when another workstation put its new database in place first,
    // that one stays and ours goes.
    if (::link(from.constData(), to.constData()) != 0) {
        const int error = errno;
        // A link refused with EEXIST keeps the other workstation's database. For any other
        // failure, with no target present, rename moves the file in; only a failed rename is an
        // error.
        if (error != EEXIST && !QFileInfo::exists(target) && ::rename(from.constData(), to.constData()) != 0) {
            const int renameError = errno;
            discard();
            throw EngineError(ErrorCode::IoError,
                QStringLiteral("Cannot put the new database %1 in place: %2").arg(target, errnoText(renameError)), renameError);
        }
    }
    // After a link the staged name is a second name of the installed file and is removed. After a
    // rename it no longer exists. After EEXIST removing it deletes our database.
    discard();
}

void SqliteBackend::discard()
{
    close();
    // Without a staged file only the connection is closed.
    if (m_staged.isEmpty())
        return;
    QFile::remove(m_staged);
    QFile::remove(m_staged + QStringLiteral("-journal"));
    m_staged.clear();
}

void SqliteBackend::close()
{
    if (m_connectionName.isEmpty())
        return;
    // Cached statements belong to the connection's handle and are finalized before the handle is
    // closed.
    finalizeStatements();
    m_handle = nullptr;
    {
        QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
        if (db.isOpen()) {
            // An open write transaction is rolled back, never committed, on close.
            if (m_inTransaction)
                QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
            db.close();
        }
    }
    m_inTransaction = false;
    QSqlDatabase::removeDatabase(m_connectionName);
    m_connectionName.clear();
}

bool SqliteBackend::isOpen() const
{
    return !m_connectionName.isEmpty() && QSqlDatabase::database(m_connectionName, false).isOpen();
}

QSqlDatabase SqliteBackend::connection() const { return QSqlDatabase::database(m_connectionName, false); }

void SqliteBackend::exec(const QString& sql, const QString& context)
{
    QSqlQuery q(connection());
    if (!q.exec(sql))
        throw translate(q.lastError(), context);
    while (q.next()) { }
    q.finish();
}

QString SqliteBackend::quote(const QString& identifier) const
{
    QString s = identifier;
    s.replace(QLatin1Char('"'), QLatin1String("\"\""));
    // Embedded quotes are doubled: a"b becomes "a""b".
    return QLatin1Char('"') + s + QLatin1Char('"');
}

QString SqliteBackend::caseInsensitive(const QString& expression) const
{
    // Appended to an index column, NOCASE makes SQLite compare ASCII letters without regard to
    // case.
    return expression + QLatin1String(" COLLATE NOCASE");
}

QStringList SqliteBackend::tableNames()
{
    QSqlQuery q(connection());
    // In LIKE, _ is a wildcard, so it is escaped with !. SQLite's internal sqlite_ tables and the
    // engine's qdb_ tables are left out, and the rest come sorted by name.
    if (!q.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite!_%' ESCAPE '!'"
                               " AND name NOT LIKE 'qdb!_%' ESCAPE '!' ORDER BY name")))
        throw translate(q.lastError(), QStringLiteral("Cannot list the tables"));
    QStringList names;
    while (q.next())
        names << q.value(0).toString();
    return names;
}

QString SqliteBackend::actualTableName(const QString& table)
{
    const QString wanted = storageTableName(table);
    // Names are matched without case and returned as stored, so callers use the stored spelling in
    // SQL.
    for (const QString& name : tableNames())
        if (name.compare(wanted, Qt::CaseInsensitive) == 0)
            return name;
    throw EngineError(ErrorCode::NoSuchObject, QStringLiteral("Table does not exist. Table: %1").arg(table));
}

QString SqliteBackend::declaredType(const FieldDef& field)
{
    switch (field.type) {
    // A size of zero or less is declared as VARCHAR(255).
    case FieldType::String: return QStringLiteral("VARCHAR(%1)").arg(field.size > 0 ? field.size : 255);
    case FieldType::Integer: return QStringLiteral("INTEGER");
    case FieldType::Float: return QStringLiteral("DOUBLE");
    case FieldType::Date: return QStringLiteral("DATE");
    case FieldType::Boolean: return QStringLiteral("BOOLEAN");
    case FieldType::Memo: return QStringLiteral("MEMO");
    case FieldType::Unknown: break;
    }
    // Unknown has no declared type and yields an empty string.
    return QString();
}

FieldDef SqliteBackend::parseDeclaredType(const QString& name, const QString& declared)
{
    FieldDef f;
    f.name = name;
    // Accepts declaredType's spellings and common synonyms after trimming and upper-casing.
    // varchar(40) becomes String of size 40, int becomes Integer, real becomes Float and text
    // becomes Memo; anything else, an empty type included, is Unknown.
    const QString t = declared.trimmed().toUpper();
    static const QRegularExpression sized(QStringLiteral("^(VAR)?CHAR\\s*\\((\\d+)\\)$"));
    const auto m = sized.match(t);
    if (m.hasMatch()) {
        f.type = FieldType::String;
        f.size = m.captured(2).toInt();
    } else if (t == QLatin1String("INTEGER") || t == QLatin1String("INT")) {
        f.type = FieldType::Integer;
    } else if (t == QLatin1String("DOUBLE") || t == QLatin1String("REAL") || t == QLatin1String("FLOAT")) {
        f.type = FieldType::Float;
    } else if (t == QLatin1String("DATE")) {
        f.type = FieldType::Date;
    } else if (t == QLatin1String("BOOLEAN")) {
        f.type = FieldType::Boolean;
    } else if (t == QLatin1String("MEMO") || t == QLatin1String("TEXT")) {
        f.type = FieldType::Memo;
    } else {
        f.type = FieldType::Unknown;
    }
    return f;
}

TableDef SqliteBackend::tableDef(const QString& table)
{
    TableDef def;
    def.name = actualTableName(table);
    QSqlDatabase db = connection();
    QSqlQuery q(db);
    // table_info gives one row per column: the name at 1, the declared type at 2, the not-null
    // flag at 3, and the column's position in the primary key at 5 (zero when it is not part of
    // the key).
    if (!q.exec(QStringLiteral("PRAGMA table_info(%1)").arg(quote(def.name))))
        throw translate(q.lastError(), QStringLiteral("Cannot read the table %1").arg(def.name));
    // The QMap orders key columns by that position, so a key declared as (B, A) comes back as B, A
    // whatever the column order.
    QMap<int, QString> pk;
    while (q.next()) {
        FieldDef f = parseDeclaredType(q.value(1).toString(), q.value(2).toString());
        f.required = q.value(3).toInt() != 0;
        if (q.value(5).toInt() > 0)
            pk.insert(q.value(5).toInt(), f.name);
        def.fields << f;
    }
    def.primaryKey = pk.values();
    q.finish();

    QSqlQuery list(db);
    if (!list.exec(QStringLiteral("PRAGMA index_list(%1)").arg(quote(def.name))))
        throw translate(list.lastError(), QStringLiteral("Cannot read the indexes of %1").arg(def.name));
    struct Raw {
        QString name;
        bool unique;
    };
    QList<Raw> raws;
    const QString prefix = def.name + QLatin1Char('$');
    while (list.next()) {
        const QString name = list.value(1).toString();
        // Only indexes made by CREATE INDEX (origin c) and named with this table's prefix are
        // read. The automatic indexes behind PRIMARY KEY and UNIQUE are not.
        if (list.value(3).toString() == QLatin1String("c") && name.startsWith(prefix, Qt::CaseInsensitive))
            raws << Raw { name, list.value(2).toInt() != 0 };
    }
    // The list query is finished before the per-index queries run.
    list.finish();
    for (const Raw& raw : raws) {
        IndexDef idx;
        idx.name = raw.name.mid(prefix.size());
        idx.unique = raw.unique;
        QSqlQuery info(db);
        if (!info.exec(QStringLiteral("PRAGMA index_xinfo(%1)").arg(quote(raw.name))))
            throw translate(info.lastError(), QStringLiteral("Cannot read the index %1").arg(raw.name));
        // index_xinfo marks key columns with 1 in column 5; column 2 holds the name and column 4
        // the collation. One NOCASE column makes the whole index case-insensitive.
        while (info.next()) {
            if (info.value(5).toInt() != 1) // auxiliary column (rowid)
                continue;
            idx.fields << info.value(2).toString();
            if (info.value(4).toString().compare(QLatin1String("NOCASE"), Qt::CaseInsensitive) == 0)
                idx.caseInsensitive = true;
        }
        def.indexes << idx;
    }
    // Indexes are returned sorted by name without case, whatever order SQLite lists them in.
    std::sort(def.indexes.begin(), def.indexes.end(),
        [](const IndexDef& a, const IndexDef& b) { return a.name.compare(b.name, Qt::CaseInsensitive) < 0; });
    return def;
}

void SqliteBackend::createTable(const TableDef& def)
{
    QStringList cols;
    for (const FieldDef& f : def.fields) {
        QString col = quote(f.name) + QLatin1Char(' ') + declaredType(f);
        // Primary key columns are always NOT NULL, whether required or not.
        if (f.required || def.primaryKey.contains(f.name, Qt::CaseInsensitive))
            col += QLatin1String(" NOT NULL");
        cols << col;
    }
    if (!def.primaryKey.isEmpty()) {
        QStringList pk;
        for (const QString& k : def.primaryKey)
            pk << quote(k);
        cols << QStringLiteral("PRIMARY KEY (%1)").arg(pk.join(QLatin1String(", ")));
    }
    exec(QStringLiteral("CREATE TABLE %1 (%2)").arg(quote(def.name), cols.join(QLatin1String(", "))),
        QStringLiteral("Cannot create the table %1").arg(def.name));
    for (const IndexDef& idx : def.indexes) {
        QStringList parts;
        for (const QString& f : idx.fields) {
            const int fi = def.fieldIndex(f);
            // NOCASE applies only to String and Memo columns of a case-insensitive index; a field
            // that is not in the table gets none.
            const bool text = fi >= 0 && (def.fields[fi].type == FieldType::String || def.fields[fi].type == FieldType::Memo);
            parts << (idx.caseInsensitive && text ? caseInsensitive(quote(f)) : quote(f));
        }
        exec(QStringLiteral("CREATE %1INDEX %2 ON %3 (%4)")
                 .arg(idx.unique ? QStringLiteral("UNIQUE ") : QString(), quote(indexStorageName(def.name, idx.name)),
                     quote(def.name), parts.join(QLatin1String(", "))),
            QStringLiteral("Cannot create the index %1").arg(idx.name));
    }
}

void SqliteBackend::ensureCatalogue()
{
    // Each row is one constraint, keyed by detail table and name. seq numbers the constraints of a
    // detail table in creation order, and the rules are stored as the integers of RefRule.
    exec(QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (detail TEXT NOT NULL, name TEXT NOT NULL, seq INTEGER NOT NULL,"
                        " detail_field TEXT NOT NULL, master TEXT NOT NULL, master_field TEXT NOT NULL,"
                        " update_rule INTEGER NOT NULL, delete_rule INTEGER NOT NULL, PRIMARY KEY (detail, name))")
             .arg(CatalogueTable),
        QStringLiteral("Cannot create the constraint catalogue"));
}

QList<RefConstraintDef> SqliteBackend::refConstraints(const QString& detailTable)
{
    QList<RefConstraintDef> out;
    {
        QSqlQuery has(connection());
        has.prepare(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?"));
        has.addBindValue(CatalogueTable);
        if (!has.exec())
            throw translate(has.lastError(), QStringLiteral("Cannot read the constraints of %1").arg(detailTable));
        // Without the catalogue table the SELECT below would fail, so a database with no
        // constraints returns an empty list.
        if (!has.next())
            return out; // a database that never had a constraint
    }
    QSqlQuery q(connection());
    q.prepare(QStringLiteral("SELECT name, detail_field, master, master_field, update_rule, delete_rule, detail FROM %1"
                             " WHERE detail = ? COLLATE NOCASE ORDER BY seq")
                  .arg(CatalogueTable));
    // The detail table is compared without case, and rows come back in seq order.
    q.addBindValue(storageTableName(detailTable));
    if (!q.exec())
        throw translate(q.lastError(), QStringLiteral("Cannot read the constraints of %1").arg(detailTable));
    while (q.next()) {
        RefConstraintDef d;
        d.name = q.value(0).toString();
        d.detailField = q.value(1).toString();
        d.masterTable = q.value(2).toString();
        d.masterField = q.value(3).toString();
        d.updateRule = RefRule(q.value(4).toInt());
        d.deleteRule = RefRule(q.value(5).toInt());
        d.detailTable = q.value(6).toString();
        out << d;
    }
    return out;
}

void SqliteBackend::createTriggers(const RefConstraintDef& d)
{
    const QString D = quote(d.detailTable), M = quote(d.masterTable), df = quote(d.detailField), mf = quote(d.masterField);
    // The messages carry a marker, four hex digits and the constraint name, which translate reads
    // back into an error code and a description.
    const QString raiseMissing = QStringLiteral("SELECT RAISE(ABORT, 'qdb:2605:%1');").arg(d.name);
    const QString raiseDetails = QStringLiteral("SELECT RAISE(ABORT, 'qdb:2606:%1');").arg(d.name);
    // A NULL detail value needs no master; any other value needs a master row with an equal key.
    // Example: Orders.Cust references Customers.Id, and inserting an Orders row with Cust 7 while
    // no Customers.Id is 7 aborts with the first message.
    const QString noMaster = QStringLiteral("NEW.%1 IS NOT NULL AND NOT EXISTS (SELECT 1 FROM %2 WHERE %2.%3 = NEW.%1)").arg(df, M, mf);
    const QString hasDetails = QStringLiteral("EXISTS (SELECT 1 FROM %1 WHERE %1.%2 = OLD.%3)").arg(D, df, mf);
    const QString ctx = QStringLiteral("Cannot create the constraint %1").arg(d.name);
    exec(QStringLiteral("CREATE TRIGGER %1 BEFORE INSERT ON %2 WHEN %3 BEGIN %4 END")
             .arg(quote(triggerName(d, "ins")), D, noMaster, raiseMissing), ctx);
    // The update trigger fires only when the detail field itself is set.
    exec(QStringLiteral("CREATE TRIGGER %1 BEFORE UPDATE OF %2 ON %3 WHEN %4 BEGIN %5 END")
             .arg(quote(triggerName(d, "upd")), df, D, noMaster, raiseMissing), ctx);
    // Under Cascade, deleting a master row removes its detail rows. Under any other rule the
    // delete is refused while detail rows refer to the master.
    if (d.deleteRule == RefRule::Cascade)
        exec(QStringLiteral("CREATE TRIGGER %1 AFTER DELETE ON %2 BEGIN DELETE FROM %3 WHERE %4 = OLD.%5; END")
                 .arg(quote(triggerName(d, "mdel")), M, D, df, mf), ctx);
    else
        exec(QStringLiteral("CREATE TRIGGER %1 BEFORE DELETE ON %2 WHEN %3 BEGIN %4 END")
                 .arg(quote(triggerName(d, "mdel")), M, hasDetails, raiseDetails), ctx);
    // IS NOT treats NULLs as values, so an update that leaves the master key unchanged fires
    // neither trigger. A changed key is copied to the detail rows under Cascade; under any other
    // rule it is refused while detail rows exist.
    if (d.updateRule == RefRule::Cascade)
        exec(QStringLiteral("CREATE TRIGGER %1 AFTER UPDATE OF %2 ON %3 WHEN NEW.%2 IS NOT OLD.%2"
                            " BEGIN UPDATE %4 SET %5 = NEW.%2 WHERE %5 = OLD.%2; END")
                 .arg(quote(triggerName(d, "mupd")), mf, M, D, df), ctx);
    else
        exec(QStringLiteral("CREATE TRIGGER %1 BEFORE UPDATE OF %2 ON %3 WHEN NEW.%2 IS NOT OLD.%2 AND %4 BEGIN %5 END")
                 .arg(quote(triggerName(d, "mupd")), mf, M, hasDetails, raiseDetails), ctx);
}

void SqliteBackend::dropTriggers(const RefConstraintDef& d)
{
    // IF EXISTS lets the drop pass when some of the four triggers are missing.
    for (const char* kind : { "ins", "upd", "mdel", "mupd" })
        exec(QStringLiteral("DROP TRIGGER IF EXISTS %1").arg(quote(triggerName(d, kind))),
            QStringLiteral("Cannot drop the constraint %1").arg(d.name));
}

void SqliteBackend::addRefConstraint(const RefConstraintDef& def)
{
    RefConstraintDef d = def;
    // Both tables must exist; their stored spellings are what the catalogue and the triggers
    // record.
    d.detailTable = actualTableName(def.detailTable);
    d.masterTable = actualTableName(def.masterTable);
    ensureCatalogue();
    // Names are compared without case within the detail table; a second constraint with the same
    // name is a KeyViolation.
    for (const RefConstraintDef& existing : refConstraints(d.detailTable))
        if (existing.name.compare(d.name, Qt::CaseInsensitive) == 0)
            throw EngineError(ErrorCode::KeyViolation, QStringLiteral("A constraint named %1 already exists on %2").arg(d.name, d.detailTable));
    // Rows that already break the rule would make the constraint a lie.
    {
        QSqlQuery q(connection());
        const QString sql = QStringLiteral("SELECT 1 FROM %1 WHERE %2 IS NOT NULL AND NOT EXISTS (SELECT 1 FROM %3 WHERE %3.%4 = %1.%2) LIMIT 1")
                                .arg(quote(d.detailTable), quote(d.detailField), quote(d.masterTable), quote(d.masterField));
        if (!q.exec(sql))
            throw translate(q.lastError(), QStringLiteral("Cannot check the constraint %1").arg(d.name));
        if (q.next())
            throw EngineError(ErrorCode::MasterMissing,
                QStringLiteral("Master record missing: %1 has rows without a master in %2").arg(d.detailTable, d.masterTable));
    }
    QSqlQuery ins(connection());
    // seq is one more than the largest seq of this detail table, so the table's first constraint
    // gets 1.
    ins.prepare(QStringLiteral("INSERT INTO %1 (detail, name, seq, detail_field, master, master_field, update_rule, delete_rule)"
                               " VALUES (?, ?, (SELECT coalesce(max(seq), 0) + 1 FROM %1 WHERE detail = ?), ?, ?, ?, ?, ?)")
                    .arg(CatalogueTable));
    for (const QVariant& v : QVariantList { d.detailTable, d.name, d.detailTable, d.detailField, d.masterTable, d.masterField,
             int(d.updateRule), int(d.deleteRule) })
        ins.addBindValue(v);
    if (!ins.exec())
        throw translate(ins.lastError(), QStringLiteral("Cannot record the constraint %1").arg(d.name));
    createTriggers(d);
}

void SqliteBackend::dropRefConstraint(const QString& detailTable, const QString& name)
{
    for (const RefConstraintDef& d : refConstraints(detailTable)) {
        // Here the name must match exactly, case included; when nothing matches, the constraint is
        // reported missing.
        if (d.name != name)
            continue;
        dropTriggers(d);
        QSqlQuery q(connection());
        q.prepare(QStringLiteral("DELETE FROM %1 WHERE detail = ? AND name = ?").arg(CatalogueTable));
        q.addBindValue(d.detailTable);
        q.addBindValue(d.name);
        if (!q.exec())
            throw translate(q.lastError(), QStringLiteral("Cannot drop the constraint %1").arg(name));
        return;
    }
    throw EngineError(ErrorCode::NoSuchObject, QStringLiteral("Constraint was not found"));
}

QList<RefConstraintDef> SqliteBackend::constraintsTouching(const QString& table)
{
    QList<RefConstraintDef> out;
    QSqlQuery q(connection());
    // The table name goes into the SQL with its single quotes doubled. A failing query is taken to
    // mean the database has no catalogue.
    if (!q.exec(QStringLiteral("SELECT detail FROM %1 WHERE detail = '%2' COLLATE NOCASE OR master = '%2' COLLATE NOCASE GROUP BY detail")
                    .arg(CatalogueTable, QString(table).replace(QLatin1Char('\''), QLatin1String("''")))))
        return out; // no catalogue: no constraints
    QStringList details;
    while (q.next())
        details << q.value(0).toString();
    q.finish();
    // GROUP BY gives each detail table once. Each one's constraints are read whole and kept when
    // their detail or master is the table.
    for (const QString& d : details)
        for (const RefConstraintDef& c : refConstraints(d))
            if (c.detailTable.compare(table, Qt::CaseInsensitive) == 0 || c.masterTable.compare(table, Qt::CaseInsensitive) == 0)
                out << c;
    return out;
}

void SqliteBackend::restructureField(const QString& tableName, const QString& field, const FieldDef& newDef)
{
    // The rebuild drops and renames the table over several statements, and the transaction lets a
    // rollback undo all of them together.
    if (!m_inTransaction)
        throw EngineError(ErrorCode::InvalidState, QStringLiteral("A restructure needs a write transaction"));
    TableDef def = tableDef(tableName);
    const int fi = def.fieldIndex(field);
    if (fi < 0)
        throw EngineError(ErrorCode::NoSuchObject, QStringLiteral("Field '%1' not found in table %2").arg(field, def.name));
    const QString oldName = def.fields[fi].name;
    TableDef newTable = def;
    // The new definition replaces the field at the same position. Key and index fields that named
    // the old field take the new name.
    newTable.fields[fi] = newDef;
    for (QString& k : newTable.primaryKey)
        if (k.compare(oldName, Qt::CaseInsensitive) == 0)
            k = newDef.name;
    for (IndexDef& idx : newTable.indexes)
        for (QString& f : idx.fields)
            if (f.compare(oldName, Qt::CaseInsensitive) == 0)
                f = newDef.name;
    const QList<RefConstraintDef> touching = constraintsTouching(def.name);
    // The constraints' triggers go first and come back last: the table they name is rebuilt.
    for (const RefConstraintDef& c : touching)
        dropTriggers(c);
    // The copy is built under the name T$rebuild without indexes, filled, and then given the old
    // table's name.
    const QString temp = def.name + QStringLiteral("$rebuild");
    newTable.name = temp;
    TableDef indexless = newTable;
    indexless.indexes.clear();
    createTable(indexless);
    QStringList from, to;
    // Columns are copied by position, the i-th old column into the i-th new one, so a renamed
    // field keeps its values.
    for (int i = 0; i < def.fields.size(); ++i) {
        from << quote(def.fields[i].name);
        to << quote(newTable.fields[i].name);
    }
    const QString ctx = QStringLiteral("Cannot restructure the table %1").arg(def.name);
    exec(QStringLiteral("INSERT INTO %1 (%2) SELECT %3 FROM %4").arg(quote(temp), to.join(QLatin1String(", ")), from.join(QLatin1String(", ")), quote(def.name)), ctx);
    // Dropping the table also drops its SQLite indexes.
    exec(QStringLiteral("DROP TABLE %1").arg(quote(def.name)), ctx);
    exec(QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(quote(temp), quote(def.name)), ctx);
    // Indexes are named after their table: create them under the table's own name again.
    for (const IndexDef& idx : newTable.indexes) {
        QStringList parts;
        for (const QString& f : idx.fields) {
            const int k = newTable.fieldIndex(f);
            const bool text = k >= 0 && (newTable.fields[k].type == FieldType::String || newTable.fields[k].type == FieldType::Memo);
            parts << (idx.caseInsensitive && text ? caseInsensitive(quote(f)) : quote(f));
        }
        exec(QStringLiteral("CREATE %1INDEX %2 ON %3 (%4)")
                 .arg(idx.unique ? QStringLiteral("UNIQUE ") : QString(), quote(indexStorageName(def.name, idx.name)), quote(def.name),
                     parts.join(QLatin1String(", "))),
            ctx);
    }
    // The triggers come back with the renamed field: a constraint on Orders.Cust, with Cust
    // renamed to CustId, is rebuilt on Orders.CustId.
    for (RefConstraintDef c : touching) {
        if (c.detailTable.compare(def.name, Qt::CaseInsensitive) == 0 && c.detailField.compare(oldName, Qt::CaseInsensitive) == 0)
            c.detailField = newDef.name;
        if (c.masterTable.compare(def.name, Qt::CaseInsensitive) == 0 && c.masterField.compare(oldName, Qt::CaseInsensitive) == 0)
            c.masterField = newDef.name;
        createTriggers(c);
    }
}

void SqliteBackend::beginWrite()
{
    if (m_inTransaction)
        throw EngineError(ErrorCode::InvalidState, QStringLiteral("A write transaction is already open"));
    // BEGIN IMMEDIATE takes SQLite's write lock at once, so a second writer gets its busy error
    // here, after the busy timeout, rather than at its first change.
    exec(QStringLiteral("BEGIN IMMEDIATE"), QStringLiteral("Cannot start writing"));
    m_inTransaction = true;
}

void SqliteBackend::commit()
{
    // Without an open transaction, commit and rollback do nothing.
    if (!m_inTransaction)
        return;
    QSqlQuery q(connection());
    if (!q.exec(QStringLiteral("COMMIT"))) {
        // A failed commit must not leave the changes hanging in an open transaction.
        const EngineError e = translate(q.lastError(), QStringLiteral("The change could not be written to disk"));
        // The rollback's own result is ignored; the commit's error is the one thrown.
        QSqlQuery(connection()).exec(QStringLiteral("ROLLBACK"));
        m_inTransaction = false;
        throw e;
    }
    m_inTransaction = false;
}

void SqliteBackend::rollback()
{
    if (!m_inTransaction)
        return;
    QSqlQuery(connection()).exec(QStringLiteral("ROLLBACK"));
    m_inTransaction = false;
}

void SqliteBackend::finalizeStatements()
{
    for (sqlite3_stmt* st : std::as_const(m_statements))
        sqlite3_finalize(st);
    m_statements.clear();
}

EngineError SqliteBackend::lastError(const QString& context) const
{
    // The extended code becomes the native code of a QSqlError, so translate handles errors from
    // direct reads the same way as driver errors.
    const int code = sqlite3_extended_errcode(m_handle);
    const QString text = QString::fromUtf8(sqlite3_errmsg(m_handle));
    return translate(QSqlError(QString(), text, QSqlError::StatementError, QString::number(code)), context);
}

sqlite3_stmt* SqliteBackend::statement(const QString& sql)
{
    // Statements are cached by their SQL text for as long as the connection stays open.
    auto it = m_statements.constFind(sql);
    if (it != m_statements.constEnd())
        return it.value();
    // Once the cache passes 64 entries, the whole cache is finalized and refilled from scratch.
    if (m_statements.size() > 64)
        finalizeStatements();
    sqlite3_stmt* st = nullptr;
    const QByteArray utf8 = sql.toUtf8();
    // SQLITE_PREPARE_PERSISTENT tells SQLite the statement will be reused many times. On failure
    // st may be null, and finalizing null does nothing.
    if (sqlite3_prepare_v3(m_handle, utf8.constData(), int(utf8.size()), SQLITE_PREPARE_PERSISTENT, &st, nullptr) != SQLITE_OK) {
        sqlite3_finalize(st);
        throw lastError(QStringLiteral("Cannot prepare a read"));
    }
    m_statements.insert(sql, st);
    return st;
}

namespace {
// Reads the current row of a stepping statement, converting each column to the FieldType the
// caller asks for. Its string cache lives as long as the reader, which is one select call.
class StatementReader final : public RowReader {
public:
    explicit StatementReader(sqlite3_stmt* st)
        : m_st(st)
    {
    }
    QVariant value(int column, FieldType type) const override
    {
        // A SQL NULL becomes an invalid QVariant for every type.
        if (sqlite3_column_type(m_st, column) == SQLITE_NULL)
            return QVariant();
        switch (type) {
        // Integers are read as 64-bit values and narrowed to int.
        case FieldType::Integer: return int(sqlite3_column_int64(m_st, column));
        case FieldType::Float: return sqlite3_column_double(m_st, column);
        case FieldType::Boolean: return sqlite3_column_int64(m_st, column) != 0;
        case FieldType::Date: {
            const char* t = reinterpret_cast<const char*>(sqlite3_column_text(m_st, column));
            const int n = sqlite3_column_bytes(m_st, column);
            auto num = [t](int from, int len) {
                int v = 0;
                for (int i = from; i < from + len; ++i) {
                    if (t[i] < '0' || t[i] > '9')
                        return -1;
                    v = v * 10 + (t[i] - '0');
                }
                return v;
            };
            // Text of the form YYYY-MM-DD is read digit by digit without building a QString. A
            // non-digit makes num return -1, which makes the QDate invalid and the value null. Any
            // other text goes through ISO parsing.
            if (n >= 10 && t[4] == '-' && t[7] == '-') {
                const QDate d(num(0, 4), num(5, 2), num(8, 2));
                return d.isValid() ? QVariant(d) : QVariant();
            }
            const QDate d = QDate::fromString(QString::fromUtf8(t, n), Qt::ISODate);
            return d.isValid() ? QVariant(d) : QVariant();
        }
        default: {
            const char* t = reinterpret_cast<const char*>(sqlite3_column_text(m_st, column));
            const int n = sqlite3_column_bytes(m_st, column);
            if (n == 0)
                return QVariant(); // an empty text is no value
            // Non-string types and strings longer than 48 bytes are converted on every call.
            if (type != FieldType::String || n > 48)
                return QString::fromUtf8(t, n);
            // Codes and names repeat from row to row: share one copy of each.
            const std::string_view key(t, size_t(n));
            auto it = m_shared.find(key);
            if (it != m_shared.end())
                return it->second;
            // The map is emptied once it passes 8192 entries, so long passes over varied text do
            // not grow it without bound.
            if (m_shared.size() > 8192)
                m_shared.clear();
            return m_shared.emplace(std::string(key), QString::fromUtf8(t, n)).first->second;
        }
        }
    }

private:
    // is_transparent, together with std::equal_to<>, lets find take the string_view directly, so a
    // cache hit builds no std::string.
    struct Hash {
        using is_transparent = void;
        size_t operator()(std::string_view v) const { return std::hash<std::string_view>()(v); }
    };
    sqlite3_stmt* m_st;
    mutable std::unordered_map<std::string, QVariant, Hash, std::equal_to<>> m_shared;
};

int bindValue(sqlite3_stmt* st, int i, const QVariant& v)
{
    // Invalid and null values bind SQL NULL.
    if (!v.isValid() || v.isNull())
        return sqlite3_bind_null(st, i);
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    // Bool binds as 0 or 1, which is how Boolean columns are read back.
    case QMetaType::Bool: return sqlite3_bind_int64(st, i, v.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float: return sqlite3_bind_double(st, i, v.toDouble());
    case QMetaType::QDate: {
        // Dates bind as ISO text, the form StatementReader parses on its fast path.
        const QByteArray t = v.toDate().toString(Qt::ISODate).toUtf8();
        // SQLITE_TRANSIENT makes SQLite copy the bytes, because t goes away when this function
        // returns.
        return sqlite3_bind_text(st, i, t.constData(), int(t.size()), SQLITE_TRANSIENT);
    }
    default: {
        const QByteArray t = v.toString().toUtf8();
        return sqlite3_bind_text(st, i, t.constData(), int(t.size()), SQLITE_TRANSIENT);
    }
    }
}
}

void SqliteBackend::select(const QString& sql, const QVariantList& binds, const std::function<void(const RowReader&)>& onRow)
{
    if (!m_handle) {
        // No direct handle (another SQLite build): the driver's own way.
        QSqlQuery q(connection());
        q.setForwardOnly(true);
        if (!q.prepare(sql))
            throw translate(q.lastError(), QStringLiteral("Cannot prepare a read"));
        for (const QVariant& v : binds)
            q.addBindValue(v);
        if (!q.exec())
            throw translate(q.lastError(), QStringLiteral("Cannot read"));
        // This reader returns the driver's values and ignores the requested type.
        struct Reader final : RowReader {
            const QSqlQuery* q;
            QVariant value(int c, FieldType) const override { return q->value(c); }
        } reader;
        reader.q = &q;
        while (q.next())
            onRow(reader);
        q.finish();
        return;
    }
    sqlite3_stmt* st = statement(sql);
    // The guard runs on every exit, including an error thrown by a bind, a step or onRow. The
    // cached statement is therefore always reset and unbound before its next use.
    struct Reset {
        sqlite3_stmt* st;
        ~Reset()
        {
            // Resetting ends the statement's read transaction at once.
            sqlite3_reset(st);
            sqlite3_clear_bindings(st);
        }
    } reset { st };
    // SQLite numbers parameters from 1.
    for (int i = 0; i < binds.size(); ++i)
        if (bindValue(st, i + 1, binds[i]) != SQLITE_OK)
            throw lastError(QStringLiteral("Cannot bind a value"));
    const StatementReader reader(st);
    for (;;) {
        // Rows go to onRow one at a time; the reader shows the current row only during that call.
        const int rc = sqlite3_step(st);
        if (rc == SQLITE_ROW) {
            onRow(reader);
            continue;
        }
        if (rc == SQLITE_DONE)
            break;
        throw lastError(QStringLiteral("Cannot read"));
    }
}

EngineError SqliteBackend::translate(const QSqlError& error, const QString& context) const
{
    // The database's own text is preferred over the driver's text. The low byte of SQLite's
    // extended code is its primary result code.
    const QString text = error.databaseText().isEmpty() ? error.text() : error.databaseText();
    const int native = error.nativeErrorCode().toInt();
    const int primary = native & 0xff;
    quint16 code = ErrorCode::SqlError;
    QString description;

    static const QRegularExpression own(QStringLiteral("qdb:([0-9a-fA-F]{4}):(\\S*)"));
    const auto m = own.match(text);
    // Trigger messages are checked first. qdb:2605:FK gives code 0x2605, parsed from hex, and
    // names FK; any code other than MasterMissing gets the detail-records description.
    if (m.hasMatch()) {
        code = quint16(m.captured(1).toUInt(nullptr, 16));
        description = code == ErrorCode::MasterMissing
            ? QStringLiteral("Master record missing. Constraint: %1").arg(m.captured(2))
            : QStringLiteral("Master has detail records. Cannot delete or modify. Constraint: %1").arg(m.captured(2));
    } else if (text.contains(QLatin1String("UNIQUE constraint failed")) || text.contains(QLatin1String("PRIMARY KEY"))) {
        code = ErrorCode::KeyViolation;
        description = QStringLiteral("Key violation.");
    } else if (text.contains(QLatin1String("NOT NULL constraint failed"))) {
        code = ErrorCode::RequiredMissing;
        const int colon = text.lastIndexOf(QLatin1Char(':'));
        // For NOT NULL constraint failed: Orders.Cust, the field named is Orders.Cust, the text
        // after the last colon.
        description = QStringLiteral("Field value required. Field: %1").arg(text.mid(colon + 1).trimmed());
    } else if (primary == 5 || primary == 6 || text.contains(QLatin1String("database is locked"))) {
        code = ErrorCode::Busy;
        description = QStringLiteral("The database is busy: another workstation is writing. Try again.");
    } else if (primary == 10 || primary == 11 || primary == 13 || primary == 14 || primary == 8 || primary == 26
        || text.contains(QLatin1String("not a database")) || text.contains(QLatin1String("malformed"))) {
        code = ErrorCode::IoError;
        description = QStringLiteral("The database cannot be read or written.");
    } else {
        description = text;
    }
    // The overall message is the context, a colon and the text, or the text alone when there is no
    // context. The single entry carries the code, the description and the native code.
    const QString overall = context.isEmpty() ? text : context + QLatin1String(": ") + text;
    return EngineError(overall, { ErrorEntry { code, description, native } });
}

} // namespace qdb

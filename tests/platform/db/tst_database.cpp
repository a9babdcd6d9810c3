// Opening a database directory: what is created, what is refused and left alone, and who may use
// the files when several users share the directory.
#include "Fixture.h"
#include "SqliteBackend.h"
#include "Table.h"
#include "TestEnv.h"

#include <QProcess>
#include <QtTest>
#include <grp.h>
#include <iostream>
#include <sys/stat.h>
#include <unistd.h>

using namespace qdb;

namespace {
// Builds the fixture's tables into a database being created.
void createTables(Database& db)
{
    WriteTransaction t(db);
    for (const auto& def : fixture::tables())
        db.backend().createTable(def);
    t.commit();
}

// Run as another workstation (and, from the test, as another user): open the directory's database,
// creating it when it has none, add a row and edit it under its record lock.
int runWorkstation(const QString& dir, const QString& code)
{
    try {
        Database db;
        db.setDirectory(dir);
        db.setOnCreate(createTables);
        db.open();
        Table m;
        m.setDatabase(&db);
        m.setTableName(QStringLiteral("M"));
        m.open();
        m.append();
        m.fieldByName(QStringLiteral("CODE"))->setAsString(code);
        m.post();
        m.edit();
        m.fieldByName(QStringLiteral("NAME"))->setAsString(QStringLiteral("by ") + code);
        m.post();
    } catch (const EngineError& e) {
        std::cout << qPrintable(e.message()) << std::endl;
        return 1;
    }
    return 0;
}

mode_t modeOf(const QString& path)
{
    struct stat st;
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

gid_t groupOf(const QString& path)
{
    struct stat st;
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_gid : gid_t(-1);
}

QStringList entries(const QString& dir) { return QDir(dir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name); }
}

class TestDatabase : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void missingDirectoryIsRefusedAndNotCreated();
    void directoryWithoutDatabase_data();
    void directoryWithoutDatabase();
    void damagedFileIsRefusedAndKept_data();
    void damagedFileIsRefusedAndKept();
    void newDatabaseAppearsWhole();
    void filesFollowTheDirectorysSharing_data();
    void filesFollowTheDirectorysSharing();
    void usersOfTheDirectorysGroupShareIt();

private:
    std::unique_ptr<TestEnv> env;
    mode_t m_umask = 0;
};

void TestDatabase::init()
{
    env = std::make_unique<TestEnv>();
    m_umask = ::umask(022); // the usual one, under which files are not group-writable
}

void TestDatabase::cleanup()
{
    ::umask(m_umask);
    env.reset();
}

void TestDatabase::missingDirectoryIsRefusedAndNotCreated()
{
    const QString dir = env->path(QStringLiteral("share/quillmark"));
    Database db;
    db.setDirectory(dir);
    db.setCreateIfMissing(true);
    try {
        db.open();
        QFAIL("opened a directory that does not exist");
    } catch (const EngineError& e) {
        QCOMPARE(e.code(), quint16(ErrorCode::DirectoryMissing));
        QVERIFY2(e.message().contains(dir) && e.message().contains(QStringLiteral("network drive")), qPrintable(e.message()));
    }
    QVERIFY(!QFileInfo::exists(env->path(QStringLiteral("share"))));
}

void TestDatabase::directoryWithoutDatabase_data()
{
    QTest::addColumn<bool>("create");
    QTest::newRow("created when asked") << true;
    QTest::newRow("refused otherwise") << false;
}

void TestDatabase::directoryWithoutDatabase()
{
    QFETCH(bool, create);
    const QString dir = env->newDatabaseDir();
    Database db;
    db.setDirectory(dir);
    db.setCreateIfMissing(create);
    QVERIFY(!db.databaseExists());
    if (create) {
        QVERIFY_ENGINE(db.open());
        QVERIFY(db.databaseExists());
        QCOMPARE(entries(dir), (QStringList { "NET", SqliteBackend::fileName() }));
        QVERIFY(QFileInfo(QDir(dir).filePath(SqliteBackend::fileName())).size() > 0);
        db.close();
        db.setCreateIfMissing(false); // it is there now
        QVERIFY_ENGINE(db.open());
    } else {
        try {
            db.open();
            QFAIL("opened a directory without a database");
        } catch (const EngineError& e) {
            QCOMPARE(e.code(), quint16(ErrorCode::NoDatabase));
            QVERIFY2(e.message().contains(dir), qPrintable(e.message()));
        }
        QCOMPARE(entries(dir), QStringList()); // nothing created, not even the lock directory
    }
}

void TestDatabase::damagedFileIsRefusedAndKept_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("zeros") << QByteArray(4096, '\0');
    QTest::newRow("text") << QByteArray("CODE\tNAME\nA\tone\n");
    QTest::newRow("cut after its header") << QByteArray("SQLite format 3\0\x10\0\x01\x01", 20);
}

void TestDatabase::damagedFileIsRefusedAndKept()
{
    QFETCH(QByteArray, content);
    const QString dir = env->newDatabaseDir();
    const QString file = QDir(dir).filePath(SqliteBackend::fileName());
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(content);
    f.close();
    Database db;
    db.setDirectory(dir);
    db.setCreateIfMissing(true);
    db.setOnCreate(createTables);
    try {
        db.open();
        QFAIL("opened a damaged database");
    } catch (const EngineError& e) {
        QCOMPARE(e.code(), quint16(ErrorCode::IoError));
        QVERIFY2(e.message().contains(file), qPrintable(e.message()));
    }
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), content); // never replaced nor repaired
}

void TestDatabase::newDatabaseAppearsWhole()
{
    const QString dir = env->newDatabaseDir();
    Database db;
    db.setDirectory(dir);
    // Creation fails after the first table: no database file is left, neither whole nor half.
    db.setOnCreate([](Database& d) {
        d.createTable(fixture::tables().first());
        throw EngineError(ErrorCode::IoError, QStringLiteral("disk full"));
    });
    QVERIFY_ENGINE_CODE(db.open(), ErrorCode::IoError);
    QVERIFY(!db.connected());
    QCOMPARE(entries(dir), QStringList { "NET" });

    db.setOnCreate(createTables);
    QVERIFY_ENGINE(db.open());
    QCOMPARE(db.tableNames(), (QStringList { "D", "M" }));
    QCOMPARE(entries(dir), (QStringList { "NET", SqliteBackend::fileName() }));
}

void TestDatabase::filesFollowTheDirectorysSharing_data()
{
    QTest::addColumn<bool>("groupDirectory"); // set up for a group: g+rws
    QTest::newRow("shared directory") << true;
    QTest::newRow("private directory") << false;
}

void TestDatabase::filesFollowTheDirectorysSharing()
{
    QFETCH(bool, groupDirectory);
    const QString dir = env->newDatabaseDir();
    QVERIFY(::chmod(QFile::encodeName(dir).constData(), groupDirectory ? 02770 : 0755) == 0);
    {
        Database db;
        db.setDirectory(dir);
        db.setOnCreate(createTables);
        QVERIFY_ENGINE(db.open());
        db.execute(QStringLiteral("INSERT INTO M VALUES ('A', 'one')"));
        Table m;
        m.setDatabase(&db);
        m.setTableName(QStringLiteral("M"));
        m.open();
        m.edit(); // a record lock file
        m.cancel();
    }
    const QString net = QDir(dir).filePath(QStringLiteral("NET"));
    const QStringList locks = entries(net);
    QVERIFY2(locks.contains(QStringLiteral("session.lck")) && locks.contains(QStringLiteral("m.rlk")), qPrintable(locks.join(' ')));
    // What the umask lets others have stays theirs; the group gets read-write in a shared directory.
    const mode_t fileMode = groupDirectory ? 0664 : 0644;
    QCOMPARE(QString::number(modeOf(QDir(dir).filePath(SqliteBackend::fileName())), 8), QString::number(fileMode, 8));
    QCOMPARE(QString::number(modeOf(net), 8), QString::number(groupDirectory ? 02775 : 0755, 8));
    for (const QString& lock : locks)
        QCOMPARE(QString::number(modeOf(QDir(net).filePath(lock)), 8), QString::number(fileMode, 8));
}

// Two users of the directory's group, neither the owner of the other's files: the second works
// with the database, the lock directory and the lock files the first one created.
void TestDatabase::usersOfTheDirectorysGroupShareIt()
{
    if (::geteuid() != 0)
        QSKIP("needs root to run workstations as other users");
    const gid_t group = 48213;
    const uid_t first = 48214, second = 48215;
    QTemporaryDir root; // reachable by everybody, unlike the test's own directory
    QVERIFY(root.isValid());
    QVERIFY(::chmod(QFile::encodeName(root.path()).constData(), 0755) == 0);
    const QString dir = root.filePath(QStringLiteral("quillmark"));
    QVERIFY(QDir().mkpath(dir));
    // As an administrator sets it up: a group, chgrp, chmod g+rws.
    QVERIFY(::chown(QFile::encodeName(dir).constData(), 0, group) == 0);
    QVERIFY(::chmod(QFile::encodeName(dir).constData(), 02770) == 0);

    auto runAs = [&](uid_t uid, const QString& code) {
        QProcess p;
        p.setProgram(QCoreApplication::applicationFilePath());
        p.setArguments({ QStringLiteral("--workstation"), dir, code });
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.setChildProcessModifier([uid, group] {
            const gid_t groups[] = { group };
            if (::setgroups(1, groups) != 0 || ::setgid(group) != 0 || ::setuid(uid) != 0)
                ::_exit(3);
            ::umask(022);
        });
        p.start();
        if (!p.waitForFinished(30000))
            return QStringLiteral("timed out");
        return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0
            ? QString()
            : QStringLiteral("exit %1: %2").arg(p.exitCode()).arg(QString::fromLocal8Bit(p.readAll()));
    };
    QCOMPARE(runAs(first, QStringLiteral("U1")), QString()); // creates the database and its locks
    QCOMPARE(runAs(second, QStringLiteral("U2")), QString());
    QCOMPARE(runAs(first, QStringLiteral("U3")), QString()); // and back: the second one's files too

    Database db;
    db.setDirectory(dir);
    db.setCreateIfMissing(false);
    QVERIFY_ENGINE(db.open());
    Table m;
    m.setDatabase(&db);
    m.setTableName(QStringLiteral("M"));
    m.open();
    QStringList rows;
    for (; !m.eof(); m.next())
        rows << m.fieldByName(QStringLiteral("NAME"))->asString();
    QCOMPARE(rows, (QStringList { "by U1", "by U2", "by U3" }));
    QCOMPARE(groupOf(QDir(dir).filePath(SqliteBackend::fileName())), group);
}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc == 4 && QByteArray(argv[1]) == "--workstation")
        return runWorkstation(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    TestDatabase t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_database.moc"

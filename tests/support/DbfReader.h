#pragma once

// Reads a dBase table back with an independent reader, python3-dbfread (a Debian package), so
// that the tests of our writer never check its files with its own code. Header-only.

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QString>

namespace dbfreader {

// The interpreter that has dbfread: the system's, ahead of any other python3 on the PATH.
inline QString python()
{
    const QString system = QStandardPaths::findExecutable(QStringLiteral("python3"), { QStringLiteral("/usr/bin") });
    return system.isEmpty() ? QStandardPaths::findExecutable(QStringLiteral("python3")) : system;
}

// Whether the reader is there: without it the tests that need it are skipped, except in CI.
inline bool available()
{
    QProcess p;
    p.start(python(), { QStringLiteral("-c"), QStringLiteral("import dbfread") });
    return p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// {"version", "codepage", "numrecords", "headerlen", "recordlen", "size", "last", "fields": [{name,
// type, length, decimals}], "records": [[value...]]}: dates as yyyy-MM-dd, numbers as the reader
// parsed them (repr of a float in "f" as text), null as null. "error" when the reader failed.
inline QJsonObject read(const QString& file)
{
    static const char* script = R"PY(
import sys, json, os
from dbfread import DBF
path = sys.argv[1]
t = DBF(path, load=False, char_decode_errors='strict')
out = {
    'version': t.header.dbversion, 'codepage': t.header.language_driver,
    'numrecords': t.header.numrecords, 'headerlen': t.header.headerlen,
    'recordlen': t.header.recordlen, 'size': os.path.getsize(path),
    'last': open(path, 'rb').read()[-1],
    'encoding': t.encoding,
    'fields': [{'name': f.name, 'type': f.type, 'length': f.length, 'decimals': f.decimal_count} for f in t.fields],
    'records': [],
}
for r in t:
    row = []
    for f in t.fields:
        v = r[f.name]
        if v is None: row.append(None)
        elif isinstance(v, bool): row.append(v)
        elif isinstance(v, float): row.append({'f': repr(v)})
        elif isinstance(v, int): row.append(v)
        elif hasattr(v, 'isoformat'): row.append(v.isoformat())
        else: row.append(v)
    out['records'].append(row)
print(json.dumps(out))
)PY";
    QProcess p;
    p.start(python(), { QStringLiteral("-c"), QString::fromUtf8(script), file });
    if (!p.waitForFinished(120000) || p.exitCode() != 0)
        return { { QStringLiteral("error"), QString::fromUtf8(p.readAllStandardError()) + p.errorString() } };
    return QJsonDocument::fromJson(p.readAllStandardOutput()).object();
}

} // namespace dbfreader

// At the start of a test that reads a dBase table back.
#define QM_REQUIRE_DBFREAD()                                                                         \
    do {                                                                                             \
        if (!dbfreader::available()) {                                                               \
            if (qEnvironmentVariableIsSet("CI"))                                                     \
                QFAIL("python3-dbfread is missing: scripts/deps.sh --tools installs it");            \
            QSKIP("python3-dbfread is not installed");                                               \
        }                                                                                            \
    } while (false)

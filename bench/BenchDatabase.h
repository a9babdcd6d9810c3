#pragma once

// The generated database the benchmark programs share: 1,000,000 entries over 50 employees,
// generated on first use and then reused, reached through the alias of an engine configuration
// of the program's own.

#include "BenchFigures.h"
#include "Data.h"
#include "EngineConfig.h"
#include "Generator.h"

#include <QStandardPaths>
#include <QString>

namespace bench {

inline QString defaultDatabaseDirectory()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + QStringLiteral("/quillmark-bench/db-1m");
}

// Generates the database into `dir` when it holds none, then points the alias QUILLMARK at it
// through the engine configuration `configFile`.
inline void useMillionEntryDatabase(const QString& dir, const QString& configFile)
{
    if (!qmgen::hasDatabase(dir)) {
        qmgen::Options o;
        o.directory = dir;
        o.entries = 1000000;
        o.employees = 50;
        note(QStringLiteral("generating 1000000 entries into %1").arg(dir));
        qmgen::generate(o);
    }
    qdb::EngineConfig::setInstanceFile(configFile);
    qdb::EngineConfig::instance().ensureExists(TFData::EngineDefaults());
    qdb::EngineConfig::instance().setAliasPath(QStringLiteral("QUILLMARK"), dir);
}

} // namespace bench

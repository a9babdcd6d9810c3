#pragma once

#include "Schema.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariant>
#include <memory>
#include <span>

class QSaveFile;

namespace qdb {

// Writes a level-3 dBase table (dBase III, with its .dbt memo file when a column is a memo),
// one record at a time, so a table of any size takes the memory of one record. The files are
// written beside their targets and take their place only at commit(): a failure part-way (disk
// full, no permission) leaves an existing table as it was. Texts are in the Windows-1252 code
// page, which the header's language-driver byte names. Every byte of the format is written here.
class DbaseWriter {
public:
    struct Column {
        QString name;    // the first 10 characters, upper case, are the column's name
        FieldType type;  // String, Integer, Float, Date, Boolean or Memo
        int size = 0;    // characters of a String column (1-254; 0 takes 254)
        bool oneLine = false; // texts: each TAB, LF and CR written as a space
    };

    // Opens the temporary files; throws EngineError (IoError) when they cannot be created.
    DbaseWriter(const QString& fileName, const QList<Column>& columns);
    ~DbaseWriter(); // discards the files unless committed

    // One value per column, in the column's canonical type (QString, int, double, QDate, bool)
    // or null. A text longer than its column is cut; a memo goes whole to the memo file.
    void append(std::span<const QVariant* const> values);
    // Completes the header and the end marker and moves the files into place.
    void commit();

    int recordCount() const { return m_records; }
    QString memoFileName() const;

private:
    struct Layout {
        QByteArray name;
        char type;
        int length;
        int decimals;
        int offset;
        bool oneLine;
    };
    void writeField(Layout& l, const QVariant& value, char* out);
    QByteArray header() const;
    qint64 writeMemo(QByteArray text);
    void writeOrFail(QSaveFile& file, const char* data, qint64 size);
    [[noreturn]] void fail(const QSaveFile& file) const;

    QString m_fileName;
    QList<Layout> m_layout;
    int m_recordLength = 1;
    int m_records = 0;
    bool m_hasMemo = false;
    std::unique_ptr<QSaveFile> m_table;
    std::unique_ptr<QSaveFile> m_memo;
    qint64 m_nextBlock = 1; // block 0 is the memo file's header
    QByteArray m_record;
    QByteArray m_text; // scratch
};

} // namespace qdb

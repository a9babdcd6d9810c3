/*
 * Writes a dataset to a dBase table or to tab-separated text, walking its rows once from the
 * first. Pass wraps each walk: it shows the wait window unless the dataset is QExpTem, disables
 * the bound controls, and every 40 ms or more repaints and runs pending events, undoing all of it
 * when the walk ends, even by an exception. The text path builds rows in a 64 KiB buffer through
 * TextLine, which encodes values in the code page and caches repeated numbers and dates. Both
 * writers change the target only on a successful commit and raise an IoError engine error on
 * failure.
 */
#include "Export.h"

#include "AnsiCodePage.h"
#include "Data.h"
#include "Dataset.h"
#include "DbaseWriter.h"
#include "EngineError.h"
#include "Field.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHash>
#include <QLocale>
#include <QPointer>
#include <QSaveFile>
#include <QWidget>

namespace {

// Keeps the program painted and answering during a pass over many rows: the wait window is
// repainted and pending events run every few tens of milliseconds (once per row would cost
// more than the writing itself on a million rows).
class Pass {
public:
    // m_own is false when there is no data module or no wait-window function, and for QExpTem,
    // whose caller already shows the window.
    explicit Pass(qdb::Dataset& dataset)
        : m_dataset(dataset)
        , m_own(FData && &dataset != FData->QExpTem && FData->ShowWait)
    {
        if (m_own)
            m_wait = FData->ShowWait(2);
        // Stops the bound views from following every row. The destructor re-enables them, also
        // when a write throws.
        m_dataset.disableControls();
        m_timer.start();
    }
    ~Pass()
    {
        m_dataset.enableControls();
        if (m_wait)
            m_wait->close();
    }
    void tick()
    {
        // Calls less than 40 ms apart return at once, so the cost is one timer read per row.
        if (m_timer.elapsed() < 40)
            return;
        if (m_wait)
            m_wait->repaint();
        QCoreApplication::processEvents();
        m_timer.restart();
    }

private:
    qdb::Dataset& m_dataset;
    bool m_own;
    QPointer<QWidget> m_wait;
    QElapsedTimer m_timer;
};

// Any type outside these six is left out of both writers.
bool exported(qdb::FieldType type)
{
    switch (type) {
    case qdb::FieldType::String:
    case qdb::FieldType::Integer:
    case qdb::FieldType::Float:
    case qdb::FieldType::Date:
    case qdb::FieldType::Boolean:
    case qdb::FieldType::Memo: return true;
    default: return false;
    }
}

// The timesheet export query was opened by its caller a moment ago; running it again would
// only repeat its work.
void refreshUnlessJustOpened(qdb::Dataset& dataset)
{
    if (!FData || &dataset != FData->QExpTem)
        dataset.refresh();
}

// A QSaveFile that is never committed discards its temporary file, so the throw leaves an existing
// target unchanged.
[[noreturn]] void writeFailed(const QSaveFile& file)
{
    throw qdb::EngineError(qdb::ErrorCode::IoError, QStringLiteral("Cannot write %1: %2").arg(file.fileName(), file.errorString()));
}

} // namespace

QString CleanControlChars(const QString& text)
{
    QString out = text;
    for (QChar& c : out)
        if (c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r'))
            c = QLatin1Char(' ');
    return out;
}

std::vector<qdb::Field*> ExportedFields(const qdb::Dataset& dataset)
{
    std::vector<qdb::Field*> out;
    for (qdb::Field* f : dataset.fields())
        if (exported(f->dataType()))
            out.push_back(f);
    return out;
}

// The refresh runs inside Pass, so the wait window is already shown while it runs. The pointer
// vector is refilled for each row and read by append before the cursor moves.
void ExportDbase(const QString& fileName, qdb::Dataset& dataset)
{
    Pass pass(dataset);
    const std::vector<qdb::Field*> fields = ExportedFields(dataset);
    QList<qdb::DbaseWriter::Column> columns;
    for (const qdb::Field* f : fields) {
        const qdb::FieldType t = f->dataType();
        // Texts leave on one line in every file the program writes.
        columns << qdb::DbaseWriter::Column { f->fieldName(), t, t == qdb::FieldType::String ? f->size() : 0,
            t == qdb::FieldType::String || t == qdb::FieldType::Memo };
    }
    qdb::DbaseWriter writer(fileName, columns);
    refreshUnlessJustOpened(dataset);
    std::vector<const QVariant*> values(fields.size());
    for (dataset.first(); !dataset.eof(); dataset.next()) {
        for (size_t i = 0; i < fields.size(); ++i)
            values[i] = &fields[i]->valueRef();
        writer.append(values);
        pass.tick();
    }
    // Nothing replaces the target before this call. A throw before it leaves the target as it was.
    writer.commit();
}

namespace {
// The text of a row's values, in the code page, with what repeats from row to row (a day's
// date, the same hours) formatted once.
class TextLine {
public:
    // Grouping is switched off so that 1234.5 is written "1234.5" and not with a thousands
    // separator.
    TextLine()
    {
        m_locale.setNumberOptions(m_locale.numberOptions() | QLocale::OmitGroupSeparator);
    }

    void append(const qdb::Field& f, const QVariant& v, QByteArray& out)
    {
        // A null value writes nothing, so the row keeps only its tab.
        if (v.isNull())
            return;
        switch (f.dataType()) {
        case qdb::FieldType::Integer: out.append(QByteArray::number(v.toLongLong())); break;
        case qdb::FieldType::Float: {
            const double d = v.toDouble();
            auto it = m_numbers.constFind(d);
            if (it == m_numbers.constEnd()) {
                // When the cache holds more than 4096 numbers it is emptied, which bounds its
                // memory during a long export.
                if (m_numbers.size() > 4096)
                    m_numbers.clear();
                // Up to 15 significant digits: 7.5 gives "7.5", and 1/3 gives "0.333333333333333".
                it = m_numbers.insert(d, qdb::AnsiCodePage::encode(m_locale.toString(d, 'g', 15)));
            }
            out.append(*it);
            break;
        }
        case qdb::FieldType::Boolean: out.append(v.toBool() ? "Vrai" : "Faux"); break;
        case qdb::FieldType::Date: {
            const QDate d = v.toDate();
            // Only the last date is kept. Rows ordered by date, as QExpTem returns them, reuse its
            // text until the day changes.
            if (d != m_date) {
                m_date = d;
                m_dateText = qdb::AnsiCodePage::encode(m_locale.toString(d, QLocale::ShortFormat));
            }
            out.append(m_dateText);
            break;
        }
        default: {
            // CleanControlChars, in place on the encoded bytes (the code page keeps them).
            const qsizetype from = out.size();
            // A variant holding a QString is encoded directly, without converting it to a new
            // string.
            if (v.typeId() == QMetaType::QString)
                qdb::AnsiCodePage::encodeAppend(*static_cast<const QString*>(v.constData()), out);
            else
                qdb::AnsiCodePage::encodeAppend(v.toString(), out);
            for (char* p = out.data() + from, *end = out.data() + out.size(); p != end; ++p)
                if (*p == '\t' || *p == '\n' || *p == '\r')
                    *p = ' ';
            break;
        }
        }
    }

private:
    QLocale m_locale;
    QHash<double, QByteArray> m_numbers;
    QDate m_date;
    QByteArray m_dateText;
};
}

// Every value, including the last one of a row, is followed by a tab, so each line ends with a tab
// and then CRLF. The header line holds the field names in upper case.
void ExportText(const QString& fileName, qdb::Dataset& dataset)
{
    refreshUnlessJustOpened(dataset);
    Pass pass(dataset);
    const std::vector<qdb::Field*> fields = ExportedFields(dataset);
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        writeFailed(file);
    QByteArray out;
    // Writes the buffer once it holds at least atLeast bytes; flushSome(0) writes whatever
    // remains. A short write is treated as a failure.
    auto flushSome = [&](qsizetype atLeast) {
        if (out.size() < atLeast)
            return;
        if (file.write(out) != out.size())
            writeFailed(file);
        out.resize(0); // keeps the buffer
    };
    // 64 KiB plus room for one row past the threshold, so the buffer rarely grows.
    out.reserve((1 << 16) + 4096);
    for (const qdb::Field* f : fields) {
        qdb::AnsiCodePage::encodeAppend(f->fieldName().toUpper(), out);
        out.append('\t');
    }
    out.append("\r\n");

    TextLine line;
    for (dataset.first(); !dataset.eof(); dataset.next()) {
        for (const qdb::Field* f : fields) {
            line.append(*f, f->valueRef(), out);
            out.append('\t');
        }
        out.append("\r\n");
        flushSome(1 << 16);
        pass.tick();
    }
    flushSome(0);
    // Only here does the finished file take the target's place.
    if (!file.commit())
        writeFailed(file);
}

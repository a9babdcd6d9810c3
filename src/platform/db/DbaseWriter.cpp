#include "DbaseWriter.h"

#include "AnsiCodePage.h"
#include "EngineError.h"

#include <QDate>
#include <QFileInfo>
#include <QSaveFile>
#include <QtEndian>
#include <cmath>
#include <cstring>

namespace qdb {

// The byte layout of a level-3 dBase table and its memo file.
namespace {
constexpr char VersionPlain = 0x03;   // dBase III table
constexpr char VersionWithMemo = char(0x83); // dBase III table with a .dbt memo file
constexpr int HeaderSize = 32;        // file header; then one 32-byte descriptor per column
constexpr int DescriptorSize = 32;
constexpr int NameSize = 11;          // 10 characters and a NUL
constexpr char HeaderEnd = 0x0D;      // after the last descriptor
constexpr char RecordLive = ' ';      // deletion flag of a record that is not deleted
constexpr char FileEnd = 0x1A;        // after the last record
constexpr int MemoBlock = 512;        // memo file: header block, then the memos in whole blocks
constexpr char MemoEnd = 0x1A;        // each memo ends with two of them
constexpr int MemoRefSize = 10;       // a memo column holds its first block's number as text
constexpr int IntegerWidth = 11;      // "-2147483648"
constexpr int FloatWidth = 20;        // 15 significant digits, sign, point and room to place them
constexpr int MaxText = 254;
constexpr int DateWidth = 8;          // yyyyMMdd
}

DbaseWriter::DbaseWriter(const QString& fileName, const QList<Column>& columns)
    : m_fileName(fileName)
{
    int offset = 1; // the deletion flag
    for (const Column& c : columns) {
        Layout l;
        QByteArray name = c.name.left(10).toUpper().toLatin1();
        for (char& ch : name)
            if (uchar(ch) >= 0x80 || ch == 0)
                ch = '_';
        l.name = name;
        l.decimals = 0;
        l.oneLine = c.oneLine;
        switch (c.type) {
        case FieldType::String:
            l.type = 'C';
            l.length = c.size >= 1 && c.size <= MaxText ? c.size : MaxText;
            break;
        case FieldType::Integer: l.type = 'N'; l.length = IntegerWidth; break;
        case FieldType::Float: l.type = 'N'; l.length = FloatWidth; break;
        case FieldType::Date: l.type = 'D'; l.length = DateWidth; break;
        case FieldType::Boolean: l.type = 'L'; l.length = 1; break;
        case FieldType::Memo:
            l.type = 'M';
            l.length = MemoRefSize;
            m_hasMemo = true;
            break;
        default:
            throw EngineError(ErrorCode::NotSupported,
                QStringLiteral("A dBase table cannot hold the field %1 of type %2").arg(c.name, fieldTypeName(c.type)));
        }
        l.offset = offset;
        offset += l.length;
        m_layout << l;
    }
    m_recordLength = offset;
    m_record.resize(m_recordLength);

    m_table = std::make_unique<QSaveFile>(fileName);
    if (!m_table->open(QIODevice::WriteOnly))
        fail(*m_table);
    const QByteArray placeholder = header();
    writeOrFail(*m_table, placeholder.constData(), placeholder.size());
    if (m_hasMemo) {
        m_memo = std::make_unique<QSaveFile>(memoFileName());
        if (!m_memo->open(QIODevice::WriteOnly))
            fail(*m_memo);
        const QByteArray block(MemoBlock, '\0');
        writeOrFail(*m_memo, block.constData(), block.size());
    }
}

DbaseWriter::~DbaseWriter()
{
    if (m_table)
        m_table->cancelWriting();
    if (m_memo)
        m_memo->cancelWriting();
}

QString DbaseWriter::memoFileName() const
{
    const QFileInfo info(m_fileName);
    const QString base = info.suffix().isEmpty() ? m_fileName : m_fileName.left(m_fileName.size() - info.suffix().size() - 1);
    // The memo file's extension follows the case of the table's, as readers look for it so.
    return base + (info.suffix() == info.suffix().toUpper() && !info.suffix().isEmpty() ? QStringLiteral(".DBT") : QStringLiteral(".dbt"));
}

QByteArray DbaseWriter::header() const
{
    QByteArray h(HeaderSize + DescriptorSize * m_layout.size() + 1, '\0');
    char* p = h.data();
    const QDate today = QDate::currentDate();
    p[0] = m_hasMemo ? VersionWithMemo : VersionPlain;
    p[1] = char(today.year() - 1900);
    p[2] = char(today.month());
    p[3] = char(today.day());
    qToLittleEndian<quint32>(quint32(m_records), p + 4);
    qToLittleEndian<quint16>(quint16(h.size()), p + 8);
    qToLittleEndian<quint16>(quint16(m_recordLength), p + 10);
    p[29] = char(AnsiCodePage::DbaseLanguageDriver);
    for (int i = 0; i < m_layout.size(); ++i) {
        char* d = p + HeaderSize + DescriptorSize * i;
        const Layout& l = m_layout[i];
        std::memcpy(d, l.name.constData(), size_t(std::min<qsizetype>(l.name.size(), NameSize - 1)));
        d[11] = l.type;
        d[16] = char(l.length);
        d[17] = char(l.decimals);
    }
    p[h.size() - 1] = HeaderEnd;
    return h;
}

namespace {
void oneLine(char* from, char* to)
{
    for (char* p = from; p != to; ++p)
        if (*p == '\t' || *p == '\n' || *p == '\r')
            *p = ' ';
}

// A number as the text of a numeric column: 15 significant digits, '.' as the point, plain
// notation whenever it fits the width, and the count of digits after the point.
QByteArray numberText(double v, int width, int* decimals)
{
    *decimals = 0;
    if (!std::isfinite(v))
        return QByteArray();
    QByteArray s = QByteArray::number(v, 'g', 15);
    const qsizetype e = s.indexOf('e');
    if (e >= 0) {
        const int exponent = s.mid(e + 1).toInt();
        QByteArray plain = QByteArray::number(v, 'f', std::max(0, 14 - exponent));
        if (plain.contains('.')) {
            while (plain.endsWith('0'))
                plain.chop(1);
            if (plain.endsWith('.'))
                plain.chop(1);
        }
        if (plain.size() <= width) {
            s = plain;
        } else {
            for (int precision = 15; precision > 1; --precision) {
                s = QByteArray::number(v, 'E', precision - 1);
                if (s.size() <= width)
                    break;
            }
            return s;
        }
    }
    const qsizetype point = s.indexOf('.');
    if (point >= 0)
        *decimals = int(s.size() - point - 1);
    return s;
}
}

void DbaseWriter::writeField(Layout& l, const QVariant& value, char* out)
{
    std::memset(out, ' ', size_t(l.length));
    if (!value.isValid() || value.isNull()) {
        if (l.type == 'L')
            *out = '?';
        return;
    }
    switch (l.type) {
    case 'C': {
        m_text.resize(0); // keeps the buffer for the next value
        AnsiCodePage::encodeAppend(value.toString(), m_text);
        const qsizetype n = std::min<qsizetype>(m_text.size(), l.length);
        std::memcpy(out, m_text.constData(), size_t(n));
        if (l.oneLine)
            oneLine(out, out + n);
        break;
    }
    case 'N': {
        QByteArray s;
        if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float) {
            int decimals = 0;
            s = numberText(value.toDouble(), l.length, &decimals);
            // The header, written last, declares the most digits after the point of any value.
            l.decimals = std::max(l.decimals, std::min(decimals, l.length - 2));
        } else {
            s = QByteArray::number(value.toLongLong());
        }
        if (s.size() > l.length)
            throw EngineError(ErrorCode::InvalidParameter,
                QStringLiteral("The value %1 does not fit the column %2").arg(QString::fromLatin1(s), QString::fromLatin1(l.name)));
        std::memcpy(out + l.length - s.size(), s.constData(), size_t(s.size())); // right-aligned
        break;
    }
    case 'D': {
        const QDate d = value.toDate();
        if (d.isValid() && d.year() >= 0 && d.year() <= 9999) {
            int y = d.year(), m = d.month(), day = d.day();
            for (int i = 3; i >= 0; --i, y /= 10)
                out[i] = char('0' + y % 10);
            out[4] = char('0' + m / 10);
            out[5] = char('0' + m % 10);
            out[6] = char('0' + day / 10);
            out[7] = char('0' + day % 10);
        }
        break;
    }
    case 'L': *out = value.toBool() ? 'T' : 'F'; break;
    case 'M': {
        m_text.resize(0); // keeps the buffer for the next value
        AnsiCodePage::encodeAppend(value.toString(), m_text);
        if (m_text.isEmpty())
            break;
        if (l.oneLine)
            oneLine(m_text.data(), m_text.data() + m_text.size());
        const QByteArray s = QByteArray::number(writeMemo(m_text));
        std::memcpy(out + l.length - s.size(), s.constData(), size_t(s.size()));
        break;
    }
    }
}

qint64 DbaseWriter::writeMemo(QByteArray text)
{
    // The end marker would cut the memo short where a reader meets it.
    text.replace(MemoEnd, '?');
    const qint64 block = m_nextBlock;
    text.append(MemoEnd).append(MemoEnd);
    const qint64 blocks = (text.size() + MemoBlock - 1) / MemoBlock;
    text.append(QByteArray(blocks * MemoBlock - text.size(), '\0'));
    writeOrFail(*m_memo, text.constData(), text.size());
    m_nextBlock += blocks;
    return block;
}

void DbaseWriter::append(std::span<const QVariant* const> values)
{
    if (!m_table)
        throw EngineError(ErrorCode::InvalidState, QStringLiteral("The dBase table %1 is already complete").arg(m_fileName));
    if (qsizetype(values.size()) != m_layout.size())
        throw EngineError(ErrorCode::InvalidParameter, QStringLiteral("A record needs one value per column"));
    char* r = m_record.data();
    r[0] = RecordLive;
    for (int i = 0; i < m_layout.size(); ++i)
        writeField(m_layout[i], *values[size_t(i)], r + m_layout[i].offset);
    writeOrFail(*m_table, r, m_recordLength);
    ++m_records;
}

void DbaseWriter::commit()
{
    if (!m_table)
        return;
    const char end = FileEnd;
    writeOrFail(*m_table, &end, 1);
    const QByteArray h = header();
    if (!m_table->seek(0))
        fail(*m_table);
    writeOrFail(*m_table, h.constData(), h.size());
    if (m_memo) {
        char next[4];
        qToLittleEndian<quint32>(quint32(m_nextBlock), next);
        if (!m_memo->seek(0))
            fail(*m_memo);
        writeOrFail(*m_memo, next, 4);
        const char version = 0x03;
        if (!m_memo->seek(16))
            fail(*m_memo);
        writeOrFail(*m_memo, &version, 1);
        // The memo file first: a table never points into a memo file older than itself.
        if (!m_memo->commit())
            fail(*m_memo);
        m_memo.reset();
    }
    if (!m_table->commit())
        fail(*m_table);
    m_table.reset();
}

void DbaseWriter::writeOrFail(QSaveFile& file, const char* data, qint64 size)
{
    if (file.write(data, size) != size)
        fail(file);
}

void DbaseWriter::fail(const QSaveFile& file) const
{
    throw EngineError(ErrorCode::IoError, QStringLiteral("Cannot write %1: %2").arg(file.fileName(), file.errorString()));
}

} // namespace qdb

/*
 * Builds one searchable text per timesheet entry and tests keyword lines against it. foldCase and
 * keyword prepare the search side: keyword trims blanks and control characters, and both
 * upper-case only a–z. entryText writes a blank and then each field's display text.
 * EntryTextBuilder builds the same text, already folded, into one buffer that it reuses, and
 * caches the formatted text of dates and unformatted floats. matches requires every non-empty
 * folded keyword to occur in that text.
 */
#include "NoteSearch.h"

#include "Field.h"

#include <QDate>
#include <algorithm>
#include <cstring>
#include <iterator>

namespace NoteSearch {

namespace {
// a–z in capitals; every other character, accented letters included, as it is.
constexpr QChar folded(QChar c)
{
    const char16_t u = c.unicode();
    // Subtracts the 32 code points between 'a' and 'A', so 'q' (U+0071) becomes 'Q' (U+0051);
    // every other code unit passes through unchanged.
    return QChar(u >= u'a' && u <= u'z' ? char16_t(u - (u'a' - u'A')) : u);
}
} // namespace

QString foldCase(QString text)
{
    for (QChar& c : text)
        c = folded(c);
    return text;
}

QString keyword(const QString& line)
{
    qsizetype from = 0, to = line.size();
    // Any code unit up to U+0020 counts as a blank, so "\t foo \n" gives "FOO"; a line of blanks
    // only gives an empty keyword, which matches() ignores.
    while (from < to && line.at(from).unicode() <= u' ')
        ++from;
    while (to > from && line.at(to - 1).unicode() <= u' ')
        --to;
    return foldCase(line.mid(from, to - from));
}

QString entryText(const QList<const qdb::Field*>& fields)
{
    QString text;
    text.reserve(256);
    for (const qdb::Field* f : fields) {
        // The blank keeps the texts of neighbouring fields apart; a null field adds only this
        // blank.
        text += QLatin1Char(' ');
        if (!f->isNull())
            text += f->displayText();
    }
    return text;
}

EntryTextBuilder::EntryTextBuilder(QList<const qdb::Field*> fields)
    : m_fields(std::move(fields))
{
}

void EntryTextBuilder::append(const QChar* from, qsizetype size)
{
    const qsizetype at = m_text.size();
    // Grows the buffer first and then copies into the new tail, so earlier text stays in place.
    m_text.resize(at + size);
    std::copy_n(from, size, m_text.data() + at);
}

void EntryTextBuilder::appendFolded(const QChar* from, qsizetype size)
{
    const qsizetype at = m_text.size();
    m_text.resize(at + size);
    QChar* to = m_text.data() + at;
    std::transform(from, from + size, to, folded);
}

void EntryTextBuilder::appendNumber(qint64 value)
{
    // The decimal digits straight into the text: the same as QString::number, without a string.
    char16_t digits[24];
    char16_t* p = std::end(digits);
    // Negating in unsigned arithmetic also works for the lowest qint64, whose magnitude does not
    // fit in qint64. For example, -42 writes '2', then '4', then '-', from the end of the array
    // backwards.
    quint64 n = value < 0 ? 0 - quint64(value) : quint64(value);
    do {
        *--p = char16_t(u'0' + n % 10);
        n /= 10;
    } while (n);
    if (value < 0)
        *--p = u'-';
    append(reinterpret_cast<const QChar*>(p), std::end(digits) - p);
}

QStringView EntryTextBuilder::foldedText()
{
    // Clearing the buffer makes the view returned by the previous call stale.
    m_text.clear();
    for (const qdb::Field* f : m_fields) {
        m_text.append(QLatin1Char(' '));
        // One read of the value per field, in place; formatting goes through the field only for
        // what the caches have not seen yet.
        const QVariant& v = f->valueRef();
        // Null or invalid values add only the leading blank, as in entryText.
        if (v.isNull() || !v.isValid())
            continue;
        switch (f->dataType()) {
        case qdb::FieldType::Date: {
            const qint64 day = v.toDate().toJulianDay();
            // Looks up the cached text by Julian day, so each distinct date is formatted and
            // folded once for the whole life of the builder.
            auto it = m_dates.constFind(day);
            if (it == m_dates.constEnd())
                it = m_dates.insert(day, foldCase(f->displayText()));
            append(it->constData(), it->size());
            break;
        }
        case qdb::FieldType::Float: {
            // A display format makes the text depend on more than the value, so it is formatted
            // again each time and not cached.
            if (!f->displayFormat().isEmpty()) {
                appendFolded(f->displayText());
                break;
            }
            const double d = v.toDouble();
            quint64 bits;
            // The raw bits serve as the hash key, so 0.0 and -0.0 get separate entries.
            std::memcpy(&bits, &d, sizeof bits);
            auto it = m_numbers.constFind(bits);
            if (it == m_numbers.constEnd()) {
                if (m_numbers.size() > 4096)
                    m_numbers.clear(); // many distinct values: keep the cache small
                it = m_numbers.insert(bits, foldCase(f->displayText()));
            }
            append(it->constData(), it->size());
            break;
        }
        case qdb::FieldType::Integer:
            if (f->displayFormat().isEmpty())
                appendNumber(v.toLongLong());
            else
                appendFolded(f->displayText());
            break;
        case qdb::FieldType::String:
        case qdb::FieldType::Memo:
            // A value that already holds a QString is read in place through constData; any other
            // type is converted first.
            if (v.typeId() == QMetaType::QString)
                appendFolded(*static_cast<const QString*>(v.constData()));
            else
                appendFolded(v.toString());
            break;
        default:
            appendFolded(f->displayText());
            break;
        }
    }
    return QStringView(m_text.constData(), m_text.size());
}

bool matches(QStringView foldedText, const QStringList& keywords)
{
    for (const QString& k : keywords) {
        // contains() compares exactly, so the keywords must be folded like the text. An empty
        // keyword list matches every entry.
        if (!k.isEmpty() && !foldedText.contains(k))
            return false;
    }
    return true;
}

} // namespace NoteSearch

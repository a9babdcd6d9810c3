/*
 * Each field reads its value from its dataset's current buffer at its own index and writes it back
 * through the dataset. Every write goes through convert, which turns the incoming value into the
 * field's type or throws InvalidParameter. setAsString first reads typed text by the user's
 * locale: numbers, short dates and booleans. formatGeneral and formatMask produce the display
 * texts of numbers.
 */
#include "Field.h"

#include "Dataset.h"
#include "EngineError.h"

#include <QLocale>
#include <cmath>
#include <limits>

namespace qdb {

Field::Field(Dataset* dataset, int index, const QString& name, Kind kind, FieldType type, int size)
    : m_dataset(dataset)
    , m_index(index)
    , m_name(name)
    , m_kind(kind)
    , m_type(type)
    , m_size(size)
{
}

namespace {

// A date typed in the locale's short format. Where that format writes the year with two digits,
// four typed digits are taken as they are, and two digits mean the year nearest to today (within
// fifty years either way): 26 is 2026, not 1926.
QDate readShortDate(const QString& text)
{
    const QLocale locale;
    const QString format = locale.dateFormat(QLocale::ShortFormat);
    // A format containing "yyyy" also contains "yy", so it is tested first. Both this case and a
    // format without any year are parsed as they stand.
    if (format.contains(QLatin1String("yyyy")) || !format.contains(QLatin1String("yy")))
        return locale.toDate(text, format);
    QString fourDigits = format;
    fourDigits.replace(QLatin1String("yy"), QLatin1String("yyyy"));
    // Four typed digits are tried first, so "2026" is kept whole rather than cut to its last two
    // digits.
    const QDate full = locale.toDate(text, fourDigits);
    if (full.isValid())
        return full;
    const QDate d = locale.toDate(text, format);
    if (!d.isValid())
        return d;
    const int thisYear = QDate::currentDate().year();
    // Only the last two digits of the parsed year count. With this year 2025, typed 80 gives 2080,
    // which is above 2075, so the result is 1980. Typed 26 gives 2026, which stays.
    int year = thisYear - thisYear % 100 + d.year() % 100;
    if (year > thisYear + 50)
        year -= 100;
    else if (year <= thisYear - 50)
        year += 100;
    return QDate(year, d.month(), d.day());
}

} // namespace

QVariant Field::value() const { return m_dataset->fieldValueRef(m_index); }

const QVariant& Field::valueRef() const { return m_dataset->fieldValueRef(m_index); }

// Only an invalid QVariant counts as null. convert stores every null or empty input as one.
bool Field::isNull() const { return !valueRef().isValid(); }

QString Field::asString() const
{
    const QVariant v = value();
    if (!v.isValid())
        return QString();
    switch (m_type) {
    case FieldType::Float: return formatGeneral(v.toDouble());
    case FieldType::Date: return QLocale().toString(v.toDate(), QLocale::ShortFormat);
    case FieldType::Boolean: return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    default: return v.toString();
    }
}

int Field::asInteger() const
{
    const QVariant v = value();
    if (m_type == FieldType::Float)
        return int(std::lround(v.toDouble()));
    return v.toInt();
}

double Field::asFloat() const { return valueRef().toDouble(); }

QDate Field::asDate() const { return valueRef().toDate(); }

bool Field::asBoolean() const { return valueRef().toBool(); }

QString Field::displayText() const
{
    if (!m_displayFormat.isEmpty() && (m_type == FieldType::Float || m_type == FieldType::Integer) && !isNull())
        return formatMask(asFloat(), m_displayFormat);
    return asString();
}

void Field::setValue(const QVariant& value) { m_dataset->setFieldValue(m_index, convert(value)); }

void Field::setAsString(const QString& text)
{
    if (m_type == FieldType::Float || m_type == FieldType::Integer) {
        const QString t = text.trimmed();
        if (t.isEmpty()) {
            setValue(QVariant());
            return;
        }
        // Digits, sign, the decimal separator and an exponent: a thousands separator in typed
        // hours is more likely a mistaken decimal separator than a thousand.
        QLocale locale;
        locale.setNumberOptions(locale.numberOptions() | QLocale::RejectGroupSeparator);
        bool ok = false;
        const double d = locale.toDouble(t, &ok);
        double v = ok ? d : t.toDouble(&ok);
        if (!ok)
            throw EngineError(ErrorCode::InvalidParameter, QStringLiteral("'%1' is not a valid value for field '%2'").arg(text, m_name));
        // "2.0" passes this test as a double, and convert then stores it as an int. "2.5" is
        // refused.
        if (m_type == FieldType::Integer && v != std::floor(v))
            throw EngineError(ErrorCode::InvalidParameter, QStringLiteral("'%1' is not a valid integer value for field '%2'").arg(text, m_name));
        setValue(v);
        return;
    }
    if (m_type == FieldType::Date) {
        const QString t = text.trimmed();
        if (t.isEmpty()) {
            setValue(QVariant());
            return;
        }
        QDate d = readShortDate(t);
        if (!d.isValid())
            d = QDate::fromString(t, Qt::ISODate);
        if (!d.isValid())
            throw EngineError(ErrorCode::InvalidParameter, QStringLiteral("'%1' is not a valid date").arg(text));
        setValue(d);
        return;
    }
    if (m_type == FieldType::Boolean) {
        const QString t = text.trimmed();
        if (t.isEmpty())
            setValue(QVariant());
        else
            setValue(t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || t == QLatin1String("1"));
        return;
    }
    setValue(text);
}

QVariant Field::convert(const QVariant& value) const
{
    if (!value.isValid() || value.isNull())
        return QVariant();
    auto bad = [&]() {
        return EngineError(ErrorCode::InvalidParameter,
            QStringLiteral("Value '%1' cannot be stored in field '%2' (%3)").arg(value.toString(), m_name, fieldTypeName(m_type)));
    };
    switch (m_type) {
    case FieldType::String:
    case FieldType::Memo: {
        // A date stored into a text field becomes ISO text (yyyy-MM-dd).
        QString s = value.typeId() == QMetaType::QDate ? value.toDate().toString(Qt::ISODate) : value.toString();
        // An empty text is no value, as in the stored tables.
        if (s.isEmpty())
            return QVariant();
        // The text is cut to m_size characters only when a positive size is set; Memo fields are
        // never cut.
        if (m_type == FieldType::String && m_size > 0 && s.size() > m_size)
            s.truncate(m_size);
        return s;
    }
    case FieldType::Integer: {
        bool ok = false;
        const double d = value.toDouble(&ok);
        if (!ok || d != std::floor(d) || d < std::numeric_limits<int>::min() || d > std::numeric_limits<int>::max())
            throw bad();
        return int(d);
    }
    case FieldType::Float: {
        bool ok = false;
        const double d = value.toDouble(&ok);
        if (!ok || !std::isfinite(d))
            throw bad();
        return d;
    }
    case FieldType::Date: {
        if (value.typeId() == QMetaType::QDate)
            return value.toDate().isValid() ? value : QVariant();
        if (value.typeId() == QMetaType::QDateTime)
            return value.toDateTime().date();
        // left(10) keeps the date part of an ISO date-time text.
        const QDate d = QDate::fromString(value.toString().left(10), Qt::ISODate);
        if (!d.isValid())
            throw bad();
        return d;
    }
    case FieldType::Boolean:
        if (value.typeId() == QMetaType::QString) {
            const QString s = value.toString();
            return s.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || s == QLatin1String("1");
        }
        return value.toBool();
    // Unknown-typed fields keep the value unchanged.
    case FieldType::Unknown: break;
    }
    return value;
}

QString formatGeneral(double value)
{
    QLocale locale;
    locale.setNumberOptions(locale.numberOptions() | QLocale::OmitGroupSeparator);
    return locale.toString(value, 'g', 15);
}

QString formatMask(double value, const QString& mask)
{
    // The digits after the mask's point set the decimals: "0.00" gives 2, and a mask without a
    // point gives 0.
    const int point = mask.indexOf(QLatin1Char('.'));
    const int decimals = point < 0 ? 0 : int(mask.size() - point - 1);
    QLocale locale;
    locale.setNumberOptions(locale.numberOptions() | QLocale::OmitGroupSeparator);
    if (!std::isfinite(value) || std::fabs(value) >= 1e15 || decimals > 15)
        return locale.toString(value, 'f', decimals);
    // The 15 significant digits of the value ("2.67500000000000e+00"), rounded in decimal.
    const QString sci = QString::number(std::fabs(value), 'e', 14);
    const int ePos = sci.indexOf(QLatin1Char('e'));
    const int exponent = sci.mid(ePos + 1).toInt();
    QString digits = sci.left(ePos);
    digits.remove(QLatin1Char('.'));
    // Worked example for 2.675 with "0.00": the digits are "267500000000000" and the exponent is
    // 0, so keep is 3. units is 267, and digits[3] is '5', so it becomes 268. With scale 100 the
    // text is "2.68". Rounding works on the decimal digits, not on the binary value.
    const int keep = exponent + 1 + decimals; // digits before the rounding position
    qint64 units = 0; // the rounded value in units of the last decimal
    if (keep >= int(digits.size())) {
        units = digits.toLongLong();
        for (int i = int(digits.size()); i < keep; ++i)
            units *= 10;
    } else if (keep >= 0) {
        // With keep 0, only the first digit decides: 0.5 with "0" gives 1. With keep below 0,
        // units stays 0; 0.0004 with "0.00" gives "0.00".
        units = keep == 0 ? 0 : digits.left(keep).toLongLong();
        if (digits[keep] >= QLatin1Char('5'))
            ++units;
    }
    qint64 scale = 1;
    for (int i = 0; i < decimals; ++i)
        scale *= 10;
    QString text = locale.toString(units / scale);
    if (decimals > 0)
        text += locale.decimalPoint() + QString::number(units % scale).rightJustified(decimals, QLatin1Char('0'));
    // The sign is added only when something non-zero remains after rounding, so -0.001 with "0.00"
    // shows "0.00".
    if (value < 0 && units != 0)
        text.prepend(locale.negativeSign());
    return text;
}

} // namespace qdb

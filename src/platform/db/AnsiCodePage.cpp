/*
 * Converts between Unicode text and single Windows-1252 bytes. Bytes 0x00-0x7F and 0xA0-0xFF map
 * to the character of the same number, and the 32-entry table covers 0x80-0x9F in both directions.
 */
#include "AnsiCodePage.h"


namespace qdb {

namespace {
// Characters of bytes 0x80-0x9F; 0 where Windows-1252 leaves the byte unassigned. Every other
// byte is the Unicode character of the same number.
constexpr char16_t high[32] = { 0x20AC, 0, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0, 0x017D, 0, 0, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161,
    0x203A, 0x0153, 0, 0x017E, 0x0178 };

char encodeOne(char32_t c)
{
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return char(c);
    // Linear search of the table: U+20AC is found at index 0 and gives byte 0x80. Zero entries are
    // skipped, so an unassigned byte is never produced.
    for (int i = 0; i < 32; ++i)
        if (high[i] != 0 && high[i] == c)
            return char(0x80 + i);
    return '?';
}
}

void AnsiCodePage::encodeAppend(QStringView text, QByteArray& out)
{
    const qsizetype n = text.size();
    const char16_t* s = text.utf16();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = s[i];
        if (c < 0x80) { // the common case first
            out.append(char(c));
            continue;
        }
        // A valid surrogate pair is one character the code page cannot hold, so it gives one '?'
        // and the low half is skipped. A lone surrogate falls through to encodeOne, which also
        // gives '?'.
        if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(s[i + 1])) {
            out.append('?');
            ++i;
            continue;
        }
        out.append(encodeOne(c));
    }
}

QByteArray AnsiCodePage::encode(QStringView text)
{
    QByteArray out;
    out.reserve(text.size());
    encodeAppend(text, out);
    return out;
}

QString AnsiCodePage::decode(const QByteArray& bytes)
{
    QString out;
    out.reserve(bytes.size());
    for (const char b : bytes) {
        const auto u = uchar(b);
        // Bytes the table leaves unassigned, such as 0x81, decode to the control character of the
        // same number rather than being dropped.
        out.append(u >= 0x80 && u < 0xA0 && high[u - 0x80] ? QChar(high[u - 0x80]) : QChar(u));
    }
    return out;
}

} // namespace qdb

#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

namespace qdb {

// The 8-bit code page of the files the engine writes for other programs (dBase tables, text
// exports): Windows-1252, the Western-European code page that spreadsheet and database
// programs assume for such files. A character it cannot hold is written as '?', one per
// character (a pair of UTF-16 surrogates is one character).
namespace AnsiCodePage {
QByteArray encode(QStringView text);
void encodeAppend(QStringView text, QByteArray& out);
QString decode(const QByteArray& bytes);
// The dBase language-driver byte that names this code page.
constexpr quint8 DbaseLanguageDriver = 0x03;
}

} // namespace qdb

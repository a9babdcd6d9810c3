// qm_bench_exchange: the timesheet exports of every year (text and dBase) and the purge of
// 100,000 entries on the generated database of qm_bench, each beside bare SQLite reading the
// same joined rows and writing the same bytes (or deleting the same rows). The exports also
// print their peak memory over a tenth of the rows and over all of them, which must stay flat.
#include "BareSqlite.h"
#include "BenchDatabase.h"
#include "BenchFigures.h"
#include "Generator.h"

#include "Data.h"
#include "DialogService.h"
#include "EngineConfig.h"
#include "Export.h"
#include "Purge.h"
#include "SqliteBackend.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

using bench::figure;
using bench::note;
using bench::timeMs;

// Joins each entry to its employee, project and activity names over an inclusive date range bound
// to the two ? parameters. Both bare exports read the ten columns by position 0 to 9, so the
// column order here fixes the field order of every line and record they write.
const char* const SqlExport = "Select Tem.TemDat, Tem.EmpCod, Emp.EmpNom,\n       Tem.PrjCod, Prj.PrjDes, Tem.ActCod,\n"
                              "       Act.ActDes, Tem.TemNbrHeu, Tem.TemFac, Tem.TemNot\nFrom Tem, Emp, Prj, Act\n"
                              "Where Emp.EmpCod = Tem.EmpCod And\n      Prj.PrjCod = Tem.PrjCod And\n"
                              "      Act.ActCod = Tem.ActCod And\n      Tem.TemDat >= ? And Tem.TemDat <= ?\n"
                              "Order By Tem.TemDat, Tem.EmpCod, Tem.PrjCod";

// Reads the VmHWM line of /proc/self/status, which is the peak resident size in kB, and skips the
// six characters of its key. It returns 0 when the file cannot be opened or has no such line, so
// without /proc every peak prints as 0.
qint64 peakKb()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    // Example: the line "VmHWM:   123456 kB" becomes "123456 kB" after mid(6) and trimmed, and its
    // first space-separated piece parses as 123456.
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    return 0;
}

// Starts a new peak: the kernel's peak resident size goes back to the current one.
void resetPeak()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    // A failure to open is ignored, and the peak then keeps its earlier value.
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

// Streams the whole file through SHA-1 and keeps the first 12 hex characters, which is enough for
// the notes to tell whether two export files match. A file that cannot be opened gives an empty
// array.
QByteArray digest(const QString& file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash h(QCryptographicHash::Sha1);
    h.addData(&f);
    return h.result().toHex().left(12);
}

// UTF-8 to Windows-1252, '?' for what it cannot hold: enough for the generated texts.
void ansi(const unsigned char* s, std::string& out)
{
    // Entry i holds the code point that Windows-1252 stores at byte 0x80 + i. A 0 marks a byte
    // with no assignment, and the lookup below skips those entries.
    static const char16_t high[32] = { 0x20AC, 0, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039,
        0x0152, 0, 0x017D, 0, 0, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,
        0x017E, 0x0178 };
    while (*s) {
        unsigned c = *s++;
        // ASCII bytes pass through unchanged.
        if (c < 0x80) {
            out += char(c);
            continue;
        }
        // The lead byte gives the number of continuation bytes: 0xF0 and up takes 3, 0xE0 and up
        // takes 2, and any other byte from 0x80 takes 1. The mask keeps only the payload bits.
        // Example: C3 A9 gives extra 1 and c 0x03, then (0x03 << 6) | 0x29 = 0xE9.
        int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : 1;
        c &= extra == 3 ? 0x07 : extra == 2 ? 0x0F : 0x1F;
        // Stops at the terminating zero, so a sequence cut short at the end of the string never
        // reads past it.
        while (extra-- && *s)
            c = (c << 6) | (*s++ & 0x3F);
        char b = '?';
        // Code points 0xA0 to 0xFF are the same byte in Windows-1252. Other code points are looked
        // up in the table, and anything still unmatched, 0x80 to 0x9F included, stays '?'.
        if (c >= 0xA0 && c <= 0xFF)
            b = char(c);
        else
            for (int i = 0; i < 32; ++i)
                if (high[i] && high[i] == c)
                    b = char(0x80 + i);
        out += b;
    }
}

// Returns the column converted to Windows-1252. A NULL column gives an empty string, because
// sqlite3_column_text returns null for it.
std::string text(sqlite3_stmt* st, int col)
{
    std::string s;
    if (const unsigned char* v = sqlite3_column_text(st, col))
        ansi(v, s);
    return s;
}

// "yyyy-MM-dd" as the English (United States) short date, M/d/yy.
void shortDate(const unsigned char* iso, std::string& out)
{
    char buf[16];
    // Parses the numbers at offsets 0, 5 and 8 of the ISO text. Month and day therefore lose their
    // leading zeros: "2024-03-07" gives 3/7/24.
    const int y = std::atoi(reinterpret_cast<const char*>(iso)), m = std::atoi(reinterpret_cast<const char*>(iso) + 5),
              d = std::atoi(reinterpret_cast<const char*>(iso) + 8);
    // y % 100 is printed with two digits, so 2005 prints as 05.
    std::snprintf(buf, sizeof buf, "%d/%d/%02d", m, d, y % 100);
    out += buf;
}

// Bare SQLite writing the text export: the same statement, the same bytes.
void bareText(BareSqlite& b, const QString& first, const QString& last, const QString& file)
{
    sqlite3_stmt* st = nullptr;
    // The statement is prepared once and stepped through every row. SQLITE_TRANSIENT makes SQLite
    // copy the bound date text.
    sqlite3_prepare_v2(b.handle(), SqlExport, -1, &st, nullptr);
    const QByteArray f = first.toUtf8(), l = last.toUtf8();
    sqlite3_bind_text(st, 1, f.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 2, l.constData(), -1, SQLITE_TRANSIENT);
    FILE* out = std::fopen(file.toLocal8Bit().constData(), "wb");
    // The header names the ten columns, each followed by a tab. Every line therefore ends with a
    // tab before CR LF, and the data rows below follow the same layout.
    std::string line = "TEMDAT\tEMPCOD\tEMPNOM\tPRJCOD\tPRJDES\tACTCOD\tACTDES\tTEMNBRHEU\tTEMFAC\tTEMNOT\t\r\n";
    char num[40];
    while (sqlite3_step(st) == SQLITE_ROW) {
        // Each column, NULL or not, is followed by a tab, so a NULL column leaves only the tab.
        for (int c = 0; c < 10; ++c) {
            if (sqlite3_column_type(st, c) != SQLITE_NULL) {
                switch (c) {
                // Column 0 becomes the short date and column 5 an integer. Column 7 gets up to 15
                // significant digits, so 7.5 prints as 7.5 and 8.0 as 8. Column 8 becomes Vrai or
                // Faux. Any other column is text whose tabs and line breaks turn into spaces, so a
                // value cannot split a field or a line.
                case 0: shortDate(sqlite3_column_text(st, c), line); break;
                case 5: line += std::to_string(sqlite3_column_int64(st, c)); break;
                case 7:
                    std::snprintf(num, sizeof num, "%.15g", sqlite3_column_double(st, c));
                    line += num;
                    break;
                case 8: line += sqlite3_column_int(st, c) ? "Vrai" : "Faux"; break;
                default: {
                    std::string t = text(st, c);
                    for (char& ch : t)
                        if (ch == '\t' || ch == '\n' || ch == '\r')
                            ch = ' ';
                    line += t;
                }
                }
            }
            line += '\t';
        }
        line += "\r\n";
        // The buffer is written out once it passes 64 KiB, which keeps memory bounded by one chunk
        // whatever the row count. The remainder is written after the loop.
        if (line.size() > 65536) {
            std::fwrite(line.data(), 1, line.size(), out);
            line.clear();
        }
    }
    std::fwrite(line.data(), 1, line.size(), out);
    std::fclose(out);
    sqlite3_finalize(st);
}

// Bare SQLite writing the dBase export: the same table and memo file, byte for byte.
void bareDbase(BareSqlite& b, const QString& first, const QString& last, const QString& file)
{
    // One field of the table: its name, its dBase type letter and its width in bytes within each
    // record.
    struct Col {
        const char* name;
        char type;
        int length;
    };
    // Fields sit one after another in this order from offset 1 of each record, since byte 0 is the
    // deletion flag.
    const Col cols[10] = { { "TEMDAT", 'D', 8 }, { "EMPCOD", 'C', 12 }, { "EMPNOM", 'C', 35 }, { "PRJCOD", 'C', 12 },
        { "PRJDES", 'C', 35 }, { "ACTCOD", 'N', 11 }, { "ACTDES", 'C', 35 }, { "TEMNBRHEU", 'N', 20 }, { "TEMFAC", 'L', 1 },
        { "TEMNOT", 'M', 10 } };
    // Starts at 1 for the deletion flag. With these widths a record is 1 + 8 + 12 + 35 + 12 + 35 +
    // 11 + 35 + 20 + 1 + 10 = 180 bytes.
    int recordLength = 1;
    for (const Col& c : cols)
        recordLength += c.length;
    // A 32-byte file header, then one 32-byte descriptor for each of the ten fields, then a
    // terminator byte: 32 + 320 + 1 = 353 bytes.
    const int headerLength = 32 + 32 * 10 + 1;
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(b.handle(), SqlExport, -1, &st, nullptr);
    const QByteArray f = first.toUtf8(), l = last.toUtf8();
    sqlite3_bind_text(st, 1, f.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 2, l.constData(), -1, SQLITE_TRANSIENT);
    // The memo file sits beside the table, with the last four characters of the name replaced, so
    // ours.dbf gets ours.dbt.
    const QByteArray memoName = (file.left(file.size() - 4) + QStringLiteral(".dbt")).toLocal8Bit();
    FILE* out = std::fopen(file.toLocal8Bit().constData(), "wb");
    FILE* memo = std::fopen(memoName.constData(), "wb");
    // Zeros reserve the header's space first. The real header needs the record count and the
    // widest decimal part, so it is written over the zeros after the last row.
    std::string header(size_t(headerLength), '\0');
    std::fwrite(header.data(), 1, header.size(), out);
    // Block 0 of the memo file holds its own header, so the first memo goes to block 1, and
    // nextBlock starts there.
    std::string block(512, '\0');
    std::fwrite(block.data(), 1, block.size(), memo);
    quint32 nextBlock = 1, records = 0;
    // The most digits seen after the point in any TEMNBRHEU value. It goes into that field's
    // descriptor at the end.
    int decimals = 0;
    std::string rec(size_t(recordLength), ' '), buf;
    char num[40];
    while (sqlite3_step(st) == SQLITE_ROW) {
        // Each record is reset to spaces, so NULL and short fields stay blank-padded.
        std::memset(rec.data(), ' ', rec.size());
        int at = 1;
        for (int c = 0; c < 10; ++c) {
            char* p = rec.data() + at;
            const bool null = sqlite3_column_type(st, c) == SQLITE_NULL;
            switch (cols[c].type) {
            // The date is stored as yyyymmdd by copying the year, month and day out of the ISO
            // text: "2024-03-07" becomes 20240307.
            case 'D':
                if (!null) {
                    const char* d = reinterpret_cast<const char*>(sqlite3_column_text(st, c));
                    std::memcpy(p, d, 4);
                    std::memcpy(p + 4, d + 5, 2);
                    std::memcpy(p + 6, d + 8, 2);
                }
                break;
            // Text is left-aligned and cut at the field width, and the rest of the field stays
            // spaces.
            case 'C':
                if (!null) {
                    buf = text(st, c);
                    for (char& ch : buf)
                        if (ch == '\t' || ch == '\n' || ch == '\r')
                            ch = ' ';
                    std::memcpy(p, buf.data(), std::min<size_t>(buf.size(), size_t(cols[c].length)));
                }
                break;
            // Numbers are right-aligned in their field. Example: 7.25 takes the last 4 bytes of
            // the 20-byte field and raises decimals to 4 - 1 - 1 = 2.
            case 'N':
                if (!null) {
                    int n;
                    if (c == 5) {
                        n = std::snprintf(num, sizeof num, "%lld", sqlite3_column_int64(st, c));
                    } else {
                        n = std::snprintf(num, sizeof num, "%.15g", sqlite3_column_double(st, c));
                        if (const char* point = std::strchr(num, '.'))
                            decimals = std::max(decimals, int(num + n - point - 1));
                    }
                    std::memcpy(p + cols[c].length - n, num, size_t(n));
                }
                break;
            // A logical field holds T or F, and ? when the value is NULL.
            case 'L': *p = null ? '?' : sqlite3_column_int(st, c) ? 'T' : 'F'; break;
            // A non-empty memo goes to the memo file with two 0x1A bytes after it, padded to whole
            // 512-byte blocks. The record holds the memo's first block number, right-aligned.
            // Example: 600 bytes plus the two end bytes need (602 + 511) / 512 = 2 blocks, so the
            // next memo starts two blocks later. An empty memo leaves the field blank.
            case 'M':
                if (!null) {
                    buf = text(st, c);
                    if (buf.empty())
                        break;
                    // Any 0x1A inside the text becomes '?', so only the closing pair carries that
                    // byte.
                    for (char& ch : buf)
                        if (ch == '\t' || ch == '\n' || ch == '\r')
                            ch = ' ';
                        else if (ch == 0x1A)
                            ch = '?';
                    buf += "\x1a\x1a";
                    const size_t blocks = (buf.size() + 511) / 512;
                    buf.resize(blocks * 512, '\0');
                    std::fwrite(buf.data(), 1, buf.size(), memo);
                    const int n = std::snprintf(num, sizeof num, "%u", nextBlock);
                    std::memcpy(p + cols[c].length - n, num, size_t(n));
                    nextBlock += quint32(blocks);
                }
                break;
            }
            at += cols[c].length;
        }
        // A space in the first byte marks the record as not deleted.
        rec[0] = ' ';
        std::fwrite(rec.data(), 1, rec.size(), out);
        ++records;
    }
    // A 0x1A after the last record ends the table data.
    std::fputc(0x1A, out);
    const QDate today = QDate::currentDate();
    // Fills in the header now that the totals are known: the type byte, then the update date as
    // years since 1900, month and day, then the record count, header length and record length,
    // copied in the host's byte order.
    header[0] = char(0x83);
    header[1] = char(today.year() - 1900);
    header[2] = char(today.month());
    header[3] = char(today.day());
    std::memcpy(header.data() + 4, &records, 4);
    const quint16 hl = quint16(headerLength), rl = quint16(recordLength);
    std::memcpy(header.data() + 8, &hl, 2);
    std::memcpy(header.data() + 10, &rl, 2);
    header[29] = 0x03;
    // Each descriptor gets the field's name, with the rest left zero, then its type at offset 11,
    // its width at 16 and its decimal count at 17. Only TEMNBRHEU, column 7, gets a nonzero
    // decimal count.
    for (int c = 0; c < 10; ++c) {
        char* d = header.data() + 32 + 32 * c;
        std::memcpy(d, cols[c].name, std::strlen(cols[c].name));
        d[11] = cols[c].type;
        d[16] = char(cols[c].length);
        d[17] = char(c == 7 ? decimals : 0);
    }
    // 0x0D ends the list of field descriptors.
    header[size_t(headerLength - 1)] = 0x0D;
    std::fseek(out, 0, SEEK_SET);
    std::fwrite(header.data(), 1, header.size(), out);
    std::fclose(out);
    // The memo header's first four bytes take the next free block number, which is known only
    // after every memo is written.
    std::fseek(memo, 0, SEEK_SET);
    std::fwrite(&nextBlock, 4, 1, memo);
    std::fseek(memo, 16, SEEK_SET);
    std::fputc(0x03, memo);
    std::fclose(memo);
    sqlite3_finalize(st);
}


// Copies only the SQLite file into the directory and removes any earlier copy first, because
// QFile::copy does not overwrite. A failed copy throws, and main reports it and returns 1.
void copyDatabase(const QString& from, const QString& to)
{
    QDir().mkpath(to);
    QFile::remove(QDir(to).filePath(qdb::SqliteBackend::fileName()));
    if (!QFile::copy(QDir(from).filePath(qdb::SqliteBackend::fileName()), QDir(to).filePath(qdb::SqliteBackend::fileName())))
        throw std::runtime_error("cannot copy the database");
}

} // namespace

int main(int argc, char** argv)
{
    // The offscreen platform lets the widgets run without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("qm_bench_exchange"));
    // Sets English (United States) as the default locale, the same short date form that shortDate
    // writes on the bare side.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Times the exports and the purge against bare SQLite."));
    parser.addHelpOption();
    const QCommandLineOption dirOpt(QStringLiteral("dir"), QStringLiteral("Database directory (generated when it holds none)."),
        QStringLiteral("path"), bench::defaultDatabaseDirectory());
    const QCommandLineOption outOpt(QStringLiteral("out"), QStringLiteral("Where the export files go (a temporary directory by default)."),
        QStringLiteral("path"));
    parser.addOptions({ dirOpt, outOpt });
    parser.process(app);
    const QString dir = QDir::cleanPath(parser.value(dirOpt));

    try {
        QTemporaryDir tmp;
        // The export files go into the temporary directory, which is removed on exit, unless --out
        // names a directory where they are kept.
        const QString outDir = parser.isSet(outOpt) ? parser.value(outOpt) : tmp.path();
        QDir().mkpath(outDir);
        // The engine configuration file lives in the temporary directory, so the alias set through
        // it lasts only for this run.
        bench::useMillionEntryDatabase(dir, tmp.filePath(QStringLiteral("engine.cfg")));
        qui::ScriptedDialogService dialogs;

        // The exports read the shared generated database (the alias points there); the purge works on a copy.
        BareSqlite b;
        // The bare side opens the same SQLite file that the alias points at.
        b.open(QDir(dir).filePath(qdb::SqliteBackend::fileName()));
        // first and last bound the whole table. tenth is the date of the entry at offset 100,000
        // in date order, so exporting up to it covers about a tenth of the rows, plus any other
        // entries on that date.
        const QString first = b.scalarText("SELECT min(TEMDAT) FROM Tem"), last = b.scalarText("SELECT max(TEMDAT) FROM Tem");
        const QString tenth = b.scalarText("SELECT TEMDAT FROM Tem ORDER BY TEMDAT LIMIT 1 OFFSET 100000");
        note(QStringLiteral("database %1: %2 entries from %3 to %4").arg(dir).arg(qint64(b.scalarDouble("SELECT count(*) FROM Tem"))).arg(first, last));

        // TFData opens the database through the alias, then its tables are opened in the order
        // TablesInOpenOrder lists them.
        auto* data = new TFData;
        data->Db->open();
        for (qdb::Table* t : data->TablesInOpenOrder())
            t->open();
        // Runs our export from first to the given date through the QExpTem query's Debut and Fin
        // parameters. The query is closed afterwards, so the next run prepares and opens it again.
        auto exportOurs = [&](bool dbase, const QString& to, const QString& file) {
            qdb::Query* q = data->QExpTem;
            q->paramByName(QStringLiteral("Debut")).setAsDate(QDate::fromString(first, Qt::ISODate));
            q->paramByName(QStringLiteral("Fin")).setAsDate(QDate::fromString(to, Qt::ISODate));
            q->prepare();
            q->open();
            dbase ? ExportDbase(file, *q) : ExportText(file, *q);
            q->close();
        };
        for (const bool dbase : { false, true }) {
            const char* name = dbase ? "export_dbase_1m" : "export_text_1m";
            const QString ext = dbase ? QStringLiteral(".dbf") : QStringLiteral(".txt");
            const QString ours = QDir(outDir).filePath(QStringLiteral("ours") + ext);
            const QString bare = QDir(outDir).filePath(QStringLiteral("bare") + ext);
            // Warm-up over a tenth of the rows, which also gives the peak memory of a smaller export.
            resetPeak();
            // The peak figure is the high-water mark after the run minus the one read right after
            // the reset, that is, how far the export raised it.
            const qint64 before = peakKb();
            exportOurs(dbase, tenth, ours);
            const qint64 peakTenth = peakKb() - before;
            b.select("SELECT count(*) FROM Tem"); // the same warm page cache for both sides
            resetPeak();
            const qint64 before2 = peakKb();
            const double oursMs = timeMs([&] { exportOurs(dbase, last, ours); });
            const qint64 peakAll = peakKb() - before2;
            // The bare export runs after ours over the same full range.
            const double bareMs = timeMs([&] { dbase ? bareDbase(b, first, last, bare) : bareText(b, first, last, bare); });
            figure(name, oursMs, bareMs);
            bench::out() << name << "_peak_kb rows_100k=" << peakTenth << " rows_1m=" << peakAll << "\n" << Qt::flush;
            // Compares the two files' digests, so the note shows whether both exports wrote
            // identical bytes.
            note(QStringLiteral("%1: %2 bytes, ours %3 bare %4 (%5)")
                     .arg(QLatin1String(name))
                     .arg(QFileInfo(ours).size())
                     .arg(QString::fromLatin1(digest(ours)), QString::fromLatin1(digest(bare)),
                         digest(ours) == digest(bare) ? QStringLiteral("the same bytes") : QStringLiteral("DIFFERENT BYTES")));
            // The dBase export also writes a .dbt memo file beside each .dbf, and those are
            // compared the same way.
            if (dbase)
                note(QStringLiteral("memo files: ours %1 bare %2").arg(QString::fromLatin1(digest(QDir(outDir).filePath(QStringLiteral("ours.dbt")))),
                    QString::fromLatin1(digest(QDir(outDir).filePath(QStringLiteral("bare.dbt"))))));
        }
        // Our connection to the shared database is closed here. The purge then works on copies, so
        // the shared database keeps every entry for the next run.
        delete data;
        b.close();

        // The purge of 100,000 entries, on a copy each: ours through the command, bare as one
        // DELETE in one transaction.
        const QString purgeDir = tmp.filePath(QStringLiteral("purge")), bareDir = tmp.filePath(QStringLiteral("bare"));
        copyDatabase(dir, purgeDir);
        copyDatabase(dir, bareDir);
        BareSqlite pb;
        pb.open(QDir(bareDir).filePath(qdb::SqliteBackend::fileName()));
        const QString from = QStringLiteral("2025-01-01");
        // to is the date of the 100,000th entry from 2025-01-01 on. The range therefore holds at
        // least 100,000 entries, and more when others share that date; inRange gives the exact
        // count.
        const QString to = pb.scalarText("SELECT TEMDAT FROM Tem WHERE TEMDAT >= '2025-01-01' ORDER BY TEMDAT LIMIT 1 OFFSET 99999");
        const qint64 inRange = qint64(pb.scalarDouble("SELECT count(*) FROM Tem WHERE TEMDAT >= ? AND TEMDAT <= ?", { from, to }));
        // Repointing the alias makes the new TFData open the purge copy instead of the shared
        // database.
        qdb::EngineConfig::instance().setAliasPath(QStringLiteral("QUILLMARK"), purgeDir);
        data = new TFData;
        data->Db->open();
        for (qdb::Table* t : data->TablesInOpenOrder())
            t->open();
        const double oursMs = timeMs([&] { PurgeTimesheets(QDate::fromString(from, Qt::ISODate), QDate::fromString(to, Qt::ISODate)); });
        // Read from TabTemTmp after the purge, and printed beside the bare copy's remaining count.
        const qint64 left = data->TabTemTmp->recordCount();
        delete data;
        // The DELETE runs in one immediate transaction: the write lock is taken at BEGIN and all
        // rows go in a single commit.
        const double bareMs = timeMs([&] {
            pb.exec("BEGIN IMMEDIATE");
            pb.exec("DELETE FROM Tem WHERE TEMDAT >= ? AND TEMDAT <= ?", { from, to });
            pb.exec("COMMIT");
        });
        figure("purge_100k", oursMs, bareMs);
        note(QStringLiteral("purge_100k: %1 entries from %2 to %3; %4 left (bare %5)")
                 .arg(inRange)
                 .arg(from, to)
                 .arg(left)
                 .arg(qint64(pb.scalarDouble("SELECT count(*) FROM Tem"))));
    } catch (const std::exception& e) {
        // An exception from setup, copying or any run ends the program with status 1.
        QTextStream(stderr) << "qm_bench_exchange: " << e.what() << "\n";
        return 1;
    }
    return 0;
}

/*
 * Keeps the list of export formats and drives a writer through begin, writePage and end,
 * discarding the output when any step throws. Each format carries a description, an extension and
 * a factory; the prepared-report entry has no factory. Lookups by ExportType use the enum value
 * minus one as the list position, so the list order must follow the enum starting at 1. A writer
 * counts as open only between a successful begin and end; after a failure, writePage and end throw
 * ExportError until begin is called again.
 */
#include "ExportWriter.h"

#include "CsvWriter.h"
#include "HtmlWriter.h"
#include "PdfWriter.h"
#include "RtfWriter.h"
#include "TextWriter.h"
#include "WmfWriter.h"
#include "XlsWriter.h"

namespace qrep {

namespace {
template <typename W> std::unique_ptr<ExportWriter> make() { return std::make_unique<W>(); }
} // namespace

ExportError::ExportError(const QString& message)
    : std::runtime_error(message.toStdString())
    , m_message(message)
{
}

const QList<ExportFormat>& exportFormats()
{
    static const QList<ExportFormat> formats{
        {ExportType::PreparedReport, QStringLiteral("QuickReport files"), QStringLiteral(".qrp"), nullptr},
        {ExportType::Text, QStringLiteral("Text files"), QStringLiteral(".txt"), &make<TextWriter>},
        {ExportType::Csv, QStringLiteral("CSV files"), QStringLiteral(".csv"), &make<CsvWriter>},
        {ExportType::Html, QStringLiteral("HTML files"), QStringLiteral(".html"), &make<HtmlWriter>},
        {ExportType::Xls, QStringLiteral("Excel files"), QStringLiteral(".xls"), &make<XlsWriter>},
        {ExportType::Rtf, QStringLiteral("RTF files"), QStringLiteral(".rtf"), &make<RtfWriter>},
        {ExportType::Wmf, QStringLiteral("WMF files"), QStringLiteral(".wmf"), &make<WmfWriter>},
        {ExportType::Pdf, QStringLiteral("PDF files"), QStringLiteral(".pdf"), &make<PdfWriter>},
    };
    return formats;
}

QString exportFilterString()
{
    QStringList filters;
    for (const ExportFormat& f : exportFormats())
        filters << f.filter();
    // Qt file dialogs take ";;" as the separator between filter entries.
    return filters.join(QStringLiteral(";;"));
}

const ExportFormat& exportFormat(ExportType type)
{
    return exportFormats().at(int(type) - 1);
}

ExportWriter::~ExportWriter() = default; // a writer still open has its file discarded by the
                                         // concrete writer's destructor (see abort())

void ExportWriter::begin(const QString& fileName, const QString& title)
{
    // Starting again while still open discards the unfinished output first.
    if (m_open)
        abort();
    m_fileName = fileName;
    m_title = title;
    m_pages = 0;
    // If doBegin throws, doAbort cleans up, and m_open stays false so later writePage and end
    // calls are refused.
    try {
        doBegin();
    } catch (...) {
        doAbort();
        throw;
    }
    m_open = true;
}

void ExportWriter::writePage(const PreparedPage& page)
{
    if (!m_open)
        fail(QStringLiteral("the export was not started or has already failed"));
    try {
        // m_pages counts only pages written without error, so the first page is numbered 1.
        doWritePage(page, m_pages + 1);
    } catch (...) {
        abort();
        throw;
    }
    ++m_pages;
}

void ExportWriter::end()
{
    if (!m_open)
        fail(QStringLiteral("the export was not started or has already failed"));
    try {
        doEnd();
    } catch (...) {
        abort();
        throw;
    }
    m_open = false;
}

void ExportWriter::abort()
{
    // doAbort runs only for an open writer, so a second abort or an abort after end just clears
    // the flag.
    if (m_open)
        doAbort();
    m_open = false;
}

void ExportWriter::fail(const QString& cause) const
{
    throw ExportError(QStringLiteral("Unable to write %1: %2").arg(m_fileName, cause));
}

std::unique_ptr<ExportWriter> createExportWriter(ExportType type)
{
    const int index = int(type) - 1;
    // Out-of-range types and the format without a factory give nullptr.
    if (index < 0 || index >= exportFormats().size() || !exportFormats().at(index).create)
        return nullptr;
    return exportFormats().at(index).create();
}

} // namespace qrep

#pragma once

// What the report tests share: a database with the data module over it, the dialog service,
// a wait window that can be watched, the report pages read back line by line, and SQL run
// directly on the database file through a connection of its own (the independent figures).

#include "Data.h"
#include "Database.h"
#include "DialogService.h"
#include "EngineConfig.h"
#include "PreparedPage.h"
#include "ReportJob.h"
#include "SelDat.h"
#include "Table.h"
#include "TestEnv.h"
#include "preview.h"
#include "ui_SelDat.h"

#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStandardPaths>
#include <QRandomGenerator>
#include <QTimer>
#include <QtTest>

#include <functional>

#include <map>
#include <memory>
#include <optional>

using Lines = QList<QStringList>;

namespace reporttest {

using Lines = QList<QStringList>;

// The texts of a page, line by line: items whose tops are at the same height, left to right.
inline Lines pageLines(const qrep::PreparedPage& page)
{
    std::map<int, std::map<double, QString>> rows;
    for (const qrep::PageItem& item : page.items)
        if (item.kind == qrep::PageItem::Kind::Text && !item.text.isEmpty())
            rows[qRound(item.rect.top() * 10)][item.rect.left()] = item.text;
    Lines lines;
    for (const auto& [y, row] : rows) {
        QStringList texts;
        for (const auto& [x, text] : row)
            texts << text;
        lines << texts;
    }
    return lines;
}

inline const QStringList ColumnCaptions = { QStringLiteral("Hours"), QStringLiteral("Project #"), QStringLiteral("Project description"),
    QStringLiteral("Employee #"), QStringLiteral("Name"), QStringLiteral("Activity #"), QStringLiteral("Activity description"),
    QStringLiteral("Chargeables"), QStringLiteral("Not chargeables"), QStringLiteral("Total"), QStringLiteral("Employee \\ Activity"),
    QStringLiteral("Timesheet description"), QStringLiteral("Employee#"), QStringLiteral("Project#"), QStringLiteral("Projet#"),
    QStringLiteral("Activity#"), QStringLiteral("Project \\ Activity") };

// The body of a report: every line but the title band, the column headers and the page footers.
inline Lines bodyLines(const QList<qrep::PreparedPage>& pages, QString* title = nullptr, QString* period = nullptr)
{
    Lines body;
    for (int p = 0; p < pages.size(); ++p) {
        Lines lines = pageLines(pages[p]);
        if (p == 0 && lines.size() >= 2) {
            if (title)
                *title = lines[0].join(QLatin1Char('|'));
            if (period)
                *period = lines[1].join(QLatin1Char('|'));
            lines.remove(0, 2);
        }
        for (const QStringList& l : lines) {
            if (std::all_of(l.begin(), l.end(), [](const QString& t) { return ColumnCaptions.contains(t); }))
                continue;
            if (l.last().startsWith(QLatin1String("Page: ")))
                continue;
            body << l;
        }
    }
    return body;
}

inline QString joined(const Lines& lines)
{
    QStringList out;
    for (const QStringList& l : lines)
        out << l.join(QLatin1Char('|'));
    return out.join(QLatin1Char('\n'));
}

inline QString tool(const char* name) { return QStandardPaths::findExecutable(QLatin1String(name)); }

// With QM_RENDER_DIR set, the first and the last page of a report go there as PNG, to be looked at.
inline void renderFirstAndLast(const QString& name, const QList<qrep::PreparedPage>& pages)
{
    const QString dir = qEnvironmentVariable("QM_RENDER_DIR");
    if (dir.isEmpty() || pages.isEmpty())
        return;
    const double pixelsPerMm = 4;
    for (int p : { 0, int(pages.size()) - 1 }) {
        QImage image(qRound(pages[p].sizeMm.width() * pixelsPerMm), qRound(pages[p].sizeMm.height() * pixelsPerMm), QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        qrep::paintPage(painter, pages[p], pixelsPerMm);
        painter.end();
        image.save(QStringLiteral("%1/%2-page%3.png").arg(dir, name).arg(p + 1));
    }
}


// The lines a summary must print, from independent rows [group code, group name, (inner code,
// inner name,) code, name, billable, not billable, total] in print order, the sums of each
// group (code first) and the grand sums. Flat reports (grouped false) print a row per line.
inline Lines expectedSummary(const QList<QStringList>& rows, const QList<QStringList>& byGroup, const QStringList& all, bool grouped,
    bool innerHeaders, const QString& footerCaption, const QString& totalCaption)
{
    Lines expected;
    QString group, inner;
    int index = -1;
    for (const QStringList& r : rows) {
        const QStringList figures = r.mid(r.size() - 3);
        if (!grouped) {
            expected << QStringList { r[0], r[1] } + figures;
            continue;
        }
        if (r[0] != group) {
            if (index >= 0)
                expected << QStringList { footerCaption } + byGroup[index].mid(1);
            ++index;
            group = r[0];
            inner.clear();
            expected << QStringList { r[0], r[1] };
        }
        if (innerHeaders && r[2] != inner) {
            // The inner header also comes again at the start of every group.
            inner = r[2];
            expected << QStringList { r[2], r[3] };
        }
        expected << QStringList { r[r.size() - 5], r[r.size() - 4] } + figures;
    }
    if (grouped && index >= 0)
        expected << QStringList { footerCaption } + byGroup[index].mid(1);
    expected << QStringList { totalCaption } + all;
    return expected;
}

// The lines a detail report must print, from independent rows [group code, group name, ISO date,
// code, name, activity, billable, not billable, note] in print order; totals(group, day) gives
// the three sums of a group and day (an empty day: of the whole group; both empty: of all).
inline Lines expectedDetail(const QList<QStringList>& rows, const std::function<QStringList(const QString&, const QString&)>& totals,
    const QString& groupWord, const QString& footerCaption)
{
    Lines expected;
    QString group, day;
    auto closeDay = [&] {
        const QStringList t = totals(group, day);
        expected << t.mid(0, 2) << QStringList { QStringLiteral("Total day :"), t[2] };
    };
    auto closeGroup = [&] {
        const QStringList t = totals(group, QString());
        expected << t.mid(0, 2) << QStringList { footerCaption, t[2] };
    };
    for (const QStringList& r : rows) {
        if ((r[0] != group || r[2] != day) && !day.isEmpty())
            closeDay();
        if (r[0] != group) {
            if (!group.isEmpty())
                closeGroup();
            group = r[0];
            day.clear();
            expected << QStringList { QStringLiteral("%1: (%2) %3").arg(groupWord, r[0], r[1]) };
        }
        if (r[2] != day) {
            day = r[2];
            expected << QStringList { QStringLiteral("Date: ") + QLocale().toString(QDate::fromString(day, Qt::ISODate), QLocale::ShortFormat) };
        }
        expected << QStringList { QStringLiteral("(%1) %2 \\ %3").arg(r[3], r[4], r[5]), r[6], r[7] };
        if (!r[8].trimmed().isEmpty())
            expected << QStringList { r[8] };
    }
    if (!group.isEmpty()) {
        closeDay();
        closeGroup();
    }
    const QStringList all = totals(QString(), QString());
    expected << all.mid(0, 2) << QStringList { QStringLiteral("Total :"), all[2] };
    return expected;
}

} // namespace reporttest


class ReportFixture {
public:
    using Lines = reporttest::Lines;
    struct Run {
        QList<qrep::PreparedPage> pages;
        bool previewed = false;
        int dialogResult = -1;
    };

    void create();
    void destroy()
    {
        if (!m_connection.isEmpty()) {
            QSqlDatabase::removeDatabase(m_connection);
            m_connection.clear();
        }
        m_data.reset();
        m_dialogs.reset();
        m_env.reset();
        m_waits.clear();
        m_errorLines.clear();
    }
    void exec(const QString& sql, const QVariantList& binds = {}) { FData->Db->execute(sql, binds); }
    void addEntry(int code, const QString& emp, const QDate& day, double hours, const QVariant& billable, const QString& prj,
        int act, const QString& note = QString());
    // Seven projects and five employees, among them codes that differ only in letter case and
    // codes with quotes; entries of every kind over the period and two days around it.
    void fillGeneratedData(const QDate& first, const QDate& last);
    QList<QStringList> sql(const QString& statement, const QVariantList& binds = {});
    QString inList(const QStringList& codes) const;
    // Runs `open` (which shows a selection dialog modally), ticks the given codes (all when
    // null), presses Ok and collects the pages of the preview once complete; `whileShown` runs
    // then, before the preview closes; `afterOk` once Ok has returned.
    Run runDialog(const std::function<void()>& open, const std::optional<QStringList>& ticked,
        const std::function<void(TFPreview*)>& whileShown = {}, const std::function<void(TFSelDat*)>& afterOk = {});

    std::unique_ptr<TestEnv> m_env;
    std::unique_ptr<TFData> m_data;
    std::unique_ptr<qui::ScriptedDialogService> m_dialogs;
    QString m_dir;
    QStringList m_errorLines;
    QList<QPointer<QWidget>> m_waits;
    QString m_connection;
};

inline void ReportFixture::create()
{
    m_env = std::make_unique<TestEnv>();
    m_dir = m_env->newDatabaseDir();
    qdb::EngineConfig::instance().ensureExists(TFData::EngineDefaults());
    qdb::EngineConfig::instance().setAliasPath(QStringLiteral("QUILLMARK"), m_dir);
    m_dialogs = std::make_unique<qui::ScriptedDialogService>();
    m_data = std::make_unique<TFData>();
    FData->ShowWait = [this](int) -> QWidget* {
        auto* w = new QWidget;
        w->setAttribute(Qt::WA_DeleteOnClose);
        w->setObjectName(QStringLiteral("FWait"));
        w->show();
        m_waits << w;
        return w;
    };
    FData->Db->open();
    for (qdb::Table* t : FData->TablesInOpenOrder())
        t->open();
}

inline void ReportFixture::addEntry(int code, const QString& emp, const QDate& day, double hours, const QVariant& billable,
    const QString& prj, int act, const QString& note)
{
    exec(QStringLiteral("INSERT INTO Tem (TEMCOD, TEMDAT, EMPCOD, TEMNBRHEU, ACTCOD, TEMFAC, TEMNOT, PRJCOD) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
        { code, day.toString(Qt::ISODate), emp, hours, act, billable, note.isNull() ? QVariant() : QVariant(note), prj });
}

inline QList<QStringList> ReportFixture::sql(const QString& statement, const QVariantList& binds)
{
    if (m_connection.isEmpty()) {
        m_connection = QStringLiteral("independent");
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
        db.setDatabaseName(m_dir + QStringLiteral("/tables.sqlite"));
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (!db.open())
            qFatal("cannot open the database file: %s", qPrintable(db.lastError().text()));
    }
    QSqlQuery q(QSqlDatabase::database(m_connection));
    q.prepare(statement);
    for (const QVariant& b : binds)
        q.addBindValue(b);
    if (!q.exec())
        qFatal("independent SQL failed: %s\n%s", qPrintable(q.lastError().text()), qPrintable(statement));
    QList<QStringList> rows;
    while (q.next()) {
        QStringList row;
        for (int i = 0; i < q.record().count(); ++i)
            row << q.value(i).toString();
        rows << row;
    }
    return rows;
}

inline QString ReportFixture::inList(const QStringList& codes) const
{
    QStringList quoted;
    for (QString c : codes)
        quoted << QLatin1Char('\'') + c.replace(QLatin1Char('\''), QLatin1String("''")) + QLatin1Char('\'');
    return quoted.join(QLatin1Char(','));
}

inline ReportFixture::Run ReportFixture::runDialog(const std::function<void()>& open, const std::optional<QStringList>& ticked,
    const std::function<void(TFPreview*)>& whileShown, const std::function<void(TFSelDat*)>& afterOk)
{
    Run run;
    m_dialogs->onDialog = [&](QDialog* dialog) -> int {
        if (dialog->objectName() == QLatin1String("FDBErreur")) {
            const auto* l1 = dialog->findChild<QLabel*>(QStringLiteral("Label1"));
            const auto* l2 = dialog->findChild<QLabel*>(QStringLiteral("Label2"));
            m_errorLines << (l1 ? l1->text() : QString()) + QStringLiteral(" | ") + (l2 ? l2->text() : QString());
            return QDialog::Accepted;
        }
        auto* sel = qobject_cast<TFSelDat*>(dialog);
        if (!sel)
            return QDialog::Accepted;
        Ui::TFSelDat* f = sel->form();
        if (ticked) {
            for (int i = 0; i < f->CheckListBox1->count(); ++i)
                f->CheckListBox1->item(i)->setCheckState(ticked->contains(f->ListBox1->item(i)->text()) ? Qt::Checked : Qt::Unchecked);
        }
        QTimer poll;
        poll.setInterval(5);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (!FPreview || !FPreview->job() || FPreview->job()->state() != qrep::ReportJob::State::Complete || FPreview->job()->isBusy())
                return;
            poll.stop();
            run.previewed = true;
            run.pages = FPreview->job()->pages();
            if (whileShown)
                whileShown(FPreview);
            FPreview->close();
        });
        poll.start();
        sel->BitBtn1Click();
        poll.stop();
        if (afterOk)
            afterOk(sel);
        return sel->result();
    };
    open();
    m_dialogs->onDialog = nullptr;
    return run;
}

// Projects whose codes differ only in letter case, codes with quotes, employees likewise;
// billable, non-billable, flagless and 0-hour entries over March 2024 and the days around it,
// enough rows for several pages in every report.
inline void ReportFixture::fillGeneratedData(const QDate& m_first, const QDate& m_last)
{
    qdb::WriteTransaction transaction(*FData->Db);
    const QStringList projects = { QStringLiteral("PA"), QStringLiteral("pa"), QStringLiteral("PB"), QStringLiteral("O'BRIEN"),
        QStringLiteral("X' OR '1'='1"), QStringLiteral("P6"), QStringLiteral("P7") };
    for (int i = 0; i < projects.size(); ++i)
        exec(QStringLiteral("INSERT INTO Prj VALUES (?, ?)"), { projects[i], QStringLiteral("Project %1 %2").arg(QChar(u'A' + i)).arg(projects[i]) });
    const QStringList employees = { QStringLiteral("E1"), QStringLiteral("e1"), QStringLiteral("b2"), QStringLiteral("C3"),
        QStringLiteral("D4") };
    for (int i = 0; i < employees.size(); ++i)
        exec(QStringLiteral("INSERT INTO Emp VALUES (?, ?)"), { employees[i], QStringLiteral("Frédérique Employé %1").arg(i) });
    for (int a = 1; a <= 8; ++a)
        exec(QStringLiteral("INSERT INTO Act VALUES (?, ?)"), { a, QStringLiteral("Activity %1").arg(a) });

    QRandomGenerator rng(20240301);
    const QStringList notes = { QString(), QString(), QStringLiteral("   \t "), QStringLiteral("Design review"),
        QStringLiteral("First line\nSecond line\nThird line"), QStringLiteral(" Padded note ") };
    int code = 1;
    for (QDate d = m_first.addDays(-2); d <= m_last.addDays(2); d = d.addDays(1)) {
        for (int n = 0; n < 9; ++n) {
            const QString prj = projects[rng.bounded(int(projects.size() - 1))]; // P7 never has entries
            const QString emp = employees[rng.bounded(int(employees.size()))];
            const int act = 1 + rng.bounded(8);
            const int kind = rng.bounded(10);
            const double hours = kind == 0 ? 0.0 : 0.25 * (1 + rng.bounded(32));
            const QVariant billable = kind == 1 ? QVariant() : QVariant(rng.bounded(2) == 1);
            addEntry(code++, emp, d, hours, billable, prj, act, notes[rng.bounded(int(notes.size()))]);
        }
    }
    transaction.commit();
}


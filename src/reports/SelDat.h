#pragma once

#include "HelpContexts.h"

#include <QDate>
#include <QDialog>
#include <QPointer>
#include <QStringList>
#include <functional>
#include <memory>

namespace Ui {
class TFSelDat;
}

// The period and project selection dialog FSelDat. Its tag says what Ok does: 1, 2, 5, 6 the
// project summaries, 8 the detail of worked hours by project (each built, then previewed), 4
// the export and 7 the purge of the timesheets of the period (the project list hidden).
//
// Decided here:
// - Codes reach the statements as SQL string literals with their quotes doubled, so any code
//   selects exactly itself.
// - A database error inside Ok puts the dialog back as it was before Ok (buttons enabled, wait
//   window closed, work table released) and is shown with the database error dialog; the user
//   can change the period or the selection and try again.
// - The wait window tells how many timesheets the detail build has read, and the build lets
//   events through every few hundredths of a second rather than after every row.
class TFSelDat : public QDialog {
    Q_OBJECT
public:
    static constexpr int HelpContext = HelpContexts::ReportSelection;
    using PeriodOperation = std::function<void(const QDate& first, const QDate& last)>;

    explicit TFSelDat(QWidget* parent = nullptr);
    ~TFSelDat() override;

    // Creates the dialog with its tag and dates and shows it modally; it is freed when closed.
    static void Open(int tag, const QDate& first, const QDate& last);

    // The timesheet export (tag 4) and purge (tag 7), run over the two dates once the dialog
    // has hidden itself; the program registers them at start-up.
    static void SetPeriodOperation(int tag, PeriodOperation operation);
    static bool HasPeriodOperation(int tag);

    int tag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }
    void setPeriod(const QDate& first, const QDate& last);
    Ui::TFSelDat* form() const { return ui.get(); }

    // "FULL", empty (nothing ticked) or the clause naming the smaller set of codes.
    QString BuildSelectionClause() const;
    // "From <first> to <last>", each date in the short date format.
    static QString PeriodCaption(const QDate& first, const QDate& last);

    void BitBtn1Click(); // Ok
    void BitBtn2Click(); // Cancel
    void BitBtn3Click(); // Select all
    void BitBtn4Click(); // Unselect all

protected:
    // What the employee dialog, the twin of this one, does differently.
    virtual bool showsList() const;
    virtual void fillLists();
    virtual void presetTicks() { BitBtn3Click(); }
    virtual QString clauseColumn() const { return QStringLiteral("Tem.PrjCod"); }
    virtual QString nothingSelected() const;
    virtual void runReport(const QString& clause);

    // The detail build into TabMemGen and its preview (tag 8 of both dialogs).
    struct DetailReport {
        QStringList firstPassSql;
        QString printIndexFields;
        QString exactField;
        std::function<void(const QString& periodCaption)> preview; // creates the form, previews, frees it
    };
    void runDetail(const QString& clause, const DetailReport& report);
    // Shows the message of an empty period and gives the dialog back.
    void emptyPeriod();
    // Hides the dialog and closes it before the preview (the preview keeps it modal).
    void leaveForPreview();
    void showWait();
    // The progress handler of a build: repaints the wait window and lets events through every
    // 40 ms, with the counts of each pass in its text when showCounts.
    std::function<void(int pass, int rows)> buildProgress(bool showCounts);
    void closeWait();
    void pump();
    void setButtonsEnabled(bool on);
    QDate firstDate() const;
    QDate lastDate() const;

    void showEvent(QShowEvent* event) override;

private:
    void FormShow();
    void runSummary(const QString& clause);
    void runPeriodOperation();

    std::unique_ptr<Ui::TFSelDat> ui;
    int m_tag = 0;
    QPointer<QWidget> m_wait;
};

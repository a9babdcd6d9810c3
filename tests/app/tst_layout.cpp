// Every window and dialog of the program opened on data with long but ordinary names, under the
// pinned locale and under one whose short dates name the month: each text must fit its control
// (measured with the control's font against its contents) and every control must lie inside its
// window. Each window is also rendered to a PNG, to be looked at.
#include "About.h"
#include "Act.h"
#include "Cal.h"
#include "Data.h"
#include "DialogService.h"
#include "Emp.h"
#include "EngineError.h"
#include "Fin.h"
#include "Main.h"
#include "Prj.h"
#include "ReferenceDialog.h"
#include "Res.h"
#include "SelDat.h"
#include "SelDatEmp.h"
#include "Splash.h"
#include "Sys.h"
#include "Tem.h"
#include "TestEnv.h"
#include "Wait.h"
#include "dberreur.h"
#include "rech.h"
#include "ui_rech.h"

#include <QAbstractScrollArea>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyleOptionButton>
#include <QTabBar>
#include <QTextDocument>
#include <QToolButton>
#include <QtTest>

namespace {

// Long but ordinary: 35 characters, accents included, the widest the schema stores, each one
// different by its number.
QString longName(const QString& start, int n)
{
    // The start is cut or padded with 'e' to 32 characters, then a space and the number in two
    // zero-padded digits follow. For example, n = 7 adds " 07", which makes 35 characters. A
    // number of 100 or more would add a third digit.
    return start.left(32).leftJustified(32, QLatin1Char('e')) + QStringLiteral(" %1").arg(n, 2, 10, QLatin1Char('0'));
}

QString plain(QString text)
{
    // Removes each '&' that is not followed by another '&', so mnemonic markers do not count
    // toward the width. "&Find" becomes "Find", and "A && B" becomes "A & B", because only the
    // second '&' of the pair is removed.
    text.remove(QRegularExpression(QStringLiteral("&(?!&)")));
    return text;
}

// Multi-line texts are as wide as their widest line. An empty text gives 0.
int widestLine(const QFontMetrics& fm, const QString& text)
{
    int w = 0;
    for (const QString& line : text.split(QLatin1Char('\n')))
        w = qMax(w, fm.horizontalAdvance(line));
    return w;
}

// A widget inside a scrolled viewport or a document window's frame is placed by its container.
bool scrolledOrFramed(const QWidget* w, const QWidget* window)
{
    // Walks from the widget's parent up to, but not including, the window. A parent that is the
    // viewport of its own scroll area, or a QMdiSubWindow, marks the widget as placed by that
    // container.
    for (const QWidget* p = w->parentWidget(); p && p != window; p = p->parentWidget()) {
        if (auto* area = qobject_cast<const QAbstractScrollArea*>(p->parentWidget()))
            if (area->viewport() == p)
                return true;
        if (qobject_cast<const QMdiSubWindow*>(p))
            return true;
    }
    return false;
}

QString describe(const QWidget* w)
{
    return QStringLiteral("%1 %2").arg(QString::fromLatin1(w->metaObject()->className()), w->objectName());
}

// Problems are collected as text instead of failing at the first one, so one run reports every
// window that does not fit.
class LayoutCheck {
public:
    QStringList problems;
    QString shots;

    void check(QWidget* window, const QString& name)
    {
        // Lets pending resizes and layout passes apply before anything is measured.
        QCoreApplication::processEvents();
        const QRect inside = window->rect();
        for (QWidget* w : window->findChildren<QWidget*>()) {
            // Child windows, widgets hidden relative to this window, and widgets placed by a
            // scroll area or document frame are skipped here. Documents are checked on their own
            // when shown maximized.
            if (w->isWindow() || !w->isVisibleTo(window) || scrolledOrFramed(w, window))
                continue;
            const QRect r(w->mapTo(window, QPoint(0, 0)), w->size());
            // A zero-sized widget is not checked for containment, but its text is still checked
            // below.
            if (!r.isEmpty() && !inside.contains(r))
                fail(name, w, QStringLiteral("lies outside its window (%1,%2 %3x%4 in %5x%6)")
                                  .arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height())
                                  .arg(inside.width()).arg(inside.height()));
            checkText(name, w);
        }
        // Every context menu is named for assistive technologies, and so is each of its items.
        for (QMenu* menu : window->findChildren<QMenu*>()) {
            // A menu whose action belongs to something, such as a menu bar, is named by its title
            // and is skipped.
            if (menu->menuAction() && !menu->menuAction()->associatedObjects().isEmpty())
                continue; // a menu of the menu bar, named by its title
            if (qobject_cast<QMdiSubWindow*>(menu->parentWidget()))
                continue; // the document frame's own system menu
            if (menu->accessibleName().isEmpty())
                problems << QStringLiteral("%1: popup menu %2 has no accessible name").arg(name, menu->objectName());
            for (QAction* a : menu->actions())
                if (!a->isSeparator() && a->text().isEmpty())
                    problems << QStringLiteral("%1: an item of popup menu %2 has no text").arg(name, menu->objectName());
        }
        // Screenshots are saved only when a directory was given. The file name is the check's name
        // plus ".png".
        if (!shots.isEmpty())
            window->grab().save(QDir(shots).filePath(name + QStringLiteral(".png")));
    }

private:
    void fail(const QString& window, const QWidget* w, const QString& what)
    {
        problems << QStringLiteral("%1: %2 %3").arg(window, describe(w), what);
    }
    void tooNarrow(const QString& window, const QWidget* w, const QString& text, int needed, int available)
    {
        // Only a strict excess fails. A text exactly as wide as its room passes.
        if (needed > available)
            fail(window, w, QStringLiteral("\"%1\" needs %2 px, has %3").arg(text).arg(needed).arg(available));
    }

    void checkText(const QString& window, QWidget* w)
    {
        // Measured with the widget's own font, which may differ from the window's font.
        const QFontMetrics fm = w->fontMetrics();
        if (auto* label = qobject_cast<QLabel*>(w)) {
            const QString text = label->text();
            // Labels showing a pixmap and empty labels are not measured.
            if (text.isEmpty() || (label->pixmap().isNull() == false))
                return;
            // The label's margin is taken off each of the four sides of its contents rectangle.
            const QRect c = label->contentsRect().adjusted(label->margin(), label->margin(), -label->margin(), -label->margin());
            // Rich text is laid out in a document with the label's font and no margin. Only
            // non-wrapping rich labels are checked, against the document's ideal width.
            if (Qt::mightBeRichText(text) && label->textFormat() != Qt::PlainText) {
                QTextDocument doc;
                doc.setDefaultFont(label->font());
                doc.setHtml(text);
                doc.setDocumentMargin(0);
                if (!label->wordWrap())
                    tooNarrow(window, w, doc.toPlainText(), qCeil(doc.idealWidth()), c.width());
                return;
            }
            if (label->wordWrap()) {
                // A wrapped plain label is laid out at its own width with nearly unlimited height.
                // The test fails only if the wrapped lines need more height than the label has.
                const QRect need = fm.boundingRect(QRect(0, 0, c.width(), 10000), Qt::TextWordWrap | label->alignment(), plain(text));
                if (need.height() > c.height())
                    fail(window, w, QStringLiteral("\"%1\" needs %2 px of height, has %3").arg(text).arg(need.height()).arg(c.height()));
                return;
            }
            tooNarrow(window, w, text, widestLine(fm, plain(text)), c.width());
            // One pixel of height slack is allowed for single-line labels.
            if (fm.height() > c.height() + 1)
                fail(window, w, QStringLiteral("\"%1\" is %2 px high, has %3").arg(text).arg(fm.height()).arg(c.height()));
            return;
        }
        if (auto* box = qobject_cast<QCheckBox*>(w)) {
            if (box->text().isEmpty())
                return;
            // The style is asked where the check box's text area lies. The text needs its advance
            // plus 2 px there.
            QStyleOptionButton opt;
            opt.initFrom(box);
            opt.text = box->text();
            const QRect c = box->style()->subElementRect(QStyle::SE_CheckBoxContents, &opt, box);
            tooNarrow(window, w, box->text(), fm.horizontalAdvance(plain(box->text())) + 2, c.width());
            return;
        }
        if (auto* radio = qobject_cast<QRadioButton*>(w)) {
            if (radio->text().isEmpty())
                return;
            QStyleOptionButton opt;
            opt.initFrom(radio);
            opt.text = radio->text();
            const QRect c = radio->style()->subElementRect(QStyle::SE_RadioButtonContents, &opt, radio);
            tooNarrow(window, w, radio->text(), fm.horizontalAdvance(plain(radio->text())) + 2, c.width());
            return;
        }
        if (auto* button = qobject_cast<QPushButton*>(w)) {
            if (button->text().isEmpty())
                return;
            // The style's button margin is taken from the available width. An icon adds its width
            // plus 4 px to the needed width.
            const int margin = button->style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, button);
            const int icon = button->icon().isNull() ? 0 : button->iconSize().width() + 4;
            tooNarrow(window, w, button->text(), fm.horizontalAdvance(plain(button->text())) + icon,
                button->contentsRect().width() - margin);
            return;
        }
        if (auto* tool = qobject_cast<QToolButton*>(w)) {
            const QString text = tool->text().trimmed();
            // Icon-only buttons, and buttons that follow the style and have an icon, show no text
            // to measure. Text-under-icon buttons add nothing for the icon.
            if (text.isEmpty() || tool->toolButtonStyle() == Qt::ToolButtonIconOnly || !tool->icon().isNull() && tool->toolButtonStyle() == Qt::ToolButtonFollowStyle)
                return;
            const int icon = tool->toolButtonStyle() == Qt::ToolButtonTextBesideIcon ? tool->iconSize().width() + 4 : 0;
            tooNarrow(window, w, text, fm.horizontalAdvance(plain(text)) + icon, tool->contentsRect().width() - 4);
            return;
        }
        if (auto* bar = qobject_cast<QTabBar*>(w)) {
            // Half of the style's horizontal tab spacing is added to each tab's text. Each tab
            // must also end inside the bar.
            const int space = bar->style()->pixelMetric(QStyle::PM_TabBarTabHSpace, nullptr, bar);
            for (int i = 0; i < bar->count(); ++i) {
                const QRect t = bar->tabRect(i);
                tooNarrow(window, w, bar->tabText(i), fm.horizontalAdvance(plain(bar->tabText(i))) + space / 2, t.width());
                if (t.right() >= bar->width())
                    fail(window, w, QStringLiteral("tab \"%1\" lies beyond the bar").arg(bar->tabText(i)));
            }
            return;
        }
        if (auto* edit = qobject_cast<QLineEdit*>(w)) {
            // The displayed text is measured, so a masked editor is checked by what it actually
            // shows.
            const QString text = edit->displayText();
            if (text.isEmpty())
                return;
            QStyleOptionFrame opt;
            opt.initFrom(edit);
            // The frame width is set only when the editor has a frame, so the contents rectangle
            // matches what the style draws.
            opt.lineWidth = edit->hasFrame() ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, edit) : 0;
            QRect c = edit->style()->subElementRect(QStyle::SE_LineEditContents, &opt, edit);
            const QMargins m = edit->textMargins();
            c = c.marginsRemoved(m);
            if (c.width() <= 0) // an editor the design hides (a date picker showing its button only)
                return;
            tooNarrow(window, w, text, fm.horizontalAdvance(text) + 4, c.width()); // the line edit's own 2 px a side
            return;
        }
        if (auto* combo = qobject_cast<QComboBox*>(w)) {
            // Editable combos behave like line edits and are skipped, as are empty ones. The edit
            // field's rectangle is computed as for a non-editable combo.
            if (combo->isEditable() || combo->currentText().isEmpty())
                return;
            QStyleOptionComboBox opt;
            opt.initFrom(combo);
            opt.editable = false;
            const QRect c = combo->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, combo);
            tooNarrow(window, w, combo->currentText(), fm.horizontalAdvance(combo->currentText()), c.width());
        }
    }
};

} // namespace

// Data-driven: each row builds its own environment, database, main window and windows, and tears
// them down at the end.
class TestLayout : public QObject {
    Q_OBJECT
private slots:
    void everyWindowFits_data();
    void everyWindowFits();

private:
    void createWindows();
    void fillDatabase();
    void inspectDialogs(LayoutCheck& check, const QString& prefix);

    std::unique_ptr<TestEnv> env;
    std::unique_ptr<qui::ScriptedDialogService> dialogs;
    std::unique_ptr<TFData> data;
    std::unique_ptr<TFMain> main;
};

// The empty locale makes the row use TestEnv's default.
void TestLayout::everyWindowFits_data()
{
    QTest::addColumn<QString>("locale");
    QTest::newRow("pinned") << QString();
    QTest::newRow("month names") << QStringLiteral("C"); // "28 Sep 2026"
}

void TestLayout::fillDatabase()
{
    // All entries cluster around this day, which is also the calendar's date, so the timesheet
    // window opens onto them.
    const QDate day(2026, 9, 28);
    FData->Db->execute(QStringLiteral("UPDATE Sys SET SYSPREJOUPER = 1"));
    // Codes such as "DUPRÉ0000001" are 5 + 7 = 12 characters, the same length the search's EmpCod
    // result field holds. The names come from longName, so each one is 35 characters.
    for (int i = 1; i <= 50; ++i)
        FData->Db->execute(QStringLiteral("INSERT INTO Emp VALUES (?, ?)"),
            { QStringLiteral("DUPRÉ%1").arg(i, 7, 10, QLatin1Char('0')), longName(QStringLiteral("Éléonore Françoise de Saint-Géry"), i) });
    // Project codes run from "RÉNOVATION01" to "RÉNOVATION12", also 12 characters.
    for (int i = 1; i <= 12; ++i)
        FData->Db->execute(QStringLiteral("INSERT INTO Prj VALUES (?, ?)"),
            { QStringLiteral("RÉNOVATION%1").arg(i, 2, 10, QLatin1Char('0')), longName(QStringLiteral("Rénovation de la médiathèque Sud"), i) });
    // Activity codes run from 100001 to 100012.
    for (int i = 1; i <= 12; ++i)
        FData->Db->execute(QStringLiteral("INSERT INTO Act VALUES (?, ?)"), { 100000 + i, longName(QStringLiteral("Réunion de coordination générale"), i) });
    // Only the first project gets linked activities, 100001 to 100006, so the activity choice in
    // the entry dialog has a linked list to show.
    for (int i = 1; i <= 6; ++i)
        FData->Db->execute(QStringLiteral("INSERT INTO PrjAct VALUES (?, ?)"), { QStringLiteral("RÉNOVATION01"), 100000 + i });
    // 3 employees × 7 days (d from -3 to 3) × 4 entries gives 84 entries, with codes 1 to 84. k
    // picks activity 100001 + k and project 1 + k, and TEMFAC alternates between 0 and 1. Every
    // entry carries the same long note.
    int code = 1;
    for (int e = 1; e <= 3; ++e)
        for (int d = -3; d <= 3; ++d)
            for (int k = 0; k < 4; ++k)
                FData->Db->execute(QStringLiteral("INSERT INTO Tem (TEMCOD, TEMDAT, EMPCOD, TEMNBRHEU, ACTCOD, TEMFAC, TEMNOT, PRJCOD)"
                                            " VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                    { code++, day.addDays(d).toString(Qt::ISODate), QStringLiteral("DUPRÉ%1").arg(e, 7, 10, QLatin1Char('0')),
                        12.75, 100000 + 1 + k, k % 2, QStringLiteral("Réunion préparatoire avec le maître d'ouvrage"),
                        QStringLiteral("RÉNOVATION%1").arg(1 + k, 2, 10, QLatin1Char('0')) });
}

// The long-lived windows, in start-up's order.
void TestLayout::createWindows()
{
    // The main window is created before the windows that register with it.
    main = std::make_unique<TFMain>();
    FAct = new TFAct;
    main->setChildWindow(TFMain::View::Activities, FAct);
    FPrj = new TFPrj;
    main->setChildWindow(TFMain::View::Projects, FPrj);
    // TFRech sets FRech in its own constructor. It is parented to the main window, so it goes when
    // the main window is reset.
    new TFRech(main.get());
    new TFCal(main.get());
    FCal->setDate(QDate(2026, 9, 28));
    FEmp = new TFEmp;
    main->setChildWindow(TFMain::View::Employees, FEmp);
    new TFTem;
    main->setChildWindow(TFMain::View::Timesheets, FTem);
    // The main window's hooks are wired by hand, as start-up would wire them.
    main->showCalendar = [] {
        FCal->show();
        FCal->raise();
    };
    main->editSystemParameters = [this] { TFSys::Run(main.get()); };
    main->calendarDate = [] { return FCal->date(); };
    main->selectedDayTab = [] { return FTem->selectedTab(); };
    // Commands are enabled only after every view and hook exists.
    main->updateCommands();
}

void TestLayout::everyWindowFits()
{
    QFETCH(QString, locale);
    // The "C" row's locale is handed to TestEnv, which is how a short date naming the month
    // reaches every window.
    env = locale.isEmpty() ? std::make_unique<TestEnv>() : std::make_unique<TestEnv>(QLocale(locale));
    dialogs = std::make_unique<qui::ScriptedDialogService>();
    // Engine defaults must exist before the alias is pointed at the environment's database
    // directory and TFData is created.
    qdb::EngineConfig::instance().ensureExists(TFData::EngineDefaults());
    qdb::EngineConfig::instance().setAliasPath(QStringLiteral("QUILLMARK"), env->newDatabaseDir());
    data = std::make_unique<TFData>();
    // Cleared first because each data row runs this again. Appending alone would double the day
    // names on the second row.
    DayNames.clear();
    for (const QString& day : Res::DayName)
        DayNames << day;
    // The database is opened and filled before the tables open, so the tables load the inserted
    // rows.
    data->Db->open();
    fillDatabase();
    for (qdb::Table* t : data->TablesInOpenOrder())
        t->open();
    createWindows();

    LayoutCheck check;
    const QString tag = locale.isEmpty() ? QStringLiteral("pinned") : QStringLiteral("months");
    // Each row has its own directory, so the two locales' screenshots do not overwrite each other.
    check.shots = QDir(QDir::tempPath()).filePath(QStringLiteral("quillmark-layout/") + tag);
    QDir().mkpath(check.shots);
    qInfo("screenshots in %s", qPrintable(check.shots));

    // A fixed size keeps every run's containment results comparable.
    main->resize(1024, 740);
    main->show();
    const struct {
        void (TFMain::*command)();
        const char* name;
    } views[] = { { &TFMain::EmployeesClick, "main-employees" }, { &TFMain::ProjectsClick, "main-projects" },
        { &TFMain::ActivitiesClick, "main-activities" }, { &TFMain::TimesheetsClick, "main-timesheets" } };
    // Each view command is run, and events go through so the view is laid out. A document
    // maximized in its frame is then checked as a window of its own, because the main window's
    // check skips widgets inside a QMdiSubWindow.
    for (const auto& v : views) {
        (main.get()->*v.command)();
        QCoreApplication::processEvents();
        check.check(main.get(), QLatin1String(v.name));
        for (QWidget* doc : { static_cast<QWidget*>(FEmp), static_cast<QWidget*>(FPrj), static_cast<QWidget*>(FAct), static_cast<QWidget*>(FTem) })
            if (doc->isVisible() && doc->parentWidget() && doc->parentWidget()->isMaximized())
                check.check(doc, QLatin1String(v.name) + QStringLiteral("-document"));
    }

    // The dialogs each window opens, looked at while they are up and cancelled.
    dialogs->onDialog = [&](QDialog* d) {
        // Unnamed dialogs are named by their class.
        const QString name = d->objectName().isEmpty() ? QString::fromLatin1(d->metaObject()->className()) : d->objectName();
        const auto* reference = qobject_cast<ReferenceDialog*>(d);
        const auto* selection = qobject_cast<TFSelDat*>(d);
        // The mode comes from a ReferenceDialog's Tag, a TFSelDat's tag(), or a "Tag" property
        // such as the one TFTemAm's setMode stores. With none of these it is -1 and no suffix is
        // added. For example, an entry dialog opened to add becomes "...-tag1".
        const int mode = reference ? reference->Tag
            : selection            ? selection->tag()
            : d->property("Tag").isValid() ? d->property("Tag").toInt() : -1;
        check.check(d, name + (mode >= 0 ? QStringLiteral("-tag%1").arg(mode) : QString()));
        if (name == QLatin1String("FDBErreur"))
            qInfo("error dialog: %s", qPrintable(d->findChild<QLabel*>(QStringLiteral("Label1"))->text()));
        // The project dialog is enlarged through its BitBtn3 and checked a second time in that
        // state.
        if (name.compare(QLatin1String("FPrjAm"), Qt::CaseInsensitive) == 0) { // the enlarged dialog with its activity list
            d->findChild<QPushButton*>(QStringLiteral("BitBtn3"))->click();
            check.check(d, name + QStringLiteral("-enlarged"));
        }
        // The error dialog's BitBtn2 shows its details, which are checked as a separate layout.
        if (name == QLatin1String("FDBErreur")) {
            d->findChild<QPushButton*>(QStringLiteral("BitBtn2"))->click();
            check.check(d, name + QStringLiteral("-details"));
        }
        d->reject(); // as Cancel would: the table leaves its insert or edit state
        // The dialog service receives Rejected as the dialog's result.
        return int(QDialog::Rejected);
    };
    // Each list window's two toolbar commands open their dialogs, which the hook above checks and
    // cancels.
    for (ReferenceListWindow* list : { static_cast<ReferenceListWindow*>(FEmp), static_cast<ReferenceListWindow*>(FPrj), static_cast<ReferenceListWindow*>(FAct) }) {
        list->ToolButton1Click();
        list->ToolButton2Click();
    }
    main->TimesheetsClick();
    FTem->ToolButton1Click();
    FTem->ToolButton2Click();
    main->SystemParametersClick();
    // Each tag opens the date selection in its own mode over one week. The hook sees every one of
    // them.
    for (int selectionTag : { 1, 2, 5, 6, 8, 4, 7 }) // the project reports, the export and the purge
        TFSelDat::Open(selectionTag, QDate(2026, 9, 27), QDate(2026, 10, 3));
    for (int selectionTag : { 1, 2, 3, 8 }) // the employee reports
        TFSelDatEmp::Open(selectionTag, QDate(2026, 9, 27), QDate(2026, 10, 3));
    // Raises the database error dialog for a key violation. The hook checks it plain and with
    // details.
    ShowDbError(qdb::EngineError(qdb::ErrorCode::KeyViolation, QStringLiteral("Key violation.")),
        QStringLiteral("Unable to add a timesheet."), QString());
    {
        // Kept in its own scope, so the About box is gone before the later checks.
        TFAbout about(main.get());
        about.show();
        check.check(&about, QStringLiteral("FAbout"));
    }

    FCal->show();
    check.check(FCal, QStringLiteral("FCal"));
    // The window is shown first, so placeBesideTheWork runs and the search can process events
    // while visible.
    FRech->show();
    FRech->form()->Memo1->setPlainText(QStringLiteral("réunion"));
    // The search runs synchronously and processes events along the way, so its results are listed
    // when it returns. In the month-naming row, the grid's dates are the case rech.cpp sizes its
    // date column for.
    FRech->BitBtn1Click();
    check.check(FRech, QStringLiteral("FRech"));
    FRech->hide();
    FCal->hide();

    for (int waitTag : { 0, 1, 2 }) {
        // ShowWait hands back a window the caller owns, so it is deleted here after its check.
        TFWait* wait = TFMain::ShowWait(waitTag);
        check.check(wait, QStringLiteral("FWait-tag%1").arg(waitTag));
        delete wait;
    }
    {
        // Splash and closing windows live on the stack and close at the end of the scope.
        TFSplash splash;
        splash.show();
        check.check(&splash, QStringLiteral("FSplash"));
        TFFin fin;
        fin.show();
        check.check(&fin, QStringLiteral("FFin"));
    }

    // The windows are deleted before the data module they read from. The dialog service and
    // environment go last.
    delete FTem;
    delete FEmp;
    delete FPrj;
    delete FAct;
    main.reset();
    data.reset();
    dialogs.reset();
    env.reset();
    // All problems from both passes are reported at once, one per line, after teardown.
    QVERIFY2(check.problems.isEmpty(), qPrintable(QLatin1Char('\n') + check.problems.join(QLatin1Char('\n'))));
}

// QTEST_MAIN provides the application object that the windows and event processing need.
QTEST_MAIN(TestLayout)
#include "tst_layout.moc"

/*
 * Runs the timesheet window: one employee's entries on one day, the seven day tabs of the period
 * and the day and period totals. Date changes from the picker, the week buttons, the tabs and the
 * calendar all go through goTo. goTo sets FData->DatJou, filters TabTem again, then brings the
 * tab, calendar and picker to the day and recomputes the totals. The totals come from
 * parameterised sum queries written into labels. The add, edit and delete commands work on
 * FData->TabTem through the TFTemAm dialog, and they cancel any edit left open. The form registers
 * itself in the global FTem and as FData's totals view, and unregisters in its destructor.
 */
#include "Tem.h"
#include "ui_Tem.h"

#include "Cal.h"
#include "DialogService.h"
#include "EngineError.h"
#include "Fit.h"
#include "Field.h"
#include "ImageLists.h"
#include "Period.h"
#include "Res.h"
#include "TemAm.h"
#include "TitlesColour.h"
#include "WindowHeader.h"
#include "dberreur.h"
#include "rech.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLocale>
#include <QMenu>
#include <QPainter>
#include <QStyleOptionButton>
#include <QTabBar>

// Set by the constructor; the destructor clears it only while it still points to that instance.
TFTem* FTem = nullptr;

namespace {

// The picture fetched with false becomes the Normal pixmap and the one fetched with true the
// Active pixmap.
QIcon toolIcon(int index)
{
    QIcon icon;
    icon.addPixmap(ImageLists::picture(index, false), QIcon::Normal);
    icon.addPixmap(ImageLists::picture(index, true), QIcon::Active);
    return icon;
}

} // namespace

TFTem::TFTem(QWidget* parent)
    : QWidget(parent)
    , ui(std::make_unique<Ui::TFTem>())
{
    ui->setupUi(this);
    FTem = this;
    setProperty("helpContext", HelpContext);
    setProperty("Tag", 0);
    setWindowTitle(QStringLiteral("TimeSheets"));

    qui::WindowHeader::setUp(ui->Panel1, ui->Image1, ui->Label1, ImageLists::applicationIcon());
    qui::WindowHeader::setUpButtons({ ui->ToolButton1, ui->ToolButton2, ui->ToolButton3, ui->ToolButton7, ui->SpeedButton1, ui->SpeedButton3 });
    // The totals read in the accent colour on the heading's ground.
    qui::WindowHeader::setUpBand(ui->Panel3);
    QFont totals(QStringLiteral("Arial"));
    totals.setPixelSize(11);
    totals.setBold(true);
    ui->Panel3->setFont(totals);
    setupToolBar();

    // The format is set before fitDatePicker measures the width it needs.
    ui->DateTimePicker1->setDisplayFormat(QLocale().dateFormat(QLocale::ShortFormat));
    fitDatePicker();
    ui->TabControl1->setExpanding(false);
    ui->TabControl1->setDrawBase(false);
    // Seven day names must fit beside the date row without scroll buttons.
    ui->TabControl1->setStyleSheet(QStringLiteral("QTabBar::tab { padding: 3px 7px; }"));

    // The day filter first, so that the entry list never reads an employee's whole history.
    FormCreate();

    ui->DBGrid1->setDataSource(FData->SouEmp);
    ui->DBGrid1->setColumns({ QString(), QStringLiteral("EMPNOM") });
    ui->DBGrid1->setReadOnly(true);
    ui->DBGrid1->setColumnWidth(0, 20);
    // Ordinary names show whole: the list is as wide as a long name, the icon column and the
    // scroll bar, and the name column takes what the scroll bar leaves, so no horizontal bar.
    const int nameWidth = qMax(109, qui::Fit::textWidth(ui->DBGrid1->fontMetrics(), 30) + 8);
    // Worked example: a 109-pixel name column and a 16-pixel scroll bar give 20 + 109 + 16 = 145,
    // the minimum width.
    m_listWidth = qMax(145, 20 + nameWidth + ui->DBGrid1->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, ui->DBGrid1));
    ui->DBGrid1->setColumnWidth(1, nameWidth);
    ui->DBGrid1->horizontalHeader()->setStretchLastSection(true);
    ui->DBGrid1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ui->DBGrid1->setShowGrid(false);
    ui->DBGrid1->horizontalHeader()->hide();
    ui->DBGrid1->verticalHeader()->hide();
    ui->DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    ui->DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    ui->DBGrid1->setFrameShape(QFrame::NoFrame);
    QPalette face = ui->DBGrid1->palette();
    // The list's ground takes the palette's button colour.
    face.setColor(QPalette::Base, face.color(QPalette::Button));
    ui->DBGrid1->setPalette(face);

    ui->DBCtrlGrid1->setDataSource(FData->SouTem);
    ui->DBCtrlGrid1->setPanelTextFields({ QStringLiteral("TEMDAT"), QStringLiteral("heures"), QStringLiteral("prjact") });
    ui->DBCtrlGrid1->setPaintPanel(
        [this](QPainter& p, const QRect& r, int row, bool selected) { paintPanel(p, r, row, selected); });
    ui->DBCtrlGrid1->setFrameShape(QFrame::NoFrame);
    // The filter catches Return and Enter; see eventFilter.
    ui->DBCtrlGrid1->installEventFilter(this);
    ui->DBMemo1->setDataSource(FData->SouTem);
    ui->DBMemo1->setDataField(QStringLiteral("TEMNOT"));
    ui->DBMemo1->setReadOnly(true);
    ui->DBMemo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    setupPopup();

    connect(ui->ToolButton1, &QToolButton::clicked, this, &TFTem::ToolButton1Click);
    connect(ui->ToolButton2, &QToolButton::clicked, this, &TFTem::ToolButton2Click);
    connect(ui->ToolButton3, &QToolButton::clicked, this, &TFTem::ToolButton3Click);
    connect(ui->ToolButton7, &QToolButton::clicked, this, &TFTem::ToolButton7Click);
    connect(ui->SpeedButton1, &QToolButton::clicked, this, &TFTem::SpeedButton1Click);
    connect(ui->SpeedButton3, &QToolButton::clicked, this, &TFTem::SpeedButton3Click);
    connect(ui->DateTimePicker1, &QDateEdit::dateChanged, this, &TFTem::DateTimePicker1Change);
    connect(ui->TabControl1, &QTabBar::currentChanged, this, &TFTem::TabControl1Change);
    connect(ui->DBCtrlGrid1, &qui::DBCtrlGrid::doubleClicked, this, &TFTem::ToolButton2Click);

    applyTitlesColour();
    FData->setTotalsView(this);
    // New system parameters can change the first day of the period, so the tabs are rebuilt and
    // the calendar date's tab is selected again.
    connect(FData, &TFData::systemParametersApplied, this, [this] {
        applyTitlesColour();
        buildTabs();
        selectTabOf(calendarDate());
    });
    ui->DBGrid1->setFocus();
}

TFTem::~TFTem()
{
    if (FData && FData->totalsView() == this)
        FData->setTotalsView(nullptr);
    if (FTem == this)
        FTem = nullptr;
}

void TFTem::setupToolBar()
{
    const struct {
        QToolButton* button;
        int image;
    } buttons[] = { { ui->ToolButton1, ImageLists::Add }, { ui->ToolButton2, ImageLists::Edit },
        { ui->ToolButton3, ImageLists::Delete }, { ui->ToolButton7, ImageLists::Find } };
    for (const auto& b : buttons) {
        b.button->setIcon(toolIcon(b.image));
        b.button->setIconSize(QSize(16, 16));
    }
}

void TFTem::setupPopup()
{
    m_popup = new QMenu(this);
    m_popup->setObjectName(QStringLiteral("PopupMenu2"));
    m_popup->setAccessibleName(windowTitle()); // a screen reader says whose menu opened
    auto add = [this](const QString& text, int image, const QKeySequence& key, void (TFTem::*slot)()) {
        // A negative image index, used by the report item, gives an item with no icon.
        QAction* a = m_popup->addAction(image >= 0 ? QIcon(ImageLists::picture(image, true)) : QIcon(), text);
        if (!key.isEmpty()) {
            // The keys act on the lists that carry the menu, even with the menu closed, and
            // nowhere else: Delete in the date box edits the date, not the entries.
            a->setShortcut(key);
            a->setShortcutContext(Qt::WidgetShortcut);
            ui->DBGrid1->addAction(a);
            ui->DBCtrlGrid1->addAction(a);
        }
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    add(QStringLiteral("Add a timesheet"), ImageLists::Add, QKeySequence(Qt::Key_Insert), &TFTem::ToolButton1Click);
    add(QStringLiteral("Edit a timesheet"), ImageLists::Edit, QKeySequence(Qt::Key_F2), &TFTem::ToolButton2Click);
    add(QStringLiteral("Delete a timesheet"), ImageLists::Delete, QKeySequence(Qt::Key_Delete), &TFTem::ToolButton3Click);
    m_popup->addSeparator();
    QAction* report = add(QStringLiteral("Detail of worked hours by employee"), -1, {}, &TFTem::Detailsofworkedhoursforthisemployee1Click);
    // Offered only when the program has the report to open.
    connect(m_popup, &QMenu::aboutToShow, this, [this, report] { report->setEnabled(bool(openEmployeeReport)); });
    for (QWidget* w : { static_cast<QWidget*>(ui->DBGrid1), static_cast<QWidget*>(ui->DBCtrlGrid1) }) {
        w->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(w, &QWidget::customContextMenuRequested, this,
            [this, w](const QPoint& pos) { m_popup->popup(w->mapToGlobal(pos)); });
    }
}

QTabBar* TFTem::TabControl1() const { return ui->TabControl1; }

void TFTem::FormCreate()
{
    // The picker gets today's date first, so that calendarDate() has a value to return when no
    // calendar window exists.
    setPickerDate(QDate::currentDate());
    buildTabs();
    const QDate d = calendarDate();
    selectTabOf(d);
    setPickerDate(d);
    // DatJou must hold the day before the filter is applied, because the filter lists that day's
    // entries.
    FData->DatJou = d;
    try {
        FData->TabTem->setFiltered(true);
    } catch (const qdb::EngineError&) {
        // The tables may not be open yet; the first day shown re-applies the filter.
    }
}

void TFTem::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    FormResize();
}

void TFTem::FormResize()
{
    // The design's alignments: header on top, totals at the bottom, employees on the left,
    // the entries with the note below them in the rest.
    const int w = width(), h = height();
    ui->Panel1->setGeometry(0, 0, w, HeaderHeight);
    ui->Panel3->setGeometry(0, h - 45, w, 45);
    // Worked example for a height of 600: middle = 600 − 89 − 45 = 466, gridHeight = 391, rows =
    // 391 / 41 = 9, and each panel is 391 / 9 = 43 high.
    const int middle = qMax(0, h - HeaderHeight - 45);
    ui->DBGrid1->setGeometry(0, HeaderHeight, m_listWidth, middle);
    ui->Panel2->setGeometry(m_listWidth, HeaderHeight, qMax(0, w - m_listWidth), middle);
    const int gridHeight = qMax(0, middle - 75);
    ui->DBCtrlGrid1->setGeometry(0, 0, ui->Panel2->width(), gridHeight);
    ui->PanMemo->setGeometry(0, gridHeight, ui->Panel2->width(), 75);
    ui->DBMemo1->setGeometry(2, 2, qMax(0, ui->PanMemo->width() - 4), 71);

    // At least one row, even when the grid is shorter than one panel.
    const int rows = qMax(1, gridHeight / PanelHeight);
    ui->DBCtrlGrid1->setRowCount(rows);
    ui->DBCtrlGrid1->setPanelHeight(qMax(1, gridHeight / rows));
    // The tab bar reaches to 5 pixels from the right edge of the heading.
    ui->TabControl1->setGeometry(ui->TabControl1->x(), ui->TabControl1->y(),
        qMax(0, ui->Panel1->width() - ui->TabControl1->x() - 5), ui->TabControl1->height());
}

void TFTem::fitDatePicker()
{
    // A short date format that writes the month's name ("28 Dec 2026") needs more than the
    // design's width: the picker grows and the next-week button and the tabs move along.
    qui::Fit::growRight(ui->DateTimePicker1, qui::Fit::dateEditWidth(ui->DateTimePicker1), { ui->SpeedButton3, ui->TabControl1 });
}

// True only when the Tag property holds 1; the constructor sets it to 0.
bool TFTem::isTimesheetViewActive() const { return property("Tag").toInt() == 1; }

// Falls back to the picker's date when no calendar window exists.
QDate TFTem::calendarDate() const { return FCal ? FCal->date() : ui->DateTimePicker1->date(); }

void TFTem::setCalendarDate(const QDate& date)
{
    if (FCal)
        FCal->setDate(date);
}

void TFTem::setPickerDate(const QDate& date)
{
    // Blocking the signal keeps a programmatic date change from calling DateTimePicker1Change and
    // so goTo again.
    const QSignalBlocker block(ui->DateTimePicker1);
    ui->DateTimePicker1->setDate(date);
}

// With no tab selected, currentIndex is -1; this is read as tab 0.
int TFTem::selectedTab() const { return qMax(0, ui->TabControl1->currentIndex()); }

void TFTem::buildTabs()
{
    // The first day comes from the system parameters only when that table is open and has a row;
    // otherwise 0 is passed.
    const int first = FData->TabSys->active() && !FData->TabSys->isEmpty() ? FData->TabSysSYSPREJOUPER->asInteger() : 0;
    // With signals blocked, removing and adding tabs does not fire TabControl1Change and move the
    // date.
    const QSignalBlocker block(ui->TabControl1);
    while (ui->TabControl1->count())
        ui->TabControl1->removeTab(0);
    for (const QString& caption : Period::tabCaptions(first))
        ui->TabControl1->addTab(caption);
}

void TFTem::selectTabOf(const QDate& date)
{
    // Tabs are matched by caption. If no caption equals the day name, the selection and m_tabIndex
    // stay as they were.
    const QString name = DayNames.value(Period::weekday(date));
    for (int i = 0; i < ui->TabControl1->count(); ++i) {
        if (ui->TabControl1->tabText(i) == name) {
            const QSignalBlocker block(ui->TabControl1);
            ui->TabControl1->setCurrentIndex(i);
            // TabControl1Change uses this index to work out how many days a tab click moves.
            m_tabIndex = i;
            return;
        }
    }
}

bool TFTem::goTo(const QDate& date)
{
    // The previous day is kept so the listing can return to it if the new filter is refused.
    const QDate shown = FData->DatJou;
    FData->DatJou = date;
    try {
        FData->TabTem->setFiltered(true);
    } catch (const qdb::EngineError& e) {
        // Never list one day's entries under another day's date: stay on the day still listed.
        FData->DatJou = shown;
        try {
            // Restores the previous day's listing; a second failure is ignored, and the first
            // error is the one reported.
            FData->TabTem->setFiltered(true);
        } catch (const qdb::EngineError&) {
        }
        if (shown.isValid()) {
            setCalendarDate(shown);
            setPickerDate(shown);
            selectTabOf(shown);
        }
        ShowDbError(e, QStringLiteral("Unable to show the timesheets of this day."), QString());
        return false;
    }
    // The calendar and picker are set before refreshTotals, which reads the date through
    // calendarDate().
    selectTabOf(date);
    setCalendarDate(date);
    setPickerDate(date);
    refreshTotals();
    return true;
}

void TFTem::showCalendarDate() { goTo(calendarDate()); }

void TFTem::DateTimePicker1Change() { goTo(ui->DateTimePicker1->date()); }

void TFTem::SpeedButton1Click() { goTo(ui->DateTimePicker1->date().addDays(-7)); }

// A step of seven days keeps the same weekday, so the selected tab does not change.
void TFTem::SpeedButton3Click() { goTo(ui->DateTimePicker1->date().addDays(7)); }

void TFTem::TabControl1Change(int index)
{
    if (index < 0)
        return;
    const int old = m_tabIndex;
    // Moves by the distance between tabs: from tab 1 to tab 4 the date moves three days later, and
    // from tab 4 to tab 0 four days earlier.
    goTo(calendarDate().addDays(index - old));
}

void TFTem::refreshTotals()
{
    const QDate d = calendarDate();
    // Each call fills one label and then recomputes the total from both, so the billable and the
    // other call are both needed.
    UpdateDayHours(true, d);
    UpdateDayHours(false, d);
    UpdatePeriodHours(true, d);
    UpdatePeriodHours(false, d);
}

namespace {

QString sumText(qdb::Query& query, qdb::Field* sum)
{
    query.prepare();
    query.open();
    // An empty result or a null sum gives an empty string, which the callers turn into "0".
    const QString text = sum && !query.isEmpty() && !sum->isNull() ? qdb::formatGeneral(sum->asFloat()) : QString();
    query.close();
    return text;
}

// Parsed with the current locale; text that does not parse reads as 0.
double readNumber(const QLabel* label) { return QLocale().toDouble(label->text()); }

} // namespace

QLabel* TFTem::label(const char* name) const { return findChild<QLabel*>(QString::fromLatin1(name)); }

void TFTem::UpdateDayHours(bool billable, const QDate& date)
{
    qdb::Query& q = *FData->QNbrHeuJou;
    // The query is closed before its parameters change, and sumText opens it again.
    q.close();
    q.paramByName(QStringLiteral("Dat")).setAsDate(date);
    q.paramByName(QStringLiteral("Emp")).setAsString(FData->TabEmpEMPCOD->asString());
    q.paramByName(QStringLiteral("Fac")).setAsBoolean(billable);
    const QString text = sumText(q, FData->QNbrHeuJouSUMOFTemNbrHeu);
    (billable ? ui->Label5 : ui->Label7)->setText(text);
    // The other label may still be empty from an earlier query, so both are set to "0" before they
    // are added up.
    if (ui->Label5->text().isEmpty())
        ui->Label5->setText(QStringLiteral("0"));
    if (ui->Label7->text().isEmpty())
        ui->Label7->setText(QStringLiteral("0"));
    ui->Label8->setText(qdb::formatGeneral(readNumber(ui->Label7) + readNumber(ui->Label5)));
}

void TFTem::UpdatePeriodHours(bool billable, const QDate& date)
{
    const int t = selectedTab();
    qdb::Query& q = *FData->QNbrHeuSem;
    q.close();
    // The period's bounds come from Period, using the date and the selected tab.
    q.paramByName(QStringLiteral("Debut")).setAsDate(Period::start(date, t));
    q.paramByName(QStringLiteral("Fin")).setAsDate(Period::end(date, t));
    q.paramByName(QStringLiteral("Emp")).setAsString(FData->TabEmpEMPCOD->asString());
    q.paramByName(QStringLiteral("Fac")).setAsBoolean(billable);
    const QString text = sumText(q, FData->QNbrHeuSemSUMOFTemNbrHeu);
    (billable ? ui->Label4 : ui->Label6)->setText(text);
    if (ui->Label6->text().isEmpty())
        ui->Label6->setText(QStringLiteral("0"));
    if (ui->Label4->text().isEmpty())
        ui->Label4->setText(QStringLiteral("0"));
    ui->Label9->setText(qdb::formatGeneral(readNumber(ui->Label4) + readNumber(ui->Label6)));
}

void TFTem::applyTitlesColour()
{
    const QColor c = accentColour();
    qui::WindowHeader::paint(ui->Label1, c);
    for (QLabel* l : ui->Panel3->findChildren<QLabel*>())
        qui::WindowHeader::paint(l, c);
}

void TFTem::paintPanel(QPainter& p, const QRect& r, int, bool selected)
{
    // With no entries, the check box is not drawn, and only the texts are painted.
    const bool hasEntries = !FData->TabTem->isEmpty();
    const QPalette pal = palette();
    const QColor text = selected ? pal.color(QPalette::HighlightedText) : pal.color(QPalette::WindowText);
    p.setPen(text);
    p.setFont(font());
    // A short date that names the month needs more than the design's 73 pixels: the hours and
    // the check box move along.
    const int shift = qMax(0, p.fontMetrics().horizontalAdvance(qui::Fit::widestShortDate()) + 2 - 73);
    p.drawText(QRect(r.x() + 8, r.y() + 4, 73 + shift, 17), Qt::AlignLeft | Qt::AlignVCenter, FData->TabTemTEMDAT->displayText());
    p.drawText(QRect(r.x() + 88 + shift, r.y() + 4, 129, 17), Qt::AlignRight | Qt::AlignVCenter, FData->TabTemheures->displayText());
    // The project and activity line is at least 441 pixels wide.
    p.drawText(QRect(r.x() + 8, r.y() + 22, qMax(441, r.width() - 16), 17), Qt::AlignLeft | Qt::AlignVCenter,
        FData->TabTemprjact->displayText());
    if (hasEntries) {
        QStyleOptionButton box;
        box.rect = QRect(r.x() + 248 + shift, r.y() + 4, 97, 17);
        box.text = QStringLiteral("Chargeable");
        box.palette = pal;
        box.palette.setColor(QPalette::ButtonText, text);
        box.palette.setColor(QPalette::WindowText, text);
        box.state = QStyle::State_Enabled | QStyle::State_ReadOnly;
        // A null TEMFAC is shown in the partial (no change) state instead of checked or unchecked.
        if (FData->TabTemTEMFAC->isNull())
            box.state |= QStyle::State_NoChange;
        else
            box.state |= FData->TabTemTEMFAC->asBoolean() ? QStyle::State_On : QStyle::State_Off;
        style()->drawControl(QStyle::CE_CheckBox, &box, &p, this);
    }
}

bool TFTem::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ui->DBCtrlGrid1 && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // The key press is consumed, so the grid itself never receives it.
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) { // DBCtrlGrid1KeyDown
            ToolButton2Click();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TFTem::ToolButton1Click()
{
    try {
        qdb::Table& tem = *FData->TabTem;
        // The record is appended before the dialog opens. It gets the current employee, the
        // calendar date, the current project, and the first linked activity, or the first of all
        // activities when the project has no links.
        tem.append();
        auto* dialog = new TFTemAm(this);
        FData->TabTemEMPCOD->setAsString(FData->TabEmpEMPCOD->asString());
        FData->TabTemTEMDAT->setAsDate(calendarDate());
        FData->TabTemPRJCOD->setValue(FData->TabPrjPRJCOD->value());
        if (FData->TabPrjAct->isEmpty()) {
            FData->TabAct->first();
            FData->TabTemACTCOD->setValue(FData->TabActACTCOD->value());
            dialog->checkAllActivities();
        } else {
            FData->TabPrjAct->first();
            FData->TabTemACTCOD->setValue(FData->TabPrjActACTCOD->value());
            dialog->checkLinkedActivities();
        }
        // Mode 1 is adding; ToolButton2Click uses 0 for editing.
        dialog->setMode(1);
        qui::DialogService::instance().exec(dialog);
        delete dialog;
        // However the dialog was left, no entry stays half-made.
        if (tem.isEditing())
            tem.cancel();
    } catch (const qdb::EngineError& e) {
        // Cancelling here leaves no half-made record after the error.
        if (FData->TabTem->isEditing())
            FData->TabTem->cancel();
        ShowDbError(e, QStringLiteral("Unable to add a timesheet."), QString());
    }
}

void TFTem::ToolButton2Click()
{
    // An empty list has no current entry to edit.
    if (FData->TabTem->isEmpty())
        return;
    try {
        FData->TabTem->edit();
    } catch (const qdb::EngineError& e) {
        ShowDbError(e, QStringLiteral("Unable to edit this timesheet."), QString());
        return;
    }
    auto* dialog = new TFTemAm(this);
    dialog->setMode(0);
    qui::DialogService::instance().exec(dialog);
    delete dialog;
    // Closing the dialog without posting leaves the record in edit mode, so it is cancelled.
    if (FData->TabTem->isEditing())
        FData->TabTem->cancel();
}

void TFTem::ToolButton3Click()
{
    if (FData->TabTem->isEmpty())
        return;
    const qui::Answer answer = qui::DialogService::instance().message(this, QStringLiteral("Confirmation please"),
        QStringLiteral("Do you really want to delete this timesheet?"), qui::Icon::Question, qui::Buttons::YesNo);
    // Only a No answer stops the deletion; any other answer goes on to remove the entry.
    if (answer == qui::Answer::No)
        return;
    try {
        FData->TabTem->remove();
    } catch (const qdb::EngineError& e) {
        ShowDbError(e, QStringLiteral("Unable to delete this timesheet."), QString());
        return;
    }
    // The totals are refreshed only after a successful delete.
    refreshTotals();
}

void TFTem::ToolButton7Click()
{
    // Nothing happens when the search window does not exist.
    if (FRech) {
        FRech->show();
        FRech->raise();
    }
}

void TFTem::Detailsofworkedhoursforthisemployee1Click()
{
    const QDate d = calendarDate();
    const int t = selectedTab();
    // The report covers the period of the calendar date and the selected tab, the same bounds used
    // for the period totals.
    if (openEmployeeReport)
        openEmployeeReport(Period::start(d, t), Period::end(d, t));
}

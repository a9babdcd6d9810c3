#include "Cal.h"
#include "ui_Cal.h"

#include "Fit.h"
#include "Tem.h"

#include <QCalendarWidget>
#include <algorithm>
#include <QShowEvent>
#include <QVBoxLayout>

TFCal* FCal = nullptr;

TFCal::TFCal(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint
              | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
    , ui(std::make_unique<Ui::TFCal>())
{
    ui->setupUi(this);
    FCal = this;
    setProperty("helpContext", HelpContext);
    auto* fill = new QVBoxLayout(this);
    fill->setContentsMargins(0, 0, 0, 0);
    fill->addWidget(ui->MonthCalendar1);
    // The design's size, grown until the month shows whole and the window manager has room for
    // the caption; the calendar fills the window.
    const QSize month = ui->MonthCalendar1->sizeHint();
    resize(std::max({ 201, month.width(), qui::Fit::captionWidth(this) }), qMax(189, month.height()));
    // Every user change of the day counts, mouse or keyboard, so that the timesheet window never
    // shows another day than the calendar.
    connect(ui->MonthCalendar1, &QCalendarWidget::selectionChanged, this, &TFCal::MonthCalendar1Click);
    FormCreate();
}

TFCal::~TFCal()
{
    if (FCal == this)
        FCal = nullptr;
}

void TFCal::FormCreate() { setDate(QDate::currentDate()); }

void TFCal::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (event->spontaneous() || m_placed)
        return;
    // First shown at the right of the main window, under the timesheet window's heading: the
    // toolbar, the date and the lists stay in view. Later the user's place holds.
    m_placed = true;
    qui::Fit::placeAtRight(this, TFTem::HeaderHeight + 4);
}

QDate TFCal::date() const { return ui->MonthCalendar1->selectedDate(); }

void TFCal::setDate(const QDate& date)
{
    const QSignalBlocker block(ui->MonthCalendar1);
    ui->MonthCalendar1->setSelectedDate(date);
}

QCalendarWidget* TFCal::MonthCalendar1() const { return ui->MonthCalendar1; }

void TFCal::MonthCalendar1Click()
{
    if (FTem)
        FTem->showCalendarDate();
}

/*
 * Dialog that reports an engine error. It shows a context line, a plain sentence for the first
 * error code, and a technical listing of every error entry that the Details button reveals by
 * making the window taller. On each show it starts collapsed and centred, and a 400 ms timer
 * blinks its heading until the dialog closes. ShowDbError creates it, fills it, runs it through
 * the dialog service and deletes it.
 */
#include "dberreur.h"
#include "WindowFrame.h"
#include "ui_dberreur.h"

#include "DialogService.h"
#include "EngineError.h"
#include "ImageLists.h"
#include "TitlesColour.h"
#include "WindowHeader.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QStyle>

// CustomizeWindowHint combined with only WindowTitleHint gives a title bar without close, minimise
// or maximise buttons.
TFDBErreur::TFDBErreur(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , Timer1(new QTimer(this))
    , ui(std::make_unique<Ui::TFDBErreur>())
{
    ui->setupUi(this);
    setWindowTitle(QStringLiteral("Quillmark 3.53"));
    // Only the width is pinned: the Details button changes the height of the shown window,
    // which some window systems refuse while height constraints are set.
    setFixedWidth(545);
    qui::setDialogFrame(this, false);
    setClientHeight(ShortHeight);

    qui::WindowHeader::setUp(ui->Panel1, ui->Image2, ui->Label3, ImageLists::applicationIcon());
    ui->Image1->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(33, 33));
    ui->BitBtn1->setIcon(style()->standardIcon(QStyle::SP_DialogOkButton));
    ui->BitBtn2->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));

    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(400);
    connect(Timer1, &QTimer::timeout, this, &TFDBErreur::Timer1Timer);
    connect(ui->BitBtn1, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui->BitBtn2, &QPushButton::clicked, this, &TFDBErreur::BitBtn2Click);
}

TFDBErreur::~TFDBErreur() = default;

// Returns a sentence for five known codes. Any other code gives an empty string, so fill shows the
// caller's second text instead.
QString TFDBErreur::explanation(quint16 code)
{
    namespace E = qdb::ErrorCode;
    switch (code) {
    case E::KeyViolation: return QStringLiteral("A record with this key already exists.");
    case E::RequiredMissing: return QStringLiteral("A value is required for a field.");
    case E::MasterMissing: return QStringLiteral("Unable to find the master record.");
    case E::DetailsExist: return QStringLiteral("This record is used by the system and cannot be deleted.");
    case E::RecordLocked: return QStringLiteral("This record is locked by another user.");
    default: return {};
    }
}

// One count line followed by nine lines per entry, blank separators included: an error with two
// entries lists 1 + 18 = 19 lines.
QStringList TFDBErreur::listing(const qdb::EngineError& error)
{
    QStringList lines;
    lines << QStringLiteral("Error count : %1").arg(error.entries().size());
    for (const qdb::ErrorEntry& entry : error.entries()) {
        lines << QStringLiteral("Message : ") + entry.message
              << QStringLiteral("Category : %1").arg(entry.category())
              << QStringLiteral("Exception in EDBEngineError") << QString()
              << QStringLiteral("Error code : %1").arg(entry.code)
              << QStringLiteral("Sub-code : %1").arg(entry.subCode())
              << QStringLiteral("Native error : %1").arg(entry.nativeError)
              << QStringLiteral("Error message : ") + error.message() << QString();
    }
    return lines;
}

void TFDBErreur::fill(const qdb::EngineError& error, const QString& context, const QString& second)
{
    ui->Label1->setText(context);
    // Only the first entry's code is explained. An error with no entries always falls back to
    // second.
    const QString known = error.entries().isEmpty() ? QString() : explanation(error.entries().first().code);
    ui->Label2->setText(known.isEmpty() ? second : known);
    ui->Memo1->clear();
    ui->Memo1->setPlainText(listing(error).join(QLatin1Char('\n')));
}

void TFDBErreur::setClientHeight(int height)
{
    resize(545, height);
    // The listing shows only at the tall height: at the short one not even its edge.
    ui->Memo1->setVisible(height >= LongHeight);
}

// Spontaneous shows, such as the window system restoring the window, keep the current state; only
// a show requested by the program resets it.
void TFDBErreur::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        FormShow();
}

// Every show starts collapsed with the Details state cleared, is centred on the dialog's screen
// or, when it has none, on the primary screen, and restarts the blinking.
void TFDBErreur::FormShow()
{
    Tag = 0;
    setClientHeight(ShortHeight);
    qui::WindowHeader::paint(ui->Label3, accentColour());
    ui->Label3->setVisible(true);
    if (QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    Timer1->start();
}

// Toggles the heading text every 400 ms, and repaints its panel so the change is drawn at once.
void TFDBErreur::Timer1Timer()
{
    ui->Label3->setVisible(!ui->Label3->isVisible());
    ui->Panel1->update();
}

// Tag records whether the listing is open. FormShow and FormClose reset it to 0 so that it matches
// the short height.
void TFDBErreur::BitBtn2Click()
{
    if (Tag == 0) {
        Tag = 1;
        setClientHeight(LongHeight);
    } else {
        Tag = 0;
        setClientHeight(ShortHeight);
    }
}

void TFDBErreur::FormClose()
{
    Tag = 0;
    Timer1->stop();
}

// Accept and reject both end here, so the timer stops whichever way the dialog ends.
void TFDBErreur::done(int result)
{
    FormClose();
    QDialog::done(result);
}

void TFDBErreur::closeEvent(QCloseEvent* event)
{
    FormClose();
    QDialog::closeEvent(event);
}

// The QPointer becomes null if the dialog is destroyed during exec, and deleting a null pointer
// does nothing.
void ShowDbError(const qdb::EngineError& error, const QString& context, const QString& second)
{
    // Owned here rather than deleted on close: a scripted dialog service may only hide it.
    QPointer<TFDBErreur> dialog = new TFDBErreur;
    dialog->fill(error, context, second);
    qui::DialogService::instance().exec(dialog);
    delete dialog.data();
}

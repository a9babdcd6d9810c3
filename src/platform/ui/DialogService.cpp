/*
 * Implements the dialog service twice: WidgetDialogService runs Qt's message boxes and file,
 * colour and print dialogs, while ScriptedDialogService records each request and answers from
 * lists a test fills in. instance() returns the service last installed through the file-level
 * pointer, falling back to one real service. Enum values are mapped to Qt's icons and standard
 * buttons, and a message box closed without a button becomes the harmless answer for its button
 * set. Save dialogs in both services append the default suffix when the chosen name has none.
 */
#include "DialogService.h"

#include "FileFilter.h"
#include "Fit.h"
#include "WindowFrame.h"

#include <QColorDialog>
#include <QDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPrintDialog>

namespace qui {

namespace {

// The service set by setInstance; null means instance() hands out the real one.
DialogService* g_installed = nullptr;

// Appends the default suffix, with its leading dots removed, only to a non-empty name that has no
// suffix: "report" with "..txt" gives "report.txt", while "report.csv" and an empty name come back
// unchanged.
QString withDefaultSuffix(const QString& fileName, const QString& defaultSuffix)
{
    QString suffix = defaultSuffix;
    while (suffix.startsWith(QLatin1Char('.')))
        suffix.remove(0, 1);
    if (fileName.isEmpty() || suffix.isEmpty() || !QFileInfo(fileName).suffix().isEmpty())
        return fileName;
    return fileName + QLatin1Char('.') + suffix;
}

QMessageBox::Icon toQt(Icon icon)
{
    switch (icon) {
    case Icon::None: return QMessageBox::NoIcon;
    case Icon::Information: return QMessageBox::Information;
    case Icon::Warning: return QMessageBox::Warning;
    case Icon::Error: return QMessageBox::Critical;
    case Icon::Question: return QMessageBox::Question;
    }
    // Reached only by a value outside the enum.
    return QMessageBox::NoIcon;
}

QMessageBox::StandardButtons toQt(Buttons buttons)
{
    switch (buttons) {
    case Buttons::Ok: return QMessageBox::Ok;
    case Buttons::OkCancel: return QMessageBox::Ok | QMessageBox::Cancel;
    case Buttons::YesNo: return QMessageBox::Yes | QMessageBox::No;
    case Buttons::YesNoCancel: return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    }
    return QMessageBox::Ok;
}

QMessageBox::StandardButton toQt(Answer answer)
{
    switch (answer) {
    case Answer::Ok: return QMessageBox::Ok;
    case Answer::Cancel: return QMessageBox::Cancel;
    case Answer::Yes: return QMessageBox::Yes;
    case Answer::No: return QMessageBox::No;
    }
    return QMessageBox::NoButton;
}

// What a closed box means when no button was pressed: the "no harm" choice.
Answer dismissed(Buttons buttons)
{
    switch (buttons) {
    case Buttons::Ok: return Answer::Ok;
    case Buttons::YesNo: return Answer::No;
    case Buttons::OkCancel:
    case Buttons::YesNoCancel: return Answer::Cancel;
    }
    return Answer::Cancel;
}

// A message box sized in its show event: it is centred on its parent only then, once its size
// is known.
class CentredMessageBox final : public QMessageBox {
public:
    using QMessageBox::QMessageBox;
    QWidget* over = nullptr;

protected:
    void showEvent(QShowEvent* event) override
    {
        QMessageBox::showEvent(event);
        // Wide enough for the window manager to show the caption whole.
        const int caption = Fit::captionWidth(this);
        // Only ever widened: a box already wider than its caption keeps its width.
        if (width() < caption)
            setFixedWidth(caption);
        centreOver(this, over);
    }
};

} // namespace

std::unique_ptr<QMessageBox> WidgetDialogService::messageBox(QWidget* parent, const QString& caption,
    const QString& text, Icon icon, Buttons buttons)
{
    auto box = std::make_unique<CentredMessageBox>(toQt(icon), caption, text, toQt(buttons), parent);
    // The parent is also the widget the box is centred over.
    box->over = parent;
    // The close box where the box can be dismissed: a box with Ok or Cancel; a Yes/No question
    // must be answered.
    setDialogFrame(box.get(), buttons != Buttons::YesNo);
    return box;
}

DialogService& DialogService::instance()
{
    // Built on first use and kept until the program exits, so a service is available even after a
    // test uninstalls its own.
    static WidgetDialogService real;
    return g_installed ? *g_installed : real;
}

void DialogService::setInstance(DialogService* service)
{
    g_installed = service;
}

// --- WidgetDialogService ---------------------------------------------------------------------

Answer WidgetDialogService::message(QWidget* parent, const QString& caption, const QString& text, Icon icon,
    Buttons buttons)
{
    return detailedMessage(parent, caption, text, icon, buttons, {});
}

Answer WidgetDialogService::detailedMessage(QWidget* parent, const QString& caption, const QString& text, Icon icon,
    Buttons buttons, const Extras& extras)
{
    const std::unique_ptr<QMessageBox> box = messageBox(parent, caption, text, icon, buttons);
    if (!extras.details.isEmpty())
        box->setDetailedText(extras.details);
    if (extras.defaultAnswer)
        box->setDefaultButton(toQt(*extras.defaultAnswer));
    // exec returns the pressed standard button; any other value, as from closing the box without a
    // button, goes to dismissed, so a YesNo box closed that way answers No.
    switch (box->exec()) {
    case QMessageBox::Ok: return Answer::Ok;
    case QMessageBox::Cancel: return Answer::Cancel;
    case QMessageBox::Yes: return Answer::Yes;
    case QMessageBox::No: return Answer::No;
    default: return dismissed(buttons);
    }
}

int WidgetDialogService::exec(QDialog* dialog)
{
    // A null dialog counts as rejected without running anything.
    return dialog ? dialog->exec() : QDialog::Rejected;
}

QString WidgetDialogService::saveFileName(QWidget* parent, const QString& caption, const QString& directory,
    const QString& filter, QString* selectedFilter, const QString& defaultSuffix)
{
    const QString name = QFileDialog::getSaveFileName(parent, caption, directory, qtFilter(filter), selectedFilter);
    return withDefaultSuffix(name, defaultSuffix);
}

QString WidgetDialogService::openFileName(QWidget* parent, const QString& caption, const QString& directory,
    const QString& filter)
{
    return QFileDialog::getOpenFileName(parent, caption, directory, qtFilter(filter));
}

std::optional<QColor> WidgetDialogService::color(QWidget* parent, const QColor& initial)
{
    // QColorDialog gives an invalid colour when cancelled, which becomes an empty optional.
    const QColor chosen = QColorDialog::getColor(initial, parent);
    if (!chosen.isValid())
        return std::nullopt;
    return chosen;
}

bool WidgetDialogService::print(QWidget* parent, QPrinter* printer)
{
    QPrintDialog dialog(printer, parent);
    return dialog.exec() == QDialog::Accepted;
}

// --- ScriptedDialogService -------------------------------------------------------------------

ScriptedDialogService::ScriptedDialogService()
    : m_previous(g_installed)
{
    setInstance(this);
}

ScriptedDialogService::~ScriptedDialogService()
{
    setInstance(m_previous);
}

Answer ScriptedDialogService::message(QWidget* parent, const QString& caption, const QString& text, Icon icon,
    Buttons buttons)
{
    return detailedMessage(parent, caption, text, icon, buttons, {});
}

Answer ScriptedDialogService::detailedMessage(QWidget*, const QString& caption, const QString& text, Icon icon,
    Buttons buttons, const Extras& extras)
{
    // Every request is recorded before it is answered, including the details and default button it
    // asked for.
    messages.append({ caption, text, icon, buttons, extras.details, extras.defaultAnswer });
    if (!answers.isEmpty())
        return answers.takeFirst();
    // Ok is the only sensible "go ahead" where there is no Yes.
    return buttons == Buttons::Ok || buttons == Buttons::OkCancel ? Answer::Ok : Answer::Yes;
}

int ScriptedDialogService::exec(QDialog* dialog)
{
    if (!dialog)
        return QDialog::Rejected;
    // Dialogs are named by object name, or by class name when they have none, so tests can check
    // which ones ran.
    dialogs.append(dialog->objectName().isEmpty() ? QString::fromLatin1(dialog->metaObject()->className())
                                                  : dialog->objectName());
    dialog->show();
    // The dialog is shown, not executed, so the handler can inspect and drive it; it is hidden
    // again whatever result the handler returns.
    const int result = onDialog ? onDialog(dialog) : int(QDialog::Accepted);
    dialog->hide();
    return result;
}

QString ScriptedDialogService::saveFileName(QWidget*, const QString&, const QString&, const QString& filter,
    QString* selectedFilter, const QString& defaultSuffix)
{
    if (fileNames.isEmpty())
        return QString();
    const QString name = fileNames.takeFirst();
    if (selectedFilter && !selectedFilters.isEmpty()) {
        // The scripted index is 1-based over the filter's entries: with two entries, 2 selects the
        // second, while 0 or 3 leave selectedFilter unchanged.
        const int index = selectedFilters.takeFirst();
        const QStringList entries = qtFilterEntries(filter);
        if (index >= 1 && index <= entries.size())
            *selectedFilter = entries.at(index - 1);
    }
    return withDefaultSuffix(name, defaultSuffix);
}

QString ScriptedDialogService::openFileName(QWidget*, const QString&, const QString&, const QString&)
{
    // Open and save dialogs draw from the same fileNames queue, in call order.
    return fileNames.isEmpty() ? QString() : fileNames.takeFirst();
}

std::optional<QColor> ScriptedDialogService::color(QWidget*, const QColor&)
{
    // An empty colorAnswer plays a cancelled colour dialog.
    return colorAnswer;
}

bool ScriptedDialogService::print(QWidget*, QPrinter*)
{
    return printAnswer;
}

} // namespace qui

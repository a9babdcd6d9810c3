/*
 * Shared behaviour of the reference dialogs. setUpDialog gives a fixed-size, centred window with
 * the application's header. FormShow runs on each show the program itself triggers. Cancel and
 * Escape both end in BitBtn2Click, which cancels the table's pending change before rejecting. done
 * clears Tag, and F1 opens the dialog's help page.
 */
#include "ReferenceDialog.h"

#include "WindowFrame.h"
#include "WindowHeader.h"

#include "Database.h"
#include "Help.h"
#include "ImageLists.h"
#include "Res.h"
#include "Table.h"

#include <QKeyEvent>
#include <QShowEvent>

ReferenceDialog::ReferenceDialog(QWidget* parent, qdb::Table* table, int helpContext)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , m_table(table)
    , m_helpContext(helpContext)
{
    setProperty("helpContext", helpContext);
}

void ReferenceDialog::setUpDialog(QFrame* panel, QLabel* image, QLabel* title)
{
    setWindowTitle(Res::AppTitle);
    setWindowIcon(ImageLists::applicationIcon());
    qui::WindowHeader::setUp(panel, image, title, ImageLists::applicationIcon());
    setFixedSize(size());
    qui::setDialogFrame(this, false);
    qui::WindowHeader::centre(this);
}

QString ReferenceDialog::failure(const char* adding, const char* editing) const
{
    // Tag 1 means adding and any other value means editing, so Tag 0 picks the editing text.
    return QString::fromUtf8(Tag == 1 ? adding : editing);
}

void ReferenceDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A show that the window system reports, such as a restore, does not run FormShow again.
    if (!event->spontaneous())
        FormShow();
}

void ReferenceDialog::BitBtn2Click()
{
    m_table->cancel();
    QDialog::reject();
}

void ReferenceDialog::reject()
{
    BitBtn2Click();
}

void ReferenceDialog::done(int result)
{
    // Tag is cleared on every ending, whether accepted or rejected, so the caller must set 1 again
    // before the next add.
    Tag = 0;
    QDialog::done(result);
}

void ReferenceDialog::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F1) {
        qui::Help::showContext(m_helpContext);
        return;
    }
    QDialog::keyPressEvent(event);
}

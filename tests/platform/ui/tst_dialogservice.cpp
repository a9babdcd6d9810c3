/*
 * Qt Test cases for DialogService, the one place through which code asks for message boxes,
 * dialogs, file names, colours and printing. Constructing a ScriptedDialogService makes it the
 * current instance() for its lifetime; it answers from scripted lists and records each request,
 * and its destructor puts back whichever instance was current before, so scopes nest. One test
 * instead drives the widget-based service and closes its modal message box from a zero-delay
 * timer.
 */
#include "DialogService.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QTimer>
#include <QtTest>

using qui::Answer;
using qui::Buttons;
using qui::DialogService;
using qui::Icon;
using qui::ScriptedDialogService;

// Declaring both enums as metatypes lets them be data columns read with QFETCH.
Q_DECLARE_METATYPE(qui::Buttons)
Q_DECLARE_METATYPE(qui::Answer)

class tst_DialogService : public QObject {
    Q_OBJECT
private slots:
    // fallback is the answer once the script is used up: the first button of each set (Ok, Ok,
    // Yes, Yes).
    void answersInOrderThenDefault_data()
    {
        QTest::addColumn<Buttons>("buttons");
        QTest::addColumn<Answer>("fallback");
        QTest::newRow("Ok") << Buttons::Ok << Answer::Ok;
        QTest::newRow("OkCancel") << Buttons::OkCancel << Answer::Ok;
        QTest::newRow("YesNo") << Buttons::YesNo << Answer::Yes;
        QTest::newRow("YesNoCancel") << Buttons::YesNoCancel << Answer::Yes;
    }
    void answersInOrderThenDefault()
    {
        QFETCH(Buttons, buttons);
        QFETCH(Answer, fallback);
        ScriptedDialogService dialogs;
        // Scripted answers are used in order whatever buttons are offered; even the Ok row gets
        // No, then Cancel.
        dialogs.answers = { Answer::No, Answer::Cancel };
        auto& service = DialogService::instance();
        QCOMPARE(service.message(nullptr, "Delete", "Delete the entry?", Icon::Question, buttons), Answer::No);
        QCOMPARE(service.message(nullptr, "Delete", "Really?", Icon::Warning, buttons), Answer::Cancel);
        QCOMPARE(service.message(nullptr, "Done", "Deleted.", Icon::Information, buttons), fallback);
    }

    // Each message call is recorded with caption, text, icon and buttons, in call order.
    void recordsMessages()
    {
        ScriptedDialogService dialogs;
        DialogService::instance().message(nullptr, "Quillmark", "Saved.", Icon::Information, Buttons::Ok);
        DialogService::instance().message(nullptr, "Error", "Disk full.", Icon::Error, Buttons::OkCancel);
        QStringList captions;
        for (const auto& m : dialogs.messages)
            captions << m.caption;
        QCOMPARE(captions, QStringList({ "Quillmark", "Error" }));
        const auto& last = dialogs.messages.last();
        QCOMPARE(last.caption, QStringLiteral("Error"));
        QCOMPARE(last.text, QStringLiteral("Disk full."));
        QCOMPARE(last.icon, Icon::Error);
        QCOMPARE(last.buttons, Buttons::OkCancel);
    }

    // The real box puts the details behind its details button and starts on the default button
    // asked for: Enter on a "create something?" question answers No.
    void detailsAndDefaultButton()
    {
        qui::WidgetDialogService real;
        QString details;
        // The zero-delay timer fires inside the modal box's event loop; pressing Return there
        // triggers the default button, so the answer shows which one it was.
        QTimer::singleShot(0, this, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            // Without a modal message box there is nothing to read or press.
            if (!box)
                return;
            details = box->detailedText();
            QTest::keyClick(box, Qt::Key_Return);
        });
        // The braces pass the details text and the default answer, here No.
        const Answer a = real.detailedMessage(nullptr, "Confirmation ...", "Create it?", Icon::Question, Buttons::YesNo,
            { QStringLiteral("Error code : 8450"), Answer::No });
        QCOMPARE(a, Answer::No);
        QCOMPARE(details, QStringLiteral("Error code : 8450"));

        ScriptedDialogService dialogs;
        // A nullopt default is recorded as such, and a plain message records empty details.
        DialogService::instance().detailedMessage(nullptr, "Warning ...", "Unable.", Icon::Information, Buttons::Ok,
            { QStringLiteral("why"), std::nullopt });
        DialogService::instance().message(nullptr, "Warning ...", "Plain.", Icon::Information, Buttons::Ok);
        QCOMPARE(dialogs.messages[0].details, QStringLiteral("why"));
        QCOMPARE(dialogs.messages[0].defaultAnswer, std::optional<Answer>());
        QCOMPARE(dialogs.messages[1].details, QString());
    }

    // exec shows the dialog while the handler runs, returns its result and hides the dialog
    // afterwards. Without a handler it returns Accepted. Dialogs are recorded by objectName, or by
    // class name when none is set.
    void execShowsDialogToHandler()
    {
        ScriptedDialogService dialogs;
        QDialog named;
        named.setObjectName("ProjectDialog");
        auto* edit = new QLineEdit(&named);
        bool visibleInHandler = false;
        dialogs.onDialog = [&](QDialog* d) {
            visibleInHandler = d->isVisible();
            edit->setText("typed");
            return int(QDialog::Rejected);
        };
        QCOMPARE(DialogService::instance().exec(&named), int(QDialog::Rejected));
        QVERIFY(visibleInHandler);
        QVERIFY(!named.isVisible());
        QCOMPARE(edit->text(), QStringLiteral("typed"));

        dialogs.onDialog = nullptr;
        QDialog unnamed;
        QCOMPARE(DialogService::instance().exec(&unnamed), int(QDialog::Accepted));
        QCOMPARE(dialogs.dialogs, QStringList({ "ProjectDialog", "QDialog" }));
    }

    // The filter holds description|pattern pairs. Script value 2 selects the second pair, whose
    // description is written back to selected. "txt" is appended to "/tmp/out". Each call takes
    // the next scripted name; once none remain the answer is an empty string and selected is left
    // as it was.
    void fileDialogs()
    {
        ScriptedDialogService dialogs;
        dialogs.fileNames = { "/tmp/out", "/tmp/in.txt" };
        dialogs.selectedFilters = { 2 };
        const QString filter = "dbase  files (*.dbf)|*.dbf|Text files (*.txt)|*.txt";
        QString selected = "dbase  files (*.dbf)";
        auto& service = DialogService::instance();
        QCOMPARE(service.saveFileName(nullptr, "Export", "/tmp", filter, &selected, "txt"), QStringLiteral("/tmp/out.txt"));
        QCOMPARE(selected, QStringLiteral("Text files (*.txt)"));
        QCOMPARE(service.openFileName(nullptr, "Import", "/tmp", filter), QStringLiteral("/tmp/in.txt"));
        // The script ran out: the user cancelled.
        QCOMPARE(service.saveFileName(nullptr, "Export", "/tmp", filter, &selected, "txt"), QString());
        QCOMPARE(selected, QStringLiteral("Text files (*.txt)"));
    }

    // Without scripted answers, color gives nullopt and print false, as a cancel would; once set,
    // those answers are returned.
    void colorAndPrint()
    {
        ScriptedDialogService dialogs;
        auto& service = DialogService::instance();
        QCOMPARE(service.color(nullptr, Qt::red), std::optional<QColor>());
        QVERIFY(!service.print(nullptr, nullptr));
        dialogs.colorAnswer = QColor(Qt::blue);
        dialogs.printAnswer = true;
        QCOMPARE(service.color(nullptr, Qt::red), std::optional<QColor>(QColor(Qt::blue)));
        QVERIFY(service.print(nullptr, nullptr));
    }

    // Outside any scripted scope the instance is the widget-based service; each scope restores the
    // one before it.
    void restoresPreviousInstance()
    {
        DialogService* real = &DialogService::instance();
        QVERIFY(dynamic_cast<qui::WidgetDialogService*>(real));
        {
            ScriptedDialogService outer;
            QCOMPARE(&DialogService::instance(), &outer);
            {
                ScriptedDialogService inner;
                QCOMPARE(&DialogService::instance(), &inner);
            }
            QCOMPARE(&DialogService::instance(), &outer);
        }
        QCOMPARE(&DialogService::instance(), real);
    }
};

QTEST_MAIN(tst_DialogService)
#include "tst_dialogservice.moc"

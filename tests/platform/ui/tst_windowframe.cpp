/*
 * Qt Test cases for window-frame and sizing helpers: the flags set by setDialogFrame, the message
 * box built by WidgetDialogService::messageBox, and Fit functions that widen controls to their
 * content. Each test builds throwaway widgets, calls one helper and checks flags or geometry
 * afterwards. The message-box test shows its box first because the box is sized only when shown.
 */
#include "DialogService.h"
#include "Fit.h"
#include "TestEnv.h"
#include "WindowFrame.h"

#include <QDateEdit>
#include <QDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QtTest>

class TestWindowFrame : public QObject {
    Q_OBJECT
private slots:
    void dialogFrameAsksForNoBorderIcons_data();
    void dialogFrameAsksForNoBorderIcons();
    void messageBoxCentredOnItsParent_data();
    void messageBoxCentredOnItsParent();
    void growRightMovesTheRow();
    void dateEditShowsEveryShortDate_data();
    void dateEditShowsEveryShortDate();
};

void TestWindowFrame::dialogFrameAsksForNoBorderIcons_data()
{
    QTest::addColumn<bool>("closeBox");
    QTest::newRow("no border icons") << false;
    QTest::newRow("close box alone") << true;
}

void TestWindowFrame::dialogFrameAsksForNoBorderIcons()
{
    QFETCH(bool, closeBox);
    // Starting as a plain Qt::Window gives the platform's full set of border icons, so the checks
    // prove setDialogFrame replaces them.
    QDialog dialog(nullptr, Qt::Window); // a window with every border icon to begin with
    qui::setDialogFrame(&dialog, closeBox);
    const Qt::WindowFlags f = dialog.windowFlags();
    // WindowType_Mask isolates the window type from the hint bits.
    QCOMPARE(f & Qt::WindowType_Mask, Qt::Dialog);
    QVERIFY(f & Qt::CustomizeWindowHint); // only the hints given, not the platform's defaults
    QVERIFY(f & Qt::WindowTitleHint);
    QVERIFY(!(f & Qt::WindowMinimizeButtonHint));
    QVERIFY(!(f & Qt::WindowMaximizeButtonHint));
    QVERIFY(!(f & Qt::WindowContextHelpButtonHint));
    QCOMPARE(bool(f & Qt::WindowCloseButtonHint), closeBox);
}

void TestWindowFrame::messageBoxCentredOnItsParent_data()
{
    QTest::addColumn<int>("buttons");
    QTest::addColumn<bool>("closeBox");
    // Buttons travel as int, so this file needs no metatype declaration; a close box is expected
    // with Ok and Yes/No/Cancel, not with Yes/No.
    QTest::newRow("Ok") << int(qui::Buttons::Ok) << true;
    QTest::newRow("Yes/No") << int(qui::Buttons::YesNo) << false;
    QTest::newRow("Yes/No/Cancel") << int(qui::Buttons::YesNoCancel) << true;
}

// The box is sized only as it is shown: it is centred on its parent with that final size, is
// wide enough for its caption, and carries no minimise or maximise button.
void TestWindowFrame::messageBoxCentredOnItsParent()
{
    QFETCH(int, buttons);
    QFETCH(bool, closeBox);
    QWidget parent;
    parent.setGeometry(120, 90, 700, 500);
    parent.show();
    const auto box = qui::WidgetDialogService::messageBox(&parent, QStringLiteral("Confirmation please"),
        QStringLiteral("Delete it?"), // shorter than the caption
        qui::Icon::Warning, qui::Buttons(buttons));
    box->show();
    QVERIFY(QTest::qWaitForWindowExposed(box.get()));
    const QPoint boxCentre = box->frameGeometry().center();
    const QPoint parentCentre = parent.frameGeometry().center();
    // Centres are compared on frame geometry with a 2 px Manhattan tolerance for rounding.
    QVERIFY2((boxCentre - parentCentre).manhattanLength() <= 2,
        qPrintable(QStringLiteral("box centre %1,%2, parent centre %3,%4")
                       .arg(boxCentre.x()).arg(boxCentre.y()).arg(parentCentre.x()).arg(parentCentre.y())));
    // The caption is longer than the text, so the width must come from the caption.
    QVERIFY(box->width() >= qui::Fit::captionWidth(box.get())); // the caption shows whole
    QVERIFY(!(box->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
    QCOMPARE(bool(box->windowFlags() & Qt::WindowCloseButtonHint), closeBox);
    box->hide();
}

void TestWindowFrame::growRightMovesTheRow()
{
    QWidget window;
    window.resize(400, 100);
    auto* field = new QLineEdit(&window);
    field->setGeometry(8, 8, 60, 21);
    auto* next = new QPushButton(&window);
    next->setGeometry(70, 8, 20, 21);
    auto* below = new QPushButton(&window);
    below->setGeometry(8, 40, 20, 21);
    // Asking for 50 when the field is already 60 wide returns 0 and moves nothing.
    QCOMPARE(qui::Fit::growRight(field, 50, { next }), 0); // wide enough: nothing moves
    QCOMPARE(field->width(), 60);
    // Widening 60 to 95 returns the growth, 35, and moves next from 70 to 105, keeping its 2 px
    // gap after the field end (8 + 95 = 103); below is not listed and stays.
    QCOMPARE(qui::Fit::growRight(field, 95, { next }), 35);
    QCOMPARE(field->geometry(), QRect(8, 8, 95, 21));
    QCOMPARE(next->pos(), QPoint(105, 8));
    QCOMPARE(below->pos(), QPoint(8, 40));
}

void TestWindowFrame::dateEditShowsEveryShortDate_data()
{
    QTest::addColumn<QString>("locale");
    QTest::newRow("numeric short dates") << "en_US";
    QTest::newRow("month names") << "C";
}

// Every month's short date shows whole once the box has the width asked for.
void TestWindowFrame::dateEditShowsEveryShortDate()
{
    QFETCH(QString, locale);
    // TestEnv takes the row's locale, which QLocale() below then picks up.
    TestEnv env { QLocale(locale) };
    QDateEdit edit;
    edit.setDisplayFormat(QLocale().dateFormat(QLocale::ShortFormat));
    edit.setCalendarPopup(true);
    // Starting narrow makes sure the final width comes from dateEditWidth alone.
    edit.resize(60, 21);
    edit.resize(qui::Fit::dateEditWidth(&edit), 21);
    edit.show();
    auto* line = edit.findChild<QLineEdit*>();
    QVERIFY(line);
    // Day 28 exists in every month; each month is checked because month names differ in width, and
    // the text plus 4 px must fit the inner line edit.
    for (int month = 1; month <= 12; ++month) {
        edit.setDate(QDate(2026, month, 28));
        const int text = line->fontMetrics().horizontalAdvance(line->text());
        QVERIFY2(text + 4 <= line->width(), qPrintable(QStringLiteral("%1: %2 px in %3").arg(line->text()).arg(text).arg(line->width())));
    }
}

QTEST_MAIN(TestWindowFrame)
#include "tst_windowframe.moc"

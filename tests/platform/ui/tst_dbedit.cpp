/*
 * Qt Test cases for the data-aware edit controls. Each test builds a People dataset through the
 * fixture, binds a DBEdit, DBMemo or DBText to one field with setDataSource and setDataField, and
 * drives it with simulated keys and focus changes. Results are read from the dataset: its state
 * (Browse or Edit) and its field values show whether and when the control pushed text into the
 * record. init gives every test a fresh TestEnv and sends each reported exception into the errors
 * list, so a test can tell a refused write from a silent one; cleanup removes that hook before the
 * environment goes away.
 */
#include "DBEdit.h"
#include "DBMemo.h"
#include "DBText.h"
#include "ErrorReporter.h"
#include "TestEnv.h"
#include "UiFixture.h"

#include <QLineEdit>
#include <QVBoxLayout>
#include <QtTest>

using namespace qui;
using namespace uifixture;

// A window holding the control under test and a plain line edit to take the focus away.
struct Window {
    // Owns the layout, the control and the other edit as Qt children, because addWidget reparents
    // the control to it; tests therefore create the control with new and never delete it.
    QWidget widget;
    // Owned by widget; giving it focus is how the tests make the control under test lose focus.
    QLineEdit* other;

    explicit Window(QWidget* control)
    {
        auto* layout = new QVBoxLayout(&widget);
        layout->addWidget(control);
        other = new QLineEdit(&widget);
        layout->addWidget(other);
        // Showing and activating matter because focus changes only reach widgets in the active
        // window; tests wait for that with qWaitForWindowActive before touching focus.
        widget.show();
        widget.activateWindow();
    }
};

class TestDBEdit : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void writesOnFocusOutOrEnterOnlyWhenChanged_data();
    void writesOnFocusOutOrEnterOnlyWhenChanged();
    void followsCurrentRecordAndNamesItself();
    void upperCasesTypedLetters();
    void limitsLengthToFieldSize();
    void numberFieldsAcceptOnlyNumbers_data();
    void numberFieldsAcceptOnlyNumbers();
    void refusedWriteKeepsWhatCanBeCorrected_data();
    void refusedWriteKeepsWhatCanBeCorrected();
    void escapeGivesBackStoredText();
    void readOnlyNeverWrites();
    void memoWritesOnFocusOut();
    void textShowsDisplayText();

private:
    // Recreated in init for every test function and every data row, so nothing one test sets up
    // carries into the next.
    std::unique_ptr<TestEnv> env;
    // Messages of every exception passed to the error hook during the current test; tests assert
    // on its size.
    QStringList errors;
};

void TestDBEdit::init()
{
    env = std::make_unique<TestEnv>();
    errors.clear();
    // The hook captures this, so cleanup removes it before the environment is reset.
    setErrorHook([this](const std::exception& e) { errors << QString::fromUtf8(e.what()); });
}

void TestDBEdit::cleanup()
{
    setErrorHook({});
    env.reset();
}

// Four rows cross both backends with both ways of committing: Return, or focus moving to the other
// edit.
void TestDBEdit::writesOnFocusOutOrEnterOnlyWhenChanged_data()
{
    QTest::addColumn<Backend>("backend");
    QTest::addColumn<bool>("enter");
    QTest::newRow("memory, focus out") << Backend::Memory << false;
    QTest::newRow("memory, enter") << Backend::Memory << true;
    QTest::newRow("stored, focus out") << Backend::Stored << false;
    QTest::newRow("stored, enter") << Backend::Stored << true;
}

void TestDBEdit::writesOnFocusOutOrEnterOnlyWhenChanged()
{
    QFETCH(Backend, backend);
    QFETCH(bool, enter);
    // Three records; after opening, record 1 is current, so the box starts with name(1).
    People p = people(backend, 3, env->newDatabaseDir());
    // Created with new because the Window's layout takes ownership of it.
    auto* edit = new DBEdit;
    edit->setDataSource(p.source.get());
    edit->setDataField(QStringLiteral("NAME"));
    Window w(edit);
    QVERIFY(QTest::qWaitForWindowActive(&w.widget));
    QCOMPARE(edit->text(), name(1));

    // Through the box without typing: nothing written, no edit state.
    edit->setFocus();
    // Focus passing in and out without a change must not put the dataset into Edit.
    w.other->setFocus();
    QCOMPARE(p.dataset->state(), qdb::Dataset::State::Browse);

    edit->setFocus();
    // end(false) moves the cursor to the end without selecting, so the typed X is appended and the
    // expected value is name(1) + "X".
    edit->end(false);
    QTest::keyClicks(edit, QStringLiteral("X"));
    QCOMPARE(p.dataset->state(), qdb::Dataset::State::Browse); // typing alone writes nothing
    // Either path commits the text into the edit buffer, which puts the dataset into Edit, but it
    // does not post; the test posts itself and then checks that the box still shows the posted
    // text.
    if (enter)
        QTest::keyClick(edit, Qt::Key_Return);
    else
        w.other->setFocus();
    QCOMPARE(p.dataset->state(), qdb::Dataset::State::Edit);
    QCOMPARE(p.dataset->fieldByName(QStringLiteral("NAME"))->asString(), name(1) + QStringLiteral("X"));
    QVERIFY_ENGINE(p.dataset->post());
    QCOMPARE(edit->text(), name(1) + QStringLiteral("X"));
    QVERIFY(errors.isEmpty());
}

// The accessible name comes from the field's display label unless one was set before binding. The
// text follows navigation, is emptied when the dataset closes, and shows record 1 again after
// reopening.
void TestDBEdit::followsCurrentRecordAndNamesItself()
{
    People p = people(Backend::Memory, 3);
    p.dataset->fieldByName(QStringLiteral("NAME"))->setDisplayLabel(QStringLiteral("Full name"));
    // On the stack and never shown: reading values into the box needs no window.
    DBEdit edit;
    edit.setDataSource(p.source.get());
    edit.setDataField(QStringLiteral("NAME"));
    QCOMPARE(edit.accessibleName(), QStringLiteral("Full name"));
    QVERIFY_ENGINE(p.dataset->last());
    QCOMPARE(edit.text(), name(3));
    p.dataset->close();
    QCOMPARE(edit.text(), QString());
    QVERIFY_ENGINE(p.dataset->open());
    QCOMPARE(edit.text(), name(1));

    DBEdit named;
    named.setAccessibleName(QStringLiteral("Employee name"));
    named.setDataSource(p.source.get());
    named.setDataField(QStringLiteral("NAME"));
    // A name set before binding is kept in place of the display label.
    QCOMPARE(named.accessibleName(), QStringLiteral("Employee name"));
}

// Upper-case mode applies to each typed character, a non-ASCII one included, while digits and '-'
// pass unchanged; the stored value is the upper-cased text.
void TestDBEdit::upperCasesTypedLetters()
{
    People p = people(Backend::Memory, 1);
    auto* edit = new DBEdit;
    edit->setCharCase(DBEdit::CharCase::Upper);
    edit->setDataSource(p.source.get());
    edit->setDataField(QStringLiteral("CODE"));
    Window w(edit);
    QVERIFY(QTest::qWaitForWindowActive(&w.widget));
    edit->setFocus();
    // Selecting everything makes the typed text replace the existing CODE value.
    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("ab-1"));
    // keyClicks types ASCII only, so the accented letter is sent as a raw key event carrying its
    // text.
    QKeyEvent accented(QEvent::KeyPress, Qt::Key_Eacute, Qt::NoModifier, QStringLiteral("é"));
    QApplication::sendEvent(edit, &accented); // keyClicks() types ASCII only
    QCOMPARE(edit->text(), QStringLiteral("AB-1É"));
    w.other->setFocus();
    QCOMPARE(p.dataset->fieldByName(QStringLiteral("CODE"))->asString(), QStringLiteral("AB-1É"));
}

// The field size becomes maxLength: with 8, twelve typed letters keep the first eight. Rebinding
// to the memo NOTE gives 32767, the QLineEdit default.
void TestDBEdit::limitsLengthToFieldSize()
{
    People p = people(Backend::Memory, 1);
    auto* edit = new DBEdit;
    edit->setDataSource(p.source.get());
    edit->setDataField(QStringLiteral("CODE"));
    Window w(edit);
    QVERIFY(QTest::qWaitForWindowActive(&w.widget));
    QCOMPARE(edit->maxLength(), 8);
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("ABCDEFGHIJKL"));
    QCOMPARE(edit->text(), QStringLiteral("ABCDEFGH"));
    edit->setDataField(QStringLiteral("NOTE")); // a memo has no size limit
    QCOMPARE(edit->maxLength(), 32767);
}

// Each row gives what is typed, what the validator lets show in the box, the stored value after
// focus-out, and whether exactly one refusal is reported.
void TestDBEdit::numberFieldsAcceptOnlyNumbers_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown"); // in the box after typing
    QTest::addColumn<QVariant>("stored"); // after leaving the box
    QTest::addColumn<bool>("refused"); // the write was refused and reported

    // AGE of row 1 is 21, RATE 1.5.
    QTest::newRow("integer digits") << "AGE"
                                    << "123"
                                    << "123" << QVariant(123) << false;
    // The x keystroke is dropped, so "4x2" shows and stores 42.
    QTest::newRow("integer letters dropped") << "AGE"
                                             << "4x2"
                                             << "42" << QVariant(42) << false;
    QTest::newRow("integer sign") << "AGE"
                                  << "-7"
                                  << "-7" << QVariant(-7) << false;
    QTest::newRow("integer no point") << "AGE"
                                      << "3.5"
                                      << "35" << QVariant(35) << false;
    // Eleven nines are typed but only ten appear; 9999999999 is beyond the 32-bit range, so the
    // write is refused and AGE keeps 21.
    QTest::newRow("integer beyond 32 bits") << "AGE"
                                            << "99999999999"
                                            << "9999999999" << QVariant(21) << true;
    // A lone sign gets into the box but is no number, so the write is refused and AGE keeps 21.
    QTest::newRow("integer sign alone") << "AGE"
                                        << "-"
                                        << "-" << QVariant(21) << true;
    QTest::newRow("float decimals") << "RATE"
                                    << "2.25"
                                    << "2.25" << QVariant(2.25) << false;
    QTest::newRow("float exponent") << "RATE"
                                    << "1.5e3"
                                    << "1.5e3" << QVariant(1500.0) << false;
    QTest::newRow("float letters dropped") << "RATE"
                                           << "7a"
                                           << "7" << QVariant(7.0) << false;
    // The comma is dropped, leaving 1000.
    QTest::newRow("float no thousands separator") << "RATE"
                                                  << "1,000"
                                                  << "1000" << QVariant(1000.0) << false;
    // An emptied box stores a null QVariant, not zero.
    QTest::newRow("cleared") << "RATE"
                             << ""
                             << "" << QVariant() << false;
}

void TestDBEdit::numberFieldsAcceptOnlyNumbers()
{
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(QVariant, stored);
    QFETCH(bool, refused);
    People p = people(Backend::Memory, 1);
    auto* edit = new DBEdit;
    edit->setDataSource(p.source.get());
    edit->setDataField(field);
    Window w(edit);
    QVERIFY(QTest::qWaitForWindowActive(&w.widget));
    // The stored text, which Escape must bring back after a refusal.
    const QString before = edit->text();
    edit->setFocus();
    edit->selectAll();
    // Select-all and Delete empty the box so the typed text stands alone, whatever the row's field
    // held.
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, typed);
    QCOMPARE(edit->text(), shown);
    w.other->setFocus();
    QCOMPARE(p.dataset->fieldByName(field)->value(), stored);
    QCOMPARE(errors.size(), refused ? 1 : 0);
    if (refused) {
        QCOMPARE(edit->text(), shown); // a refused text stays to be corrected
        // Focus is expected back on the box after the refusal, perhaps not at once, hence the
        // retrying check.
        QTRY_VERIFY(edit->hasFocus());
        // Leaving again with the same text does not report it twice; Escape gives it up.
        w.other->setFocus();
        // The same refused text left in place again must not add a second report.
        QCOMPARE(errors.size(), 1);
        edit->setFocus();
        QTest::keyClick(edit, Qt::Key_Escape);
        QCOMPARE(edit->text(), before);
    }
}

void TestDBEdit::refusedWriteKeepsWhatCanBeCorrected_data()
{
    QTest::addColumn<bool>("refuseEdit"); // refused when entering edit state, else by the field
    QTest::newRow("edit refused: stored text again") << true;
    QTest::newRow("value refused: typed text kept") << false;
}

void TestDBEdit::refusedWriteKeepsWhatCanBeCorrected()
{
    QFETCH(bool, refuseEdit);
    People p = people(Backend::Memory, 2);
    // The BeforeEdit hook throws RecordLocked, so the dataset can never enter Edit in this row.
    if (refuseEdit)
        p.dataset->setBeforeEdit([](qdb::Dataset&) {
            throw qdb::EngineError(
                qdb::ErrorCode::RecordLocked, QStringLiteral("Record locked by another user."));
        });
    auto* edit = new DBEdit;
    edit->setDataSource(p.source.get());
    // NAME for the lock case; AGE for the value case, where "abc" cannot become an integer.
    edit->setDataField(refuseEdit ? QStringLiteral("NAME") : QStringLiteral("AGE"));
    Window w(edit);
    QVERIFY(QTest::qWaitForWindowActive(&w.widget));
    const QString before = edit->text();
    edit->setFocus();
    // setText() passes by the validator, as a paste of anything would not.
    edit->setText(refuseEdit ? QStringLiteral("Other") : QStringLiteral("abc"));
    w.other->setFocus();
    QCOMPARE(errors.size(), 1);
    // When the edit is refused the box shows the stored text again; when the value is refused
    // "abc" stays for correction.
    QCOMPARE(edit->text(), refuseEdit ? before : QStringLiteral("abc"));
    // Expected true after the edit refusal, whose text was reset, and false while the
    // unconvertible "abc" remains.
    QCOMPARE(edit->updateRecord(), refuseEdit);
    // Neither refusal changes the stored values: NAME stays name(1) and AGE 21.
    QCOMPARE(p.dataset->fieldByName(QStringLiteral("NAME"))->asString(), name(1));
    QCOMPARE(p.dataset->fieldByName(QStringLiteral("AGE"))->asInteger(), 21);
    if (refuseEdit)
        QCOMPARE(p.dataset->state(), qdb::Dataset::State::Browse);
}

// Escape gives back the stored text, and the focus-out that follows writes nothing.
void TestDBEdit::escapeGivesBackStoredText()
{
    People p = people(Backend::Memory, 1);
    auto* edit = new DBEdit;
    edit->setDataSource(p.source.get());
    edit->setDataField(QStringLiteral("NAME"));
    Window w(edit);
    QVERIFY(QTest::qWaitForWindowActive(&w.widget));
    edit->setFocus();
    QTest::keyClicks(edit, QStringLiteral("zz"));
    QTest::keyClick(edit, Qt::Key_Escape);
    QCOMPARE(edit->text(), name(1));
    w.other->setFocus();
    QCOMPARE(p.dataset->state(), qdb::Dataset::State::Browse);
}

// Even text set by code and followed by a focus-out leaves the dataset in Browse with NAME
// unchanged.
void TestDBEdit::readOnlyNeverWrites()
{
    People p = people(Backend::Memory, 1);
    auto* edit = new DBEdit;
    edit->setReadOnly(true);
    edit->setDataSource(p.source.get());
    edit->setDataField(QStringLiteral("NAME"));
    Window w(edit);
    QVERIFY(QTest::qWaitForWindowActive(&w.widget));
    edit->setFocus();
    edit->setText(QStringLiteral("changed by code"));
    w.other->setFocus();
    QCOMPARE(p.dataset->state(), qdb::Dataset::State::Browse);
    QCOMPARE(p.dataset->fieldByName(QStringLiteral("NAME"))->asString(), name(1));
}

// In the memo, Return inserts a line break instead of committing; only focus-out writes, storing
// the lines joined by "\n".
void TestDBEdit::memoWritesOnFocusOut()
{
    People p = people(Backend::Memory, 2);
    auto* memo = new DBMemo;
    memo->setDataSource(p.source.get());
    memo->setDataField(QStringLiteral("NOTE"));
    Window w(memo);
    QVERIFY(QTest::qWaitForWindowActive(&w.widget));
    QCOMPARE(memo->toPlainText(), QString());
    memo->setFocus();
    QTest::keyClicks(memo, QStringLiteral("first"));
    QTest::keyClick(memo, Qt::Key_Return);
    QTest::keyClicks(memo, QStringLiteral("second"));
    QCOMPARE(p.dataset->state(), qdb::Dataset::State::Browse);
    w.other->setFocus();
    QCOMPARE(p.dataset->fieldByName(QStringLiteral("NOTE"))->asString(), QStringLiteral("first\nsecond"));
    QVERIFY_ENGINE(p.dataset->post());
    // Record 2 has an empty NOTE, so the memo empties, then shows the posted text again on record
    // 1.
    QVERIFY_ENGINE(p.dataset->next());
    QCOMPARE(memo->toPlainText(), QString());
    QVERIFY_ENGINE(p.dataset->prior());
    QCOMPARE(memo->toPlainText(), QStringLiteral("first\nsecond"));
    // With no display label set, the accessible name falls back to the field name.
    QCOMPARE(memo->accessibleName(), QStringLiteral("NOTE"));
}

// DBText shows the field's formatted display text: with "###0.00", RATE 1.5 shows "1.50" and
// record 2 shows "3.00". It follows setValue during an edit and goes back on cancel.
void TestDBEdit::textShowsDisplayText()
{
    People p = people(Backend::Memory, 2);
    p.dataset->fieldByName(QStringLiteral("RATE"))->setDisplayFormat(QStringLiteral("###0.00"));
    DBText text;
    text.setDataSource(p.source.get());
    text.setDataField(QStringLiteral("RATE"));
    QCOMPARE(text.text(), QStringLiteral("1.50"));
    QVERIFY_ENGINE(p.dataset->next());
    QCOMPARE(text.text(), QStringLiteral("3.00"));
    // Follows an edit as it is typed elsewhere.
    QVERIFY_ENGINE(p.dataset->edit());
    QVERIFY_ENGINE(p.dataset->fieldByName(QStringLiteral("RATE"))->setValue(4.5));
    QCOMPARE(text.text(), QStringLiteral("4.50"));
    QVERIFY_ENGINE(p.dataset->cancel());
    QCOMPARE(text.text(), QStringLiteral("3.00"));
}

// Supplies main with the application object; the moc include is needed because Q_OBJECT classes
// live in this .cpp.
QTEST_MAIN(TestDBEdit)
#include "tst_dbedit.moc"

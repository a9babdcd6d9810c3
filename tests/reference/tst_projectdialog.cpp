// The project dialog and the activities allowed on a project: the check list and its ticks, the
// popup commands, the collapsed and enlarged states, and the two all-or-nothing saves: Ok (the
// project with its links) and the deletion of a project with its links.

#include "ReferenceFixture.h"

#include "Prj.h"
#include "PrjAm.h"

#include "DBGrid.h"

#include <QListWidget>
#include <QMenu>
#include <QtTest>

namespace
{
// "Design" or "Design [x]" per item of the check list.
QStringList items(QDialog* d)
{
    // Walks the check list in display order and appends " [x]" to ticked items, so a comparison
    // with one expected list checks the order, the descriptions and the ticks together.
    QStringList out;
    auto* list = d->findChild<QListWidget*>("CheckListBox1");
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text()
                + (list->item(i)->checkState() == Qt::Checked ? QStringLiteral(" [x]") : QString());
    return out;
}

// Passing on=false unticks the item instead. A missing description fails through QVERIFY2, which
// returns only from this helper, so the calling driver carries on and the failure is still
// recorded.
void tick(QDialog* d, const QString& description, bool on = true)
{
    auto* list = d->findChild<QListWidget*>("CheckListBox1");
    const auto found = list->findItems(description, Qt::MatchExactly);
    QVERIFY2(!found.isEmpty(), qPrintable(description));
    found.first()->setCheckState(on ? Qt::Checked : Qt::Unchecked);
}

// Makes the matching item current without changing its tick. The popup's edit and delete commands
// act on the current item, and without one they show a warning instead.
void select(QDialog* d, const QString& description)
{
    auto* list = d->findChild<QListWidget*>("CheckListBox1");
    const auto found = list->findItems(description, Qt::MatchExactly);
    QVERIFY2(!found.isEmpty(), qPrintable(description));
    list->setCurrentItem(found.first());
}

// The static_cast does no runtime check, so this is only valid for the dialog handed to the
// "FPrjAm" driver.
TFPrjAm* dialogOf(QDialog* d)
{
    return static_cast<TFPrjAm*>(d);
}
}

// Each slot starts from the data that init stores. A toolbar click on the project window opens a
// dialog, and the lambda stored in f.drivers under that dialog's name then plays the user. Results
// are read back with SQL through the fixture.
class TestProjectDialog : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void collapsedAndEnlarged();
    void editShowsTheLinksTickedAndRewritesThem();
    void addWithoutEnlargingSavesNoLinks();
    void addWithTicksSavesThem();
    void takenNumberFailsBeforeAnyLink();
    void emptySelection_data();
    void emptySelection();
    void addingAnActivityKeepsTheTicks();
    void editActivityNeedsASelection();
    void deletingATickedActivity();
    void popupShortcutsBelongToTheList();
    void failedOkChangesNothing_data();
    void failedOkChangesNothing();
    void refusedDeletionKeepsProjectAndLinks_data();
    void refusedDeletionKeepsProjectAndLinks();
    void renders();

private:
    void openWindow();
    QStringList links(const QString& project)
    {
        return f.rows(
            QStringLiteral("SELECT ACTCOD FROM PrjAct WHERE PRJCOD = '%1' ORDER BY ACTCOD").arg(project));
    }

    ReferenceFixture f;
    std::unique_ptr<TFPrj> window;
    QStringList events; // deletes and posts of links, as TabPrjAct saw them
};

// Stored links: P1 to Design (3) and Build (7), P2 to Meetings (5). Activity 7 is P1's link that
// other workstations lock in the tests below.
void TestProjectDialog::init()
{
    f.create();
    f.addProject("P1", "Bridge");
    f.addProject("P2", "Canal");
    // By description: Build (7), Design (3), Meetings (5), Testing (1).
    f.addActivity(1, "Testing");
    f.addActivity(3, "Design");
    f.addActivity(5, "Meetings");
    f.addActivity(7, "Build");
    f.addLink("P1", 3);
    f.addLink("P1", 7);
    f.addLink("P2", 5);
    // QtTest reuses one test object for every slot, so the list would otherwise keep the events of
    // earlier slots.
    events.clear();
}

void TestProjectDialog::cleanup()
{
    // The window goes first, then the fixture it reads from.
    window.reset();
    // The hooks capture this object and append to events. They are cleared before the fixture is
    // destroyed, so no later dataset operation runs them.
    if (FData) {
        FData->TabPrjAct->setBeforeDelete({});
        FData->TabPrjAct->setBeforePost({});
    }
    f.destroy();
}

void TestProjectDialog::openWindow()
{
    // Each hook records the ACTCOD of the row about to be deleted or posted, as "delete 3" or
    // "post 7". The tests use this to check the order in which links are written.
    f.open();
    window = std::make_unique<TFPrj>();
    FData->TabPrjAct->setBeforeDelete(
        [this](qdb::Dataset&) { events << "delete " + FData->TabPrjActACTCOD->asString(); });
    FData->TabPrjAct->setBeforePost(
        [this](qdb::Dataset&) { events << "post " + FData->TabPrjActACTCOD->asString(); });
    // ToolButton2Click edits the current project, so the tests that edit rely on P1 being current
    // after opening.
    QCOMPARE(FData->TabPrjPRJCOD->asString(), QStringLiteral("P1"));
}

void TestProjectDialog::collapsedAndEnlarged()
{
    openWindow();
    f.drivers["FPrjAm"] = [&](QDialog* d) {
        auto* list = d->findChild<QListWidget*>("CheckListBox1");
        auto* toggle = d->findChild<QPushButton*>("BitBtn3");
        auto* ok = d->findChild<QPushButton*>("BitBtn1");
        auto* cancel = d->findChild<QPushButton*>("BitBtn2");
        auto* code = d->findChild<QLineEdit*>("DBEdit1");
        // The design, widened by what a twelve-character code needs beyond its 81 pixels; the
        // buttons keep to the right edge, the toggle as wide as its longer caption.
        const int grow = code->width() - 81;
        DVERIFY(grow >= 0);
        DCOMPARE(d->size(), QSize(395 + grow, 183));
        DCOMPARE(toggle->text(), QStringLiteral("Activities >> "));
        DCOMPARE(toggle->toolTip(), QStringLiteral("Activities"));
        DCOMPARE(toggle->geometry().right(), 386 + grow);
        DCOMPARE(toggle->y(), 112);
        DVERIFY(toggle->width() >= 83);
        // The toggle must fit the longer caption ahead of time, because clicking it swaps
        // "Activities >> " for "Activities << " without resizing.
        DVERIFY(toggle->fontMetrics().horizontalAdvance(QStringLiteral("Activities << ")) < toggle->width());
        DVERIFY(list->isHidden());
        DCOMPARE(ok->geometry(), QRect(232 + grow, 151, 75, 25));
        DCOMPARE(cancel->geometry(), QRect(312 + grow, 151, 75, 25));
        DVERIFY(ok->isDefault());
        DCOMPARE(f.text(d, "Label1"), QStringLiteral("Editing a project"));
        DVERIFY(!code->isEnabled());
        DCOMPARE(d->focusWidget(), d->findChild<QLineEdit*>("DBEdit2"));
        toggle->click();
        // Enlarging adds 104 pixels of height (183 to 287). Ok and Cancel move down by the same
        // 104 (151 to 255). The list's right edge, 8 + 379 = 387, lines up with Cancel's (312 +
        // 75).
        DCOMPARE(d->size(), QSize(395 + grow, 287));
        DCOMPARE(toggle->text(), QStringLiteral("Activities << "));
        DVERIFY(!list->isHidden());
        DCOMPARE(list->geometry(), QRect(8, 150, 379 + grow, 97));
        // Enlarging makes the first item current. The F2 and edit-activity tests below depend on
        // this.
        DCOMPARE(list->currentRow(), 0);
        DCOMPARE(ok->y(), 255);
        DCOMPARE(cancel->y(), 255);
        toggle->click();
        DCOMPARE(d->size(), QSize(395 + grow, 183));
        DVERIFY(list->isHidden());
        DCOMPARE(ok->y(), 151);
        f.click(d, "BitBtn2");
        return d->result();
    };
    window->ToolButton2Click();
    // Exactly one dialog was opened, and Cancel left the project in Browse.
    QCOMPARE(f.dialogs->dialogs, QStringList { "FPrjAm" });
    QCOMPARE(FData->TabPrj->state(), qdb::Dataset::State::Browse);
}

void TestProjectDialog::editShowsTheLinksTickedAndRewritesThem()
{
    openWindow();
    QStringList shown;
    f.drivers["FPrjAm"] = [&](QDialog* d) {
        f.click(d, "BitBtn3");
        shown = items(d);
        f.click(d, "BitBtn1");
        return d->result();
    };
    window->ToolButton2Click();
    // Build and Design are P1's stored links (7 and 3), listed by description.
    QCOMPARE(shown, (QStringList { "Build [x]", "Design [x]", "Meetings", "Testing" }));
    QVERIFY(f.errors.isEmpty());
    QCOMPARE(links("P1"), (QStringList { "3", "7" }));
    QCOMPARE(links("P2"), QStringList { "5" });
    // Written back as a whole, in list order.
    QCOMPARE(events, (QStringList { "delete 3", "delete 7", "post 7", "post 3" }));
    // The detail dataset shows the rewritten links after the save.
    QCOMPARE(FData->TabPrjAct->recordCount(), 2);
}

void TestProjectDialog::addWithoutEnlargingSavesNoLinks()
{
    openWindow();
    QStringList shown;
    f.drivers["FPrjAm"] = [&](QDialog* d) {
        DCOMPARE(f.text(d, "Label1"), QStringLiteral("Adding a project"));
        DVERIFY(d->findChild<QLineEdit*>("DBEdit1")->isEnabled());
        DCOMPARE(d->focusWidget(), d->findChild<QLineEdit*>("DBEdit1"));
        shown = items(d);
        // Typed in lower case, yet the stored and current code is P9.
        f.type(d, "DBEdit1", "p9");
        f.type(d, "DBEdit2", "Harbour");
        f.click(d, "BitBtn1");
        return d->result();
    };
    window->ToolButton1Click();
    QCOMPARE(
        shown, (QStringList { "Build", "Design", "Meetings", "Testing" })); // every activity, none ticked
    QVERIFY(f.errors.isEmpty());
    QCOMPARE(f.rows("SELECT PRJCOD, PRJDES FROM Prj WHERE PRJCOD = 'P9'"), QStringList { "P9/Harbour" });
    // Nothing was ticked and the list was never enlarged, so no link is stored.
    QCOMPARE(links("P9"), QStringList());
    QCOMPARE(FData->TabPrjPRJCOD->asString(), QStringLiteral("P9"));
}

void TestProjectDialog::addWithTicksSavesThem()
{
    openWindow();
    f.drivers["FPrjAm"] = [&](QDialog* d) {
        f.type(d, "DBEdit1", "P9");
        f.type(d, "DBEdit2", "Harbour");
        f.click(d, "BitBtn3");
        tick(d, "Testing");
        tick(d, "Meetings");
        f.click(d, "BitBtn1");
        return d->result();
    };
    window->ToolButton1Click();
    QVERIFY(f.errors.isEmpty());
    // Testing is activity 1 and Meetings is activity 5.
    QCOMPARE(links("P9"), (QStringList { "1", "5" }));
    QCOMPARE(FData->TabPrjAct->recordCount(), 2);
}

void TestProjectDialog::takenNumberFailsBeforeAnyLink()
{
    openWindow();
    bool stayed = false;
    f.drivers["FPrjAm"] = [&](QDialog* d) {
        f.type(d, "DBEdit1", "P2");
        f.type(d, "DBEdit2", "Another canal");
        f.click(d, "BitBtn3");
        tick(d, "Build");
        f.click(d, "BitBtn1");
        // A result of 0 while the dialog is still visible means Ok did not close it.
        stayed = d->isVisible() && d->result() == 0;
        DCOMPARE(FData->TabPrj->state(), qdb::Dataset::State::Insert);
        DCOMPARE(f.text(d, "DBEdit2"), QStringLiteral("Another canal"));
        f.click(d, "BitBtn2");
        return d->result();
    };
    window->ToolButton1Click();
    QVERIFY(stayed);
    QCOMPARE(f.errors, QStringList { "Unable to add a project. | A record with this key already exists." });
    // No link write happened: the taken code P2 is refused before the links are touched. P2's own
    // link and description stay as stored.
    QCOMPARE(events, QStringList());
    QCOMPARE(links("P2"), QStringList { "5" });
    QCOMPARE(f.rows("SELECT PRJDES FROM Prj WHERE PRJCOD = 'P2'"), QStringList { "Canal" });
}

void TestProjectDialog::emptySelection_data()
{
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QStringList>("after");
    QTest::newRow("then Ok: no links") << true << QStringList();
    QTest::newRow("then Cancel: links unchanged") << false << QStringList { "3", "7" };
}

void TestProjectDialog::emptySelection()
{
    QFETCH(bool, ok);
    QFETCH(QStringList, after);
    openWindow();
    QStringList shown;
    f.drivers["FPrjAm"] = [&](QDialog* d) {
        f.click(d, "BitBtn3");
        // Clears every tick in the list.
        dialogOf(d)->Viderlaslection1Click();
        shown = items(d);
        f.click(d, ok ? "BitBtn1" : "BitBtn2");
        return d->result();
    };
    window->ToolButton2Click();
    QCOMPARE(shown, (QStringList { "Build", "Design", "Meetings", "Testing" }));
    // Ok with no ticks removes P1's links 3 and 7, while Cancel keeps them. In both cases the
    // project returns to Browse.
    QCOMPARE(links("P1"), after);
    QCOMPARE(FData->TabPrj->state(), qdb::Dataset::State::Browse);
}

void TestProjectDialog::addingAnActivityKeepsTheTicks()
{
    // The counter is at 20, so the activity added from the popup gets code 20.
    f.setCounter(20);
    openWindow();
    QStringList shown;
    QStringList remembered;
    int selected = 0;
    f.drivers["FActAm"] = [&](QDialog* d) {
        f.type(d, "DBEdit2", "Analysis");
        f.click(d, "BitBtn1");
        return d->result();
    };
    f.drivers["FPrjAm"] = [&](QDialog* d) {
        f.click(d, "BitBtn3");
        tick(d, "Testing");
        tick(d, "Build", false);
        // The ticks are now Design (3) and Testing (1). The new activity is added through the
        // "FActAm" driver, and the list is then reloaded.
        dialogOf(d)->Ajouteruneaction1Click();
        shown = items(d);
        remembered = dialogOf(d)->rememberedActivities();
        selected = d->findChild<QListWidget*>("CheckListBox1")->currentRow();
        f.click(d, "BitBtn1");
        return d->result();
    };
    window->ToolButton2Click();
    QVERIFY(f.errors.isEmpty());
    // The ticked codes are kept in list order while the list reloads: Design before Testing.
    QCOMPARE(remembered, (QStringList { "3", "1" }));
    // "Analysis" sorts first after the reload, and the remembered ticks are restored. No item is
    // current (row -1).
    QCOMPARE(shown, (QStringList { "Analysis", "Build", "Design [x]", "Meetings", "Testing [x]" }));
    QCOMPARE(selected, -1);
    QCOMPARE(f.rows("SELECT ACTCOD FROM Act WHERE ACTDES = 'Analysis'"), QStringList { "20" });
    // The Ok stores exactly the restored ticks, codes 1 and 3.
    QCOMPARE(links("P1"), (QStringList { "1", "3" }));
}

void TestProjectDialog::editActivityNeedsASelection()
{
    openWindow();
    QString edited;
    f.drivers["FActAm"] = [&](QDialog* d) {
        edited = f.text(d, "DBEdit2");
        f.type(d, "DBEdit2", "Building");
        f.click(d, "BitBtn1");
        return d->result();
    };
    QStringList shown;
    f.drivers["FPrjAm"] = [&](QDialog* d) {
        f.click(d, "BitBtn3");
        // The first call edits Build, which is current after enlarging. The driver renames it
        // Building, and its tick survives the reload.
        dialogOf(d)->Modifieruneaction1Click(); // the first item, selected on enlarging
        shown = items(d);
        // After the reload nothing is current, so each of these calls only shows a message and
        // opens no dialog. That is why "FActAm" appears once.
        dialogOf(d)->Modifieruneaction1Click(); // nothing selected after the reload
        dialogOf(d)->Effaceruneaction1Click();
        f.click(d, "BitBtn2");
        return d->result();
    };
    window->ToolButton2Click();
    QCOMPARE(edited, QStringLiteral("Build"));
    QCOMPARE(shown, (QStringList { "Building [x]", "Design [x]", "Meetings", "Testing" }));
    QCOMPARE(f.dialogs->dialogs, (QStringList { "FPrjAm", "FActAm" }));
    QCOMPARE(f.dialogs->messages.size(), 2);
    QCOMPARE(f.dialogs->messages[0].caption, QStringLiteral("Warning ..."));
    QCOMPARE(f.dialogs->messages[0].text, QStringLiteral("To edit an activity, you must first select one."));
    QCOMPARE(f.dialogs->messages[0].icon, qui::Icon::Information);
    QCOMPARE(f.dialogs->messages[0].buttons, qui::Buttons::Ok);
    QCOMPARE(
        f.dialogs->messages[1].text, QStringLiteral("To delete an activity, you must first select one."));
    QCOMPARE(f.rows("SELECT ACTDES FROM Act WHERE ACTCOD = 7"), QStringList { "Building" });
    // Cancel leaves P1's links alone, but the rename was stored by the activity dialog itself.
    QCOMPARE(links("P1"), (QStringList { "3", "7" })); // cancelled
}

void TestProjectDialog::deletingATickedActivity()
{
    openWindow();
    QStringList shown;
    f.drivers["FPrjAm"] = [&](QDialog* d) {
        f.click(d, "BitBtn3");
        select(d, "Build");
        // Queues Yes as the answer to the deletion confirmation.
        f.dialogs->answers = { qui::Answer::Yes };
        dialogOf(d)->Effaceruneaction1Click();
        shown = items(d);
        f.click(d, "BitBtn1");
        return d->result();
    };
    window->ToolButton2Click();
    QCOMPARE(f.dialogs->messages.size(), 1);
    QCOMPARE(f.dialogs->messages[0].text, QStringLiteral("Do you really want to delete this activity?"));
    // Build disappears from the list together with its tick.
    QCOMPARE(shown, (QStringList { "Design [x]", "Meetings", "Testing" }));
    QCOMPARE(f.scalar("SELECT count(*) FROM Act WHERE ACTCOD = 7"),
        QStringLiteral("0")); // from the activities themselves
    // Ok then saves only Design (3).
    QCOMPARE(links("P1"), QStringList { "3" });
}

void TestProjectDialog::popupShortcutsBelongToTheList()
{
    openWindow();
    QStringList shown;
    f.drivers["FActAm"] = [&](QDialog* d) {
        f.click(d, "BitBtn2");
        return d->result();
    };
    f.drivers["FPrjAm"] = [&](QDialog* d) {
        auto* list = d->findChild<QListWidget*>("CheckListBox1");
        auto* name = d->findChild<QLineEdit*>("DBEdit2");
        d->activateWindow();
        // Key clicks reach the focused widget only once the dialog is the active window.
        DVERIFY(QTest::qWaitForWindowActive(d));
        name->setFocus();
        QTest::keyClick(name, Qt::Key_Home);
        // Home then Delete removes the first letter of "Bridge" in the line edit.
        QTest::keyClick(name, Qt::Key_Delete); // edits the text, deletes no activity
        DCOMPARE(name->text(), QStringLiteral("ridge"));
        f.click(d, "BitBtn3");
        list->setFocus();
        // F2 edits the current item and Insert adds one. Each opens "FActAm", which the driver
        // above cancels, so Act keeps its four rows.
        QTest::keyClick(list, Qt::Key_F2); // the first item is selected: edit it
        QTest::keyClick(list, Qt::Key_Insert);
        // The popup menu gives the focus to the list first.
        name->setFocus();
        // Requesting the popup moves the focus from the line edit to the list.
        emit list->customContextMenuRequested(QPoint(5, 5));
        DCOMPARE(d->focusWidget(), static_cast<QWidget*>(list));
        if (auto* menu = d->findChild<QMenu*>("PopupMenu1"))
            menu->close();
        f.click(d, "BitBtn2");
        return d->result();
    };
    window->ToolButton2Click();
    QCOMPARE(f.dialogs->dialogs, (QStringList { "FPrjAm", "FActAm", "FActAm" }));
    QCOMPARE(f.rows("SELECT count(*) FROM Act"), QStringList { "4" });
    // Cancel discards the "ridge" typed into the description.
    QCOMPARE(f.rows("SELECT PRJDES FROM Prj WHERE PRJCOD = 'P1'"), QStringList { "Bridge" });
}

void TestProjectDialog::failedOkChangesNothing_data()
{
    QTest::addColumn<bool>("adding");
    QTest::newRow("editing: a link locked by another workstation") << false;
    QTest::newRow("adding: the second link refused") << true;
}

void TestProjectDialog::failedOkChangesNothing()
{
    // Editing P1: the other workstation holds link P1/7. Adding P9: the second link post throws.
    // In both cases Ok must store nothing and leave the dialog open.
    QFETCH(bool, adding);
    openWindow();
    const QString project = adding ? QStringLiteral("P9") : QStringLiteral("P1");
    const QStringList before = f.rows("SELECT PRJCOD, PRJDES FROM Prj ORDER BY PRJCOD");
    const QStringList linksBefore = f.rows("SELECT PRJCOD, ACTCOD FROM PrjAct ORDER BY PRJCOD, ACTCOD");

    auto other = f.otherWorkstation();
    auto otherLinks = f.tableOf(other.get(), QStringLiteral("PrjAct.db"));
    std::function<void(qdb::Dataset&)> refuse;
    if (adding) {
        // Stands for any refusal of the storage after the project and a first link are written.
        int posts = 0;
        // posts lives in this mutable lambda's own copy and counts only posts made under this
        // hook. The first link post passes and the second throws.
        FData->TabPrjAct->setBeforePost([this, posts](qdb::Dataset&) mutable {
            events << "post " + FData->TabPrjActACTCOD->asString();
            if (++posts == 2)
                throw qdb::EngineError(qdb::ErrorCode::IoError, QStringLiteral("Cannot write PrjAct.db"));
        });
    } else {
        // P1/7 is Build. It stays ticked, so the save must rewrite it and runs into the lock.
        QVERIFY(otherLinks->locate("PRJCOD;ACTCOD", { QStringLiteral("P1"), 7 }));
        otherLinks->edit(); // the other workstation holds the link P1/7
    }

    QStringList shownAfterFailure, ticksAfterFailure;
    qdb::Dataset::State stateAfterFailure {};
    int linksShownAfterFailure = -1;
    QStringList storedDuringFailure, linksStoredDuringFailure;
    f.drivers["FPrjAm"] = [&](QDialog* d) {
        if (adding)
            f.type(d, "DBEdit1", project);
        f.type(d, "DBEdit2", "Typed description");
        f.click(d, "BitBtn3");
        // When editing, the ticks become Build, Meetings and Testing, that is codes 7, 5 and 1.
        if (!adding)
            tick(d, "Design", false);
        tick(d, "Testing");
        tick(d, "Meetings");
        f.click(d, "BitBtn1");
        // These snapshots are taken right after the failed Ok and before the obstacle is removed.
        shownAfterFailure = { f.text(d, "DBEdit1"), f.text(d, "DBEdit2") };
        ticksAfterFailure = items(d);
        stateAfterFailure = FData->TabPrj->state();
        linksShownAfterFailure = FData->TabPrjAct->recordCount();
        storedDuringFailure = f.rows("SELECT PRJCOD, PRJDES FROM Prj ORDER BY PRJCOD");
        linksStoredDuringFailure = f.rows("SELECT PRJCOD, ACTCOD FROM PrjAct ORDER BY PRJCOD, ACTCOD");
        // Removing the hook also stops the recording of posts into events, which this test does
        // not check.
        DVERIFY(d->isVisible());
        // The obstacle goes away; Ok again saves it all.
        if (adding)
            FData->TabPrjAct->setBeforePost({});
        else
            otherLinks->cancel();
        f.click(d, "BitBtn1");
        return d->result();
    };
    if (adding)
        window->ToolButton1Click();
    else
        window->ToolButton2Click();

    QCOMPARE(f.errors,
        QStringList { adding
                ? QStringLiteral("Unable to add a project. | ")
                : QStringLiteral("Unable to edit this project. | This record is locked by another user.") });
    // Nothing of the failed Ok was stored...
    QCOMPARE(storedDuringFailure, before);
    QCOMPARE(linksStoredDuringFailure, linksBefore);
    // ...the datasets showed what is stored, and the dialog what the user typed and ticked.
    QCOMPARE(stateAfterFailure, adding ? qdb::Dataset::State::Insert : qdb::Dataset::State::Edit);
    // The new project has no stored links (0). P1 still shows its stored 3 and 7 (2).
    QCOMPARE(linksShownAfterFailure, adding ? 0 : 2);
    QCOMPARE(shownAfterFailure, (QStringList { project, "Typed description" }));
    QCOMPARE(ticksAfterFailure,
        adding ? (QStringList { "Build", "Design", "Meetings [x]", "Testing [x]" })
               : (QStringList { "Build [x]", "Design", "Meetings [x]", "Testing [x]" }));
    // The second Ok stored the project with exactly its ticked links.
    QCOMPARE(f.rows(QStringLiteral("SELECT PRJDES FROM Prj WHERE PRJCOD = '%1'").arg(project)),
        QStringList { "Typed description" });
    // Adding stores Testing (1) and Meetings (5). Editing stores 1, 5 and the untouched 7, without
    // the unticked 3.
    QCOMPARE(links(project), adding ? (QStringList { "1", "5" }) : (QStringList { "1", "5", "7" }));
    QCOMPARE(links("P2"), QStringList { "5" });
    QCOMPARE(FData->TabPrj->state(), qdb::Dataset::State::Browse);
    QCOMPARE(FData->TabPrjPRJCOD->asString(), project);
    // The link count the detail dataset shows matches what was stored.
    QCOMPARE(FData->TabPrjAct->recordCount(), adding ? 2 : 3);
}

void TestProjectDialog::refusedDeletionKeepsProjectAndLinks_data()
{
    QTest::addColumn<bool>("timesheets");
    QTest::addColumn<QString>("error");
    QTest::newRow("the project still has timesheets")
        << true
        << "Unable to delete this project. | This record is used by the system and cannot be deleted.";
    QTest::newRow("a link locked by another workstation")
        << false << "Unable to delete this project. | This record is locked by another user.";
}

void TestProjectDialog::refusedDeletionKeepsProjectAndLinks()
{
    QFETCH(bool, timesheets);
    QFETCH(QString, error);
    // P1 now has three links: 3, 7 and 9. Employee E1 is only needed for the timesheet entry on
    // P1.
    f.addActivity(9, "Support");
    f.addLink("P1", 9);
    f.addEmployee("E1", "Zoe");
    if (timesheets)
        f.addEntry(1, "E1", "P1", 3);
    openWindow();
    auto other = f.otherWorkstation();
    auto otherLinks = f.tableOf(other.get(), QStringLiteral("PrjAct.db"));
    if (!timesheets) {
        QVERIFY(otherLinks->locate("PRJCOD;ACTCOD", { QStringLiteral("P1"), 9 }));
        // Deletion removes links in code order, so 9 is reached last, after 3 and 7 were already
        // deleted.
        otherLinks->edit(); // the last link, after the others were deleted
    }
    window->ToolButton3Click();
    QCOMPARE(f.errors, QStringList { error });
    QCOMPARE(events,
        (QStringList { "delete 3", "delete 7", "delete 9" })); // the links went first, then came the refusal
    QCOMPARE(f.rows("SELECT PRJCOD FROM Prj ORDER BY PRJCOD"), (QStringList { "P1", "P2" }));
    QCOMPARE(links("P1"), (QStringList { "3", "7", "9" }));
    // The windows show the project and its links as they are stored.
    QCOMPARE(FData->TabPrjPRJCOD->asString(), QStringLiteral("P1"));
    QCOMPARE(FData->TabPrjAct->recordCount(), 3);
    QCOMPARE(window->grid()->model()->rowCount(), 2);
    // Once the obstacle is gone the deletion goes through, links and all.
    f.errors.clear();
    if (timesheets)
        f.exec("DELETE FROM Tem");
    else
        otherLinks->cancel();
    window->ToolButton3Click();
    QVERIFY(f.errors.isEmpty());
    QCOMPARE(f.rows("SELECT PRJCOD FROM Prj"), QStringList { "P2" });
    // The second deletion removes P1 together with all three links.
    QCOMPARE(links("P1"), QStringList());
}

void TestProjectDialog::renders()
{
    openWindow();
    f.drivers["FPrjAm"] = [&](QDialog* d) {
        // Saves the collapsed and the enlarged dialog as images in the temporary directory, then
        // leaves with Cancel.
        DVERIFY(d->grab().save(QDir::tempPath() + QStringLiteral("/qm-prjam.png")));
        f.click(d, "BitBtn3");
        DVERIFY(d->grab().save(QDir::tempPath() + QStringLiteral("/qm-prjam-enlarged.png")));
        f.click(d, "BitBtn2");
        return d->result();
    };
    window->ToolButton2Click();
}

// The test class is declared in this .cpp file, so its moc output is included right after.
QTEST_MAIN(TestProjectDialog)
#include "tst_projectdialog.moc"

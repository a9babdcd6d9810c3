/*
 * Tests the panel grid, which draws each visible row of a dataset as one panel through a paint
 * hook. Panels wires a grid to a People dataset and its source, and logs every hook call in
 * `painted`. Tests grab the grid to force a paint pass, then read that log with paintedRows and
 * inspect the grabbed image with hasInk or by sampling pixels. init and cleanup install an error
 * hook that collects each reported exception into `errors`, which several tests require to stay
 * empty.
 */
#include "DBCtrlGrid.h"
#include "ErrorReporter.h"
#include "TestEnv.h"
#include "UiFixture.h"

#include <QAccessible>
#include <QPainter>
#include <QScrollBar>
#include <QSignalSpy>
#include <QtTest>

using namespace qui;
using namespace uifixture;

namespace
{

// One call of the paint hook: the row index it was given, the CODE value the dataset held at that
// moment, and the selected flag.
struct Painted {
    int row;
    QString code;
    bool selected;
};

// A panel list over p drawing CODE, NAME and RATE, recording every call of its paint hook.
struct Panels {
    DBCtrlGrid grid;
    // Kept in call order and only ever appended to; tests clear it between grabs so that one paint
    // pass can be counted on its own.
    QList<Painted> painted;

    Panels(People& p, int rows, int height)
    {
        // With no frame the panels start at the widget's top edge, which the pixel checks at
        // multiples of 41 rely on.
        grid.setFrameShape(QFrame::NoFrame);
        grid.setRowCount(rows);
        grid.resize(300, height);
        qdb::Dataset* ds = p.dataset.get();
        // The hook reads the fields from the dataset, not from `row`, so the recorded code shows
        // whether the grid placed the dataset on that row before calling.
        grid.setPaintPanel([this, ds](QPainter& painter, const QRect& rect, int row, bool selected) {
            const QString code = ds->fieldByName(QStringLiteral("CODE"))->asString();
            painted << Painted { row, code, selected };
            painter.drawText(rect.adjusted(8, 4, 0, 0), Qt::AlignLeft | Qt::AlignTop, code);
            painter.drawText(rect.adjusted(88, 4, 0, 0), Qt::AlignLeft | Qt::AlignTop,
                ds->fieldByName(QStringLiteral("NAME"))->asString());
            painter.drawText(rect.adjusted(8, 22, 0, 0), Qt::AlignLeft | Qt::AlignTop,
                ds->fieldByName(QStringLiteral("RATE"))->displayText() + QStringLiteral(" hour(s)"));
        });
        // The tests expect these fields to give the accessible list name "CODE, NAME" and each
        // item's name, code then name joined by a space.
        grid.setPanelTextFields({ QStringLiteral("CODE"), QStringLiteral("NAME") });
        grid.setDataSource(p.source.get());
    }

    // Grabbing paints the widget, so each call is one paint pass that fills `painted`.
    QImage image() { return grid.grab().toImage(); }
    // Duplicates collapse in the set, so tests also compare painted.size() to catch a row drawn
    // twice.
    QSet<int> paintedRows() const
    {
        QSet<int> rows;
        for (const Painted& p : painted)
            rows << p.row;
        return rows;
    }
};

// Whether anything is drawn in the area besides the colour of its bottom right corner.
bool hasInk(const QImage& img, const QRect& area)
{
    // The background is the area's bottom-right pixel, so the area must lie inside the image; the
    // scan stops at the first pixel of another colour.
    const QColor background = img.pixelColor(area.right(), area.bottom());
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (img.pixelColor(x, y) != background)
                return true;
    return false;
}

// Inclusive on both ends; first greater than last gives an empty set.
QSet<int> range(int first, int last)
{
    QSet<int> s;
    for (int i = first; i <= last; ++i)
        s << i;
    return s;
}

} // namespace

class TestDBCtrlGrid : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void panelHeightFollowsRowCount_data();
    void panelHeightFollowsRowCount();
    void highlightsCurrentRecord();
    void paintHookSeesItsRow_data();
    void paintHookSeesItsRow();
    void clickAndKeysMoveDataset();
    void readsOnlyVisibleRows();
    void editedRecordDrawnFromBuffer();
    void insertedRecordHidesNoStoredRow();
    void accessibilityExposesPanels();
    void rendersToPng();

private:
    std::unique_ptr<TestEnv> env;
    QStringList errors;
};

void TestDBCtrlGrid::init()
{
    // A fresh environment for each test, so the stored backend gets a new database directory every
    // time.
    env = std::make_unique<TestEnv>();
    errors.clear();
    setErrorHook([this](const std::exception& e) { errors << QString::fromUtf8(e.what()); });
}

void TestDBCtrlGrid::cleanup()
{
    // The hook goes before the environment so that nothing reported during teardown reaches this
    // object.
    setErrorHook({});
    env.reset();
}

void TestDBCtrlGrid::panelHeightFollowsRowCount_data()
{
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("panelHeight");
    // The windows set the row count to their height divided by 41.
    QTest::newRow("410 high") << 410 << 410 / 41 << 41;
    // 409 / 41 gives 9 rows, and 409 / 9 = 45.4, truncated to 45; with 6 rows, 204 / 6 = 34.
    QTest::newRow("409 high") << 409 << 409 / 41 << 45;
    QTest::newRow("204 high, 6 rows") << 204 << 6 << 34;
}

void TestDBCtrlGrid::panelHeightFollowsRowCount()
{
    QFETCH(int, height);
    QFETCH(int, rows);
    QFETCH(int, panelHeight);
    People p = people(Backend::Memory, 20);
    Panels panels(p, rows, height);
    QCOMPARE(panels.grid.rowCount(), rows);
    QCOMPARE(panels.grid.panelHeight(), panelHeight);
    // Setting the height recomputes the row count from the widget height: 410 / 50 = 8, 409 / 50 =
    // 8 and 204 / 50 = 4.
    panels.grid.setPanelHeight(50);
    QCOMPARE(panels.grid.rowCount(), height / 50);
}

void TestDBCtrlGrid::highlightsCurrentRecord()
{
    People p = people(Backend::Memory, 20);
    Panels panels(p, 5, 205);
    panels.grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panels.grid));
    // Record numbers count from 1 and grid rows from 0, so record 3 is row 2.
    QVERIFY_ENGINE(p.dataset->setRecNo(3));
    QCOMPARE(panels.grid.currentRow(), 2);
    const QColor highlight = panels.grid.palette().color(QPalette::Active, QPalette::Highlight);
    QImage img = panels.image();
    // Samples 30 px from the right edge and 38 px down in each 41-px panel; the panel index counts
    // from the top of the view, not from row 0.
    const auto colourAt = [&img](int panel) { return img.pixelColor(img.width() - 30, panel * 41 + 38); };
    QCOMPARE(colourAt(2), highlight);
    QVERIFY(colourAt(1) != highlight);
    QVERIFY(colourAt(3) != highlight);

    // Moving past the last visible panel scrolls to keep the current one in sight.
    QVERIFY_ENGINE(p.dataset->setRecNo(12));
    QCOMPARE(panels.grid.currentRow(), 11);
    // Record 12 is row 11; with 5 panels a top row of 7 shows rows 7 to 11, which puts the current
    // row in panel 4.
    QCOMPARE(panels.grid.topRow(), 7);
    img = panels.image();
    QCOMPARE(colourAt(4), highlight);
    QVERIFY(colourAt(2) != highlight);
}

void TestDBCtrlGrid::paintHookSeesItsRow_data()
{
    QTest::addColumn<Backend>("backend");
    QTest::newRow("memory") << Backend::Memory;
    QTest::newRow("stored") << Backend::Stored;
}

void TestDBCtrlGrid::paintHookSeesItsRow()
{
    QFETCH(Backend, backend);
    People p = people(backend, 30, env->newDatabaseDir());
    // Six panels of 34 px each, as in the third case above.
    Panels panels(p, 6, 6 * 34);
    QVERIFY_ENGINE(p.dataset->setRecNo(4));
    int told = 0;
    connect(p.source.get(), &qdb::DataSource::dataChange, this, [&told]() { ++told; });
    panels.grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panels.grid));
    panels.image();

    // Record 4 is current, so row 3 is the one drawn selected; code(n) takes the 1-based record
    // number, hence row + 1.
    QCOMPARE(panels.paintedRows(), range(0, 5));
    for (const Painted& painted : std::as_const(panels.painted)) {
        QCOMPARE(painted.code, code(painted.row + 1));
        QCOMPARE(painted.selected, painted.row == 3);
    }
    // Drawing came back to the current record and told no other control about its reading.
    QCOMPARE(p.dataset->recNo(), 4);
    QCOMPARE(p.dataset->fieldByName(QStringLiteral("CODE"))->asString(), code(4));
    // The grid moved the dataset to draw every row, yet the source emitted no dataChange.
    QCOMPARE(told, 0);
    QVERIFY(errors.isEmpty());
}

void TestDBCtrlGrid::clickAndKeysMoveDataset()
{
    People p = people(Backend::Memory, 40);
    Panels panels(p, 5, 205);
    QSignalSpy doubleClicked(&panels.grid, &DBCtrlGrid::doubleClicked);
    panels.grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panels.grid));

    // The top row is 0, so panel 3 is row 3, which is record 4.
    QTest::mouseClick(panels.grid.viewport(), Qt::LeftButton, {}, panels.grid.panelRect(3).center());
    QCOMPARE(p.dataset->recNo(), 4);
    QCOMPARE(panels.grid.currentRow(), 3);
    QTest::mouseDClick(panels.grid.viewport(), Qt::LeftButton, {}, panels.grid.panelRect(1).center());
    QCOMPARE(p.dataset->recNo(), 2);
    QCOMPARE(doubleClicked.size(), 1);

    struct Step {
        Qt::Key key;
        int recNo;
    };
    // Traced from record 2: Down gives 3 and Up gives 2; PageDown moves one page of 5 to 7; End
    // gives 40, PageUp goes back 5 to 35, and Home gives 1.
    for (const Step& s : { Step { Qt::Key_Down, 3 }, Step { Qt::Key_Up, 2 }, Step { Qt::Key_PageDown, 7 },
             Step { Qt::Key_End, 40 }, Step { Qt::Key_PageUp, 35 }, Step { Qt::Key_Home, 1 } }) {
        QTest::keyClick(&panels.grid, s.key);
        QCOMPARE(p.dataset->recNo(), s.recNo);
        QCOMPARE(panels.grid.currentRow(), s.recNo - 1);
        QVERIFY(panels.grid.isRowVisible(s.recNo - 1));
    }
    QVERIFY(errors.isEmpty());
}

void TestDBCtrlGrid::readsOnlyVisibleRows()
{
    People p = people(Backend::Memory, 10000);
    int moves = 0;
    // Counts every move of the dataset, so the test can bound how many records the grid read.
    p.dataset->setAfterScroll([&moves](qdb::Dataset&) { ++moves; });
    Panels panels(p, 10, 410);
    panels.grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panels.grid));
    panels.image();
    QCOMPARE(panels.paintedRows(), range(0, 9));
    QCOMPARE(panels.painted.size(), 10);
    // Ten rows read, plus one move back to the current record.
    QVERIFY2(moves <= 10 + 1, qPrintable(QString::number(moves))); // the rows, and back

    // Drawn again without a change: the panels kept, nothing read.
    panels.painted.clear();
    moves = 0;
    panels.image();
    // No data changed, so the grid reuses its kept panel pictures and neither calls the hook nor
    // moves the dataset.
    QCOMPARE(panels.painted.size(), 0);
    QCOMPARE(moves, 0);

    // The end of the table: only its last panels.
    panels.painted.clear();
    // The last record is 10000, so the visible rows are 9990 to 9999 and the current record stays
    // 10000 after drawing.
    QVERIFY_ENGINE(p.dataset->last());
    moves = 0;
    panels.image();
    QCOMPARE(panels.paintedRows(), range(9990, 9999));
    QCOMPARE(panels.painted.size(), 10);
    QVERIFY2(moves <= 10 + 1, qPrintable(QString::number(moves)));
    QCOMPARE(p.dataset->recNo(), 10000);
}

void TestDBCtrlGrid::editedRecordDrawnFromBuffer()
{
    People p = people(Backend::Memory, 20);
    Panels panels(p, 5, 205);
    panels.grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panels.grid));
    QVERIFY_ENGINE(p.dataset->setRecNo(2));
    panels.image();
    int moves = 0;
    // Counting starts only after the first paint, so it covers just the edit below.
    p.dataset->setAfterScroll([&moves](qdb::Dataset&) { ++moves; });
    panels.painted.clear();

    QVERIFY_ENGINE(p.dataset->edit());
    QVERIFY_ENGINE(p.dataset->fieldByName(QStringLiteral("CODE"))->setValue(QStringLiteral("NEW")));
    // Even for a new size the other panels are drawn again only once it browses: until then they
    // keep their pictures.
    panels.grid.resize(310, 205);
    const QImage img = panels.image();
    // Only row 1, the record in edit (record 2), is drawn again, and its code comes from the
    // unposted buffer.
    QCOMPARE(panels.paintedRows(), QSet<int> { 1 });
    // Panel 3 was not redrawn, yet it still shows ink from its kept picture.
    QVERIFY(hasInk(img, QRect(0, 3 * 41, 300, 41)));
    QCOMPARE(panels.painted.last().code, QStringLiteral("NEW"));
    QCOMPARE(moves, 0);
    QCOMPARE(p.dataset->state(), qdb::Dataset::State::Edit);

    QVERIFY_ENGINE(p.dataset->post());
    panels.painted.clear();
    panels.image();
    // Once posted the dataset browses again, and all five visible rows are drawn afresh.
    QCOMPARE(panels.paintedRows(), range(0, 4));
}

// A record being added is not among the rows until it is posted: meanwhile every stored row,
// the one that was current included, stays on show.
void TestDBCtrlGrid::insertedRecordHidesNoStoredRow()
{
    People p = people(Backend::Memory, 20);
    Panels panels(p, 5, 205);
    panels.grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panels.grid));
    QVERIFY_ENGINE(p.dataset->setRecNo(2));
    // Record 2's panel text, taken before the append so it can be compared afterwards.
    const QString second = panels.grid.panelText(1);
    QVERIFY(!second.isEmpty());
    panels.image();

    QVERIFY_ENGINE(p.dataset->append());
    QVERIFY_ENGINE(p.dataset->fieldByName(QStringLiteral("CODE"))->setValue(QStringLiteral("NEW")));
    const QImage img = panels.image();
    // Each panel's band from 2 px below its top, 37 px high, must carry drawing, so no stored row
    // is left blank while the new record is pending.
    for (int row = 0; row < 5; ++row)
        QVERIFY2(hasInk(img, QRect(0, row * 41 + 2, 300, 37)), qPrintable(QString::number(row)));
    QCOMPARE(panels.grid.panelText(1), second);

    QVERIFY_ENGINE(p.dataset->cancel());
    // Cancelling the append leaves the stored row's text as it was.
    QCOMPARE(panels.grid.panelText(1), second);
}

void TestDBCtrlGrid::accessibilityExposesPanels()
{
    People p = people(Backend::Memory, 20);
    Panels panels(p, 5, 205);
    panels.grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panels.grid));
    QVERIFY_ENGINE(p.dataset->setRecNo(8)); // scrolls: panels show rows 3 to 7
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(&panels.grid);
    QVERIFY(list);
    QCOMPARE(list->role(), QAccessible::List);
    QCOMPARE(list->text(QAccessible::Name), QStringLiteral("CODE, NAME"));
    QCOMPARE(list->childCount(), 5);
    QAccessibleInterface* first = list->child(0);
    QVERIFY(first);
    QCOMPARE(first->role(), QAccessible::ListItem);
    // Child 0 is the top panel, row 3, which holds record 4.
    QCOMPARE(first->text(QAccessible::Name), code(4) + QLatin1Char(' ') + name(4));
    QVERIFY(!first->state().selected);
    QAccessibleInterface* current = list->child(4);
    QCOMPARE(current->text(QAccessible::Name), code(8) + QLatin1Char(' ') + name(8));
    QVERIFY(current->state().selected);
    QCOMPARE(list->indexOfChild(current), 4);
    QCOMPARE(current->parent(), list);
    const QRect r = current->rect();
    // Hit-testing at the centre of the child's rectangle finds that same child.
    QCOMPARE(list->childAt(r.center().x(), r.center().y()), current);
    QCOMPARE(p.dataset->recNo(), 8);
}

void TestDBCtrlGrid::rendersToPng()
{
    People p = people(Backend::Memory, 30);
    Panels panels(p, 6, 6 * 41);
    QVERIFY_ENGINE(p.dataset->setRecNo(3));
    panels.grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panels.grid));
    QVERIFY(panels.grid.verticalScrollBar()->isVisible());
    // Thirty rows with six shown leaves 24 as the largest top row.
    QCOMPARE(panels.grid.verticalScrollBar()->maximum(), 30 - 6);
    // save returns false if the PNG cannot be written, which fails the test.
    QVERIFY(panels.grid.grab().save(QStringLiteral("/tmp/ui-panels.png")));
}

QTEST_MAIN(TestDBCtrlGrid)
#include "tst_dbctrlgrid.moc"

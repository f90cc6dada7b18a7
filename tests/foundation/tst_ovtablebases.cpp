/*
 * Exercises the table model and view bases through a model whose rows are integer keys and which
 * records every sort request, and a view subclass that exposes its width weights and editing
 * state. Each change to the model is bracketed by beginUpdate/endUpdate. The view then looks the
 * selected row up again by its key, and a sort opens the same kind of bracket but ignores a sort
 * started from inside itself. Column widths are shared out of the viewport by per-key weights, and
 * a user resize rescales the weight of the resized column's key. The last test routes the view's
 * trace entries into a temporary log file through the global OvLog instance and clears that
 * instance before reading the file.
 */
#include "foundation/ovlog.h"
#include "foundation/ovtableview.h"
#include "foundation/ovtableviewmodel.h"

#include <QApplication>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cmath>

using ColumnInfo = OvTableViewModel::ColumnInfo;
using SortRequest = QPair<int, int>; // column id, order
using WeightMap = QMap<int, double>;

// Lets QTest data columns carry a list of ColumnInfo, as columnWidths_data does.
Q_DECLARE_METATYPE(QList<ColumnInfo>)

namespace {

// Rows are named by integer keys; each cell shows "key/column id".
class TestModel : public OvTableViewModel
{
public:
    // Columns go straight into the base's m_columns; there is one row per key, in list order,
    // until doSort or rebuild reorders them.
    explicit TestModel(const QList<ColumnInfo>& columns, const QList<int>& keys = {})
        : m_keys(keys)
    {
        m_columns = columns;
    }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override
    {
        // Flat table: only the invisible root has rows.
        return parent.isValid() ? 0 : int(m_keys.size());
    }

    QVariant data(const QModelIndex& index, int role) const override
    {
        // Other roles and rows outside the key list give an invalid QVariant.
        if (role != Qt::DisplayRole || index.row() < 0 || index.row() >= m_keys.size())
            return QVariant();
        // The column part comes from the visible section, so a hidden column never appears: with
        // columns 10, 20 hidden, 30, key 3 in section 1 reads "3/30".
        return QStringLiteral("%1/%2").arg(m_keys[index.row()]).arg(visibleSectionToId(index.column()));
    }

    // Accepts every edit without storing it, so an open editor can commit and close in
    // tabMovesWithoutEditor.
    bool setData(const QModelIndex&, const QVariant&, int) override { return true; }

    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        Qt::ItemFlags f = OvTableViewModel::flags(index);
        // Only the editable switch adds ItemIsEditable; everything else is the base's answer.
        return editable ? f | Qt::ItemIsEditable : f;
    }

    // QList::value gives 0 for a row past the end.
    QVariant rowKey(int row) const override { return m_keys.value(row); }

    int rowOfKey(const QVariant& key) const override
    {
        // Gives -1 for an invalid key or a key no longer in the list, as in the "gone" row of
        // selectionKeptAcrossReset.
        return key.isValid() ? int(m_keys.indexOf(key.toInt())) : -1;
    }

    void doSort(int id, Qt::SortOrder order) override
    {
        // Records each request before acting on it, so tests can count how many sorts reached the
        // model.
        sorts.append({id, int(order)});
        // Calls back into the public sort while already sorting; sortGuards expects the base to
        // drop that nested call, so only one request is recorded.
        if (sortAgainInside)
            sort(0, Qt::DescendingOrder);
        // Rows are ordered by key value whatever column id was asked for: {2, 3, 1} descending
        // becomes {3, 2, 1}.
        std::sort(m_keys.begin(), m_keys.end());
        if (order == Qt::DescendingOrder)
            std::reverse(m_keys.begin(), m_keys.end());
    }

    void rebuild(const QList<int>& keys)
    {
        // The selection tests rely on this pair: the view restores its current row by key once the
        // bracketed change ends.
        beginUpdate();
        m_keys = keys;
        endUpdate();
    }

    void setVisible(int id, bool visible)
    {
        // Bracketed like rebuild because showing or hiding a column shifts every later section.
        beginUpdate();
        for (ColumnInfo& info : m_columns) {
            if (info.id == id)
                info.visible = visible;
        }
        endUpdate();
    }

    // Exposes the base's m_updating so tests can check whether a sort closed its own update or
    // left the caller's open.
    bool updating() const { return m_updating; }

    QList<int> m_keys;
    // Each doSort call as (column id, order), in call order.
    QList<SortRequest> sorts;
    // When set, doSort starts a second sort from inside the first.
    bool sortAgainInside = false;
    // When set, every valid cell also gets ItemIsEditable.
    bool editable = false;
};

class TestView : public OvTableView
{
public:
    using OvTableView::OvTableView;
    // Returned by reference, so userResize reads the very weight the view changed.
    QMap<int, double>& weights() { return m_widthWeights; }
    // True only while an editor is open on a cell.
    bool editing() const { return state() == EditingState; }
};

ColumnInfo col(int id, int widthKey, bool visible = true)
{
    // The title is "Column <id>", which columnLookups and headerAndFlags compare against.
    return ColumnInfo{id, QStringLiteral("Column %1").arg(id), widthKey, visible};
}

// Columns of ids 0, 1, 2, ... with the given width keys, all visible.
QList<ColumnInfo> columnsWithKeys(const QList<int>& keys)
{
    QList<ColumnInfo> columns;
    for (int i = 0; i < keys.size(); ++i)
        columns << col(i, keys[i]);
    return columns;
}

// Gives the view a viewport of exactly the given width.
void setViewportWidth(QAbstractScrollArea& view, int width)
{
    // Frame and scroll bars take this much of the outer width; adding it back makes the viewport
    // exactly the width asked for.
    const int extra = view.width() - view.viewport()->width();
    view.resize(width + extra, 300);
    // Delivers the resize events now, so the header has its new section sizes before the caller
    // reads them.
    QCoreApplication::processEvents();
}

QList<int> sectionWidths(const QTableView& view)
{
    QList<int> widths;
    // The header has one section per visible column only.
    for (int i = 0; i < view.horizontalHeader()->count(); ++i)
        widths << view.horizontalHeader()->sectionSize(i);
    return widths;
}

} // namespace

class TstOvTableBases : public QObject
{
    Q_OBJECT

private slots:
    void columnLookups();
    void headerAndFlags();
    void sorting();
    void sortGuards();
    void defaultSortAtConstruction();
    void columnWidths_data();
    void columnWidths();
    void userResize_data();
    void userResize();
    void selectionKeptAcrossReset_data();
    void selectionKeptAcrossReset();
    void tabMovesWithoutEditor_data();
    void tabMovesWithoutEditor();
    void logsOnSystemSeven();
};

void TstOvTableBases::columnLookups()
{
    // Id 20 is hidden, so only three of the four columns are sections and ids 30 and 40 each sit
    // one section lower.
    TestModel model({col(10, 0), col(20, 1, false), col(30, 2), col(40, 1)});
    QCOMPARE(model.columnCount(), 3);
    QCOMPARE(model.visibleSectionToId(0), 10);
    QCOMPARE(model.visibleSectionToId(1), 30);
    QCOMPARE(model.visibleSectionToId(2), 40);
    // Sections past the last, or below zero, give -1.
    QCOMPARE(model.visibleSectionToId(3), -1);
    QCOMPARE(model.visibleSectionToId(-1), -1);
    QCOMPARE(model.idToSection(10), 0);
    // A hidden id has no section, the same as an unknown one.
    QCOMPARE(model.idToSection(20), -1);
    QCOMPARE(model.idToSection(40), 2);
    QCOMPARE(model.idToSection(99), -1);
    QCOMPARE(model.column(30).title, QStringLiteral("Column 30"));
    // An unknown id gives a default ColumnInfo: id -1, empty title, key 0, hidden.
    const ColumnInfo unknown = model.column(99);
    QCOMPARE(unknown.id, -1);
    QVERIFY(unknown.title.isEmpty());
    QCOMPARE(unknown.widthKey, 0);
    QVERIFY(!unknown.visible);

    // Showing the hidden column moves the sections after it.
    model.setVisible(20, true);
    QCOMPARE(model.idToSection(20), 1);
    QCOMPARE(model.idToSection(30), 2);
    QCOMPARE(model.visibleSectionToId(3), 40);
}

void TstOvTableBases::headerAndFlags()
{
    TestModel model({col(5, 0), col(6, 0)}, {1, 2});
    QCOMPARE(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Column 6"));
    QCOMPARE(model.headerData(1, Qt::Horizontal, Qt::TextAlignmentRole).toInt(), 132);
    QCOMPARE(model.headerData(0, Qt::Vertical), QVariant());
    // Sorting by id 6 marks section 1; the test expects section 0, which was not sorted, to report
    // descending as its initial order too.
    model.sortById(6, Qt::DescendingOrder);
    QCOMPARE(model.headerData(0, Qt::Horizontal, Qt::InitialSortOrderRole).toInt(), int(Qt::DescendingOrder));
    QCOMPARE(model.sortIndicator(), (QPair<int, Qt::SortOrder>(1, Qt::DescendingOrder)));

    QCOMPARE(model.headerData(0, Qt::Horizontal, Qt::ToolTipRole), QVariant());

    // A model never sorted reports no indicator section.
    TestModel fresh({col(5, 0)}, {1});
    QCOMPARE(fresh.sortIndicator(), (QPair<int, Qt::SortOrder>(-1, Qt::AscendingOrder)));
    QCOMPARE(int(fresh.flags(fresh.index(0, 0))), 33);
    // Row 1 does not exist in a one-row model, so the invalid index gets no flags at all.
    QCOMPARE(int(fresh.flags(fresh.index(1, 0))), 0);
}

void TstOvTableBases::sorting()
{
    // Three unsorted keys and a hidden column 20 that only sortById can reach.
    TestModel model({col(10, 0), col(20, 1, false), col(30, 2)}, {2, 3, 1});
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);

    model.sort(1, Qt::DescendingOrder); // section 1 is id 30
    QCOMPARE(model.sorts, (QList<SortRequest>{{30, Qt::DescendingOrder}}));
    QCOMPARE(model.m_keys, (QList<int>{3, 2, 1}));
    // One sort opens and closes exactly one reset.
    QCOMPARE(resets.size(), 1);
    QVERIFY(!model.updating());

    // Section -1 keeps the stored column and order, the order too.
    model.sort(-1, Qt::AscendingOrder);
    // The stored sort is repeated as it was, even though Ascending was passed.
    QCOMPARE(model.sorts.last(), SortRequest(30, Qt::DescendingOrder));

    // A hidden column still sorts by its id.
    model.sortById(20, Qt::AscendingOrder);
    QCOMPARE(model.sorts.last(), SortRequest(20, Qt::AscendingOrder));
    QCOMPARE(model.m_keys, (QList<int>{1, 2, 3}));
    // No visible section shows a hidden column's sort, so the indicator reads section -1.
    QCOMPARE(model.sortIndicator(), (QPair<int, Qt::SortOrder>(-1, Qt::AscendingOrder)));

    // An id of -1 re-sorts by the stored id 20 and its order, as section -1 did.
    model.sortById(-1, Qt::DescendingOrder);
    QCOMPARE(model.sorts.last(), SortRequest(20, Qt::AscendingOrder));
    // Four sort calls, four resets: each call reset the model, including the two that reused the
    // stored sort.
    QCOMPARE(resets.size(), 4);
}

void TstOvTableBases::sortGuards()
{
    TestModel model({col(10, 0), col(30, 2)}, {2, 3, 1});
    QSignalSpy aboutToReset(&model, &QAbstractItemModel::modelAboutToBeReset);

    // A sort started by a sort does nothing.
    model.sortAgainInside = true;
    // The inner sort(0, Descending) from doSort is dropped, leaving one request and one reset
    // notice.
    model.sort(0, Qt::AscendingOrder);
    QCOMPARE(model.sorts.size(), 1);
    QCOMPARE(aboutToReset.size(), 1);
    model.sortAgainInside = false;

    // Inside an update no second reset is opened.
    model.beginUpdate();
    model.sort(1, Qt::DescendingOrder);
    // The sort must leave the caller's update open; only endUpdate closes it.
    QVERIFY(model.updating());
    model.endUpdate();
    QCOMPARE(model.sorts.size(), 2);
    // The outer beginUpdate gave the second notice; the sort inside it added none.
    QCOMPARE(aboutToReset.size(), 2);
    QVERIFY(!model.updating());
}

void TstOvTableBases::defaultSortAtConstruction()
{
    // Every pairing, including the header's own starting state, sorts once.
    for (int order : {int(Qt::AscendingOrder), int(Qt::DescendingOrder)}) {
        for (int id : {10, 30}) {
            TestModel model({col(10, 0), col(30, 2)}, {2, 3, 1});
            // The view takes the model, an empty string, the width weights, and the starting sort
            // id and order.
            TestView view(&model, QString(), {}, id, order);
            // Exactly one request, carrying the id and order given to the constructor.
            QCOMPARE(model.sorts, (QList<SortRequest>{{id, order}}));
            // The header's indicator follows the model: the section of the sort id, with the same
            // order.
            QCOMPARE(view.horizontalHeader()->sortIndicatorSection(), model.idToSection(id));
            QCOMPARE(int(view.horizontalHeader()->sortIndicatorOrder()), order);
        }
    }
}

void TstOvTableBases::columnWidths_data()
{
    QTest::addColumn<QList<ColumnInfo>>("columns");
    QTest::addColumn<WeightMap>("weights");
    QTest::addColumn<int>("viewport");
    QTest::addColumn<QList<int>>("expected");

    const QList<ColumnInfo> threeKeys = columnsWithKeys({0, 1, 2});
    // Key 0 has no weight, so keys 1 and 2 share all 400 at 1:3, giving 100 and 300; the key-0
    // column gets what is left, 0, raised to the minimum 20.
    QTest::newRow("rest column at minimum")
        << threeKeys << QMap<int, double>{{1, 1}, {2, 3}} << 400 << QList<int>{20, 100, 300};
    // With key 0 weighted too, the total is 8: 400*4/8 = 200, 400*1/8 = 50, 400*3/8 = 150.
    QTest::newRow("key 0 weighs too")
        << threeKeys << QMap<int, double>{{0, 4}, {1, 1}, {2, 3}} << 400 << QList<int>{200, 50, 150};
    // Keys 1 and 2 have no weight and take the minimum 20 each; the key-0 column gets the other
    // 360.
    QTest::newRow("no weights") << threeKeys << QMap<int, double>{} << 400 << QList<int>{360, 20, 20};
    QTest::newRow("wider viewport") << threeKeys << QMap<int, double>{{0, 2}, {1, 1}, {2, 1}} << 1000
                                    << QList<int>{500, 250, 250};
    // Total weight 100 gives shares of 4, 4 and 392; the first two are raised to 20, and the last
    // is not shrunk even though the sum passes 400.
    QTest::newRow("small share raised to minimum")
        << threeKeys << QMap<int, double>{{0, 1}, {1, 1}, {2, 98}} << 400 << QList<int>{20, 20, 392};
    // Each column of a shared key counts its weight again: 1 + 1 + 1 = 3, so 300/3 = 100 for every
    // column.
    QTest::newRow("shared key counts twice")
        << columnsWithKeys({0, 1, 1}) << QMap<int, double>{{0, 1}, {1, 1}} << 300
        << QList<int>{100, 100, 100};
    // Key 0 on two columns and key 1 on one make 3 weights: 400/3 is 133.33, cut to 133 each.
    QTest::newRow("two rest columns") << columnsWithKeys({0, 0, 1}) << QMap<int, double>{{0, 1}, {1, 1}}
                                      << 400 << QList<int>{133, 133, 133};
    // Only weighted columns: 400 split 1:3.
    QTest::newRow("no rest column") << columnsWithKeys({1, 2}) << QMap<int, double>{{1, 1}, {2, 3}} << 400
                                    << QList<int>{100, 300};
    // The hidden column's weight 5 is not counted, so 400 is split 1:1 between the two visible
    // columns.
    QTest::newRow("hidden column left out")
        << QList<ColumnInfo>{col(0, 0), col(1, 1, false), col(2, 2)} << WeightMap{{0, 1}, {1, 5}, {2, 1}}
        << 400 << QList<int>{200, 200};
    // A NaN weight counts as none: key 1 gets the minimum 20 and key 0 the other 380.
    QTest::newRow("weight not a number")
        << columnsWithKeys({0, 1}) << QMap<int, double>{{1, std::nan("")}} << 400 << QList<int>{380, 20};
}

void TstOvTableBases::columnWidths()
{
    QFETCH(QList<ColumnInfo>, columns);
    QFETCH(WeightMap, weights);
    QFETCH(int, viewport);
    QFETCH(QList<int>, expected);

    TestModel model(columns, {1, 2, 3});
    TestView view(&model, QString(), weights, -1, Qt::AscendingOrder);
    // The minimum that the rows above raise small shares to.
    view.horizontalHeader()->setMinimumSectionSize(20);
    view.show();
    // The viewport has no real size until the window is shown and exposed.
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    setViewportWidth(view, viewport);
    QCOMPARE(view.viewport()->width(), viewport);
    // The resize itself lays the columns out.
    QCOMPARE(sectionWidths(view), expected);
}

void TstOvTableBases::userResize_data()
{
    QTest::addColumn<QList<int>>("keys");
    QTest::addColumn<int>("oldSize");
    QTest::addColumn<int>("newSize");
    QTest::addColumn<double>("weight"); // of key 1, before
    QTest::addColumn<double>("expected");

    // 2 * 150/100 = 3.
    QTest::newRow("grow one column") << QList<int>{0, 1} << 100 << 150 << 2.0 << 3.0;
    // Key 1 covers two columns; resizing one of them from 100 to 150 raises the key's weight by a
    // quarter, from 2 to 2.5.
    QTest::newRow("grow a shared key") << QList<int>{0, 1, 1} << 100 << 150 << 2.0 << 2.5;
    // 2 * 50/100 = 1.
    QTest::newRow("shrink") << QList<int>{0, 1} << 100 << 50 << 2.0 << 1.0;
    // A zero old or new size leaves the weight as it was.
    QTest::newRow("from zero ignored") << QList<int>{0, 1} << 0 << 150 << 2.0 << 2.0;
    QTest::newRow("to zero ignored") << QList<int>{0, 1} << 100 << 0 << 2.0 << 2.0;
}

void TstOvTableBases::userResize()
{
    QFETCH(QList<int>, keys);
    QFETCH(int, oldSize);
    QFETCH(int, newSize);
    QFETCH(double, weight);
    QFETCH(double, expected);

    TestModel model(columnsWithKeys(keys), {1});
    TestView view(&model, QString(), {{1, weight}}, -1, Qt::AscendingOrder);
    // Called directly for section 1, the key-1 column, on a view that is never shown.
    view.onSectionResized(1, oldSize, newSize);
    QCOMPARE(view.weights().value(1), expected);
}

void TstOvTableBases::selectionKeptAcrossReset_data()
{
    QTest::addColumn<QList<int>>("after");
    QTest::addColumn<int>("row"); // of key 20 afterwards, -1 when gone

    QTest::newRow("same place") << QList<int>{10, 20, 30} << 1;
    QTest::newRow("moved up") << QList<int>{20, 30, 10} << 0;
    QTest::newRow("moved down") << QList<int>{5, 6, 7, 10, 30, 20} << 5;
    QTest::newRow("gone") << QList<int>{10, 30} << -1;
}

void TstOvTableBases::selectionKeptAcrossReset()
{
    QFETCH(QList<int>, after);
    QFETCH(int, row);

    // All three columns share key 0; the rows are keys 10, 20 and 30.
    TestModel model(columnsWithKeys({0, 0, 0}), {10, 20, 30});
    TestView view(&model, QString(), {}, -1, Qt::AscendingOrder);
    view.setCurrentIndex(model.index(1, 2));
    // The selection is held as the row's key, not as its row number.
    QCOMPARE(view.getSelection().key, QVariant(20));

    // The reset around rebuild makes the view look key 20 up again among the new rows.
    model.rebuild(after);
    const OvTableView::Selection selection = view.getSelection();
    // With key 20 gone, both the selection and the current index are cleared rather than moved to
    // another row.
    if (row == -1) {
        QVERIFY(!selection.key.isValid());
        QCOMPARE(selection.column, -1);
        QVERIFY(!view.currentIndex().isValid());
    } else {
        QCOMPARE(selection.key, QVariant(20));
        QCOMPARE(selection.column, 2);
        // Same column, and the row where key 20 now sits, e.g. row 5 in "moved down".
        QCOMPARE(view.currentIndex(), model.index(row, 2));
    }
}

void TstOvTableBases::tabMovesWithoutEditor_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("fromRow");
    QTest::addColumn<int>("fromColumn");
    QTest::addColumn<int>("toRow");
    QTest::addColumn<int>("toColumn");

    QTest::newRow("tab") << int(Qt::Key_Tab) << 0 << 0 << 0 << 1;
    QTest::newRow("tab wraps to next row") << int(Qt::Key_Tab) << 0 << 2 << 1 << 0;
    QTest::newRow("backtab") << int(Qt::Key_Backtab) << 1 << 1 << 1 << 0;
}

void TstOvTableBases::tabMovesWithoutEditor()
{
    QFETCH(int, key);
    QFETCH(int, fromRow);
    QFETCH(int, fromColumn);
    QFETCH(int, toRow);
    QFETCH(int, toColumn);

    TestModel model(columnsWithKeys({0, 0, 0}), {1, 2, 3});
    // Without editable cells, edit() would open no editor.
    model.editable = true;
    TestView view(&model, QString(), {}, -1, Qt::AscendingOrder);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    const QModelIndex from = model.index(fromRow, fromColumn);
    view.setCurrentIndex(from);
    view.edit(from);
    auto* editor =
        qobject_cast<QLineEdit*>(view.indexWidget(from) ? view.indexWidget(from) : view.focusWidget());
    QVERIFY(editor);
    // Backtab is sent with Shift, as a keyboard produces it.
    QTest::keyClick(editor, Qt::Key(key), key == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
    // Lets the view commit, close the editor and move before the checks.
    QCoreApplication::processEvents();

    // The cursor moved one cell forward or back, wrapping from the last column to the next row,
    // and no editor was opened at the new cell.
    QCOMPARE(view.currentIndex(), model.index(toRow, toColumn));
    QVERIFY(!view.editing());
    QVERIFY(view.findChildren<QLineEdit*>().isEmpty() || !view.findChild<QLineEdit*>()->isVisible());
}

void TstOvTableBases::logsOnSystemSeven()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("velmora-01.log"));
    // A file that cannot be opened reads as no lines, so the level-3 check also holds when nothing
    // was written.
    auto lines = [&file]() {
        QFile f(file);
        if (!f.open(QIODevice::ReadOnly))
            return QStringList();
        return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    };

    OvLog log;
    // Level 3 here; the view's entries are level 4.
    log.init(QStringLiteral("velmora"), dir.path(), 1, 3);
    // The view writes through this global instance.
    OvLog::setInstance(&log);
    {
        // Model and view live only inside this scope, so all they log happens under level 3.
        TestModel model(columnsWithKeys({0, 1}), {1});
        TestView view(&model, QString(), {}, -1, Qt::AscendingOrder);
        // Section 1 from 50 to 60; the level-4 run below checks that this exact entry is written.
        view.onSectionResized(1, 50, 60);
    }
    QCOMPARE(lines(), QStringList()); // level 3 keeps no level-4 entry

    // The same file reopened at level 4: the same steps are now kept.
    log.init(QStringLiteral("velmora"), dir.path(), 1, 4);
    {
        TestModel model(columnsWithKeys({0, 1}), {1});
        TestView view(&model, QString(), {}, -1, Qt::AscendingOrder);
        view.onSectionResized(1, 50, 60);
    }
    // Cleared before reading, so nothing more is written while the file is checked.
    OvLog::setInstance(nullptr);

    const QStringList written = lines();
    QVERIFY(!written.isEmpty());
    for (const QString& line : written)
        QVERIFY2(line.contains(QLatin1String(" sys:07 lvl:4 OvTableView::")), qPrintable(line));
    // The constructor's entry comes first.
    QVERIFY(written.first().endsWith(QLatin1String(" OvTableView::OvTableView()")));
    // The resize is logged once, with its section and both sizes.
    QVERIFY(written.filter(QStringLiteral("OvTableView::onSectionResized() col: 1, old: 50, new: 60")).size()
            == 1);
    // After the update hook, the view's next logged step must be selectItem.
    const int after = int(written.indexOf(QRegularExpression(QStringLiteral(".*onAfterUpdate\\(\\)$"))));
    QVERIFY(after >= 0 && after + 1 < written.size());
    QVERIFY(written[after + 1].endsWith(QLatin1String(" OvTableView::selectItem()")));
}

QTEST_MAIN(TstOvTableBases)
#include "tst_ovtablebases.moc"

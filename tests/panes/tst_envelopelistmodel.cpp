/*
 * Exercises EnvelopeListModel through an EnvelopeListWidget placed in a test shell, over an
 * envelope tree built in init with records on one bank account. Tests read the cells, headers and
 * flags, move envelopes by dropping a mime payload of count-prefixed ids, sort columns, rename
 * through setData and create envelopes through the properties dialog. Deletion tests answer the
 * confirmation box or EnvelopeDeleteDialog with whenModal handlers registered before the call.
 * Outcomes are checked by row order, emitted model signals, the validity of every stored
 * transaction and template, and document integrity. Because a delete may refuse and leave its
 * dialog open, pending handlers are drained between cases.
 */
#include "panes/envelopedeletedialog.h"
#include "panes/envelopelistmodel.h"
#include "panes/envelopelistwidget.h"
#include "panes/envelopepropertiesdialog.h"

#include "foundation/ovdate.h"
#include "model/xtemplate.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QColor>
#include <QFont>
#include <QIcon>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTreeView>

#include <memory>

#include "tests/support/budgetfixture.h"
#include "tests/support/keptrefusal.h"
#include "tests/support/messageboxlog.h"
#include "tests/support/modeltesterlog.h"
#include "tests/support/testshell.h"
#include "tests/support/whenmodal.h"

using testsupport::BudgetFixture;
using testsupport::whenModal;

namespace {

EnvelopeList& envelopes()
{
    // All helpers work on the shared document() that init fills.
    return document().envelopes;
}

qint32 idNamed(const QString& name)
{
    // An empty name stands for id 0, the root, which the model shows as "Envelopes". Other names
    // must exist, because the lookup result is dereferenced.
    return name.isEmpty() ? 0 : envelopes().envelopeByName(name)->id;
}

// Defaults for addEnvelope: no watchdog, limit 0, and both balance and cleared balance shown.
struct Shown
{
    bool watchdog = false;
    qint64 limit = 0;
    bool balance = true;
    bool cleared = true;
};

// parent is a name, with empty meaning the root. The limit is in hundredths, so 50000 is 500.00.
qint32 addEnvelope(const QString& parent, const QString& name, Shown shown = Shown())
{
    EnvelopeProperties p;
    p.name = name;
    p.watchdog = shown.watchdog;
    p.limit = shown.limit;
    p.displayBalance = shown.balance;
    p.displayCleared = shown.cleared;
    return BudgetFixture::addEnvelope(document(), p, idNamed(parent));
}

// Books an amount in hundredths from the account "Bank" to the envelope, on a fixed date. cleared
// picks the envCleared value that counts towards the Cleared column.
void book(const QString& envelope, qint64 amount, bool cleared = false)
{
    XTemplate t;
    t.type = 2;
    t.account = document().accounts.accountByName("Bank")->id;
    t.envelope = idNamed(envelope);
    t.amount = amount;
    t.envCleared = cleared ? 3 : 1;
    t.date = QDate(2025, 1, 2);
    document().manager.createItem(t);
}

QString childrenOf(const QString& name)
{
    // Returns the child names in row order, joined by spaces; an empty name lists the root's
    // children.
    const EnvelopeNode* node = envelopes().envelopeById(idNamed(name));
    QStringList names;
    for (int row = 0; row < node->childCount(); ++row)
        names << envelopes().childEnvelope(node->id, row)->name;
    return names.join(QLatin1Char(' '));
}

// Builds the model's drag format, as headersAndFlags confirms: a qint32 count, then each qint32
// id, in QDataStream's default big-endian order. For example, {5, 7} gives 12 bytes.
QByteArray payload(const QList<qint32>& ids)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << qint32(ids.size());
    for (const qint32 id : ids)
        out << id;
    return bytes;
}

QImage imageOf(const QIcon& icon)
{
    // QIcon has no equality, so icons are compared by their 24x24 rendered images.
    return icon.pixmap(QSize(24, 24)).toImage();
}

void setBundleWarnings(bool on)
{
    // This application-scope setting decides whether a bundle with records of its own gets the
    // warning icon.
    document().settings.setValue(SettingsScope::Application,
                                 QStringLiteral("EnvelopeListView.bundleWarnings"), on);
}

qint32 bankId()
{
    return document().accounts.accountByName("Bank")->id;
}

// An envelope transfer of amount from one envelope to the other: stored, or kept as the
// template "Top up".
void transfer(const QString& from, const QString& to, qint64 amount, bool asTemplate = false)
{
    XTemplate t;
    t.type = Xfer;
    t.envelope = idNamed(from);
    t.envelope2 = idNamed(to);
    // The stored amount is the negated transfer amount, the money leaving from.
    t.amount = -amount;
    t.date = t.date2 = QDate(2025, 1, 3);
    if (asTemplate) {
        t.name = "Top up";
        // A template goes into the template list and not into the transaction manager.
        document().templates.add(t);
        return;
    }
    document().manager.createItem(t);
}

using Shares = QList<QPair<QString, qint64>>;

// The lines of a multiple, one per envelope and share, adding up to the total.
QList<XTemplate> linesOf(qint32 lineType, const Shares& shares, qint64& total)
{
    QList<XTemplate> lines;
    // total is an out parameter summed over the shares: Rent 1000, Gifts 300 and Fun 200 give
    // 1500.
    total = 0;
    for (const auto& [envelope, amount] : shares) {
        XTemplate line;
        line.type = lineType;
        line.envelope = idNamed(envelope);
        line.amount = amount;
        total += amount;
        lines << line;
    }
    return lines;
}

// An envelope multiple from one envelope to others, as the zero-out makes them.
void envelopeSplit(const QString& envelope, const Shares& shares)
{
    XTemplate t;
    t.type = EnvMult;
    t.envelope = idNamed(envelope);
    t.date = QDate(2025, 1, 4);
    // The parent's amount is written through the reference, as the sum of its lines.
    t.envKidList = linesOf(EnvMultKidXfer, shares, t.amount);
    document().manager.createItem(t);
}

// A pay from the bank split over envelopes: stored as a transaction, or as an income
// template of the plan.
void paySplit(const Shares& shares, bool asTemplate = false)
{
    XTemplate t;
    t.type = ActMult;
    t.account = bankId();
    t.date = QDate(2025, 1, 5);
    t.actKidList = linesOf(ActMultKid, shares, t.amount);
    if (!asTemplate) {
        document().manager.createItem(t);
        return;
    }
    // A named plan template with a payee, which the deletion tests expect to be rewritten when a
    // share's envelope goes.
    t.name = "Pay";
    t.pyto = "Pay";
    t.inPlan = true;
    document().templates.add(t);
}

// The messages of every stored transaction and template that fails validation.
QStringList invalidStored()
{
    VelmoraData& doc = document();
    QStringList failures;
    // Walks every manager slot. Free slots and records being deleted are skipped, so only live
    // records are validated.
    for (qint32 xid = 0; xid < doc.manager.slotCount(); ++xid) {
        const XData& record = doc.manager.data(xid);
        if (record.isFree() || record.deleting)
            continue;
        // Each record is validated as a template against the current account and envelope trees,
        // so a dangling or self-referring envelope id shows up here.
        const XTemplateValidity validity =
            XTemplate(*doc.manager.item(xid)).validate(doc.accounts, doc.envelopes);
        // Each failure is labelled with its slot id, or with the template's name below; an empty
        // list means that everything is valid.
        if (!validity.valid)
            failures << QString("record %1: %2").arg(xid).arg(validity.messages.join(' '));
    }
    for (const XTemplate& t : std::as_const(doc.templates.templates)) {
        const XTemplateValidity validity = t.validate(doc.accounts, doc.envelopes);
        if (!validity.valid)
            failures << t.name + ": " + validity.messages.join(' ');
    }
    return failures;
}

// Answers the next delete dialog by choosing the receiver and pressing OK. A refusal's text
// is kept in refusal, and the dialog is then cancelled.
void chooseReceiver(qint32 receiver, QString& refusal)
{
    // Registered before deleteEnvelopes, which opens the dialog modally and blocks until it
    // closes.
    whenModal<EnvelopeDeleteDialog>([receiver, &refusal](EnvelopeDeleteDialog* dialog) {
        auto* model = qobject_cast<TreeListModel*>(dialog->envelopeView->model());
        // The dialog has a model of its own, so the receiver is found by id in that model, not in
        // the pane's.
        dialog->envelopeView->setCurrentIndex(model->indexOfId(receiver));
        // A refusal opens at once, inside the click; a few turns are plenty.
        whenModal<QMessageBox>(
            [&refusal](QMessageBox* box) {
                refusal = box->windowTitle() + ": " + box->text();
                box->button(QMessageBox::Ok)->click();
            },
            5);
        dialog->buttonBox->button(QDialogButtonBox::Ok)->click();
        // After a refusal the dialog stays open; rejecting it lets deleteEnvelopes return with
        // nothing deleted.
        if (dialog->isVisible())
            dialog->reject();
    });
}

// Lets an answerer that found no dialog give up before the next test.
void drainAnswerers()
{
    // 40 turns of the event loop are enough for the limited inner handler to expire before the
    // next row or case.
    for (int i = 0; i < 40; ++i)
        QCoreApplication::processEvents();
}

} // namespace

class TestEnvelopeListModel : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void underTester();
    void cells_data();
    void cells();
    void headersAndFlags();
    void drops_data();
    void drops();
    void sorting_data();
    void sorting();
    void renames_data();
    void renames();
    void newEnvelope_data();
    void newEnvelope();
    void deleteAskedOrRefused_data();
    void deleteAskedOrRefused();
    void deleteIntoAnother();
    void deleteRefusesTransferPartner_data();
    void deleteRefusesTransferPartner();
    void deleteTemplateShare();
    void deleteEveryEnvelopeStaysValid();
    void restoreExpandedSetsLeaves();

private:
    // The shell owns the pane, and with it the model, and is recreated in every init.
    std::unique_ptr<testsupport::TestShell> shell;
    EnvelopeListWidget* pane = nullptr;
    EnvelopeListModel* model = nullptr;
    // Looks rows up by id, so the result holds after sorting or moving; an empty name gives the
    // root's row.
    QModelIndex at(const QString& name, int column = 0) const
    {
        return model->indexOfId(idNamed(name), column);
    }
};

void TestEnvelopeListModel::init()
{
    setOvToday(QDate(2025, 6, 26));
    shell = std::make_unique<testsupport::TestShell>();
    // addEnvelope and book need an account named "Bank".
    const qint32 bank = document().accounts.insertAccount(0, Checking, 0);
    document().accounts.accountById(bank)->setData(0, "Bank");
    // Envelopes
    //   Bills: own -10.00; Rent 100.00 watched below 500.00; Power 50.00 watched above 0
    //   Fun: Games 20.00, watchdog off below its 1,000.00
    //   Savings -12.00 cleared, balance hidden; Gifts -12.00, cleared balance hidden
    addEnvelope(QString(), "Bills");
    addEnvelope("Bills", "Rent", {true, 50000, true, true});
    addEnvelope("Bills", "Power", {true, 0, true, true});
    addEnvelope(QString(), "Fun");
    addEnvelope("Fun", "Games", {false, 100000, true, true});
    addEnvelope(QString(), "Savings", {false, 0, false, true});
    addEnvelope(QString(), "Gifts", {false, 0, true, false});
    book("Bills", -1000);
    book("Rent", 10000);
    book("Power", 5000, true);
    book("Games", 2000);
    book("Savings", -1200, true);
    book("Gifts", -1200);
    // The pane is created with the shell as parent and placed in the middle slot; the model is the
    // pane's own.
    pane = new EnvelopeListWidget(shell.get());
    shell->setPanes(nullptr, pane, nullptr);
    model = pane->model;
}

void TestEnvelopeListModel::cleanup()
{
    // Deleting the shell destroys the pane and its model through Qt parent ownership, so both
    // pointers are cleared to avoid using them afterwards.
    shell.reset();
    pane = nullptr;
    model = nullptr;
    setOvToday(QDate());
}

void TestEnvelopeListModel::underTester()
{
    const testsupport::ModelTesterLog testerLog;
    {
        // In Warning mode, the tester's complaints go to the log captured by testerLog instead of
        // failing at once.
        QAbstractItemModelTester tester(model, QAbstractItemModelTester::FailureReportingMode::Warning);
        QTreeView view;
        view.setModel(model);
        view.show();
        view.expandAll();

        whenModal<EnvelopePropertiesDialog>([](EnvelopePropertiesDialog* dialog) {
            dialog->name->setText("Travel");
            dialog->buttonBox->button(QDialogButtonBox::Ok)->click();
        });
        // Creating, dropping, sorting (column 9 included, which is past the last column),
        // renaming, booking, deleting and clearing all run under the tester.
        QVERIFY(model->newEnvelope(idNamed("Fun")));
        std::unique_ptr<QMimeData> dragged(model->mimeData({at("Gifts"), at("Rent")}));
        QVERIFY(model->dropMimeData(dragged.get(), Qt::MoveAction, 1, 0, at("Fun")));
        model->sort(0, Qt::DescendingOrder);
        model->sort(2, Qt::AscendingOrder);
        model->sort(9, Qt::AscendingOrder);
        QVERIFY(model->setData(at("Games"), "Play"));
        // "Play" is the renamed Games, so it must resolve after setData.
        book("Play", 700);
        whenModal<EnvelopeDeleteDialog>([](EnvelopeDeleteDialog* dialog) {
            // Row 0 of the dialog's own model is chosen as the receiver for Fun's contents.
            dialog->envelopeView->setCurrentIndex(dialog->envelopeView->model()->index(0, 0));
            dialog->buttonBox->button(QDialogButtonBox::Ok)->click();
        });
        model->deleteEnvelopes({idNamed("Fun")});
        QCOMPARE(childrenOf(QString()).split(' ').contains("Fun"), false);
        // Clearing the list under the model must leave the root with no rows.
        envelopes().clear();
        QCOMPARE(model->rowCount(at(QString())), 0);
    }
    // The tester must have warned, and every warning must be its topLeft.isValid() check; any
    // other complaint fails the test.
    QVERIFY(!testerLog.texts().isEmpty());
    for (const QString& message : testerLog.texts())
        QVERIFY2(message.contains("topLeft.isValid()"), qPrintable(message));
}

void TestEnvelopeListModel::cells_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("warnings");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("red");
    QTest::addColumn<QString>("image");

    // Columns are 0 name and icon, 1 watchdog icon, 2 balance and 3 cleared balance. image is a
    // resource path, with empty meaning no decoration.
    const QString warn = ":/Images/bundle-warn.png";
    const QString bundle = ":/Images/bundle.png";
    const QString leaf = ":/Images/envelope.png";
    QTest::newRow("bundle with own records") << "Bills" << true << 0 << "Bills" << false << warn;
    QTest::newRow("bundle with own records, warnings off")
        << "Bills" << false << 0 << "Bills" << false << bundle;
    QTest::newRow("bundle without own records") << "Fun" << true << 0 << "Fun" << false << bundle;
    // The root is shown as "Envelopes" and has no records of its own.
    QTest::newRow("root without own records") << "" << true << 0 << "Envelopes" << false << bundle;
    QTest::newRow("leaf") << "Rent" << true << 0 << "Rent" << false << leaf;
    // A bundle sums its subtree: -10.00 of its own, plus Rent's 100.00 and Power's 50.00, gives
    // 140.00.
    QTest::newRow("bundle sums its subtree") << "Bills" << true << 2 << "140.00" << false << "";
    // Only Power's 50.00 was booked as cleared, so the cleared column for Bills shows 50.00.
    QTest::newRow("cleared with descendants") << "Bills" << true << 3 << "50.00" << false << "";
    // Rent's 100.00 is below its watched 500.00 limit, while Power's 50.00 is above its limit of
    // 0, so each gets a different icon.
    QTest::newRow("watched below the limit") << "Rent" << true << 1 << "" << false << ":/Images/woof.png";
    QTest::newRow("watched above the limit") << "Power" << true << 1 << "" << false << ":/Images/watch.png";
    QTest::newRow("watchdog off") << "Games" << true << 1 << "" << false << "";
    // A hidden balance shows no text even when negative, while the cleared column of the same
    // envelope still shows -12.00 in red.
    QTest::newRow("balance hidden though negative") << "Savings" << true << 2 << "" << false << "";
    QTest::newRow("cleared shown negative") << "Savings" << true << 3 << "-12.00" << true << "";
    QTest::newRow("balance shown negative") << "Gifts" << true << 2 << "-12.00" << true << "";
    QTest::newRow("cleared hidden") << "Gifts" << true << 3 << "" << false << "";
}

void TestEnvelopeListModel::cells()
{
    QFETCH(QString, name);
    QFETCH(bool, warnings);
    QFETCH(int, column);
    QFETCH(QString, text);
    QFETCH(bool, red);
    QFETCH(QString, image);

    setBundleWarnings(warnings);
    const QModelIndex index = at(name, column);
    // The edit role returns the same text as the display role, so an editor opens on the shown
    // name.
    QCOMPARE(index.data(Qt::DisplayRole).toString(), text);
    QCOMPARE(index.data(Qt::EditRole).toString(), text);
    const QVariant foreground = index.data(Qt::ForegroundRole);
    // Only negative amounts that are shown get a foreground, and it is plain red.
    QCOMPARE(foreground.isValid(), red);
    if (red)
        QCOMPARE(foreground.value<QColor>(), QColor(Qt::red));
    const QVariant decoration = index.data(Qt::DecorationRole);
    QCOMPARE(decoration.isValid(), !image.isEmpty());
    if (!image.isEmpty())
        QCOMPARE(imageOf(decoration.value<QIcon>()), imageOf(QIcon(image)));
    const int alignment =
        column < 2 ? int(Qt::AlignLeft | Qt::AlignVCenter) : int(Qt::AlignRight | Qt::AlignVCenter);
    QCOMPARE(index.data(Qt::TextAlignmentRole).toInt(), alignment);
    QVERIFY(!index.data(Qt::FontRole).isValid());
    // Column 4 is past the model's four columns and yields no data.
    QVERIFY(!model->index(index.row(), 4, index.parent()).data().isValid());
}

void TestEnvelopeListModel::headersAndFlags()
{
    const QStringList texts{"Envelope", "!", "Balance", "Cleared"};
    for (int section = 0; section < 4; ++section) {
        // Headers are centred, and only the watchdog header "!" is bold. Vertical headers and
        // section 4 give nothing.
        QCOMPARE(model->headerData(section, Qt::Horizontal).toString(), texts.at(section));
        QCOMPARE(model->headerData(section, Qt::Horizontal, Qt::TextAlignmentRole).toInt(),
                 int(Qt::AlignCenter));
        const QVariant font = model->headerData(section, Qt::Horizontal, Qt::FontRole);
        QCOMPARE(font.isValid(), section == 1);
        if (section == 1)
            QCOMPARE(font.value<QFont>().weight(), QFont::Bold);
        QVERIFY(!model->headerData(section, Qt::Vertical).isValid());
    }
    QVERIFY(!model->headerData(4, Qt::Horizontal).isValid());

    QCOMPARE(model->columnCount(), 4);
    // The root is the single top-level row.
    QCOMPARE(model->rowCount(), 1);
    QVERIFY(!model->index(1, 0).isValid());
    QCOMPARE(model->rowCount(at("Bills")), 2);
    QCOMPARE(at("Power", 3).parent(), at("Bills"));

    const Qt::ItemFlags basic = Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsDropEnabled;
    // The invisible parent accepts drops only.
    QCOMPARE(model->flags(QModelIndex()), Qt::ItemIsDropEnabled);
    // The root is editable in column 0 but not drag-enabled; the amount columns are never
    // editable.
    QCOMPARE(model->flags(at(QString())), basic | Qt::ItemIsEditable);
    QCOMPARE(model->flags(at(QString(), 2)), basic);
    QCOMPARE(model->flags(at("Rent")), basic | Qt::ItemIsDragEnabled | Qt::ItemIsEditable);
    // Leaves drag from any column, but only column 0 is editable.
    QCOMPARE(model->flags(at("Rent", 1)), basic | Qt::ItemIsDragEnabled);
    QCOMPARE(model->mimeTypes(), QStringList{"velmora_mime_envelopes"});
    // Rent appears twice, in columns 0 and 3, yet yields one id: ids are per row, in the order of
    // first mention.
    std::unique_ptr<QMimeData> row(model->mimeData({at("Rent"), at("Rent", 3), at("Fun")}));
    QCOMPARE(row->data("velmora_mime_envelopes"), payload({idNamed("Rent"), idNamed("Fun")}));
    // Rows are removed only through the deletion flow, never through removeRows.
    QVERIFY(!model->removeRows(0, 1, at("Bills")));
}

void TestEnvelopeListModel::drops_data()
{
    QTest::addColumn<QStringList>("dragged");
    // bytes carries hand-made payloads for the malformed rows, bypassing the dragged names.
    QTest::addColumn<QByteArray>("bytes"); // instead of the dragged names, when not empty
    QTest::addColumn<int>("action");
    QTest::addColumn<QString>("target");
    QTest::addColumn<int>("row");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("underP");
    QTest::addColumn<QString>("underY");

    const int move = Qt::MoveAction;
    // All rows use the tree P with children X A B Y, and Z under Y. A row of -1 means dropping
    // onto the target.
    auto add = [&](const char* tag, const QStringList& dragged, const QString& target, int row, bool accepted,
                   const QString& underP, const QString& underY) {
        QTest::newRow(tag) << dragged << QByteArray() << move << target << row << accepted << underP
                           << underY;
    };
    add("after Y", {"A", "B"}, "P", 4, true, "X Y A B", "Z");
    // Row 3 counts positions among P's children including the dragged ones, so A and B stay where
    // they were.
    add("between B and Y", {"A", "B"}, "P", 3, true, "X A B Y", "Z");
    add("onto an envelope", {"A", "B"}, "Y", -1, true, "X Y", "A B Z");
    // The dragged order is kept, so dragging B then A to the top gives "B A X Y".
    add("B before A, at the top", {"B", "A"}, "P", 0, true, "B A X Y", "Z");
    // Dropping onto the leaf Z makes Z a parent; X leaves P.
    add("into a leaf", {"X"}, "Z", -1, true, "A B Y", "Z");
    add("onto itself", {"A"}, "A", -1, false, "X A B Y", "Z");
    add("into its descendant", {"Y"}, "Z", -1, false, "X A B Y", "Z");
    add("the root", {"Envelopes"}, "P", 0, false, "X A B Y", "Z");
    // P has 4 children, so row 5 is past the end and the drop is refused.
    add("row past the children", {"A"}, "P", 5, false, "X A B Y", "Z");
    QTest::newRow("copy") << QStringList{"A"} << QByteArray() << int(Qt::CopyAction) << "P" << 0 << false
                          << "X A B Y"
                          << "Z";
    QTest::newRow("unknown id") << QStringList() << payload({9999}) << move << "P" << 0 << false << "X A B Y"
                                << "Z";
    QTest::newRow("count the bytes cannot hold")
        << QStringList() << QByteArray::fromHex("00000002") + payload({1}).mid(4) << move << "P" << 0 << false
        << "X A B Y"
        << "Z";
}

void TestEnvelopeListModel::drops()
{
    QFETCH(QStringList, dragged);
    QFETCH(QByteArray, bytes);
    QFETCH(int, action);
    QFETCH(QString, target);
    QFETCH(int, row);
    QFETCH(bool, accepted);
    QFETCH(QString, underP);
    QFETCH(QString, underY);

    addEnvelope(QString(), "P");
    for (const char* name : {"X", "A", "B", "Y"})
        addEnvelope("P", name);
    addEnvelope("Y", "Z");
    // An empty bytes column means the payload is built from the dragged names, with "Envelopes"
    // standing for the root.
    if (bytes.isEmpty()) {
        QList<qint32> ids;
        for (const QString& name : dragged)
            ids << idNamed(name == "Envelopes" ? QString() : name);
        bytes = payload(ids);
    }
    QMimeData data;
    data.setData("velmora_mime_envelopes", bytes);
    QSignalSpy about(model, &QAbstractItemModel::layoutAboutToBeChanged);
    QSignalSpy changed(model, &QAbstractItemModel::layoutChanged);
    QSignalSpy dataChanged(model, &QAbstractItemModel::dataChanged);
    // A persistent index on B's balance cell checks that the model keeps it pointing at B after
    // the layout change.
    const QPersistentModelIndex b(at("B", 2));

    QCOMPARE(model->dropMimeData(&data, Qt::DropAction(action), row, 0, at(target)), accepted);
    QCOMPARE(childrenOf("P"), underP);
    QCOMPARE(childrenOf("Y"), underY);
    // An accepted drop is one layout change, not a reset; a refused drop changes neither the
    // layout nor any data.
    QCOMPARE(about.count(), accepted ? 1 : 0);
    QCOMPARE(changed.count(), accepted ? 1 : 0);
    if (!accepted)
        QCOMPARE(dataChanged.count(), 0);
    QCOMPARE(QModelIndex(b), at("B", 2));
}

void TestEnvelopeListModel::sorting_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("order");
    QTest::addColumn<QString>("rootAfter");
    QTest::addColumn<QString>("billsAfter");

    // Balances (cleared): Bills 140 (50), Fun 20 (0), Savings -12 (-12), Gifts -12.01 (-0.01);
    // Rent 100 (0), Power 50 (50).
    const int up = Qt::AscendingOrder;
    // Ascending by name ignores the insertion order, so Gifts comes before Savings.
    QTest::newRow("name") << 0 << up << "Bills Fun Gifts Savings"
                          << "Power Rent";
    // The watchdog column sorts by balance: -12.01, -12.00, 20, 140.
    QTest::newRow("watchdog column: balance") << 1 << up << "Gifts Savings Fun Bills"
                                              << "Power Rent";
    // Descending by balance puts -12.00 above -12.01.
    QTest::newRow("balance descending") << 2 << int(Qt::DescendingOrder) << "Bills Fun Savings Gifts"
                                        << "Rent Power";
    QTest::newRow("cleared") << 3 << up << "Savings Gifts Fun Bills"
                             << "Rent Power";
    // An unknown column keeps the order in which the envelopes were built, yet still emits one
    // layout change.
    QTest::newRow("no such column") << 6 << up << "Bills Fun Savings Gifts"
                                    << "Rent Power";
}

void TestEnvelopeListModel::sorting()
{
    QFETCH(int, column);
    QFETCH(int, order);
    QFETCH(QString, rootAfter);
    QFETCH(QString, billsAfter);

    // Ties would leave the order to the sort: a cleared cent keeps Gifts apart from Savings
    // by balance and from Fun by cleared balance.
    book("Gifts", -1, true);
    QSignalSpy about(model, &QAbstractItemModel::layoutAboutToBeChanged);
    QSignalSpy changed(model, &QAbstractItemModel::layoutChanged);
    // Sorting reorders every level, so the root and the Bills subtree are both checked.
    model->sort(column, Qt::SortOrder(order));
    QCOMPARE(childrenOf(QString()), rootAfter);
    QCOMPARE(childrenOf("Bills"), billsAfter);
    QCOMPARE(about.count(), 1);
    QCOMPARE(changed.count(), 1);
}

void TestEnvelopeListModel::renames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<bool>("warned");
    QTest::addColumn<QString>("nameAfter");

    QTest::newRow("new name") << "Rent" << 0 << "Housing" << true << false << "Housing";
    QTest::newRow("current name again") << "Rent" << 0 << "Rent" << true << false << "Rent";
    QTest::newRow("empty") << "Rent" << 0 << "" << false << true << "Rent";
    QTest::newRow("taken") << "Rent" << 0 << "Power" << false << true << "Rent";
    QTest::newRow("the root's") << "Rent" << 0 << "Envelopes" << false << true << "Rent";
    // Column 1 is not editable, so the refusal is silent, with no kept warning.
    QTest::newRow("watchdog column") << "Rent" << 1 << "Housing" << false << false << "Rent";
}

void TestEnvelopeListModel::renames()
{
    QFETCH(QString, name);
    QFETCH(int, column);
    QFETCH(QString, value);
    QFETCH(bool, ok);
    QFETCH(bool, warned);
    QFETCH(QString, nameAfter);

    const qint32 id = idNamed(name);
    // The model shows no box; it keeps the refusal for the view that asked.
    const testsupport::MessageBoxLog boxes;
    // setData returns false on a refusal and leaves the name unchanged.
    QCOMPARE(model->setData(model->indexOfId(id, column), value), ok);
    QCOMPARE(boxes.boxes(), QStringList());
    const QStringList warning{
        "Unable to Change Envelope Name: You must enter a unique, non-blank Envelope name."};
    // The refusal text is kept on the model for the asking view, since no message box is shown.
    QCOMPARE(testsupport::keptRefusal(*model), warned ? warning : QStringList());
    QCOMPARE(envelopes().envelopeById(id)->name, nameAfter);
}

void TestEnvelopeListModel::newEnvelope_data()
{
    QTest::addColumn<QString>("parent");
    QTest::addColumn<bool>("accept");

    QTest::newRow("cancelled") << "Fun" << false;
    QTest::newRow("under a bundle") << "Fun" << true;
    // A leaf can take a child, and becomes a bundle.
    QTest::newRow("under a leaf") << "Rent" << true;
}

void TestEnvelopeListModel::newEnvelope()
{
    QFETCH(QString, parent);
    QFETCH(bool, accept);

    const QString before = childrenOf(parent);
    QSignalSpy inserted(model, &QAbstractItemModel::rowsInserted);
    QSignalSpy reset(model, &QAbstractItemModel::modelReset);
    QString proposed;
    bool watchdog = false;
    bool displayBal = false;
    bool displayRec = true;
    // The dialog's initial name and check states are recorded before pressing OK or Cancel, to
    // check the defaults a new envelope gets.
    whenModal<EnvelopePropertiesDialog>([&](EnvelopePropertiesDialog* dialog) {
        proposed = dialog->name->text();
        watchdog = dialog->showWatchdog->isChecked();
        displayBal = dialog->displayBal->isChecked();
        displayRec = dialog->displayRec->isChecked();
        dialog->buttonBox->button(accept ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel)->click();
    });
    QCOMPARE(model->newEnvelope(idNamed(parent)), accept);
    QCOMPARE(proposed, QString("New Envelope"));
    QVERIFY(watchdog);
    QVERIFY(displayBal);
    // A new envelope watches its balance and shows it, but hides its cleared balance.
    QVERIFY(!displayRec);
    // Creation never resets the model, even when cancelled.
    QCOMPARE(reset.count(), 0);
    if (!accept) {
        QCOMPARE(childrenOf(parent), before);
        QCOMPARE(inserted.count(), 0);
        return;
    }
    // The new envelope is inserted at row 0, ahead of the existing children.
    QCOMPARE(childrenOf(parent), before.isEmpty() ? QString("New Envelope") : "New Envelope " + before);
    QCOMPARE(inserted.count(), 1);
    // Exactly one rowsInserted is emitted, under the parent at first row 0.
    QCOMPARE(inserted.at(0).at(0).value<QModelIndex>(), at(parent));
    QCOMPARE(inserted.at(0).at(1).toInt(), 0);
    const EnvelopeNode* node = envelopes().envelopeByName("New Envelope");
    QVERIFY(node->watchdog);
    QVERIFY(node->displayBalance);
    QVERIFY(!node->displayCleared);
    // The updating flag is cleared once the insert completes.
    QVERIFY(!model->updating);
    // An unknown parent id creates nothing and returns false.
    QVERIFY(!model->newEnvelope(9999));
}

void TestEnvelopeListModel::deleteAskedOrRefused_data()
{
    QTest::addColumn<QStringList>("deleted");
    QTest::addColumn<bool>("yes");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("rootAfter");

    // Envelopes without records only ask for confirmation, with the title and text in the singular
    // or plural.
    QTest::newRow("one empty, yes") << QStringList{"Empty"} << true << "Delete Envelope"
                                    << "Are you sure you want to delete the Envelope?"
                                    << "Bills Fun Savings Gifts Void";
    QTest::newRow("two empty, no") << QStringList{"Empty", "Void"} << false << "Delete Envelopes"
                                   << "Are you sure you want to delete the Envelopes?"
                                   << "Bills Fun Savings Gifts Empty Void";
    QTest::newRow("two empty, yes") << QStringList{"Void", "Empty"} << true << "Delete Envelopes"
                                    << "Are you sure you want to delete the Envelopes?"
                                    << "Bills Fun Savings Gifts";
    // An envelope with records opens the receiver dialog instead; its text is recorded as empty
    // because it is not a message box.
    QTest::newRow("with records, cancelled") << QStringList{"Savings"} << false << "Select Envelope"
                                             << ""
                                             << "Bills Fun Savings Gifts Empty Void";
}

void TestEnvelopeListModel::deleteAskedOrRefused()
{
    QFETCH(QStringList, deleted);
    QFETCH(bool, yes);
    QFETCH(QString, title);
    QFETCH(QString, text);
    QFETCH(QString, rootAfter);

    addEnvelope(QString(), "Empty");
    addEnvelope(QString(), "Void");
    QList<qint32> ids;
    for (const QString& name : deleted)
        ids << idNamed(name);
    QStringList seen;
    // An untyped handler answers whichever modal opens, a box or a dialog.
    whenModal([&](QWidget* modal) {
        seen << modal->windowTitle();
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            seen << box->text();
            box->button(yes ? QMessageBox::Yes : QMessageBox::No)->click();
        } else {
            seen << QString();
            qobject_cast<QDialog*>(modal)->reject();
        }
    });
    QSignalSpy reset(model, &QAbstractItemModel::modelReset);
    model->deleteEnvelopes(ids);
    QCOMPARE(seen, (QStringList{title, text}));
    QCOMPARE(childrenOf(QString()), rootAfter);
    // An accepted deletion resets the model once; a refusal at the box changes nothing.
    QCOMPARE(reset.count(), yes ? 1 : 0);
}

void TestEnvelopeListModel::deleteIntoAnother()
{
    // Bills (own record, Rent and Power) and Savings (a record) go into Fun (Games).
    const QPersistentModelIndex games(at("Games"));
    QSignalSpy aboutToReset(model, &QAbstractItemModel::modelAboutToBeReset);
    QSignalSpy reset(model, &QAbstractItemModel::modelReset);
    QString title;
    whenModal<EnvelopeDeleteDialog>([&title](EnvelopeDeleteDialog* dialog) {
        title = dialog->windowTitle();
        QAbstractItemModel* shown = dialog->envelopeView->model();
        // The dialog's tree has the root at row 0 with Bills at row 0 and Fun at row 1 beneath it.
        const QModelIndex fun = shown->index(1, 0, shown->index(0, 0));
        QCOMPARE(fun.data().toString(), QString("Fun"));
        dialog->envelopeView->setCurrentIndex(fun);
        dialog->buttonBox->button(QDialogButtonBox::Ok)->click();
    });
    model->deleteEnvelopes({idNamed("Bills"), idNamed("Savings")});
    QCOMPARE(title, QString("Select Envelope"));
    // Deleting into a receiver is one model reset, bracketed by modelAboutToBeReset.
    QCOMPARE(aboutToReset.count(), 1);
    QCOMPARE(reset.count(), 1);
    QVERIFY(!model->updating);
    QCOMPARE(childrenOf(QString()), QString("Fun Gifts"));
    // The moved children land at the receiver's top, the last first.
    QCOMPARE(childrenOf("Fun"), QString("Power Rent Games"));
    const EnvelopeNode* fun = envelopes().envelopeByName("Fun");
    // Fun ends with two records of its own: Bills' -10.00 and Savings' -12.00. Rent and Power keep
    // theirs as they move.
    QCOMPARE(fun->itemCount(false), 2);
    // The subtree total is -10 + 100 + 50 + 20 - 12 = 148.00, which is 14800.
    QCOMPARE(fun->balance(), qint64(-1000 + 10000 + 5000 + 2000 - 1200));
    // The account root and the envelope root still hold the same total.
    QCOMPARE(document().accounts.accountById(0)->balance(), envelopes().envelopeById(0)->balance());
    QCOMPARE(model->rowCount(at("Fun")), 3);
    // The reset invalidates persistent indexes, including the one on Games.
    QVERIFY(!games.isValid());
}

void TestEnvelopeListModel::deleteRefusesTransferPartner_data()
{
    QTest::addColumn<QString>("link"); // what ties Games to Savings
    QTest::addColumn<QStringList>("deleted");
    QTest::addColumn<QString>("receiver");
    QTest::addColumn<QString>("refusal"); // empty: accepted

    // The message names the envelope being deleted, then the receiver.
    auto refused = [](const QString& doomed, const QString& receiver) {
        return QString(
                   "Cannot Delete Envelope: You cannot move the items of %1 into %2: %1 holds transfers that "
                   "would then move money from %2 to itself. Please select a different Envelope.")
            .arg(doomed, receiver);
    };
    QTest::newRow("transfer, into its partner")
        << "transfer" << QStringList{"Games"} << "Savings" << refused("Games", "Savings");
    QTest::newRow("zero-out split, its line deleted into the split's envelope")
        << "split" << QStringList{"Games"} << "Savings" << refused("Games", "Savings");
    QTest::newRow("zero-out split, its envelope deleted into a line's")
        << "split" << QStringList{"Savings"} << "Games" << refused("Savings", "Games");
    QTest::newRow("transfer template, into its partner")
        << "template" << QStringList{"Games"} << "Savings" << refused("Games", "Savings");
    // With all three deleted into Bills, the first clash reported is Games' transfer into Bills.
    QTest::newRow("both ends deleted into one envelope")
        << "transfer" << QStringList{"Gifts", "Games", "Savings"} << "Bills" << refused("Games", "Bills");
    QTest::newRow("transfer, into a third envelope") << "transfer" << QStringList{"Games"} << "Gifts"
                                                     << "";
    // An empty receiver name chooses id 0, the root.
    QTest::newRow("split, into a third envelope") << "split" << QStringList{"Savings"} << ""
                                                  << "";
}

// A receiver that would leave a transfer or a split line with the same envelope at both
// ends is refused with the envelopes named; the dialog stays open and nothing is deleted.
void TestEnvelopeListModel::deleteRefusesTransferPartner()
{
    QFETCH(QString, link);
    QFETCH(QStringList, deleted);
    QFETCH(QString, receiver);
    QFETCH(QString, refusal);

    VelmoraData& doc = document();
    // The split's line amounts are 300 and 200, so it totals 500.
    if (link == "split")
        envelopeSplit("Savings", {{"Games", 300}, {"Gifts", 200}});
    else
        transfer("Games", "Savings", 700, link == "template");
    const int envelopeCount = envelopes().count();
    QList<qint32> ids;
    for (const QString& name : deleted)
        ids << idNamed(name);

    QString seen;
    chooseReceiver(idNamed(receiver), seen);
    model->deleteEnvelopes(ids);
    // Lets a pending box handler expire, so it cannot answer a box in the next row.
    drainAnswerers();
    QCOMPARE(seen, refusal);
    // An accepted choice removes all deleted envelopes; a refusal removes none.
    QCOMPARE(envelopes().count(), envelopeCount - (refusal.isEmpty() ? int(ids.size()) : 0));
    // Whatever happened, every transaction and template must still validate and the document must
    // pass its integrity check.
    QCOMPARE(invalidStored(), QStringList());
    QVERIFY(doc.checkIntegrity());
}

// An envelope whose only tie is its share of an income template asks where the share
// goes, and the template's line moves there.
void TestEnvelopeListModel::deleteTemplateShare()
{
    addEnvelope(QString(), "Gym");
    // Only the plan template ties Gym, with a 40.00 share beside Savings' 60.00.
    paySplit({{"Gym", 4000}, {"Savings", 6000}}, true);
    QString title;
    whenModal([this, &title](QWidget* modal) {
        // The class name is recorded to show that the receiver dialog opened, not a confirmation
        // box.
        title = modal->metaObject()->className();
        if (auto* dialog = qobject_cast<EnvelopeDeleteDialog*>(modal)) {
            dialog->envelopeView->setCurrentIndex(at("Fun"));
            dialog->buttonBox->button(QDialogButtonBox::Ok)->click();
        } else {
            qobject_cast<QDialog*>(modal)->reject();
        }
    });
    model->deleteEnvelopes({idNamed("Gym")});
    QCOMPARE(title, QString("EnvelopeDeleteDialog"));
    QVERIFY(!envelopes().hasName("Gym"));
    const XTemplate pay = document().templates.get("Pay");
    // The share moves to Fun at the same line position and amount; no line is added or dropped.
    QCOMPARE(pay.actKidList.size(), 2);
    QCOMPARE(pay.actKidList.at(0).envelope, idNamed("Fun"));
    QCOMPARE(pay.actKidList.at(0).amount, qint64(4000));
    QCOMPARE(pay.envelopeAmount(idNamed("Fun")).raw(), qint64(4000));
    // The root receives nothing from the template.
    QCOMPARE(pay.envelopeAmount(0).raw(), qint64(0));
}

// Every envelope is deleted in turn into every envelope, on a budget with transfers,
// splits and plan templates between them: whatever the dialog lets through keeps every
// transaction and template valid and the two trees' totals equal; whatever it refuses
// deletes nothing.
void TestEnvelopeListModel::deleteEveryEnvelopeStaysValid()
{
    // Each deletion changes the document, so the fixture is rebuilt from scratch by cleanup and
    // init before every pair.
    auto build = [this]() {
        cleanup();
        init();
        transfer("Bills", "Savings", 2500);
        transfer("Rent", "Games", 400);
        transfer("Savings", "Power", 150);
        envelopeSplit("Savings", {{"Rent", 1000}, {"Gifts", 300}, {"Fun", 200}});
        envelopeSplit("Games", {{"Bills", 50}, {"Power", 25}});
        paySplit({{"Bills", 3000}, {"Rent", 2000}, {"Savings", 1000}});
        paySplit({{"Power", 500}, {"Games", 500}}, true);
        transfer("Gifts", "Fun", 900, true);
    };
    build();
    QCOMPARE(invalidStored(), QStringList());
    QStringList names = envelopes().names(false);
    // The first name is dropped from the doomed list only; it still serves as a receiver.
    names.removeFirst();

    int accepted = 0;
    int clashes = 0;
    for (const QString& doomed : std::as_const(names)) {
        for (const QString& receiver : envelopes().names(false)) {
            build();
            const QString what = doomed + " into " + receiver;
            const qint32 receiverId = envelopes().envelopeByName(receiver)->id;
            // The subtree item count of the root envelope must not change, because records move
            // and never vanish.
            const int itemsBefore = envelopes().envelopeById(0)->itemCount(true);
            QString refusal;
            chooseReceiver(receiverId, refusal);
            model->deleteEnvelopes({idNamed(doomed)});
            drainAnswerers();
            VelmoraData& doc = document();
            QVERIFY2(invalidStored().isEmpty(), qPrintable(what + ": " + invalidStored().join("; ")));
            QVERIFY2(doc.checkIntegrity(), qPrintable(what));
            // The account root reports its balance in units as a double, so the envelope root's
            // hundredths are divided by 100.
            QCOMPARE(doc.accounts.root.data(AccountColumn::Balance).toDouble(),
                     double(envelopes().envelopeById(0)->balance()) / 100.0);
            QCOMPARE(envelopes().envelopeById(0)->itemCount(true), itemsBefore);
            // The doomed name survives exactly when the dialog refused.
            QCOMPARE(envelopes().hasName(doomed), !refusal.isEmpty());
            if (refusal.isEmpty())
                ++accepted;
            else if (refusal.contains("holds transfers"))
                ++clashes;
        }
    }
    // The budget ties enough envelopes together for both outcomes to occur often.
    QVERIFY2(accepted > 20, qPrintable(QString::number(accepted)));
    QVERIFY2(clashes > 5, qPrintable(QString::number(clashes)));
}

void TestEnvelopeListModel::restoreExpandedSetsLeaves()
{
    // Collapsing the nodes before the view exists tests that restoreExpanded reads node state.
    envelopes().envelopeByName("Fun")->collapse();
    envelopes().envelopeByName("Rent")->collapse();
    // Restoring must not count as an edit, so the modified flag is cleared first and checked
    // afterwards.
    document().setModified(false);
    QTreeView view;
    view.setModel(model);
    // These connections write view expansion back into the nodes, which the final expand checks.
    connect(&view, &QTreeView::expanded, model, &EnvelopeListModel::expanded);
    connect(&view, &QTreeView::collapsed, model, &EnvelopeListModel::collapsed);
    model->restoreExpanded(&view);
    for (int i = 0; i < envelopes().count(); ++i) {
        const EnvelopeNode* node = envelopes().envelopeAt(i);
        // Every node, leaves included, matches its own expanded state in the view.
        QCOMPARE(view.isExpanded(model->indexOfId(node->id)), node->isExpanded());
    }
    // The leaves Power and Rent differ: only Rent was collapsed.
    QVERIFY(view.isExpanded(at("Power")));
    QVERIFY(!view.isExpanded(at("Rent")));
    QVERIFY(!document().modified);
    view.expand(at("Fun"));
    QVERIFY(envelopes().envelopeByName("Fun")->isExpanded());
}

int main(int argc, char** argv)
{
    // Widgets need a QApplication rather than a QCoreApplication.
    QApplication app(argc, argv);
    // Registers the compiled resources holding the icon images that cells compares against.
    Q_INIT_RESOURCE(velmora);
    TestEnvelopeListModel test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_envelopelistmodel.moc"

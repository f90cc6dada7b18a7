/*
 * Checks the payee completer of the ledger. XCompleterModel gathers one entry per distinct payee
 * text from the records that an XCompleterFilter lets through for an account, an envelope or the
 * whole budget, and XCompleter wraps that model for a line edit. Each slot gets a fresh TestShell
 * and the same budget from init, with today pinned to 13 December 2026, so the cutoffs and the
 * record ids stay fixed. Entries are compared in code-unit order, and each one carries the xid of
 * the newest record with that text; the activation and popup tests read that xid back through
 * onSelected.
 */
#include "ledger/xcompleter.h"
#include "ledger/xcompleterfilter.h"
#include "ledger/xcompletermodel.h"

#include "foundation/ovdate.h"
#include "model/xitem.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

#include <memory>

#include "tests/support/testshell.h"

namespace {

// Setting key holding how many months the completer looks back. The depth rows store it, and rows
// that leave it unset expect the twelve-month default.
const QString depthKey = QStringLiteral("XCompleterFilter.autoCompleteDepth");

// Collects the entry texts in model order so that a whole list can be checked with one QCOMPARE.
QStringList texts(const XCompleterModel& model)
{
    QStringList all;
    for (const XCompleterEntry& entry : model.entries)
        all << entry.text;
    return all;
}

} // namespace

// Each slot runs against the budget that init builds, so the ids in xids and the account and
// envelope fields are valid only within that slot.
class TestXCompleter : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void entries_data();
    void entries();
    void depth_data();
    void depth();
    void filter_data();
    void filter();
    void modelAnswers();
    void activated_data();
    void activated();
    void foldedPrefix_data();
    void foldedPrefix();
    void popupKeys_data();
    void popupKeys();

private:
    // Shortcut to the document of the current shell; it can be used only between init and cleanup.
    VelmoraData& document() { return shell->document; }
    // Creates a simple record of -1000 raw units with the given account, envelope, date and payee,
    // and returns its xid.
    qint32 addSimple(qint32 account, qint32 envelope, const QDate& date, const QString& pyto);
    void buildBudget();

    // Recreated for every slot so that no record or setting carries over from one row to the next.
    std::unique_ptr<testsupport::TestShell> shell;
    // Ids returned by insertAccount and insertEnvelope in buildBudget; the entries rows reach them
    // through the ids map.
    qint32 checking = 0, savings = 0, food = 0, rent = 0;
    // The records by a name of the test's own.
    QMap<QString, qint32> xids;
};

void TestXCompleter::init()
{
    shell = std::make_unique<testsupport::TestShell>();
    // Clears the stored settings so the depth key is unset and the default depth applies unless a
    // row sets it.
    document().settings.appSettings.clear();
    // Pins today so the twelve-month cutoff falls on 13 December 2025, the exact date of the
    // "edge" record.
    setOvToday(QDate(2026, 12, 13));
    buildBudget();
}

void TestXCompleter::cleanup()
{
    shell.reset();
    // Passes an invalid date to undo the pin from init before the next slot pins a day again.
    setOvToday(QDate());
    xids.clear();
}

qint32 TestXCompleter::addSimple(qint32 account, qint32 envelope, const QDate& date, const QString& pyto)
{
    XTemplate t;
    t.type = Simple;
    t.account = account;
    t.envelope = envelope;
    t.date = date;
    t.amount = -1000;
    t.pyto = pyto;
    return document().manager.createItem(t)->xid();
}

// Today is 13 December 2026; twelve months back is 13 December 2025.
void TestXCompleter::buildBudget()
{
    AccountList& accounts = document().accounts;
    // insertAccount and insertEnvelope return the new id, which the rows use and which the ids map
    // in entries translates from names.
    checking = accounts.insertAccount(0, Checking, 0);
    accounts.accountById(checking)->setName("Checking");
    savings = accounts.insertAccount(0, Savings, 1);
    accounts.accountById(savings)->setName("Savings");
    EnvelopeList& envelopes = document().envelopes;
    food = envelopes.insertEnvelope(0, 0);
    envelopes.envelopeById(food)->setName("Food");
    rent = envelopes.insertEnvelope(0, 1);
    envelopes.envelopeById(rent)->setName("Rent");

    // Each record is named after the case it covers: "edge" lies on the cutoff, "too old" one day
    // before it, "lower case" differs from Bakery only by case, "undated" has no date and "today"
    // sits in savings on the pinned day.
    xids["edge"] = addSimple(checking, food, QDate(2025, 12, 13), "Bakery");
    xids["too old"] = addSimple(checking, food, QDate(2025, 12, 12), "Old");
    xids["lower case"] = addSimple(checking, food, QDate(2026, 6, 1), "bakery");
    xids["newest Bakery"] = addSimple(checking, food, QDate(2026, 11, 1), "Bakery");
    // An empty payee still becomes an entry, and it sorts first in code-unit order.
    xids["empty"] = addSimple(checking, rent, QDate(2026, 5, 5), "");
    xids["savers"] = addSimple(savings, rent, QDate(2026, 3, 3), "Savers");
    xids["undated"] = addSimple(checking, food, QDate(), "Undated");
    xids["today"] = addSimple(savings, food, QDate(2026, 12, 13), "Zeta");

    // An account multiple with the payee "Split shop"; its two lines carry "Line only" and the
    // envelopes food and rent, and the rows below expect only the parent to give an entry.
    XTemplate mult;
    mult.type = ActMult;
    mult.account = checking;
    mult.date = QDate(2026, 7, 7);
    mult.pyto = "Split shop";
    mult.amount = -3000;
    for (qint32 envelope : {food, rent}) {
        XTemplate l;
        l.type = ActMultKid;
        l.envelope = envelope;
        l.pyto = "Line only";
        l.amount = -1500;
        mult.actKidList << l;
    }
    xids["multiple"] = document().manager.createItem(mult)->xid();
}

void TestXCompleter::entries_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("id");
    QTest::addColumn<QStringList>("expected");
    // Names in xids of the record that each expected entry points at, in the same order as
    // expected.
    QTest::addColumn<QStringList>("records");

    // Code-unit order: the empty text first, capitals before small letters.
    QTest::newRow("account") << 0 << "checking" << QStringList{"", "Bakery", "Split shop", "bakery"}
                             << QStringList{"empty", "newest Bakery", "multiple", "lower case"};
    // Savings holds only "savers" (rent) and "today" (food); "too old" and "undated" are in
    // checking and are kept out by their dates in every mode.
    QTest::newRow("other account") << 0 << "savings" << QStringList{"Savers", "Zeta"}
                                   << QStringList{"savers", "today"};
    // The lines of the multiple name the envelopes, but lines never count.
    QTest::newRow("envelope") << 1 << "food" << QStringList{"Bakery", "Zeta", "bakery"}
                              << QStringList{"newest Bakery", "today", "lower case"};
    // Rent gives only "empty" and "savers"; the rent line of the multiple adds nothing.
    QTest::newRow("other envelope") << 1 << "rent" << QStringList{"", "Savers"}
                                    << QStringList{"empty", "savers"};
    // Mode 2 takes every dated record inside the twelve months whatever the id, so "Old" and
    // "Undated" stay out on their dates alone.
    QTest::newRow("all") << 2 << "none" << QStringList{"", "Bakery", "Savers", "Split shop", "Zeta", "bakery"}
                         << QStringList{"empty",    "newest Bakery", "savers",
                                        "multiple", "today",         "lower case"};
    // Mode 7 gives the same list as mode 2 and takes no account of the checking id that is passed.
    QTest::newRow("any other mode") << 7 << "checking"
                                    << QStringList{"", "Bakery", "Savers", "Split shop", "Zeta", "bakery"}
                                    << QStringList{"empty",    "newest Bakery", "savers",
                                                   "multiple", "today",         "lower case"};
    // "root" maps to id 0 in account mode, and no record has account 0, so the list is empty.
    QTest::newRow("account without records") << 0 << "root" << QStringList{} << QStringList{};
}

void TestXCompleter::entries()
{
    QFETCH(int, mode);
    QFETCH(QString, id);
    QFETCH(QStringList, expected);
    QFETCH(QStringList, records);

    const QMap<QString, qint32> ids{{"checking", checking}, {"savings", savings}, {"food", food},
                                    {"rent", rent},         {"none", 0},          {"root", 0}};
    XCompleter completer;
    QSignalSpy resets(completer.model, &QAbstractItemModel::modelReset);
    completer.reload(mode, ids.value(id));
    // A reload resets the model exactly once, so an attached view gets the whole new list in one
    // step.
    QCOMPARE(resets.size(), 1);
    QCOMPARE(texts(*completer.model), expected);
    QCOMPARE(completer.model->rowCount(), int(expected.size()));
    // Each entry must carry the expected xid; for example the "Bakery" entry of checking points at
    // the 1 November 2026 record, not at "edge" from 13 December 2025.
    for (int i = 0; i < records.size(); ++i)
        QCOMPARE(completer.model->entries[size_t(i)].xid, xids.value(records[i]));

    // A reload starts afresh.
    completer.reload(0, savings);
    // Reloading with other arguments replaces the entries instead of adding to them, whatever the
    // row loaded first.
    QCOMPARE(texts(*completer.model), (QStringList{"Savers", "Zeta"}));
}

void TestXCompleter::depth_data()
{
    QTest::addColumn<QDate>("today");
    QTest::addColumn<QVariant>("depth");
    QTest::addColumn<QStringList>("expected");

    // With the default depth the cutoff is 13 December 2025 and counts. Food gives one "Bakery"
    // entry for edge and the newest Bakery, plus Zeta and bakery; "Old" from 12 December 2025
    // stays out.
    QTest::newRow("twelve months, the cutoff day counts")
        << QDate(2026, 12, 13) << QVariant() << QStringList{"Bakery", "Zeta", "bakery"};
    // Moving today back one day moves the cutoff to 12 December 2025, and "Old" comes in.
    QTest::newRow("a day earlier the old record is in")
        << QDate(2026, 12, 12) << QVariant() << QStringList{"Bakery", "Old", "Zeta", "bakery"};
    // One month back from 13 December 2026 is 13 November 2026, which drops the Bakery of 1
    // November and keeps only Zeta.
    QTest::newRow("one month") << QDate(2026, 12, 13) << QVariant(1) << QStringList{"Zeta"};
    // One month back from 31 March lands on 28 February, the last day of that month. Records dated
    // after today, such as the November Bakery, still count because only the lower bound applies.
    QTest::newRow("one month from the end of March")
        << QDate(2026, 3, 31) << QVariant(1) << QStringList{"Bakery", "Zeta", "bakery"};
    // Depth 0 puts the cutoff on today, so only the record dated 13 December 2026 passes.
    QTest::newRow("no months: today only") << QDate(2026, 12, 13) << QVariant(0) << QStringList{"Zeta"};
}

void TestXCompleter::depth()
{
    QFETCH(QDate, today);
    QFETCH(QVariant, depth);
    QFETCH(QStringList, expected);

    setOvToday(today);
    // An invalid QVariant leaves the key unset, so the row runs with the default depth.
    if (depth.isValid())
        document().settings.setValue(0, depthKey, depth);
    if (today == QDate(2026, 3, 31)) {
        // 28 February onwards; the records after today still count.
        addSimple(savings, food, QDate(2026, 2, 28), "Zeta");
        addSimple(savings, food, QDate(2026, 2, 27), "Too early");
    }
    // Uses the model on its own, without the completer, in envelope mode for food.
    XCompleterModel model;
    model.reload(1, food);
    QCOMPARE(texts(model), expected);
}

void TestXCompleter::filter_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QDate>("date");
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("passes");

    // The filter receives this day as its cutoff directly, so these rows test the date bound
    // without the pinned today.
    const QDate cutoff(2025, 12, 13);
    QTest::newRow("simple on the cutoff") << int(Simple) << cutoff << 0 << true;
    QTest::newRow("simple the day before") << int(Simple) << cutoff.addDays(-1) << 0 << false;
    // An undated record fails even in mode 2, which accepts any account or envelope.
    QTest::newRow("no date") << int(Simple) << QDate() << 2 << false;
    QTest::newRow("transfer") << int(Xfer) << cutoff << 0 << true;
    QTest::newRow("account multiple") << int(ActMult) << cutoff << 0 << true;
    QTest::newRow("envelope multiple") << int(EnvMult) << cutoff << 1 << true;
    // Lines of a multiple fail in every mode, including transfer lines.
    QTest::newRow("envelope line") << int(ActMultKid) << cutoff << 1 << false;
    QTest::newRow("account-transfer line") << int(ActMultKidXfer) << cutoff << 0 << false;
    QTest::newRow("envelope-transfer line") << int(EnvMultKidXfer) << cutoff << 1 << false;
    // A record of type 0 fails even in mode 2.
    QTest::newRow("free slot") << 0 << cutoff << 2 << false;
}

void TestXCompleter::filter()
{
    QFETCH(int, type);
    QFETCH(QDate, date);
    QFETCH(int, mode);
    QFETCH(bool, passes);

    XData record;
    record.type = type;
    record.date = date;
    record.account = 4;
    record.envelope = 9;
    // The matching filter is given the record's own account 4 in mode 0 and its envelope 9
    // otherwise; in mode 2 the id plays no part, so 9 there is arbitrary.
    XCompleterFilter matching(QDate(2025, 12, 13), mode, mode == 0 ? 4 : 9);
    QCOMPARE(matching.test(record), passes);
    // For a passing row in mode 0 or 1, id 5 matches neither account 4 nor envelope 9, which shows
    // the id is checked; mode 2 is skipped because it accepts any id.
    if (passes && mode != 2) {
        XCompleterFilter other(QDate(2025, 12, 13), mode, 5);
        QVERIFY(!other.test(record));
    }
}

void TestXCompleter::modelAnswers()
{
    XCompleterModel model;
    model.reload(0, checking);
    QCOMPARE(model.columnCount(), 1);
    // Row 1 of checking is "Bakery", since the empty payee takes row 0.
    const QModelIndex bakery = model.index(1, 0);
    QVERIFY(bakery.isValid());
    // The internal id of an index is the entry's xid, so a view's index leads straight to its
    // record.
    QCOMPARE(bakery.internalId(), quintptr(xids["newest Bakery"]));
    QCOMPARE(bakery.data(Qt::DisplayRole).toString(), QString("Bakery"));
    QCOMPARE(bakery.data(Qt::EditRole).toString(), QString("Bakery"));
    // Only the display and edit roles answer; the tooltip role gives an invalid variant.
    QVERIFY(!bakery.data(Qt::ToolTipRole).isValid());
    QVERIFY(!model.index(-1, 0).isValid());
    QVERIFY(!model.index(model.rowCount(), 0).isValid());

    // A snapshot: new records show only after a reload.
    addSimple(checking, food, QDate(2026, 12, 1), "After");
    // Still four rows: the model keeps what its last reload collected.
    QCOMPARE(model.rowCount(), 4);
    model.reload(0, checking);
    QCOMPARE(texts(model), (QStringList{"", "After", "Bakery", "Split shop", "bakery"}));
}

void TestXCompleter::activated_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("record");

    QTest::newRow("picked payee") << "Bakery"
                                  << "newest Bakery";
    // Picking by text is exact: "bakery" selects the lower-case record even though completion
    // compares without case.
    QTest::newRow("other case") << "bakery"
                                << "lower case";
    QTest::newRow("empty payee") << ""
                                 << "empty";
    // A text with no exact entry picks nothing, whether it sorts after the last entry or is only a
    // prefix of one.
    QTest::newRow("after every entry") << "zzz"
                                       << "";
    QTest::newRow("not in the list") << "Bak"
                                     << "";
}

void TestXCompleter::activated()
{
    QFETCH(QString, item);
    QFETCH(QString, record);

    XCompleter completer;
    completer.reload(0, checking);
    QSignalSpy picks(&completer, &XCompleter::onSelected);
    // Set beforehand to show that activation clears the flag whether or not a record is found.
    completer.arrowKeyUsed = true;
    completer.activated(item);
    QVERIFY(!completer.arrowKeyUsed);
    if (record.isEmpty()) {
        QCOMPARE(picks.size(), 0);
    } else {
        QCOMPARE(picks.size(), 1);
        // The first argument of the signal is the xid of the picked record.
        QCOMPARE(picks.at(0).at(0).toInt(), xids.value(record));
    }
}

void TestXCompleter::popupKeys_data()
{
    QTest::addColumn<QList<int>>("keys");
    QTest::addColumn<QStringList>("picked");
    QTest::addColumn<bool>("arrowFlag");

    const int down = Qt::Key_Down, up = Qt::Key_Up, tab = Qt::Key_Tab, escape = Qt::Key_Escape,
              enter = Qt::Key_Return;
    // The popup rows for checking are "", "Bakery", "Split shop" and "bakery". The first Down
    // selects row 0, the empty payee, and Tab picks it.
    QTest::newRow("Down then Tab") << QList<int>{down, tab} << QStringList{"empty"} << false;
    QTest::newRow("Down, Down then Tab")
        << QList<int>{down, down, tab} << QStringList{"newest Bakery"} << false;
    QTest::newRow("Down, Down, Up then Tab")
        << QList<int>{down, down, up, tab} << QStringList{"empty"} << false;
    // Return picks the selected row just as Tab does.
    QTest::newRow("Down then Return")
        << QList<int>{down, down, enter} << QStringList{"newest Bakery"} << false;
    // Down alone picks nothing but leaves arrowKeyUsed set.
    QTest::newRow("Down alone") << QList<int>{down} << QStringList{} << true;
    // Escape closes without a pick and clears the arrow flag.
    QTest::newRow("Escape clears the arrow") << QList<int>{down, escape} << QStringList{} << false;
}

void TestXCompleter::popupKeys()
{
    QFETCH(QList<int>, keys);
    QFETCH(QStringList, picked);
    QFETCH(bool, arrowFlag);

    // The popup opens and takes keys only for an edit in a shown, exposed window that has focus.
    QWidget window;
    auto* edit = new QLineEdit(&window);
    auto* completer = new XCompleter(edit);
    edit->setCompleter(completer);
    completer->reload(0, checking);
    QCOMPARE(completer->popup(), completer->popupView);
    QCOMPARE(completer->popupView->styleSheet(), QString("QScrollBar { width: 1.2em; }"));
    // Unfiltered popup over an unsorted model: the popup lists the rows as loaded, so each key
    // press steps through them in code-unit order.
    QCOMPARE(completer->completionMode(), QCompleter::UnfilteredPopupCompletion);
    QCOMPARE(completer->caseSensitivity(), Qt::CaseInsensitive);
    QCOMPARE(completer->modelSorting(), QCompleter::UnsortedModel);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    edit->setFocus();
    QSignalSpy picks(completer, &XCompleter::onSelected);

    completer->complete();
    QVERIFY(completer->popupView->isVisible());
    for (int key : keys)
        QTest::keyClick(completer->popupView, Qt::Key(key));
    QList<qint32> expected;
    for (const QString& name : picked)
        expected << xids.value(name);
    QList<qint32> got;
    for (const QList<QVariant>& args : picks)
        got << args.at(0).toInt();
    QCOMPARE(got, expected);
    QCOMPARE(completer->arrowKeyUsed, arrowFlag);
}

// A typed beginning completes a payee in one Unicode form and lowered as the locale
// lowers letters, and the completion is the payee as written.
void TestXCompleter::foldedPrefix_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("completion"); // empty: none

    QTest::newRow("tr_TR istanbul") << "tr_TR"
                                    << "istan" << QStringLiteral("\u0130STANBUL MARKET");
    QTest::newRow("tr_TR I is no i") << "tr_TR"
                                     << "Istan" << QString();
    // The payee is stored decomposed (e followed by a combining acute) and typed precomposed.
    // Bringing both to one form lets them match, and the completion comes back in the stored
    // spelling.
    QTest::newRow("the other form") << "en_US" << QStringLiteral("caf\u00e9 c")
                                    << QStringLiteral("Cafe\u0301 Central");
    // The reverse case: typed decomposed and in capitals, stored precomposed.
    QTest::newRow("one form") << "en_US" << QStringLiteral("CAFE\u0301 B") << QStringLiteral("Caf\u00e9 Bar");
    // A plain e does not match an accented one, so the folding keeps accents.
    QTest::newRow("no accent") << "en_US"
                               << "cafe " << QString();
}

void TestXCompleter::foldedPrefix()
{
    QFETCH(QString, locale);
    QFETCH(QString, typed);
    QFETCH(QString, completion);
    const QDate day(2026, 12, 1);
    addSimple(checking, food, day, QStringLiteral("\u0130STANBUL MARKET"));
    addSimple(checking, food, day, QStringLiteral("Cafe\u0301 Central"));
    addSimple(checking, food, day, QStringLiteral("Caf\u00e9 Bar"));
    // Saves the default locale so it is restored before the compare; a failing QCOMPARE returns
    // early and would otherwise leave the row's locale set for later slots.
    const QLocale before;
    // Set before the completer is built and loaded so that the matching runs under the row's
    // locale.
    QLocale::setDefault(QLocale(locale));
    XCompleter completer;
    completer.reload(0, checking);
    completer.setCompletionPrefix(typed);
    // currentCompletion is read only when at least one completion exists.
    const QString found = completer.completionCount() > 0 ? completer.currentCompletion() : QString();
    QLocale::setDefault(before);
    QCOMPARE(found, completion);
}

QTEST_MAIN(TestXCompleter)
#include "tst_xcompleter.moc"

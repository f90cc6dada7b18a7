/*
 * Exercises the bank statement import against a small budget of two accounts, A and B, and two
 * envelopes, Food and Fuel, which init rebuilds for every case. Each case describes existing
 * transactions as Rec values and statement lines as XImportItem values, both dated in days from
 * base. add turns a Rec into a stored transaction, options builds the import settings from the
 * import dialog's field names, and run drives processImport and then showImportDone, answering
 * every box it meets. The checks then read the store directly: which line a record was paired with
 * (through the bank payee the pair took), the records created since a slot mark, cleared states,
 * guessed envelopes, the summary's counts and the titles of the boxes shown. Some cases skip the
 * full import and call the scorer, the payee similarity, the payee index or namedRecord on their
 * own.
 */
#include "foundation/ovrefusal.h"
#include "import/importfile.h"
#include "import/importmatch.h"
#include "import/importpayeeindex.h"
#include "import/importrepeats.h"
#include "import/pytosimilarity.h"
#include "import/scorefunctor.h"
#include "ledger/xmodel.h"
#include "ledger/xviewconfig.h"

#include <QAbstractButton>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QMessageBox>
#include <QSignalSpy>
#include <QtTest>

#include <climits>
#include <memory>
#include <random>

#include "model/xitem.h"
#include "model/xtemplate.h"
#include "shell/messageboxdialog.h"
#include "tests/support/budgetfixture.h"
#include "tests/support/fixedclock.h"
#include "tests/support/messageboxlog.h"
#include "tests/support/testshell.h"
#include "tests/support/thrown.h"
#include "tests/support/whenmodal.h"

namespace {

using testsupport::BudgetFixture;
using testsupport::TestShell;

// Every date of the cases counts from here; today is 29 days later.
const QDate base(2024, 6, 1);
// With base on 2024-06-01, today is day 29. Envelope cutoffs count back from it, so a 90-day
// cutoff lands on day 29 - 90 = -61, the day guess_data treats as the last that still counts.
const QDate today = base.addDays(29);
// Marks a Rec without a bank date. add only calls setBankDate when bankDay differs from this, and
// INT_MIN lies far from any day a case uses.
constexpr int noDay = INT_MIN;

// An existing transaction of the account, as a case describes it.
struct Rec
{
    // Days after base. Negative days put a record before the statement's lines.
    int day = 0;
    // In hundredths: the messages name an amount of -1000 as "(-10.00)", so a default Rec is a
    // payment of 10.00.
    qint64 amount = -1000;
    QString code;
    // The record's actual cleared state. The cases switch it to Pending or Cleared to stand for
    // records that an earlier statement confirmed.
    qint32 state = NotCleared;
    // Days after base, or noDay to leave the stored record without a bank date.
    int bankDay = noDay;
    // add always writes this, even when it is empty. An empty bank payee is how pairing reads a
    // record that no line took.
    QString bankPyto;
    QString envelope; // a name; empty for the root, "-" for a transfer to the other account
    // Must name an account that exists: add dereferences the lookup by name without a check, so
    // only "A", "B" and accounts a case adds itself can be used.
    QString account = QStringLiteral("A");

    // Each with… method returns a changed copy and leaves the original alone. A base Rec such as
    // booked or coffee can therefore feed several rows, with the changes chained in one
    // expression.
    Rec withCode(const QString& c) const
    {
        Rec r = *this;
        r.code = c;
        return r;
    }
    Rec withState(qint32 s) const
    {
        Rec r = *this;
        r.state = s;
        return r;
    }
    Rec withBank(int d, const QString& p) const
    {
        Rec r = *this;
        r.bankDay = d;
        r.bankPyto = p;
        return r;
    }
    Rec in(const QString& e) const
    {
        Rec r = *this;
        r.envelope = e;
        return r;
    }
    Rec ofAccount(const QString& a) const
    {
        Rec r = *this;
        r.account = a;
        return r;
    }
};

// The common case in short: a payment of 10.00 in account A on the given day, not cleared, with no
// code, bank date or envelope.
Rec rec(int day, qint64 amount = -1000)
{
    Rec r;
    r.day = day;
    r.amount = amount;
    return r;
}

// A statement line on the given day. The default payee "SHOP" equals the bank payee several Recs
// carry, and an empty code leaves the line without a check number. Memo and cleared keep
// XImportItem's defaults unless a case sets them.
XImportItem imp(int day, qint64 amount = -1000, const QString& pyto = QStringLiteral("SHOP"),
                const QString& code = QString())
{
    XImportItem item;
    item.date = base.addDays(day);
    item.amount = amount;
    item.pyto = pyto;
    item.code = code;
    return item;
}

// A ledger's rows with their running totals.
QList<QPair<qint32, qint64>> ledgerRows(const XModel& ledger)
{
    // Pairs each row's xid with its running total. Two ledgers therefore compare equal only when
    // they hold the same rows, in the same order, with the same totals.
    QList<QPair<qint32, qint64>> rows;
    for (const XIndexItem& row : ledger.rows)
        rows.append({row.xid, row.total});
    return rows;
}

// A day as the outcomes write it: days after base, "-" for none.
QString dayText(const QDate& date)
{
    // An invalid date reads "-". A summary with nothing un-cleared leaves its dates invalid, which
    // is what statementWindow expects for its "one line" row.
    return date.isValid() ? QString::number(base.daysTo(date)) : QStringLiteral("-");
}

} // namespace

// Registers the case types with the meta-type system so QTest data columns can hold them. The
// QList<Rec> and QList<XImportItem> columns rely on this too.
Q_DECLARE_METATYPE(Rec)
Q_DECLARE_METATYPE(XImportItem)

// Matching imported records: the score, the pairing, what becomes of paired and missing
// transactions, the new transactions and their envelopes, and what the user is told.
class TestMatchImport : public QObject
{
    Q_OBJECT

private slots:
    // Runs before every data row, so each row starts from a fresh budget.
    void init();
    void cleanup();

    // Each *_data slot fills a table whose rows QTest feeds, one by one, to the slot of the same
    // name.
    void similarity_data();
    void similarity();
    void scores_data();
    void scores();
    void movedLineScores_data();
    void movedLineScores();
    void pairing_data();
    void pairing();
    void pairedRecordsKeepOrTakeTheStatement();
    void newRecords_data();
    void newRecords();
    void unclearing_data();
    void unclearing();
    void statementWindow_data();
    void statementWindow();
    void firstDay_data();
    void firstDay();
    void guess_data();
    void guess();
    void settleAgreesWithTheQuery_data();
    void settleAgreesWithTheQuery();
    void messages_data();
    void messages();
    void reimportAddsNothing();
    void datelessRecordsAreLeftOut();
    void openLedgersCatchUpOnce_data();
    void openLedgersCatchUpOnce();
    void refusedBeyondTheBound_data();
    void refusedBeyondTheBound();
    void measuredChangeByChange_data();
    void measuredChangeByChange();
    void questionsGoToTheCaller_data();
    void questionsGoToTheCaller();
    void namedLinesCutLongPayees_data();
    void namedLinesCutLongPayees();

private:
    // Stores r as a transaction in the document and returns its xid, so a case can read the record
    // back after an import.
    qint32 add(const Rec& r);
    // The options of account A, as a case changes them by the names the import dialog
    // stores them under.
    ImportOptions options(const QVariantMap& changes = QVariantMap());
    // Runs the import and shows what it did as the import of a file does, answering any box
    // or notice; returns their titles. What the import reports goes to the summary when one
    // is given.
    QStringList run(XImportList items, const ImportOptions& chosen,
                    const StatementPeriod& period = StatementPeriod(), ImportSummary* summary = nullptr);
    // The account's records that were not there before, by xid.
    QList<qint32> createdSince(qint32 firstNewXid) const;
    // Names an envelope id as guess_data lists them, with 0 as "root".
    QString envelopeName(qint32 id) const;

    // Owns the shell and its document. Everything a case imports into lives here.
    std::unique_ptr<TestShell> window;
    // Built with today and kept alive for the whole case. The cutoffs that guess counts back from
    // today depend on it.
    std::unique_ptr<testsupport::FixedClock> clock;
    // Set by init. options imports into this account, and createdSince only returns its records.
    qint32 accountA = 0;
    qint32 accountB = 0;
};

// The clock is made before the shell, and the settings are cleared before any account exists, so
// every case starts from the same fixed date and an empty settings store.
void TestMatchImport::init()
{
    clock = std::make_unique<testsupport::FixedClock>(today);
    window = std::make_unique<TestShell>();
    VelmoraData& document = window->document;
    // Notices silenced by an earlier case must not carry over.
    document.settings.appSettings.clear();
    // B is the other side of every transfer, and in many rows it is the account whose records must
    // stay untouched.
    accountA = BudgetFixture::addAccount(document, "A");
    accountB = BudgetFixture::addAccount(document, "B");
    // Rec::in, the comboEnv option and envelopeName look these envelopes up by name. A name other
    // than Food or Fuel would fail the lookup.
    BudgetFixture::addEnvelope(document, "Food");
    BudgetFixture::addEnvelope(document, "Fuel");
    // The checkpoint the commands take before an import.
    window->checkpoint = QStringLiteral("checkpoint.vmq");
}

// Releases the shell before the clock, the reverse of the order init made them in.
void TestMatchImport::cleanup()
{
    window.reset();
    clock.reset();
}

// Builds a template from the Rec and lets the manager create the item. The bank fields are set on
// the item afterwards because the template has no place for them.
qint32 TestMatchImport::add(const Rec& r)
{
    VelmoraData& document = window->document;
    XTemplate t;
    // The account lookup is not checked, so the Rec's account must exist.
    t.account = document.accounts.accountByName(r.account)->id;
    t.date = base.addDays(r.day);
    t.amount = r.amount;
    t.code = r.code;
    t.actCleared = r.state;
    // Every added record has the payee "typed". After an import, a record's own payee therefore
    // tells nothing, and the pairing tests read the bank payee instead.
    t.pyto = QStringLiteral("typed");
    // The name "-" books a transfer between A and B, dated the same on both sides.
    if (r.envelope == QLatin1String("-")) {
        t.type = Xfer;
        t.account2 = t.account == accountA ? accountB : accountA;
        t.date2 = t.date;
    } else {
        t.type = Simple;
        // An empty name gives the root, id 0. Any other name must be an existing envelope.
        t.envelope = r.envelope.isEmpty() ? 0 : document.envelopes.envelopeByName(r.envelope)->id;
    }
    XItem* item = document.manager.createItem(t);
    // Only a real bank day is written. The bank payee below is always written, so an empty one
    // clears it.
    if (r.bankDay != noDay)
        item->setBankDate(base.addDays(r.bankDay));
    item->setBankPyto(r.bankPyto);
    return item->xid();
}

// The keys are the object names of the import dialog's fields. Values for text fields arrive as
// strings and are parsed as the dialog would: "200" for editThreshold becomes a dayLimit of 200.
// Any field a case does not name keeps ImportOptions' default.
ImportOptions TestMatchImport::options(const QVariantMap& changes)
{
    using Set = std::function<void(ImportOptions&, const QVariant&)>;
    VelmoraData& document = window->document;
    const QHash<QString, Set> fields = {
        {"comboEnv",
         [&document](ImportOptions& o, const QVariant& v) {
             // The combo box holds an envelope name; the option stores its id. An unknown name
             // fails the lookup.
             o.envelopeId = document.envelopes.envelopeByName(v.toString())->id;
         }},
        {"groupboxAutomatic", [](ImportOptions& o, const QVariant& v) { o.automatic = v.toBool(); }},
        {"editThreshold", [](ImportOptions& o, const QVariant& v) { o.dayLimit = v.toString().toInt(); }},
        {"checkboxUniqueChecks", [](ImportOptions& o, const QVariant& v) { o.uniqueChecks = v.toBool(); }},
        {"editMaxCheckNo",
         [](ImportOptions& o, const QVariant& v) { o.maxCheck = v.toString().toLongLong(); }},
        {"checkboxUnclear", [](ImportOptions& o, const QVariant& v) { o.unclear = v.toBool(); }},
        {"editTypePlus", [](ImportOptions& o, const QVariant& v) { o.depositCode = v.toString(); }},
        {"editTypeMinus", [](ImportOptions& o, const QVariant& v) { o.paymentCode = v.toString(); }},
        {"editPayToFilter", [](ImportOptions& o, const QVariant& v) { o.payeeFilter = v.toString(); }},
        {"editMemoFilter", [](ImportOptions& o, const QVariant& v) { o.memoFilter = v.toString(); }},
        {"checkboxSwapPaytoMemo",
         [](ImportOptions& o, const QVariant& v) { o.swapPayeeAndMemo = v.toBool(); }},
        {"checkboxSwapPaymentDeposit",
         [](ImportOptions& o, const QVariant& v) { o.swapPaymentDeposit = v.toBool(); }},
        {"checkboxSetEnvelopes", [](ImportOptions& o, const QVariant& v) { o.setEnvelopes = v.toBool(); }},
        {"editEnvThreshold",
         [](ImportOptions& o, const QVariant& v) { o.envelopeThreshold = v.toString().toInt(); }},
        {"editEnvCutoff",
         [](ImportOptions& o, const QVariant& v) { o.envelopeCutoffDays = v.toString().toInt(); }},
    };
    ImportOptions chosen;
    // Every case imports into A. B only ever holds records that the import must leave alone.
    chosen.accountId = accountA;
    chosen.account = QStringLiteral("A");
    for (auto it = changes.cbegin(); it != changes.cend(); ++it) {
        const auto field = fields.constFind(it.key());
        // An unknown key aborts the whole test run, so a misspelt option cannot quietly leave a
        // default in place and let a row pass for the wrong reason.
        if (field == fields.cend())
            qFatal("no option %s", qPrintable(it.key()));
        (*field)(chosen, it.value());
    }
    return chosen;
}

QStringList TestMatchImport::run(XImportList items, const ImportOptions& chosen,
                                 const StatementPeriod& period, ImportSummary* summary)
{
    // The handler holds the list through a shared pointer captured by value, so the list stays
    // valid whenever a box appears, and run returns whatever was gathered.
    auto titles = std::make_shared<QStringList>();
    testsupport::whenModal<QDialog>(
        [titles](QDialog* box) {
            // Each box adds its title and then its message text, or the text of its child named
            // "label". So the "nothing new" box adds the two entries messages_data lists:
            // "Importing" and its sentence.
            titles->append(box->windowTitle());
            if (auto* message = qobject_cast<QMessageBox*>(box))
                titles->append(message->text());
            else if (auto* label = box->findChild<QLabel*>("label"))
                titles->append(label->text());
            // Accepting every box answers each question with its accepting choice, so the import
            // runs on to its end.
            box->accept();
        },
        30);
    // Questions go through importQuestionsOver on the window, as they do when a file is imported.
    // The period defaults to none, so most cases leave the statement's days to be judged from its
    // lines.
    ImportSummary result = processImport(items, chosen, window->document, period, StatementLayout(),
                                         std::nullopt, importQuestionsOver(window.get()));
    // A cancelled import shows nothing. Otherwise showImportDone produces the closing boxes and
    // opens A's ledger in pending view, which several cases check afterwards.
    if (!result.cancelled)
        showImportDone(window.get(), chosen, result);
    if (summary)
        *summary = result;
    // Lets an unanswered answerer run out before the next case.
    QTest::qWait(50);
    return *titles;
}

// Callers take the mark from slotCount just before the import, so every slot at or past it was
// filled by the import.
QList<qint32> TestMatchImport::createdSince(qint32 firstNewXid) const
{
    QList<qint32> xids;
    const XManager& manager = window->document.manager;
    // Walks every slot from the mark to the current end, in slot order. That is the order in which
    // the cases list the new records.
    for (qint32 xid = firstNewXid; xid < manager.slotCount(); ++xid) {
        // Skips freed slots and records of other accounts, such as B's side of a transfer.
        if (!manager.data(xid).isFree() && manager.data(xid).account == accountA)
            xids << xid;
    }
    return xids;
}

QString TestMatchImport::envelopeName(qint32 id) const
{
    // Id 0 is the root, which has no stored name to look up.
    if (id == 0)
        return QStringLiteral("root");
    return window->document.envelopes.envelopeById(id)->name;
}

void TestMatchImport::similarity_data()
{
    // Two payees and the similarity they must score, from 0 to 100.
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<int>("score");
    // Words are compared by place, not as a set. The rows fit weights of 40, 20, 10 and 5 for the
    // first four places: the first two places agree here, so 40 + 20 = 60.
    QTest::newRow("first two words") << "ACME CORP 123"
                                     << "ACME CORP 456" << 60;
    // Case is not folded, so the only word differs and the score is 0.
    QTest::newRow("case counts") << "ACME"
                                 << "acme" << 0;
    // The dash splits "A-B" into two words, so A, B and C agree in the first three places: 40 + 20
    // + 10 = 70.
    QTest::newRow("punctuation splits") << "A-B C"
                                        << "A B C" << 70;
    QTest::newRow("equal texts") << "Café Rémy"
                                 << "Café Rémy" << 100;
    // A text with no words scores 0 against one with words, but 100 against an equal text, as the
    // next row shows.
    QTest::newRow("no words") << "***"
                              << "ACME" << 0;
    QTest::newRow("no words, equal") << "***"
                                     << "***" << 100;
    // An empty text scores 0 against any text with words, and 100 against another empty text.
    QTest::newRow("empty") << ""
                           << "ACME" << 0;
    QTest::newRow("both empty") << ""
                                << "" << 100;
    // All four weighted places agree, giving 75; a differing fifth word takes nothing off.
    QTest::newRow("all four places") << "A B C D X"
                                     << "A B C D Y" << 75;
    // Only the fourth place agrees, which is worth 5.
    QTest::newRow("only the fourth") << "A B C D"
                                     << "W X Y D" << 5;
    // The same words in swapped places agree nowhere and score 0.
    QTest::newRow("by place, not by word") << "ACME CORP"
                                           << "CORP ACME" << 0;
    // É splits its word, leaving CAF and X on both sides, so the first two places agree: 60.
    QTest::newRow("non-ASCII letters split") << "CAFÉ X"
                                             << "CAF X" << 60;
    // The underscore joins its word, so "A_B" differs from "A". Only C, in the second place,
    // agrees: 20.
    QTest::newRow("underscore joins") << "A_B C"
                                      << "A C" << 20;
}

// Checks both orders, so the score must not depend on which payee comes first.
void TestMatchImport::similarity()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(int, score);
    // The a-to-b order.
    QCOMPARE(pytoSimilarity(a, b), score);
    QCOMPARE(pytoSimilarity(b, a), score);
}

void TestMatchImport::scores_data()
{
    // One stored record against one line, under the three options the scorer takes, and the score
    // it must give.
    QTest::addColumn<Rec>("existing");
    QTest::addColumn<XImportItem>("imported");
    QTest::addColumn<bool>("uniqueChecks");
    QTest::addColumn<int>("dayLimit");
    QTest::addColumn<qint64>("maxCheck");
    QTest::addColumn<int>("score");

    // By dates alone the score falls as the days apart grow: 94 on the same day, 92 at two days,
    // 89 at five (the limit here), and 0 at six. The rows fit 94 less one point per day apart.
    QTest::newRow("two days apart") << rec(0) << imp(2) << true << 5 << qint64(0) << 92;
    // A bank payee exactly equal to the line's payee adds 5: 92 becomes 97. The next row shows
    // that a difference in case gives no bonus.
    QTest::newRow("two days, same bank payee")
        << rec(0).withBank(noDay, "SHOP") << imp(2) << true << 5 << qint64(0) << 97;
    QTest::newRow("bank payee differs in case")
        << rec(0).withBank(noDay, "shop") << imp(2) << true << 5 << qint64(0) << 92;
    // A Pending record whose bank date and bank payee both equal the line's is the line seen
    // again, and scores the full 100.
    QTest::newRow("same bank record again")
        << rec(0).withState(Pending).withBank(2, "SHOP") << imp(2) << true << 5 << qint64(0) << 100;
    // Amounts must be equal to the hundredth. One hundredth apart, the score is 0.
    QTest::newRow("amounts differ") << rec(0, -1000) << imp(0, -1001) << true << 5 << qint64(0) << 0;
    QTest::newRow("beyond the day limit") << rec(0) << imp(6) << true << 5 << qint64(0) << 0;
    QTest::newRow("at the day limit") << rec(0) << imp(5) << true << 5 << qint64(0) << 89;
    // A day limit of 0 still allows the same day: 94, or 99 with the payee bonus. The next day is
    // out.
    QTest::newRow("limit 0, same day") << rec(0) << imp(0) << true << 0 << qint64(0) << 94;
    QTest::newRow("limit 0, same day and payee")
        << rec(0).withBank(noDay, "SHOP") << imp(0) << true << 0 << qint64(0) << 99;
    QTest::newRow("limit 0, next day") << rec(0) << imp(1) << true << 0 << qint64(0) << 0;
    // A line that repeats a record's bank line scores 100 even under limit 0, where the record's
    // own date, three days earlier, would be out.
    QTest::newRow("limit 0, repeat of a bank record")
        << rec(-3).withBank(0, "SHOP") << imp(0) << true << 0 << qint64(0) << 100;
    // Equal check numbers score 100 regardless of the dates: 20 days apart, under limit 0 or limit
    // 5 alike.
    QTest::newRow("limit 0, check number")
        << rec(-20).withCode("123") << imp(0, -1000, "SHOP", "123") << true << 0 << qint64(0) << 100;
    QTest::newRow("check numbers equal, 20 days")
        << rec(-20).withCode("123") << imp(0, -1000, "SHOP", "123") << true << 5 << qint64(0) << 100;
    // With unique checks, a check number facing a different number, or facing no code in either
    // direction, rules the pair out with 0.
    QTest::newRow("check numbers differ")
        << rec(0).withCode("123") << imp(0, -1000, "SHOP", "124") << true << 5 << qint64(0) << 0;
    QTest::newRow("check against no code") << rec(0).withCode("123") << imp(0) << true << 5 << qint64(0) << 0;
    QTest::newRow("no code against a check")
        << rec(0) << imp(0, -1000, "SHOP", "55") << true << 5 << qint64(0) << 0;
    // Codes that are not numbers are not checks, so these pair by dates, two days apart: 92.
    QTest::newRow("words are no numbers")
        << rec(0).withCode("debit") << imp(2, -1000, "SHOP", "POS") << true << 5 << qint64(0) << 92;
    // maxCheck 500 makes 900 an ordinary code, so the pair is scored by dates: 92 when close, 0
    // when 20 days apart. 500 itself is still a check and scores 100. The rows with maxCheck 0
    // still treat 123 as a check, so 0 sets no maximum.
    QTest::newRow("above M counts as none")
        << rec(0).withCode("900") << imp(2, -1000, "SHOP", "900") << true << 5 << qint64(500) << 92;
    QTest::newRow("above M, far apart")
        << rec(-20).withCode("900") << imp(0, -1000, "SHOP", "900") << true << 5 << qint64(500) << 0;
    QTest::newRow("at M still a check")
        << rec(-20).withCode("500") << imp(0, -1000, "SHOP", "500") << true << 5 << qint64(500) << 100;
    // Without unique checks, differing numbers do not rule the pair out, and the dates score it:
    // 92.
    QTest::newRow("checks not unique")
        << rec(0).withCode("123") << imp(2, -1000, "SHOP", "124") << false << 5 << qint64(0) << 92;
    // A record cleared with a bank date six days before the line belongs to an earlier statement,
    // and scores 0.
    QTest::newRow("cleared by an older statement")
        << rec(-1).withState(Cleared).withBank(-6, "OLD") << imp(0) << true << 5 << qint64(0) << 0;
    // Booked from another bank line: never that of a line of the same amount near it.
    QTest::newRow("bank date at the margin")
        << rec(-1).withState(Cleared).withBank(-5, "OLD") << imp(0) << true << 5 << qint64(0) << 0;
    // A bank date six days back rules the record out even when the record is not cleared.
    QTest::newRow("old bank date, not cleared")
        << rec(-1).withBank(-6, "OLD") << imp(0) << true << 5 << qint64(0) << 0;
    // A record booked from its own bank line is that line alone. A line a day later, or on the
    // same day under another payee, scores 0 here; movedLineScore judges the first case
    // differently.
    QTest::newRow("a line a day after the one booked")
        << rec(0).withState(Pending).withBank(0, "SHOP") << imp(1) << true << 5 << qint64(0) << 0;
    QTest::newRow("the same date under another payee")
        << rec(0).withState(Pending).withBank(0, "CAFE") << imp(0) << true << 5 << qint64(0) << 0;
    // Even an equal check number does not pair a record that is already stamped with another bank
    // line.
    QTest::newRow("booked with its check number, another line of it")
        << rec(0).withCode("123").withBank(0, "CHECK 123") << imp(2, -1000, "CHECK 123", "123") << true << 5
        << qint64(0) << 0;
}

void TestMatchImport::scores()
{
    QFETCH(Rec, existing);
    QFETCH(XImportItem, imported);
    QFETCH(bool, uniqueChecks);
    QFETCH(int, dayLimit);
    QFETCH(qint64, maxCheck);
    QFETCH(int, score);
    const qint32 xid = add(existing);
    // The scorer reads records from the manager; the fresh document holds only this one.
    const ScoreFunctor functor(window->document.manager, uniqueChecks, dayLimit, maxCheck);
    // XIndexItem wraps the xid, so the record is scored as it is stored, bank fields included.
    QCOMPARE(functor(XIndexItem(xid), imported), score);
}

void TestMatchImport::movedLineScores_data()
{
    QTest::addColumn<Rec>("existing");
    QTest::addColumn<XImportItem>("imported");
    QTest::addColumn<int>("score");

    // Booked from a SHOP line on day 0, and Pending, as an earlier import leaves a pair.
    const Rec booked = rec(0).withState(Pending).withBank(0, "SHOP");
    // One day off with an equal payee: 93 + 5 = 98, on the same scale as ordinary date scores.
    QTest::newRow("a day later") << booked << imp(1) << 98;
    // The same day, but the payee is written differently, so there is no bonus: 94.
    QTest::newRow("written anew, the same day") << booked << imp(0, -1000, "SHOP #12 SEATTLE") << 94;
    // Five days off, the default limit, with another payee: 89.
    QTest::newRow("at the day limit") << booked << imp(-5, -1000, "CAFE") << 89;
    QTest::newRow("beyond the day limit") << booked << imp(6) << 0;
    QTest::newRow("another amount") << booked << imp(1, -1200) << 0;
    // Measured from the nearer of the two dates: the bank date 0 is two days from the line,
    // against eight days from the record's own date -6, so the score is 92.
    QTest::newRow("the nearer of its own date and its bank date")
        << rec(-6).withState(Pending).withBank(0, "SHOP") << imp(2, -1000, "CAFE") << 92;
    // A check number still decides: 123 against 124 gives 0 however close the dates are, and equal
    // numbers give 100 even 20 days apart.
    QTest::newRow("its check number decides") << booked.withCode("123") << imp(1, -1000, "SHOP", "124") << 0;
    QTest::newRow("the same check number") << booked.withCode("123") << imp(20, -1000, "SHOP", "123") << 100;
}

// A booked record of the statement's days that no line repeats, against a line that may be
// its bank line moved or written anew: scored by dates as one never imported.
void TestMatchImport::movedLineScores()
{
    QFETCH(Rec, existing);
    QFETCH(XImportItem, imported);
    QFETCH(int, score);
    const qint32 xid = add(existing);
    // The default options. Their day limit makes five days the last distance that still scores, as
    // the rows "at the day limit" and "beyond the day limit" show.
    const ImportOptions chosen = options();
    const ScoreFunctor functor(window->document.manager, chosen.uniqueChecks, chosen.dayLimit,
                               chosen.maxCheck);
    QCOMPARE(functor.movedLineScore(XIndexItem(xid), imported), score);
    // Scored as usual, it stands for its own bank line alone.
    if (imported.date != base || imported.pyto != QLatin1String("SHOP"))
        QCOMPARE(functor(XIndexItem(xid), imported), 0);
}

void TestMatchImport::pairing_data()
{
    QTest::addColumn<QList<Rec>>("existing");
    QTest::addColumn<QList<XImportItem>>("imported");
    QTest::addColumn<QVariantMap>("changes");
    // For each existing record the imported record it was paired with ("-" for none),
    // then the imported records that became new transactions.
    QTest::addColumn<QStringList>("outcome");

    // Rows with no option changes use this empty map.
    const QVariantMap defaults;
    // I1, one day off, scores higher than I0, three days off, so it takes the record, and I0
    // becomes a new transaction.
    QTest::newRow("two imported, the better one wins")
        << QList<Rec>{rec(0)} << QList<XImportItem>{imp(3, -1000, "I0"), imp(1, -1000, "I1")} << defaults
        << QStringList{"I1", "new I0"};
    // Lines one day after and one day before score alike; the one earlier in the file wins.
    QTest::newRow("two imported, equal scores: the earlier in the file")
        << QList<Rec>{rec(0)} << QList<XImportItem>{imp(1, -1000, "I0"), imp(-1, -1000, "I1")} << defaults
        << QStringList{"I0", "new I1"};
    // Records one day either side of the line score alike; the older one, on day -1, takes it, and
    // the record on day 1 stays unpaired.
    QTest::newRow("two existing, equal scores: the older")
        << QList<Rec>{rec(1), rec(-1)} << QList<XImportItem>{imp(0, -1000, "I0")} << defaults
        << QStringList{"-", "I0"};
    // The record on day 1 is nearer than the one on day -3, and so wins although it is the
    // younger.
    QTest::newRow("two existing, the better one wins over the older")
        << QList<Rec>{rec(-3), rec(1)} << QList<XImportItem>{imp(0, -1000, "I0")} << defaults
        << QStringList{"-", "I0"};
    QTest::newRow("one to one") << QList<Rec>{rec(0), rec(1)}
                                << QList<XImportItem>{imp(0, -1000, "I0"), imp(1, -1000, "I1")} << defaults
                                << QStringList{"I0", "I1"};
    // The -1000 record finds no line of its amount. The -2000 record pairs I0, and I1, of -3000,
    // becomes new.
    QTest::newRow("other amounts never pair") << QList<Rec>{rec(0, -1000), rec(0, -2000)}
                                              << QList<XImportItem>{imp(0, -2000, "I0"), imp(0, -3000, "I1")}
                                              << defaults << QStringList{"-", "I0", "new I1"};
    // The record 20 days old whose check number the line repeats wins over a record on the line's
    // own day.
    QTest::newRow("a check number beats the dates")
        << QList<Rec>{rec(-20).withCode("101"), rec(0)} << QList<XImportItem>{imp(0, -1000, "I0", "101")}
        << defaults << QStringList{"I0", "-"};
    // A record 100 days after the line stays unpaired even under a 200-day limit.
    QTest::newRow("a huge day limit pairs nothing far away")
        << QList<Rec>{rec(100)} << QList<XImportItem>{imp(0, -1000, "I0")}
        << QVariantMap{{"editThreshold", "200"}} << QStringList{"-", "new I0"};
    // B's record is not looked at, although amount and date agree.
    QTest::newRow("the other account takes no part")
        << QList<Rec>{rec(0).ofAccount("B")} << QList<XImportItem>{imp(0, -1000, "I0")} << defaults
        << QStringList{"-", "new I0"};
    // The record 31 days before the line is out of reach even with an equal check number, so I0
    // becomes new; the one 30 days before still pairs.
    QTest::newRow("older than 30 days before the statement")
        << QList<Rec>{rec(-31).withCode("7"), rec(-30).withCode("8")}
        << QList<XImportItem>{imp(0, -1000, "I0", "7"), imp(0, -1000, "I1", "8")} << defaults
        << QStringList{"-", "I1", "new I0"};
    // With the automatic options off, nothing pairs and every line becomes new.
    QTest::newRow("smart import off")
        << QList<Rec>{rec(0)} << QList<XImportItem>{imp(0, -1000, "I0")}
        << QVariantMap{{"groupboxAutomatic", false}} << QStringList{"-", "new I0"};
    // Lines alike each repeat one record stamped with their line, the older first; one more
    // than the records is new.
    const Rec coffee = rec(0, -350).withState(Pending).withBank(0, "COFFEE");
    QTest::newRow("lines alike repeat their stamped records one each")
        << QList<Rec>{coffee, coffee, coffee}
        << QList<XImportItem>{imp(0, -350, "COFFEE"), imp(0, -350, "COFFEE"), imp(0, -350, "COFFEE"),
                              imp(0, -350, "COFFEE")}
        << defaults << QStringList{"COFFEE", "COFFEE", "COFFEE", "new COFFEE"};
}

void TestMatchImport::pairing()
{
    QFETCH(QList<Rec>, existing);
    QFETCH(QList<XImportItem>, imported);
    QFETCH(QVariantMap, changes);
    QFETCH(QStringList, outcome);
    QList<qint32> xids;
    for (const Rec& r : existing)
        xids << add(r);
    // The mark is taken after the records are added, so createdSince sees only what the import
    // made.
    const qint32 firstNew = window->document.manager.slotCount();
    const ImportOptions chosen = options(changes);
    run(imported, chosen);

    QStringList seen;
    const XManager& manager = window->document.manager;
    for (const qint32 xid : xids) {
        const XData& record = manager.data(xid);
        // The lines carry distinct payees, and a pair takes the line's payee as its bank payee, so
        // this names the line each record was paired with.
        const QString partner = XData::text(record.bankPyto);
        seen << (partner.isEmpty() ? QStringLiteral("-") : partner);
        // A pair and only a pair is marked pending and imported.
        QCOMPARE(record.imported, !partner.isEmpty());
        // Pending after pairing; an unpaired record stays not cleared.
        QCOMPARE(record.actCleared, partner.isEmpty() ? qint32(NotCleared) : qint32(Pending));
    }
    for (const qint32 xid : createdSince(firstNew))
        seen << QStringLiteral("new ") + XData::text(manager.data(xid).pyto);
    QCOMPARE(seen, outcome);
}

void TestMatchImport::pairedRecordsKeepOrTakeTheStatement()
{
    // An open record, paired by the NOW line one day later.
    const qint32 open = add(rec(0, -100));
    // Already confirmed from an EARLIER line on day -1, which the statement repeats.
    const qint32 pending = add(rec(0, -200).withState(Pending).withBank(-1, "EARLIER"));
    // Cleared from a BANK line on day 0, which the statement repeats.
    const qint32 cleared = add(rec(0, -300).withState(Cleared).withBank(0, "BANK"));
    // Cleared on day 1, with no line of its amount. The lines run from day -1 to day 1, so the
    // statement's days are 0 to 1, and day 1 lies inside them.
    const qint32 untouched = add(rec(1, -400).withState(Cleared));
    const ImportOptions chosen = options();
    // Cleared first, so that the check at the end proves it was the import that marked the
    // document.
    window->document.setModified(false);
    run({imp(1, -100, "NOW"), imp(-1, -200, "EARLIER"), imp(0, -300, "BANK")}, chosen);

    const XManager& manager = window->document.manager;
    // The open record takes Pending and the line's date and payee as its bank fields, but keeps
    // its own payee "typed".
    QCOMPARE(manager.data(open).actCleared, qint32(Pending));
    QCOMPARE(manager.data(open).bankDate, base.addDays(1));
    QCOMPARE(XData::text(manager.data(open).bankPyto), QStringLiteral("NOW"));
    QCOMPARE(XData::text(manager.data(open).pyto), QStringLiteral("typed"));
    // Already confirmed: state, bank date and bank payee stay; the mark is added.
    QCOMPARE(manager.data(pending).actCleared, qint32(Pending));
    QCOMPARE(manager.data(pending).bankDate, base.addDays(-1));
    QCOMPARE(XData::text(manager.data(pending).bankPyto), QStringLiteral("EARLIER"));
    // A cleared record that the statement repeats stays cleared.
    QCOMPARE(manager.data(cleared).actCleared, qint32(Cleared));
    for (const qint32 xid : {open, pending, cleared})
        QVERIFY(manager.data(xid).imported);
    // In the statement's days but not in it: taken back.
    QCOMPARE(manager.data(untouched).actCleared, qint32(NotCleared));
    QVERIFY(!manager.data(untouched).imported);
    QVERIFY(window->document.modified);
    // showImportDone opens A's ledger in pending view, and only that one.
    QCOMPARE(window->testTabs()->accountViews,
             (QList<QPair<qint32, XViewFilterMode>>{{accountA, XViewFilterMode::ViewPending}}));
}

void TestMatchImport::newRecords_data()
{
    QTest::addColumn<XImportItem>("imported");
    QTest::addColumn<QVariantMap>("changes");
    // code | payee | memo | amount | state | bank date | bank payee
    QTest::addColumn<QString>("created");

    // Every line falls on day 2, so every created record expects a bank date of "2".
    auto item = [](qint64 amount, const QString& pyto, const QString& code, const QString& memo,
                   bool cleared) {
        XImportItem i = imp(2, amount, pyto, code);
        i.memo = memo;
        i.cleared = cleared;
        return i;
    };
    const QVariantMap none;
    // Without a code, a payment takes "debit" and a deposit "credit", and zero counts as a
    // deposit. A line cleared by the bank books as state 2, one not cleared as state 1. The bank
    // payee keeps the line's payee unchanged.
    QTest::newRow("payment without a code")
        << item(-1234, "SHOP", "", "m", true) << none << "debit|SHOP|m|-1234|2|2|SHOP";
    QTest::newRow("deposit without a code")
        << item(500, "PAY", "", "", true) << none << "credit|PAY||500|2|2|PAY";
    QTest::newRow("zero takes the deposit word")
        << item(0, "FEE", "", "", true) << none << "credit|FEE||0|2|2|FEE";
    // A numeric code passes through as the record's code.
    QTest::newRow("a code is kept") << item(-100, "SHOP", "77", "", true) << none << "77|SHOP||-100|2|2|SHOP";
    // With a maximum of 500, a line coded 900 is no check and takes the payment word instead; 500
    // is kept. The third row shows that the maximum applies even with unique checks off.
    QTest::newRow("check above the maximum")
        << item(-100, "SHOP", "900", "", true) << QVariantMap{{"editMaxCheckNo", "500"}}
        << "debit|SHOP||-100|2|2|SHOP";
    QTest::newRow("check at the maximum")
        << item(-100, "SHOP", "500", "", true) << QVariantMap{{"editMaxCheckNo", "500"}}
        << "500|SHOP||-100|2|2|SHOP";
    QTest::newRow("maximum without unique checks")
        << item(-100, "SHOP", "900", "", true)
        << QVariantMap{{"editMaxCheckNo", "500"}, {"checkboxUniqueChecks", false}}
        << "debit|SHOP||-100|2|2|SHOP";
    // The type words come from the options: DEP for a deposit, while WD would name a payment.
    QTest::newRow("own type words") << item(100, "SHOP", "", "", true)
                                    << QVariantMap{{"editTypePlus", "DEP"}, {"editTypeMinus", "WD"}}
                                    << "DEP|SHOP||100|2|2|SHOP";
    // Swapping changes the sign, so 1234 is booked as -1234 under the payment word.
    QTest::newRow("swapped deposit becomes a payment")
        << item(1234, "SHOP", "", "", true) << QVariantMap{{"checkboxSwapPaymentDeposit", true}}
        << "debit|SHOP||-1234|2|2|SHOP";
    QTest::newRow("not cleared by the bank")
        << item(-100, "SHOP", "", "", false) << none << "debit|SHOP||-100|1|2|SHOP";
    // A payee filter that matches gives the record its first capture group, here "COFFEE SHOP",
    // while the bank payee keeps the whole line.
    QTest::newRow("payee filter takes group 1")
        << item(-100, "POS COFFEE SHOP", "", "", true) << QVariantMap{{"editPayToFilter", "^POS (.+)$"}}
        << "debit|COFFEE SHOP||-100|2|2|POS COFFEE SHOP";
    // A match without a capture group leaves the payee empty.
    QTest::newRow("payee filter without a group empties")
        << item(-100, "POS COFFEE", "", "", true) << QVariantMap{{"editPayToFilter", "^POS"}}
        << "debit|||-100|2|2|POS COFFEE";
    QTest::newRow("payee not matching stays")
        << item(-100, "CAFE", "", "", true) << QVariantMap{{"editPayToFilter", "^POS (.+)$"}}
        << "debit|CAFE||-100|2|2|CAFE";
    // A pattern that does not compile leaves the payee as the line wrote it.
    QTest::newRow("a broken pattern changes nothing")
        << item(-100, "POS CAFE", "", "", true) << QVariantMap{{"editPayToFilter", "(POS"}}
        << "debit|POS CAFE||-100|2|2|POS CAFE";
    // The memo filter is not anchored, so it finds "REF 123" inside the memo and keeps group 1:
    // "123".
    QTest::newRow("memo filter searches the whole memo")
        << item(-100, "SHOP", "", "REF 123 THANKS", true) << QVariantMap{{"editMemoFilter", "REF (\\d+)"}}
        << "debit|SHOP|123|-100|2|2|SHOP";
    // Swapping comes after the filters. The payee filter gives "CAFE" and the memo filter gives
    // "note"; then the two trade places. The bank payee stays "POS CAFE".
    QTest::newRow("swap after the filters") << item(-100, "POS CAFE", "", "note 9", true)
                                            << QVariantMap{{"editPayToFilter", "^POS (.+)$"},
                                                           {"editMemoFilter", "(\\w+)"},
                                                           {"checkboxSwapPaytoMemo", true}}
                                            << "debit|note|CAFE|-100|2|2|POS CAFE";
    // A 70-letter payee is stored as 63 letters, both as the payee and as the bank payee.
    QTest::newRow("long payee cut in the record")
        << item(-100, QString(70, QLatin1Char('P')), "", "", true) << none
        << "debit|" + QString(63, QLatin1Char('P')) + "||-100|2|2|" + QString(63, QLatin1Char('P'));
}

void TestMatchImport::newRecords()
{
    QFETCH(XImportItem, imported);
    QFETCH(QVariantMap, changes);
    QFETCH(QString, created);
    const qint32 firstNew = window->document.manager.slotCount();
    const ImportOptions chosen = options(changes);
    run({imported}, chosen);
    const QList<qint32> xids = createdSince(firstNew);
    // One line, so exactly one new record.
    QCOMPARE(xids.size(), 1);
    const XData& record = window->document.manager.data(xids.first());
    // A simple record dated as the line, in the root envelope because there is no history to guess
    // from, with an uncleared envelope side.
    QCOMPARE(record.type, qint32(Simple));
    QCOMPARE(record.date, imported.date);
    QCOMPARE(record.envelope, 0);
    QCOMPARE(record.envCleared, qint32(NotCleared));
    QVERIFY(record.imported);
    // The fields in the order of the created column, joined with "|".
    const QString described = QStringList{XData::text(record.code),           XData::text(record.pyto),
                                          XData::text(record.memo),           QString::number(record.amount),
                                          QString::number(record.actCleared), dayText(record.bankDate),
                                          XData::text(record.bankPyto)}
                                  .join(QLatin1Char('|'));
    QCOMPARE(described, created);
}

void TestMatchImport::unclearing_data()
{
    QTest::addColumn<Rec>("existing");
    QTest::addColumn<QVariantMap>("changes");
    QTest::addColumn<qint32>("state");

    // The statement runs from day 0 (F) to day 10; the existing record is in neither.
    const QVariantMap none;
    // The lines on days 0 and 10 make the statement's days 1 to 10. Day 0 itself is the first day
    // and keeps its mark, day 10 is inside, and day 11 is after.
    QTest::newRow("on the earliest date: kept") << rec(0).withState(Cleared) << none << qint32(Cleared);
    QTest::newRow("the day after: taken back") << rec(1).withState(Cleared) << none << qint32(NotCleared);
    QTest::newRow("pending, the day after: taken back")
        << rec(1).withState(Pending) << none << qint32(NotCleared);
    QTest::newRow("on the latest date: taken back")
        << rec(10).withState(Cleared) << none << qint32(NotCleared);
    QTest::newRow("after the latest date: kept") << rec(11).withState(Cleared) << none << qint32(Cleared);
    // A bank date, where there is one, decides over the record's own date: a bank date on day 0
    // keeps the mark, and one on day 2 loses it.
    QTest::newRow("bank date on F decides: kept")
        << rec(5).withState(Cleared).withBank(0, "X") << none << qint32(Cleared);
    QTest::newRow("bank date inside decides: taken back")
        << rec(-3).withState(Cleared).withBank(2, "X") << none << qint32(NotCleared);
    QTest::newRow("bank date after the statement: kept")
        << rec(3).withState(Cleared).withBank(12, "X") << none << qint32(Cleared);
    // A record that was never cleared is left so.
    QTest::newRow("not cleared stays so") << rec(1) << none << qint32(NotCleared);
    // Turning off the un-clearing option, or the automatic options, leaves the cleared record
    // alone.
    QTest::newRow("un-clearing off") << rec(1).withState(Cleared) << QVariantMap{{"checkboxUnclear", false}}
                                     << qint32(Cleared);
    QTest::newRow("smart import off")
        << rec(1).withState(Cleared) << QVariantMap{{"groupboxAutomatic", false}} << qint32(Cleared);
    // Only the imported account's records are un-cleared.
    QTest::newRow("the other account") << rec(1).withState(Cleared).ofAccount("B") << none << qint32(Cleared);
}

void TestMatchImport::unclearing()
{
    QFETCH(Rec, existing);
    QFETCH(QVariantMap, changes);
    QFETCH(qint32, state);
    const qint32 xid = add(existing);
    const ImportOptions chosen = options(changes);
    // Amounts of -1 and -2 pair with no record, so only un-clearing can change the state.
    run({imp(0, -1), imp(10, -2)}, chosen);
    QCOMPARE(window->document.manager.data(xid).actCleared, state);
}

void TestMatchImport::statementWindow_data()
{
    QTest::addColumn<QList<int>>("lines");     // days of the statement's lines
    QTest::addColumn<QList<int>>("period");    // its first and last day, or none
    QTest::addColumn<QList<int>>("cleared");   // days of the account's cleared transactions
    QTest::addColumn<QList<int>>("uncleared"); // the days of those that lose their mark
    QTest::addColumn<QString>("days");         // the days looked at, "from|to", or "-"

    using L = QList<int>;
    // Lines from day 0 to day 10 give the days 1 to 10. Records on days 1 and 10 lose their mark;
    // those on days -5, 0 and 11 keep it.
    QTest::newRow("from the day after the first line to the last")
        << L{0, 5, 10} << L{} << L{-5, 0, 1, 10, 11} << L{1, 10} << "1|10";
    // One line ten years back does not widen the days, so the records on days -3000 and -100 keep
    // their mark.
    QTest::newRow("a line ten years before")
        << L{-3650, 0, 5, 10} << L{} << L{-3000, -100, 1, 10} << L{1, 10} << "1|10";
    QTest::newRow("a line months ahead") << L{0, 5, 10, 200} << L{} << L{1, 10, 60} << L{1, 10} << "1|10";
    // Two lines far back, next to each other, are still left out; the days stay 1 to 10, and only
    // the record on day 4 inside them loses its mark.
    QTest::newRow("two lines long before")
        << L{-3650, -3649, 0, 3, 5, 10} << L{} << L{-3649, -1000, 4} << L{4} << "1|10";
    QTest::newRow("lines a month apart stay together")
        << L{-62, -31, 0} << L{} << L{-62, -40, -10, 0} << L{-40, -10, 0} << "-61|0";
    // A gap from day 2 to day 40 splits the lines. The part with three lines wins, giving days 41
    // to 45, so the record on day 20 keeps its mark.
    QTest::newRow("a quiet spell: the larger part counts")
        << L{0, 2, 40, 42, 45} << L{} << L{1, 20, 41, 45} << L{41, 45} << "41|45";
    // Two parts of two lines each: the later part counts, giving days 41 to 41.
    QTest::newRow("parts of one size: the later counts")
        << L{0, 1, 40, 41} << L{} << L{1, 41} << L{41} << "41|41";
    // A single line gives no days at all, so nothing is un-cleared.
    QTest::newRow("one line") << L{5} << L{} << L{5, 6} << L{} << "-";
    // A period of days 0 to 25 counts from its second day, 1, and is held to the last line, day
    // 20. The record on day 21 keeps its mark although it lies inside the period.
    QTest::newRow("the period from its second day")
        << L{3, 10, 20} << L{0, 25} << L{0, 1, 2, 21} << L{1, 2} << "1|20";
    // A start ten years back is held to day -28, 31 days before the first line on day 3. The
    // record on day -29 keeps its mark.
    QTest::newRow("a period of years is held to a month before the lines")
        << L{3, 10, 20} << L{-3650, 25} << L{-100, -29, -28} << L{-28} << "-28|20";
    // With a period given, a far line does not matter: the days stay 1 to 20.
    QTest::newRow("a period and a line long before")
        << L{-3650, 3, 10, 20} << L{0, 25} << L{-3000, -3649, 2} << L{2} << "1|20";
    // A period that ends on day 15 ends the days there, so the records on days 16 and 20 keep
    // their mark.
    QTest::newRow("a period that ends before the last line")
        << L{3, 10, 20} << L{0, 15} << L{12, 16, 20} << L{12} << "1|15";
}

// The days whose cleared transactions a statement accounts for: its own period where it
// gives one, held to the lines, else its lines' dates, where lines far from the rest do
// not count. The import tells how many lost their mark and over which days.
void TestMatchImport::statementWindow()
{
    QFETCH(QList<int>, lines);
    QFETCH(QList<int>, period);
    QFETCH(QList<int>, cleared);
    QFETCH(QList<int>, uncleared);
    QFETCH(QString, days);
    QHash<qint32, int> dayOf;
    // The amount -5555 is on no line, so nothing pairs and only un-clearing changes these records.
    for (const int day : cleared)
        dayOf.insert(add(rec(day, -5555).withState(Cleared)), day);
    XImportList items;
    for (const int day : lines)
        items.append(imp(day, -1));
    StatementPeriod statement;
    // A given period is its first and last day, both counted from base.
    if (!period.isEmpty())
        statement = {base.addDays(period.at(0)), base.addDays(period.at(1))};
    const ImportOptions chosen = options();
    ImportSummary summary;
    run(items, chosen, statement, &summary);

    QList<int> lost;
    // The days of the records that lost their mark, sorted to match the expected list.
    for (auto it = dayOf.cbegin(); it != dayOf.cend(); ++it) {
        if (window->document.manager.data(it.key()).actCleared == NotCleared)
            lost << it.value();
    }
    std::sort(lost.begin(), lost.end());
    QCOMPARE(lost, uncleared);
    // The summary's count and days must agree with what happened in the store.
    QCOMPARE(summary.uncleared, qint64(uncleared.size()));
    QCOMPARE(summary.unclearedFrom.isValid()
                 ? dayText(summary.unclearedFrom) + QLatin1Char('|') + dayText(summary.unclearedTo)
                 : QStringLiteral("-"),
             days);
}

// The statement's first day, the first line's or DTSTART's: an earlier record of it pairs
// as on every other day; a cleared one that no line pairs keeps its mark, as the statement
// may begin after it on that day, and is named.
void TestMatchImport::firstDay_data()
{
    QTest::addColumn<QList<Rec>>("existing");
    QTest::addColumn<QList<XImportItem>>("lines");
    QTest::addColumn<QList<int>>("period"); // first and last day, or none
    QTest::addColumn<QVariantMap>("changes");
    QTest::addColumn<int>("created");
    QTest::addColumn<QStringList>("named"); // the cleared records of the first day kept

    using L = QList<int>;
    const QVariantMap none;
    // Cleared and booked from an "ONLINE PMT OAK ST APTS" line on day 0.
    const Rec rent = rec(0, -140000).withState(Cleared).withBank(0, "ONLINE PMT OAK ST APTS");
    const Rec hotel = rec(0, -10000).withState(Cleared).withBank(0, "HOTEL PREAUTH");
    // The same payment of 1,400.00, which the bank writes anew under another payee.
    const XImportItem rentAnew = imp(0, -140000, "OAK STREET APARTMENTS WEB PMT 0301");
    // A line five days on, of an amount no record has, so it always becomes the one new record.
    const XImportItem later = imp(5, -6000, "GROCER");
    // How the summary names a record kept on the first day: its date, its bank payee and its
    // amount in units, -10000 as -100.00.
    const QStringList hotelNamed{"2024-06-01 for \"HOTEL PREAUTH\" (-100.00)"};
    // The rent record pairs with its rewritten line, on the first line's day or on DTSTART's, even
    // when that line moved a day on. Only the grocer line becomes new, and nothing is named.
    QTest::newRow("a line of the first day written anew")
        << QList<Rec>{rent} << QList<XImportItem>{rentAnew, later} << L{} << none << 1 << QStringList();
    QTest::newRow("a line of the DTSTART day written anew")
        << QList<Rec>{rent} << QList<XImportItem>{rentAnew, later} << L{0, 10} << none << 1 << QStringList();
    QTest::newRow("a line of the DTSTART day moved a day on")
        << QList<Rec>{rent} << QList<XImportItem>{imp(1, -140000, "OAK ST APTS"), later} << L{0, 10} << none
        << 1 << QStringList();
    // The hotel record has no line. Cleared on the first day, it keeps its mark and is named.
    QTest::newRow("dropped beside a line of that day written anew")
        << QList<Rec>{rent, hotel} << QList<XImportItem>{rentAnew, later} << L{} << none << 1 << hotelNamed;
    QTest::newRow("dropped from the DTSTART day")
        << QList<Rec>{rent, hotel} << QList<XImportItem>{imp(0, -140000, "ONLINE PMT OAK ST APTS"), later}
        << L{0, 10} << none << 1 << hotelNamed;
    // With un-clearing off, the kept hotel record is not named either.
    QTest::newRow("un-clearing off: nothing named")
        << QList<Rec>{rent, hotel} << QList<XImportItem>{rentAnew, later} << L{}
        << QVariantMap{{"checkboxUnclear", false}} << 1 << QStringList();
    // Held to a month before the lines, a period's start is no first day of its own.
    QTest::newRow("a period held to the lines")
        << QList<Rec>{rec(-28, -10000).withState(Cleared).withBank(-28, "HOTEL PREAUTH")}
        << QList<XImportItem>{imp(3, -1200, "LUNCH"), later} << L{-3650, 10} << none << 2 << QStringList();
}

void TestMatchImport::firstDay()
{
    QFETCH(QList<Rec>, existing);
    QFETCH(QList<XImportItem>, lines);
    QFETCH(QList<int>, period);
    QFETCH(QVariantMap, changes);
    QFETCH(int, created);
    QFETCH(QStringList, named);
    QList<qint32> xids;
    for (const Rec& r : existing)
        xids << add(r);
    StatementPeriod statement;
    if (!period.isEmpty())
        statement = {base.addDays(period.at(0)), base.addDays(period.at(1))};
    const qint32 firstNew = window->document.manager.slotCount();
    const ImportOptions chosen = options(changes);
    ImportSummary summary;
    run(lines, chosen, statement, &summary);
    QCOMPARE(createdSince(firstNew).size(), created);
    // Every record keeps its mark except the one of the held row, on day -28.
    for (const qint32 xid : xids) {
        const XData& record = window->document.manager.data(xid);
        const bool held = record.date == base.addDays(-28);
        QCOMPARE(record.actCleared, qint32(held ? NotCleared : Cleared));
    }
    QCOMPARE(summary.keptOnFirstDay, named);
    // That one record is the only un-clearing, and only in the held row.
    QCOMPARE(summary.uncleared, qint64(existing.first().day == -28 ? 1 : 0));
}

void TestMatchImport::guess_data()
{
    QTest::addColumn<QList<Rec>>("earlier");
    QTest::addColumn<QList<XImportItem>>("imported");
    QTest::addColumn<QVariantMap>("changes");
    QTest::addColumn<QStringList>("envelopes");

    // Earlier records of other amounts than the statement's, so nothing pairs; the
    // cutoff is 90 days before today, day -61.
    auto before = [](int day, const QString& bankPyto, const QString& envelope) {
        // An amount of -7 is on no line, so these records serve only as history for the guess.
        // Each is cleared, with a bank date equal to its own date.
        return rec(day, -7).withState(Cleared).withBank(day, bankPyto).in(envelope);
    };
    // Its first two places agree with every "ACME CORP …" bank payee below, which gives 60.
    const QList<XImportItem> acme = {imp(0, -1000, "ACME CORP 789")};
    const QVariantMap none;
    // All three similar records are in Food, so Food is guessed.
    QTest::newRow("all in Food") << QList<Rec>{before(-5, "ACME CORP 123", "Food"),
                                               before(-6, "ACME CORP 456", "Food"),
                                               before(-7, "ACME CORP", "Food")}
                                 << acme << none << QStringList{"Food"};
    // Similar records that disagree, whether by another envelope or by a transfer, leave the new
    // record in the root.
    QTest::newRow("one in another envelope")
        << QList<Rec>{before(-5, "ACME CORP 123", "Food"), before(-6, "ACME CORP 456", "Fuel")} << acme
        << none << QStringList{"root"};
    QTest::newRow("one without an envelope")
        << QList<Rec>{before(-5, "ACME CORP 123", "Food"), before(-6, "ACME CORP 456", "-")} << acme << none
        << QStringList{"root"};
    // A transfer alone gives no envelope either.
    QTest::newRow("only without an envelope")
        << QList<Rec>{before(-5, "ACME CORP 123", "-")} << acme << none << QStringList{"root"};
    // The pair scores 60, and a record counts only when its score is above the threshold: at 60
    // the guess is root, at 59 it is Food.
    QTest::newRow("equal to the threshold does not count")
        << QList<Rec>{before(-5, "ACME CORP 123", "Food")} << acme << QVariantMap{{"editEnvThreshold", "60"}}
        << QStringList{"root"};
    QTest::newRow("just above the threshold")
        << QList<Rec>{before(-5, "ACME CORP 123", "Food")} << acme << QVariantMap{{"editEnvThreshold", "59"}}
        << QStringList{"Food"};
    // "ACME SHOP 1" agrees with the line only in the first place, too little to count, so the Fuel
    // record does not contradict Food.
    QTest::newRow("not alike enough elsewhere")
        << QList<Rec>{before(-5, "ACME CORP 123", "Food"), before(-6, "ACME SHOP 1", "Fuel")} << acme << none
        << QStringList{"Food"};
    // Day -62 lies before the cutoff at day -61 and is ignored; day -61 itself still counts.
    QTest::newRow("before the cutoff")
        << QList<Rec>{before(-62, "ACME CORP 123", "Food")} << acme << none << QStringList{"root"};
    QTest::newRow("on the cutoff") << QList<Rec>{before(-61, "ACME CORP 123", "Food")} << acme << none
                                   << QStringList{"Food"};
    // A 10-day cutoff moves the cutoff to day 19, so a record on day -20 is out.
    QTest::newRow("a shorter cutoff") << QList<Rec>{before(-20, "ACME CORP 123", "Food")} << acme
                                      << QVariantMap{{"editEnvCutoff", "10"}} << QStringList{"root"};
    // B's record in Fuel is not looked at.
    QTest::newRow("the other account")
        << QList<Rec>{before(-5, "ACME CORP 123", "Food"), before(-5, "ACME CORP 456", "Fuel").ofAccount("B")}
        << acme << none << QStringList{"Food"};
    // With guessing off, the record goes to the root even though a similar record exists.
    QTest::newRow("guessing off") << QList<Rec>{before(-5, "ACME CORP 123", "Food")} << acme
                                  << QVariantMap{{"checkboxSetEnvelopes", false}} << QStringList{"root"};
    // With no similar record, the dialog's default envelope, Fuel, is used.
    QTest::newRow("the default envelope of the dialog")
        << QList<Rec>{before(-5, "OTHER", "Food")} << acme << QVariantMap{{"comboEnv", "Fuel"}}
        << QStringList{"Fuel"};
    // Equal texts without words score 100, so they match.
    QTest::newRow("a text without words, equal")
        << QList<Rec>{before(-5, "***", "Food")} << QList<XImportItem>{imp(0, -1000, "***")} << none
        << QStringList{"Food"};
    // An empty payee scores 100 against an empty bank payee and 0 against "ACME", so only the Food
    // record counts.
    QTest::newRow("an empty payee finds empty bank payees")
        << QList<Rec>{before(-5, "", "Food"), before(-6, "ACME", "Fuel")}
        << QList<XImportItem>{imp(0, -1000, "")} << none << QStringList{"Food"};
    // "ACME X" against "ACME Y" scores 40 for the first place, which is above 0.
    QTest::newRow("threshold 0: one word is enough")
        << QList<Rec>{before(-5, "ACME X", "Food")} << QList<XImportItem>{imp(0, -1000, "ACME Y")}
        << QVariantMap{{"editEnvThreshold", "0"}} << QStringList{"Food"};
    // Under -1, even the record with an empty bank payee, scoring 0, counts. Both records are in
    // Food, so Food is guessed.
    QTest::newRow("a negative threshold takes every record")
        << QList<Rec>{before(-5, "ACME X", "Food"), before(-6, "", "Food")}
        << QList<XImportItem>{imp(0, -1000, "ZZZ")} << QVariantMap{{"editEnvThreshold", "-1"}}
        << QStringList{"Food"};
    // The first new record goes to the root for want of history, and the second, like it, follows
    // it there.
    QTest::newRow("this run's new record, nothing else similar")
        << QList<Rec>{} << QList<XImportItem>{imp(0, -1000, "NEW SHOP"), imp(1, -2000, "NEW SHOP")} << none
        << QStringList{"root", "root"};
    // The first new record follows Food, and the second is like both the Food record and the first
    // one, which agree.
    QTest::newRow("this run's new records follow Food")
        << QList<Rec>{before(-5, "NEW SHOP", "Food")}
        << QList<XImportItem>{imp(0, -1000, "NEW SHOP"), imp(1, -2000, "NEW SHOP")} << none
        << QStringList{"Food", "Food"};
    // The first record lands in the root, being like nothing; the second is like the
    // Food record and like the first one, so the envelopes differ.
    QTest::newRow("this run's new record takes part")
        << QList<Rec>{before(-5, "ACME CORP 1", "Food")}
        << QList<XImportItem>{imp(0, -1000, "ACME SHOP 7"), imp(1, -2000, "ACME CORP 7")}
        << QVariantMap{{"editEnvThreshold", "45"}} << QStringList{"root", "root"};
    // The first record pairs with a Fuel transaction, which so gets its bank payee.
    QTest::newRow("this run's pair takes part")
        << QList<Rec>{before(-5, "NEW SHOP", "Food"), rec(0, -1000).in("Fuel")}
        << QList<XImportItem>{imp(0, -1000, "NEW SHOP"), imp(1, -2000, "NEW SHOP")} << none
        << QStringList{"root"};
    // The pair takes the statement's payee as its bank payee, which the second record is
    // like as well as the Food record.
    QTest::newRow("a pair's new bank payee counts")
        << QList<Rec>{before(-5, "ACME CORP 1", "Food"), rec(0, -1000).in("Fuel")}
        << QList<XImportItem>{imp(0, -1000, "ACME CORP 5"), imp(1, -2000, "ACME CORP 9")} << none
        << QStringList{"root"};
    // Forty Food records spread over days -5 to -24, all starting "POS PURCHASE".
    QList<Rec> run;
    for (int n = 0; n < 40; ++n)
        run << before(-5 - n % 20, QStringLiteral("POS PURCHASE SHOP #%1").arg(n), "Food");
    // Both lines share their first two places with every record of the run.
    const QList<XImportItem> purchases = {imp(0, -1000, "POS PURCHASE SHOP #100"),
                                          imp(1, -2000, "POS PURCHASE CAFE #7")};
    QTest::newRow("a long run in one envelope") << run << purchases << none << QStringList{"Food", "Food"};
    // One Fuel record of the same pattern, sharing the first two places, is enough to contradict
    // the forty Food records, so both lines go to the root.
    QTest::newRow("a long run in one envelope but for its last record")
        << (QList<Rec>(run) << before(-30, "POS PURCHASE CAFE #1", "Fuel")) << purchases << none
        << QStringList{"root", "root"};
}

void TestMatchImport::guess()
{
    QFETCH(QList<Rec>, earlier);
    QFETCH(QList<XImportItem>, imported);
    QFETCH(QVariantMap, changes);
    QFETCH(QStringList, envelopes);
    for (const Rec& r : earlier)
        add(r);
    const qint32 firstNew = window->document.manager.slotCount();
    const ImportOptions chosen = options(changes);

    // Before the import, the index and the store's query answer alike.
    const QDate cutoff = today.addDays(-chosen.envelopeCutoffDays);
    const int threshold = chosen.envelopeThreshold;
    const qint32 defaultEnvelope = chosen.envelopeId;
    // Built on the store before anything changes, so it must guess as guessEnvelope does for every
    // line.
    ImportPayeeIndex index(window->document.manager, accountA, cutoff, threshold);
    for (const XImportItem& item : imported)
        QCOMPARE(index.guess(item.pyto, defaultEnvelope),
                 guessEnvelope(window->document.manager, item, accountA, cutoff, threshold, defaultEnvelope));

    run(imported, chosen);
    QStringList seen;
    // The envelopes of the new records, in slot order.
    for (const qint32 xid : createdSince(firstNew))
        seen << envelopeName(window->document.manager.data(xid).envelope);
    QCOMPARE(seen, envelopes);
}

void TestMatchImport::settleAgreesWithTheQuery_data()
{
    QTest::addColumn<int>("threshold");
    for (const int threshold : {-1, 0, 5, 10, 35, 45, 50, 55, 59, 60, 99, 100})
        QTest::newRow(qPrintable(QStringLiteral("threshold %1").arg(threshold))) << threshold;
}

// A statement settled line by line through the index, each new record then created as
// the import creates it, guesses what the store's query guesses over the records before
// it: payees of few words from a small stock, repeated words, payees past the stored
// length, records before the cutoff and without a bank payee.
void TestMatchImport::settleAgreesWithTheQuery()
{
    QFETCH(int, threshold);
    // Seeded from the threshold, so every row is reproducible and each row draws different payees.
    std::mt19937 random(quint32(threshold + 7));
    const QStringList stock = {"POS", "ACME", "CORP", "SHOP", "#1", "#2", "CAFE", "A"};
    const auto payee = [&] {
        // About one payee in 23 is far longer than the 63 letters a record stores.
        if (random() % 23 == 0)
            return QStringLiteral("ACME CORP %1").arg(QString(70, u'x'));
        QStringList words;
        // From zero to five words drawn from a small stock, so empty payees, repeated words and
        // near misses are common.
        for (int n = int(random() % 6); n > 0; --n)
            words << stock[qsizetype(random() % quint32(stock.size()))];
        return words.join(u' ');
    };
    const QStringList envelopes = {"", "Food", "Fuel"};
    for (int n = 0; n < 60; ++n) {
        // Days from 0 back to -79, some of them before the cutoff at day -61.
        const int day = -int(random() % 80);
        // About one record in seven has no bank payee.
        add(rec(day, -7)
                .withBank(day, random() % 7 == 0 ? QString() : payee())
                .in(envelopes[qsizetype(random() % 3)]));
    }

    VelmoraData& document = window->document;
    const QDate cutoff = today.addDays(-90);
    ImportPayeeIndex index(document.manager, accountA, cutoff, threshold);
    for (int n = 0; n < 150; ++n) {
        // Lines from day 0 back to day -74, all of one amount and with random payees.
        XImportItem item = imp(-int(random() % 75), -1000, payee());
        const qint32 expected = guessEnvelope(document.manager, item, accountA, cutoff, threshold, 0);
        // settle is given the slot the next record will take. The record is then created with the
        // guessed envelope and the line's bank payee, so the next line's guess also sees it, as
        // during an import.
        QCOMPARE(index.settle(document.manager.slotCount(), item.pyto, item.date, 0), expected);
        XTemplate t;
        t.type = Simple;
        t.account = accountA;
        t.envelope = expected;
        t.date = item.date;
        t.amount = item.amount;
        document.manager.createItem(t)->setBankPyto(item.pyto);
    }
}

void TestMatchImport::messages_data()
{
    QTest::addColumn<bool>("somethingNew");
    QTest::addColumn<QString>("checkpoint");
    QTest::addColumn<bool>("checkpointing");
    QTest::addColumn<bool>("noticeWanted");
    QTest::addColumn<QStringList>("shown");

    // The notice shown after an import that changed something and made a checkpoint.
    const QString notice = QStringLiteral(
        "A checkpoint of your data was created before the import. If things went wrong, you can restore the "
        "checkpoint under the File menu.\n\nAuto import checkpointing can be turned off in the settings.");
    const QStringList nothingNew = {"Importing", "There are no new transactions to import."};
    // With nothing new, only the "Importing" box appears, whatever happened to the checkpoint.
    QTest::newRow("nothing new") << false << "checkpoint.vmq" << true << true << nothingNew;
    QTest::newRow("nothing new, no checkpoint") << false << "" << true << true << nothingNew;
    QTest::newRow("new, with a checkpoint")
        << true << "checkpoint.vmq" << true << true << QStringList{"Import Checkpoint", notice};
    // The notice appears only when something is new, a checkpoint was made, checkpointing is on
    // and the notice is wanted. An empty checkpoint name, which the row calls a failed checkpoint,
    // shows nothing.
    QTest::newRow("new, the checkpoint failed") << true << "" << true << true << QStringList{};
    QTest::newRow("new, checkpointing off") << true << "checkpoint.vmq" << false << true << QStringList{};
    QTest::newRow("new, notice silenced") << true << "checkpoint.vmq" << true << false << QStringList{};
}

void TestMatchImport::messages()
{
    QFETCH(bool, somethingNew);
    QFETCH(QString, checkpoint);
    QFETCH(bool, checkpointing);
    QFETCH(bool, noticeWanted);
    QFETCH(QStringList, shown);
    VelmoraSettings& settings = window->document.settings;
    // Application settings, cleared by init so that no row's choice reaches the next.
    settings.setValue(SettingsScope::Application, "Import.Checkpoint", checkpointing);
    settings.setValue(SettingsScope::Application, "ImportCheckpoint.information", noticeWanted);
    window->checkpoint = checkpoint;
    // Already confirmed by an earlier import: pairing it changes nothing.
    add(rec(0).withState(Pending).withBank(0, "SHOP"));
    const ImportOptions chosen = options();
    // imp(0) repeats the confirmed record; imp(0, -5) matches no record and becomes new.
    QCOMPARE(run({somethingNew ? imp(0, -5) : imp(0)}, chosen), shown);
    // A's pending view opens in every row, even when nothing is new.
    QCOMPARE(window->testTabs()->accountViews,
             (QList<QPair<qint32, XViewFilterMode>>{{accountA, XViewFilterMode::ViewPending}}));
}

void TestMatchImport::reimportAddsNothing()
{
    // A record on day -2, which imp(0) pairs.
    add(rec(-2));                         // paired
    add(rec(3, -555).withState(Cleared)); // not in the statement: taken back
    // One line pairs, a check numbered 12 and a deposit become new, and the cleared record on day
    // 3 lies inside the days 1 to 5.
    const XImportList statement = {imp(0), imp(1, -2000, "NEW", "12"), imp(5, 300, "PAY")};
    const ImportOptions chosen = options();
    run(statement, chosen);
    // The whole document after the first run, to compare byte for byte.
    const QByteArray afterFirst = window->document.payload();

    window->document.setModified(false);
    const ImportOptions again = options();
    // The second run finds its pair repeated, the new lines already booked and the record already
    // un-cleared, so it reports nothing new.
    QCOMPARE(run(statement, again), (QStringList{"Importing", "There are no new transactions to import."}));
    QVERIFY(!window->document.modified);
    // Not even a field changes on the second run.
    QCOMPARE(window->document.payload(), afterFirst);
}

void TestMatchImport::datelessRecordsAreLeftOut()
{
    // Without a date a record would reach back over the whole history: the cleared
    // record from long ago would lose its mark.
    const qint32 old = add(rec(-400).withState(Cleared));
    // The same line as any other, with its date taken away.
    XImportItem dateless = imp(0, -1);
    dateless.date = QDate();
    XImportList items = {dateless, imp(2, -2, "DATED")};
    const qint32 firstNew = window->document.manager.slotCount();
    const ImportOptions chosen = options();
    run(items, chosen);
    // The cleared record from day -400 keeps its mark, so the dateless line did not widen the
    // days.
    QCOMPARE(window->document.manager.data(old).actCleared, qint32(Cleared));
    const QList<qint32> created = createdSince(firstNew);
    // Only the dated line became a record.
    QCOMPARE(created.size(), 1);
    QCOMPARE(XData::text(window->document.manager.data(created.first()).pyto), QStringLiteral("DATED"));
}

void TestMatchImport::openLedgersCatchUpOnce_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("receiverThrows");
    // The account ledger is opened in either view mode; the envelope ledger always shows
    // everything.
    QTest::newRow("every transaction") << int(XViewFilterMode::ViewAll) << false;
    QTest::newRow("uncleared and pending") << int(XViewFilterMode::ViewPending) << false;
    QTest::newRow("a receiver throws at the second new transaction")
        << int(XViewFilterMode::ViewPending) << true;
}

// With the account's ledger and an envelope ledger open, the import announces every
// change but the ledgers query once, when it is done, also when a receiver's message ends
// it early; then they show what ledgers opened afresh show.
void TestMatchImport::openLedgersCatchUpOnce()
{
    QFETCH(int, mode);
    QFETCH(bool, receiverThrows);
    add(rec(-2));                                     // paired
    add(rec(3, -555).withState(Cleared));             // not in the statement: taken back
    add(rec(-20, -70).withState(Cleared).in("Food")); // before the statement: untouched
    VelmoraData& document = window->document;
    const qint32 food = document.envelopes.envelopeByName("Food")->id;
    // Both ledgers are filled before the import, so the import must bring ones that are already
    // open up to date.
    XViewConfig accountConfig(LedgerSide::Account, accountA, XViewFilterMode(mode));
    XModel accountLedger(&accountConfig, nullptr);
    accountLedger.refresh(true);
    XViewConfig rootConfig(LedgerSide::Envelope, 0, XViewFilterMode::ViewAll);
    XModel rootLedger(&rootConfig, nullptr);
    rootLedger.refresh(true);
    // Counts row insertions and resets on the account ledger.
    QSignalSpy inserted(&accountLedger, &QAbstractItemModel::rowsInserted);
    QSignalSpy reset(&accountLedger, &QAbstractItemModel::modelReset);

    int created = 0;
    // Stays true only if every creation was announced while the manager's bulk change was under
    // way.
    bool flagSeen = true;
    // A receiver of each creation. In the throwing row it ends the import at the second new record
    // with a message.
    connect(&document.manager, &XManager::xItemCreated, this, [&]() {
        flagSeen = flagSeen && document.manager.inBulkChange;
        if (++created == 2 && receiverThrows)
            throw ovRefused(QStringLiteral("receiver failed"));
    });
    XImportList statement = {imp(0), imp(1, -2000, "NEW", "12"), imp(5, 300, "PAY")};
    const ImportOptions chosen = options({{"comboEnv", "Food"}});
    // The throwing row calls processImport directly, since no closing boxes follow a message.
    if (receiverThrows)
        QCOMPARE(testsupport::thrown([&]() { processImport(statement, chosen, document); }),
                 QString("receiver failed"));
    else
        run(statement, chosen);

    // The bulk change was under way at every creation, and it is over once the import ends, even
    // one ended by the message.
    QVERIFY(flagSeen);
    QVERIFY(!document.manager.inBulkChange);
    // NEW and PAY become records, and imp(0) pairs; the thrown row still counts both.
    QCOMPARE(created, 2);
    // No insertions, one reset: the open ledger catches up once, as a whole.
    QCOMPARE(inserted.count(), 0);
    QCOMPARE(reset.count(), 1);
    XViewConfig freshAccountConfig(LedgerSide::Account, accountA, XViewFilterMode(mode));
    XModel freshAccount(&freshAccountConfig, nullptr);
    freshAccount.refresh(true);
    // The ledger that was open shows the rows, totals and running balances of one opened afresh.
    QCOMPARE(ledgerRows(accountLedger), ledgerRows(freshAccount));
    for (int row = 0; row < int(freshAccount.rows.size()); ++row)
        QCOMPARE(accountLedger.runningBalance(row), freshAccount.runningBalance(row));
    XViewConfig freshRootConfig(LedgerSide::Envelope, 0, XViewFilterMode::ViewAll);
    XModel freshRoot(&freshRootConfig, nullptr);
    freshRoot.refresh(true);
    QCOMPARE(ledgerRows(rootLedger), ledgerRows(freshRoot));
    // Five rows, as a freshly opened root ledger shows.
    QCOMPARE(rootLedger.rows.size(), qsizetype(5));
    // Food holds its -70 record plus the two new records, which took Food as the default envelope:
    // -70 - 2000 + 300.
    QCOMPARE(document.envelopes.envelopeById(food)->balance(), qint64(-70 - 2000 + 300));
}

void TestMatchImport::refusedBeyondTheBound_data()
{
    QTest::addColumn<QList<Rec>>("earlier");
    QTest::addColumn<QList<XImportItem>>("imported");
    QTest::addColumn<QString>("message");

    // The largest amount a store holds, in hundredths: 9,999,999,999,999.99.
    const qint64 max = maxStorableHundredths;
    const auto beyond = [](const char* line, const char* what) {
        return QStringLiteral("The statement cannot be imported: its record of %1 would take %2 beyond "
                              "9,999,999,999,999.99 either way, the most Velmora can hold.")
            .arg(QLatin1String(line), QLatin1String(what));
    };
    // Kept out of the matching window, so that nothing pairs.
    // The cleared record of day 1 would lose its mark before anything is created.
    const QList<Rec> nearTheBound = {rec(-40, max).withState(Cleared), rec(-40, -max).ofAccount("B"),
                                     rec(1, -3).withState(Cleared)};
    // A holds max + 0 - 3 = max - 3 once the -3 record is in; B's -max stays apart. PAYROLL's 500
    // would take A to max + 497, so it is the record named.
    QTest::newRow("a deposit past the bound")
        << nearTheBound << QList<XImportItem>{imp(0, 500, "PAYROLL"), imp(1, 1, "INTEREST")}
        << beyond("2024-06-01 for \"PAYROLL\" (5.00)", "the balance of \"A\"");
    // ONE alone brings A exactly to max, which is allowed; TWO would pass it.
    QTest::newRow("two records that pass the bound together")
        << QList<Rec>{} << QList<XImportItem>{imp(0, max, "ONE"), imp(1, max, "TWO")}
        << beyond("2024-06-02 for \"TWO\" (9,999,999,999,999.99)", "the balance of \"A\"");
    // The same at the negative end: -max, then one more hundredth.
    QTest::newRow("a payment past the bound")
        << QList<Rec>{} << QList<XImportItem>{imp(0, -max, "ONE"), imp(1, -1, "TWO")}
        << beyond("2024-06-02 for \"TWO\" (-0.01)", "the balance of \"A\"");
    // A's balance is max - max = 0, but its cleared balance is max, and the new line counts in it,
    // so 0.01 passes the bound.
    QTest::newRow("a cleared balance past the bound")
        << QList<Rec>{rec(-40, max).withState(Cleared), rec(-40, -max).in("Fuel")}
        << QList<XImportItem>{imp(0, 1, "INTEREST")}
        << beyond("2024-06-01 for \"INTEREST\" (0.01)", "the cleared balance of \"A\"");
    // "ACME CORP 2" is like "ACME CORP 1", so Food is guessed. Food already holds max - 7, and
    // 1.00 more would reach max + 93.
    QTest::newRow("the guessed envelope past the bound")
        << QList<Rec>{rec(-5, -7).withState(Cleared).withBank(-5, "ACME CORP 1").in("Food"),
                      rec(-40, max).ofAccount("B").in("Food"), rec(-40, -max).ofAccount("B").in("Fuel")}
        << QList<XImportItem>{imp(0, 100, "ACME CORP 2")}
        << beyond("2024-06-01 for \"ACME CORP 2\" (1.00)", "the balance of \"Food\"");
    // A line larger than the bound is refused on its own, whatever the balances; the small line
    // before it is not named.
    QTest::newRow("a record past the bound")
        << QList<Rec>{} << QList<XImportItem>{imp(0, -5, "SMALL"), imp(2, max + 1, "HUGE")}
        << QStringLiteral("The statement cannot be imported: its record of 2024-06-03 for \"HUGE\" "
                          "(10,000,000,000,000.00) is larger than Velmora can hold, at most "
                          "9,999,999,999,999.99 either way.");
}

void TestMatchImport::refusedBeyondTheBound()
{
    QFETCH(QList<Rec>, earlier);
    QFETCH(QList<XImportItem>, imported);
    QFETCH(QString, message);
    for (const Rec& r : earlier)
        add(r);
    // Cleared first, so that the checks below prove the refusal changed nothing.
    window->document.setModified(false);
    const QByteArray before = window->document.payload();
    const ImportOptions chosen = options();

    // The message is thrown out of run, before any box.
    QCOMPARE(testsupport::thrown([&]() { run(imported, chosen); }), message);
    QTest::qWait(50);
    // Nothing was written, the document is not marked as modified, and no ledger opened.
    QCOMPARE(window->document.payload(), before);
    QVERIFY(!window->document.modified);
    QVERIFY(window->testTabs()->accountViews.isEmpty());
}

void TestMatchImport::measuredChangeByChange_data()
{
    QTest::addColumn<QList<XImportItem>>("imported");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("unclearedFirst");

    // Pending lines count in the cleared balances. The un-clearing takes 1.00 off the group's
    // cleared balance, which lies beyond the bound; a line that adds 0.50 to it takes it
    // further out from where the changes before it left it, though not from where it was.
    QTest::newRow("the first line, after the un-clearing")
        << QList<XImportItem>{imp(0, 50, "INTEREST"), imp(5, -1, "FEE")}
        << QStringLiteral("This would take the cleared balance of \"G\" beyond 9,999,999,999,999.99 either "
                          "way, the most Velmora can hold.")
        << true;
    QTest::newRow("a later line")
        << QList<XImportItem>{imp(0, -1, "FEE"), imp(5, 50, "INTEREST")}
        << QStringLiteral(
               "The statement cannot be imported: its record of 2024-06-06 for \"INTEREST\" (0.50) "
               "would take the cleared balance of \"G\" beyond 9,999,999,999,999.99 either way, "
               "the most Velmora can hold.")
        << false;
}

// The store refuses a change that takes a balance beyond the bound, or further beyond it,
// from where the changes before it left it. The import measures its statement line by line
// before anything changes, the un-clearing and the first line together; so the store still
// measures those one by one, and each later line the import measured from what the lines
// before it leave is refused there, before anything is written.
void TestMatchImport::measuredChangeByChange()
{
    QFETCH(QList<XImportItem>, imported);
    QFETCH(QString, message);
    QFETCH(bool, unclearedFirst);
    VelmoraData& document = window->document;
    const qint64 max = maxStorableHundredths;
    BudgetFixture::addAccount(document, "C");
    // A: max - 1100, cleared. C offsets it with -max, cleared. B holds max cleared and -max not
    // cleared. The record on day 2, 100 cleared, lies inside the statement's days and will be
    // un-cleared.
    add(rec(-40, max - 1100).withState(Cleared));
    add(rec(-40, -max).withState(Cleared).ofAccount("C"));
    add(rec(-40, max).withState(Cleared).ofAccount("B"));
    add(rec(-40, -max).ofAccount("B"));
    const qint32 unclearing = add(rec(2, 100).withState(Cleared));
    // Gathered in a group only now, as a tree can be reshaped: its cleared balance lies
    // beyond the bound, its balance within it.
    const qint32 group = BudgetFixture::addAccount(document, "G", Group);
    // A and B now sit in G, so G adds up their balances.
    document.accounts.moveAccount(accountA, group, 0);
    document.accounts.moveAccount(accountB, group, 1);
    // Balance: max - 1100 + 100 + max - max = max - 1000. Cleared: max - 1100 + 100 + max = 2max -
    // 1000, beyond the bound.
    QCOMPARE(document.accounts.accountById(group)->balance(), max - 1000);
    QCOMPARE(document.accounts.accountById(group)->clearedBalance(), 2 * max - 1000);
    document.setModified(false);
    const QByteArray before = document.payload();
    const qint32 slotsBefore = document.manager.slotCount();
    const ImportOptions chosen = options();

    // In the first row, un-clearing brings G's cleared balance to 2max - 1100, and INTEREST then
    // adds 50, giving 2max - 1050. That is nearer than 2max - 1000 but further than where the
    // un-clearing left it, and the store refuses it. In the second row, FEE leaves 2max - 1101 and
    // INTEREST would bring 2max - 1051, which the import refuses before writing.
    QCOMPARE(testsupport::thrown([&]() { run(imported, chosen); }), message);
    // No record was created in either row.
    QCOMPARE(document.manager.slotCount(), slotsBefore);
    if (unclearedFirst) {
        // What was done until then stays, as with any message of the document.
        QCOMPARE(document.manager.data(unclearing).actCleared, qint32(NotCleared));
        // The un-clearing stays, taking 100 off the cleared balance.
        QCOMPARE(document.accounts.accountById(group)->clearedBalance(), 2 * max - 1100);
    } else {
        QCOMPARE(document.payload(), before);
        QVERIFY(!document.modified);
    }
}

void TestMatchImport::questionsGoToTheCaller_data()
{
    QTest::addColumn<int>("answer"); // a SwapAnswer; -1 when nobody is there to answer
    QTest::addColumn<bool>("cancelled");
    QTest::addColumn<QList<qint64>>("booked");
    // Swapping turns both payments into deposits of 10.00 and 2.50; as written, they stay
    // payments.
    QTest::newRow("swapped") << int(SwapAnswer::Swap) << false << QList<qint64>{1000, 250};
    QTest::newRow("as written") << int(SwapAnswer::AsWritten) << false << QList<qint64>{-1000, -250};
    // Cancelling, or having nobody to answer, books nothing.
    QTest::newRow("cancelled") << int(SwapAnswer::Cancel) << true << QList<qint64>();
    QTest::newRow("nobody to answer") << -1 << true << QList<qint64>();
}

// A statement of payments alone, "Swap Payment and Deposit" ticked, is asked about: the
// booking puts the question to its caller, with the lines named, and books as answered; it
// shows no box and opens no ledger of its own, and asks for the checkpoint only when it
// goes on to change the budget.
void TestMatchImport::questionsGoToTheCaller()
{
    QFETCH(int, answer);
    QFETCH(bool, cancelled);
    QFETCH(QList<qint64>, booked);
    QStringList asked;
    ImportQuestions ask;
    // At -1 the swap question is left without an answerer.
    if (answer >= 0) {
        ask.swap = [&asked, answer](const SwapQuestion& question) {
            asked << question.text << question.asWritten << question.swap;
            return SwapAnswer(answer);
        };
    }
    int checkpoints = 0;
    // Counts the checkpoints asked for; answering true lets the import go on.
    ask.beforeChange = [&checkpoints]() {
        ++checkpoints;
        return true;
    };
    const qint32 firstNew = window->document.manager.slotCount();
    XImportList items = {imp(0, -1000, "SHOP"), imp(1, -250, "CAFE")};
    ImportSummary summary;
    // Records every box that appears while it lives, so the check below can prove none was shown.
    const testsupport::MessageBoxLog boxes;
    summary = processImport(items, options({{"checkboxSwapPaymentDeposit", true}}), window->document,
                            StatementPeriod(), StatementLayout(), std::nullopt, ask);
    // Lets any queued box or view appear before the checks.
    QCoreApplication::processEvents();
    QCOMPARE(boxes.boxes(), QStringList());
    QVERIFY(window->testTabs()->accountViews.isEmpty());
    if (answer >= 0)
        QCOMPARE(
            asked,
            (QStringList{QStringLiteral("\"Swap Payment and Deposit\" is ticked, but this statement writes "
                                        "every line as a payment, so swapped, every line would be "
                                        "booked as a deposit:\n"
                                        "2024-06-01 for \"SHOP\" (-10.00)\n"
                                        "2024-06-02 for \"CAFE\" (-2.50)\n\n"
                                        "Book the lines as payments, as the statement writes them, "
                                        "or swap them into deposits?"),
                         QStringLiteral("Book as Payments"), QStringLiteral("Swap into Deposits")}));
    // The number of changes equals the records booked: two, or none when cancelled.
    QCOMPARE(summary.cancelled, cancelled);
    QCOMPARE(summary.changes, int(booked.size()));
    // The checkpoint is asked for once, and only when the import goes on to book.
    QCOMPARE(checkpoints, cancelled ? 0 : 1);
    QList<qint64> amounts;
    for (const qint32 xid : createdSince(firstNew))
        amounts << qint64(window->document.manager.data(xid).amount);
    QCOMPARE(amounts, booked);
}

void TestMatchImport::namedLinesCutLongPayees_data()
{
    QTest::addColumn<QString>("payee");
    QTest::addColumn<QString>("named");
    // 80 letters, the length kept whole.
    const QString eighty(80, QLatin1Char('P'));
    QTest::newRow("a payee of a readable length, whole") << eighty << eighty;
    // A million letters are cut to 80, followed by an ellipsis.
    QTest::newRow("a million letters, cut") << QString(1000000, QLatin1Char('P')) << eighty + QChar(0x2026);
    // A character of two units at the cut is left out whole.
    QTest::newRow("a character of two units at the cut")
        << QString(79, QLatin1Char('P')) + QString::fromUtf8("\xF0\x9F\x98\x80") + QStringLiteral("TAIL")
        << QString(79, QLatin1Char('P')) + QChar(0x2026);
}

// A line's payee as a box names it is cut past a readable length, so that a hostile file's
// payee of a million letters does not freeze the box that names it.
void TestMatchImport::namedLinesCutLongPayees()
{
    QFETCH(QString, payee);
    QFETCH(QString, named);
    XImportItem line = imp(0, -1000, payee);
    // Lines are named as their date, their payee in quotes and their amount in units: -1000 as
    // -10.00.
    QCOMPARE(namedRecord(line), QStringLiteral("2024-06-01 for \"%1\" (-10.00)").arg(named));
}

// Creates the application object that the shell and its boxes need, and runs every slot of the
// class.
QTEST_MAIN(TestMatchImport)
#include "tst_matchimport.moc"

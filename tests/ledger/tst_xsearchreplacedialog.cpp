/*
 * Tests the search and replace dialog of an account ledger by driving it the way a user would.
 * Before each test, init builds a fresh budget with three checking transactions that the view
 * lists and one savings transaction that it does not, then builds a view config, model and table
 * view on the checking account. A test registers a whenModal callback before calling
 * onSearchReplace or pressing a key or button; the callback fills the dialog and clicks OK or
 * rejects it. A zero timer then queues a second callback that reads and accepts the message box
 * that follows. Results are checked through the fields helper, whose "code|memo|payee" strings
 * show every searched field of a transaction at once.
 */
#include "ledger/xaccountview.h"
#include "ledger/xmodel.h"
#include "ledger/xsearchreplacedialog.h"
#include "ledger/xtableview.h"
#include "ledger/xviewconfig.h"
#include "model/xmanager.h"

#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include <memory>

#include "tests/ledger/ledgerbudget.h"
#include "tests/support/whenmodal.h"

using testsupport::whenModal;

namespace {

// What the search and replace dialog is set to before OK.
struct Options
{
    QString find;
    QString replace;
    bool code = false;
    bool memo = false;
    // Defaults to true, as the dialog does when it first opens, so a case that ticks nothing else
    // searches the payee only.
    bool pyto = true;
    bool caseSens = false;
    bool exact = false;
    bool regex = false;
};

// The box that ends a run: its title and text.
struct Box
{
    QString title;
    QString text;
};

} // namespace

// Needed so that QTest::addColumn<Options> and QFETCH can carry the struct through the data
// tables.
Q_DECLARE_METATYPE(Options)

// Search and replace in a ledger: the dialog's memory of the last run, what a run changes
// in the listed transactions, and the count it reports.
class TestXSearchReplaceDialog : public QObject
{
    Q_OBJECT

private:
    // Rebuilt by init for each test, so a replacement made in one row of the data never shows up
    // in the next.
    std::unique_ptr<LedgerBudget> budget;
    std::unique_ptr<XViewConfig> config;
    std::unique_ptr<XModel> model;
    std::unique_ptr<XTableView> view;
    // The transaction ids shown in the checking ledger, in the order they were added. foldedTexts
    // appends four more at indices 3 to 6.
    QList<qint32> listed;
    // The savings transaction, whose fields are all "Shop", so any search that leaked outside the
    // ledger would change it. It stays -1 until init runs.
    qint32 unlisted = -1;

    // Joins code, memo and payee with '|', so a transaction with only a payee reads "||Shopping
    // Mall". An empty part means the field is empty.
    QString fields(qint32 xid)
    {
        XItem* item = budget->item(xid);
        return item->getField(XDataField::Code).toString() + QLatin1Char('|')
               + item->getField(XDataField::Memo).toString() + QLatin1Char('|')
               + item->getField(XDataField::Pyto).toString();
    }

    // Sets the dialog as the options say and presses OK, then answers the box that follows.
    static void answer(const Options& o, Box& box)
    {
        // Captures the options by value, because the callback runs later, when the dialog opens.
        // It captures the box by reference so the test can read what was shown.
        whenModal<XSearchReplaceDialog>([o, &box](XSearchReplaceDialog* dialog) {
            dialog->edFindText->setText(o.find);
            dialog->edReplaceText->setText(o.replace);
            dialog->cbCode->setChecked(o.code);
            dialog->cbMemo->setChecked(o.memo);
            dialog->cbPyto->setChecked(o.pyto);
            dialog->cbCaseSens->setChecked(o.caseSens);
            dialog->cbExact->setChecked(o.exact);
            dialog->cbRegex->setChecked(o.regex);
            // Arranged before OK is clicked, because the run that OK starts ends by showing the
            // box.
            answerBox(box);
            dialog->buttonBox->button(QDialogButtonBox::Ok)->click();
        });
    }

    static void answerBox(Box& box)
    {
        // The box opens only once the dialog has closed.
        QTimer::singleShot(0, [&box]() {
            whenModal<QMessageBox>([&box](QMessageBox* message) {
                box.title = message->windowTitle();
                box.text = message->text();
                message->accept();
            });
        });
    }

private slots:
    // Registers the velmora resources once, before any test builds a widget.
    void initTestCase() { Q_INIT_RESOURCE(velmora); }

    void init()
    {
        budget = std::make_unique<LedgerBudget>();
        const QDate day(2024, 6, 1);
        listed.clear();
        listed << budget->simple(budget->checking, budget->rent, day, -100, QStringLiteral("Shop"),
                                 QStringLiteral("S1"), QStringLiteral("shop visit"));
        listed << budget->simple(budget->checking, budget->rent, day.addDays(1), -200,
                                 QStringLiteral("Shopping Mall"));
        listed << budget->simple(budget->checking, budget->food, day.addDays(2), -300, QStringLiteral("shop"),
                                 QStringLiteral("Shop1"), QStringLiteral("Shop"));
        // On the savings account, which the checking view below never lists, so this transaction
        // tests that nothing outside the ledger is searched.
        unlisted = budget->simple(budget->savings, budget->food, day, -400, QStringLiteral("Shop"),
                                  QStringLiteral("Shop"), QStringLiteral("Shop"));
        config =
            std::make_unique<XViewConfig>(LedgerSide::Account, budget->checking, XViewFilterMode::ViewAll);
        model = std::make_unique<XModel>(config.get(), nullptr);
        view = std::make_unique<XTableView>(model.get(), nullptr);
        // Fills the model's rows now, because onSearchReplace works only on the rows the model
        // holds.
        model->refresh(true);
    }

    void cleanup()
    {
        // Resets in the reverse order of construction. The view was built on the model and the
        // model on the config, so none of them outlives what it points at.
        view.reset();
        model.reset();
        config.reset();
        budget.reset();
    }

    void runChangesTheListedTexts_data()
    {
        QTest::addColumn<Options>("options");
        QTest::addColumn<QStringList>("after");
        QTest::addColumn<QString>("message");

        Options o;
        o.find = QStringLiteral("Shop");
        o.replace = QStringLiteral("Store");
        // With Shop replaced by Store and no case match, all three payees change: "Shop" and
        // "shop" become "Store", and "Shopping Mall" becomes "Storeping Mall".
        QTest::newRow("payee, any case")
            << o << QStringList{"S1|shop visit|Store", "||Storeping Mall", "Shop1|Shop|Store"}
            << "3 Transactions Modified.";
        o.caseSens = true;
        // Lowercase "shop" no longer matches, so the count drops to 2.
        QTest::newRow("payee, case sensitive")
            << o << QStringList{"S1|shop visit|Store", "||Storeping Mall", "Shop1|Shop|shop"}
            << "2 Transactions Modified.";
        o.exact = true;
        // Entire-text matching leaves "Shopping Mall" alone, and case sensitivity leaves "shop"
        // alone, so only the first row changes.
        QTest::newRow("entire text, case sensitive")
            << o << QStringList{"S1|shop visit|Store", "||Shopping Mall", "Shop1|Shop|shop"}
            << "1 Transaction Modified.";
        o.caseSens = false;
        QTest::newRow("entire text, any case")
            << o << QStringList{"S1|shop visit|Store", "||Shopping Mall", "Shop1|Shop|Store"}
            << "2 Transactions Modified.";
        o.find = QStringLiteral("^Shop");
        o.regex = true;
        // Entire-text mode still requires the whole payee to match, so "Shopping Mall" fails even
        // though it begins with Shop. The anchored expression also matches "shop" here because
        // case is ignored.
        QTest::newRow("regex, entire text: anchored once")
            << o << QStringList{"S1|shop visit|Store", "||Shopping Mall", "Shop1|Shop|Store"}
            << "2 Transactions Modified.";
        o.exact = false;
        QTest::newRow("regex") << o
                               << QStringList{"S1|shop visit|Store", "||Storeping Mall", "Shop1|Shop|Store"}
                               << "3 Transactions Modified.";
        o.find = QStringLiteral("(S)hop");
        // "\\1" in the replacement stands for the first captured group, so "Shop" becomes S
        // followed by "tore", which is "Store".
        o.replace = QStringLiteral("\\1tore");
        o.caseSens = true;
        QTest::newRow("regex, captured group")
            << o << QStringList{"S1|shop visit|Store", "||Storeping Mall", "Shop1|Shop|shop"}
            << "2 Transactions Modified.";

        Options memo;
        memo.find = QStringLiteral("shop");
        memo.replace = QStringLiteral("Store");
        memo.pyto = false;
        memo.memo = true;
        // Memo "shop visit" becomes "Store visit" and memo "Shop" becomes "Store". The second
        // row's memo is empty, so 2 transactions change.
        QTest::newRow("memo only") << memo
                                   << QStringList{"S1|Store visit|Shop", "||Shopping Mall",
                                                  "Shop1|Store|shop"}
                                   << "2 Transactions Modified.";
        memo.code = true;
        // The third row now changes in both code ("Shop1" becomes "Store1") and memo, yet the
        // count stays 2. "S1" does not contain shop, so its code is left alone.
        QTest::newRow("code and memo of one row count once")
            << memo << QStringList{"S1|Store visit|Shop", "||Shopping Mall", "Store1|Store|shop"}
            << "2 Transactions Modified.";

        // The untouched state that init creates, shared by every case below that must change
        // nothing.
        const QStringList unchanged{"S1|shop visit|Shop", "||Shopping Mall", "Shop1|Shop|shop"};
        Options none;
        none.find = QStringLiteral("Shop");
        none.replace = QStringLiteral("Store");
        none.pyto = false;
        // Payee is unticked and Options leaves code and memo unticked, so no field is searched at
        // all.
        QTest::newRow("no field ticked") << none << unchanged << "0 Transactions Modified.";
        Options empty;
        empty.replace = QStringLiteral("Store");
        QTest::newRow("empty search text") << empty << unchanged << "0 Transactions Modified.";
        // Where the expression matches empty text there is nothing to replace.
        Options empties;
        empties.find = QStringLiteral("x*");
        empties.replace = QStringLiteral("-");
        empties.regex = true;
        QTest::newRow("regex matching only empty text") << empties << unchanged << "0 Transactions Modified.";
        empties.memo = true;
        empties.exact = true;
        // The second row's memo is empty and matches "x*" entirely, yet nothing is written and
        // nothing is counted.
        QTest::newRow("regex, entire text, an empty memo")
            << empties << unchanged << "0 Transactions Modified.";
        Options some;
        some.find = QStringLiteral("o*");
        some.replace = QStringLiteral("0");
        some.regex = true;
        // Only the non-empty matches of "o" are replaced, never the empty matches between the
        // other letters. "Shop" becomes "Sh0p", not a string with a 0 between every pair of
        // letters.
        QTest::newRow("regex matching empty text and letters")
            << some << QStringList{"S1|shop visit|Sh0p", "||Sh0pping Mall", "Shop1|Shop|sh0p"}
            << "3 Transactions Modified.";
    }
    void runChangesTheListedTexts()
    {
        QFETCH(Options, options);
        QFETCH(QStringList, after);
        QFETCH(QString, message);
        Box box;
        // Sets up the dialog and box handlers before the run, because onSearchReplace does not
        // return until both have closed.
        answer(options, box);
        view->onSearchReplace();
        QCOMPARE(box.title, QStringLiteral("Search and Replace"));
        QCOMPARE(box.text, message);
        QStringList now;
        // Reads back in the order of listed, which is the order of the "after" column.
        for (qint32 xid : listed)
            now << fields(xid);
        QCOMPARE(now, after);
        // Only the ledger's own rows are searched.
        QCOMPARE(fields(unlisted), QStringLiteral("Shop|Shop|Shop"));
    }

    // The search compares texts in one Unicode form, and without regard to case as the
    // locale lowers letters: pasted text whose accents are separate characters is found by
    // the same word typed, and in Turkish "istanbul" finds "İSTANBUL".
    void foldedTexts_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<Options>("options");
        QTest::addColumn<QStringList>("after");

        // The same word stored two ways: é as one precomposed character, and e followed by a
        // combining acute accent.
        const QString cafeOne = QStringLiteral("Caf\u00e9");
        const QString cafeTwo = QStringLiteral("Cafe\u0301");
        Options o;
        o.find = QStringLiteral("istanbul");
        o.replace = QStringLiteral("Ankara");
        QTest::newRow("tr_TR") << "tr_TR" << o
                               << QStringList{"Ankara MARKET", cafeTwo + " Central", cafeOne + " Bar",
                                              "Shop"};
        o.find = cafeOne;
        o.replace = QStringLiteral("Tea");
        // Searching the one-character form finds both payees, so both "Café" prefixes become
        // "Tea".
        QTest::newRow("one form, any case")
            << "en_US" << o
            << QStringList{QStringLiteral("\u0130STANBUL MARKET"), "Tea Central", "Tea Bar", "Shop"};
        o.find = cafeTwo;
        o.caseSens = true;
        QTest::newRow("the other form, case sensitive")
            << "en_US" << o
            << QStringList{QStringLiteral("\u0130STANBUL MARKET"), "Tea Central", "Tea Bar", "Shop"};
        o.find = cafeOne.toUpper() + QStringLiteral(" BAR");
        o.caseSens = false;
        o.exact = true;
        QTest::newRow("entire text, any case")
            << "en_US" << o
            << QStringList{QStringLiteral("\u0130STANBUL MARKET"), cafeTwo + " Central", "Tea", "Shop"};
        o.find = QStringLiteral("^") + cafeOne;
        o.exact = false;
        o.regex = true;
        // The anchor is written with the one-character form, yet it still matches the payee stored
        // in the combining form.
        QTest::newRow("regex, the other form")
            << "en_US" << o
            << QStringList{QStringLiteral("\u0130STANBUL MARKET"), "Tea Central", "Tea Bar", "Shop"};
    }

    void foldedTexts()
    {
        QFETCH(QString, locale);
        QFETCH(Options, options);
        QFETCH(QStringList, after);
        const QDate day(2024, 7, 1);
        const QStringList payees{QStringLiteral("\u0130STANBUL MARKET"), QStringLiteral("Cafe\u0301 Central"),
                                 QStringLiteral("Caf\u00e9 Bar"), QStringLiteral("Shop")};
        // Reads the payees of the four transactions added below, which sit at indices 3 to 6 of
        // listed.
        const auto budgetPayees = [&]() {
            QStringList now;
            for (int i = 0; i < payees.size(); ++i)
                now << budget->item(listed.at(3 + i))->getField(XDataField::Pyto).toString();
            return now;
        };
        for (const QString& payee : payees)
            listed << budget->simple(budget->checking, budget->rent, day, -100, payee);
        // Refreshes the model so that the newly added transactions are among the rows the run
        // searches.
        model->refresh(true);
        const QLocale before;
        QLocale::setDefault(QLocale(locale));
        Box box;
        answer(options, box);
        view->onSearchReplace();
        // Restores the default locale before any check, since a failing QCOMPARE returns at once
        // and would leave the locale set for later tests.
        QLocale::setDefault(before);
        QCOMPARE(budgetPayees(), after);
    }

    // A run that cannot do what it was asked says why and replaces nothing: a regular
    // expression that does not compile keeps the dialog open to be corrected, a
    // replacement that a field would cut leaves every transaction as it was.
    void refusedRuns_data()
    {
        QTest::addColumn<Options>("options");
        QTest::addColumn<bool>("dialogStaysOpen");
        QTest::addColumn<QString>("message");

        Options bad;
        bad.find = QStringLiteral("(Shop");
        bad.regex = true;
        QTest::newRow("regex that does not compile") << bad << true
                                                     << "The search text is not a valid regular expression "
                                                        "(missing closing parenthesis). Correct it, or "
                                                        "untick \"Regex\" to search for the text as it is.";
        // Exact is ticked as well, to show that the compile error is still reported when the
        // expression would be anchored to the whole text.
        bad.exact = true;
        bad.find = QStringLiteral("Shop)");
        QTest::newRow("regex that does not compile, entire text")
            << bad << true
            << "The search text is not a valid regular expression (unmatched closing parenthesis). Correct "
               "it, "
               "or untick \"Regex\" to search for the text as it is.";
        Options code;
        code.find = QStringLiteral("S1");
        code.replace = QStringLiteral("Cheque number one");
        code.code = true;
        // "Cheque number one" is 17 characters, two more than the 15 a code holds, so the run is
        // refused before anything is written.
        QTest::newRow("code that would be cut")
            << code << false
            << "Nothing was replaced: the code \"S1\" would become longer than the 15 characters a code can "
               "hold, and would be cut. Use a shorter replacement.";
        Options payee;
        payee.find = QStringLiteral("Mall");
        payee.replace = QString(60, QLatin1Char('M'));
        // "Shopping " keeps 9 characters, and with 60 Ms in place of "Mall" the payee would be 69
        // characters, over the limit of 63.
        QTest::newRow("payee that would be cut")
            << payee << false
            << "Nothing was replaced: the payee \"Shopping Mall\" would become longer than the 63 characters "
               "a "
               "payee can hold, and would be cut. Use a shorter replacement.";
    }

    void refusedRuns()
    {
        QFETCH(Options, options);
        QFETCH(bool, dialogStaysOpen);
        QFETCH(QString, message);

        // A snapshot of the whole store, so the last check proves that a refused run wrote nothing
        // anywhere.
        const QByteArray before = budget->storeBytes();
        QStringList boxes;
        bool openAfterBox = false;
        whenModal<XSearchReplaceDialog>([&](XSearchReplaceDialog* dialog) {
            dialog->edFindText->setText(options.find);
            dialog->edReplaceText->setText(options.replace);
            dialog->cbCode->setChecked(options.code);
            dialog->cbMemo->setChecked(options.memo);
            dialog->cbPyto->setChecked(options.pyto);
            dialog->cbCaseSens->setChecked(options.caseSens);
            dialog->cbExact->setChecked(options.exact);
            dialog->cbRegex->setChecked(options.regex);
            // A QPointer becomes null if the dialog is deleted, so the later check does not touch
            // a dialog that is gone.
            QPointer<XSearchReplaceDialog> open(dialog);
            QTimer::singleShot(0, [&boxes, &openAfterBox, open]() {
                whenModal<QMessageBox>([&boxes, &openAfterBox, open](QMessageBox* box) {
                    boxes << box->windowTitle() + QLatin1Char('|') + box->text();
                    box->accept();
                    // Once the box has closed, a dialog still open is closed too.
                    QTimer::singleShot(0, [&openAfterBox, open]() {
                        openAfterBox = open && open->isVisible();
                        // Rejecting a dialog that stayed open lets the modal run, and with it
                        // onSearchReplace, return instead of waiting forever.
                        if (openAfterBox)
                            open->reject();
                    });
                });
            });
            dialog->buttonBox->button(QDialogButtonBox::Ok)->click();
        });
        view->onSearchReplace();
        QTRY_VERIFY(!boxes.isEmpty());
        // Lets a zero timer that is still queued when the run returns fire, so openAfterBox is
        // settled before it is compared.
        QCoreApplication::processEvents();

        // Compared as a list of one, which also proves that exactly one box was shown.
        QCOMPARE(boxes, QStringList{QStringLiteral("Search and Replace|") + message});
        QCOMPARE(openAfterBox, dialogStaysOpen);
        QCOMPARE(budget->storeBytes(), before);
    }

    // Rows the filter hides are not touched either.
    void onlyTheShownRowsChange()
    {
        config->setQuickFilter(QStringLiteral("mall"));
        model->refresh(true);
        // The quick filter "mall" leaves only the "Shopping Mall" row visible in the model.
        QCOMPARE(int(model->rows.size()), 1);
        Options o;
        o.find = QStringLiteral("Shop");
        o.replace = QStringLiteral("Store");
        Box box;
        answer(o, box);
        view->onSearchReplace();
        QCOMPARE(box.text, QStringLiteral("1 Transaction Modified."));
        QCOMPARE(fields(listed.at(0)), QStringLiteral("S1|shop visit|Shop"));
        QCOMPARE(fields(listed.at(1)), QStringLiteral("||Storeping Mall"));
    }

    // The first run shows only the payee ticked; the next shows what the last one entered,
    // and a cancelled run changes neither the record nor a transaction.
    void optionsLastAsLongAsTheView()
    {
        QStringList first;
        whenModal<XSearchReplaceDialog>([&first](XSearchReplaceDialog* dialog) {
            first << QString::number(dialog->cbCode->isChecked())
                  << QString::number(dialog->cbMemo->isChecked())
                  << QString::number(dialog->cbPyto->isChecked())
                  << QString::number(dialog->cbCaseSens->isChecked())
                  << QString::number(dialog->cbExact->isChecked())
                  << QString::number(dialog->cbRegex->isChecked()) << dialog->edFindText->text()
                  << dialog->edReplaceText->text();
            // These edits are made and then cancelled; the third opening shows "Mall", not
            // "cancelled", so a rejected dialog records nothing.
            dialog->edFindText->setText(QStringLiteral("cancelled"));
            dialog->cbMemo->setChecked(true);
            dialog->reject();
        });
        view->onSearchReplace();
        QCOMPARE(first, (QStringList{"0", "0", "1", "0", "0", "0", "", ""}));

        Options o;
        o.find = QStringLiteral("Mall");
        o.replace = QStringLiteral("Centre");
        o.memo = true;
        // With entire text ticked, "Mall" matches neither the payee "Shopping Mall" nor any empty
        // memo, so this run changes nothing. Its options are still kept for the next opening.
        o.exact = true;
        Box box;
        answer(o, box);
        view->onSearchReplace();

        QStringList second;
        bool selected = false;
        whenModal<XSearchReplaceDialog>([&second, &selected](XSearchReplaceDialog* dialog) {
            second << QString::number(dialog->cbCode->isChecked())
                   << QString::number(dialog->cbMemo->isChecked())
                   << QString::number(dialog->cbPyto->isChecked())
                   << QString::number(dialog->cbExact->isChecked()) << dialog->edFindText->text()
                   << dialog->edReplaceText->text();
            // The whole find text must come up selected, so that typing over it replaces the old
            // search.
            selected = dialog->edFindText->selectedText() == dialog->edFindText->text();
            dialog->reject();
        });
        view->onSearchReplace();
        // Shows memo and payee ticked together with entire text, exactly as the second run left
        // them.
        QCOMPARE(second, (QStringList{"0", "1", "1", "1", "Mall", "Centre"}));
        QVERIFY(selected);
        QCOMPARE(fields(listed.at(1)), QStringLiteral("||Shopping Mall"));
    }

    // A record the store refuses to change (its account became a group) ends the run with
    // the store's message instead of ending the program; rows done before keep their text.
    void refusedRecordIsReported()
    {
        // Turning the checking account into a group makes the store refuse to save the next edited
        // transaction.
        budget->doc.accounts.accountById(budget->checking)->type = Group;
        Options o;
        o.find = QStringLiteral("Shop");
        o.replace = QStringLiteral("Store");
        Box box;
        answer(o, box);
        view->onSearchReplace();
        QCOMPARE(box.title, QStringLiteral("Search and Replace"));
        // The store's own message is shown in place of a count.
        QCOMPARE(box.text, QStringLiteral("XItem cannot be in Account Group"));
    }

    void helpOpensItsTopic()
    {
        // Built without a view, so the test checks only the dialog itself.
        XSearchReplaceInfo info;
        XSearchReplaceDialog dialog(nullptr, &info);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Search and Replace"));
        dialog.buttonBox->button(QDialogButtonBox::Help)->click();
        // The budget's shell records each requested help topic; one click must ask for exactly
        // this topic.
        QCOMPARE(budget->shell.helpTopics, QStringList{QStringLiteral("Search_Replace")});
    }

    // Ctrl+H in the table and the page's button both open the dialog.
    void keyAndPageButtonOpenTheDialog()
    {
        int opened = 0;
        whenModal<XSearchReplaceDialog>([&opened](XSearchReplaceDialog* dialog) {
            ++opened;
            dialog->reject();
        });
        // Ctrl+H reaches the dialog through the table view's key handling, not through a call made
        // by the test.
        QTest::keyClick(view.get(), Qt::Key_H, Qt::ControlModifier);
        QCOMPARE(opened, 1);

        // The page builds its own view, yet it edits the same budget transactions that fields
        // reads.
        XAccountView page(budget->checking, XViewFilterMode::ViewAll, nullptr);
        Options o;
        o.find = QStringLiteral("Mall");
        o.replace = QStringLiteral("Centre");
        Box box;
        answer(o, box);
        page.btnSearchReplace->click();
        QCOMPARE(box.text, QStringLiteral("1 Transaction Modified."));
        // Payee, the only field ticked by default, changes from "Shopping Mall" to "Shopping
        // Centre".
        QCOMPARE(fields(listed.at(1)), QStringLiteral("||Shopping Centre"));
    }
};

// Creates the application object that the widgets need and runs every private slot as a test.
QTEST_MAIN(TestXSearchReplaceDialog)
#include "tst_xsearchreplacedialog.moc"

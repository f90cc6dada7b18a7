/*
 * Drives AccountPropertiesDialog directly under Qt Test, with no event loop around the dialog.
 * Each test fills an AccountProperties, opens the dialog on a pointer to it (the second argument
 * marks a new account), edits widgets, presses buttons through the dialog's button box, then
 * checks the dialog result, the properties written back and dialog.startBalance. init builds a
 * small account tree in the shared document() and fixes today's date. cleanup drops the shell and
 * restores today and the default locale, so a row that switches locale cannot leak into the next.
 * Message boxes opened inside a click are answered by handlers registered beforehand with
 * whenModal.
 */
#include "panes/accountpropertiesdialog.h"

#include "foundation/ovformula.h"

#include "foundation/ovdate.h"
#include "model/xtemplate.h"

#include <QApplication>
#include <QComboBox>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include <memory>

#include "tests/support/testshell.h"
#include "tests/support/whenmodal.h"

using testsupport::whenModal;

namespace {

// Every test works on the one global document, so the tree built in init is what these lookups
// see.
AccountList& accounts()
{
    return document().accounts;
}

// The result is used without a null check, so only names created in init are passed.
AccountNode* named(const QString& name)
{
    return accounts().accountByName(name);
}

// Collects the combo's texts in index order, so a whole type list can be checked with one
// QCOMPARE.
QStringList typeItems(const QComboBox* box)
{
    QStringList items;
    for (int i = 0; i < box->count(); ++i)
        items << box->itemText(i);
    return items;
}

// Clicks the real button in the box, so the dialog's own accept, reject and help handling runs, as
// it does for the user.
void click(AccountPropertiesDialog& dialog, QDialogButtonBox::StandardButton button)
{
    dialog.buttonBox->button(button)->click();
}

// Types into a field and leaves it, as the user does before pressing OK.
void type(QLineEdit* field, const QString& text)
{
    // Selecting and deleting first makes the keystrokes replace any preset text, such as "0.00" in
    // the balance field, instead of appending to it.
    field->selectAll();
    field->del();
    QTest::keyClicks(field, text);
    // The field never loses focus in a test, so editingFinished is emitted by hand to run whatever
    // the dialog connects to it.
    emit field->editingFinished();
}

} // namespace

// QTest runs init before and cleanup after each slot, and for each data row of a _data function.
class TestAccountPropertiesDialog : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void group();
    void existingAccount();
    void newAccountFields_data();
    void newAccountFields();
    void startBalance_data();
    void startBalance();
    void startBalanceRefused_data();
    void startBalanceRefused();
    void names_data();
    void names();
    void cancelAndHelp();

private:
    // Recreated in every init; it parents the dialogs and records the help topics asked for, which
    // cancelAndHelp reads.
    std::unique_ptr<testsupport::TestShell> shell;
};

void TestAccountPropertiesDialog::init()
{
    // A fixed today gives a known default start date: 2025-06-26, which is shown as 6/26/2025
    // under en_US.
    setOvToday(QDate(2025, 6, 26));
    shell = std::make_unique<testsupport::TestShell>();
    // Accounts: Banks (group) with Checking, and Savings with one transaction.
    const qint32 banks = accounts().insertAccount(0, Group, 0);
    // Column 0 of an account node holds its name; named() finds accounts by this text.
    accounts().accountById(banks)->setData(0, "Banks");
    // Checking goes under Banks, so the group test can check that Banks still has one child
    // afterwards.
    const qint32 checking = accounts().insertAccount(banks, Checking, 0);
    accounts().accountById(checking)->setData(0, "Checking");
    const qint32 savings = accounts().insertAccount(0, Savings, 1);
    accounts().accountById(savings)->setData(0, "Savings");
    // One transaction of 1000 on Savings; existingAccount checks that this balance survives a
    // change of type.
    XTemplate t;
    t.type = 2;
    t.account = savings;
    t.envelope = 0;
    t.amount = 1000;
    document().manager.createItem(t);
}

void TestAccountPropertiesDialog::cleanup()
{
    // The shell goes first, so nothing built on it outlives the test.
    shell.reset();
    setOvToday(QDate());
    // newAccountFields and startBalance set the default locale, so the C locale is restored for
    // the following tests.
    QLocale::setDefault(QLocale::c());
}

void TestAccountPropertiesDialog::group()
{
    // For a group, only "Group" is offered, and the URL and starting-balance widgets stay hidden.
    AccountNode* banks = named("Banks");
    AccountProperties properties = banks->properties();
    AccountPropertiesDialog dialog(&properties, false, shell.get());
    QCOMPARE(dialog.windowTitle(), QString("Account Properties"));
    QCOMPARE(typeItems(dialog.type), QStringList{"Group"});
    QVERIFY(dialog.labelURL->isHidden());
    QVERIFY(dialog.editURL->isHidden());
    QVERIFY(dialog.startInfo->isHidden());
    // The name starts out fully selected, so typing replaces it.
    QCOMPARE(dialog.name->selectedText(), QString("Banks"));

    // The surrounding blanks are trimmed on OK: "  Bank Accounts " is stored as "Bank Accounts".
    dialog.name->setText("  Bank Accounts ");
    dialog.description->setPlainText("where the money is");
    // A URL typed into the hidden field is not stored for a group, as the empty url below shows.
    dialog.editURL->setText("https://bank.invalid/");
    click(dialog, QDialogButtonBox::Ok);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(properties.name, QString("Bank Accounts"));
    QCOMPARE(properties.description, QString("where the money is"));
    QCOMPARE(properties.type, qint32(Group));
    QCOMPARE(properties.url, QString());
    QCOMPARE(dialog.startBalance.amount.raw(), qint64(0));

    // Applied to the tree, the group keeps its child and stays a group.
    banks->setProperties(properties);
    QVERIFY(banks->isGroup());
    QCOMPARE(banks->childCount(), 1);
}

void TestAccountPropertiesDialog::existingAccount()
{
    // Only an existing account with a transaction is used here, and it gets no starting balance.
    AccountNode* savings = named("Savings");
    AccountProperties properties = savings->properties();
    AccountPropertiesDialog dialog(&properties, false, shell.get());
    QCOMPARE(typeItems(dialog.type),
             (QStringList{"Checking", "Savings", "Credit Card", "Cash", "E-Cash", "Investment"}));
    // Savings sits at index 1 in the six account types; the combo index follows the type order, as
    // newAccountFields checks with CreditCard.
    QCOMPARE(dialog.type->currentIndex(), 1);
    QVERIFY(!dialog.editURL->isHidden());
    QVERIFY(dialog.startInfo->isHidden());

    // The last type offered is an account type: an account with transactions cannot be made
    // a group here.
    dialog.type->setCurrentIndex(dialog.type->count() - 1);
    // Unlike the name, the URL is stored exactly as typed, blanks included.
    dialog.editURL->setText(" https://broker.invalid/ ");
    click(dialog, QDialogButtonBox::Ok);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(properties.type, qint32(Investment));
    QCOMPARE(properties.url, QString(" https://broker.invalid/ "));
    // An existing account leaves startBalance at its defaults: zero amount, null date and empty
    // note.
    QCOMPARE(dialog.startBalance.amount.raw(), qint64(0));
    QVERIFY(dialog.startBalance.date.isNull());
    QVERIFY(dialog.startBalance.note.isEmpty());

    savings->setProperties(properties);
    QVERIFY(!savings->isGroup());
    // Changing the type leaves the account's transactions in place, so the balance stays at 1000.
    QCOMPARE(savings->balance(), qint64(1000));
}

void TestAccountPropertiesDialog::newAccountFields_data()
{
    // The date column is the text expected in the start-date field for the fixed today, written in
    // the short format of each locale.
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("date");

    QTest::newRow("en_US") << "en_US"
                           << "6/26/2025";
    QTest::newRow("en_GB") << "en_GB"
                           << "26/06/2025";
    QTest::newRow("de_DE") << "de_DE"
                           << "26.06.2025";
}

void TestAccountPropertiesDialog::newAccountFields()
{
    QFETCH(QString, locale);
    QFETCH(QString, date);

    // The default locale decides how the start date is formatted in the field.
    QLocale::setDefault(QLocale(locale));
    AccountProperties properties;
    properties.name = "New Account";
    properties.type = CreditCard;
    // true marks a new account, which shows the starting-balance group and preselects the type
    // given in properties.
    AccountPropertiesDialog dialog(&properties, true, shell.get());
    QCOMPARE(dialog.type->count(), 6);
    QCOMPARE(dialog.type->currentIndex(), int(CreditCard));
    QVERIFY(!dialog.startInfo->isHidden());
    QCOMPARE(dialog.startInfo->title(), QString(" Starting Balance "));
    QCOMPARE(dialog.startBal->text(), QString("0.00"));
    QCOMPARE(dialog.startDate->text(), date);
    QCOMPARE(dialog.startNote->text(), QString("Starting Balance"));

    // Pressing OK without editing takes the shown defaults: amount 0, today and the default note.
    click(dialog, QDialogButtonBox::Ok);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(dialog.startBalance.amount.raw(), qint64(0));
    QCOMPARE(dialog.startBalance.date, QDate(2025, 6, 26));
    QCOMPARE(dialog.startBalance.note, QString("Starting Balance"));
}

void TestAccountPropertiesDialog::startBalance_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("balance");
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("note");
    // amount is in hundredths: "100+25.5" is evaluated to 125.50 and stored as 12550.
    QTest::addColumn<qint64>("amount");
    QTest::addColumn<QDate>("day");

    const QDate today(2025, 6, 26);
    QTest::newRow("formula") << "en_US"
                             << "100+25.5"
                             << "6/26/2025"
                             << "Opening" << qint64(12550) << today;
    // A leading "=" is allowed, and the comma acts as a grouping separator under en_US, so
    // "=1,234.50" becomes 123450.
    QTest::newRow("equals and comma") << "en_US"
                                      << "=1,234.50"
                                      << "6/26/2025"
                                      << "x" << qint64(123450) << today;
    QTest::newRow("empty is zero") << "en_US"
                                   << ""
                                   << "6/26/2025"
                                   << "x" << qint64(0) << today;
    // The note is kept exactly as typed, with its inner and outer blanks.
    QTest::newRow("note as typed") << "en_US"
                                   << "1"
                                   << "6/26/2025"
                                   << "  two  words " << qint64(100) << today;
    // A two-digit year in en_US reads month first: "3/5/24" is 5 March 2024.
    QTest::newRow("en_US short year") << "en_US"
                                      << "1"
                                      << "3/5/24"
                                      << "x" << qint64(100) << QDate(2024, 3, 5);
    // en_GB reads day first, so "05/03/2024" is also 5 March 2024.
    QTest::newRow("en_GB day first") << "en_GB"
                                     << "1"
                                     << "05/03/2024"
                                     << "x" << qint64(100) << QDate(2024, 3, 5);
    QTest::newRow("de_DE short year") << "de_DE"
                                      << "1"
                                      << "15.03.24"
                                      << "x" << qint64(100) << QDate(2024, 3, 15);
    // An emptied date is no date; a text that reads as none is refused (tst_datefields).
    QTest::newRow("no date") << "de_DE"
                             << "1"
                             << ""
                             << "x" << qint64(100) << QDate();
}

void TestAccountPropertiesDialog::startBalance()
{
    QFETCH(QString, locale);
    QFETCH(QString, balance);
    QFETCH(QString, date);
    QFETCH(QString, note);
    QFETCH(qint64, amount);
    QFETCH(QDate, day);

    // The balance and date fields are parsed with the default locale set here.
    QLocale::setDefault(QLocale(locale));
    AccountProperties properties;
    properties.name = "Brokerage";
    AccountPropertiesDialog dialog(&properties, true, shell.get());
    // Both the balance and the date go through type(), so their editingFinished handling runs
    // before OK.
    type(dialog.startBal, balance);
    type(dialog.startDate, date);
    // The note is set directly, without a simulated edit, and is still read on OK.
    dialog.startNote->setText(note);
    click(dialog, QDialogButtonBox::Ok);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(dialog.startBalance.amount.raw(), amount);
    QCOMPARE(dialog.startBalance.date, day);
    QCOMPARE(dialog.startBalance.note, note);
}

// A balance beyond the bound, or text that reads as no amount, is refused with the reason.
void TestAccountPropertiesDialog::startBalanceRefused_data()
{
    QTest::addColumn<QString>("balance");
    QTest::addColumn<QString>("message"); // empty: accepted
    // The message names the largest magnitude allowed, for credits and payments alike.
    const QString bound =
        "The amount is too large: Velmora holds amounts of at most 9,999,999,999,999.99 either way.";
    // Exactly at the bound the value is accepted, and its raw amount equals maxStorableHundredths.
    QTest::newRow("at the bound") << "9,999,999,999,999.99" << QString();
    QTest::newRow("one hundredth past it") << "10,000,000,000,000.00" << bound;
    QTest::newRow("a payment past it") << "-10000000000000" << bound;
    // The formula is evaluated before the check: 2*9999999999999 is 19,999,999,999,998, past the
    // bound.
    QTest::newRow("a formula past it") << "2*9999999999999" << bound;
    QTest::newRow("letters") << "lots" << notAnAmountMessage("lots");
    // No locale is set in this test, so the default restored by cleanup applies, and "12,50" is
    // refused with the misplaced-comma reason.
    QTest::newRow("decimal comma") << "12,50" << misplacedCommaMessage("12,50");
}

void TestAccountPropertiesDialog::startBalanceRefused()
{
    QFETCH(QString, balance);
    QFETCH(QString, message);
    const bool refused = !message.isEmpty();
    AccountProperties properties;
    properties.name = "Brokerage";
    AccountPropertiesDialog dialog(&properties, true, shell.get());
    type(dialog.startBal, balance);
    QStringList seen;
    // The box is modal and opens inside the OK click, so the answering handler must be registered
    // before the click.
    if (refused)
        whenModal<QMessageBox>([&seen](QMessageBox* box) {
            seen << box->windowTitle() << box->text();
            box->button(QMessageBox::Ok)->click();
        });
    click(dialog, QDialogButtonBox::Ok);
    if (!refused) {
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(dialog.startBalance.amount.raw(), maxStorableHundredths);
        return;
    }
    // Told where it was typed, and the dialog stays open with the text as it is.
    QCOMPARE(seen, (QStringList{"Bad Starting Balance", message}));
    // result() starts out as Rejected, so this means the dialog was never accepted and stays open.
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    // On a refusal the properties are not written.
    QCOMPARE(properties.name, QString("Brokerage"));
}

void TestAccountPropertiesDialog::names_data()
{
    // The stored column is the name expected in properties after an accepted OK.
    QTest::addColumn<QString>("account"); // null: a new account
    QTest::addColumn<QString>("proposed");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("refusal");
    QTest::addColumn<QString>("stored");

    const QString empty = "Each Account must have a name. Please enter a non-blank name.";
    const QString taken = "There is already an Account or Group with that name. Please enter a unique name.";
    QTest::newRow("empty") << "Savings"
                           << ""
                           << "" << empty << "Savings";
    QTest::newRow("blanks") << "Savings"
                            << ""
                            << "   " << empty << "Savings";
    // Names must be unique across accounts and groups alike, and the root's name "Accounts" counts
    // as taken.
    QTest::newRow("another account's") << "Savings"
                                       << ""
                                       << "Checking" << taken << "Savings";
    QTest::newRow("a group's") << "Savings"
                               << ""
                               << "Banks" << taken << "Savings";
    QTest::newRow("the root's") << "Savings"
                                << ""
                                << "Accounts" << taken << "Savings";
    // The uniqueness check is case-sensitive, so "checking" is accepted beside "Checking".
    QTest::newRow("another's in other case") << "Savings"
                                             << ""
                                             << "checking"
                                             << ""
                                             << "checking";
    // The own name, padded with blanks, is trimmed and accepted rather than counted as taken.
    QTest::newRow("own name with blanks") << "Savings"
                                          << ""
                                          << " Savings  "
                                          << ""
                                          << "Savings";
    // For a new account the proposed name is checked as well, so a new account at "Checking" is
    // refused.
    QTest::newRow("new at a taken name") << QString() << "Checking"
                                         << "Checking" << taken << "Checking";
    QTest::newRow("new at a free name") << QString() << "New Account"
                                        << "New Account"
                                        << ""
                                        << "New Account";
}

void TestAccountPropertiesDialog::names()
{
    QFETCH(QString, account);
    QFETCH(QString, proposed);
    QFETCH(QString, typed);
    QFETCH(QString, refusal);
    QFETCH(QString, stored);

    const bool isNew = account.isNull();
    AccountProperties properties;
    // A new account starts from just a proposed name; an existing one from its node's current
    // properties.
    if (isNew)
        properties.name = proposed;
    else
        properties = named(account)->properties();
    // A copy from before the dialog, to prove that a refusal writes nothing back.
    const AccountProperties before = properties;
    AccountPropertiesDialog dialog(&properties, isNew, shell.get());
    dialog.name->setText(typed);
    // The description is changed too, so the test shows it is written only together with an
    // accepted name.
    dialog.description->setPlainText("changed");

    QStringList seen;
    if (!refusal.isEmpty())
        whenModal<QMessageBox>([&seen](QMessageBox* box) {
            seen << box->windowTitle() << box->text();
            box->button(QMessageBox::Ok)->click();
        });
    click(dialog, QDialogButtonBox::Ok);
    if (refusal.isEmpty()) {
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(properties.name, stored);
        QCOMPARE(properties.description, QString("changed"));
        return;
    }
    QCOMPARE(seen, (QStringList{"Bad Account Name", refusal}));
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QCOMPARE(properties.name, before.name);
    QCOMPARE(properties.description, before.description);
    // After a refusal the field still holds the text exactly as typed.
    QCOMPARE(dialog.name->text(), typed);
}

void TestAccountPropertiesDialog::cancelAndHelp()
{
    AccountProperties properties;
    properties.name = "Fresh";
    AccountPropertiesDialog dialog(&properties, true, shell.get());
    // Help records its topic with the shell without closing the dialog.
    click(dialog, QDialogButtonBox::Help);
    QCOMPARE(shell->helpTopics, QStringList{"Account_Properties"});
    dialog.name->setText("Other");
    // A starting balance typed and finished before Cancel is still discarded: startBalance stays
    // at zero.
    type(dialog.startBal, "5");
    click(dialog, QDialogButtonBox::Cancel);
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QCOMPARE(properties.name, QString("Fresh"));
    QCOMPARE(dialog.startBalance.amount.raw(), qint64(0));
}

int main(int argc, char** argv)
{
    // Widgets need a QApplication rather than a QCoreApplication.
    QApplication app(argc, argv);
    // Registers the compiled resource collection, which holds the images the panes load.
    Q_INIT_RESOURCE(velmora);
    TestAccountPropertiesDialog test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_accountpropertiesdialog.moc"

/*
 * Qt Test suite for the import options dialog, run against a TestShell whose document holds one
 * account group, accounts A and B with ids 3 and 7, and the envelopes Food and Fuel. Each test
 * builds a fresh dialog on the shell made in init and dropped in cleanup. It drives widgets
 * directly or by object name, then checks what they show and what lands in the document's
 * file-scope settings under keys of the form "XImportDialog.<account id>.<widget name>". Modal
 * boxes are answered by a callback handed to whenModal before the click or exec that opens them.
 */
#include "import/ximportdialog.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

#include "tests/support/budgetfixture.h"
#include "tests/support/testshell.h"
#include "tests/support/whenmodal.h"

namespace {

using testsupport::BudgetFixture;
using testsupport::TestShell;
using testsupport::whenModal;

// The seventeen stored options, by widget name.
const QStringList optionNames = {"editThreshold",
                                 "editTypePlus",
                                 "editTypeMinus",
                                 "editMaxCheckNo",
                                 "editPayToFilter",
                                 "editMemoFilter",
                                 "editEnvThreshold",
                                 "editEnvCutoff",
                                 "checkboxUnclear",
                                 "groupboxAutomatic",
                                 "checkboxUniqueChecks",
                                 "checkboxSwapPaytoMemo",
                                 "checkboxSwapPaymentDeposit",
                                 "checkboxDeleteFile",
                                 "checkboxSetEnvelopes",
                                 "checkboxReverseDates",
                                 "comboEnv"};

// What the widgets show, in the order of the option names; comboEnv by its text.
QStringList shown(const XImportDialog& dialog)
{
    // Reads every stored option into one comparable list, so a whole dialog state can be checked
    // with a single QCOMPARE against a literal list.
    QStringList values;
    for (const QString& name : optionNames) {
        // The lookup is by object name, so the list follows the order of optionNames rather than
        // the dialog's layout.
        QObject* widget = dialog.findChild<QObject*>(name);
        // A QGroupBox is not a QAbstractButton, so the checkable group box needs its own branch.
        // Anything left over is read as a combo box, which here is only comboEnv.
        if (auto* edit = qobject_cast<QLineEdit*>(widget))
            values << edit->text();
        else if (auto* box = qobject_cast<QAbstractButton*>(widget))
            values << (box->isChecked() ? "on" : "off");
        else if (auto* group = qobject_cast<QGroupBox*>(widget))
            values << (group->isChecked() ? "on" : "off");
        else
            values << qobject_cast<QComboBox*>(widget)->currentText();
    }
    return values;
}

} // namespace

// The import options dialog: the accounts it offers, the values it starts with, each
// account's stored options and their keys, the validators and the refusals.
class TestXImportDialog : public QObject
{
    Q_OBJECT

private slots:
    void init();
    // Dropping the shell after each test means every test starts from the document that init
    // builds.
    void cleanup() { window.reset(); }

    void listsAccountsWithoutGroups();
    void startsDisabledWithItsOwnValues();
    void accountWithoutOptionsShowsDefaults();
    void okWithoutAccountIsRefused();
    void cancelStoresNothing();
    void okStoresOneAccountsOptionsThatSurviveTheFile();
    void deletedEnvelopeShowsTheRoot();
    void validatorsRewriteNumbers_data();
    void validatorsRewriteNumbers();
    void checkNumberFieldFollowsItsBox();
    void helpOpensTheImportTopic();

private:
    // Owns the shell. Tests reach the document and the recorded help topics through it.
    std::unique_ptr<TestShell> window;
    // Ids captured in init, so settings keys and stored envelope ids can be compared against them.
    qint32 accountA = 0;
    qint32 accountB = 0;
    qint32 food = 0;
};

void TestXImportDialog::init()
{
    window = std::make_unique<TestShell>();
    VelmoraData& document = window->document;
    // The accounts A and B get the ids 3 and 7, inside a group that is never offered.
    const qint32 group = BudgetFixture::addAccount(document, "Banks", Group);
    // Forcing nextId pins the ids, because several tests spell out keys such as "XImportDialog.3."
    // and "XImportDialog.7." literally. The QCOMPAREs at the end of init guard that assumption.
    document.accounts.nextId = 3;
    accountA = BudgetFixture::addAccount(document, "A", Checking, group);
    document.accounts.nextId = 7;
    accountB = BudgetFixture::addAccount(document, "B", Savings, group);
    food = BudgetFixture::addEnvelope(document, "Food");
    BudgetFixture::addEnvelope(document, "Fuel");
    // Clearing the flag after the fixture edits lets later checks of document.modified reflect
    // only what the dialog did.
    document.setModified(false);
    QCOMPARE(accountA, 3);
    QCOMPARE(accountB, 7);
}

void TestXImportDialog::listsAccountsWithoutGroups()
{
    XImportDialog dialog(window.get());
    QStringList accounts;
    for (int i = 0; i < dialog.comboAct->count(); ++i)
        accounts << dialog.comboAct->itemText(i);
    // Index 0 is a placeholder, and the group "Banks" is left out even though it was added as an
    // account.
    QCOMPARE(accounts, (QStringList{"Select Account", "A", "B"}));
    QStringList envelopes;
    for (int i = 0; i < dialog.comboEnv->count(); ++i)
        envelopes << dialog.comboEnv->itemText(i);
    QCOMPARE(envelopes, window->document.envelopes.names(false));
    // Three entries means the root plus Food and Fuel, with the root listed first.
    QCOMPARE(envelopes.size(), 3);
    QCOMPARE(envelopes.first(), window->document.envelopes.root.name);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Import Transactions"));
    QCOMPARE(dialog.tabImport->currentIndex(), 0);
}

void TestXImportDialog::startsDisabledWithItsOwnValues()
{
    XImportDialog dialog(window.get());
    QCOMPARE(dialog.comboAct->currentIndex(), 0);
    for (QWidget* widget : std::initializer_list<QWidget*>{
             dialog.comboEnv, dialog.editTypePlus, dialog.editTypeMinus, dialog.checkboxDeleteFile,
             dialog.groupboxAutomatic, dialog.groupboxTransform})
        QVERIFY2(!widget->isEnabled(), qPrintable(widget->objectName()));
    const QString root = window->document.envelopes.root.name;
    // These values differ from the per-account defaults, for example threshold "1" against "5" and
    // check number "-" against "none". This shows that defaults are loaded only once an account is
    // chosen.
    QCOMPARE(shown(dialog), (QStringList{"1", "", "", "-", "", "", "50", "90", "off", "on", "off", "off",
                                         "off", "off", "off", "off", root}));

    // Choosing an account and going back leaves its values shown, disabled again.
    dialog.comboAct->setCurrentText("A");
    QVERIFY(dialog.comboEnv->isEnabled());
    QVERIFY(dialog.groupboxTransform->isEnabled());
    // Going back to the placeholder disables the widgets again but leaves A's loaded values in
    // place, so the threshold still reads "5". Nothing is stored merely by choosing.
    dialog.comboAct->setCurrentIndex(0);
    QVERIFY(!dialog.groupboxAutomatic->isEnabled());
    QCOMPARE(dialog.editThreshold->text(), QStringLiteral("5"));
    QVERIFY(window->document.settings.fileSettings.isEmpty());
}

void TestXImportDialog::accountWithoutOptionsShowsDefaults()
{
    XImportDialog dialog(window.get());
    dialog.comboAct->setCurrentText("B");
    // B has nothing stored, so every widget shows the account defaults.
    QCOMPARE(shown(dialog),
             (QStringList{"5", "credit", "debit", "none", "", "", "50", "90", "on", "on", "on", "off", "off",
                          "off", "on", "off", window->document.envelopes.root.name}));
}

void TestXImportDialog::okWithoutAccountIsRefused()
{
    XImportDialog dialog(window.get());
    QString title;
    QString text;
    // The callback is registered before the click so that it can read and dismiss the warning that
    // the click opens.
    whenModal<QMessageBox>([&](QMessageBox* box) {
        title = box->windowTitle();
        text = box->text();
        box->button(QMessageBox::Ok)->click();
    });
    dialog.buttonBox->button(QDialogButtonBox::Ok)->click();
    QCOMPARE(title, QStringLiteral("Import Warning"));
    QCOMPARE(text, QStringLiteral("You must select an account."));
    // A dialog that was never accepted keeps result 0, which is Rejected, so this confirms OK did
    // not get through.
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QVERIFY(window->document.settings.fileSettings.isEmpty());
    QVERIFY(!window->document.modified);
}

void TestXImportDialog::cancelStoresNothing()
{
    XImportDialog dialog(window.get());
    // exec blocks, so the account choice, the edit and the Cancel click all happen inside the
    // callback once the dialog is shown.
    whenModal<XImportDialog>([](XImportDialog* shownDialog) {
        shownDialog->comboAct->setCurrentText("A");
        shownDialog->editTypePlus->setText("DEP");
        shownDialog->buttonBox->button(QDialogButtonBox::Cancel)->click();
    });
    QCOMPARE(dialog.exec(), int(QDialog::Rejected));
    QVERIFY(window->document.settings.fileSettings.isEmpty());
    QVERIFY(!window->document.modified);
}

void TestXImportDialog::okStoresOneAccountsOptionsThatSurviveTheFile()
{
    VelmoraData& document = window->document;
    // The entries follow the order of optionNames. For example, entry 9, "on", is
    // groupboxAutomatic, which this test never touches and which keeps B's default.
    const QStringList chosen = {"12", "DEP", "WD", "500", "^POS (.+)$", "(.*)", "60", "30",  "off",
                                "on", "off", "on", "on",  "on",         "off",  "on", "Food"};
    {
        // The scope destroys this dialog before the stored settings are inspected.
        XImportDialog dialog(window.get());
        dialog.comboAct->setCurrentText("B");
        dialog.editThreshold->setText(chosen[0]);
        dialog.editTypePlus->setText(chosen[1]);
        dialog.editTypeMinus->setText(chosen[2]);
        dialog.editMaxCheckNo->setText(chosen[3]);
        dialog.editPayToFilter->setText(chosen[4]);
        dialog.editMemoFilter->setText(chosen[5]);
        dialog.editEnvThreshold->setText(chosen[6]);
        dialog.editEnvCutoff->setText(chosen[7]);
        dialog.checkboxUnclear->setChecked(false);
        dialog.checkboxUniqueChecks->setChecked(false);
        dialog.checkboxSwapPaytoMemo->setChecked(true);
        dialog.checkboxSwapPaymentDeposit->setChecked(true);
        dialog.checkboxDeleteFile->setChecked(true);
        dialog.checkboxSetEnvelopes->setChecked(false);
        dialog.checkboxReverseDates->setChecked(true);
        dialog.comboEnv->setCurrentText("Food");
        dialog.buttonBox->button(QDialogButtonBox::Ok)->click();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
    }

    // Exactly the seventeen keys under B's id 7 must exist, with none for A. Sorting both lists
    // makes the check independent of map order.
    QStringList keys = document.settings.fileSettings.keys();
    QStringList expected;
    for (const QString& name : optionNames)
        expected << QStringLiteral("XImportDialog.7.") + name;
    keys.sort();
    expected.sort();
    QCOMPARE(keys, expected);
    // comboEnv is stored as the envelope id, not as its text, even though shown() reads it back by
    // text.
    QCOMPARE(document.settings.value(SettingsScope::File, "XImportDialog.7.comboEnv").toInt(), food);
    QCOMPARE(document.settings.value(SettingsScope::File, "XImportDialog.7.editThreshold").toString(),
             QStringLiteral("12"));
    QVERIFY(document.modified);

    // Through the data file and back: B shows its options at once, A still the defaults.
    QTemporaryDir dir;
    const QString path = dir.filePath("budget.vmq");
    // Saving and reloading the document proves the options are kept in the data file, not only in
    // memory.
    document.save(path);
    document.load(path);
    XImportDialog dialog(window.get());
    dialog.comboAct->setCurrentText("B");
    QCOMPARE(shown(dialog), chosen);
    dialog.comboAct->setCurrentText("A");
    // A was never stored, so it still gets the defaults after the reload.
    QCOMPARE(dialog.editTypePlus->text(), QStringLiteral("credit"));
    QCOMPARE(dialog.comboEnv->currentText(), document.envelopes.root.name);

    // Unchanged options leave the document unmodified.
    document.setModified(false);
    dialog.comboAct->setCurrentText("B");
    // B's values are unchanged here, so storing them again must not mark the document modified.
    dialog.accept();
    QVERIFY(!document.modified);
}

void TestXImportDialog::deletedEnvelopeShowsTheRoot()
{
    VelmoraData& document = window->document;
    // A's stored envelope is Food, by id.
    document.settings.setValue(SettingsScope::File, "XImportDialog.3.comboEnv", food);
    {
        XImportDialog dialog(window.get());
        dialog.comboAct->setCurrentText("A");
        QCOMPARE(dialog.comboEnv->currentText(), QStringLiteral("Food"));
    }
    // Food is removed while its id stays in A's settings.
    document.envelopes.deleteEnvelope(food, 0);
    QVERIFY(!document.envelopes.hasId(food));
    XImportDialog dialog(window.get());
    // Fuel is picked before the account, so the following check shows that loading A's options
    // overrides the combo.
    dialog.comboEnv->setCurrentText("Fuel");
    dialog.comboAct->setCurrentText("A");
    // An envelope id that no longer exists falls back to the root.
    QCOMPARE(dialog.comboEnv->currentText(), document.envelopes.root.name);
    dialog.accept();
    // Accepting writes the root back, and the root is stored as 0.
    QCOMPARE(document.settings.value(SettingsScope::File, "XImportDialog.3.comboEnv").toInt(), 0);
}

// Rows cover what the number fields do with bad input. The import threshold falls back to 0, and
// the envelope score and cutoff fall back to 1, for empty, negative, non-numeric or too-large
// text. The check number field keeps whatever is typed.
void TestXImportDialog::validatorsRewriteNumbers_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored");
    QTest::newRow("cutoff not a number") << "editEnvCutoff"
                                         << "abc"
                                         << "1";
    QTest::newRow("threshold beyond 32 bits") << "editThreshold"
                                              << "9999999999"
                                              << "0";
    QTest::newRow("threshold emptied") << "editThreshold"
                                       << ""
                                       << "0";
    QTest::newRow("threshold negative") << "editThreshold"
                                        << "-3"
                                        << "0";
    QTest::newRow("score emptied") << "editEnvThreshold"
                                   << ""
                                   << "1";
    QTest::newRow("score kept") << "editEnvThreshold"
                                << "75"
                                << "75";
    QTest::newRow("cutoff negative") << "editEnvCutoff"
                                     << "-5"
                                     << "1";
    QTest::newRow("check number keeps any text") << "editMaxCheckNo"
                                                 << "none"
                                                 << "none";
}

void TestXImportDialog::validatorsRewriteNumbers()
{
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    XImportDialog dialog(window.get());
    // Choosing A enables the widgets so that they accept key input, and it also fixes the settings
    // key prefix at id 3.
    dialog.comboAct->setCurrentText("A");
    auto* edit = dialog.findChild<QLineEdit*>(field);
    QVERIFY(edit);
    // Selecting all and deleting first makes the typed text replace the loaded value instead of
    // adding to it.
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, typed);
    // The rewrite is expected when editing finishes, and the test raises that signal itself rather
    // than moving focus.
    emit edit->editingFinished();
    QCOMPARE(edit->text(), stored);
    // Accepting stores the rewritten text, not what was typed.
    dialog.accept();
    QCOMPARE(window->document.settings.value(SettingsScope::File, "XImportDialog.3." + field).toString(),
             stored);
}

void TestXImportDialog::checkNumberFieldFollowsItsBox()
{
    // Storing false for B before the dialog opens checks that the enabled state of the check
    // number field is set when options are loaded, not only on toggles.
    window->document.settings.setValue(SettingsScope::File, "XImportDialog.7.checkboxUniqueChecks", false);
    XImportDialog dialog(window.get());
    dialog.comboAct->setCurrentText("B");
    QVERIFY(!dialog.checkboxUniqueChecks->isChecked());
    QVERIFY(!dialog.editMaxCheckNo->isEnabled());
    dialog.checkboxUniqueChecks->setChecked(true);
    QVERIFY(dialog.editMaxCheckNo->isEnabled());
    dialog.checkboxUniqueChecks->setChecked(false);
    QVERIFY(!dialog.editMaxCheckNo->isEnabled());
}

void TestXImportDialog::helpOpensTheImportTopic()
{
    XImportDialog dialog(window.get());
    dialog.buttonBox->button(QDialogButtonBox::Help)->click();
    // The Help button hands exactly one topic to the shell, which records it instead of showing
    // help.
    QCOMPARE(window->helpTopics, QStringList{"Import_Transactions"});
}

// The moc include is needed because the Q_OBJECT test class is declared in this source file.
QTEST_MAIN(TestXImportDialog)
#include "tst_ximportdialog.moc"

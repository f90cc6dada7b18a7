/*
 * Tests importFile through the modal dialogs it raises, with whenModal handlers registered before
 * each call to answer the next message box, options dialog or file dialog. Each test starts from a
 * fresh TestShell whose XImport.Dir application setting is cleared, so it can check whether a run
 * stored the chosen folder. The cases cover a document with no accounts, choosing the file kind by
 * name, and a cancelled file choice.
 */
#include "import/importfile.h"
#include "import/ximportdialog.h"

#include <QAbstractButton>
#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <QtTest>

#include "tests/support/budgetfixture.h"
#include "tests/support/testshell.h"
#include "tests/support/whenmodal.h"

namespace {

using testsupport::BudgetFixture;
using testsupport::TestShell;
using testsupport::whenModal;

// The expected texts are compared in full, so a change in the import wording must be matched here.
const QString noAccountsText = QStringLiteral(
    "You cannot import transactions into a Velmora data file with no Accounts. Open a file that "
    "contains Accounts, or add at least one Account to this file and import the file again.");
const QString badKindText = QStringLiteral("Bad file type. You can only import CSV, QIF, OFX or QFX files.");

// A message box as the user saw it, answered with OK.
struct Seen
{
    QString title;
    QString text;
    bool shown = false;
};

// The handler must be registered before the call that shows the box, because the modal box would
// otherwise wait for input; it records what was shown and then clicks OK.
void answerNextBox(Seen& seen)
{
    whenModal<QMessageBox>([&seen](QMessageBox* box) {
        seen = {box->windowTitle(), box->text(), true};
        box->button(QMessageBox::Ok)->click();
    });
}

} // namespace

class TestImportFile : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        window = std::make_unique<TestShell>();
        // Clearing the stored folder lets each test tell whether the import wrote it.
        window->document.settings.setValue(SettingsScope::Application, "XImport.Dir", QString());
    }
    void cleanup() { window.reset(); }

    void refusedWithoutAccounts();
    void kindDecidesByName_data();
    void kindDecidesByName();
    void cancelledChoiceChangesNothing();

private:
    // One account is enough to get past the no-accounts guard; the returned id is not used by
    // these tests.
    qint32 addAccount() { return BudgetFixture::addAccount(window->document, QStringLiteral("Checking")); }

    std::unique_ptr<TestShell> window;
};

void TestImportFile::refusedWithoutAccounts()
{
    // Only the root group: the guard speaks before any file dialog is shown.
    Seen seen;
    answerNextBox(seen);
    importFile(QString());
    QVERIFY(seen.shown);
    QCOMPARE(seen.title, QStringLiteral("Problem Importing File"));
    QCOMPARE(seen.text, noAccountsText);
}

void TestImportFile::kindDecidesByName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("importable");
    // Case does not matter and only the last suffix counts, so "bank.2024.csv" is accepted while
    // "march.csv.txt" is refused.
    QTest::newRow("upper-case qfx") << "STATEMENT.QFX" << true;
    QTest::newRow("dots before csv") << "bank.2024.csv" << true;
    QTest::newRow("qif") << "june.qif" << true;
    QTest::newRow("ofx") << "june.ofx" << true;
    QTest::newRow("csv then txt") << "march.csv.txt" << false;
    QTest::newRow("no suffix") << "statement" << false;
}

void TestImportFile::kindDecidesByName()
{
    QFETCH(QString, name);
    QFETCH(bool, importable);
    addAccount();
    // The name alone decides: the file need not exist.
    const QString path = QDir(QDir::tempPath()).filePath(QStringLiteral("in/") + name);

    // An importable kind is asked for its options first; the missing file then gives nothing.
    if (importable)
        whenModal<XImportDialog>([](XImportDialog* options) {
            // Picks the second entry and accepts, so the import goes on to try to read the file.
            options->comboAct->setCurrentIndex(1);
            options->accept();
        });
    Seen seen;
    answerNextBox(seen);
    importFile(path);

    QVERIFY(seen.shown);
    const QString storedDir =
        window->document.settings.value(SettingsScope::Application, "XImport.Dir", QString()).toString();
    if (importable) {
        QCOMPARE(seen.title, QStringLiteral("Importing File"));
        // The path is shown in native form, so it is compared after the same conversion.
        QVERIFY2(seen.text.contains(QDir::toNativeSeparators(path)), qPrintable(seen.text));
        // The parent folder "in" is stored even though neither it nor the file exists.
        QCOMPARE(storedDir, QDir(QDir::tempPath()).filePath(QStringLiteral("in")));
    } else {
        QCOMPARE(seen.title, QStringLiteral("Problem Importing File"));
        QCOMPARE(seen.text, badKindText);
        QCOMPARE(storedDir, QString());
    }
}

void TestImportFile::cancelledChoiceChangesNothing()
{
    addAccount();
    // Clearing the flag first means any change made by the cancelled import would show at the end.
    window->document.setModified(false);
    bool asked = false;
    whenModal<QFileDialog>([&asked](QFileDialog* dialog) {
        asked = true;
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Import Data"));
        dialog->reject();
    });
    // With an empty path, importFile asks for a file, which the handler above rejects.
    importFile(QString());
    QVERIFY(asked);
    QCOMPARE(window->document.settings.value(SettingsScope::Application, "XImport.Dir", QString()).toString(),
             QString());
    QVERIFY(!window->document.modified);
}

QTEST_MAIN(TestImportFile)
#include "tst_importfile.moc"

/*
 * Drives the account balance report dialog over a test shell holding four accounts and four
 * records. It checks what the dialog copies to the clipboard, exports as CSV, prints to PDF and
 * stores in settings. Before each test, init fixes today and the locale, resets the dialog's
 * stored choices, and rebuilds the shell, the accounts and the account model; cleanup undoes all
 * of it, so no test sees another's state. The helpers book records and select the dialog's rows by
 * account id through the same model the dialog is given. The first tests call ReportFrame's page,
 * cell and stored-id helpers directly; the rest drive the dialog through its widgets and slots.
 */
#include "foundation/ovdate.h"
#include "foundation/ovdatefield.h"
#include "model/xtemplate.h"
#include "panes/accountlistmodel.h"
#include "reports/accountbalancedialog.h"
#include "shell/filedialogfolder.h"
#include "shell/reportframe.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDataStream>
#include <QFileDialog>
#include <QMessageBox>
#include <QPrintDialog>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

#include "tests/support/answerdialogs.h"
#include "tests/support/budgetfixture.h"
#include "tests/support/pdfpages.h"
#include "tests/support/testfiles.h"
#include "tests/support/testshell.h"
#include "tests/support/whenmodal.h"

namespace {

using testsupport::answerFileDialog;
using testsupport::BudgetFixture;
using testsupport::contentsOf;
using testsupport::whenModal;

} // namespace

class TestAccountBalanceDialog : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void frameAnswers_data();
    void frameAnswers();
    void storedIdsRefuseDamage_data();
    void storedIdsRefuseDamage();

    void copyAndExportByColumns_data();
    void copyAndExportByColumns();
    void asOfDateAndReconciled();
    void rowsInTreeOrder();
    void dateChoices_data();
    void dateChoices();
    void typingSwitchesToCustom();
    void customDateReadInDayFirstLocale();
    void selectionPerDataFile();
    void exportStoresDirectoryKeys();
    void unwritableExportIsReported();
    void printsToPdf();

private:
    void book(qint32 account, qint64 amount, const QDate& date, qint32 cleared = 1);
    void select(AccountBalanceDialog& dialog, const QList<qint32>& ids);

    std::unique_ptr<testsupport::TestShell> shell;
    std::unique_ptr<AccountListModel> model;
    // One temporary folder serves the whole test object. Each CSV gets its own name inside it, and
    // the folder goes away with the object.
    QTemporaryDir dir;
    // Ids of the fixture accounts, assigned in init; -1 until then.
    qint32 cash = -1;
    qint32 savings = -1;
    qint32 group = -1;
    qint32 card = -1;
};

void TestAccountBalanceDialog::init()
{
    // US formats are fixed so that the expected strings can read 1,249.50 for amounts and 3/15/24
    // for short dates.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // Today is fixed at 15 March 2024. Visa's record of 20 March therefore lies after today, and
    // the page footer shows 3/15/24.
    setOvToday(QDate(2024, 3, 15));
    shell = std::make_unique<testsupport::TestShell>();
    VelmoraData& doc = shell->document;
    // The export folder and file name, the per-file selection and both column boxes are reset, so
    // every test starts from the same stored choices with both columns ticked.
    doc.settings.setValue(SettingsScope::Application, QStringLiteral("Default.ExportDir"), QString());
    doc.settings.setValue(SettingsScope::Application, QStringLiteral("AccountBalanceDialog.ExportFileName"),
                          QVariant());
    doc.settings.setValue(SettingsScope::ApplicationPerFile, QStringLiteral("AccountBalanceDialog.selected"),
                          QVariant());
    doc.settings.setValue(SettingsScope::Application, QStringLiteral("AccountBalanceDialog.cbBalance"), true);
    doc.settings.setValue(SettingsScope::Application, QStringLiteral("AccountBalanceDialog.cbReconciled"),
                          true);

    // Accounts: Cash, "Big" Savings, and the group Cards holding Visa.
    cash = BudgetFixture::addAccount(shell->document, QStringLiteral("Cash"), Cash);
    savings = BudgetFixture::addAccount(shell->document, QStringLiteral("\"Big\" Savings"), Savings);
    group = BudgetFixture::addAccount(shell->document, QStringLiteral("Cards"), Group);
    card = BudgetFixture::addAccount(shell->document, QStringLiteral("Visa"), CreditCard, group);
    // Amounts are in hundredths: Cash's balance is 1,500.00 - 250.50 = 1,249.50. The payment has
    // cleared state 1 and is left out of the reconciled column, so Cash's reconciled figure stays
    // 1,500.00.
    book(cash, 150000, QDate(2024, 3, 1), 3);
    book(cash, -25050, QDate(2024, 3, 10), 1);
    // Savings has cleared state 2, which still counts as reconciled, so both of its figures are
    // -1,234.50.
    book(savings, -123450, QDate(2024, 3, 5), 2);
    book(card, -4000, QDate(2024, 3, 20), 3);
    model = std::make_unique<AccountListModel>();
}

void TestAccountBalanceDialog::cleanup()
{
    // The model and shell are torn down in reverse order of init. Then today and the default
    // locale are put back for whatever runs next.
    model.reset();
    shell.reset();
    setOvToday(QDate());
    QLocale::setDefault(QLocale::c());
}

// Adds a record of type 2 to an account, with no envelope, a fixed payee and the given cleared
// state.
void TestAccountBalanceDialog::book(qint32 account, qint64 amount, const QDate& date, qint32 cleared)
{
    XTemplate t;
    t.type = 2;
    t.account = account;
    t.envelope = 0;
    t.date = date;
    t.actCleared = cleared;
    t.amount = amount;
    t.pyto = QStringLiteral("payee");
    shell->document.manager.createItem(t);
}

void TestAccountBalanceDialog::select(AccountBalanceDialog& dialog, const QList<qint32>& ids)
{
    // Every group is expanded and the old selection cleared, so afterwards the view holds exactly
    // the given ids, including Visa under Cards.
    dialog.accountView->expandAll();
    dialog.accountView->clearSelection();
    // Walks the tree depth first, selecting the whole row of each index whose internal id is in
    // ids. An id of 0 selects the top row, which the report names Accounts.
    std::function<void(const QModelIndex&)> walk = [&](const QModelIndex& index) {
        if (ids.contains(qint32(index.internalId())))
            dialog.accountView->selectionModel()->select(index, QItemSelectionModel::Select
                                                                    | QItemSelectionModel::Rows);
        for (int row = 0; row < model->rowCount(index); ++row)
            walk(model->index(row, 0, index));
    };
    // The walk starts at the model's top row, so only that row and its descendants are visited.
    // The indexes come from the test's model, which is the one the dialog was built with.
    walk(model->index(0, 0));
}

// Each row gives a data row count, the pages it takes at 64 rows a page, and the first data row of
// the last page. With no rows there is still one page, and -1 means no data row is shown there.
void TestAccountBalanceDialog::frameAnswers_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("pages");
    QTest::addColumn<int>("lastPageFirstRow");
    QTest::newRow("none") << 0 << 1 << -1;
    QTest::newRow("one full page") << 64 << 1 << 0;
    QTest::newRow("one over") << 65 << 2 << 64;
    QTest::newRow("two full pages") << 128 << 2 << 64;
    QTest::newRow("one over two pages") << 129 << 3 << 128;
}

void TestAccountBalanceDialog::frameAnswers()
{
    QFETCH(int, rows);
    QFETCH(int, pages);
    QFETCH(int, lastPageFirstRow);
    // 64 rows fill one page exactly, while 65 rows spill one row onto a second page: 65 / 64
    // rounded up is 2.
    QCOMPARE(ReportFrame::pageCount(rows, 64), pages);

    OvFormWeaver::RectInfo cell;
    // Table row 1 is the header and row 2 the first data row. On page 2 of 65 rows, row 2 maps to
    // data row 64; with no rows it maps to -1.
    cell.page = pages;
    cell.row = 2;
    QCOMPARE(ReportFrame::dataRowOf(cell, 64, rows), lastPageFirstRow);
    cell.row = 1;
    QCOMPARE(ReportFrame::dataRowOf(cell, 64, rows), -1);
    // The last table row of the last page shows a row only when the rows reach that far.
    cell.row = 65;
    // Table row 65 is the 64th data row of its page. For 65 rows over 2 pages, lastShown is 127,
    // past the last row 64, so the result is -1. For 64 rows, lastShown is 63 and that row is
    // shown.
    const int lastShown = (pages - 1) * 64 + 63;
    QCOMPARE(ReportFrame::dataRowOf(cell, 64, rows), lastShown < rows ? lastShown : -1);

    OvFormWeaver::RectInfo footer;
    footer.page = pages;
    footer.rectIndex = 3;
    // Rect 3 is the footer: the page number and the fixed today in short US form, right aligned.
    ReportFrame::answerRect(footer, QStringLiteral("T"), 65, {250});
    QCOMPARE(footer.type, int(OvFormWeaver::TypeText));
    QCOMPARE(footer.flags, int(OvFormWeaver::AlignRight));
    QCOMPARE(footer.text, QStringLiteral("Page %1, 3/15/24").arg(pages));
    QCOMPARE(footer.fontFamily, QStringLiteral("Helvetica"));

    OvFormWeaver::RectInfo table;
    table.rectIndex = 2;
    // Rect 2 is the table. Its row count and column widths are passed through from the arguments
    // as given, and it has no fill colour.
    ReportFrame::answerRect(table, QStringLiteral("T"), 65, {200, 25, 25});
    QCOMPARE(table.type, int(OvFormWeaver::TypeTable));
    QCOMPARE(table.flags, 0x6000);
    QCOMPARE(table.rows, 65);
    QCOMPARE(table.columnWidths, QList<int>({200, 25, 25}));
    QVERIFY(!table.fillColor.isValid());

    OvFormWeaver::RectInfo other;
    other.rectIndex = 4;
    // Any other rect gets no type but still carries the report's font.
    ReportFrame::answerRect(other, QStringLiteral("T"), 65, {250});
    QCOMPARE(other.type, int(OvFormWeaver::TypeNone));
    QCOMPARE(other.fontFamily, QStringLiteral("Helvetica"));
}

// Each row pairs stored bytes with the ids they should read back as. Every damaged input must give
// an empty set, never part of a list.
void TestAccountBalanceDialog::storedIdsRefuseDamage_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QList<qint32>>("ids");
    // Ids come back as a set, so 3, 1, 7 read back in ascending order.
    QTest::newRow("good") << ReportFrame::writeStoredIds({3, 1, 7}) << QList<qint32>({1, 3, 7});
    QTest::newRow("empty list") << ReportFrame::writeStoredIds({}) << QList<qint32>();
    QByteArray huge;
    // The count comes first as a qint32. Here it claims far more ids than the eight bytes that
    // follow can hold, and the reader must refuse before trusting it.
    QDataStream(&huge, QIODevice::WriteOnly) << qint32(0x7fffffff) << qint32(1);
    QTest::newRow("count the bytes cannot hold") << huge << QList<qint32>();
    QByteArray negative;
    QDataStream(&negative, QIODevice::WriteOnly) << qint32(-5);
    QTest::newRow("negative count") << negative << QList<qint32>();
    // The list written for two ids is cut to its first nine bytes, so it ends partway.
    QTest::newRow("cut short") << ReportFrame::writeStoredIds({1, 2}).left(9) << QList<qint32>();
    // Two bytes are not even a whole qint32 count.
    QTest::newRow("no count") << QByteArray("\x00\x01", 2) << QList<qint32>();
}

void TestAccountBalanceDialog::storedIdsRefuseDamage()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QList<qint32>, ids);
    // readStoredIds gives a std::set, which is turned into a list only to compare it with the
    // expected ids.
    const std::set<qint32> read = ReportFrame::readStoredIds(bytes);
    QCOMPARE(QList<qint32>(read.begin(), read.end()), ids);
}

// Each row sets the two column boxes and gives the clipboard text, the CSV bytes and the table's
// column widths that should follow.
void TestAccountBalanceDialog::copyAndExportByColumns_data()
{
    QTest::addColumn<bool>("balance");
    QTest::addColumn<bool>("reconciled");
    QTest::addColumn<QString>("clipboard");
    QTest::addColumn<QByteArray>("csv");
    QTest::addColumn<QList<int>>("widths");
    // The clipboard is tab separated and keeps names as they are. The CSV quotes every field and
    // turns a name's double quotes into single quotes. Savings is selected before Cash, yet Cash
    // comes first because rows follow the tree.
    QTest::newRow("both")
        << true << true
        << "Account\tBalance\tReconciled\nCash\t1,249.50\t1,500.00\n\"Big\" Savings\t-1,234.50\t-1,234.50\n"
        << QByteArray("\"Account\",\"Balance\",\"Reconciled\"\n\"Cash\",\"1,249.50\",\"1,500.00\"\n"
                      "\"'Big' Savings\",\"-1,234.50\",\"-1,234.50\"\n")
        << QList<int>({200, 25, 25});
    // A dropped column gives its 25 to the account column, so in every row the widths add up to
    // 250.
    QTest::newRow("balance only") << true << false
                                  << "Account\tBalance\nCash\t1,249.50\n\"Big\" Savings\t-1,234.50\n"
                                  << QByteArray("\"Account\",\"Balance\"\n\"Cash\",\"1,249.50\"\n"
                                                "\"'Big' Savings\",\"-1,234.50\"\n")
                                  << QList<int>({225, 25});
    QTest::newRow("names only") << false << false << "Account\nCash\n\"Big\" Savings\n"
                                << QByteArray("\"Account\"\n\"Cash\"\n\"'Big' Savings\"\n")
                                << QList<int>({250});
}

void TestAccountBalanceDialog::copyAndExportByColumns()
{
    QFETCH(bool, balance);
    QFETCH(bool, reconciled);
    QFETCH(QString, clipboard);
    QFETCH(QByteArray, csv);
    QFETCH(QList<int>, widths);

    AccountBalanceDialog dialog(model.get(), shell.get());
    // The accounts are selected in reverse of their tree order, to show that the rows follow the
    // tree.
    select(dialog, {savings, cash});
    dialog.cbBalance->setChecked(balance);
    dialog.cbReconciled->setChecked(reconciled);

    dialog.onCopy();
    QCOMPARE(QApplication::clipboard()->text(), clipboard);

    OvFormWeaver::RectInfo table;
    table.rectIndex = 2;
    // Rect 2 is the printed table; only its column widths are checked here.
    dialog.getRectInfo(table);
    QCOMPARE(table.columnWidths, widths);

    // The file is named after the data row, so rows don't overwrite each other in the shared
    // folder.
    const QString path = dir.filePath(QString::fromLatin1(QTest::currentDataTag()) + QStringLiteral(".csv"));
    // The answer to the file dialog is armed before onExport opens it.
    answerFileDialog(path);
    dialog.onExport();
    QCOMPARE(contentsOf(path), csv);
}

void TestAccountBalanceDialog::asOfDateAndReconciled()
{
    AccountBalanceDialog dialog(model.get(), shell.get());
    select(dialog, {cash, savings, card});
    // Index 11 is the custom date. The text is set directly and onCopy reads it, with no
    // editingFinished needed.
    dialog.cmbDates->setCurrentIndex(11);
    dialog.editDate->setText(QStringLiteral("03/10/2024"));
    dialog.onCopy();
    // Cash's payment on the as-of date counts; Visa's, ten days later, does not; the
    // pending Savings record counts as reconciled.
    QCOMPARE(
        QApplication::clipboard()->text(),
        QStringLiteral(
            "Account\tBalance\tReconciled\nCash\t1,249.50\t1,500.00\n\"Big\" Savings\t-1,234.50\t-1,234.50\n"
            "Visa\t0.00\t0.00\n"));
    // A day earlier drops the 250.50 payment of 10 March, so Cash's balance falls back to its
    // reconciled 1,500.00.
    dialog.editDate->setText(QStringLiteral("03/09/2024"));
    dialog.onCopy();
    QVERIFY(QApplication::clipboard()->text().contains(QStringLiteral("Cash\t1,500.00\t1,500.00\n")));

    // Rect 1 is the title, which ends with the as-of date in short US form.
    OvFormWeaver::RectInfo title;
    title.rectIndex = 1;
    dialog.getRectInfo(title);
    QCOMPARE(title.text, QStringLiteral("Account Balance - 3/9/24"));
    QCOMPARE(title.flags, 0x44);
}

void TestAccountBalanceDialog::rowsInTreeOrder()
{
    AccountBalanceDialog dialog(model.get(), shell.get());
    select(dialog, {card, group, 0});
    // The reconciled column is dropped, leaving two columns. The dialog starts on the everything
    // choice, so Visa's record after today counts: the root's 1,500.00 - 250.50 - 1,234.50 - 40.00
    // = -25.00.
    dialog.cbReconciled->setChecked(false);
    dialog.onCopy();
    // The root sums everything; the group comes before its child and covers it.
    QCOMPARE(QApplication::clipboard()->text(),
             QStringLiteral("Account\tBalance\nAccounts\t-25.00\nCards\t-40.00\nVisa\t-40.00\n"));

    // Table row 3 is the second data row, Cards, and column 2 holds its balance.
    OvFormWeaver::RectInfo cell;
    cell.page = 1;
    cell.row = 3;
    cell.column = 2;
    dialog.getTableRectInfo(cell);
    QCOMPARE(cell.text, QStringLiteral("-40.00"));
    QCOMPARE(cell.flags, int(OvFormWeaver::AlignRight));
    // Row 1 of the table is the header: the column name on a light gray fill.
    cell = OvFormWeaver::RectInfo();
    cell.page = 1;
    cell.row = 1;
    cell.column = 1;
    dialog.getTableRectInfo(cell);
    QCOMPARE(cell.text, QStringLiteral("Account"));
    QCOMPARE(cell.flags, 0x204);
    QCOMPARE(cell.fillColor, QColor(Qt::lightGray));
    cell = OvFormWeaver::RectInfo();
    cell.page = 1;
    // There are only three data rows, table rows 2 to 4, so row 5 holds nothing.
    cell.row = 5;
    cell.column = 1;
    dialog.getTableRectInfo(cell);
    QCOMPARE(cell.type, int(OvFormWeaver::TypeNone));
}

// Each row sets today, picks a date choice by index and gives the as-of date it should fill in.
// Index 0 is everything, with no date. Indexes 1 to 3 give the end of this month, quarter and
// year, and 4 to 6 the end of last month, quarter and year. Indexes 7 to 10 give the end of the
// quarter two to five quarters back, and 11 is custom, which starts at today.
void TestAccountBalanceDialog::dateChoices_data()
{
    QTest::addColumn<QDate>("today");
    QTest::addColumn<int>("choice");
    QTest::addColumn<QDate>("asOf");
    QTest::newRow("last quarter on 15 Feb") << QDate(2024, 2, 15) << 5 << QDate(2023, 12, 31);
    QTest::newRow("this quarter on 15 Nov") << QDate(2024, 11, 15) << 2 << QDate(2024, 12, 31);
    // 1 April 2024 lies in the second quarter. Five quarters back is the first quarter of 2023,
    // which ends on 31 March.
    QTest::newRow("5 quarters ago on 1 Apr") << QDate(2024, 4, 1) << 10 << QDate(2023, 3, 31);
    QTest::newRow("this month on 31 Jan") << QDate(2024, 1, 31) << 1 << QDate(2024, 1, 31);
    // 2024 is a leap year, so the end of February is the 29th.
    QTest::newRow("this month in a leap February") << QDate(2024, 2, 10) << 1 << QDate(2024, 2, 29);
    QTest::newRow("this year") << QDate(2024, 2, 10) << 3 << QDate(2024, 12, 31);
    QTest::newRow("last month") << QDate(2024, 3, 31) << 4 << QDate(2024, 2, 29);
    QTest::newRow("last year") << QDate(2024, 3, 31) << 6 << QDate(2023, 12, 31);
    // On 2 May 2024, two quarters back is the last quarter of 2023.
    QTest::newRow("2 quarters ago") << QDate(2024, 5, 2) << 7 << QDate(2023, 12, 31);
    QTest::newRow("3 quarters ago") << QDate(2024, 5, 2) << 8 << QDate(2023, 9, 30);
    QTest::newRow("4 quarters ago") << QDate(2024, 5, 2) << 9 << QDate(2023, 6, 30);
    QTest::newRow("everything") << QDate(2024, 5, 2) << 0 << QDate();
    QTest::newRow("custom gives today") << QDate(2024, 5, 2) << 11 << QDate(2024, 5, 2);
}

void TestAccountBalanceDialog::dateChoices()
{
    QFETCH(QDate, today);
    QFETCH(int, choice);
    QFETCH(QDate, asOf);
    setOvToday(today);
    AccountBalanceDialog dialog(model.get(), shell.get());
    // Before any choice the date field is empty and disabled. Choice 0 keeps it disabled with no
    // date, and any other choice enables it.
    QVERIFY(!dialog.editDate->isEnabled());
    QVERIFY(dialog.editDate->text().isEmpty());
    dialog.cmbDates->setCurrentIndex(choice);
    QCOMPARE(readDateField(dialog.editDate->text()), asOf);
    QCOMPARE(dialog.editDate->isEnabled(), choice != 0);
}

void TestAccountBalanceDialog::typingSwitchesToCustom()
{
    AccountBalanceDialog dialog(model.get(), shell.get());
    // Index 3 is the end of this year. Typing a date and finishing the edit must move the combo to
    // custom, index 11, and keep the typed date.
    dialog.cmbDates->setCurrentIndex(3);
    // In the US locale this is read month first: 2 January.
    dialog.editDate->setText(QStringLiteral("1/2/2024"));
    emit dialog.editDate->editingFinished();
    QCOMPARE(dialog.cmbDates->currentIndex(), 11);
    QCOMPARE(readDateField(dialog.editDate->text()), QDate(2024, 1, 2));
}

void TestAccountBalanceDialog::customDateReadInDayFirstLocale()
{
    // The locale is set after init, so this dialog is built under the day-first locale; cleanup
    // restores the default.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
    AccountBalanceDialog dialog(model.get(), shell.get());
    select(dialog, {cash});
    dialog.cbReconciled->setChecked(false);
    dialog.cmbDates->setCurrentIndex(11);
    // 9 March: the payment of 10 March is left out.
    dialog.editDate->setText(QStringLiteral("09/03/2024"));
    dialog.onCopy();
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("Account\tBalance\nCash\t1,500.00\n"));
}

void TestAccountBalanceDialog::selectionPerDataFile()
{
    {
        AccountBalanceDialog dialog(model.get(), shell.get());
        // Visa is selected before Cash. On accept, the selection is stored per data file and the
        // Balance box for the application.
        select(dialog, {card, cash});
        dialog.cbBalance->setChecked(false);
        dialog.accept();
    }
    VelmoraSettings& settings = shell->document.settings;
    const QByteArray stored =
        settings.value(SettingsScope::ApplicationPerFile, QStringLiteral("AccountBalanceDialog.selected"))
            .toByteArray();
    // The stored bytes match writing the ids as cash, card, whichever order they were selected in.
    QCOMPARE(stored, ReportFrame::writeStoredIds({cash, card}));
    QCOMPARE(
        settings.value(SettingsScope::Application, QStringLiteral("AccountBalanceDialog.cbBalance")).toBool(),
        false);
    {
        // Reopened: the selection, inside a collapsed group too, and the boxes come back.
        AccountBalanceDialog dialog(model.get(), shell.get());
        std::set<qint32> ids;
        // selectedIndexes may list several cells of one row; the set keeps each id once.
        for (const QModelIndex& index : dialog.accountView->selectionModel()->selectedIndexes())
            ids.insert(qint32(index.internalId()));
        QCOMPARE(ids, std::set<qint32>({cash, card}));
        QVERIFY(!dialog.cbBalance->isChecked());
        // Escape stores nothing.
        dialog.accountView->clearSelection();
        dialog.reject();
    }
    // The stored bytes are unchanged after reject, even though the selection was cleared first.
    QCOMPARE(
        settings.value(SettingsScope::ApplicationPerFile, QStringLiteral("AccountBalanceDialog.selected"))
            .toByteArray(),
        stored);
    // A damaged value selects nothing.
    QByteArray damaged;
    // A count of 2^28 is followed by a single id. The whole value is refused, so Cash is not
    // selected either.
    QDataStream(&damaged, QIODevice::WriteOnly) << qint32(1 << 28) << qint32(cash);
    settings.setValue(SettingsScope::ApplicationPerFile, QStringLiteral("AccountBalanceDialog.selected"),
                      damaged);
    AccountBalanceDialog dialog(model.get(), shell.get());
    QVERIFY(dialog.accountView->selectionModel()->selectedIndexes().isEmpty());
}

void TestAccountBalanceDialog::exportStoresDirectoryKeys()
{
    VelmoraSettings& settings = shell->document.settings;
    AccountBalanceDialog dialog(model.get(), shell.get());
    QString startedAt;
    // Records the folder and file name the dialog opens with, then cancels it.
    whenModal<QFileDialog>([&startedAt](QFileDialog* fileDialog) {
        auto* name = fileDialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        startedAt =
            fileDialog->directory().absolutePath() + QLatin1Char('|') + (name ? name->text() : QString());
        fileDialog->reject();
    });
    dialog.onExport();
    // Nothing stored: where file dialogs start without a folder of their own, not "/".
    QCOMPARE(startedAt, QDir(fileDialogFolder()).absolutePath() + QStringLiteral("|accounts.csv"));
    // A cancelled export stores no folder.
    QVERIFY(
        settings.value(SettingsScope::Application, QStringLiteral("Default.ExportDir")).toString().isEmpty());

    QDir(dir.path()).mkdir(QStringLiteral("sub"));
    const QString path = dir.filePath(QStringLiteral("sub/report.csv"));
    answerFileDialog(path);
    dialog.onExport();
    const QString directory = QFileInfo(path).absolutePath();
    // After a saved export, both keys hold the folder of the file, not the file's name.
    QCOMPARE(settings.value(SettingsScope::Application, QStringLiteral("Default.ExportDir")).toString(),
             directory);
    QCOMPARE(settings.value(SettingsScope::Application, QStringLiteral("AccountBalanceDialog.ExportFileName"))
                 .toString(),
             directory);
}

void TestAccountBalanceDialog::unwritableExportIsReported()
{
    VelmoraSettings& settings = shell->document.settings;
    AccountBalanceDialog dialog(model.get(), shell.get());
    // Neither folder in this path exists, so the file cannot be written.
    const QString path = dir.filePath(QStringLiteral("missing/folder/out.csv"));
    answerFileDialog(path);
    QString title;
    QString text;
    // The box comes after the file dialog has closed.
    QTimer::singleShot(0, [&]() {
        // Records the box's title and text, then closes it so that onExport can return.
        whenModal<QMessageBox>([&](QMessageBox* box) {
            title = box->windowTitle();
            text = box->text();
            box->accept();
        });
    });
    dialog.onExport();
    QCOMPARE(title, QStringLiteral("Export to File"));
    QVERIFY2(text.contains(QStringLiteral("out.csv")), qPrintable(text));
    // The failed export creates no file and stores no folder.
    QVERIFY(!QFile::exists(path));
    QVERIFY(
        settings.value(SettingsScope::Application, QStringLiteral("Default.ExportDir")).toString().isEmpty());
}

void TestAccountBalanceDialog::printsToPdf()
{
    // 70 rows: two pages of 64.
    for (int i = 0; i < 66; ++i)
        BudgetFixture::addAccount(shell->document, QStringLiteral("Extra %1").arg(i));
    AccountBalanceDialog dialog(model.get(), shell.get());
    // Every account, the extras included, is selected before printing.
    dialog.onSelectAll();
    const QString pdf = dir.filePath(QStringLiteral("report.pdf"));
    bool handled = false;
    // Chooses the last entry in the printer list and gives the output path, when those widgets are
    // found. handled shows that the print dialog did open.
    whenModal<QPrintDialog>([&](QPrintDialog* printDialog) {
        handled = true;
        if (auto* printers = printDialog->findChild<QComboBox*>(QStringLiteral("printers")))
            printers->setCurrentIndex(printers->count() - 1);
        if (auto* file = printDialog->findChild<QLineEdit*>(QStringLiteral("filename")))
            file->setText(pdf);
        printDialog->accept();
    });
    dialog.onPrint();
    QVERIFY(handled);
    // Counts the pages of the written file.
    QCOMPARE(testsupport::pdfPageCount(pdf), 2);
}

QTEST_MAIN(TestAccountBalanceDialog)
#include "tst_accountbalancedialog.moc"

/*
 * Drives the envelope summary dialog through a test shell, with a fixed US-English locale and a
 * fixed today of 15 March 2024, and checks where entries land on each paper size, the printed
 * title, footers and table shape, the empty case, copying and CSV export, remembered settings and
 * PDF page counts. init builds a fresh document holding the parent envelope Food "A", its child
 * Snacks and one record for each, and clears the stored selection and paper size so every test
 * starts alike. cleanup tears down in the reverse order and restores the date and locale. Tests
 * that need many rows call addMany before building the dialog, and every layout check calls
 * preparePrint before reading rect or cell information.
 */
#include "foundation/ovdate.h"
#include "model/xtemplate.h"
#include "panes/envelopelistmodel.h"
#include "reports/envelopeactivitydialog.h"
#include "reports/envelopesummarydialog.h"
#include "shell/reportframe.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFileDialog>
#include <QPrintDialog>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

#include "tests/support/answerdialogs.h"
#include "tests/support/budgetfixture.h"
#include "tests/support/pdfpages.h"
#include "tests/support/testshell.h"
#include "tests/support/whenmodal.h"

using testsupport::BudgetFixture;

// Each test builds its own dialog over the shared shell and model, so no dialog state outlives a
// test function.
class TestEnvelopeSummaryDialog : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void placement_data();
    void placement();
    void headersAndTitle();
    void nothingSelected();
    void copyAndExport();
    void settingsKept();
    void printsInEachOrientation_data();
    void printsInEachOrientation();

private:
    // Adds envelopes named by their position in tree order; see the definition for the numbering.
    void addMany(int count);
    // Reads one cell of a table rect after preparePrint, turning an absent cell into a marker.
    QString cellText(EnvelopeSummaryDialog& dialog, int page, int rect, int row, int column);

    // Built in init before the model and reset in cleanup after it.
    std::unique_ptr<testsupport::TestShell> shell;
    std::unique_ptr<EnvelopeListModel> model;
    // Envelope ids returned by the fixture, -1 until init assigns them.
    qint32 food = -1;
    qint32 snacks = -1;
};

void TestEnvelopeSummaryDialog::init()
{
    // The US locale fixes the number format ("1,654.50") and the short date in the footer
    // ("3/15/24") that the comparisons below expect.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // A fixed day makes the footer date the same on every run.
    setOvToday(QDate(2024, 3, 15));
    shell = std::make_unique<testsupport::TestShell>();
    VelmoraSettings& settings = shell->document.settings;
    // Empties the stored selection and resets the paper size to the first combo entry, so each
    // dialog opens with nothing selected and the standard layout, whatever an earlier run stored.
    settings.setValue(SettingsScope::ApplicationPerFile, QStringLiteral("EnvelopeSummaryDialog.selected"),
                      QByteArray());
    settings.setValue(SettingsScope::Application, QStringLiteral("EnvelopeSummaryDialog.paperSize"), 0);
    food = BudgetFixture::addEnvelope(shell->document, QStringLiteral("Food \"A\""));
    // The third argument makes Snacks a child of Food, so Food's reported balance includes
    // Snacks'.
    snacks = BudgetFixture::addEnvelope(shell->document, QStringLiteral("Snacks"), food);
    const qint32 account = shell->document.accounts.insertAccount(0, Checking, 0);
    // Amounts are in hundredths: Food gets 2,000.00 and Snacks -345.50, so Food's balance with its
    // child is 200000 - 34550 = 165450, shown as 1,654.50.
    for (auto [envelope, amount] : {std::pair<qint32, qint64>{food, 200000}, {snacks, -34550}}) {
        XTemplate t;
        t.type = 2;
        t.account = account;
        t.envelope = envelope;
        t.date = QDate(2024, 3, 1);
        t.amount = amount;
        shell->document.manager.createItem(t);
    }
    // The model is created only after the document holds its envelopes and records.
    model = std::make_unique<EnvelopeListModel>();
}

void TestEnvelopeSummaryDialog::cleanup()
{
    model.reset();
    shell.reset();
    // An invalid date clears the fixed day set in init.
    setOvToday(QDate());
    QLocale::setDefault(QLocale::c());
}

void TestEnvelopeSummaryDialog::addMany(int count)
{
    // Numbering starts at 4 and is zero-padded to three digits, so E004 through E100 follow the
    // root, Food and Snacks and each name matches its 1-based position: with 97 added, entry 4 is
    // E004 and entry 100 is E100.
    for (int i = 0; i < count; ++i)
        BudgetFixture::addEnvelope(shell->document,
                                   QStringLiteral("E%1").arg(i + 4, 3, 10, QLatin1Char('0')));
}

QString TestEnvelopeSummaryDialog::cellText(EnvelopeSummaryDialog& dialog, int page, int rect, int row,
                                            int column)
{
    OvFormWeaver::RectInfo cell;
    cell.page = page;
    cell.rectIndex = rect;
    cell.row = row;
    cell.column = column;
    dialog.getTableRectInfo(cell);
    return cell.type == OvFormWeaver::TypeNone ? QStringLiteral("<none>") : cell.text;
}

void TestEnvelopeSummaryDialog::placement_data()
{
    // The combo index of the paper size, a cell address, and the expected entry number that names
    // the envelope in that cell's first column.
    QTest::addColumn<int>("paperSize");
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("rect");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("entry");
    // The standard table has 50 rows with a header in row 1, so rows 2 to 50 hold entries 1 to 49,
    // the right table holds 50 to 98, and entry 99 starts page 2.
    QTest::newRow("standard 49: last of the left table") << 0 << 1 << 2 << 50 << 49;
    QTest::newRow("standard 50: first of the right table") << 0 << 1 << 3 << 2 << 50;
    QTest::newRow("standard 99: first of page 2") << 0 << 2 << 2 << 2 << 99;
    // Cards have 25 rows and no header, so the first card holds entries 1 to 25 and entry 26 sits
    // in row 1 of the next card.
    QTest::newRow("cards 26: top middle card") << 1 << 1 << 4 << 1 << 26;
    QTest::newRow("cards 76: middle left card") << 1 << 1 << 2 << 1 << 76;
    QTest::newRow("avery 26: bottom right card") << 2 << 1 << 2 << 1 << 26;
    // The organizer's left page keeps a header row: entry 4 is in row 5, entry 34 in row 35, and
    // entry 35 moves to row 2 of the other rect.
    QTest::newRow("organizer 4: left page") << 3 << 1 << 2 << 5 << 4;
    QTest::newRow("organizer 34: left page's last") << 3 << 1 << 2 << 35 << 34;
    QTest::newRow("organizer 35: right page") << 3 << 1 << 1 << 2 << 35;
    QTest::newRow("organizer b 40: right page") << 4 << 1 << 2 << 2 << 40;
    QTest::newRow("organizer c 79: page 2") << 5 << 2 << 1 << 2 << 79;
}

void TestEnvelopeSummaryDialog::placement()
{
    QFETCH(int, paperSize);
    QFETCH(int, page);
    QFETCH(int, rect);
    QFETCH(int, row);
    QFETCH(int, entry);
    // 100 entries in tree order: the root, Food, Snacks, then E004 to E100.
    addMany(97);
    EnvelopeSummaryDialog dialog(model.get(), shell.get());
    dialog.onSelectAll();
    // The paper size is set before preparePrint, which lays out the pages from the combo's current
    // index.
    dialog.cmbReportSize->setCurrentIndex(paperSize);
    dialog.preparePrint();
    // Column 1 holds the envelope name.
    QCOMPARE(cellText(dialog, page, rect, row, 1), QStringLiteral("E%1").arg(entry, 3, 10, QLatin1Char('0')));
}

void TestEnvelopeSummaryDialog::headersAndTitle()
{
    addMany(97);
    EnvelopeSummaryDialog dialog(model.get(), shell.get());
    dialog.onSelectAll();
    dialog.preparePrint();
    OvFormWeaver::DocInfo doc;
    dialog.getDocInfo(doc);
    // 100 entries at 98 per standard page give two pages.
    QCOMPARE(doc.pageCount, 2);
    OvFormWeaver::PageInfo pageInfo;
    dialog.getPageInfo(pageInfo);
    QCOMPARE(pageInfo.form, QStringLiteral(":/Forms/envltr.svg"));

    for (int page : {1, 2}) {
        OvFormWeaver::RectInfo title;
        title.page = page;
        title.rectIndex = 1;
        dialog.getRectInfo(title);
        // Only the first page carries the report title; its flags are compared the same on both
        // pages.
        QCOMPARE(title.text, page == 1 ? QStringLiteral("Envelope Summary") : QString());
        QCOMPARE(title.flags, 0x44);
        OvFormWeaver::RectInfo footer;
        footer.page = page;
        footer.rectIndex = 4;
        dialog.getRectInfo(footer);
        // The footer joins the page number with the fixed day in the locale's short date form.
        QCOMPARE(footer.text, QStringLiteral("Page %1, 3/15/24").arg(page));
        QCOMPARE(footer.flags, int(OvFormWeaver::AlignRight));
    }
    OvFormWeaver::RectInfo table;
    table.page = 2;
    table.rectIndex = 3;
    dialog.getRectInfo(table);
    QCOMPARE(table.type, int(OvFormWeaver::TypeTable));
    // Fifty rows split 70 to 30 between name and balance.
    QCOMPARE(table.rows, 50);
    QCOMPARE(table.columnWidths, QList<int>({70, 30}));
    QCOMPARE(table.flags, 0x6000);
    // The right table of page 2 holds nothing, but keeps its header.
    QCOMPARE(cellText(dialog, 2, 3, 1, 2), QStringLiteral("Balance"));
    // Page 2 holds only entries 99 and 100, both in the left table, so row 2 of the right table
    // has no cell.
    QCOMPARE(cellText(dialog, 2, 3, 2, 1), QStringLiteral("<none>"));

    // Cards: no grid, no header, no title.
    dialog.cmbReportSize->setCurrentIndex(1);
    dialog.preparePrint();
    OvFormWeaver::RectInfo card;
    card.page = 1;
    card.rectIndex = 1;
    dialog.getRectInfo(card);
    QCOMPARE(card.type, int(OvFormWeaver::TypeTable));
    QCOMPARE(card.flags, 0);
    QCOMPARE(card.rows, 25);
    // With no header, row 1 of the first card is the first entry, the root envelope.
    QCOMPARE(cellText(dialog, 1, 1, 1, 1), QStringLiteral("Envelopes"));
    OvFormWeaver::RectInfo frame;
    frame.page = 1;
    frame.rectIndex = 10;
    dialog.getRectInfo(frame);
    QCOMPARE(frame.type, int(OvFormWeaver::TypeNone));
}

void TestEnvelopeSummaryDialog::nothingSelected()
{
    EnvelopeSummaryDialog dialog(model.get(), shell.get());
    // With nothing selected the report still has one page with the table header.
    dialog.preparePrint();
    OvFormWeaver::DocInfo doc;
    dialog.getDocInfo(doc);
    QCOMPARE(doc.pageCount, 1);
    QCOMPARE(cellText(dialog, 1, 2, 1, 1), QStringLiteral("Envelope"));
    QCOMPARE(cellText(dialog, 1, 2, 2, 1), QStringLiteral("<none>"));
    dialog.onCopy();
    // The copy is the header line alone, ending in a newline.
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("Envelope\tBalance\n"));
}

void TestEnvelopeSummaryDialog::copyAndExport()
{
    EnvelopeSummaryDialog dialog(model.get(), shell.get());
    // The child is selected before the parent, yet the copy lists the parent first.
    EnvelopeActivityDialog::selectIds(dialog.envelopeView, {snacks, food});
    // The parent's balance holds its child's; both are listed, the parent first.
    dialog.onCopy();
    QCOMPARE(QApplication::clipboard()->text(),
             QStringLiteral("Envelope\tBalance\nFood \"A\"\t1,654.50\nSnacks\t-345.50\n"));
    dialog.preparePrint();
    // Row 2 of the standard table is the first entry, Food, after the header.
    QCOMPARE(cellText(dialog, 1, 2, 2, 2), QStringLiteral("1,654.50"));

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("summary.csv"));
    // The answer is registered before onExport so its file dialog returns this path without
    // waiting for input.
    testsupport::answerFileDialog(path);
    dialog.onExport();
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(),
             QByteArray("\"Envelope\",\"Balance\"\n\"Food 'A'\",\"1,654.50\"\n\"Snacks\",\"-345.50\"\n"));
    // The export keeps the folder of the chosen file, not the file name, under this key.
    QCOMPARE(shell->document.settings
                 .value(SettingsScope::Application, QStringLiteral("EnvelopeSummaryDialog.ExportFileName"))
                 .toString(),
             QFileInfo(path).absolutePath());
}

void TestEnvelopeSummaryDialog::settingsKept()
{
    {
        EnvelopeSummaryDialog dialog(model.get(), shell.get());
        EnvelopeActivityDialog::selectIds(dialog.envelopeView, {snacks});
        dialog.cmbReportSize->setCurrentIndex(3);
        // Accepting stores the selection of Snacks alone and the fourth paper size.
        dialog.accept();
    }
    {
        EnvelopeSummaryDialog dialog(model.get(), shell.get());
        QCOMPARE(EnvelopeActivityDialog::selectedIds(dialog.envelopeView), QList<qint32>({snacks}));
        QCOMPARE(dialog.cmbReportSize->currentIndex(), 3);
        // Changes made in this dialog are dropped by reject, which the third dialog checks.
        dialog.onSelectAll();
        dialog.cmbReportSize->setCurrentIndex(0);
        dialog.reject();
    }
    EnvelopeSummaryDialog dialog(model.get(), shell.get());
    QCOMPARE(EnvelopeActivityDialog::selectedIds(dialog.envelopeView), QList<qint32>({snacks}));
    QCOMPARE(dialog.cmbReportSize->currentIndex(), 3);
}

void TestEnvelopeSummaryDialog::printsInEachOrientation_data()
{
    QTest::addColumn<int>("paperSize");
    QTest::addColumn<int>("pages");
    QTest::newRow("standard, portrait") << 0 << 2;
    // The Avery card layout fits all 100 entries on one page; the standard layout needs two.
    QTest::newRow("avery cards, landscape") << 2 << 1;
}

void TestEnvelopeSummaryDialog::printsInEachOrientation()
{
    QFETCH(int, paperSize);
    QFETCH(int, pages);
    addMany(97);
    EnvelopeSummaryDialog dialog(model.get(), shell.get());
    dialog.onSelectAll();
    dialog.cmbReportSize->setCurrentIndex(paperSize);
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("summary.pdf"));
    bool handled = false;
    // The handler is registered before onPrint opens the modal print dialog; it picks the last
    // printer in the list and fills in the file name when those child widgets exist, then accepts.
    testsupport::whenModal<QPrintDialog>([&](QPrintDialog* printDialog) {
        handled = true;
        if (auto* printers = printDialog->findChild<QComboBox*>(QStringLiteral("printers")))
            printers->setCurrentIndex(printers->count() - 1);
        if (auto* file = printDialog->findChild<QLineEdit*>(QStringLiteral("filename")))
            file->setText(pdf);
        printDialog->accept();
    });
    dialog.onPrint();
    // Confirms the print dialog actually appeared, so the page count below comes from this print.
    QVERIFY(handled);
    // The page count read back from the written PDF must match the layout's.
    QCOMPARE(testsupport::pdfPageCount(pdf), pages);
}

QTEST_MAIN(TestEnvelopeSummaryDialog)
#include "tst_envelopesummarydialog.moc"

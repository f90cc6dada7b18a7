/*
 * Tests how an account ledger table prints, exports to CSV and copies to the clipboard. Each test
 * starts from a fresh LedgerBudget made in init, writes the application settings it needs, adds
 * transactions, then calls openLedger to build the view config, model and table view in that
 * order. XTablePrint is built over that view, and its answers are checked by calling its slots
 * directly, by driving an OvFormWeaver connected to them, or by comparing the bytes it writes.
 * Export tests answer the file dialog before the export opens it, and cleanup destroys objects
 * from the view back to the budget.
 */
#include "ledger/xaccountview.h"
#include "ledger/xmodel.h"
#include "ledger/xtableprint.h"
#include "ledger/xtableview.h"
#include "ledger/xviewconfig.h"
#include "shell/exportwriter.h"
#include "shell/filedialogfolder.h"
#include "shell/printpreviewdialog.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMessageBox>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <memory>

#include "tests/ledger/ledgerbudget.h"
#include "tests/support/answerdialogs.h"
#include "tests/support/pdfpages.h"
#include "tests/support/testfiles.h"
#include "tests/support/whenmenu.h"
#include "tests/support/whenmodal.h"

using testsupport::answerFileDialog;
using testsupport::contentsOf;
using testsupport::MenuSeen;
using testsupport::whenMenu;
using testsupport::whenModal;

namespace {} // namespace

// A ledger's printed pages, CSV file and clipboard text, over the Checking account of the
// ledger budget in ascending date order.
class TestXTablePrint : public QObject
{
    Q_OBJECT

private:
    // The budget owns the document whose settings every test writes. config, model and view hold
    // raw pointers to one another, so these unique_ptrs are what keep them alive until cleanup.
    std::unique_ptr<LedgerBudget> budget;
    std::unique_ptr<XViewConfig> config;
    std::unique_ptr<XModel> model;
    std::unique_ptr<XTableView> view;
    std::unique_ptr<QTemporaryDir> dir;

    // Reaches through the budget, so it may only be called between init and cleanup.
    VelmoraSettings& settings() { return budget->doc.settings; }
    // Writes at application scope, the same scope that setting() reads back.
    void set(const QString& key, const QVariant& value)
    {
        settings().setValue(SettingsScope::Application, key, value);
    }
    QVariant setting(const QString& key) { return settings().value(SettingsScope::Application, key); }

    // The ledger as a page opens it, once the settings of a test are in place.
    void openLedger(int side = 0, XViewFilterMode mode = XViewFilterMode::ViewAll)
    {
        // Side 0 opens the Checking account, and any other side opens the food envelope, as
        // headersBySide does with side 1.
        const qint32 id = side == 0 ? budget->checking : budget->food;
        config = std::make_unique<XViewConfig>(LedgerSide(side), id, mode);
        model = std::make_unique<XModel>(config.get(), nullptr);
        view = std::make_unique<XTableView>(model.get(), nullptr);
        // Loads the rows, so that any XTablePrint built afterwards sees the transactions.
        model->refresh(true);
    }

    // Three transactions whose texts a spreadsheet or a CSV reader could misread.
    void addAwkwardTexts()
    {
        // Amounts are in cents: -123456 shows as -1,234.56, 5000 as 50.00 and -250 as -2.50. The
        // quotes, the comma in the memo and the leading '-', '=' and '@' are the texts under test.
        budget->simple(budget->checking, budget->rent, QDate(2024, 6, 1), -123456,
                       QStringLiteral("Shop \"Best\""), QStringLiteral("101"), QStringLiteral("a, b"));
        budget->simple(budget->checking, budget->food, QDate(2024, 6, 2), 5000,
                       QStringLiteral("=HYPERLINK(\"http://x.invalid\")"));
        budget->simple(budget->checking, budget->groceries, QDate(2024, 6, 3), -250, QStringLiteral("-Shop"),
                       QStringLiteral("-5"), QStringLiteral("@note"));
    }

    // Each payee falls one day after the last, so ascending order puts Payee i on row i. Its
    // amount is -100 - i cents, so Payee 64 pays 1.64.
    void addPayees(int count)
    {
        for (int i = 0; i < count; ++i)
            budget->simple(budget->checking, budget->rent, QDate(2024, 1, 1).addDays(i), -100 - i,
                           QStringLiteral("Payee %1").arg(i));
    }

    // Builds a request for one rect of one page. In pageAnswers, index 1 is the title, 2 the
    // table, 3 the footer, and 4 gets no answer.
    static OvFormWeaver::RectInfo rect(int page, int index)
    {
        OvFormWeaver::RectInfo r;
        r.page = page;
        r.rectIndex = index;
        return r;
    }

    // A cell of the table rect (index 2). Row 1 is the header row, and both rows and columns count
    // from 1.
    static OvFormWeaver::RectInfo cell(int page, int row, int column)
    {
        OvFormWeaver::RectInfo r = rect(page, 2);
        r.row = row;
        r.column = column;
        return r;
    }

private slots:
    void initTestCase()
    {
        // Makes the compiled-in resources available, among them the form :/Forms/letter.svg that
        // getPageInfo names.
        Q_INIT_RESOURCE(velmora);
        // Fixes the locale so that dates print as 6/1/24 and amounts as 1,234.56 on any machine.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }

    void init()
    {
        // A fresh budget for each test, so no transactions or settings carry over from one test to
        // the next.
        budget = std::make_unique<LedgerBudget>();
        dir = std::make_unique<QTemporaryDir>();
        // Fails the test at once if there is no folder for the output files.
        QVERIFY(dir->isValid());
        set(QStringLiteral("XModel.sortXTableAsc"), true);
    }

    void cleanup()
    {
        // Each object holds a raw pointer to the next one down, so the view goes first and the
        // budget after the config. The temporary folder and its files go last.
        view.reset();
        model.reset();
        config.reset();
        budget.reset();
        dir.reset();
    }

    // 64 transactions a page, and one page with the header alone for an empty ledger.
    void pagesOfTheLedger_data()
    {
        QTest::addColumn<int>("transactions");
        QTest::addColumn<int>("pages");
        // An empty ledger still prints one page, holding only the header.
        QTest::newRow("empty") << 0 << 1;
        QTest::newRow("one page full") << 64 << 1;
        // The 65th transaction is the first one that does not fit, so it starts page 2.
        QTest::newRow("one more") << 65 << 2;
    }
    void pagesOfTheLedger()
    {
        QFETCH(int, transactions);
        QFETCH(int, pages);
        addPayees(transactions);
        openLedger();
        XTablePrint print(*view);
        OvFormWeaver weaver;
        // The weaver gets its document, page, rect and cell answers only through these four
        // connections, so all of them are made before pageCount and printPages ask.
        connect(&weaver, &OvFormWeaver::getDocInfo, &print, &XTablePrint::getDocInfo);
        connect(&weaver, &OvFormWeaver::getPageInfo, view.get(), &XTableView::getPageInfo);
        connect(&weaver, &OvFormWeaver::getRectInfo, &print, &XTablePrint::getRectInfo);
        connect(&weaver, &OvFormWeaver::getTableRectInfo, &print, &XTablePrint::getTableRectInfo);
        QCOMPARE(weaver.pageCount(), pages);
        // Prints to a PDF in the temporary folder, so the pages actually printed can be counted
        // and compared with the weaver's count.
        QPrinter printer(QPrinter::PrinterResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        const QString pdf = dir->filePath(QStringLiteral("ledger.pdf"));
        printer.setOutputFileName(pdf);
        QVERIFY(weaver.printPages(1, pages, &printer));
        QCOMPARE(testsupport::pdfPageCount(pdf), pages);
    }

    // Calls the slots directly, filling each RectInfo as the weaver would, and checks the answers
    // one field at a time.
    void pageAnswers()
    {
        set(QStringLiteral("AppSettings.reportFont"), QStringLiteral("Serif"));
        set(QStringLiteral("XActTable.displayType"), true);
        set(QStringLiteral("XActTable.displayMemo"), true);
        // A weight resized below one still prints a column that can be seen.
        set(QStringLiteral("XActTable.colWidthType"), 0.4);
        // 65 payees give two pages: 64 rows on page 1 and one on page 2.
        addPayees(65);
        openLedger();
        XTablePrint print(*view);

        OvFormWeaver::PageInfo page;
        view->getPageInfo(page);
        QCOMPARE(page.form, QStringLiteral(":/Forms/letter.svg"));

        OvFormWeaver::RectInfo title = rect(1, 1);
        print.getRectInfo(title);
        QCOMPARE(title.type, int(OvFormWeaver::TypeText));
        QCOMPARE(title.text, QStringLiteral("Checking"));
        QCOMPARE(title.flags, 0x44);
        QCOMPARE(title.fontFamily, QStringLiteral("Serif"));

        OvFormWeaver::RectInfo table = rect(1, 2);
        print.getRectInfo(table);
        QCOMPARE(table.type, int(OvFormWeaver::TypeTable));
        QCOMPARE(table.flags, 0x6000);
        // One header row plus the 64 transactions that fit on page 1.
        QCOMPARE(table.rows, 65);
        QCOMPARE(table.textColor, QColor(Qt::black));
        QVERIFY(!table.fillColor.isValid());
        // One width for each entry of printFields, in the same order. The fifth, the Type column,
        // comes out at 1.
        QCOMPARE(table.columnWidths, (QList<int>{120, 140, 360, 360, 1, 300, 30, 140, 140, 140}));
        QCOMPARE(print.printFields,
                 (QList<XDataField>{XDataField::Code, XDataField::Date, XDataField::Pyto, XDataField::Memo,
                                    XDataField::Type, XDataField::OtherSide, XDataField::ActClr,
                                    XDataField::Payment, XDataField::Deposit, XDataField::Balance}));

        // The footer of page 2 gives its page number and today's date in the locale's short
        // format.
        OvFormWeaver::RectInfo footer = rect(2, 3);
        print.getRectInfo(footer);
        QCOMPARE(footer.type, int(OvFormWeaver::TypeText));
        QCOMPARE(footer.flags, 2);
        QCOMPARE(footer.text, QStringLiteral("Page 2, ")
                                  + QLocale().toString(LedgerBudget::today(), QLocale::ShortFormat));

        // The type is preset to 1 so the test shows that an unanswered rect is reset to TypeNone,
        // not left as it was.
        OvFormWeaver::RectInfo other = rect(1, 4);
        other.type = 1;
        print.getRectInfo(other);
        QCOMPARE(other.type, int(OvFormWeaver::TypeNone));

        QStringList headers;
        // Every header cell in row 1 comes back with the same flags and a light gray fill. The
        // Type header's text is empty.
        for (int column = 1; column <= print.printFields.size(); ++column) {
            OvFormWeaver::RectInfo header = cell(1, 1, column);
            print.getTableRectInfo(header);
            QCOMPARE(header.flags, 4);
            QCOMPARE(header.fillColor, QColor(Qt::lightGray));
            headers << header.text;
        }
        QCOMPARE(headers, (QStringList{"Code", "Date", "Payable To", "Memo", "", "Details", "X", "Payment",
                                       "Deposit", "Balance"}));

        // Flags by field; the type column keeps what the composer gave it.
        const QList<int> flags{0x201, 0x204, 0x201, 0x201, 0x8, 0x201, 4, 2, 2, 2};
        // Every data cell is text on a white fill. Presetting the flags to 0x8 shows which fields
        // overwrite them.
        for (int column = 1; column <= print.printFields.size(); ++column) {
            OvFormWeaver::RectInfo data = cell(1, 2, column);
            data.flags = 0x8;
            print.getTableRectInfo(data);
            QCOMPARE(data.type, int(OvFormWeaver::TypeText));
            QCOMPARE(data.flags, flags.at(column - 1));
            QCOMPARE(data.fillColor, QColor(Qt::white));
        }

        // Row numbers start again on each page: row 2 of page 1 is Payee 0, row 65 is Payee 63,
        // and row 2 of page 2 is Payee 64.
        OvFormWeaver::RectInfo first = cell(1, 2, 3);
        print.getTableRectInfo(first);
        QCOMPARE(first.text, QStringLiteral("Payee 0"));
        OvFormWeaver::RectInfo last = cell(1, 65, 3);
        print.getTableRectInfo(last);
        QCOMPARE(last.text, QStringLiteral("Payee 63"));
        OvFormWeaver::RectInfo second = cell(2, 2, 3);
        print.getTableRectInfo(second);
        QCOMPARE(second.text, QStringLiteral("Payee 64"));
        // Column 8 is Payment. Payee 64 has -164 cents, which shows there as the positive 1.64.
        OvFormWeaver::RectInfo amount = cell(2, 2, 8);
        print.getTableRectInfo(amount);
        QCOMPARE(amount.text, QStringLiteral("1.64"));
        // Row 3 of page 2 lies past the last transaction, so it has no type and no text.
        OvFormWeaver::RectInfo past = cell(2, 3, 3);
        print.getTableRectInfo(past);
        QCOMPARE(past.type, int(OvFormWeaver::TypeNone));
        QVERIFY(past.text.isEmpty());
    }

    void headersBySide_data()
    {
        QTest::addColumn<int>("side");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("payee");
        QTest::addColumn<QString>("balance");
        QTest::newRow("account ledger") << 0 << int(XViewFilterMode::ViewAll) << "Payable To"
                                        << "Balance";
        QTest::newRow("envelope ledger, uncleared")
            << 1 << int(XViewFilterMode::ViewPending) << "Payable To/Description"
            << "Cleared";
    }
    // The envelope ledger, filtered to pending transactions, names the payee column differently
    // and shows Cleared where the account ledger shows Balance.
    void headersBySide()
    {
        QFETCH(int, side);
        QFETCH(int, mode);
        QFETCH(QString, payee);
        QFETCH(QString, balance);
        openLedger(side, XViewFilterMode(mode));
        XTablePrint print(*view);
        OvFormWeaver::RectInfo table = rect(1, 2);
        print.getRectInfo(table);
        // Column numbers are the field's position in printFields plus one, because cell columns
        // count from 1.
        OvFormWeaver::RectInfo payeeHeader = cell(1, 1, int(print.printFields.indexOf(XDataField::Pyto)) + 1);
        print.getTableRectInfo(payeeHeader);
        QCOMPARE(payeeHeader.text, payee);
        OvFormWeaver::RectInfo balanceHeader =
            cell(1, 1, int(print.printFields.indexOf(XDataField::Balance)) + 1);
        print.getTableRectInfo(balanceHeader);
        QCOMPARE(balanceHeader.text, balance);
    }

    // Every field quoted, quotes turned into apostrophes, texts that a spreadsheet would run
    // as formulas kept as text; amounts and dates as the ledger shows them.
    void csvFile_data()
    {
        QTest::addColumn<bool>("combine");
        QTest::addColumn<bool>("runningTotal");
        QTest::addColumn<QByteArray>("expected");
        // The memo is not shown by default, so it has no column. The code "-5" gets an apostrophe
        // just as the payee "-Shop" does.
        QTest::newRow("defaults")
            << true << false
            << QByteArray("\"Code\",\"Date\",\"Payable To\",\"Envelope/Transfer\",\"X\",\"Amount\"\n"
                          "\"101\",\"6/1/24\",\"Shop 'Best'\",\"Rent\",\"\",\"-1,234.56\"\n"
                          "\"\",\"6/2/24\",\"'=HYPERLINK('http://x.invalid')\",\"Food\",\"\","
                          "\"50.00\"\n"
                          "\"'-5\",\"6/3/24\",\"'-Shop\",\"Groceries\",\"\",\"-2.50\"\n");
        // The running balance adds each amount in turn: -1,234.56 + 50.00 = -1,184.56, then - 2.50
        // = -1,187.06.
        QTest::newRow("combined, running total")
            << true << true
            << QByteArray(
                   "\"Code\",\"Date\",\"Payable To\",\"Envelope/Transfer\",\"X\",\"Amount\",\"Balance\"\n"
                   "\"101\",\"6/1/24\",\"Shop 'Best'\",\"Rent\",\"\",\"-1,234.56\",\"-1,234.56\"\n"
                   "\"\",\"6/2/24\",\"'=HYPERLINK('http://x.invalid')\",\"Food\",\"\",\"50.00\","
                   "\"-1,184.56\"\n"
                   "\"'-5\",\"6/3/24\",\"'-Shop\",\"Groceries\",\"\",\"-2.50\",\"-1,187.06\"\n");
        // Split amounts are shown without sign in the Payment or Deposit column, and the unused
        // side of each row shows 0.00.
        QTest::newRow("payment and deposit")
            << false << false
            << QByteArray(
                   "\"Code\",\"Date\",\"Payable To\",\"Envelope/Transfer\",\"X\",\"Payment\",\"Deposit\"\n"
                   "\"101\",\"6/1/24\",\"Shop 'Best'\",\"Rent\",\"\",\"1,234.56\",\"0.00\"\n"
                   "\"\",\"6/2/24\",\"'=HYPERLINK('http://x.invalid')\",\"Food\",\"\",\"0.00\",\"50.00\"\n"
                   "\"'-5\",\"6/3/24\",\"'-Shop\",\"Groceries\",\"\",\"2.50\",\"0.00\"\n");
    }
    void csvFile()
    {
        QFETCH(bool, combine);
        QFETCH(bool, runningTotal);
        QFETCH(QByteArray, expected);
        set(QStringLiteral("Export.CombineAmounts"), combine);
        set(QStringLiteral("Export.RunningTotal"), runningTotal);
        addAwkwardTexts();
        openLedger();
        const QString path = dir->filePath(QStringLiteral("ledger.csv"));
        // Answers the save dialog ahead of time with this path, since doPrintAction opens that
        // dialog and waits on it.
        answerFileDialog(path);
        QAction action;
        // Data 3 is the Export Ledger entry, as the menu in pagePrintMenu lists.
        action.setData(3);
        view->doPrintAction(&action);
        QCOMPARE(contentsOf(path), expected);
    }

    // A ledger whose file is many of the writer's blocks long is written row by row as it is
    // read, and the file holds every row once, in order, as the whole text would be; the
    // clipboard gets the same rows.
    void longExportWrittenWhole()
    {
        set(QStringLiteral("XActTable.displayMemo"), true);
        // The awkward rows come first, followed by 4000 more. With dates taken from i % 700, many
        // rows share a date.
        addAwkwardTexts();
        // Payees beyond ASCII, so that the UTF-8 of the file is not the text's length.
        for (int i = 0; i < 4000; ++i)
            budget->simple(budget->checking, budget->rent, QDate(2023, 1, 1).addDays(i % 700), -100 - i,
                           QStringLiteral("Caf\u00e9 \"%1\" \u0130stanbul \U0001F600").arg(i),
                           QString::number(i), QStringLiteral("=memo %1").arg(i));
        openLedger();
        // The whole text built in memory is the reference that the streamed file must match byte
        // for byte.
        const QByteArray whole = XTablePrint(*view).csvText(true, false).toUtf8();
        // Checks that the UTF-8 text is more than four times 64 KiB, so the export cannot finish
        // in a single block.
        QVERIFY2(whole.size() > 4 * 64 * 1024, QByteArray::number(whole.size()));
        // One line per model row plus the header, each ending in a line feed.
        QCOMPARE(whole.count('\n'), model->rows.size() + 1);
        const QString path = dir->filePath(QStringLiteral("long.csv"));
        answerFileDialog(path);
        // Passing a null parent still opens the answered file dialog and reports success.
        QVERIFY(XTablePrint(*view).exportCsv(nullptr));
        QCOMPARE(contentsOf(path), whole);

        // The clipboard keeps double quotes as they are and puts tabs between fields. The memo of
        // row 3999 gets an apostrophe in front.
        XTablePrint(*view).copyToClipboard();
        const QString copied = QApplication::clipboard()->text();
        QCOMPARE(copied, XTablePrint(*view).clipboardText());
        QCOMPARE(copied.count(QLatin1Char('\n')), model->rows.size() + 1);
        QVERIFY(
            copied.contains(QStringLiteral("\tCaf\u00e9 \"3999\" \u0130stanbul \U0001F600\t'=memo 3999\t")));
    }

    // A device that stops taking the blocks part-way: the writer says so, and writes nothing
    // after the block it refused.
    void refusedBlockEndsTheWriting()
    {
        // Takes writes until 100 KiB is used. A write larger than the room left is refused whole
        // with -1, so taken holds only complete writes.
        struct FullDevice : QIODevice
        {
            qint64 room = 100 * 1024;
            QByteArray taken;
            qint64 readData(char*, qint64) override { return -1; }
            qint64 writeData(const char* data, qint64 size) override
            {
                if (size > room)
                    return -1;
                room -= size;
                taken.append(data, size);
                return size;
            }
        } device;
        // A QIODevice must be opened before it accepts any writes.
        device.open(QIODevice::WriteOnly);
        ExportWriter writer(ExportWriter::Format::Csv, &device);
        // Each line is 206 bytes plus the digits of its number, so 2000 lines come to about 420
        // KB, well past the device's room.
        const QString text = QString(200, QLatin1Char('x'));
        for (int i = 0; i < 2000; ++i)
            writer.addTexts({text, QString::number(i)});
        // flush reports the refused block as a failure.
        QVERIFY(!writer.flush());
        QVERIFY(device.taken.size() > 0);
        QVERIFY(device.taken.size() <= 100 * 1024);
        // The first row arrives intact, and the last accepted block ends on a line feed, so no row
        // is cut in half.
        QVERIFY(device.taken.startsWith("\"" + text.toLatin1() + "\",\"0\"\n"));
        QVERIFY(device.taken.endsWith('\n'));
    }

    // The memo, when shown, is a text column like the others.
    void csvMemoKeptAsText()
    {
        set(QStringLiteral("XActTable.displayMemo"), true);
        addAwkwardTexts();
        openLedger();
        XTablePrint print(*view);
        const QStringList lines = print.csvText(true, false).split(QLatin1Char('\n'));
        QCOMPARE(lines.at(0),
                 QStringLiteral("\"Code\",\"Date\",\"Payable To\",\"Memo\",\"Envelope/Transfer\",\"X\","
                                "\"Amount\""));
        // The memo keeps its comma inside the quotes.
        QVERIFY2(lines.at(1).contains(QStringLiteral(",\"a, b\",")), qPrintable(lines.at(1)));
        QVERIFY2(lines.at(3).contains(QStringLiteral(",\"'@note\",")), qPrintable(lines.at(3)));
    }

    // The export starts at the default name, then where the last file went; both keys hold
    // that directory.
    void exportRemembersTheDirectory()
    {
        openLedger();
        QString startedAt;
        // Catches the next file dialog, records its folder and proposed name, and rejects it so
        // that nothing is written.
        whenModal<QFileDialog>([&startedAt](QFileDialog* fileDialog) {
            // The name field may not be found, and the null check then records an empty name.
            auto* name = fileDialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            startedAt =
                fileDialog->directory().absolutePath() + QLatin1Char('|') + (name ? name->text() : QString());
            fileDialog->reject();
        });
        // The result is ignored here, because the dialog was rejected.
        XTablePrint(*view).exportCsv(nullptr);
        // Nothing stored: where file dialogs start without a folder of their own, not "/".
        QCOMPARE(startedAt, QDir(fileDialogFolder()).absolutePath() + QStringLiteral("|ledger.csv"));
        // A cancelled export stores no folder.
        QVERIFY(setting(QStringLiteral("Default.ExportDir")).toString().isEmpty());

        // The sub folder must exist for the write to succeed.
        QDir(dir->path()).mkdir(QStringLiteral("sub"));
        const QString path = dir->filePath(QStringLiteral("sub/mine.csv"));
        answerFileDialog(path);
        QVERIFY(XTablePrint(*view).exportCsv(nullptr));
        const QString directory = QFileInfo(path).absolutePath();
        QCOMPARE(setting(QStringLiteral("Default.ExportDir")).toString(), directory);
        // Both keys hold the folder, not the file's name.
        QCOMPARE(setting(QStringLiteral("XTableView.ExportFileName")).toString(), directory);

        // The next export must open in the folder that was stored.
        whenModal<QFileDialog>([&startedAt](QFileDialog* fileDialog) {
            startedAt = fileDialog->directory().absolutePath();
            fileDialog->reject();
        });
        XTablePrint(*view).exportCsv(nullptr);
        QCOMPARE(startedAt, directory);
    }

    // A file that cannot be written is named in a warning; nothing is stored.
    void unwritableExportIsReported()
    {
        openLedger();
        const QString path = dir->filePath(QStringLiteral("missing/folder/ledger.csv"));
        answerFileDialog(path);
        QString title;
        QString text;
        // The box hook is installed from a zero-delay timer, so it is set up only once an event
        // loop runs inside exportCsv.
        QTimer::singleShot(0, [&]() {
            whenModal<QMessageBox>([&](QMessageBox* box) {
                title = box->windowTitle();
                text = box->text();
                box->accept();
            });
        });
        QVERIFY(!XTablePrint(*view).exportCsv(nullptr));
        QCOMPARE(title, QStringLiteral("Export to File"));
        QVERIFY2(text.contains(QStringLiteral("ledger.csv")), qPrintable(text));
        // A failed write leaves no file behind and stores neither key.
        QVERIFY(!QFile::exists(path));
        QVERIFY(setting(QStringLiteral("Default.ExportDir")).toString().isEmpty());
        QVERIFY(setting(QStringLiteral("XTableView.ExportFileName")).toString().isEmpty());
    }

    // Tabs between the shown columns, a line feed after every line; a text a spreadsheet would
    // run stands behind an apostrophe, the amounts stay numbers.
    void clipboardText()
    {
        set(QStringLiteral("XActTable.displayMemo"), true);
        set(QStringLiteral("XActTable.displayDeposit"), false);
        // With deposits hidden, the copy shows only Payment and Balance. Payments are positive,
        // and the deposit row shows 0.00 as its payment.
        addAwkwardTexts();
        openLedger();
        QAction action;
        // Data 4 is the Copy Ledger to Clipboard entry.
        action.setData(4);
        view->doPrintAction(&action);
        QCOMPARE(QApplication::clipboard()->text(),
                 QStringLiteral("Code\tDate\tPayable To\tMemo\tEnvelope/Transfer\tX\tPayment\tBalance\n"
                                "101\t6/1/24\tShop \"Best\"\ta, b\tRent\t\t1,234.56\t-1,234.56\n"
                                "\t6/2/24\t'=HYPERLINK(\"http://x.invalid\")\t\tFood\t\t0.00\t-1,184.56\n"
                                "'-5\t6/3/24\t'-Shop\t'@note\tGroceries\t\t2.50\t-1,187.06\n"));
    }

    // The page's print menu offers the four commands and hands the chosen one to the table.
    void pagePrintMenu()
    {
        addAwkwardTexts();
        // Builds the account page itself, so the test goes through its print button and menu.
        XAccountView page(budget->checking, XViewFilterMode::ViewAll, nullptr);
        // Emptying the clipboard first means the later startsWith check can only pass on a new
        // copy.
        QApplication::clipboard()->clear();
        MenuSeen seen;
        // Records the menu's entries as text=data pairs and picks the copy entry when the button
        // pops the menu up.
        whenMenu(seen, QStringLiteral("Copy Ledger to Clipboard"));
        page.btnPrint->click();
        QCOMPARE(seen.entriesWithData, (QStringList{"Print Ledger=1", "Preview Ledger=2", "Export Ledger=3",
                                                    "Copy Ledger to Clipboard=4"}));
        QVERIFY(QApplication::clipboard()->text().startsWith(QStringLiteral("Code\tDate\tPayable To\t")));

        int previews = 0;
        // The second round chooses Preview. The dialog is rejected at once, and it must appear
        // exactly once.
        whenModal<PrintPreviewDialog>([&](PrintPreviewDialog* dialog) {
            ++previews;
            dialog->reject();
        });
        MenuSeen again;
        whenMenu(again, QStringLiteral("Preview Ledger"));
        page.btnPrint->click();
        QCOMPARE(previews, 1);
    }
};

// Supplies the QApplication that the clipboard, menus and dialogs need.
QTEST_MAIN(TestXTablePrint)
#include "tst_xtableprint.moc"

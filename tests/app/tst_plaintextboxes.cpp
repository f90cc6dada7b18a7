#include "app/mainwindow.h"
#include "app/version.h"
#include "ledger/xaccountview.h"
#include "ledger/xmodel.h"
#include "ledger/xtableview.h"
#include "model/velmoradata.h"
#include "model/xtemplate.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <memory>

#include "tests/app/fieldentry.h"
#include "tests/app/freshmainwindow.h"
#include "tests/import/importanswerer.h"
#include "tests/support/budgetfixture.h"
#include "tests/support/fixedclock.h"
#include "tests/support/updatestub.h"
#include "tests/support/urlrecorder.h"

namespace {

// Outside text that, read as rich text, becomes a heading, an image read from the disk and a
// live link to a local file.
const QString markup = QStringLiteral(
    "<h1>Read me</h1><img src=\"file:///etc/hostname\"><a href=\"file:///etc/passwd\">here</a>");

// One box as it came up: its text and whether it showed it as it is, with no link of its own.
struct ShownBox
{
    QString title;
    QString text;
    bool plain = false;
};

// Keeps how each message box showed its text, looked at once the box is shown (after every
// filter of its show event has had its turn) and before anyone answers it: QMessageBox reads
// a text with a tag as rich unless told otherwise.
class BoxFormats : public QObject
{
public:
    BoxFormats() { qApp->installEventFilter(this); }
    ~BoxFormats() override { qApp->removeEventFilter(this); }

    QList<ShownBox> shown;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* box = event->type() == QEvent::ShowToParent ? qobject_cast<QMessageBox*>(watched) : nullptr;
        if (!box)
            return false;
        ShownBox seen{box->windowTitle(), box->text(), true};
        for (QLabel* label : box->findChildren<QLabel*>()) {
            const bool rich = label->textFormat() == Qt::RichText
                              || (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text()));
            if (!label->text().isEmpty() && (rich || label->openExternalLinks()))
                seen.plain = false;
        }
        shown << seen;
        return false;
    }
};

using Provoke = std::function<void(MainWindow&, const QString& folder)>;

// The cell of the column that shows the field, in the row.
QModelIndex cellOf(QAbstractItemModel* model, int row, XDataField field)
{
    int column = 0;
    while (XModel::columnField(column) != field)
        ++column;
    return model->index(row, column);
}

} // namespace

Q_DECLARE_METATYPE(Provoke)

// Every box that quotes outside text (a server's, a statement's, a file name, a name the
// user typed) shows it as it is, never as markup or a link, and says all it has to say
// after the quote.
class TestPlainTextBoxes : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        qputenv("VELMORA_SITE_URL", stub.base().toUtf8());
        folder = std::make_unique<QTemporaryDir>();
        window = apptest::freshMainWindow({{QStringLiteral("AppSettings.autoUpdate"), false}});
        account = testsupport::BudgetFixture::addAccount(window->document, QStringLiteral("Checking"));
        window->document.setModified(false);
    }

    void cleanup()
    {
        answers.reset();
        window.reset();
        folder.reset();
    }

    void outsideTextStaysText_data()
    {
        QTest::addColumn<Provoke>("provoke");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("quote");  // the outside text, as written
        QTest::addColumn<QString>("advice"); // what the box says after it

        QTest::newRow("update: the server's download link") << Provoke([this](MainWindow& w, const QString&) {
            stub.answer(200, testsupport::UpdateStub::description(versionMajor() + 1, 0, 0,
                                                                  markup.toHtmlEscaped().toUtf8()));
            w.checkForUpdates(false);
            QTRY_VERIFY_WITH_TIMEOUT(w.updateChecker().replyReady(), 30000);
            answerEveryDialog();
            // Yes to the download: the refusal that follows quotes the link.
            answers->answerQuestionsWith(QStringLiteral("&Yes"));
            w.showUpdateResult();
        }) << QStringLiteral("Check Updates") << markup << QString();
        QTest::newRow("ledger: a date typed into a cell") << Provoke([this](MainWindow& w, const QString&) {
            testsupport::BudgetFixture::addSimple(w.document, account, 0, QDate(2024, 5, 1), -100,
                                                  QStringLiteral("Shop"));
            typeIntoLedger(w, XDataField::Date, markup);
        }) << QStringLiteral("Transaction Error") << markup
                                                          << QString();
        QTest::newRow("ledger: an envelope name typed into a cell")
            << Provoke([this](MainWindow& w, const QString&) {
                   testsupport::BudgetFixture::addSimple(w.document, account, 0, QDate(2024, 5, 1), -100,
                                                         QStringLiteral("Shop"));
                   typeIntoLedger(w, XDataField::Envelope, markup);
               })
            << QStringLiteral("Transaction Error") << markup
            << QStringLiteral("is not an envelope. Pick one from the list, or press Escape");
        QTest::newRow("ledger: a cleared record of an account named with markup")
            << Provoke([this](MainWindow& w, const QString&) {
                   account = testsupport::BudgetFixture::addAccount(w.document, markup);
                   XTemplate cleared;
                   cleared.type = Simple;
                   cleared.account = account;
                   cleared.envelope = 0;
                   cleared.date = QDate(2024, 5, 1);
                   cleared.pyto = QStringLiteral("Shop");
                   cleared.amount = -100;
                   cleared.actCleared = Cleared;
                   w.document.manager.createItem(cleared);
                   typeIntoLedger(w, XDataField::Payment, QStringLiteral("2.00"));
               })
            << QStringLiteral("Transaction Cleared.") << markup << QStringLiteral("Change it anyway?");

        // The statements come in through File > Import, with the file picked in its dialog.
        QTest::newRow("import: a CSV Type value")
            << importing(QStringLiteral("type.csv"),
                         "Date,Payee,Amount,Kind\n06/03/24,COFFEE SHOP,4.50,DEBIT\n"
                         "06/04/24,PAYROLL,1200.00,<a href=file:///etc/passwd>x</a>\n")
            << QStringLiteral("Problem Importing File") << QStringLiteral("<a href=file:///etc/passwd>x</a>")
            << QStringLiteral("Export the statement with signed amounts");
        QTest::newRow("import: a web page saved as .ofx")
            << importing(QStringLiteral("statement.ofx"),
                         "<html><body><h1>Sign in</h1><p>Your session has ended.</p></body></html>\n")
            // The reader quotes the file's beginning with its tags in capitals.
            << QStringLiteral("Problem Importing File") << QStringLiteral("<HTML><BODY><H1>Sign in</H1>")
            << QStringLiteral("download the statement from your bank again");
        // The name's slash makes "<b>x<" a folder, the file inside it "b>.csv".
        QTest::newRow("import: a statement file name with markup")
            << importing(QStringLiteral("<b>x</b>.csv"), "Date,Payee,Amount\n")
            << QStringLiteral("Importing File") << QStringLiteral("<b>x</b>.csv")
            << QStringLiteral("Velmora found no line in it with a date and an amount.");
    }

    void outsideTextStaysText()
    {
        QFETCH(Provoke, provoke);
        QFETCH(QString, title);
        QFETCH(QString, quote);
        QFETCH(QString, advice);
        testsupport::FixedClock clock(QDate(2024, 6, 30));
        testsupport::UrlRecorder recorder(
            {QStringLiteral("https"), QStringLiteral("http"), QStringLiteral("file")});
        BoxFormats formats;
        provoke(*window, folder->path());
        QTRY_VERIFY_WITH_TIMEOUT(!formats.shown.isEmpty(), 30000);
        QTest::qWait(0);
        bool quoted = false;
        for (const ShownBox& box : std::as_const(formats.shown)) {
            QVERIFY2(box.plain, qPrintable(box.title + QStringLiteral(": ") + box.text));
            const qsizetype at = box.title == title ? box.text.indexOf(quote) : -1;
            quoted = quoted || (at >= 0 && box.text.indexOf(advice, at + quote.size()) >= 0);
        }
        QVERIFY2(quoted, qPrintable(QStringLiteral("no \"%1\" box quoting the text with the advice after it; "
                                                   "shown: %2")
                                        .arg(title, answers ? answers->seen().join(u'|') : QString())));
        QVERIFY(recorder.urls.isEmpty());
    }

private:
    // Answers every box and dialog from now until the case ends: the import's options with
    // the account, its file dialog with the statement, each box with OK or, asked, No.
    void answerEveryDialog(const QString& file = QString())
    {
        answers = std::make_unique<importtest::Answerer>(
            [](XImportDialog* options) { options->comboAct->setCurrentText(QStringLiteral("Checking")); });
        answers->chooseFile(file);
    }

    // Types the text into the first row's cell of the field in the account's ledger, as a
    // user does, and leaves the cell by Return.
    void typeIntoLedger(MainWindow& w, XDataField field, const QString& text)
    {
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        auto* view = static_cast<QTableView*>(apptest::accountPage(w, account)->tableView);
        answerEveryDialog();
        apptest::typeIntoCell(view, cellOf(view->model(), 0, field), text);
    }

    // Writes the statement under the folder and imports it as File > Import does.
    Provoke importing(const QString& name, const QByteArray& bytes)
    {
        return [this, name, bytes](MainWindow& w, const QString& folder) {
            const QString path = folder + QLatin1Char('/') + name;
            QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
            file.close();
            answerEveryDialog(path);
            w.doFileImport();
        };
    }

    testsupport::UpdateStub stub;
    std::unique_ptr<QTemporaryDir> folder;
    std::unique_ptr<MainWindow> window;
    std::unique_ptr<importtest::Answerer> answers;
    qint32 account = -1;
};

QTEST_MAIN(TestPlainTextBoxes)
#include "tst_plaintextboxes.moc"

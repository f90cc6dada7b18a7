#include "app/mainwindow.h"
#include "app/version.h"
#include "ledger/xaccountview.h"
#include "ledger/xmodel.h"
#include "ledger/xtableview.h"
#include "model/velmoradata.h"

#include <QAbstractButton>
#include <QLabel>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <memory>

#include "tests/app/freshmainwindow.h"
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

// Answers every message box while it lives, Yes where the box has it and else OK or its
// first button, and keeps how each one showed its text: QMessageBox reads a text with a tag
// as rich unless told otherwise. Any other dialog is accepted.
class BoxWatch
{
public:
    BoxWatch()
    {
        QObject::connect(&poll, &QTimer::timeout, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            auto* box = qobject_cast<QMessageBox*>(modal);
            // The import's options are taken as they are, so that the statement is read.
            if (!box && qobject_cast<QDialog*>(modal)) {
                static_cast<QDialog*>(modal)->accept();
                return;
            }
            if (!box || answered.contains(box))
                return;
            answered << box;
            ShownBox seen{box->windowTitle(), box->text(), true};
            for (QLabel* label : box->findChildren<QLabel*>()) {
                const bool rich =
                    label->textFormat() == Qt::RichText
                    || (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text()));
                if (!label->text().isEmpty() && (rich || label->openExternalLinks()))
                    seen.plain = false;
            }
            shown << seen;
            QTimer::singleShot(0, box, [box] {
                QAbstractButton* button = box->button(QMessageBox::Yes);
                if (!button)
                    button = box->button(QMessageBox::Ok);
                (button ? button : box->buttons().value(0))->click();
            });
        });
        poll.start(0);
    }

    QList<ShownBox> shown;

private:
    QTimer poll;
    QList<QPointer<QMessageBox>> answered;
};

using Provoke = std::function<void(MainWindow&, const QString& folder)>;

} // namespace

Q_DECLARE_METATYPE(Provoke)

// Every box that quotes outside text (a server's, a statement's, a file name, a name the
// user typed) shows it as it is, never as markup or a link.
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
        window.reset();
        folder.reset();
    }

    void outsideTextStaysText_data()
    {
        QTest::addColumn<Provoke>("provoke");
        QTest::addColumn<QString>("title");

        QTest::newRow("update: the server's download link") << Provoke([this](MainWindow& w, const QString&) {
            stub.answer(200, testsupport::UpdateStub::description(versionMajor() + 1, 0, 0,
                                                                  markup.toHtmlEscaped().toUtf8()));
            w.checkForUpdates(false);
            QTRY_VERIFY_WITH_TIMEOUT(w.updateChecker().replyReady(), 30000);
            w.showUpdateResult();
        }) << QStringLiteral("Check Updates");
        QTest::newRow("ledger: a date typed into a cell") << Provoke([this](MainWindow& w, const QString&) {
            testsupport::BudgetFixture::addSimple(w.document, account, 0, QDate(2024, 5, 1), -100,
                                                  QStringLiteral("Shop"));
            XAccountView* page = apptest::accountPage(w, account);
            QAbstractItemModel* model = static_cast<QTableView*>(page->tableView)->model();
            int dateColumn = 0;
            while (XModel::columnField(dateColumn) != XDataField::Date)
                ++dateColumn;
            model->setData(model->index(0, dateColumn), markup);
        }) << QStringLiteral("Transaction Error");
    }

    void outsideTextStaysText()
    {
        QFETCH(Provoke, provoke);
        QFETCH(QString, title);
        testsupport::FixedClock clock(QDate(2024, 6, 30));
        testsupport::UrlRecorder recorder;
        BoxWatch watch;
        provoke(*window, folder->path());
        QTRY_VERIFY_WITH_TIMEOUT(!watch.shown.isEmpty(), 30000);
        QTest::qWait(0);
        bool quoted = false;
        for (const ShownBox& box : watch.shown) {
            QVERIFY2(box.plain, qPrintable(box.title + QStringLiteral(": ") + box.text));
            quoted = quoted || (box.title == title && box.text.contains(QStringLiteral("<h1>Read me")));
        }
        QVERIFY2(quoted, qPrintable(QStringLiteral("no \"%1\" box quoting the text").arg(title)));
        QVERIFY(recorder.urls.isEmpty());
    }

private:
    testsupport::UpdateStub stub;
    std::unique_ptr<QTemporaryDir> folder;
    std::unique_ptr<MainWindow> window;
    qint32 account = -1;
};

QTEST_MAIN(TestPlainTextBoxes)
#include "tst_plaintextboxes.moc"

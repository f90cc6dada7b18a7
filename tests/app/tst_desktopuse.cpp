// The main window as a desktop user meets it: its menus after a report was printed, the
// keys of its commands, the folders its file dialogs start in, the room its fields give
// their texts, and dialogs that cannot grow.

#include "app/aboutdialog.h"
#include "app/configdialog.h"
#include "app/maintabview.h"
#include "app/mainwindow.h"
#include "app/startwizarddialog.h"
#include "ledger/xtableview.h"
#include "panes/accountlistmodel.h"
#include "panes/accountlistview.h"
#include "panes/accountlistwidget.h"
#include "panes/accountpropertiesdialog.h"
#include "panes/envelopelistview.h"
#include "panes/envelopelistwidget.h"
#include "reports/accountbalancedialog.h"
#include "reports/envelopesummarydialog.h"
#include "shell/messageboxdialog.h"
#include "shell/printpreviewdialog.h"
#include "shell/selectdatedialog.h"
#include "tests/app/freshmainwindow.h"
#include "tests/support/answerdialogs.h"
#include "tests/support/budgetfixture.h"
#include "tests/support/offscreenscreen.h"
#include "tests/support/part.h"
#include "tests/support/urlrecorder.h"
#include "tests/support/whenmodal.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrintPreviewWidget>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <memory>

using testsupport::BudgetFixture;
using testsupport::part;
using testsupport::whenModal;

namespace {

// How a report's pages leave the program.
enum class Output { AccountBalancePreview, EnvelopeSummaryPreview, AccountBalancePdf };

// The file dialogs of the program, each opened by its own command.
enum class FileCommand { Open, SaveAs, Import, ReportExport, LedgerExport, BackupFolder };

// Where a file dialog is expected to start.
enum class Start { Documents, Home, BudgetFolder, Remembered };

} // namespace

Q_DECLARE_METATYPE(Output)
Q_DECLARE_METATYPE(FileCommand)
Q_DECLARE_METATYPE(Start)
Q_DECLARE_METATYPE(std::function<QDialog*(QWidget*)>)

namespace {

// What a menu shows of its font: the size the font engine reports for it, the room a new
// menu of the same entries asks for, and the pixels it draws.
struct MenuLook
{
    qreal pointSize = 0;
    int pixelSize = 0;
    QSize freshHint;
    QImage image;
};

MenuLook lookOf(QMenu* menu)
{
    MenuLook look;
    const QFontInfo info(menu->font());
    look.pointSize = info.pointSizeF();
    look.pixelSize = info.pixelSize();
    QMenu fresh;
    for (QAction* action : menu->actions())
        fresh.addAction(action->text());
    look.freshHint = fresh.sizeHint();
    menu->resize(menu->sizeHint());
    look.image = menu->grab().toImage();
    return look;
}

// Closes the preview once it has painted its page.
void closePreviewWhenPainted()
{
    whenModal<PrintPreviewDialog>([](PrintPreviewDialog* preview) {
        auto* widget = preview->findChild<QPrintPreviewWidget*>();
        QSignalSpy painted(widget, &QPrintPreviewWidget::paintRequested);
        widget->updatePreview();
        preview->close();
        QVERIFY(!painted.isEmpty());
    });
}

// Whether the edit shows the whole of its text: with the cursor after the last character,
// the first character is still at the left edge, so nothing has scrolled out of sight.
bool showsWhole(QLineEdit* edit)
{
    edit->end(false);
    edit->grab(); // the edit places its text while it paints
    return edit->cursorPositionAt(QPoint(0, edit->height() / 2)) == 0;
}

QString documentsFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

} // namespace

class TestDesktopUse : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<MainWindow> makeWindow()
    {
        auto window = apptest::freshMainWindow();
        BudgetFixture::addAccount(window->document, QStringLiteral("Checking"));
        BudgetFixture::addEnvelope(window->document, QStringLiteral("Food"));
        window->accountListWidget()->listModel->onReloaded();
        window->document.setModified(false);
        return window;
    }

    QAction* action(MainWindow& window, const char* name) { return part<QAction>(&window, name); }

    QTemporaryDir scratch;
    testsupport::UrlRecorder recorder;

private slots:
    void initTestCase()
    {
        QVERIFY(scratch.isValid());
        QVERIFY(QDir().mkpath(documentsFolder()));
    }

    void menusAfterPrinting_data()
    {
        QTest::addColumn<Output>("output");
        QTest::newRow("account balance preview") << Output::AccountBalancePreview;
        QTest::newRow("envelope summary preview") << Output::EnvelopeSummaryPreview;
        QTest::newRow("account balance printed to PDF") << Output::AccountBalancePdf;
    }

    // Composing pages for the printer leaves the screen's fonts as they were: the menus
    // keep their size and draw their entries as before.
    void menusAfterPrinting()
    {
        QFETCH(Output, output);
        auto window = makeWindow();
        QMenu* file = window->menuBar()->actions().first()->menu();
        const MenuLook before = lookOf(file);

        // Every report prints rows of its own, as well as its title.
        if (output == Output::EnvelopeSummaryPreview) {
            EnvelopeSummaryDialog report(window->envelopeListWidget()->view->model(), window.get());
            report.onSelectAll();
            closePreviewWhenPainted();
            report.onPreview();
        } else {
            AccountBalanceDialog report(window->accountListWidget()->listView->model(), window.get());
            if (output == Output::AccountBalancePdf) {
                const QString pdf = scratch.filePath(QStringLiteral("balance.pdf"));
                testsupport::answerPrintDialog(pdf);
                report.onPrint();
                QVERIFY(QFileInfo(pdf).size() > 0);
            } else {
                closePreviewWhenPainted();
                report.onPreview();
            }
        }

        const MenuLook after = lookOf(file);
        QCOMPARE(after.pointSize, before.pointSize);
        QCOMPARE(after.pixelSize, before.pixelSize);
        QCOMPARE(after.freshHint, before.freshHint);
        QVERIFY2(after.image == before.image, "the menu draws its entries differently");
    }

    void standardKeys_data()
    {
        QTest::addColumn<QString>("actionName");
        QTest::addColumn<QKeySequence>("keys");
        QTest::newRow("new") << "actionFileNew" << QKeySequence(QKeySequence::New);
        QTest::newRow("open") << "actionFileOpen" << QKeySequence(QKeySequence::Open);
        QTest::newRow("save") << "actionFileSave" << QKeySequence(QKeySequence::Save);
        // Where the desktop names no Save As key, the one the others use.
        const QList<QKeySequence> saveAs = QKeySequence::keyBindings(QKeySequence::SaveAs);
        QTest::newRow("save as") << "actionFileSaveAs"
                                 << (saveAs.isEmpty() ? QKeySequence(QStringLiteral("Ctrl+Shift+S"))
                                                      : saveAs.first());
        QTest::newRow("help contents") << "actionHelpContents" << QKeySequence(QKeySequence::HelpContents);
        QTest::newRow("account ledger") << "actionViewOpenAccount" << QKeySequence(QStringLiteral("Ctrl+A"));
        QTest::newRow("envelope ledger")
            << "actionViewOpenEnvelope" << QKeySequence(QStringLiteral("Ctrl+E"));
    }

    // Each key reaches its command, and no other command shares it.
    void standardKeys()
    {
        QFETCH(QString, actionName);
        QFETCH(QKeySequence, keys);
        QVERIFY(!keys.isEmpty());
        auto window = makeWindow();
        window->show();
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));

        QAction* command = action(*window, qPrintable(actionName));
        QCOMPARE(command->shortcut(), keys);
        int sharing = 0;
        for (QAction* other : window->findChildren<QAction*>()) {
            if (other->shortcuts().contains(keys))
                ++sharing;
        }
        QCOMPARE(sharing, 1);

        // Only whether the key arrives is asked here; what each command does is tested with
        // the command itself.
        command->disconnect(SIGNAL(triggered(bool)));
        QSignalSpy triggered(command, &QAction::triggered);
        QTest::keySequence(window.get(), keys);
        QCOMPARE(triggered.count(), 1);
    }

    // The platform's Quit key is the ledger's quick-filter key, so Exit does not take it:
    // Ctrl+Q in a ledger still goes to the quick filter, and the window stays open.
    void ledgerKeepsCtrlQ()
    {
        auto window = makeWindow();
        window->show();
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        window->mainTabView()->openAccountView(window->document.accounts.accountAt(1)->id,
                                               XViewFilterMode::ViewAll);
        QWidget* page = window->mainTabView()->currentWidget();
        auto* quickFilter = part<QLineEdit>(page, "editQuickFilter");
        QTRY_VERIFY(page->findChild<XTableView*>()->hasFocus());

        QTest::keySequence(QApplication::focusWidget(), QKeySequence(QStringLiteral("Ctrl+Q")));
        QVERIFY(quickFilter->hasFocus());
        QVERIFY(window->isVisible());
    }

    // The mnemonics of the save question's Discard and of the import command.
    void mnemonics()
    {
        auto window = makeWindow();
        QCOMPARE(action(*window, "actionFileImport")->text(), QStringLiteral("&Import Transactions..."));

        window->document.setModified(true);
        QString discardText;
        bool answeredByKey = false;
        whenModal<QMessageBox>([&](QMessageBox* box) {
            discardText = box->button(QMessageBox::Discard)->text();
            box->activateWindow();
            if (QTest::qWaitForWindowActive(box)) {
                // Alt with the underlined letter answers the question.
                whenModal<StartWizardDialog>([](StartWizardDialog* wizard) { wizard->reject(); });
                QTest::keyClick(box, Qt::Key_D, Qt::AltModifier);
                answeredByKey = QTest::qWaitFor([box]() { return !box->isVisible(); });
            }
            if (!answeredByKey)
                box->button(QMessageBox::Cancel)->click();
        });
        window->doFileNew();
        QCOMPARE(discardText, QStringLiteral("&Discard"));
        QVERIFY(answeredByKey);
        QCOMPARE(BudgetFixture::accountNames(window->document), QStringList{"New Account"});
    }

    void fileDialogFolders_data()
    {
        QTest::addColumn<FileCommand>("command");
        QTest::addColumn<bool>("budgetOpen");
        QTest::addColumn<QString>("rememberedKey"); // a folder the command keeps, when set
        QTest::addColumn<Start>("start");

        const struct
        {
            const char* name;
            FileCommand command;
        } commands[] = {
            {"open", FileCommand::Open},
            {"save as", FileCommand::SaveAs},
            {"import", FileCommand::Import},
            {"report export", FileCommand::ReportExport},
            {"ledger export", FileCommand::LedgerExport},
            {"backup folder", FileCommand::BackupFolder},
        };
        for (const auto& c : commands) {
            QTest::addRow("%s, no budget", c.name) << c.command << false << QString() << Start::Documents;
            QTest::addRow("%s, open budget", c.name) << c.command << true << QString() << Start::BudgetFolder;
        }
        QTest::newRow("open, no budget, no documents folder")
            << FileCommand::Open << false << QString() << Start::Home;
        QTest::newRow("import, remembered")
            << FileCommand::Import << true << "XImport.Dir" << Start::Remembered;
        QTest::newRow("report export, remembered export folder")
            << FileCommand::ReportExport << true << "Default.ExportDir" << Start::Remembered;
        QTest::newRow("report export, remembered for the report")
            << FileCommand::ReportExport << true << "AccountBalanceDialog.ExportFileName"
            << Start::Remembered;
        QTest::newRow("ledger export, remembered for the ledger")
            << FileCommand::LedgerExport << false << "XTableView.ExportFileName" << Start::Remembered;
    }

    // A file dialog starts in the folder its command remembers; without one, in the open
    // budget's folder; without a budget file, in the user's documents folder (the home
    // folder when there is none). Never in the folder the program was started from.
    void fileDialogFolders()
    {
        QFETCH(FileCommand, command);
        QFETCH(bool, budgetOpen);
        QFETCH(QString, rememberedKey);
        QFETCH(Start, start);

        auto window = makeWindow();
        const QString budgetFolder = scratch.filePath(QStringLiteral("budgets"));
        const QString rememberedFolder = scratch.filePath(QStringLiteral("remembered"));
        QVERIFY(QDir().mkpath(budgetFolder) && QDir().mkpath(rememberedFolder));
        if (budgetOpen) {
            const QString path = budgetFolder + QStringLiteral("/home.vmq");
            BudgetFixture::writeFile(path, {QStringLiteral("Checking")});
            window->openFile(path);
            QCOMPARE(window->fileSession().currentPath(), path);
        }
        if (!rememberedKey.isEmpty())
            window->document.settings.setValue(SettingsScope::Application, rememberedKey, rememberedFolder);
        const bool hideDocuments = start == Start::Home;
        if (hideDocuments)
            QVERIFY(QDir(documentsFolder()).removeRecursively());

        QString startedIn;
        whenModal<QFileDialog>([&](QFileDialog* dialog) {
            startedIn = dialog->directory().absolutePath();
            dialog->reject();
        });
        switch (command) {
        case FileCommand::Open:
            window->doFileOpen();
            break;
        case FileCommand::SaveAs:
            window->doFileSaveAs();
            break;
        case FileCommand::Import:
            window->doFileImport();
            break;
        case FileCommand::ReportExport: {
            AccountBalanceDialog report(window->accountListWidget()->listView->model(), window.get());
            report.onExport();
            break;
        }
        case FileCommand::LedgerExport: {
            window->mainTabView()->openAccountView(window->document.accounts.accountAt(1)->id,
                                                   XViewFilterMode::ViewAll);
            QAction exportLedger;
            exportLedger.setData(3);
            window->mainTabView()->currentWidget()->findChild<XTableView*>()->doPrintAction(&exportLedger);
            break;
        }
        case FileCommand::BackupFolder: {
            ConfigDialog settings(0, window.get());
            settings.backupDirectory();
            break;
        }
        }
        if (hideDocuments)
            QVERIFY(QDir().mkpath(documentsFolder()));

        const QString expected[] = {documentsFolder(), QDir::homePath(), budgetFolder, rememberedFolder};
        QCOMPARE(startedIn, QDir(expected[int(start)]).absolutePath());
        QVERIFY(startedIn != QDir::currentPath());
    }

    // At the default font the starting balance shows a formula such as the one the README
    // gives, and each ledger's quick filter its whole placeholder.
    void fieldsFitTheirText()
    {
        auto window = makeWindow();
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QCOMPARE(QApplication::font(), QFont());

        QString typed;
        bool whole = false;
        whenModal<AccountPropertiesDialog>([&](AccountPropertiesDialog* dialog) {
            dialog->startBal->setFocus();
            dialog->startBal->selectAll();
            QTest::keyClicks(dialog->startBal, QStringLiteral("=1000+2*250.25"));
            typed = dialog->startBal->text();
            whole = showsWhole(dialog->startBal);
            dialog->reject();
        });
        window->accountListWidget()->listView->onInsertAccount();
        QCOMPARE(typed, QStringLiteral("=1000+2*250.25"));
        QVERIFY2(whole, "the starting balance cuts the formula off");

        // A balance of many digits, as a ledger's balance label shows it beside the filter.
        XTemplate opening;
        opening.type = 2;
        opening.account = window->document.accounts.accountAt(1)->id;
        opening.envelope = window->document.envelopes.envelopeByName("Food")->id;
        opening.date = QDate(2025, 1, 31);
        opening.amount = -123456789;
        window->document.manager.createItem(opening);
        window->mainTabView()->openAccountView(window->document.accounts.accountAt(1)->id,
                                               XViewFilterMode::ViewAll);
        window->mainTabView()->openEnvelopeView(window->document.envelopes.envelopeByName("Food")->id,
                                                XViewFilterMode::ViewAll);
        for (int i = 0; i < window->mainTabView()->count(); ++i) {
            window->mainTabView()->setCurrentIndex(i);
            auto* quickFilter = part<QLineEdit>(window->mainTabView()->widget(i), "editQuickFilter");
            QTRY_VERIFY(quickFilter->isVisible());
            QCOMPARE(quickFilter->placeholderText(), QStringLiteral("Quick Filter"));
            // A typed text takes the room its placeholder takes and more: the clear button
            // and the cursor.
            quickFilter->setText(quickFilter->placeholderText());
            QVERIFY2(showsWhole(quickFilter), qPrintable(window->mainTabView()->tabText(i)));
            quickFilter->clear();
        }
    }

    void dialogsThatCannotGrow_data()
    {
        QTest::addColumn<std::function<QDialog*(QWidget*)>>("make");
        using Make = std::function<QDialog*(QWidget*)>;
        QTest::newRow("start wizard") << Make([](QWidget* p) { return new StartWizardDialog(p); });
        QTest::newRow("settings") << Make([](QWidget* p) { return new ConfigDialog(0, p); });
        QTest::newRow("about") << Make([](QWidget* p) { return new AboutDialog(p); });
        QTest::newRow("message") << Make([](QWidget* p) {
            return new MessageBoxDialog(QStringLiteral("Test.information"), QStringLiteral("Title"),
                                        QStringLiteral("Text"), QDialogButtonBox::Ok, p);
        });
        QTest::newRow("date") << Make(
            [](QWidget* p) { return new SelectDateDialog(p, QDate(2025, 1, 31), QStringLiteral("Date:")); });
    }

    // A dialog whose content has no use for more room is shown at one fixed size, so the
    // window manager offers neither resizing nor maximising it.
    void dialogsThatCannotGrow()
    {
        QFETCH(std::function<QDialog*(QWidget*)>, make);
        auto window = makeWindow();
        std::unique_ptr<QDialog> dialog(make(window.get()));
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
        QCOMPARE(dialog->minimumSize(), dialog->maximumSize());
        QCOMPARE(dialog->size(), dialog->minimumSize());
        QVERIFY(!(dialog->windowFlags() & Qt::WindowMaximizeButtonHint));
        dialog->hide();
    }
};

int main(int argc, char** argv)
{
    // The screen of the desktop the window was tried on.
    QTemporaryDir config;
    if (!testsupport::useOffscreenScreen(config.path(), 1600, 1000))
        return 1;
    QApplication app(argc, argv);
    Q_INIT_RESOURCE(velmora);
    TestDesktopUse test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_desktopuse.moc"

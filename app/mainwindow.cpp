#include "app/mainwindow.h"

#include "app/commandblock.h"
#include "app/configdialog.h"
#include "app/filetypeof.h"
#include "app/maintabview.h"
#include "app/snapshotfolder.h"
#include "app/version.h"
#include "foundation/ovscreenfit.h"
#include "import/statementkinds.h"
#include "ledger/xcelldelegate.h"
#include "ledger/xitemdialog.h"
#include "ledger/xtableview.h"
#include "model/settingskeys.h"
#include "panes/accountlistmodel.h"
#include "panes/accountlistview.h"
#include "panes/accountlistwidget.h"
#include "panes/envelopelistmodel.h"
#include "panes/envelopelistview.h"
#include "panes/envelopelistwidget.h"
#include "reports/accountbalancedialog.h"
#include "reports/envelopeactivitydialog.h"
#include "reports/envelopesummarydialog.h"
#include "shell/siteaddress.h"
#include "templates/xtemplatedialog.h"
#include "templates/xtemplatelistview.h"
#include "templates/xtemplatelistwidget.h"
#include "ui_mainwindow.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeySequence>
#include <QNetworkReply>
#include <QScreen>
#include <QShowEvent>
#include <QSplitter>
#include <QTimer>
#include <QUuid>

namespace {

// The lists of the pane tabs, as the stored tab order numbers them.
enum ListPane : int { AccountPane = 0, EnvelopePane = 1, TemplatePane = 2, PaneCount = 3 };

// Which list each tab position holds.
const SettingsKeys::Key listTabKeys[PaneCount] = {SettingsKeys::ListTabs0, SettingsKeys::ListTabs1,
                                                  SettingsKeys::ListTabs2};

} // namespace

MainWindow::MainWindow(QWidget* parent)
    : MainWindowFace(parent)
    , ui(std::make_unique<Ui::MainWindow>())
    , session(document)
    , updates(document.settings)
{
    ui->setupUi(this);
    // The platform's own keys for the commands that have no key of their own. Exit keeps
    // none: the platform's Quit key is the ledgers' quick-filter key, and a slip there must
    // not end the program.
    ui->actionFileNew->setShortcuts(QKeySequence::New);
    // Plain X11 desktops name no Save As key; Ctrl+Shift+S is the one the others use.
    QList<QKeySequence> saveAs = QKeySequence::keyBindings(QKeySequence::SaveAs);
    if (saveAs.isEmpty())
        saveAs.append(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    ui->actionFileSaveAs->setShortcuts(saveAs);
    ui->actionHelpContents->setShortcuts(QKeySequence::HelpContents);
    setStyleSheet(
        QStringLiteral("QScrollBar:vertical { width: 1.2em; } QScrollBar:horizontal { height: 1.2em; }"));

    accountPane = new AccountListWidget(this);
    envelopePane = new EnvelopeListWidget(this);
    templatePane = new XTemplateListWidget(this);

    ui->listTabs->hide();
    ui->listSplitter->hide();

    ledgerTabs = new MainTabView(this);
    ui->mainTabLayout->addWidget(ledgerTabs);

    connect(&poller, &CommandBlockPoller::commandTaken, this, &MainWindow::takePostedCommand);

    document.setModified(false);
}

MainWindow::~MainWindow()
{
    // A window still shown would be hidden only by the widget's own destructor, once the
    // budget is gone, and its panes and ledgers read the budget as they hide.
    hide();
}

MainTabView* MainWindow::mainTabView() const
{
    return static_cast<MainTabView*>(ledgerTabs);
}

void MainWindow::setPostedFileImport(std::function<void(const QString&)> import)
{
    postedFileImport = std::move(import);
}

void MainWindow::init()
{
    const QList<QScreen*> screens = QGuiApplication::screens();
    if (!screens.isEmpty()) {
        const QRect screen = screens.first()->geometry();
        const int w = (screen.width() * 8) / 10;
        const int h = (screen.height() * 8) / 10;
        resize(w, h);
        move((screen.width() - w) / 2, (screen.height() - h) / 2);
        const int listWidth = (w * 5) / 16;
        ui->mainSplitter->setSizes({listWidth, w - listWidth});
    }
    // A ledger that needs more room than the window has widens it; the window then moves so
    // that it stays on its screen.
    ovKeepOnScreen(this);

    // Snapshots of runs that crashed would otherwise stay in the temporary folder for good.
    SnapshotFolder::clearDeadRuns();

    connectActions();
    applyTabMode();
    restoreWindowState();
    connectListFit();

    const QStringList args = QCoreApplication::arguments();
    bool openIt = true;
    if (args.size() > 1) {
        const int type = fileTypeOf(args.at(1));
        switch (type) {
        case FileTypeData:
        // Opened to say why it cannot be read.
        case FileTypeUnreadable:
            session.setCurrentPath(args.at(1));
            break;
        default:
            // A statement, imported at an idle tick, leaves the budget to open as usual.
            openIt = statementKindOfCommand(type) != nullptr;
            break;
        }
    }
    if (openIt && !session.currentPath().isEmpty())
        openFile(session.currentPath());

    updateTitle();
    connect(&updates.network(), &QNetworkAccessManager::finished, this, &MainWindow::processNetworkRequest);
}

void MainWindow::connectActions()
{
    connect(ui->actionFileOpen, &QAction::triggered, this, &MainWindow::doFileOpen);
    connect(ui->actionFileSave, &QAction::triggered, this, &MainWindow::doFileSave);
    connect(ui->actionFileNew, &QAction::triggered, this, &MainWindow::doFileNew);
    connect(ui->actionFileSaveAs, &QAction::triggered, this, &MainWindow::doFileSaveAs);
    connect(ui->actionFileRevert, &QAction::triggered, this, &MainWindow::doFileRevert);
    connect(ui->actionFileImport, &QAction::triggered, this, &MainWindow::doFileImport);
    connect(ui->actionFileCreateCheckpoint, &QAction::triggered, this, &MainWindow::doFileCreateCheckpoint);
    connect(ui->actionFileRestoreCheckpoint, &QAction::triggered, this, &MainWindow::doFileRestoreCheckpoint);
    connect(ui->actionFileSettings, &QAction::triggered, this, &MainWindow::doFileSettings);
    connect(ui->actionFileExit, &QAction::triggered, this, &MainWindow::doFileExit);
    connect(ui->actionViewOpenAccount, &QAction::triggered, mainTabView(), &MainTabView::doOpenAccountView);
    connect(ui->actionViewOpenEnvelope, &QAction::triggered, mainTabView(), &MainTabView::doOpenEnvelopeView);
    connect(ui->actionViewAllocationPlan, &QAction::triggered, templatePane->view,
            &XTemplateListView::onEditAPlan);
    connect(ui->actionHelpContents, &QAction::triggered, this, &MainWindow::doHelpContents);
    connect(ui->actionHelpUpdates, &QAction::triggered, this, &MainWindow::doHelpUpdates);
    connect(ui->actionHelpWebsite, &QAction::triggered, this, &MainWindow::doHelpWebsite);
    connect(ui->actionResetMessages, &QAction::triggered, this, &MainWindow::doResetMessages);
    connect(ui->actionHelpAbout, &QAction::triggered, this, &MainWindow::doHelpAbout);
}

void MainWindow::connectListFit()
{
    listFit = new QTimer(this);
    listFit->setSingleShot(true);
    listFit->setInterval(0);
    connect(listFit, &QTimer::timeout, this, &MainWindow::fitListsToTheirTexts);
    const auto fitSoon = [this]() { listFit->start(); };
    // Names come and go with the budget, a rename, an insertion; a ledger takes its room.
    for (QAbstractItemModel* list : {static_cast<QAbstractItemModel*>(accountPane->listModel),
                                     static_cast<QAbstractItemModel*>(envelopePane->model)}) {
        connect(list, &QAbstractItemModel::modelReset, this, fitSoon);
        connect(list, &QAbstractItemModel::rowsInserted, this, fitSoon);
        connect(list, &QAbstractItemModel::dataChanged, this, fitSoon);
    }
    connect(ui->listTabs, &QTabWidget::currentChanged, this, fitSoon);
    connect(ledgerTabs, &QTabWidget::currentChanged, this, fitSoon);
    connect(ui->mainSplitter, &QSplitter::splitterMoved, this, [this]() { listsPlaced = true; });
}

void MainWindow::showEvent(QShowEvent* event)
{
    MainWindowFace::showEvent(event);
    if (listFit)
        listFit->start();
}

int MainWindow::ledgerWantedWidth() const
{
    QWidget* page = ledgerTabs->currentWidget();
    const XTableView* table = page ? page->findChild<XTableView*>() : nullptr;
    if (!table || !table->isVisible())
        return 0;
    return table->wantedWidth() + ui->docFrame->width() - table->width();
}

void MainWindow::fitListsToTheirTexts()
{
    const QList<int> sizes = ui->mainSplitter->sizes();
    if (!isVisible() || sizes.size() < 2)
        return;
    // A ledger whose dates and amounts lack room widens the window as far as its screen
    // allows, before the text columns are all that gives way.
    const int ledgerLack = ledgerWantedWidth() - ui->docFrame->width();
    const int screenLeft = ovScreenRoom(this).width() - frameGeometry().width();
    QWidget* page = ledgerTabs->currentWidget();
    if (page != ledgerGrownFor) {
        ledgerGrownFor = page;
        ledgerGrownWidth = this->width();
    }
    const bool sizedByUser = this->width() != ledgerGrownWidth;
    if (qMin(ledgerLack, screenLeft) > 0 && !sizedByUser && !isMaximized() && !isFullScreen()) {
        resize(this->width() + qMin(ledgerLack, screenLeft), height());
        ledgerGrownWidth = this->width();
        listFit->start();
        return;
    }
    if (listsPlaced)
        return;
    QWidget* area = ui->listFrame;
    int wanted = 0;
    const TreeListView* const lists[] = {accountPane->listView, envelopePane->view};
    for (const TreeListView* list : lists) {
        if (list->isVisible())
            wanted = qMax(wanted, list->wantedWidth() + area->width() - list->width());
    }
    const int total = sizes.at(0) + sizes.at(1);
    // A ledger keeps at least half the window, and all it needs.
    const int ledgers = qMax(ui->docFrame->minimumSizeHint().width(), ledgerWantedWidth());
    const int most = qMin(total / 2, total - ledgers);
    const int target = qMin(wanted, area->maximumWidth());
    // Beside a ledger that leaves the lists too little, the window grows as far as its screen
    // allows; the next fit shares out the wider window.
    const int grow = qMin(target - most, ovScreenRoom(this).width() - frameGeometry().width());
    if (grow > 0 && total + grow - ledgers > most && !isMaximized() && !isFullScreen()) {
        resize(this->width() + grow, height());
        ledgerGrownWidth = this->width();
        listFit->start();
        return;
    }
    const int width = qMin(target, most);
    if (width > sizes.at(0))
        ui->mainSplitter->setSizes({width, total - width});
}

void MainWindow::applyTabMode()
{
    if (SettingsKeys::value(document.settings, SettingsKeys::TabMode).toBool()) {
        if (!ui->listTabs->isHidden())
            return;
        ui->listTabs->show();
        ui->listSplitter->hide();
        ui->accountTab->layout()->addWidget(accountPane);
        ui->envelopeTab->layout()->addWidget(envelopePane);
        ui->xTemplateTab->layout()->addWidget(templatePane);
        ui->listTabs->setCurrentIndex(0);
    } else {
        if (!ui->listSplitter->isHidden())
            return;
        ui->listTabs->hide();
        ui->listSplitter->show();
        ui->accountFrame->layout()->addWidget(accountPane);
        ui->envelopeFrame->layout()->addWidget(envelopePane);
        ui->xTemplateFrame->layout()->addWidget(templatePane);
    }
}

void MainWindow::restoreWindowState()
{
    using namespace SettingsKeys;
    VelmoraSettings& settings = document.settings;
    const auto stored = [&](Key key) { return value(settings, key).toByteArray(); };
    // In the order they are stored; an empty value restores nothing.
    if (const QByteArray v = stored(WindowState); !v.isEmpty())
        restoreState(v, 0);
    if (const QByteArray v = stored(WindowGeometry); !v.isEmpty())
        restoreGeometry(v);
    if (const QByteArray v = stored(MainSplitterState); !v.isEmpty())
        listsPlaced = ui->mainSplitter->restoreState(v);
    if (const QByteArray v = stored(MainSplitterGeometry); !v.isEmpty())
        ui->mainSplitter->restoreGeometry(v);
    if (const QByteArray v = stored(ListSplitterState); !v.isEmpty())
        ui->listSplitter->restoreState(v);
    if (const QByteArray v = stored(ListSplitterGeometry); !v.isEmpty())
        ui->listSplitter->restoreGeometry(v);

    for (int i = 0; i < PaneCount; ++i)
        ui->listTabs->removeTab(0);

    QWidget* const pages[PaneCount] = {ui->accountTab, ui->envelopeTab, ui->xTemplateTab};
    const QString titles[PaneCount] = {tr("Accounts"), tr("Envelopes"), tr("Templates")};
    // A stored order may repeat a list or name one that does not exist; each list is
    // placed once, and the lists the stored order misses follow in their usual order, so
    // that no list can ever be lost from the tabs.
    bool placed[PaneCount] = {false, false, false};
    for (int position = 0; position < PaneCount; ++position) {
        const int list = value(settings, listTabKeys[position]).toInt();
        if (list < 0 || list >= PaneCount || placed[list])
            continue;
        ui->listTabs->insertTab(ui->listTabs->count(), pages[list], titles[list]);
        placed[list] = true;
    }
    for (int list = 0; list < PaneCount; ++list) {
        if (!placed[list])
            ui->listTabs->insertTab(ui->listTabs->count(), pages[list], titles[list]);
    }

    QString last = value(settings, FileName).toString();
    if (!last.isEmpty() && !QFileInfo::exists(last))
        last.clear();
    if (!value(settings, AutoOpen).toBool())
        last.clear();
    session.setCurrentPath(last);

    if (value(settings, UserGuid).toString().isEmpty())
        setValue(settings, UserGuid, QUuid::createUuid().toString(QUuid::WithBraces));
}

void MainWindow::saveWindowState()
{
    using namespace SettingsKeys;
    VelmoraSettings& settings = document.settings;
    setValue(settings, WindowState, saveState(0));
    setValue(settings, WindowGeometry, saveGeometry());
    setValue(settings, MainSplitterState, ui->mainSplitter->saveState());
    setValue(settings, MainSplitterGeometry, ui->mainSplitter->saveGeometry());
    setValue(settings, ListSplitterState, ui->listSplitter->saveState());
    setValue(settings, ListSplitterGeometry, ui->listSplitter->saveGeometry());

    int listAt[PaneCount] = {AccountPane, AccountPane, AccountPane};
    QWidget* const pages[PaneCount] = {ui->accountTab, ui->envelopeTab, ui->xTemplateTab};
    for (int list = 0; list < PaneCount; ++list) {
        const int position = ui->listTabs->indexOf(pages[list]);
        if (position >= 0 && position < PaneCount)
            listAt[position] = list;
    }
    for (int position = 0; position < PaneCount; ++position)
        setValue(settings, listTabKeys[position], listAt[position]);

    setValue(settings, FileName, session.currentPath());
}

void MainWindow::updateTitle()
{
    QString title = tr("Velmora %0.%1").arg(versionMajor()).arg(versionMinor());
    if (!session.currentPath().isEmpty())
        title += QStringLiteral(" - ") + QFileInfo(session.currentPath()).baseName();
    setWindowTitle(title);
}

// The file commands live in mainwindowfilecommands.cpp, the idle tick, the update check
// and the About box in mainwindowidle.cpp.

void MainWindow::doFileSettings()
{
    runConfigDialog(ConfigPage::Application);
}

void MainWindow::doFileExit()
{
    close();
}

void MainWindow::doHelpContents()
{
    openHelpTopic(tr("Contents"));
}

void MainWindow::doHelpWebsite()
{
    QDesktopServices::openUrl(QUrl(siteBaseAddress(), QUrl::TolerantMode));
}

void MainWindow::doResetMessages()
{
    using namespace SettingsKeys;
    for (Key key :
         {APlanShowTweaks, AutoFillDisplay, EnvelopeListWatchdogWarnings, ImportCheckpointInformation})
        setValue(document.settings, key, true);
}

bool MainWindow::editNewTemplate(XTemplate& tmpl, QWidget* parent)
{
    XTemplateDialog dialog(&tmpl, parent);
    return dialog.exec() == QDialog::Accepted;
}

bool MainWindow::finishOpenEdit()
{
    return XCellDelegate::finishEditing(mainTabView()->currentWidget());
}

void MainWindow::editNewTransaction(const XTemplate& tmpl, QWidget* parent)
{
    if (!finishOpenEdit())
        return;
    XItemDialog editor(tmpl, parent);
    editor.exec();
}

void MainWindow::runPaneReport(PaneReport report, QAbstractItemModel* tree, QWidget* parent)
{
    if (!finishOpenEdit())
        return;
    switch (report) {
    case PaneReport::AccountBalance: {
        AccountBalanceDialog dialog(tree, parent);
        dialog.exec();
        break;
    }
    case PaneReport::EnvelopeActivity: {
        EnvelopeActivityDialog dialog(tree, parent);
        dialog.exec();
        break;
    }
    case PaneReport::EnvelopeSummary: {
        EnvelopeSummaryDialog dialog(tree, parent);
        dialog.exec();
        break;
    }
    }
}

#include "app/mainwindow.h"

#include "app/filetypeof.h"
#include "app/maintabview.h"
#include "shell/siteaddress.h"
#include "app/version.h"
#include "panes/accountlistwidget.h"
#include "panes/envelopelistwidget.h"
#include "templates/xtemplatelistview.h"
#include "templates/xtemplatelistwidget.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QNetworkReply>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QUuid>

namespace {

const QString keyPrefix = QStringLiteral("MainWindow.");

// The byte-array state entries, in the order they are restored and stored.
const char* const stateNames[] = {"state",
                                  "geometry",
                                  "mainSplitterState",
                                  "mainSplitterGeometry",
                                  "listSplitterState",
                                  "listSplitterGeometry"};

} // namespace

MainWindow::MainWindow(QWidget* parent)
    : MainWindowFace(parent)
    , ipcMemory(QString::fromLatin1("VELMORA_IPC_BLOCK"))
{
    setupUi(this);
    setStyleSheet(
        QStringLiteral("QScrollBar:vertical { width: 1.2em; } QScrollBar:horizontal { height: 1.2em; }"));

    accountPane = new AccountListWidget(this);
    envelopePane = new EnvelopeListWidget(this);
    templatePane = new XTemplateListWidget(this);

    listTabs->hide();
    listSplitter->hide();

    ledgerTabs = new MainTabView(this);
    mainTabLayout->addWidget(ledgerTabs);

    updateReplyReady = false;
    updatePending = false;
    document.setModified(false);
}

MainTabView* MainWindow::mainTabView() const
{
    return static_cast<MainTabView*>(ledgerTabs);
}

MainWindow::~MainWindow() = default;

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
        mainSplitter->setSizes({listWidth, w - listWidth});
    }

    connectActions();
    applyTabMode();
    restoreWindowState();

    const QStringList args = QCoreApplication::arguments();
    bool openIt = true;
    if (args.size() > 1) {
        switch (fileTypeOf(args.at(1))) {
        case FileTypeData:
            currentPath = args.at(1);
            break;
        case FileTypeQif:
        case FileTypeOfx:
        case FileTypeCsv:
            break;
        default:
            openIt = false;
            break;
        }
    }
    if (openIt && !currentPath.isEmpty())
        openFile(currentPath);

    updateTitle();
    connect(&network, &QNetworkAccessManager::finished, this, &MainWindow::processNetworkRequest);
}

void MainWindow::connectActions()
{
    connect(actionFileOpen, &QAction::triggered, this, &MainWindow::doFileOpen);
    connect(actionFileSave, &QAction::triggered, this, &MainWindow::doFileSave);
    connect(actionFileNew, &QAction::triggered, this, &MainWindow::doFileNew);
    connect(actionFileSaveAs, &QAction::triggered, this, &MainWindow::doFileSaveAs);
    connect(actionFileRevert, &QAction::triggered, this, &MainWindow::doFileRevert);
    connect(actionFileImport, &QAction::triggered, this, &MainWindow::doFileImport);
    connect(actionFileCreateCheckpoint, &QAction::triggered, this, &MainWindow::doFileCreateCheckpoint);
    connect(actionFileRestoreCheckpoint, &QAction::triggered, this, &MainWindow::doFileRestoreCheckpoint);
    connect(actionFileSettings, &QAction::triggered, this, &MainWindow::doFileSettings);
    connect(actionFileExit, &QAction::triggered, this, &MainWindow::doFileExit);
    connect(actionViewOpenAccount, &QAction::triggered, mainTabView(), &MainTabView::doOpenAccountView);
    connect(actionViewOpenEnvelope, &QAction::triggered, mainTabView(), &MainTabView::doOpenEnvelopeView);
    connect(actionViewAllocationPlan, &QAction::triggered, templatePane->view,
            &XTemplateListView::onEditAPlan);
    connect(actionHelpContents, &QAction::triggered, this, &MainWindow::doHelpContents);
    connect(actionHelpUpdates, &QAction::triggered, this, &MainWindow::doHelpUpdates);
    connect(actionHelpWebsite, &QAction::triggered, this, &MainWindow::doHelpWebsite);
    connect(actionResetMessages, &QAction::triggered, this, &MainWindow::doResetMessages);
    connect(actionHelpAbout, &QAction::triggered, this, &MainWindow::doHelpAbout);
}

void MainWindow::applyTabMode()
{
    const bool tabMode =
        document.settings.value(SettingsScope::Application, QStringLiteral("MainWindow.tabMode"), true)
            .toBool();
    if (tabMode) {
        if (!listTabs->isHidden())
            return;
        listTabs->show();
        listSplitter->hide();
        accountTab->layout()->addWidget(accountPane);
        envelopeTab->layout()->addWidget(envelopePane);
        xTemplateTab->layout()->addWidget(templatePane);
        listTabs->setCurrentIndex(0);
    } else {
        if (!listSplitter->isHidden())
            return;
        listTabs->hide();
        listSplitter->show();
        accountFrame->layout()->addWidget(accountPane);
        envelopeFrame->layout()->addWidget(envelopePane);
        xTemplateFrame->layout()->addWidget(templatePane);
    }
}

void MainWindow::restoreWindowState()
{
    VelmoraSettings& settings = document.settings;
    for (const char* name : stateNames) {
        const QByteArray value =
            settings.value(SettingsScope::Application, keyPrefix + QLatin1String(name)).toByteArray();
        if (value.isEmpty())
            continue;
        const QLatin1String which(name);
        if (which == QLatin1String("state"))
            restoreState(value, 0);
        else if (which == QLatin1String("geometry"))
            restoreGeometry(value);
        else if (which == QLatin1String("mainSplitterState"))
            mainSplitter->restoreState(value);
        else if (which == QLatin1String("mainSplitterGeometry"))
            mainSplitter->restoreGeometry(value);
        else if (which == QLatin1String("listSplitterState"))
            listSplitter->restoreState(value);
        else
            listSplitter->restoreGeometry(value);
    }

    for (int i = 0; i < 3; ++i)
        listTabs->removeTab(0);

    QWidget* const pages[3] = {accountTab, envelopeTab, xTemplateTab};
    const QString titles[3] = {tr("Accounts"), tr("Envelopes"), tr("Templates")};
    // A stored order may repeat a list or name one that does not exist; each list is
    // placed once, and the lists the stored order misses follow in their usual order, so
    // that no list can ever be lost from the tabs.
    bool placed[3] = {false, false, false};
    for (int i = 0; i < 3; ++i) {
        const int list =
            settings.value(SettingsScope::Application, keyPrefix + QStringLiteral("listTabs%1").arg(i), i)
                .toInt();
        if (list < 0 || list > 2 || placed[list])
            continue;
        listTabs->insertTab(listTabs->count(), pages[list], titles[list]);
        placed[list] = true;
    }
    for (int list = 0; list < 3; ++list) {
        if (!placed[list])
            listTabs->insertTab(listTabs->count(), pages[list], titles[list]);
    }

    currentPath = settings.value(SettingsScope::Application, QStringLiteral("MainWindow.filename"), QString())
                      .toString();
    if (!currentPath.isEmpty() && !QFileInfo::exists(currentPath))
        currentPath.clear();
    if (!settings.value(SettingsScope::Application, QStringLiteral("AppSettings.autoOpen"), true).toBool())
        currentPath.clear();

    const QString guid =
        settings.value(SettingsScope::Application, QStringLiteral("UserGUID"), QString()).toString();
    if (guid.isEmpty())
        settings.setValue(SettingsScope::Application, QStringLiteral("UserGUID"),
                          QUuid::createUuid().toString(QUuid::WithBraces));
}

void MainWindow::saveWindowState()
{
    VelmoraSettings& settings = document.settings;
    const QByteArray values[] = {saveState(0),
                                 saveGeometry(),
                                 mainSplitter->saveState(),
                                 mainSplitter->saveGeometry(),
                                 listSplitter->saveState(),
                                 listSplitter->saveGeometry()};
    for (int i = 0; i < 6; ++i)
        settings.setValue(SettingsScope::Application, keyPrefix + QLatin1String(stateNames[i]), values[i]);

    int listAt[3] = {0, 0, 0};
    QWidget* const pages[3] = {accountTab, envelopeTab, xTemplateTab};
    for (int list = 0; list < 3; ++list) {
        const int position = listTabs->indexOf(pages[list]);
        if (position >= 0 && position < 3)
            listAt[position] = list;
    }
    for (int i = 0; i < 3; ++i)
        settings.setValue(SettingsScope::Application, keyPrefix + QStringLiteral("listTabs%1").arg(i),
                          listAt[i]);

    settings.setValue(SettingsScope::Application, QStringLiteral("MainWindow.filename"), currentPath);
}

void MainWindow::updateTitle()
{
    QString title = tr("Velmora %0.%1").arg(versionMajor()).arg(versionMinor());
    if (!currentPath.isEmpty())
        title += QStringLiteral(" - ") + QFileInfo(currentPath).baseName();
    setWindowTitle(title);
}

// The file commands live in mainwindowfilecommands.cpp, the idle tick, the update check
// and the About box in mainwindowidle.cpp.

void MainWindow::doFileSettings()
{
    runConfigDialog(0);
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
    for (const char* key : {"APlanModel.showTweaks", "AutoFillDialog.display",
                            "EnvelopeListView.watchdogWarnings", "ImportCheckpoint.information"})
        document.settings.setValue(SettingsScope::Application, QLatin1String(key), true);
}

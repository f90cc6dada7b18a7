#ifndef MAINWINDOW_H
#define MAINWINDOW_H

#include <QDateTime>
#include <QNetworkAccessManager>
#include <QSharedMemory>
#include <QString>
#include <QStringList>

#include <functional>

#include "shell/mainwindowface.h"
#include "ui_mainwindow.h"

class AccountListWidget;
class EnvelopeListWidget;
class MainTabView;
class QCloseEvent;
class QNetworkReply;
class QTimer;
class XTemplateListWidget;

// The program's one main window. It owns the budget document and everything that lives as
// long as the program: the list panes, the ledger tabs, the menus, the idle timer and the
// state of the open file. Panes, ledgers and dialogs reach all of it through gMainWindow.
class MainWindow : public MainWindowFace, public Ui::MainWindow
{
    Q_OBJECT

public:
    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    void init();
    void connectActions();
    void applyTabMode();
    void restoreWindowState();
    void saveWindowState();
    void updateTitle();

    void openFileWithPrompt(const QString& path);
    void openFile(const QString& path);
    bool saveFile(bool withBackup);
    bool saveFileAs();
    void runConfigDialog(int page) override;
    QString checkpointPath() const override { return checkpointFile; }
    // The ledger tab area with the shell's own commands.
    MainTabView* mainTabView() const;
    void importFileByPath(const QString& path);

    QString currentPath;
    QTimer* idleTimer = nullptr;
    QDateTime lastCleanTime;
    QNetworkAccessManager network;
    bool updateReplyReady = false;
    bool updateNetworkError = false;
    bool updateSilent = false;
    bool updatePending = false;
    int updateMajor = 0;
    int updateMinor = 0;
    int updateBuild = 0;
    QString updateLink;
    bool updateCheckedThisRun = false;
    bool backupDone = false;
    QSharedMemory ipcMemory;
    bool wizardOnNew = true;
    QString revertSnapshotPath;
    QString checkpointFile;
    QDateTime checkpointTime;
    bool checkpointModified = false;

    bool rotateBackups();
    void autoSaveCheck();

    // Now, as the file commands see it: fixedNow when it is set, else the system clock.
    QDateTime clockNow() const;
    QDateTime fixedNow;

    // While a save runs (its file dialog and error box included) no automatic save starts.
    bool saveInProgress = false;
    // The snapshots this run wrote into the shared temporary folder; closing deletes them.
    QStringList snapshotPaths;

    // Idle tick and update check.
    void pollIpcBlock();
    void autoUpdateCheck();
    void checkForUpdates(bool silent);
    void showUpdateResult();
    // Opens a download link from an update reply when it is an https address.
    bool openDownloadLink(const QString& link);
    // How long, in milliseconds, an update request may pass without data before it fails.
    int updateTransferTimeout = 30000;
    // Set once the tick has shown the unequal-balances box, which ends the program.
    bool balanceFailureShown = false;
    // What the command poll runs for a posted statement file: importFileByPath unless set
    // (tests watch the command block with it while the import runs).
    std::function<void(const QString&)> importPostedFile;

signals:
    void updateSettings();

public slots:
    void doFileNew();
    void doFileOpen();
    void doFileSave();
    void doFileSaveAs();
    void doFileRevert();
    void doFileImport();
    void doFileCreateCheckpoint() override;
    void doFileRestoreCheckpoint();
    void doFileSettings();
    void doFileExit();
    void doHelpContents();
    void doHelpUpdates();
    void doHelpWebsite();
    void doHelpAbout();
    void doResetMessages();
    void doIdleAction();
    void startIdleAction();
    void processNetworkRequest(QNetworkReply* reply);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    bool askToSave(const QString& text);
    void forgetCheckpoint();
    void discardAfterFailedLoad(const QString& title, const QString& message);
    void migrateBackupOptions();
    QString takeSnapshot();
};

// The one main window, as the shell itself sees it.
inline MainWindow* mainWindow()
{
    return static_cast<MainWindow*>(gMainWindow);
}

#endif // MAINWINDOW_H

#ifndef MAINWINDOW_H
#define MAINWINDOW_H

#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

#include "app/commandblockpoller.h"
#include "app/filesession.h"
#include "app/updatechecker.h"
#include "shell/mainwindowface.h"

class MainTabView;
class QCloseEvent;
class QShowEvent;
class QNetworkReply;
class QTimer;

namespace Ui {
class MainWindow;
}

// The program's one main window. It owns the budget document and everything that lives as
// long as the program: the list panes, the ledger tabs, the menus and the idle timer, and
// delegates the open file's session and the update check to classes of their own. Panes,
// ledgers and dialogs reach it through gMainWindow, by its face.
class MainWindow : public MainWindowFace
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

    // File commands.
    void openFileWithPrompt(const QString& path);
    void openFile(const QString& path);
    bool saveFile(bool withBackup);
    bool saveFileAs();
    void autoSaveCheck();
    void importFileByPath(const QString& path);
    void runConfigDialog(ConfigPage page) override;
    QString currentPath() const override { return session.currentPath(); }
    QString checkpointPath() const override { return session.checkpointPath(); }
    bool editNewTemplate(XTemplate& tmpl, QWidget* parent) override;
    void editNewTransaction(const XTemplate& tmpl, QWidget* parent) override;
    void runPaneReport(PaneReport report, QAbstractItemModel* tree, QWidget* parent) override;

    // Idle tick and update check.
    void pollIpcBlock();
    void autoUpdateCheck();
    void checkForUpdates(bool silent);
    void showUpdateResult();

    // The ledger tab area with the shell's own commands.
    MainTabView* mainTabView() const;
    bool finishOpenEdit() override;
    // The open file's path, snapshots, checkpoint, backups and auto-save clock.
    FileSession& fileSession() { return session; }
    const FileSession& fileSession() const { return session; }
    UpdateChecker& updateChecker() { return updates; }
    const UpdateChecker& updateChecker() const { return updates; }
    // Null until startIdleAction has run.
    QTimer* idleTimer() const { return timer; }
    // Whether the next New runs the start wizard; a failed open turns it off once.
    bool wizardOnNew() const { return wizardNext; }
    void setWizardOnNew(bool on) { wizardNext = on; }
    // What the command poll runs for a posted statement file, once the file was checked,
    // instead of importFileByPath; tests watch the command block with it while the import
    // runs.
    void setPostedFileImport(std::function<void(const QString&)> import);
    // Reads the command block off the GUI thread for the poll.
    CommandBlockPoller& commandPoller() { return poller; }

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
    void showEvent(QShowEvent* event) override;

private:
    // The save question; offerSaveAs adds a Save As button, for a file that could not be written.
    bool askToSave(const QString& text, bool offerSaveAs = false);
    // What to do with a file another window or program changed since this window opened or
    // last saved it.
    enum class ChangedFileAnswer { Overwrite, SaveAs, Cancel };
    ChangedFileAnswer askAboutChangedFile();
    // An automatic write asks nothing: where it cannot save it stops (pauseAutoSave).
    bool writeFile(bool withBackup, bool automatic = false);
    // Whether to save without a backup this time, as the backup folder is missing or full.
    bool askToSaveWithoutBackup();
    // Stops the automatic save until the budget is saved by hand or another one is opened,
    // and says why in one box.
    void pauseAutoSave(const QString& why);
    bool takeCheckpointForImport();
    bool openDownloadLink(const QString& link);
    void takePostedCommand(qint32 command, const QString& path);
    void importPostedFile(qint32 command, const QString& path);
    // The window widens for a ledger that lacks the room of its dates and amounts, as far as
    // the screen allows. Until the user places the splitter, the list area widens to what the
    // names and balances of the lists need, as far as half the window and the ledgers' own
    // room allow.
    void fitListsToTheirTexts();
    // The width the ledger area needs for the current ledger's dates and amounts; 0 without one.
    int ledgerWantedWidth() const;
    void connectListFit();

    std::unique_ptr<Ui::MainWindow> ui;
    FileSession session;
    UpdateChecker updates;
    CommandBlockPoller poller;
    // A command the poller took from the block, waiting for the next poll of the tick.
    qint32 postedCommand = 0;
    QString postedPath;
    QTimer* timer = nullptr;
    QTimer* listFit = nullptr;
    // The ledger page shown at the last fit, and the width the fits left the window: a width
    // the user gave the window since then stands until another ledger is shown.
    QPointer<QWidget> ledgerGrownFor;
    int ledgerGrownWidth = 0;
    // Set once the user moved the splitter, or it was placed as the last run left it.
    bool listsPlaced = false;
    bool wizardNext = true;
    bool autoSavePaused = false;
    // Set once the tick has shown the unequal-balances box, which ends the program.
    bool balanceFailureShown = false;
    std::function<void(const QString&)> postedFileImport;
};

// The one main window, as the shell itself sees it.
inline MainWindow* mainWindow()
{
    return static_cast<MainWindow*>(gMainWindow);
}

#endif // MAINWINDOW_H

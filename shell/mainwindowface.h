#ifndef MAINWINDOWFACE_H
#define MAINWINDOWFACE_H

#include <QMainWindow>
#include <QString>

#include "model/velmoradata.h"

class AccountListWidget;
class EnvelopeListWidget;
class MainTabViewFace;
class QAbstractItemModel;
class XTemplate;
class XTemplateListWidget;

// The reports the panes start, each on the pane's own tree model: the account pane's print
// button, and the two entries of the envelope pane's print menu.
enum class PaneReport { AccountBalance, EnvelopeActivity, EnvelopeSummary };

// The pages of the settings dialog that the window is asked to open on, numbered as the
// dialog's tabs: the application's options, the accounts' and the envelopes'.
enum class ConfigPage { Application = 0, Accounts = 1, Envelopes = 2 };

// What the panes, ledgers, templates, reports and import use of the main window: the
// document, the panes, the ledger tabs, the settings dialog, help topics, the checkpoint
// command, and the editors and reports of libraries above the one that asks for them. The
// main window of the shell implements it; tests of the libraries below the shell can run
// against a small stand-in instead of a whole window.
class MainWindowFace : public QMainWindow
{
    Q_OBJECT

public:
    explicit MainWindowFace(QWidget* parent = nullptr);
    ~MainWindowFace() override;

    // The budget open in the window, owned by value for the life of the window. Code
    // outside the window reaches it through document(), not through gMainWindow.
    VelmoraData document;

    AccountListWidget* accountListWidget() const { return accountPane; }
    EnvelopeListWidget* envelopeListWidget() const { return envelopePane; }
    XTemplateListWidget* templateListWidget() const { return templatePane; }
    MainTabViewFace* tabView() const { return ledgerTabs; }

    // Opens the help page of a topic in the system's web browser.
    virtual void openHelpTopic(const QString& topic);
    // Ends the edit of a ledger cell that holds the focus, as a command must before it acts;
    // false when the cell refuses its text, which it then keeps with the focus, one box
    // having said why: the command must not run. A window without ledgers has no such edit.
    virtual bool finishOpenEdit() { return true; }
    // Runs the settings dialog on the page; when it is accepted, updateSettings is emitted.
    virtual void runConfigDialog(ConfigPage page) = 0;
    // The path of the budget's data file; empty while the budget has none.
    virtual QString currentPath() const { return QString(); }
    // The temporary copy of the budget that a restore would go back to; empty when there is
    // no checkpoint.
    virtual QString checkpointPath() const = 0;
    // Runs the template editor on tmpl, which it edits in place; true when the user accepted
    // it. A window without a template editor accepts nothing.
    virtual bool editNewTemplate(XTemplate& tmpl, QWidget* parent)
    {
        Q_UNUSED(tmpl);
        Q_UNUSED(parent);
        return false;
    }
    // Runs the transaction editor modally on a new transaction filled from tmpl; the user
    // saves, changes or cancels it there. A window without the editor shows nothing.
    virtual void editNewTransaction(const XTemplate& tmpl, QWidget* parent)
    {
        Q_UNUSED(tmpl);
        Q_UNUSED(parent);
    }
    // Runs a report modally on a pane's tree model, with parent as its parent. A window
    // without reports shows nothing.
    virtual void runPaneReport(PaneReport report, QAbstractItemModel* tree, QWidget* parent)
    {
        Q_UNUSED(report);
        Q_UNUSED(tree);
        Q_UNUSED(parent);
    }

signals:
    void updateSettings();

public slots:
    // Saves a checkpoint of the whole budget; failures are shown, never thrown.
    virtual void doFileCreateCheckpoint() = 0;
    void configAct();
    void configEnv();
    void onActHelp();
    void onEnvHelp();
    void onTemplateHelp();

protected:
    AccountListWidget* accountPane = nullptr;
    EnvelopeListWidget* envelopePane = nullptr;
    XTemplateListWidget* templatePane = nullptr;
    MainTabViewFace* ledgerTabs = nullptr;
};

// The one main window, set by its constructor before anything else is built and never
// cleared.
extern MainWindowFace* gMainWindow;

// The budget of the one main window: the one way the libraries, app/ and the tests reach
// the open document.
VelmoraData& document();

#endif // MAINWINDOWFACE_H

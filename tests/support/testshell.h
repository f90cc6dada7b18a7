#ifndef TESTSHELL_H
#define TESTSHELL_H

#include <QList>
#include <QPair>
#include <QStringList>

#include <functional>

#include "model/xtemplate.h"
#include "shell/maintabviewface.h"
#include "shell/mainwindowface.h"

namespace testsupport {

// A ledger tab area that only records what it was asked to open.
class TestTabView : public MainTabViewFace
{
    Q_OBJECT

public:
    using MainTabViewFace::MainTabViewFace;

    void openAccountView(qint32 accountId, XViewFilterMode mode) override;
    void openEnvelopeView(qint32 envelopeId, XViewFilterMode mode) override;

    QList<QPair<qint32, XViewFilterMode>> accountViews;
    QList<QPair<qint32, XViewFilterMode>> envelopeViews;
};

// The smallest main window the libraries below the shell can run against: a real document,
// a recording tab view, and records of the help topics, settings pages and checkpoints asked
// for. Panes are absent unless a test builds and hands them in.
class TestShell : public MainWindowFace
{
    Q_OBJECT

public:
    TestShell();
    ~TestShell() override;

    void openHelpTopic(const QString& topic) override;
    void runConfigDialog(ConfigPage page) override;
    QString checkpointPath() const override { return checkpoint; }
    bool editNewTemplate(XTemplate& tmpl, QWidget* parent) override;
    void editNewTransaction(const XTemplate& tmpl, QWidget* parent) override;
    void runPaneReport(PaneReport report, QAbstractItemModel* tree, QWidget* parent) override;
    void doFileCreateCheckpoint() override;

    void setPanes(AccountListWidget* accounts, EnvelopeListWidget* envelopes, XTemplateListWidget* templates);
    TestTabView* testTabs() const { return tabs; }

    QStringList helpTopics;
    QList<ConfigPage> configPages;
    int checkpointsTaken = 0;
    // What a checkpoint leaves behind; empty makes it fail as a failed snapshot would.
    QString checkpointResult = QStringLiteral("checkpoint.vmq");
    QString checkpoint;
    // Stands in for the template editor: edits the template and answers whether it was
    // accepted. Unset, nothing is accepted. Every template it was given is recorded.
    std::function<bool(XTemplate&)> templateEditor;
    QList<XTemplate> templatesEdited;
    // Stand in for the transaction editor and the pane reports: each records what it was
    // asked to show (the transaction, or the report and its tree model) and the parent;
    // nothing opens.
    QList<QPair<XTemplate, QWidget*>> transactionsEdited;
    struct ReportRun
    {
        PaneReport report;
        QAbstractItemModel* tree;
        QWidget* parent;
    };
    QList<ReportRun> reportsRun;

private:
    TestTabView* tabs = nullptr;
};

} // namespace testsupport

#endif // TESTSHELL_H

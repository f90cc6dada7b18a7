/*
 * Stands in for the main window and its tab area, recording each request into public lists a test
 * reads afterwards instead of opening anything. The constructor makes a recording tab view the
 * central widget and the base's ledgerTabs. A checkpoint counts itself and copies checkpointResult
 * into checkpoint, which checkpointPath() returns.
 */
#include "tests/support/testshell.h"

namespace testsupport {

void TestTabView::openAccountView(qint32 accountId, XViewFilterMode mode)
{
    accountViews.append({accountId, mode});
}

void TestTabView::openEnvelopeView(qint32 envelopeId, XViewFilterMode mode)
{
    envelopeViews.append({envelopeId, mode});
}

TestShell::TestShell()
{
    tabs = new TestTabView(this);
    ledgerTabs = tabs;
    setCentralWidget(tabs);
    document.setModified(false);
}

TestShell::~TestShell() = default;

void TestShell::openHelpTopic(const QString& topic)
{
    helpTopics.append(topic);
}

void TestShell::runConfigDialog(ConfigPage page)
{
    configPages.append(page);
    emit updateSettings();
}

bool TestShell::editNewTemplate(XTemplate& tmpl, QWidget* parent)
{
    Q_UNUSED(parent);
    templatesEdited.append(tmpl);
    // Recorded before the editor runs, so templatesEdited holds each template as it was handed in;
    // with no templateEditor set the answer is false.
    return templateEditor ? templateEditor(tmpl) : false;
}

void TestShell::editNewTransaction(const XTemplate& tmpl, QWidget* parent)
{
    transactionsEdited.append({tmpl, parent});
}

void TestShell::runPaneReport(PaneReport report, QAbstractItemModel* tree, QWidget* parent)
{
    reportsRun.append({report, tree, parent});
}

void TestShell::doFileCreateCheckpoint()
{
    ++checkpointsTaken;
    // An empty checkpointResult leaves checkpointPath() empty, the failed case.
    checkpoint = checkpointResult;
}

void TestShell::setPanes(AccountListWidget* accounts, EnvelopeListWidget* envelopes,
                         XTemplateListWidget* templates)
{
    accountPane = accounts;
    envelopePane = envelopes;
    templatePane = templates;
}

} // namespace testsupport

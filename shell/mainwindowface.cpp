#include "shell/mainwindowface.h"

#include "shell/messageboxdialog.h"
#include "shell/siteaddress.h"

#include <QCoreApplication>
#include <QDesktopServices>

MainWindowFace* gMainWindow = nullptr;

namespace {

// Every program with the shell keeps its message boxes to plain text from its start, the
// tests' as well as the program's; this file is in all of them, as it holds document().
void keepBoxesPlain()
{
    PlainTextBoxes::install(QCoreApplication::instance());
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(keepBoxesPlain)

VelmoraData& document()
{
    return gMainWindow->document;
}

MainWindowFace::MainWindowFace(QWidget* parent)
    : QMainWindow(parent, Qt::WindowFlags())
{
    gMainWindow = this;
}

MainWindowFace::~MainWindowFace() = default;

void MainWindowFace::openHelpTopic(const QString& topic)
{
    QDesktopServices::openUrl(helpTopicUrl(topic));
}

void MainWindowFace::configAct()
{
    runConfigDialog(ConfigPage::Accounts);
}

void MainWindowFace::configEnv()
{
    runConfigDialog(ConfigPage::Envelopes);
}

void MainWindowFace::onActHelp()
{
    openHelpTopic(tr("Account_List"));
}

void MainWindowFace::onEnvHelp()
{
    openHelpTopic(tr("Envelope_List"));
}

void MainWindowFace::onTemplateHelp()
{
    openHelpTopic(tr("Templates"));
}

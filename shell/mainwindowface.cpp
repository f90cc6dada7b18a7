#include "shell/mainwindowface.h"

#include "shell/siteaddress.h"

#include <QDesktopServices>

MainWindowFace* gMainWindow = nullptr;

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

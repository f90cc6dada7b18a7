#ifndef FRESHMAINWINDOW_H
#define FRESHMAINWINDOW_H

#include <QVariantMap>

#include <memory>

#include "app/maintabview.h"
#include "app/mainwindow.h"
#include "ledger/xaccountview.h"
#include "model/settingskeys.h"

namespace apptest {

// The real main window, set up as at a start, with none of the application settings an
// earlier case stored; stored holds the application settings it starts with instead.
inline std::unique_ptr<MainWindow> freshMainWindow(const QVariantMap& stored = QVariantMap())
{
    auto window = std::make_unique<MainWindow>();
    VelmoraSettings& settings = window->document.settings;
    settings.appSettings.clear();
    for (auto it = stored.cbegin(); it != stored.cend(); ++it)
        settings.setValue(SettingsScope::Application, it.key(), it.value());
    window->init();
    return window;
}

// The account's ledger page in the window, opened as View > Open Account Ledger opens it.
inline XAccountView* accountPage(MainWindow& window, qint32 account)
{
    MainTabView* tabs = window.mainTabView();
    tabs->openAccountView(account, XViewFilterMode::ViewAll);
    return qobject_cast<XAccountView*>(tabs->currentWidget());
}

// Backups on for the open budget: depth generations in the folder.
inline void setBackups(MainWindow& window, int depth, const QString& folder)
{
    using namespace SettingsKeys;
    VelmoraSettings& s = window.document.settings;
    setValue(s, BackupOn, true);
    setValue(s, BackupDepth, depth);
    setValue(s, BackupDirectory, folder);
}

} // namespace apptest

#endif // FRESHMAINWINDOW_H

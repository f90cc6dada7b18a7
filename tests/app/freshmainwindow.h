#ifndef FRESHMAINWINDOW_H
#define FRESHMAINWINDOW_H

#include <QVariantMap>

#include <memory>

#include "app/mainwindow.h"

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

} // namespace apptest

#endif // FRESHMAINWINDOW_H

#ifndef WHENMENU_H
#define WHENMENU_H

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QObject>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QTimer>

#include <functional>

namespace testsupport {

// A pop-up menu as the user saw it, kept by the test that waits for it. The answerer runs in
// its context, so it stops when the test's MenuSeen goes: a menu that never opened leaves
// nothing polling, and nothing writing, after its test.
class MenuSeen : public QObject
{
public:
    bool shown = false;
    // The chosen entry was found and triggered.
    bool picked = false;
    // Each entry's text, "-" for a separator.
    QStringList entries;
    // Each entry as "text=data", "-" for a separator.
    QStringList entriesWithData;
    // Where the menu opened.
    QPoint position;
};

// Answers the next pop-up menu: records in `seen` what it shows, then picks the entry whose
// text is `choice` as the user would (highlight and Return), first running `before`, which
// arms the answers of what the entry opens; with no such entry it closes the menu. A menu
// that runs modally blocks the test's stack, so the answer is given from the event loop it
// runs. Gives up after `turns` turns of the event loop, so a menu that never opens fails the
// test instead of hanging it, and at once when `seen` is destroyed.
inline void whenMenu(MenuSeen& seen, const QString& choice, const std::function<void()>& before,
                     int turns = 1000)
{
    QTimer::singleShot(0, &seen, [&seen, choice, before, turns]() {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu) {
            if (turns > 0)
                whenMenu(seen, choice, before, turns - 1);
            return;
        }
        seen.shown = true;
        seen.position = menu->pos();
        QAction* chosen = nullptr;
        for (QAction* action : menu->actions()) {
            if (action->isSeparator()) {
                seen.entries << QStringLiteral("-");
                seen.entriesWithData << QStringLiteral("-");
                continue;
            }
            seen.entries << action->text();
            seen.entriesWithData << action->text() + QLatin1Char('=') + action->data().toString();
            if (!chosen && !choice.isEmpty() && action->text() == choice)
                chosen = action;
        }
        if (!chosen) {
            menu->close();
            return;
        }
        if (before)
            before();
        // Return on the active entry closes the menu before the action runs, as a click does.
        menu->setActiveAction(chosen);
        QTest::keyClick(menu, Qt::Key_Return);
        seen.picked = true;
    });
}

inline void whenMenu(MenuSeen& seen, const QString& choice = QString(), int turns = 1000)
{
    whenMenu(seen, choice, {}, turns);
}

} // namespace testsupport

#endif // WHENMENU_H

#ifndef VELMORASPLASH_H
#define VELMORASPLASH_H

#include <QSplashScreen>

#include <condition_variable>
#include <mutex>
#include <thread>

// The start-up picture with the version drawn onto it. It stays on top for the given time
// while the main window is built, then deletes itself: a timer thread of its own waits and
// posts the deletion to the GUI thread, so nobody needs to keep a pointer to it.
class VelmoraSplash : public QSplashScreen
{
public:
    // Throws std::system_error when the timer thread cannot be started.
    VelmoraSplash(const QPixmap& pixmap, int seconds);
    ~VelmoraSplash() override;

    VelmoraSplash(const VelmoraSplash&) = delete;
    VelmoraSplash& operator=(const VelmoraSplash&) = delete;

    // The version as the splash shows it: "<major>.<minor> Build <build>".
    static QString versionText();

protected:
    void drawContents(QPainter* painter) override;

private:
    void waitThenDelete(int seconds);
    static void deleteRemainingSplashes();

    // The destructor sets cancelled under the mutex, so the thread either has already
    // posted the deletion or never touches the splash again.
    std::mutex mutex;
    std::condition_variable wakeUp;
    bool cancelled = false;
    std::thread timerThread;
};

#endif // VELMORASPLASH_H

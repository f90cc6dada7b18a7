#include "app/velmorasplash.h"

#include "app/version.h"

#include <QCoreApplication>
#include <QFont>
#include <QFontMetrics>
#include <QList>
#include <QPainter>
#include <QPen>

#include <chrono>

namespace {

// The splashes not yet deleted. Only the GUI thread reads or changes it.
QList<VelmoraSplash*>& liveSplashes()
{
    static QList<VelmoraSplash*> splashes;
    return splashes;
}

} // namespace

VelmoraSplash::VelmoraSplash(const QPixmap& pixmap, int seconds)
    : QSplashScreen(pixmap)
{
    // When the event loop ends before the time is up, the posted deletion is never
    // handled; the application's destructor then deletes the splash, which joins the
    // thread while the application still exists.
    if (liveSplashes().isEmpty())
        qAddPostRoutine(&VelmoraSplash::deleteRemainingSplashes);
    liveSplashes().append(this);
    try {
        timerThread = std::thread(&VelmoraSplash::waitThenDelete, this, seconds);
    } catch (...) {
        liveSplashes().removeOne(this);
        if (liveSplashes().isEmpty())
            qRemovePostRoutine(&VelmoraSplash::deleteRemainingSplashes);
        throw;
    }
    setWindowFlags(windowFlags() | Qt::WindowStaysOnTopHint);
    show();
}

VelmoraSplash::~VelmoraSplash()
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        cancelled = true;
    }
    wakeUp.notify_all();
    timerThread.join();

    liveSplashes().removeOne(this);
    if (liveSplashes().isEmpty())
        qRemovePostRoutine(&VelmoraSplash::deleteRemainingSplashes);
}

QString VelmoraSplash::versionText()
{
    return QStringLiteral("%0.%1 Build %2")
        .arg(QString::number(versionMajor()), QString::number(versionMinor()),
             QString::number(versionBuild()));
}

void VelmoraSplash::drawContents(QPainter* painter)
{
    QSplashScreen::drawContents(painter);

    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setFont(QFont(QStringLiteral("Arial"), 9, QFont::Medium, false));
    const QFontMetrics metrics = painter->fontMetrics();
    const int margin = (metrics.ascent() + metrics.descent()) / 2;

    painter->setPen(Qt::white);
    painter->drawText(rect().adjusted(margin, margin, -margin, -margin),
                      Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, versionText());

    painter->setPen(QPen(QBrush(Qt::black), 0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter->setBrush(QBrush(QColor(0, 0, 0, 0), Qt::SolidPattern));
    // The outline runs through the centres of the outermost pixels, from the first to the
    // last column and row: on whole coordinates the antialiased line would fall between
    // two pixels and come out as a half-dark smear.
    painter->drawRect(QRectF(0.5, 0.5, width() - 1, height() - 1));
}

void VelmoraSplash::waitThenDelete(int seconds)
{
    // A steady clock, so that setting the system clock neither shortens nor stretches
    // the wait; the loop absorbs spurious wake-ups.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    std::unique_lock<std::mutex> lock(mutex);
    while (!cancelled) {
        if (wakeUp.wait_until(lock, deadline) == std::cv_status::timeout
            && std::chrono::steady_clock::now() >= deadline) {
            // Still under the lock: the destructor cannot have begun, and deleteLater
            // only posts the deletion to the GUI thread.
            deleteLater();
            return;
        }
    }
}

void VelmoraSplash::deleteRemainingSplashes()
{
    const QList<VelmoraSplash*> splashes = liveSplashes();
    for (VelmoraSplash* splash : splashes)
        delete splash;
}

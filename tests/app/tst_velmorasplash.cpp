/*
 * Tests the splash window that deletes itself after a given number of seconds. It must show on top
 * at its pixmap's size, draw a black frame and white version text, be deleted on the GUI thread
 * once its time is up, and go away cleanly when deleted early or when the application ends first.
 * ProbeSplash records in static fields where and when each splash was destroyed, and init resets
 * those fields before every test. The same binary also serves as the child process: main calls
 * runChild for the two mode flags and runs the test suite otherwise, and applicationEndsFirst
 * checks the lines the child prints.
 */
#include "app/velmorasplash.h"

#include "app/version.h"

#include <QApplication>
#include <QColor>
#include <QElapsedTimer>
#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPixmap>
#include <QPointer>
#include <QProcess>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <cstdio>

namespace {

// Every test pixmap is filled with this colour, so drawsVersionAndFrame treats any pixel of
// another colour as drawn by the splash.
const QColor background(40, 60, 120);

// The default 240x120 is the size that showsOnTopUntilDeleted and drawsVersionAndFrame expect the
// splash window to take.
QPixmap plainPixmap(int width = 240, int height = 120)
{
    QPixmap pixmap(width, height);
    pixmap.fill(background);
    return pixmap;
}

// A splash that notes on which thread it was destroyed, and whether the application
// object still existed then.
class ProbeSplash : public VelmoraSplash
{
public:
    using VelmoraSplash::VelmoraSplash;
    ~ProbeSplash() override
    {
        // The instance is checked before the thread is compared, because with no application
        // object there is no thread to ask for, and the flag is then false.
        deletedOnGuiThread = QCoreApplication::instance()
                             && QThread::currentThread() == QCoreApplication::instance()->thread();
        appAlive = QCoreApplication::instance() != nullptr;
        ++deletions;
        // Only runChild sets this flag, so only the child process prints, and its standard output
        // carries just the lines the parent compares.
        if (reportOnDelete) {
            std::printf("deleted gui=%d app=%d\n", deletedOnGuiThread ? 1 : 0, appAlive ? 1 : 0);
            std::fflush(stdout);
        }
    }

    // These are static so they outlive the splash they describe; inline lets them be defined
    // inside the class.
    static inline bool deletedOnGuiThread = false;
    static inline bool appAlive = false;
    static inline int deletions = 0;
    static inline bool reportOnDelete = false;
};

// The child process: an application that ends while a splash still waits for its time.
int runChild(int argc, char** argv, bool runLoop)
{
    // This is set before any splash exists, so the destructor reports even when it runs during the
    // application's teardown.
    ProbeSplash::reportOnDelete = true;
    {
        // The inner scope destroys the application before the exit line is printed, so the
        // deletion line must come first, and a count of 0 would mean the splash was never deleted.
        QApplication app(argc, argv);
        // The splash has no owner and an hour to wait, so its own timer cannot have fired; any
        // deletion here comes from the application ending.
        new ProbeSplash(plainPixmap(), 3600);
        if (runLoop) {
            // This quits as soon as the loop starts, long before the splash's hour is up.
            QTimer::singleShot(0, &app, &QCoreApplication::quit);
            app.exec();
        }
    }
    std::printf("exited deletions=%d\n", ProbeSplash::deletions);
    std::fflush(stdout);
    return 0;
}

} // namespace

class TestVelmoraSplash : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void versionText();
    void showsOnTopUntilDeleted();
    void deletesItselfAfterItsTime_data();
    void deletesItselfAfterItsTime();
    void drawsVersionAndFrame();
    void applicationEndsFirst_data();
    void applicationEndsFirst();
};

// Resetting the probe's statics lets each test count only its own splash.
void TestVelmoraSplash::init()
{
    ProbeSplash::deletedOnGuiThread = false;
    ProbeSplash::appAlive = false;
    ProbeSplash::deletions = 0;
}

void TestVelmoraSplash::versionText()
{
    // The expected text is major.minor followed by the build number, for example "1.2 Build 345".
    QCOMPARE(VelmoraSplash::versionText(),
             QStringLiteral("%1.%2 Build %3").arg(versionMajor()).arg(versionMinor()).arg(versionBuild()));
}

void TestVelmoraSplash::showsOnTopUntilDeleted()
{
    // QPointer turns null once the splash is destroyed, so a self-deletion can be seen without
    // touching freed memory.
    QPointer<VelmoraSplash> splash = new ProbeSplash(plainPixmap(), 3600);
    QVERIFY(splash->isVisible());
    QVERIFY(splash->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    QCOMPARE(splash->size(), QSize(240, 120));
    // The event loop runs briefly here, and a splash with an hour-long timer must survive it.
    QTest::qWait(50);
    QVERIFY(splash);

    // Deleting it long before its time must neither wait for the timer nor leave the
    // thread to post a deletion of a destroyed object.
    QElapsedTimer timer;
    timer.start();
    // Deleting through the raw pointer leaves the QPointer null.
    delete splash.data();
    QVERIFY2(timer.elapsed() < 1000, qPrintable(QString::number(timer.elapsed())));
    QCOMPARE(ProbeSplash::deletions, 1);
    // The second wait lets any posted events run; a count still at 1 shows that no late second
    // deletion happened.
    QTest::qWait(50);
    QCOMPARE(ProbeSplash::deletions, 1);
}

void TestVelmoraSplash::deletesItselfAfterItsTime_data()
{
    QTest::addColumn<int>("seconds");
    // With 0 seconds the elapsed check holds trivially, so this row checks only that a splash with
    // no wait still deletes itself once, on the GUI thread.
    QTest::newRow("no wait") << 0;
    QTest::newRow("one second") << 1;
}

void TestVelmoraSplash::deletesItselfAfterItsTime()
{
    QFETCH(int, seconds);
    QElapsedTimer timer;
    timer.start();
    QPointer<VelmoraSplash> splash = new ProbeSplash(plainPixmap(), seconds);
    if (seconds > 0) {
        // At 200 ms a one-second splash must still exist and be visible.
        QTest::qWait(200);
        QVERIFY(splash);
        QVERIFY(splash->isVisible());
    }
    // QTRY polls with the event loop running, so the splash's timer and its deletion can take
    // place; the 15 s limit leaves room for slow machines.
    QTRY_VERIFY_WITH_TIMEOUT(splash.isNull(), 15000);
    // The splash must not be deleted before its time: for 1 second, at least 1000 ms after it was
    // created.
    QVERIFY2(timer.elapsed() >= seconds * 1000, qPrintable(QString::number(timer.elapsed())));
    QCOMPARE(ProbeSplash::deletions, 1);
    QVERIFY(ProbeSplash::deletedOnGuiThread);
}

void TestVelmoraSplash::drawsVersionAndFrame()
{
    const int width = 240;
    const int height = 120;
    // The splash lives on the stack; with an hour to wait it stays alive for the whole test and is
    // destroyed when the scope ends.
    ProbeSplash splash(plainPixmap(width, height), 3600);
    // grab renders the widget, and RGB32 gives opaque pixels that can be compared exactly.
    const QImage image = splash.grab().toImage().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(image.size(), QSize(width, height));

    // A one-pixel black frame on the outermost columns and rows; the bevel joins leave
    // the four corner pixels only mostly covered.
    for (int x = 1; x < width - 1; ++x) {
        QCOMPARE(image.pixelColor(x, 0), QColor(Qt::black));
        QCOMPARE(image.pixelColor(x, height - 1), QColor(Qt::black));
    }
    for (int y = 1; y < height - 1; ++y) {
        QCOMPARE(image.pixelColor(0, y), QColor(Qt::black));
        QCOMPARE(image.pixelColor(width - 1, y), QColor(Qt::black));
    }
    // The corners need only be dark: each channel may be at most a third of the background's, so
    // red at most 13 of 40, green 20 of 60 and blue 40 of 120.
    for (const QPoint corner :
         {QPoint(0, 0), QPoint(width - 1, 0), QPoint(0, height - 1), QPoint(width - 1, height - 1)}) {
        const QColor colour = image.pixelColor(corner);
        QVERIFY(colour.red() <= background.red() / 3 && colour.green() <= background.green() / 3
                && colour.blue() <= background.blue() / 3);
    }

    // Inside the frame only the text changes the picture: white, at the top left, inset by
    // half the font's height.
    const QFontMetrics metrics(QFont(QStringLiteral("Arial"), 9, QFont::Medium, false), &splash);
    // The margin is half the line height, rounded down; for example, ascent 12 and descent 3 give
    // 7.
    const int margin = (metrics.ascent() + metrics.descent()) / 2;
    QVERIFY(margin > 0);
    // This is where left- and top-aligned text should land inside the rectangle inset by the
    // margin; the ink is checked against it, widened by one pixel on each side.
    const QRect textRect =
        metrics.boundingRect(QRect(0, 0, width, height).adjusted(margin, margin, -margin, -margin),
                             Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, VelmoraSplash::versionText());
    QRect changed;
    int brightest = 0;
    // Starting at 1 and stopping one short of each edge skips the frame, which was checked above.
    for (int y = 1; y < height - 1; ++y) {
        for (int x = 1; x < width - 1; ++x) {
            const QColor colour = image.pixelColor(x, y);
            if (colour == background)
                continue;
            changed |= QRect(x, y, 1, 1);
            // The smallest channel measures how white a pixel is: white scores 255, and any
            // strongly coloured pixel scores low.
            brightest = qMax(brightest, qMin(colour.red(), qMin(colour.green(), colour.blue())));
        }
    }
    QVERIFY(!changed.isEmpty());
    QVERIFY2(textRect.adjusted(-1, -1, 1, 1).contains(changed),
             qPrintable(QStringLiteral("text at %1,%2 %3x%4")
                            .arg(changed.x())
                            .arg(changed.y())
                            .arg(changed.width())
                            .arg(changed.height())));
    // The ink may start a few pixels right of the margin, which allows for blank space at the side
    // of the first glyph.
    QVERIFY(changed.left() >= margin && changed.left() <= margin + 3);
    QVERIFY(changed.top() >= margin && changed.top() <= margin + metrics.ascent());
    // At least one changed pixel must be close to white.
    QVERIFY2(brightest >= 230, qPrintable(QString::number(brightest)));
}

void TestVelmoraSplash::applicationEndsFirst_data()
{
    QTest::addColumn<QString>("mode");
    QTest::newRow("event loop ends early") << QStringLiteral("--loop-ends-early");
    QTest::newRow("no event loop") << QStringLiteral("--no-loop");
}

void TestVelmoraSplash::applicationEndsFirst()
{
    QFETCH(QString, mode);
    // The child runs this same executable with a mode flag, so its main takes the runChild branch.
    QProcess child;
    // Only stderr is forwarded; stdout is kept back for the exact comparison below.
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer timer;
    timer.start();
    child.start(QCoreApplication::applicationFilePath(), {mode});
    QVERIFY(child.waitForFinished(60000));
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QCOMPARE(child.exitCode(), 0);
    // The splash, with an hour still to wait, went with the application.
    QCOMPARE(QString::fromLatin1(child.readAllStandardOutput()),
             QStringLiteral("deleted gui=1 app=1\nexited deletions=1\n"));
    // Far under the splash's hour: the child did not sit out its timer.
    QVERIFY2(timer.elapsed() < 30000, qPrintable(QString::number(timer.elapsed())));
}

int main(int argc, char** argv)
{
    // The mode flags are checked before any QApplication is made here, because runChild creates
    // its own.
    if (argc > 1 && qstrcmp(argv[1], "--loop-ends-early") == 0)
        return runChild(argc, argv, true);
    if (argc > 1 && qstrcmp(argv[1], "--no-loop") == 0)
        return runChild(argc, argv, false);
    QApplication app(argc, argv);
    TestVelmoraSplash test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_velmorasplash.moc"

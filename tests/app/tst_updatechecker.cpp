/*
 * Tests the update checker on its own against a stub HTTP server. Each test starts from a fresh
 * stub, cleared settings with a fixed installation id, a new checker, and a FixedClock whose day
 * the schedule tests set; the checker's network manager is wired to processReply here by the test
 * itself. Tests start work with check() or autoCheck(), wait until pending() turns false, then
 * take the single Result with takeResult() and compare its version, link, error and silent fields
 * and the stored last-check date. Data rows cover reply parsing, version comparison and the
 * automatic schedule, and the other tests cover one request at a time, redirects, the deadline,
 * the size cap and how user and automatic checks replace each other.
 */
#include "app/updatechecker.h"
#include "app/version.h"
#include "model/velmorasettings.h"
#include "tests/support/fixedclock.h"
#include "tests/support/updatestub.h"

#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrlQuery>
#include <QtTest>

#include <memory>

using testsupport::FixedClock;
using testsupport::UpdateStub;

namespace {

// Application-scope key under which the checker stores the date of its last successful reply;
// tests seed it and read it back.
const QString lastCheckKey = QStringLiteral("AppSettings.autoUpdateLastCheck");

} // namespace

// The update check on its own: the request, the reading of replies, the size cap and the
// automatic schedule, against a stub endpoint on 127.0.0.1.
class TestUpdateChecker : public QObject
{
    Q_OBJECT

private:
    // All four are rebuilt in init and dropped in cleanup, so no test sees another test's server,
    // settings or checker state.
    std::unique_ptr<UpdateStub> stub;
    std::unique_ptr<VelmoraSettings> settings;
    std::unique_ptr<UpdateChecker> checker;
    std::unique_ptr<FixedClock> clock;

    // Reads back what the checker persisted, such as the last-check date.
    QVariant stored(const QString& key) const { return settings->value(SettingsScope::Application, key); }

    // Runs one check to its end and hands over its result.
    UpdateChecker::Result checkOnce(bool silent)
    {
        // Fails the test through the lambdas below if the check never ends or hands nothing over;
        // it then returns a default Result.
        checker->check(silent);
        // QTRY_VERIFY and QVERIFY return from the enclosing function when they fail, which only
        // compiles in a void function, so each is wrapped in a void lambda.
        [&] { QTRY_VERIFY_WITH_TIMEOUT(!checker->pending(), 15000); }();
        UpdateChecker::Result result;
        [&] { QVERIFY(checker->takeResult(&result)); }();
        return result;
    }

private slots:
    void init()
    {
        stub = std::make_unique<UpdateStub>();
        // Points requests at the stub; tricklingServerMeetsTheDeadline changes this between two
        // checks and expects the second to reach the new server.
        qputenv("VELMORA_SITE_URL", stub->base().toUtf8());
        settings = std::make_unique<VelmoraSettings>();
        // Clears any stored last-check date, interval or autoUpdate flag so that only what a test
        // sets is seen.
        settings->appSettings.clear();
        // A fixed id with braces, so the request test can expect exactly this value with the
        // braces stripped.
        settings->setValue(SettingsScope::Application, QStringLiteral("UserGUID"),
                           QStringLiteral("{0f8fad5b-d9cb-469f-a165-70867728950e}"));
        checker = std::make_unique<UpdateChecker>(*settings);
        // processReply sees every reply from this manager, including ones that are not the update
        // check's, as otherRepliesAreLeftAlone relies on.
        connect(&checker->network(), &QNetworkAccessManager::finished, checker.get(),
                &UpdateChecker::processReply);
        clock = std::make_unique<FixedClock>(QDate(2026, 2, 3));
    }

    void cleanup()
    {
        // The checker goes first, before the settings it was built from and the stub it may still
        // be connected to.
        checker.reset();
        settings.reset();
        stub.reset();
        clock.reset();
    }

    // One GET of the update description naming the product, platform, version and the
    // installation's id without braces; one request at a time.
    void request()
    {
        stub->answer(200, UpdateStub::description(versionMajor(), versionMinor(), versionBuild(), ""));
        // The stub takes requests but holds its answer until release(), so the check stays pending
        // while the calls below are made.
        stub->silent = true;
        checker->check(false);
        QVERIFY(checker->pending());
        // A started check counts for the run straight away, before any reply arrives.
        QVERIFY(checker->checkedThisRun());
        QTRY_COMPARE(stub->requests.size(), 1);
        // Neither a user nor an automatic call may send a second request while one is pending; the
        // count is checked again after release.
        checker->check(false);
        checker->check(true);
        stub->release();
        QTRY_VERIFY(!checker->pending());
        QCOMPARE(stub->requests.size(), 1);

        const QString line = stub->requests.first();
        QVERIFY2(line.startsWith(QStringLiteral("GET /updates.xml?")), qPrintable(line));
        // The stub records the raw request line; the second space-separated field is the path, and
        // its leading slash is dropped before it is appended to the base URL.
        const QUrl asked(stub->base() + line.section(QLatin1Char(' '), 1, 1).mid(1));
        const QList<QPair<QString, QString>> expected{
            {QStringLiteral("product"), QStringLiteral("velmora")},
            {QStringLiteral("platform"), QStringLiteral("2")},
            {QStringLiteral("version"),
             QStringLiteral("%1.%2.%3.0").arg(versionMajor()).arg(versionMinor()).arg(versionBuild())},
            {QStringLiteral("guid"), QStringLiteral("0f8fad5b-d9cb-469f-a165-70867728950e")}};
        // The list comparison also fixes the order of the query items.
        QCOMPARE(QUrlQuery(asked).queryItems(QUrl::FullyDecoded), expected);
    }

    void reply_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("networkError");
        QTest::addColumn<QList<int>>("version");
        QTest::addColumn<QString>("link");

        // Every failed row expects all zeros and an empty link, because no part of a bad reply is
        // kept.
        const QList<int> none{0, 0, 0};
        QTest::newRow("description") << 200 << UpdateStub::description(5, 2, 17, "https://example.org/v.deb")
                                     << false << QList<int>{5, 2, 17} << "https://example.org/v.deb";
        // A non-numeric major and a minor beyond int range both read as 0, and the check still
        // succeeds with build 3 and the link.
        QTest::newRow("number fields not numbers")
            << 200
            << QByteArray("<update><major>x</major><minor>99999999999</minor><build>3</build>"
                          "<dlink>https://example.org/v.deb</dlink></update>")
            << false << QList<int>{0, 0, 3} << "https://example.org/v.deb";
        QTest::newRow("http error") << 404 << QByteArray("missing") << true << none << QString();
        // Anything but a whole description is a failed check, and none of it is kept.
        const QByteArray whole = UpdateStub::description(99, 1, 0, "https://example.org/v.deb");
        // The end of the body is cut off, so the root element is never closed.
        QTest::newRow("unclosed root") << 200 << whole.chopped(9) << true << none << QString();
        QTest::newRow("unclosed field")
            << 200 << QByteArray("<update><major>99</major><minor>1</minor><build>0<dlink>x</dlink></update>")
            << true << none << QString();
        // Every "update>" is replaced, so both the opening and closing tags are renamed.
        QTest::newRow("wrong root") << 200 << QByteArray(whole).replace("update>", "other>") << true << none
                                    << QString();
        QTest::newRow("missing link")
            << 200 << QByteArray(whole).replace("dlink", "dlonk") << true << none << QString();
        QTest::newRow("missing build")
            << 200 << QByteArray(whole).replace("<build>0</build>", "") << true << none << QString();
        QTest::newRow("child element in a field")
            << 200 << QByteArray(whole).replace("<build>0</build>", "<build>2<b/>09</build>") << true << none
            << QString();
        QTest::newRow("second root") << 200 << whole + "<update/>" << true << none << QString();
        QTest::newRow("not xml") << 200 << QByteArray("major=99 minor=1") << true << none << QString();
        // A 70 KiB comment pushes the body past the 64 KiB size cap that the flood test measures
        // against.
        QTest::newRow("too big") << 200
                                 << ("<update><!--" + QByteArray(70 * 1024, 'x') + "-->"
                                     + UpdateStub::description(9, 0, 0, "").mid(29))
                                 << true << none << QString();
    }

    // A reply without a network error moves the last-check date to today, whatever it says.
    void reply()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, networkError);
        QFETCH(QList<int>, version);
        QFETCH(QString, link);
        const QDate earlier(2025, 7, 1);
        // An older date, so a reply that must not count can be told apart from one that sets the
        // date to today.
        settings->setValue(SettingsScope::Application, lastCheckKey, earlier);
        stub->answer(status, body);

        const UpdateChecker::Result result = checkOnce(true);
        QCOMPARE(result.networkError, networkError);
        QVERIFY(result.silent);
        QCOMPARE((QList<int>{result.major, result.minor, result.build}), version);
        QCOMPARE(result.link, link);
        // networkError also covers parse failures: the "unclosed root" row answers with status 200
        // yet expects the date to stay at 2025-07-01.
        QCOMPARE(stored(lastCheckKey).toDate(), networkError ? earlier : ovToday());
        // Handed over once.
        UpdateChecker::Result again;
        QVERIFY(!checker->takeResult(&again));
    }

    // A reply for anything but the update description is not the update check's.
    void otherRepliesAreLeftAlone()
    {
        // A newer version, so a reply the checker wrongly took would show up as an update.
        stub->answer(200, UpdateStub::description(versionMajor() + 1, 0, 0, ""));
        // Sent through the checker's own manager so that processReply is called for it.
        QNetworkReply* reply =
            checker->network().get(QNetworkRequest(QUrl(stub->base() + QStringLiteral("other.xml"))));
        QTRY_VERIFY(reply->isFinished());
        // Gives processReply time to act on the finished signal before the checks below.
        QTest::qWait(20);
        QVERIFY(!checker->replyReady());
        UpdateChecker::Result result;
        QVERIFY(!checker->takeResult(&result));
        delete reply;
    }

    void isNewer_data()
    {
        QTest::addColumn<int>("major");
        QTest::addColumn<int>("minor");
        QTest::addColumn<int>("build");
        QTest::addColumn<bool>("newer");
        // Rows are built relative to the running version so they stay true when the version
        // changes.
        const int a = versionMajor();
        const int b = versionMinor();
        const int c = versionBuild();
        QTest::newRow("same") << a << b << c << false;
        QTest::newRow("next build") << a << b << c + 1 << true;
        QTest::newRow("next minor, build 0") << a << b + 1 << 0 << true;
        QTest::newRow("next major") << a + 1 << 0 << 0 << true;
        // Major is weighed first: a lower major loses even with a higher minor and build.
        QTest::newRow("older major, higher rest") << a - 1 << b + 9 << c + 9 << false;
        QTest::newRow("older build") << a << b << c - 1 << false;
    }

    void isNewer()
    {
        QFETCH(int, major);
        QFETCH(int, minor);
        QFETCH(int, build);
        QFETCH(bool, newer);
        UpdateChecker::Result result;
        result.major = major;
        result.minor = minor;
        result.build = build;
        QCOMPARE(UpdateChecker::isNewer(result), newer);
    }

    void schedule_data()
    {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QVariant>("lastCheck");
        QTest::addColumn<QVariant>("days");
        QTest::addColumn<bool>("checks");
        const QDate built = buildDate();
        // Never checked before: no check on the build day or the day after, only from two days
        // after the build date.
        QTest::newRow("never, build day") << built << QVariant() << QVariant() << false;
        QTest::newRow("never, one day on") << built.addDays(1) << QVariant() << QVariant() << false;
        QTest::newRow("never, two days on") << built.addDays(2) << QVariant() << QVariant() << true;
        // With a 7-day interval since 1 March, the 8th is 7 days on and does not check; the 9th is
        // 8 days on and does. The interval is stored as a string.
        QTest::newRow("7 days, on the 8th")
            << QDate(2026, 3, 8) << QVariant(QDate(2026, 3, 1)) << QVariant(QStringLiteral("7")) << false;
        QTest::newRow("7 days, on the 9th")
            << QDate(2026, 3, 9) << QVariant(QDate(2026, 3, 1)) << QVariant(QStringLiteral("7")) << true;
        // A last-check value that is not a date counts as never checked, so two days after the
        // build date it checks.
        QTest::newRow("not a date") << built.addDays(2) << QVariant(QStringLiteral("soon")) << QVariant()
                                    << true;
    }

    void schedule()
    {
        QFETCH(QDate, today);
        QFETCH(QVariant, lastCheck);
        QFETCH(QVariant, days);
        QFETCH(bool, checks);
        if (lastCheck.isValid())
            settings->setValue(SettingsScope::Application, lastCheckKey, lastCheck);
        if (days.isValid())
            settings->setValue(SettingsScope::Application, QStringLiteral("AppSettings.autoUpdateDays"),
                               days);
        clock->setDay(today);
        stub->answer(200, UpdateStub::description(versionMajor(), versionMinor(), versionBuild(), ""));
        checker->autoCheck();
        // autoCheck marks the run as checked whether or not it sends a request.
        QVERIFY(checker->checkedThisRun());
        QCOMPARE(checker->pending(), checks);
        if (checks) {
            QTRY_VERIFY(!checker->pending());
            QCOMPARE(stub->requests.size(), 1);
        }

        // Weighed once per run: a later day changes nothing.
        clock->setDay(today.addDays(100));
        QTRY_VERIFY(!checker->pending());
        checker->autoCheck();
        QVERIFY(!checker->pending());
        QTest::qWait(50);
        QCOMPARE(stub->requests.size(), checks ? 1 : 0);
    }

    void autoCheckOffIsReadAgain()
    {
        // With autoUpdate off, autoCheck does not mark the run as checked, so the flag is read
        // again on the next call and a check goes out once it is on.
        settings->setValue(SettingsScope::Application, QStringLiteral("AppSettings.autoUpdate"), false);
        // Far enough past the build date that the schedule alone would call for a check.
        clock->setDay(buildDate().addDays(30));
        checker->autoCheck();
        QVERIFY(!checker->checkedThisRun());
        QVERIFY(!checker->pending());
        settings->setValue(SettingsScope::Application, QStringLiteral("AppSettings.autoUpdate"), true);
        checker->autoCheck();
        QVERIFY(checker->pending());
    }

    // The reply is the request's own, whatever address a redirect leads it to; the check
    // ends and a later one is answered.
    void redirectedReplyIsAnswered()
    {
        // The stub answers the first request with a redirect, so the check makes two requests, the
        // second one to this path.
        stub->redirectTo(QStringLiteral("/elsewhere/description.xml"));
        stub->answer(200, UpdateStub::description(versionMajor() + 1, 0, 0, "https://example.org/v.deb"));
        const UpdateChecker::Result result = checkOnce(true);
        QCOMPARE(stub->requests.size(), 2);
        QVERIFY2(stub->requests.at(1).startsWith(QStringLiteral("GET /elsewhere/description.xml")),
                 qPrintable(stub->requests.at(1)));
        QVERIFY(!result.networkError);
        QCOMPARE(result.major, versionMajor() + 1);

        // A second check is still answered after the redirected one, so the first did not stay
        // pending.
        const UpdateChecker::Result again = checkOnce(false);
        QVERIFY(!again.silent);
        QCOMPARE(again.major, versionMajor() + 1);
    }

    // A server that sends a byte now and then for ever is given up after the deadline, and
    // the next check is answered.
    void tricklingServerMeetsTheDeadline()
    {
        // A 500 ms deadline keeps the test short against a server that never finishes.
        checker->setDeadline(500);
        stub->trickle();
        const UpdateChecker::Result result = checkOnce(false);
        QVERIFY(result.networkError);

        // A fresh stub under a new site URL shows that the next check works once the hung one has
        // been given up.
        auto answering = std::make_unique<UpdateStub>();
        answering->answer(200, UpdateStub::description(versionMajor(), versionMinor(), versionBuild(), ""));
        qputenv("VELMORA_SITE_URL", answering->base().toUtf8());
        const UpdateChecker::Result next = checkOnce(false);
        QVERIFY(!next.networkError);
        QCOMPARE(next.build, versionBuild());
    }

    // A chunked body that never ends, sent as fast as it is taken, is cut at the size cap:
    // the check ends long before its deadline, with the reply closed after a bounded read.
    // Silent or not, the same.
    void endlessChunkedReplyIsCut_data()
    {
        QTest::addColumn<bool>("silent");
        QTest::newRow("automatic") << true;
        QTest::newRow("the user's") << false;
    }

    void endlessChunkedReplyIsCut()
    {
        QFETCH(bool, silent);
        // A ten-minute deadline, so within the 60-second wait only the size cap can end the check.
        checker->setDeadline(10 * 60 * 1000);
        stub->flood();
        checker->check(silent);
        // Only the size cap can end it within this wait.
        QTRY_VERIFY_WITH_TIMEOUT(!checker->pending(), 60000);
        UpdateChecker::Result result;
        QVERIFY(checker->takeResult(&result));
        QVERIFY(result.networkError);
        QCOMPARE(result.silent, silent);
        QVERIFY(result.link.isEmpty());
        // The stub notices that the connection was closed rather than left open.
        QTRY_VERIFY_WITH_TIMEOUT(stub->floodClosed, 30000);
        // Past the cap, but nowhere near what an endless read holds by then.
        QVERIFY(stub->flooded > 64 * 1024);
        // Well under 64 MiB, which shows the read stopped soon after the cap instead of running
        // on.
        QVERIFY2(stub->flooded < 64 * 1024 * 1024, qPrintable(QString::number(stub->flooded)));
    }

    // The user's check replaces a hanging automatic one; an automatic one never replaces a
    // check of the user's.
    void userCheckReplacesHangingAutomaticOne()
    {
        stub->silent = true;
        // The automatic check hangs because the stub holds its answer.
        checker->check(true);
        QTRY_COMPARE(stub->requests.size(), 1);
        // The user's check sends its own request instead of waiting on the hanging one.
        checker->check(false);
        QTRY_COMPARE(stub->requests.size(), 2);
        // An automatic check made while the user's check is pending sends nothing.
        checker->check(true);
        QTest::qWait(50);
        QCOMPARE(stub->requests.size(), 2);
        stub->answer(200, UpdateStub::description(versionMajor(), versionMinor(), versionBuild(), ""));
        // Only the user's check yields a result; the replaced automatic one hands nothing over.
        stub->release();
        QTRY_VERIFY(!checker->pending());
        UpdateChecker::Result result;
        QVERIFY(checker->takeResult(&result));
        QVERIFY(!result.silent);
        QVERIFY(!result.networkError);
        QVERIFY(!checker->takeResult(&result));
    }

    // A manual check counts as the run's automatic one.
    void manualCheckReplacesTheAutomaticOne()
    {
        // Thirty days after the build, so the schedule would otherwise call for a check.
        clock->setDay(buildDate().addDays(30));
        stub->answer(200, UpdateStub::description(versionMajor(), versionMinor(), versionBuild(), ""));
        checkOnce(false);
        // The manual check already counted as this run's check, so autoCheck sends nothing and
        // only one request is recorded.
        checker->autoCheck();
        QVERIFY(!checker->pending());
        QCOMPARE(stub->requests.size(), 1);
    }
};

// A test main without a GUI, running the event loop the network replies need.
QTEST_GUILESS_MAIN(TestUpdateChecker)
#include "tst_updatechecker.moc"

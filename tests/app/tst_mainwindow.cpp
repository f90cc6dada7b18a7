/*
 * Tests the main window as a whole: its menus and actions, its title, its first-start geometry,
 * how it lays out the account, envelope and template panes in tab or stacked mode, how it saves
 * and restores the pane order, what it does on close, its help addresses and the parsing of
 * version and build-date text. makeWindow builds every window from a cleared application settings
 * map plus the values a case supplies, and only then calls init, so those values steer how the
 * window is built. The recorder member collects the URLs the window opens; init empties it and
 * unsets the site variable between cases. main sets up a temporary settings directory and a 1920 x
 * 1080 offscreen screen before the QApplication exists, and registers the resources so icons load.
 */
#include "app/maintabview.h"
#include "app/mainwindow.h"
#include "app/version.h"
#include "panes/accountlistmodel.h"
#include "panes/accountlistwidget.h"
#include "panes/envelopelistwidget.h"
#include "shell/siteaddress.h"
#include "templates/xtemplatelistwidget.h"
#include "tests/app/freshmainwindow.h"
#include "tests/support/budgetfixture.h"
#include "tests/support/offscreenscreen.h"
#include "tests/support/part.h"
#include "tests/support/urlrecorder.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMenuBar>
#include <QRegularExpression>
#include <QScreen>
#include <QSplitter>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

#include <memory>

using testsupport::part;

namespace {

// These helpers fetch named parts of the window through testsupport::part, typed as each test
// needs them.
QTabWidget* listTabs(const MainWindow& window)
{
    return part<QTabWidget>(&window, "listTabs");
}

QSplitter* listSplitter(const MainWindow& window)
{
    return part<QSplitter>(&window, "listSplitter");
}

QWidget* page(const MainWindow& window, const char* name)
{
    return part<QWidget>(&window, name);
}

QAction* action(const MainWindow& window, const char* name)
{
    return part<QAction>(&window, name);
}

// The title of the running version, as the window shows it.
QString versionTitle()
{
    // Only major and minor appear; the build number is left out of the title.
    return QStringLiteral("Velmora %1.%2").arg(versionMajor()).arg(versionMinor());
}

} // namespace

class TestMainWindow : public QObject
{
    Q_OBJECT

private:
    // Settings are cleared after construction but before init, and the given values are written
    // between the two steps, so init sees exactly this map.
    std::unique_ptr<MainWindow> makeWindow(const QVariantMap& stored = QVariantMap())
    {
        auto window = std::make_unique<MainWindow>();
        // Each case starts from its own settings, not from what an earlier window stored.
        window->document.settings.appSettings.clear();
        for (auto it = stored.cbegin(); it != stored.cend(); ++it)
            window->document.settings.setValue(SettingsScope::Application, it.key(), it.value());
        window->init();
        return window;
    }

    // Returns titles left to right, which is the order the tab bar shows.
    static QStringList tabTitles(const MainWindow& window)
    {
        QStringList titles;
        for (int i = 0; i < listTabs(window)->count(); ++i)
            titles << listTabs(window)->tabText(i);
        return titles;
    }

    // Shared by every case of the test object, so init has to empty it.
    testsupport::UrlRecorder recorder;

private slots:
    void init()
    {
        recorder.urls.clear();
        // A site set by one helpAddress row would otherwise leak into the following cases.
        qunsetenv("VELMORA_SITE_URL");
    }

    // Each entry is "text|shortcut", with nothing after the bar when there is no shortcut and "-"
    // for a separator, as in "&Open...|Ctrl+O".
    void menus_data()
    {
        QTest::addColumn<QString>("menu");
        QTest::addColumn<QStringList>("entries");
        QTest::newRow("file") << "&File"
                              << QStringList{"&Open...|Ctrl+O",
                                             "&Save|Ctrl+S",
                                             "&New...|Ctrl+N",
                                             "Save &As...|Ctrl+Shift+S",
                                             "Revert to Original|",
                                             "-",
                                             "&Import Transactions...|",
                                             "-",
                                             "Create &Checkpoint|",
                                             "&Restore Checkpoint|",
                                             "-",
                                             "Se&ttings...|",
                                             "-",
                                             "E&xit|"};
        QTest::newRow("view") << "&View"
                              << QStringList{"Open &Account Ledger|Ctrl+A", "Open &Envelope Ledger|Ctrl+E",
                                             "View Allocation Plan|"};
        QTest::newRow("help") << "&Help"
                              << QStringList{"&Help Contents...|F1",
                                             "&Check for Updates...|",
                                             "Open Velmora &Website|",
                                             "-",
                                             "&Enable All Disabled Messages|",
                                             "-",
                                             "&About Velmora...|"};
    }

    void menus()
    {
        QFETCH(QString, menu);
        QFETCH(QStringList, entries);
        auto window = makeWindow();
        QMenu* found = nullptr;
        QStringList titles;
        // Collects every top-level title, so the order of the menus is checked as well as the one
        // wanted.
        for (QAction* entry : part<QMenuBar>(window.get(), "menubar")->actions()) {
            titles << entry->text();
            if (entry->text() == menu)
                found = entry->menu();
        }
        QCOMPARE(titles, (QStringList{"&File", "&View", "&Help"}));
        QVERIFY(found);
        QStringList actual;
        for (QAction* entry : found->actions())
            actual << (entry->isSeparator()
                           ? QStringLiteral("-")
                           : entry->text() + QLatin1Char('|') + entry->shortcut().toString());
        QCOMPARE(actual, entries);
    }

    void actionDetails()
    {
        auto window = makeWindow();
        QCOMPARE(action(*window, "actionFileOpen")->toolTip(), QStringLiteral("Open File"));
        QCOMPARE(action(*window, "actionFileSave")->toolTip(), QStringLiteral("Save File"));
        QCOMPARE(action(*window, "actionFileRevert")->toolTip(), QStringLiteral("Revert File"));
        QCOMPARE(action(*window, "actionFileImport")->toolTip(),
                 QStringLiteral("Import CSV, OFX or QIF File"));
        QCOMPARE(action(*window, "actionFileSettings")->iconText(), QStringLiteral("Settings"));
        QVERIFY(!action(*window, "actionViewOpenAccount")->icon().isNull());
        QVERIFY(!action(*window, "actionViewAllocationPlan")->icon().isNull());
        QVERIFY(!window->windowIcon().isNull());
        QVERIFY(window->styleSheet().contains(QStringLiteral("width: 1.2em")));
        // The global must point to the window just built once init has run.
        QCOMPARE(gMainWindow, window.get());
    }

    // With a path, the title gains " - " and the file name up to its first dot, so "my.budget.vmq"
    // gives "my".
    void title_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("title");
        QTest::newRow("no file") << QString() << versionTitle();
        QTest::newRow("file") << "/data/budget.vmq" << versionTitle() + QStringLiteral(" - budget");
        QTest::newRow("two dots") << "/data/my.budget.vmq" << versionTitle() + QStringLiteral(" - my");
    }

    void title()
    {
        QFETCH(QString, path);
        QFETCH(QString, title);
        auto window = makeWindow();
        window->fileSession().setCurrentPath(path);
        // The title is refreshed explicitly after the path changes; the test does not depend on
        // setCurrentPath doing it.
        window->updateTitle();
        QCOMPARE(window->windowTitle(), title);
    }

    // The test runs on a 1920 x 1080 screen (see main below).
    void geometryOnFirstStart()
    {
        // Guards the screen set-up in main, which the size and position below depend on.
        QCOMPARE(QGuiApplication::primaryScreen()->geometry().size(), QSize(1920, 1080));
        auto window = makeWindow();
        // The window takes 80% of the screen and is centred: 1920 x 0.8 = 1536 and 1080 x 0.8 =
        // 864, with offsets (1920 - 1536) / 2 = 192 and (1080 - 864) / 2 = 108.
        QCOMPARE(window->size(), QSize(1536, 864));
        QCOMPARE(window->pos(), QPoint(192, 108));
        // The split is 480 : 1056 of the window's width; shown, the splitter scales it to
        // the room left by the margins and the handle.
        window->show();
        const QList<int> sizes = part<QSplitter>(window.get(), "mainSplitter")->sizes();
        QCOMPARE(sizes.size(), 2);
        // 480 + 1056 = 1536; the tolerances allow for the margins and the handle taking their
        // share.
        QVERIFY2(qAbs(sizes.at(0) - 480) <= 20 && qAbs(sizes.at(1) - 1056) <= 30,
                 qPrintable(QStringLiteral("%1 %2").arg(sizes.at(0)).arg(sizes.at(1))));
        // With nothing stored, tab mode is the default: the tabs show at the bottom and the
        // stacked splitter stays hidden.
        QVERIFY(listSplitter(*window)->isHidden());
        QVERIFY(!listTabs(*window)->isHidden());
        QCOMPARE(listTabs(*window)->tabPosition(), QTabWidget::South);
        QCOMPARE(window->accountListWidget()->parentWidget(), page(*window, "accountTab"));
        QCOMPARE(window->templateListWidget()->parentWidget(), page(*window, "xTemplateTab"));
        QCOMPARE(tabTitles(*window), (QStringList{"Accounts", "Envelopes", "Templates"}));

        const QString guid =
            window->document.settings.value(SettingsScope::Application, QStringLiteral("UserGUID"))
                .toString();
        // A first start stores a lowercase, braced UUID as the user id.
        QVERIFY2(QRegularExpression(
                     QStringLiteral("^\\{[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}\\}$"))
                     .match(guid)
                     .hasMatch(),
                 qPrintable(guid));
        // A stored id is kept.
        auto second = makeWindow({{QStringLiteral("UserGUID"), QStringLiteral("{kept}")}});
        QCOMPARE(second->document.settings.value(SettingsScope::Application, QStringLiteral("UserGUID"))
                     .toString(),
                 QStringLiteral("{kept}"));
    }

    void stackedMode()
    {
        // With tab mode turned off, each pane moves into its own frame and the splitter replaces
        // the tabs.
        auto window = makeWindow({{QStringLiteral("MainWindow.tabMode"), false}});
        QVERIFY(listTabs(*window)->isHidden());
        QVERIFY(!listSplitter(*window)->isHidden());
        QCOMPARE(window->accountListWidget()->parentWidget(), page(*window, "accountFrame"));
        QCOMPARE(window->envelopeListWidget()->parentWidget(), page(*window, "envelopeFrame"));
        QCOMPARE(window->templateListWidget()->parentWidget(), page(*window, "xTemplateFrame"));
    }

    // Stored values name the pane at each tab position: 0 Accounts, 1 Envelopes, 2 Templates. As
    // the rows show, known values are kept in order with repeats and unknown values dropped, and
    // any missing pane is appended in default order: 2, 2, -1 keeps 2 and appends 0 and 1.
    void tabOrder_data()
    {
        QTest::addColumn<QVariantList>("stored");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QVariantList>("savedBack");
        QTest::newRow("rotated") << QVariantList{1, 2, 0} << QStringList{"Envelopes", "Templates", "Accounts"}
                                 << QVariantList{1, 2, 0};
        QTest::newRow("all the same")
            << QVariantList{0, 0, 0} << QStringList{"Accounts", "Envelopes", "Templates"}
            << QVariantList{0, 1, 2};
        QTest::newRow("unknown first")
            << QVariantList{7, 1, 2} << QStringList{"Envelopes", "Templates", "Accounts"}
            << QVariantList{1, 2, 0};
        QTest::newRow("repeat and unknown")
            << QVariantList{2, 2, -1} << QStringList{"Templates", "Accounts", "Envelopes"}
            << QVariantList{2, 0, 1};
    }

    void tabOrder()
    {
        QFETCH(QVariantList, stored);
        QFETCH(QStringList, shown);
        QFETCH(QVariantList, savedBack);
        QVariantMap map;
        for (int i = 0; i < 3; ++i)
            map.insert(QStringLiteral("MainWindow.listTabs%1").arg(i), stored.at(i));
        auto window = makeWindow(map);
        QCOMPARE(tabTitles(*window), shown);
        // Every pane is still in its tab page.
        QCOMPARE(window->envelopeListWidget()->parentWidget(), page(*window, "envelopeTab"));

        // Saving writes the cleaned order the window shows, not the raw values it was given.
        window->saveWindowState();
        for (int i = 0; i < 3; ++i)
            QCOMPARE(window->document.settings
                         .value(SettingsScope::Application, QStringLiteral("MainWindow.listTabs%1").arg(i))
                         .toInt(),
                     savedBack.at(i).toInt());
    }

    void tabOrderRoundTrip()
    {
        QVariantMap saved;
        {
            auto window = makeWindow();
            // Moving tab 0 to position 2 puts Accounts last.
            listTabs(*window)->tabBar()->moveTab(0, 2); // as a drag would
            QCOMPARE(tabTitles(*window), (QStringList{"Envelopes", "Templates", "Accounts"}));
            window->saveWindowState();
            saved = window->document.settings.appSettings;
        }
        QVERIFY(!saved.value(QStringLiteral("MainWindow.geometry")).toByteArray().isEmpty());
        // The full saved map is fed back, so both the order and the geometry are restored from it.
        auto next = makeWindow(saved);
        QCOMPARE(tabTitles(*next), (QStringList{"Envelopes", "Templates", "Accounts"}));
        QCOMPARE(next->size(), QSize(1536, 864));
    }

    // Two unrelated files are placed in the temp directory first; closing must remove only the
    // snapshot this window wrote.
    void closingKeepsStateAndClearsSnapshots()
    {
        // A snapshot-like name this run did not write may belong to another program or run.
        const QString foreign = QDir::tempPath() + QStringLiteral("/{1234}.vmq");
        const QString other = QDir::tempPath() + QStringLiteral("/keep.vmq");
        for (const QString& path : {foreign, other}) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        auto window = makeWindow();
        window->show();
        window->doFileCreateCheckpoint();
        const QString snapshot = window->checkpointPath();
        QVERIFY(QFile::exists(snapshot));
        // Moves Templates to the front, so the close must store 2 as the first tab.
        listTabs(*window)->tabBar()->moveTab(2, 0);
        // Closing returns true here and saves the window state, including a column width of the
        // template list.
        QVERIFY(window->close());
        QVERIFY(QFile::exists(foreign));
        QCOMPARE(window->document.settings
                     .value(SettingsScope::Application, QStringLiteral("MainWindow.listTabs0"))
                     .toInt(),
                 2);
        QVERIFY(
            window->document.settings.appSettings.contains(QStringLiteral("XTemplateListView.colWidthName")));
        QVERIFY(!QFile::exists(snapshot));
        QVERIFY(QFile::exists(other));
    }

    // A base with or without a trailing slash gives a single slash before wiki/, a base path such
    // as /site/ is kept, the website action opens the base itself, and an empty site falls back to
    // the built-in address.
    void helpAddress_data()
    {
        QTest::addColumn<QString>("site");
        QTest::addColumn<QString>("trigger");
        QTest::addColumn<QString>("address");
        QTest::newRow("account pane") << "https://127.0.0.1:9/"
                                      << "account"
                                      << "https://127.0.0.1:9/wiki/Account_List";
        QTest::newRow("envelope pane") << "https://127.0.0.1:9"
                                       << "envelope"
                                       << "https://127.0.0.1:9/wiki/Envelope_List";
        QTest::newRow("template pane") << "http://127.0.0.1:9/site/"
                                       << "template"
                                       << "http://127.0.0.1:9/site/wiki/Templates";
        QTest::newRow("help contents") << "https://127.0.0.1:9/"
                                       << "contents"
                                       << "https://127.0.0.1:9/wiki/Contents";
        QTest::newRow("website") << "https://127.0.0.1:9/"
                                 << "website"
                                 << "https://127.0.0.1:9/";
        QTest::newRow("built-in site") << ""
                                       << "contents"
                                       << "https://www.velmora.invalid/wiki/Contents";
    }

    void helpAddress()
    {
        QFETCH(QString, site);
        QFETCH(QString, trigger);
        QFETCH(QString, address);
        // An empty row leaves the variable unset, because init cleared it, so the built-in site is
        // used.
        if (!site.isEmpty())
            qputenv("VELMORA_SITE_URL", site.toUtf8());
        auto window = makeWindow();
        if (trigger == QLatin1String("account"))
            window->accountListWidget()->buttonActHelp->click();
        else if (trigger == QLatin1String("envelope"))
            window->envelopeListWidget()->buttonEnvHelp->click();
        else if (trigger == QLatin1String("template"))
            window->templateListWidget()
                ->findChild<QToolButton*>(QStringLiteral("buttonTemplateHelp"))
                ->click();
        else if (trigger == QLatin1String("contents"))
            action(*window, "actionHelpContents")->trigger();
        else
            action(*window, "actionHelpWebsite")->trigger();
        // One click must open exactly one address.
        QCOMPARE(recorder.urls.size(), 1);
        QCOMPARE(recorder.urls.first().toString(), address);
    }

    void helpTopicText()
    {
        qputenv("VELMORA_SITE_URL", "https://127.0.0.1:9/");
        // QUrl::path decodes by default, so spaces and non-ASCII letters come back as written.
        const QUrl spaced = helpTopicUrl(QStringLiteral("Start Wizard"));
        QCOMPARE(spaced.host(), QStringLiteral("127.0.0.1"));
        QCOMPARE(spaced.path(), QStringLiteral("/wiki/Start Wizard"));
        QCOMPARE(helpTopicUrl(QStringLiteral("Übersicht")).path(), QStringLiteral("/wiki/Übersicht"));
        QCOMPARE(updateDescriptionUrl().toString(), QStringLiteral("https://127.0.0.1:9/updates.xml"));
    }

    void version_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("major");
        QTest::addColumn<int>("minor");
        QTest::addColumn<int>("build");
        // versionField reads the nth dot-separated field as a number: a dash suffix still yields
        // 208, a non-number or a value too big for int gives 0, and a field that is not there
        // gives 0.
        QTest::newRow("three fields") << "4.1.208" << 4 << 1 << 208;
        QTest::newRow("dash in build") << "4.1.208-rc2" << 4 << 1 << 208;
        QTest::newRow("not a number") << "x.1.7" << 0 << 1 << 7;
        QTest::newRow("too big") << "4.99999999999.3" << 4 << 0 << 3;
        QTest::newRow("fields missing") << "5" << 5 << 0 << 0;
    }

    void version()
    {
        QFETCH(QString, text);
        QFETCH(int, major);
        QFETCH(int, minor);
        QFETCH(int, build);
        QCOMPARE(versionField(text, 0), major);
        QCOMPARE(versionField(text, 1), minor);
        QCOMPARE(versionField(text, 2), build);
    }

    // The functions read the version the build gives the program.
    void versionFunctions()
    {
        // The three fields must rebuild the version text exactly, so it has to be three plain
        // numbers.
        const QString version = QString::fromLatin1(velmoraVersionText);
        QCOMPARE(versionMajor(), versionField(version, 0));
        QCOMPARE(versionMinor(), versionField(version, 1));
        QCOMPARE(versionBuild(), versionField(version, 2));
        QCOMPARE(QStringLiteral("%1.%2.%3").arg(versionMajor()).arg(versionMinor()).arg(versionBuild()),
                 version);
        QCOMPARE(buildDate(), dateOfText(QString::fromLatin1(velmoraBuildDateText)));
        // The build date text must parse to a valid date.
        QVERIFY(buildDate().isValid());
    }

    // A window still shown when it goes, as at the end of a run that did not close it, hides
    // its panes and ledgers while its budget still lives: they read the budget as they hide.
    void shownWindowGoesBeforeItsBudget()
    {
        // The case has no checks after the reset: it passes when the shown window is destroyed
        // without crashing.
        std::unique_ptr<MainWindow> window = apptest::freshMainWindow();
        VelmoraData& doc = window->document;
        const qint32 checking = testsupport::BudgetFixture::addAccount(doc, QStringLiteral("Checking"));
        const qint32 food = testsupport::BudgetFixture::addEnvelope(doc, QStringLiteral("Food"));
        testsupport::BudgetFixture::addSimple(doc, checking, food, QDate(2024, 6, 1), -1000,
                                              QStringLiteral("Market"));
        // Reloading makes the pane pick up the accounts the fixture added directly to the
        // document.
        window->accountListWidget()->listModel->onReloaded();
        window->mainTabView()->openAccountView(checking, XViewFilterMode::ViewAll);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        // An account added just before, whose row the pane has not laid out yet.
        testsupport::BudgetFixture::addAccount(doc, QStringLiteral("Savings"));
        // Reloaded without letting the event loop run, so the new row is not yet laid out when the
        // window goes.
        window->accountListWidget()->listModel->onReloaded();
        window.reset();
    }

    void buildDateText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDate>("date");
        // ISO year-month-day text parses, and a non-numeric month gives an invalid QDate.
        QTest::newRow("iso") << "2025-06-26" << QDate(2025, 6, 26);
        QTest::newRow("not a number") << "2025-xx-26" << QDate();
    }

    void buildDateText()
    {
        QFETCH(QString, text);
        QFETCH(QDate, date);
        QCOMPARE(dateOfText(text), date);
    }
};

int main(int argc, char** argv)
{
    // A settings store and a screen of our own: 1920 x 1080 on the offscreen platform.
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
    // Done before the QApplication is built, since the platform and its screens are set up when
    // the application starts; the run stops with 1 if this fails.
    if (!testsupport::useOffscreenScreen(config.path(), 1920, 1080))
        return 1;
    QApplication app(argc, argv);
    // Unlike the tab view test, resources are registered here, which the icon checks in
    // actionDetails need.
    Q_INIT_RESOURCE(velmora);
    TestMainWindow test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_mainwindow.moc"

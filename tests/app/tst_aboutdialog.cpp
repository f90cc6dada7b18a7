/*
 * Tests the About dialog, built over one real main window that every case shares. initTestCase
 * creates the URL recorder and the window once, and init clears the recorded URLs and the session
 * count before each case, so no case sees another's state. The cases check the filled-in info
 * text, the form's fixed properties, the URL a click on the video widget opens, and that the Close
 * button accepts a modal run.
 */
#include "app/aboutdialog.h"

#include "app/mainwindow.h"
#include "app/version.h"
#include "foundation/ovimagewidget.h"
#include "tests/support/urlrecorder.h"
#include "tests/support/whenmodal.h"

#include <QApplication>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTimer>
#include <QUrl>

#include <memory>

namespace {

// Turns rich text into the plain text of each of its blocks, in order, so the tests can compare
// lines without markup; an empty block still gives an empty entry.
QStringList paragraphs(const QString& richText)
{
    QTextDocument document;
    document.setHtml(richText);
    QStringList result;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        result.append(block.text());
    return result;
}

} // namespace

class TestAboutDialog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();
    void texts_data();
    void texts();
    void form();
    void videoLink();
    void closeAccepts();

private:
    // Collects the URLs opened while it lives, so videoLink can count and inspect them.
    std::unique_ptr<testsupport::UrlRecorder> recorder;
    MainWindow* window = nullptr;
};

void TestAboutDialog::initTestCase()
{
    Q_INIT_RESOURCE(velmora);
    recorder = std::make_unique<testsupport::UrlRecorder>();
    window = new MainWindow;
    // Constructing MainWindow must set the global gMainWindow to it.
    QCOMPARE(gMainWindow, window);
}

void TestAboutDialog::init()
{
    recorder->urls.clear();
    // Resets the count that texts sets, so the other cases build the dialog with a count of 0.
    window->document.sessionCount = 0;
}

void TestAboutDialog::cleanupTestCase()
{
    recorder.reset();
    delete window;
    window = nullptr;
}

void TestAboutDialog::texts_data()
{
    QTest::addColumn<int>("sessions");
    QTest::newRow("opened 7 times") << 7;
    QTest::newRow("no data file") << 0;
    // The largest int, printed as a plain number with no overflow.
    QTest::newRow("large count") << 2147483647;
}

void TestAboutDialog::texts()
{
    QFETCH(int, sessions);
    window->document.sessionCount = sessions;
    AboutDialog dialog(window);

    const QString text = dialog.labelInfo->text();
    // A placeholder left unreplaced fails the case, with its name as the message.
    for (const char* placeholder : {"VERSION_INFO", "VERSION_YEAR", "SESSION_INFO"})
        QVERIFY2(!text.contains(QLatin1String(placeholder)), placeholder);

    const QStringList lines = paragraphs(text);
    // Exactly three paragraphs: version, the line with the year, and the session count.
    QCOMPARE(lines.size(), 3);
    QCOMPARE(lines.at(0), QStringLiteral("Version: %1.%2 Build: %3")
                              .arg(versionMajor())
                              .arg(versionMinor())
                              .arg(versionBuild()));
    // Only the build year is checked, not the wording around it.
    QVERIFY2(lines.at(1).contains(QString::number(buildDate().year())), qPrintable(lines.at(1)));
    QCOMPARE(lines.at(2), QStringLiteral("Data File Session: %1").arg(sessions));
}

void TestAboutDialog::form()
{
    AboutDialog dialog(window);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("About Velmora"));
    QCOMPARE(dialog.windowModality(), Qt::ApplicationModal);
    QVERIFY(!dialog.windowFlags().testFlag(Qt::WindowContextHelpButtonHint));
    QVERIFY(dialog.windowFlags().testFlag(Qt::MSWindowsFixedSizeDialogHint));
    QCOMPARE(dialog.layout()->sizeConstraint(), QLayout::SetFixedSize);
    QCOMPARE(dialog.label->text(), QStringLiteral("Subscribe, Learn & Suggest Topics"));
    QCOMPARE(dialog.buttonClose->text(), QStringLiteral("&Close"));
    QCOMPARE(dialog.buttonClose->toolTip(), QStringLiteral("Close"));
    QVERIFY(dialog.labelInfo->openExternalLinks());
    QVERIFY(dialog.labelInfo->textInteractionFlags().testFlag(Qt::LinksAccessibleByMouse));

    QCOMPARE(dialog.layoutYouTube->count(), 1);
    auto* video = qobject_cast<OvImageWidget*>(dialog.layoutYouTube->itemAt(0)->widget());
    QVERIFY(video);
    QCOMPARE(video->parent(), &dialog);
    QCOMPARE(video->maximumHeight(), 36);
    QVERIFY(!video->autoFillBackground());
}

void TestAboutDialog::videoLink()
{
    AboutDialog dialog(window);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    auto* video = dialog.findChild<OvImageWidget*>();
    QVERIFY(video);
    QTest::mouseClick(video, Qt::LeftButton);

    QCOMPARE(recorder->urls.size(), 1);
    const QUrl url = recorder->urls.first();
    QCOMPARE(url.scheme(), QStringLiteral("https"));
    // Only scheme and path are fixed here; the host is taken from the notice's link below.
    QCOMPARE(url.path(), QStringLiteral("/youtube"));

    // The video page lies on the website that the notice line names.
    const QRegularExpressionMatch link =
        QRegularExpression(QStringLiteral("href=\"([^\"]+)\"")).match(dialog.labelInfo->text());
    QVERIFY(link.hasMatch());
    // Only the first href in the info text is compared.
    QCOMPARE(url.host(), QUrl(link.captured(1)).host());
    // Two empty hosts would compare equal above, so this rules that case out.
    QVERIFY(!url.host().isEmpty());
}

void TestAboutDialog::closeAccepts()
{
    AboutDialog dialog(window);
    QString title;
    testsupport::whenModal<QDialog>([&title](QDialog* modal) {
        // Any other modal dialog that appears is left alone.
        auto* about = dynamic_cast<AboutDialog*>(modal);
        if (!about)
            return;
        title = about->windowTitle();
        QTest::mouseClick(about->buttonClose, Qt::LeftButton);
    });
    // If the click never lands, this ends exec as Rejected after five seconds instead of hanging,
    // and the comparison below fails.
    QTimer::singleShot(5000, &dialog, &QDialog::reject);
    QCOMPARE(dialog.exec(), int(QDialog::Accepted));
    QCOMPARE(title, QStringLiteral("About Velmora"));
    QVERIFY(!dialog.isVisible());
}

QTEST_MAIN(TestAboutDialog)

#include "tst_aboutdialog.moc"

/*
 * Tests a message box that has a "Stop showing this message." tick box, checking it against the
 * application settings store. construction checks the title, text, buttons and window flags.
 * keyRules drives the modal box through whenModal while exec runs, and checks that only a ticked
 * box left by OK under a non-empty key stores false. shouldDisplay shows a message unless the
 * application-scope value is false. The main window's reset shows disabled messages again. One
 * main window, made once, is the parent of every box, and init empties the settings before each
 * test and data row.
 */
#include "app/mainwindow.h"
#include "shell/messageboxdialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

#include "tests/support/whenmodal.h"

namespace {

using testsupport::whenModal;

// Every test reads and writes this one settings object of the shared document, which is why init
// clears it.
VelmoraSettings& store()
{
    return document().settings;
}

// How the user leaves the box.
enum Leave { PressOk, PressCancel, PressEscape, CloseWindow };

} // namespace

// The enum needs registering so that addColumn<Leave> and QFETCH can carry it in data rows.
Q_DECLARE_METATYPE(Leave)

class TestMessageBoxDialog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void construction();
    void keyRules_data();
    void keyRules();
    void shouldDisplay_data();
    void shouldDisplay();
    void enableAllDisabledMessages();

private:
    // Made once in initTestCase and kept across all tests, so each box has a live parent.
    std::unique_ptr<MainWindow> window;
};

void TestMessageBoxDialog::initTestCase()
{
    window = std::make_unique<MainWindow>();
}

void TestMessageBoxDialog::init()
{
    // init runs before each data row as well, so the isEmpty check in keyRules sees only what that
    // row's box wrote.
    store().appSettings.clear();
}

void TestMessageBoxDialog::construction()
{
    MessageBoxDialog box(QStringLiteral("ImportCheckpoint.information"), QStringLiteral("Import Checkpoint"),
                         QStringLiteral("A checkpoint was created."), QDialogButtonBox::Ok, window.get());
    QCOMPARE(box.windowTitle(), QStringLiteral("Import Checkpoint"));
    QCOMPARE(box.label->text(), QStringLiteral("A checkpoint was created."));
    QCOMPARE(box.doNotDisplay->text(), QStringLiteral("Stop showing this message."));
    QVERIFY(!box.doNotDisplay->isChecked());
    QCOMPARE(box.buttonBox->standardButtons(), QDialogButtonBox::StandardButtons(QDialogButtonBox::Ok));
    QVERIFY(!(box.windowFlags() & Qt::WindowContextHelpButtonHint));
    QVERIFY(box.windowFlags() & Qt::MSWindowsFixedSizeDialogHint);
    QCOMPARE(box.settingsKey, QStringLiteral("ImportCheckpoint.information"));
}

void TestMessageBoxDialog::keyRules_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("tick");
    QTest::addColumn<Leave>("leave");
    QTest::addColumn<int>("result");
    QTest::addColumn<bool>("stored"); // false stored under the key afterwards

    const QString key = QStringLiteral("EnvelopeListView.watchdogWarnings");
    QTest::newRow("ticked, OK") << key << true << PressOk << int(QDialog::Accepted) << true;
    QTest::newRow("ticked, Cancel") << key << true << PressCancel << int(QDialog::Rejected) << false;
    QTest::newRow("ticked, Escape") << key << true << PressEscape << int(QDialog::Rejected) << false;
    QTest::newRow("ticked, window closed") << key << true << CloseWindow << int(QDialog::Rejected) << false;
    // Without a tick, accepting stores nothing, so the message keeps showing.
    QTest::newRow("not ticked, OK") << key << false << PressOk << int(QDialog::Accepted) << false;
    // An empty key is accepted but never written, even when ticked; shouldDisplay of the empty key
    // then stays true.
    QTest::newRow("empty key, ticked, OK") << QString() << true << PressOk << int(QDialog::Accepted) << false;
}

void TestMessageBoxDialog::keyRules()
{
    QFETCH(QString, key);
    QFETCH(bool, tick);
    QFETCH(Leave, leave);
    QFETCH(int, result);
    QFETCH(bool, stored);

    MessageBoxDialog box(key, QStringLiteral("Watchdog Alert"), QStringLiteral("Food is below its limit."),
                         QDialogButtonBox::Ok | QDialogButtonBox::Cancel, window.get());
    QString seenTitle;
    QString seenText;
    // The callback is registered before exec because exec blocks in its own event loop. It runs
    // once the box is the modal widget, and a failing QVERIFY returns only from the lambda.
    whenModal([&](QWidget* modal) {
        auto* dialog = qobject_cast<MessageBoxDialog*>(modal);
        QVERIFY(dialog);
        seenTitle = dialog->windowTitle();
        seenText = dialog->label->text();
        if (tick)
            QTest::mouseClick(dialog->doNotDisplay, Qt::LeftButton);
        switch (leave) {
        case PressOk:
            dialog->buttonBox->button(QDialogButtonBox::Ok)->click();
            break;
        case PressCancel:
            dialog->buttonBox->button(QDialogButtonBox::Cancel)->click();
            break;
        case PressEscape:
            QTest::keyClick(dialog, Qt::Key_Escape);
            break;
        case CloseWindow:
            dialog->close();
            break;
        }
    });
    // For example, "ticked, Escape" closes the box by key, so exec returns Rejected and the tick
    // is not stored.
    QCOMPARE(box.exec(), result);
    QCOMPARE(seenTitle, QStringLiteral("Watchdog Alert"));
    QCOMPARE(seenText, QStringLiteral("Food is below its limit."));
    // The tick state outlives the closed box, so a refusal to store comes from how the box was
    // left, not from a lost tick.
    QCOMPARE(box.doNotDisplay->isChecked(), tick);

    if (stored) {
        QCOMPARE(store().appSettings.value(key), QVariant(false));
        QVERIFY(!MessageBoxDialog::shouldDisplay(key));
    } else {
        // Checks that nothing was written under any key, not just under this one.
        QVERIFY(store().appSettings.isEmpty());
        QVERIFY(MessageBoxDialog::shouldDisplay(key));
    }
}

void TestMessageBoxDialog::shouldDisplay_data()
{
    QTest::addColumn<QVariant>("storedValue"); // invalid: nothing stored
    QTest::addColumn<bool>("expected");
    QTest::newRow("never stored") << QVariant() << true;
    QTest::newRow("true") << QVariant(true) << true;
    QTest::newRow("false") << QVariant(false) << false;
}

void TestMessageBoxDialog::shouldDisplay()
{
    QFETCH(QVariant, storedValue);
    QFETCH(bool, expected);
    const QString key = QStringLiteral("APlanModel.showTweaks");
    // An invalid variant writes nothing, so the "never stored" row checks the default of showing.
    if (storedValue.isValid())
        store().setValue(SettingsScope::Application, key, storedValue);
    QCOMPARE(MessageBoxDialog::shouldDisplay(key), expected);
    // Only the application-wide key counts, never a per-file one of the same name.
    store().setValue(SettingsScope::ApplicationPerFile, key, !expected);
    QCOMPARE(MessageBoxDialog::shouldDisplay(key), expected);
}

void TestMessageBoxDialog::enableAllDisabledMessages()
{
    const QString key = QStringLiteral("ImportCheckpoint.information");
    {
        MessageBoxDialog box(key, QStringLiteral("Import Checkpoint"), QStringLiteral("Text"),
                             QDialogButtonBox::Ok, window.get());
        box.doNotDisplay->setChecked(true);
        box.accept();
    }
    QVERIFY(!MessageBoxDialog::shouldDisplay(key));
    // After the reset, the key stored as false no longer hides the message.
    window->doResetMessages();
    QVERIFY(MessageBoxDialog::shouldDisplay(key));
}

QTEST_MAIN(TestMessageBoxDialog)
#include "tst_messageboxdialog.moc"

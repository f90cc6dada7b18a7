#include "ledger/autofilldialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <memory>

#include "tests/support/testshell.h"
#include "tests/support/whenmodal.h"

namespace {

using testsupport::whenModal;

const QString optionKey = QStringLiteral("AutoFillDialog.option");
const QString displayKey = QStringLiteral("AutoFillDialog.display");

// The dialog as the user found it.
struct Seen
{
    bool shown = false;
    QString title;
    QString checked;
    bool noDisplayTicked = true;
    bool fixedSize = false;
    bool helpButton = true;
    QStringList texts;
};

template <typename T>
T* child(QWidget* dialog, const QString& name)
{
    T* widget = dialog->findChild<T*>(name);
    if (!widget)
        qFatal("no control %s", qPrintable(name));
    return widget;
}

} // namespace

class TestAutoFillDialog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void answers_data();
    void answers();
    void switchedOff_data();
    void switchedOff();
    void alwaysDoThis();

private:
    VelmoraSettings& settings() { return shell->document.settings; }
    // Asks, answering the dialog by choosing a button (unless empty), ticking the box and
    // leaving it with "ok", "cancel", "escape" or "close".
    int askAnswering(const QString& choose, bool tick, const QString& leave, Seen& seen);

    std::unique_ptr<testsupport::TestShell> shell;
};

void TestAutoFillDialog::initTestCase()
{
    Q_INIT_RESOURCE(velmora);
}

void TestAutoFillDialog::init()
{
    shell = std::make_unique<testsupport::TestShell>();
    settings().appSettings.clear();
}

void TestAutoFillDialog::cleanup()
{
    shell.reset();
}

int TestAutoFillDialog::askAnswering(const QString& choose, bool tick, const QString& leave, Seen& seen)
{
    whenModal<QDialog>([&](QDialog* dialog) {
        seen.shown = true;
        seen.title = dialog->windowTitle();
        for (const char* name : {"rdoScale", "rdoCopyAll", "rdoTextOnly"}) {
            if (child<QRadioButton>(dialog, name)->isChecked())
                seen.checked = name;
        }
        seen.noDisplayTicked = child<QCheckBox>(dialog, "cbNoDisplay")->isChecked();
        seen.fixedSize = dialog->layout()->sizeConstraint() == QLayout::SetFixedSize
                         && dialog->minimumSize() == dialog->maximumSize();
        seen.helpButton = dialog->windowFlags().testFlag(Qt::WindowContextHelpButtonHint);
        seen.texts << child<QGroupBox>(dialog, "groupBox")->title();
        for (const char* name : {"rdoCopyAll", "rdoTextOnly", "rdoScale"})
            seen.texts << child<QRadioButton>(dialog, name)->text();
        seen.texts << child<QCheckBox>(dialog, "cbNoDisplay")->text();

        if (!choose.isEmpty())
            child<QRadioButton>(dialog, choose)->click();
        if (tick)
            child<QCheckBox>(dialog, "cbNoDisplay")->click();
        auto* buttons = child<QDialogButtonBox>(dialog, "buttonBox");
        if (leave == "ok")
            buttons->button(QDialogButtonBox::Ok)->click();
        else if (leave == "cancel")
            buttons->button(QDialogButtonBox::Cancel)->click();
        else if (leave == "escape")
            QTest::keyClick(dialog, Qt::Key_Escape);
        else
            dialog->close();
    });
    return AutoFillDialog::ask(shell.get());
}

void TestAutoFillDialog::answers_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QString>("preselected");
    QTest::addColumn<QString>("choose");
    QTest::addColumn<bool>("tick");
    QTest::addColumn<QString>("leave");
    QTest::addColumn<int>("result");
    // Invalid: nothing stored.
    QTest::addColumn<QVariant>("option");
    QTest::addColumn<QVariant>("display");

    QTest::newRow("first use, OK") << QVariant() << "rdoCopyAll"
                                   << "" << false << "ok" << 2 << QVariant(2) << QVariant(true);
    QTest::newRow("text only") << QVariant() << "rdoCopyAll"
                               << "rdoTextOnly" << false << "ok" << 3 << QVariant(3) << QVariant(true);
    QTest::newRow("scale, always") << QVariant() << "rdoCopyAll"
                                   << "rdoScale" << true << "ok" << 1 << QVariant(1) << QVariant(false);
    QTest::newRow("stored scale preselected") << QVariant(1) << "rdoScale"
                                              << "" << false << "ok" << 1 << QVariant(1) << QVariant(true);
    QTest::newRow("stored text only preselected")
        << QVariant(3) << "rdoTextOnly"
        << "rdoCopyAll" << false << "ok" << 2 << QVariant(2) << QVariant(true);
    QTest::newRow("stored value out of range, OK with nothing chosen")
        << QVariant(7) << ""
        << "" << false << "ok" << 3 << QVariant(3) << QVariant(true);
    QTest::newRow("stored value out of range, scale chosen")
        << QVariant(0) << ""
        << "rdoScale" << false << "ok" << 1 << QVariant(1) << QVariant(true);
    QTest::newRow("cancel with scale chosen and the box ticked")
        << QVariant() << "rdoCopyAll"
        << "rdoScale" << true << "cancel" << 3 << QVariant() << QVariant();
    QTest::newRow("escape") << QVariant(1) << "rdoScale"
                            << "rdoCopyAll" << false << "escape" << 3 << QVariant(1) << QVariant();
    QTest::newRow("window closed") << QVariant() << "rdoCopyAll"
                                   << "" << true << "close" << 3 << QVariant() << QVariant();
}

void TestAutoFillDialog::answers()
{
    QFETCH(QVariant, stored);
    QFETCH(QString, preselected);
    QFETCH(QString, choose);
    QFETCH(bool, tick);
    QFETCH(QString, leave);
    QFETCH(int, result);
    QFETCH(QVariant, option);
    QFETCH(QVariant, display);

    if (stored.isValid())
        settings().setValue(0, optionKey, stored);
    Seen seen;
    QCOMPARE(askAnswering(choose, tick, leave, seen), result);
    QVERIFY(seen.shown);
    QCOMPARE(seen.title, QString());
    QCOMPARE(seen.checked, preselected);
    QVERIFY(!seen.noDisplayTicked);
    QVERIFY(seen.fixedSize);
    QVERIFY(!seen.helpButton);
    QCOMPARE(seen.texts, (QStringList{"What would you like to do?", "Copy all details",
                                      "Copy the field text only", "Copy all details and scale the amounts",
                                      "Always do this. (Can be reset under Help menu)"}));
    QCOMPARE(settings().value(0, optionKey), option);
    QCOMPARE(settings().value(0, displayKey), display);
}

void TestAutoFillDialog::switchedOff_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<int>("result");

    QTest::newRow("nothing stored") << QVariant() << 2;
    QTest::newRow("scale") << QVariant(1) << 1;
    QTest::newRow("text only") << QVariant(3) << 3;
    QTest::newRow("out of range, unchanged") << QVariant(9) << 9;
}

void TestAutoFillDialog::switchedOff()
{
    QFETCH(QVariant, stored);
    QFETCH(int, result);

    settings().setValue(0, displayKey, false);
    if (stored.isValid())
        settings().setValue(0, optionKey, stored);
    bool shown = false;
    // One look at the event loop's first turn; a dialog would be answered and noticed.
    QTimer::singleShot(0, [&shown]() {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            shown = true;
            modal->close();
        }
    });
    QCOMPARE(AutoFillDialog::ask(shell.get()), result);
    QCoreApplication::processEvents();
    QVERIFY(!shown);
    QCOMPARE(settings().value(0, optionKey), stored);
}

void TestAutoFillDialog::alwaysDoThis()
{
    Seen first;
    QCOMPARE(askAnswering("rdoTextOnly", true, "ok", first), 3);
    QVERIFY(first.shown);

    // Until the messages are enabled again, the answer comes without a dialog.
    bool shown = false;
    QTimer::singleShot(0, [&shown]() {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            shown = true;
            modal->close();
        }
    });
    QCOMPARE(AutoFillDialog::ask(shell.get()), 3);
    QCOMPARE(AutoFillDialog::ask(shell.get()), 3);
    QCoreApplication::processEvents();
    QVERIFY(!shown);

    settings().setValue(0, displayKey, true);
    Seen again;
    QCOMPARE(askAnswering("", false, "ok", again), 3);
    QVERIFY(again.shown);
    QCOMPARE(again.checked, QString("rdoTextOnly"));
}

QTEST_MAIN(TestAutoFillDialog)
#include "tst_autofilldialog.moc"

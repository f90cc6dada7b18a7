/*
 * Tests the date dialog's layout, its getDate loop, the calendar popup and day-first parsing. init
 * fixes today to 15 June 2026 so that a date typed without a year lands in 2026, and cleanup
 * resets it. Because getDate runs modally, each round's input is queued beforehand through
 * whenModal. A round that is not the last queues the next one before pressing Return, so the
 * following modal round is answered too. A MessageBoxLog records every error box so the test can
 * count them and check their text.
 */
#include "shell/selectdatedialog.h"

#include "foundation/ovdate.h"
#include "foundation/ovdatefield.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <functional>

#include "tests/support/messageboxlog.h"
#include "tests/support/whenmodal.h"

namespace {

// The field shows the locale's short format with the whole year.
QString shortFormat(const QDate& date)
{
    // The expected text comes from the dialog's own field formatter, so it follows whatever locale
    // is the default at the time.
    return writeDateField(date);
}

using testsupport::whenModal;

// What the user does in one round of the dialog: types text (unless null) and presses
// Return, or presses Cancel.
struct Round
{
    // A null text leaves the field untouched before Return. An empty text deletes the field's
    // contents instead.
    QString typed;
    bool cancel = false;
};

} // namespace

class TestSelectDateDialog : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void construction_data();
    void construction();
    void getDate_data();
    void getDate();
    void calendar();
    void dayFirstLocale();
};

void TestSelectDateDialog::init()
{
    // Fixes today so that year-less input has a predictable year.
    setOvToday(QDate(2026, 6, 15));
}

void TestSelectDateDialog::cleanup()
{
    setOvToday(QDate());
}

void TestSelectDateDialog::construction_data()
{
    QTest::addColumn<QDate>("initial");
    QTest::newRow("a date") << QDate(2024, 3, 9);
    QTest::newRow("no date") << QDate();
}

void TestSelectDateDialog::construction()
{
    QFETCH(QDate, initial);

    SelectDateDialog dialog(nullptr, initial, QStringLiteral("As of:"));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Date"));
    QCOMPARE(dialog.label->text(), QStringLiteral("As of:"));
    QCOMPARE(dialog.buttonCalendar->text(), QStringLiteral("C"));
    QCOMPARE(dialog.buttonCalendar->toolTip(), QStringLiteral("Calendar"));
    QCOMPARE(dialog.buttonCalendar->focusPolicy(), Qt::NoFocus);
    QVERIFY(!(dialog.windowFlags() & Qt::WindowContextHelpButtonHint));
    QCOMPARE(dialog.date->text(), initial.isValid() ? shortFormat(initial) : QString());
    // The whole initial text starts selected, so typing replaces it. With no date, both sides are
    // empty.
    QCOMPARE(dialog.date->selectedText(), dialog.date->text());
}

void TestSelectDateDialog::getDate_data()
{
    QTest::addColumn<QList<Round>>("rounds");
    QTest::addColumn<QStringList>("fieldAtStart");
    QTest::addColumn<QDate>("result");
    QTest::addColumn<int>("boxes"); // each saying why the text was not taken

    const QString initial = shortFormat(QDate(2019, 2, 2));
    // The year comes from today through the parser, not from the initial date.
    QTest::newRow("month and day") << QList<Round>{{QStringLiteral("1/5"), false}} << QStringList{initial}
                                   << QDate(2026, 1, 5) << 0;
    // Return on the untouched field accepts the initial date unchanged.
    QTest::newRow("initial kept") << QList<Round>{{QString(), false}} << QStringList{initial}
                                  << QDate(2019, 2, 2) << 0;
    // A text that is no date is kept, to be mended, with a box saying why.
    QTest::newRow("no date asks again, then a date")
        << QList<Round>{{QStringLiteral("nonsense"), false}, {QStringLiteral("12/24/2025"), false}}
        << QStringList{initial, QStringLiteral("nonsense")} << QDate(2025, 12, 24) << 1;
    // February 30 cannot exist, so a box appears and the field keeps the text; Cancel then yields
    // an invalid date.
    QTest::newRow("impossible day asks again")
        << QList<Round>{{QStringLiteral("2/30/2024"), false}, {QString(), true}}
        << QStringList{initial, QStringLiteral("2/30/2024")} << QDate() << 1;
    QTest::newRow("empty asks again, then Cancel")
        << QList<Round>{{QStringLiteral(""), false}, {QString(), true}} << QStringList{initial, QString()}
        << QDate() << 1;
    // A cancel round types nothing and clicks Cancel, so getDate returns an invalid QDate.
    QTest::newRow("Cancel") << QList<Round>{{QStringLiteral("3/3"), true}} << QStringList{initial} << QDate()
                            << 0;
}

void TestSelectDateDialog::getDate()
{
    QFETCH(QList<Round>, rounds);
    QFETCH(QStringList, fieldAtStart);
    QFETCH(QDate, result);
    QFETCH(int, boxes);

    const testsupport::MessageBoxLog log;
    QStringList seen;
    QStringList titles;
    int round = 0;
    // Records the title and the field text as each round starts, then acts. The callback refers to
    // itself by reference, which stays valid because it lives until getDate returns.
    std::function<void(SelectDateDialog*)> act = [&](SelectDateDialog* dialog) {
        titles << dialog->windowTitle();
        seen << dialog->date->text();
        const Round r = rounds.value(round++);
        if (r.cancel) {
            dialog->buttonBox->button(QDialogButtonBox::Cancel)->click();
            return;
        }
        // The next round is queued before Return is pressed, because whatever follows Return may
        // block in a modal loop.
        if (round < rounds.size())
            whenModal<SelectDateDialog>(act);
        if (!r.typed.isNull()) {
            dialog->date->setFocus();
            dialog->date->selectAll();
            if (r.typed.isEmpty())
                QTest::keyClick(dialog->date, Qt::Key_Delete);
            else
                QTest::keyClicks(dialog->date, r.typed);
        }
        QTest::keyClick(dialog->date, Qt::Key_Return);
    };
    whenModal<SelectDateDialog>(act);

    // The dialog opens on 2 February 2019; each row's fieldAtStart expects that date's formatted
    // text in round one.
    const QDate date = SelectDateDialog::getDate(nullptr, QDate(2019, 2, 2), QStringLiteral("As of:"));
    QCOMPARE(date, result);
    QCOMPARE(round, rounds.size());
    QCOMPARE(seen, fieldAtStart);
    QCOMPARE(titles.value(0), QStringLiteral("Date"));
    QCOMPARE(log.boxes().size(), boxes);
    // Every box must explain the refusal with text starting "Bad Date: ".
    for (const QString& box : log.boxes())
        QVERIFY2(box.startsWith(QStringLiteral("Bad Date: ")), qPrintable(box));
}

void TestSelectDateDialog::calendar()
{
    SelectDateDialog dialog(nullptr, QDate(2024, 3, 9), QStringLiteral("As of:"));
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));

    QDate openedOn;
    bool picked = false;
    // Polls every 10 ms until the active popup is a menu that holds a calendar.
    std::function<void()> pick = [&]() {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        QCalendarWidget* calendar = menu ? menu->findChild<QCalendarWidget*>() : nullptr;
        if (!calendar) {
            QTimer::singleShot(10, pick);
            return;
        }
        openedOn = calendar->selectedDate();
        calendar->setSelectedDate(QDate(2024, 3, 21));
        picked = true;
        // Emitting activated stands in for the user choosing a day, after which the field must
        // show 21 March.
        emit calendar->activated(calendar->selectedDate());
    };
    QTimer::singleShot(0, pick);
    dialog.buttonCalendar->click();

    QVERIFY(picked);
    // The calendar opens on the date already in the field.
    QCOMPARE(openedOn, QDate(2024, 3, 9));
    QCOMPARE(dialog.date->text(), shortFormat(QDate(2024, 3, 21)));
}

// A day-first locale reads the typed date in its own order, with a two-digit year in the
// 2000s below 50.
void TestSelectDateDialog::dayFirstLocale()
{
    // The current default locale is saved and restored before the checks, so a failed comparison
    // cannot leave the German locale set for later tests.
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    QString shown;
    whenModal<SelectDateDialog>([&](SelectDateDialog* dialog) {
        shown = dialog->date->text();
        dialog->date->setFocus();
        dialog->date->selectAll();
        QTest::keyClicks(dialog->date, QStringLiteral("29.02.24"));
        QTest::keyClick(dialog->date, Qt::Key_Return);
    });
    const QDate date = SelectDateDialog::getDate(nullptr, QDate(2019, 2, 3), QStringLiteral("As of:"));
    QLocale::setDefault(before);
    // The German short format shows day first with a four-digit year.
    QCOMPARE(shown, QStringLiteral("03.02.2019"));
    QCOMPARE(date, QDate(2024, 2, 29));
}

QTEST_MAIN(TestSelectDateDialog)
#include "tst_selectdatedialog.moc"

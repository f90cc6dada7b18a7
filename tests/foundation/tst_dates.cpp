/*
 * Tests the reading of typed dates, the program's settable clock and the calendar pop-up under Qt
 * Test. Each table function lists rows of a fixed today, a text and the date expected. Its slot
 * fixes that today with setOvToday before calling ::parseDate or ::variantToDate, so year
 * inference never depends on the real date. The fixed day and the default QLocale are
 * process-wide: initTestCase sets the C locale once, and cleanup clears the fixed day and restores
 * that locale after every test, so one row's settings do not carry into the next. The pop-up tests
 * queue a zero-delay timer before calling OvDatePopUp::getDate, because that call returns only
 * once the menu has closed and the menu can be reached only from a callback the event loop runs
 * meanwhile.
 */
#include "foundation/ovdate.h"
#include "foundation/ovdatepopup.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>

// QTest runs these private slots in the order declared; a slot named X_data builds the table that
// slot X is then run on, once per row.
class TestDates : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void parseDate_data();
    void parseDate();
    void orderedForms_data();
    void orderedForms();
    void localeOrder_data();
    void localeOrder();
    void localeForms_data();
    void localeForms();
    void parseDateBytes();
    void variantToDate_data();
    void variantToDate();
    void todaySeam();
    void clockSeam();
    void popUpWithoutActivation_data();
    void popUpWithoutActivation();
    void popUpActivated();
};

// Runs once before any table is built, which matters because parseDate_data writes its long-format
// row with QLocale() while building the table.
void TestDates::initTestCase()
{
    // The last two forms come from the default locale; fix it for the tables.
    QLocale::setDefault(QLocale::c());
}

void TestDates::cleanup()
{
    // An invalid date lifts the fixed day, so ovToday follows the system date again, as todaySeam
    // checks.
    setOvToday(QDate());
    // localeOrder and localeForms switch the default locale per row; restoring C here keeps later
    // tables, whose texts are written at build time, in one locale.
    QLocale::setDefault(QLocale::c());
}

// An invalid QDate() in the result column means the text must be refused.
void TestDates::parseDate_data()
{
    QTest::addColumn<QDate>("today");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDate>("result");

    // Year inference of a month and day without a year, at its edges.
    QTest::newRow("Oct before April: last year") << QDate(2025, 3, 31) << "10/1" << QDate(2024, 10, 1);
    // The rows fix the window by whole months between the typed month and today's. Seven or more
    // ahead goes back a year (October from March, 10 − 3 = 7, gives 2024). Nine or more behind
    // goes forward a year (January from October, 1 − 10 = −9, gives 2026). Anything between stays
    // in today's year, as October from April (10 − 4 = 6) does.
    QTest::newRow("Oct from April: this year") << QDate(2025, 4, 1) << "10/1" << QDate(2025, 10, 1);
    QTest::newRow("Jan up to September: this year") << QDate(2025, 9, 30) << "1/5" << QDate(2025, 1, 5);
    QTest::newRow("Jan from October: next year") << QDate(2025, 10, 1) << "1/5" << QDate(2026, 1, 5);
    QTest::newRow("Dec in January: last year") << QDate(2025, 1, 5) << "12/31" << QDate(2024, 12, 31);
    QTest::newRow("Mar in December: next year") << QDate(2025, 12, 20) << "3/1" << QDate(2026, 3, 1);
    QTest::newRow("Apr in December: this year") << QDate(2025, 12, 20) << "4/1" << QDate(2025, 4, 1);
    QTest::newRow("Mar in February: this year") << QDate(2025, 2, 10) << "3/15" << QDate(2025, 3, 15);
    QTest::newRow("leading zeros") << QDate(2025, 6, 1) << "01/05" << QDate(2025, 1, 5);
    QTest::newRow("dash as slash") << QDate(2025, 6, 1) << "7-4" << QDate(2025, 7, 4);
    // 29 February is checked against the inferred year, not a placeholder one.
    QTest::newRow("Feb 29 in a leap year") << QDate(2024, 6, 1) << "2/29" << QDate(2024, 2, 29);
    // From 1 November 2027, February is 2 − 11 = −9 months back, so it moves to 2028, and only
    // then is the 29th checked, which 2028 has.
    QTest::newRow("Feb 29 inferred into a leap year") << QDate(2027, 11, 1) << "2/29" << QDate(2028, 2, 29);
    // From June 2025 February stays in 2025, which has no 29th, so the text is refused rather than
    // moved to a leap year.
    QTest::newRow("Feb 29 not in the year") << QDate(2025, 6, 1) << "2/29" << QDate();
    QTest::newRow("Feb 29 falls back to this year") << QDate(2028, 10, 1) << "2/29" << QDate(2028, 2, 29);
    QTest::newRow("month 13") << QDate(2025, 6, 1) << "13/1" << QDate();
    QTest::newRow("day 32") << QDate(2025, 6, 1) << "1/32" << QDate();
    // The day is checked against the month's own length, so April refuses a 31st although other
    // months allow it.
    QTest::newRow("April 31") << QDate(2025, 6, 1) << "4/31" << QDate();

    // Two-digit years pivot at 50; short years get 2000 added; four digits stay.
    QTest::newRow("1-2-24") << QDate(2025, 6, 1) << "1-2-24" << QDate(2024, 1, 2);
    // Worked pivot: 49 becomes 2049 and 50 becomes 1950, so a two-digit year never lands after
    // 2049.
    QTest::newRow("yy 49") << QDate(2025, 6, 1) << "1/2/49" << QDate(2049, 1, 2);
    QTest::newRow("yy 50") << QDate(2025, 6, 1) << "1/2/50" << QDate(1950, 1, 2);
    QTest::newRow("yy 00") << QDate(2025, 6, 1) << "1/2/00" << QDate(2000, 1, 2);
    QTest::newRow("yy 99") << QDate(2025, 6, 1) << "12/31/99" << QDate(1999, 12, 31);
    QTest::newRow("Feb 29 of 2000") << QDate(2025, 6, 1) << "2/29/00" << QDate(2000, 2, 29);
    // 00 means 2000, a leap year since it divides by 400, while 50 means 1950, which is not
    // divisible by 4, so only the first 29 February is read.
    QTest::newRow("Feb 29 of 1950 no") << QDate(2025, 6, 1) << "2/29/50" << QDate();
    // A year has one digit, two or four; the dates a budget holds run from 1900 to 2999.
    QTest::newRow("one-digit year") << QDate(2025, 6, 1) << "1/5/7" << QDate(2007, 1, 5);
    QTest::newRow("one-digit year 0") << QDate(2025, 6, 1) << "1/5/0" << QDate(2000, 1, 5);
    // Three digits are refused outright, even where adding 2000 would give a year inside the
    // range, as 202 and 150 show.
    QTest::newRow("three-digit year") << QDate(2025, 6, 1) << "1/5/123" << QDate();
    QTest::newRow("year 202") << QDate(2025, 6, 1) << "1/5/202" << QDate();
    QTest::newRow("year 150") << QDate(2025, 6, 1) << "1/5/150" << QDate();
    QTest::newRow("year 9999") << QDate(2025, 6, 1) << "12/31/9999" << QDate();
    // The range 1900 to 2999 is inclusive at both ends, as the next two rows show. It holds in
    // every form: the ISO and month-name rows below are refused by it as well.
    QTest::newRow("year 1899") << QDate(2025, 6, 1) << "12/31/1899" << QDate();
    QTest::newRow("year 1900") << QDate(2025, 6, 1) << "1/1/1900" << QDate(1900, 1, 1);
    QTest::newRow("year 2999") << QDate(2025, 6, 1) << "12/31/2999" << QDate(2999, 12, 31);
    QTest::newRow("ISO year 3000") << QDate(2025, 6, 1) << "3000-01-01" << QDate();
    QTest::newRow("named month year 1850") << QDate(2025, 6, 1) << "5 Jan 1850" << QDate();
    QTest::newRow("1/5/24") << QDate(2025, 6, 1) << "1/5/24" << QDate(2024, 1, 5);
    QTest::newRow("1/5/2024") << QDate(2025, 6, 1) << "1/5/2024" << QDate(2024, 1, 5);
    QTest::newRow("2/29/2023") << QDate(2025, 6, 1) << "2/29/2023" << QDate();
    QTest::newRow("6/31/2024") << QDate(2025, 6, 1) << "6/31/2024" << QDate();
    // A month name followed by the day and a comma is refused here, though the day-month-year form
    // with a name is read.
    QTest::newRow("June 10, 2024") << QDate(2025, 6, 1) << "June 10, 2024" << QDate();
    QTest::newRow("four-digit year") << QDate(2025, 6, 1) << "1/2/1949" << QDate(1949, 1, 2);
    QTest::newRow("four-digit year, dashes") << QDate(2025, 6, 1) << "12-25-2023" << QDate(2023, 12, 25);
    QTest::newRow("five-digit year") << QDate(2025, 6, 1) << "1/2/12345" << QDate();

    // Month names, ISO and the locale's forms.
    QTest::newRow("d MMM yyyy") << QDate(2025, 6, 1) << "5 Jan 2024" << QDate(2024, 1, 5);
    // A month name is read only with blanks between the parts; the same parts joined by dashes are
    // refused.
    QTest::newRow("dd MMM yyyy") << QDate(2025, 6, 1) << "05 Jan 2024" << QDate(2024, 1, 5);
    QTest::newRow("month name with dashes") << QDate(2025, 6, 1) << "5-Jan-2024" << QDate();
    QTest::newRow("ISO") << QDate(2025, 6, 1) << "2024-01-31" << QDate(2024, 1, 31);
    QTest::newRow("ISO with slashes") << QDate(2025, 6, 1) << "2024/01/31" << QDate(2024, 1, 31);
    QTest::newRow("ISO impossible day") << QDate(2025, 6, 1) << "2023-02-29" << QDate();
    // This text comes from the default locale while the table is built, which initTestCase has set
    // to C, so the row checks that the locale's long form reads back as the same day.
    QTest::newRow("long locale form")
        << QDate(2025, 6, 1) << QLocale().toString(QDate(2024, 3, 9), QLocale::LongFormat)
        << QDate(2024, 3, 9);

    // An empty text gives the null date, not today.
    QTest::newRow("empty") << QDate(2025, 6, 1) << "" << QDate();
    QTest::newRow("words") << QDate(2025, 6, 1) << "tomorrow" << QDate();
    // Surrounding blanks are not trimmed, so a padded text is refused.
    QTest::newRow("blanks around") << QDate(2025, 6, 1) << " 1/5 " << QDate();
    // A fourth number makes the whole text refused rather than read from its first three.
    QTest::newRow("three numbers and more") << QDate(2025, 6, 1) << "1/2/3/4" << QDate();
}

void TestDates::parseDate()
{
    QFETCH(QDate, today);
    QFETCH(QString, text);
    QFETCH(QDate, result);

    setOvToday(today);
    // The leading :: reaches the free function; inside this slot, which has the same name, an
    // unqualified call would find the member.
    const QDate parsed = ::parseDate(text);
    QCOMPARE(parsed, result);
    // Requires a refusal to come back as the null date, not merely as some invalid one.
    QCOMPARE(parsed.isNull(), !result.isValid());
}

// The numeric forms read month and day in the order asked, with or without a year and
// with "/", "-" or "." between the numbers. Today is 15 June 2024.
void TestDates::orderedForms_data()
{
    // Each row gives the date read month first and the date read day first; an invalid date means
    // that order refuses the text.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDate>("monthFirst");
    QTest::addColumn<QDate>("dayFirst");

    QTest::newRow("5/1") << "5/1" << QDate(2024, 5, 1) << QDate(2024, 1, 5);
    QTest::newRow("05/01") << "05/01" << QDate(2024, 5, 1) << QDate(2024, 1, 5);
    QTest::newRow("12/1") << "12/1" << QDate(2024, 12, 1) << QDate(2024, 1, 12);
    QTest::newRow("5-1") << "5-1" << QDate(2024, 5, 1) << QDate(2024, 1, 5);
    QTest::newRow("5-1-2024") << "5-1-2024" << QDate(2024, 5, 1) << QDate(2024, 1, 5);
    QTest::newRow("3-4-2024") << "3-4-2024" << QDate(2024, 3, 4) << QDate(2024, 4, 3);
    QTest::newRow("1.5.2024") << "1.5.2024" << QDate(2024, 1, 5) << QDate(2024, 5, 1);
    QTest::newRow("1.5.") << "1.5." << QDate(2024, 1, 5) << QDate(2024, 5, 1);
    // A first number over 12 can only be a day, so month first refuses "31/12" and "13/1" while
    // day first reads them; "12/31" is the mirror case.
    QTest::newRow("31/12") << "31/12" << QDate() << QDate(2024, 12, 31);
    QTest::newRow("13/1") << "13/1" << QDate() << QDate(2024, 1, 13);
    QTest::newRow("12/31") << "12/31" << QDate(2024, 12, 31) << QDate();
    QTest::newRow("31.12.24") << "31.12.24" << QDate() << QDate(2024, 12, 31);
    QTest::newRow("31/12/2024") << "31/12/2024" << QDate() << QDate(2024, 12, 31);
    // The year rules do not change with the order: 7 gives 2007 and 50 gives 1950 either way.
    QTest::newRow("1/5/7") << "1/5/7" << QDate(2007, 1, 5) << QDate(2007, 5, 1);
    QTest::newRow("1/5/24") << "1/5/24" << QDate(2024, 1, 5) << QDate(2024, 5, 1);
    QTest::newRow("1/5/50") << "1/5/50" << QDate(1950, 1, 5) << QDate(1950, 5, 1);
    // Day 29 of February without a year, where the inferred year lacks it.
    QTest::newRow("29.2.") << "29.2." << QDate() << QDate(2024, 2, 29);
    // The year first is ISO in every order.
    QTest::newRow("ISO") << "2024-01-31" << QDate(2024, 1, 31) << QDate(2024, 1, 31);
    // A four-digit number in front is read as the year in both orders, with dashes or points
    // alike.
    QTest::newRow("ISO with points") << "2024.01.31" << QDate(2024, 1, 31) << QDate(2024, 1, 31);
    // "1.05" is an amount, and a year has one digit, two or four.
    QTest::newRow("1.05") << "1.05" << QDate() << QDate();
    // As "1.5." above shows, a point after the second number lets a dotted pair read as a date.
    // The rows here are refused in both orders: a dotted pair with no closing point, years of
    // three or five digits, a point after a four-digit year, an empty part between points, and a
    // day past the month's end.
    QTest::newRow("1/5/202") << "1/5/202" << QDate() << QDate();
    QTest::newRow("1/5/12345") << "1/5/12345" << QDate() << QDate();
    QTest::newRow("1.5.2024.") << "1.5.2024." << QDate() << QDate();
    QTest::newRow("1..5") << "1..5" << QDate() << QDate();
    QTest::newRow("31.2.2024") << "31.2.2024" << QDate() << QDate();
}

void TestDates::orderedForms()
{
    QFETCH(QString, text);
    QFETCH(QDate, monthFirst);
    QFETCH(QDate, dayFirst);
    // With today on 15 June 2024, each yearless row stays in 2024, since its months run from 5
    // behind to 6 ahead, short of both limits; 12/1, for one, is 12 − 6 = 6 months ahead.
    setOvToday(QDate(2024, 6, 15));
    QCOMPARE(::parseDate(text, DateOrder::MonthFirst), monthFirst);
    QCOMPARE(::parseDate(text, DateOrder::DayFirst), dayFirst);
    // Without an order the reader takes month first, so the plain call must agree with the
    // MonthFirst column.
    QCOMPARE(::parseDate(text), monthFirst);
}

void TestDates::localeOrder_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<bool>("dayFirst");
    QTest::newRow("en_US") << "en_US" << false;
    QTest::newRow("en_GB") << "en_GB" << true;
    QTest::newRow("fr_FR") << "fr_FR" << true;
    QTest::newRow("de_DE") << "de_DE" << true;
    QTest::newRow("tr_TR") << "tr_TR" << true;
    QTest::newRow("ja_JP, year first") << "ja_JP" << false;
    // Its short format names the month, so it shows no order of numbers.
    QTest::newRow("C, the month named") << "C" << false;
}

void TestDates::localeOrder()
{
    QFETCH(QString, locale);
    QFETCH(bool, dayFirst);
    QLocale::setDefault(QLocale(locale));
    // Only a day-first answer counts as true, so year-first and month-first locales both give
    // false.
    QCOMPARE(ovLocaleDateOrder() == DateOrder::DayFirst, dayFirst);
}

void TestDates::localeForms_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDate>("result");

    QTest::newRow("en_GB short") << "en_GB"
                                 << "31/12/2023" << QDate(2023, 12, 31);
    // Day and month both below 13: the locale's order decides.
    QTest::newRow("en_GB short, day first") << "en_GB"
                                            << "02/01/2023" << QDate(2023, 1, 2);
    // The text names the weekday and the month in words and is still read as the day.
    QTest::newRow("en_GB long") << "en_GB"
                                << "Saturday, 9 March 2024" << QDate(2024, 3, 9);
    // The ledger writes a two-digit year: 24 is 2024, as in every numeric form.
    QTest::newRow("de_DE short") << "de_DE"
                                 << "09.03.24" << QDate(2024, 3, 9);
    QTest::newRow("en_US long") << "en_US"
                                << "Saturday, March 9, 2024" << QDate(2024, 3, 9);
}

void TestDates::localeForms()
{
    QFETCH(QString, locale);
    QFETCH(QString, text);
    QFETCH(QDate, result);

    setOvToday(QDate(2025, 6, 1));
    QLocale::setDefault(QLocale(locale));
    // The order is passed explicitly: the plain call reads month first, which would turn en_GB's
    // "02/01/2023" into 1 February.
    QCOMPARE(::parseDate(text, ovLocaleDateOrder()), result);
}

void TestDates::parseDateBytes()
{
    setOvToday(QDate(2025, 6, 1));
    // The cast picks the const char* overload, which must give the null date for a null pointer as
    // it does for an empty string.
    QCOMPARE(::parseDate(static_cast<const char*>(nullptr)), QDate());
    QCOMPARE(::parseDate(""), QDate());
    QCOMPARE(::parseDate("12/25/2023"), QDate(2023, 12, 25));
    // From June 2025 March is 3 − 6 = −3 months back, so it stays in 2025.
    QCOMPARE(::parseDate("3/4"), QDate(2025, 3, 4));
}

void TestDates::variantToDate_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QDate>("result");

    QTest::newRow("date unchanged") << QVariant(QDate(1999, 12, 31)) << QDate(1999, 12, 31);
    // variantToDate fixes today at 31 March 2025, so "10/1" is 10 − 3 = 7 months ahead and goes
    // back to 2024, as in the first parseDate row.
    QTest::newRow("text parsed") << QVariant(QStringLiteral("10/1")) << QDate(2024, 10, 1);
    QTest::newRow("ISO text") << QVariant(QStringLiteral("2024-02-29")) << QDate(2024, 2, 29);
    QTest::newRow("invalid date") << QVariant(QDate()) << QDate();
    // A number is not turned into a date, and a null variant likewise gives the null date.
    QTest::newRow("not a date") << QVariant(42) << QDate();
    QTest::newRow("null") << QVariant() << QDate();
}

void TestDates::variantToDate()
{
    QFETCH(QVariant, value);
    QFETCH(QDate, result);
    setOvToday(QDate(2025, 3, 31));
    QCOMPARE(::variantToDate(value), result);
}

void TestDates::todaySeam()
{
    setOvToday(QDate(2030, 5, 6));
    QCOMPARE(ovToday(), QDate(2030, 5, 6));
    setOvToday(QDate());
    const QDate before = QDate::currentDate();
    const QDate now = ovToday();
    // The system date is read on both sides of ovToday, so a day that turns over between the calls
    // still passes.
    QVERIFY(now == before || now == QDate::currentDate());
}

void TestDates::clockSeam()
{
    // One clock: fixing the moment moves today, and fixing today moves the moment.
    const QDateTime lateEvening(QDate(2030, 12, 31), QTime(23, 59, 58, 500));
    setOvNow(lateEvening);
    QCOMPARE(ovNow(), lateEvening);
    QCOMPARE(ovNow().toMSecsSinceEpoch(), lateEvening.toMSecsSinceEpoch());
    QCOMPARE(ovToday(), QDate(2030, 12, 31));
    QCOMPARE(ovNow(), lateEvening); // a fixed clock does not run on

    // Fixing only the day moves the whole clock: ovNow then reports that day, and the test asserts
    // nothing about its time.
    setOvToday(QDate(2031, 2, 3));
    QCOMPARE(ovNow().date(), QDate(2031, 2, 3));
    QCOMPARE(ovToday(), QDate(2031, 2, 3));

    // Either reset goes back to the system clock for both.
    for (int reset = 0; reset < 2; ++reset) {
        // Each pass fixes the clock first, so the reset under test is what releases it: the first
        // pass clears the moment, the second the day.
        setOvNow(lateEvening);
        if (reset == 0)
            setOvNow(QDateTime());
        else
            setOvToday(QDate());
        const qint64 before = QDateTime::currentMSecsSinceEpoch();
        const qint64 now = ovNow().toMSecsSinceEpoch();
        const qint64 after = QDateTime::currentMSecsSinceEpoch();
        // The reading must fall between two system readings taken around it, which a clock still
        // fixed in 2030 would miss.
        QVERIFY2(before <= now && now <= after, qPrintable(QString::number(reset)));
        const QDate today = ovToday();
        // ovToday may match the date of the earlier reading or the current date, so a change of
        // day during the pass is tolerated.
        QVERIFY(today == QDateTime::fromMSecsSinceEpoch(before).date() || today == QDate::currentDate());
    }
}

// Closes whatever pop-up menu is open once the event loop runs it.
static void closePopUpLater(QDate* shown = nullptr)
{
    // A zero-delay single shot runs only once an event loop spins, which here is inside getDate
    // with the menu open, so the caller must set it up before calling getDate.
    QTimer::singleShot(0, [shown]() {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        QVERIFY(menu);
        auto* calendar = menu->findChild<QCalendarWidget*>();
        QVERIFY(calendar);
        // A null pointer skips recording the shown day.
        if (shown)
            *shown = calendar->selectedDate();
        // Closing the menu without activating a day is what ends getDate in the tests that use
        // this.
        menu->close();
    });
}

void TestDates::popUpWithoutActivation_data()
{
    QTest::addColumn<QDate>("initial");
    QTest::newRow("valid initial") << QDate(2024, 7, 14);
    QTest::newRow("invalid initial") << QDate();
}

void TestDates::popUpWithoutActivation()
{
    QFETCH(QDate, initial);
    QPushButton anchor(QStringLiteral("Date"));
    anchor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&anchor));

    QDate shown;
    // The close is queued before getDate, which returns only once the menu has closed.
    closePopUpLater(&shown);
    const QDate result = OvDatePopUp::getDate(initial, &anchor);
    // Closing without a pick returns the initial date unchanged, an invalid one included.
    QCOMPARE(result, initial);
    QCOMPARE(result.isValid(), initial.isValid());
    // The calendar's shown day is checked only for a valid initial date; for an invalid one the
    // test does not constrain what it selects.
    if (initial.isValid())
        QCOMPARE(shown, initial);
}

void TestDates::popUpActivated()
{
    QPushButton anchor(QStringLiteral("Date"));
    // A fixed height makes the expected menu position at the end independent of the style's
    // default button size.
    anchor.resize(120, 30);
    anchor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&anchor));

    QPoint menuPos;
    // Unlike closePopUpLater, this callback ends the menu by activating a day, and it records
    // where the menu opened.
    QTimer::singleShot(0, [&menuPos]() {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        QVERIFY(menu);
        menuPos = menu->pos();
        auto* calendar = menu->findChild<QCalendarWidget*>();
        QVERIFY(calendar);
        calendar->setSelectedDate(QDate(2024, 7, 20));
        // Return in the day table activates the selected day.
        auto* table = calendar->findChild<QTableView*>();
        QVERIFY(table);
        QTest::keyClick(table, Qt::Key_Return);
    });
    const QDate result = OvDatePopUp::getDate(QDate(2024, 7, 14), &anchor);
    QCOMPARE(result, QDate(2024, 7, 20));
    // The menu's top-left corner must sit on the anchor's last pixel row: with a height of 30 that
    // is local point (0, 29) mapped to screen coordinates.
    QCOMPARE(menuPos, anchor.mapToGlobal(QPoint(0, anchor.height() - 1)));
    // Activation closed the pop-up before getDate returned, so no pop-up is left active.
    QVERIFY(!QApplication::activePopupWidget());
}

// QTEST_MAIN creates the application object the widget tests need; the moc include follows because
// the test class is declared in this file.
QTEST_MAIN(TestDates)
#include "tst_dates.moc"

/*
 * Holds every refusal text of the amount and date readers to fixed words. Amount rows pass the
 * typed text straight to variantToStorableMoney with a refusal out-parameter. Date rows pin the
 * day with a FixedClock at the shared today, set the row's locale as the default and call
 * readStorableDate. Their expected texts embed example dates written by writeDateField or
 * writeShortDate under that same locale, so only the surrounding words are fixed. orderNames
 * checks dateOrderText, the order name those refusals quote, and cleanup restores the C locale
 * after each test.
 */
#include "foundation/ovdate.h"
#include "foundation/ovdatefield.h"
#include "foundation/ovformula.h"

#include <QLocale>
#include <QTest>

#include "tests/support/fixedclock.h"

// The refusals of a typed amount or date, each with its words written out: a change of words
// shows here, and the program's own texts are held to them. The rows go through the readers
// a field commits through, so each row also shows which text a typed form meets.
class TestFieldTexts : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void amountRefusals_data();
    void amountRefusals();
    void dateRefusals_data();
    void dateRefusals();
    void orderNames_data();
    void orderNames();
};

namespace {

// Shared by the table and the test, so the examples of today written into the expected texts and
// the day the reader sees are the same.
const QDate today(2024, 3, 5);

} // namespace

void TestFieldTexts::cleanup()
{
    // Both date tests change the default locale, so it is reset after every test.
    QLocale::setDefault(QLocale::c());
}

void TestFieldTexts::amountRefusals_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("words");

    QTest::newRow("no amount")
        << "12a"
        << "\"12a\" is not an amount. Type a number such as 1234.56, or a formula after "
           "an equals sign such as =2*60.25.";
    QTest::newRow("misplaced comma")
        << "1,23"
        << "\"1,23\" is not an amount: a comma may group the thousands of a number in threes, as in "
           "1,234.56, "
           "or separate the arguments of a function, as in =max(10,20), where numbers are written without "
           "grouping commas. Write decimals with a point, as in 12.50.";
    QTest::newRow("unknown function")
        << "=foo(2)"
        << "\"=foo(2)\" is not an amount: Velmora knows no function named \"foo\".";
    QTest::newRow("grouped argument")
        << "=max(1,000,5)"
        << "\"=max(1,000,5)\" can be read more than one way: inside a function a comma separates the "
           "arguments, so it cannot also group thousands. Write numbers inside a function without grouping "
           "commas, as in =max(1000,50).";
    QTest::newRow("brackets")
        << "(5.00)"
        << "\"(5.00)\" is not an amount: brackets are not read as a sign. Type the amount "
           "with a minus, as in -5.00, or in the other column.";
    QTest::newRow("misplaced dollar")
        << "5$"
        << "\"5$\" is not an amount: a dollar sign may only stand at the start of "
           "a number, as in $5.00 or -$5.00.";
    QTest::newRow("third decimal")
        << "12.345"
        << "\"12.345\" has more than two decimals, and Velmora holds amounts to the "
           "cent. Type at most two decimals, as in 12.35, and group thousands with "
           "commas, as in 12,345.00.";
    // Typed as 10^13 with no point, this is one cent past the bound of 9,999,999,999,999.99, and
    // this refusal does not quote the text.
    QTest::newRow("beyond the bound")
        << "10000000000000"
        << "The amount is too large: Velmora holds amounts of at most 9,999,999,999,999.99 either way.";
}

void TestFieldTexts::amountRefusals()
{
    QFETCH(QString, typed);
    QFETCH(QString, words);
    QString refusal;
    // A refusal gives no value and fills refusal with the text compared below.
    QVERIFY(!variantToStorableMoney(typed, &refusal));
    QCOMPARE(refusal, words);
}

void TestFieldTexts::dateRefusals_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("words");

    // This clock holds only while the table is built; the test slot sets its own at the same day.
    const testsupport::FixedClock clock(today);
    // The dates a text names are written as the locale's field writes them; the words are
    // what the row holds.
    auto field = [](const char* locale, const QDate& date) {
        // Each helper sets the row's locale just long enough to write one date and then restores
        // C, so the table leaves the default as it found it and the reading locale is set by the
        // test alone.
        QLocale::setDefault(QLocale(QString::fromLatin1(locale)));
        const QString written = writeDateField(date);
        QLocale::setDefault(QLocale::c());
        return written;
    };
    auto shortDate = [](const char* locale, const QDate& date) {
        QLocale::setDefault(QLocale(QString::fromLatin1(locale)));
        const QString written = writeShortDate(date);
        QLocale::setDefault(QLocale::c());
        return written;
    };

    // With today at 5 March 2024, the example here is that day as the en_US field writes it.
    QTest::newRow("no such day") << "en_US"
                                 << "2/30/2024"
                                 << QString("\"2/30/2024\" is not a date. Type a day that exists, as in %1.")
                                        .arg(field("en_US", today));
    QTest::newRow("three-digit year")
        << "en_US"
        << "3/5/202"
        << QString("\"3/5/202\" is not a date: write the year with two digits or with four, as in %1 or %2.")
               .arg(shortDate("en_US", today), field("en_US", today));
    // The range comes from ovFirstDate and ovLastDate written in the row's locale, so a change of
    // range changes the text with it.
    QTest::newRow("before the first date")
        << "en_US"
        << "3/5/1800"
        << QString("\"3/5/1800\" is outside the dates Velmora holds, which run from %1 to %2.")
               .arg(field("en_US", ovFirstDate()), field("en_US", ovLastDate()));
    // 13 cannot be a month, so in a month-first locale the text is refused, and the example shows
    // the same numbers read as 13 May.
    QTest::newRow("month first, typed day first")
        << "en_US"
        << "13/5/2024"
        << QString("\"13/5/2024\" is not a date here: dates are typed with the month before the day, as in "
                   "%1, month first.")
               .arg(field("en_US", QDate(2024, 5, 13)));
    QTest::newRow("day first, typed month first")
        << "en_GB"
        << "5/13/2024"
        << QString("\"5/13/2024\" is not a date here: dates are typed with the day before the month, as in "
                   "%1, day first.")
               .arg(field("en_GB", QDate(2024, 5, 13)));
    // en_CA settles no order of day and month, so "1/6/2024" could be 1 June or 6 January, and the
    // text offers both written in the locale's field form.
    QTest::newRow("no order settled")
        << "en_CA"
        << "1/6/2024"
        << QString(
               "\"1/6/2024\" could be either of two dates here, since the day and the month can come in "
               "either order: type it with the year first, as in %1 or %2, or with a point after the day, "
               "as in 1.6.2024.")
               .arg(field("en_CA", QDate(2024, 6, 1)), field("en_CA", QDate(2024, 1, 6)));
    // With neither number of four digits, 24 and 31 could each be the year, giving 31 December
    // 2024 or 24 December 2031.
    QTest::newRow("year first or last")
        << "en_CA"
        << "24/12/31"
        << QString("\"24/12/31\" could be either of two dates here, since the year may come first or last: "
                   "type the year with four digits, as in %1 or %2.")
               .arg(field("en_CA", QDate(2024, 12, 31)), field("en_CA", QDate(2031, 12, 24)));
    // In ja_JP the month comes before the day, so "24/6" with 24 in front cannot be read, and the
    // example shows 24 June.
    QTest::newRow("year and month first, typed day first")
        << "ja_JP"
        << "24/6"
        << QString("\"24/6\" is not a date here: dates are typed with the month before the day, as in "
                   "%1, month first.")
               .arg(field("ja_JP", QDate(2024, 6, 24)));
    // A one-digit number in front stands where ja_JP puts the year, and is refused; the short
    // example is given as fixed text rather than through shortDate.
    QTest::newRow("year first, of one digit")
        << "ja_JP"
        << "3/1/24"
        << QString("\"3/1/24\" is not a date: write the year with two digits or with four, as in %1 or %2.")
               .arg(QStringLiteral("24/03/05"), field("ja_JP", today));
}

void TestFieldTexts::dateRefusals()
{
    QFETCH(QString, locale);
    QFETCH(QString, typed);
    QFETCH(QString, words);
    const testsupport::FixedClock clock(today);
    QLocale::setDefault(QLocale(locale));
    QString refusal;
    // A refusal gives a false result and fills the text compared below.
    QVERIFY(!readStorableDate(typed, &refusal));
    QCOMPARE(refusal, words);
}

// The order a field reads, as its refusals name it.
void TestFieldTexts::orderNames_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("words");
    QTest::newRow("day first") << "en_GB"
                               << "day first";
    QTest::newRow("month first") << "en_US"
                                 << "month first";
    QTest::newRow("year first") << "en_CA"
                                << "year first";
    // After a leading year the name gives the order of the two remaining parts, so ja_JP is named
    // month first and sv_SE day first, while en_CA, which settles no order of those two, is named
    // year first.
    QTest::newRow("year first, then the month") << "ja_JP"
                                                << "month first";
    QTest::newRow("year first, then the day") << "sv_SE"
                                              << "day first";
}

void TestFieldTexts::orderNames()
{
    QFETCH(QString, locale);
    QFETCH(QString, words);
    QLocale::setDefault(QLocale(locale));
    QCOMPARE(dateOrderText(), words);
}

QTEST_MAIN(TestFieldTexts)
#include "tst_fieldtexts.moc"

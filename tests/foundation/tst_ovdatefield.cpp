#include "foundation/ovdate.h"
#include "foundation/ovdatefield.h"
#include "foundation/ovdatevalidator.h"
#include "foundation/ovformula.h"
#include "foundation/ovmoney.h"
#include "foundation/ovmoneyvalidator.h"

#include <QLineEdit>
#include <QLocale>
#include <QMap>
#include <QPair>
#include <QRegularExpression>
#include <QTest>

#include "tests/support/fixedclock.h"
#include "tests/support/localesample.h"

class TestOvDateField : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void read_data();
    void read();
    void writeReadsBack_data();
    void writeReadsBack();
    void validatorRewrites_data();
    void validatorRewrites();
    void storableDate_data();
    void storableDate();
    void orderNamed_data();
    void orderNamed();
    void leapDayWithoutYear_data();
    void leapDayWithoutYear();
    void everyLocaleReadsWhatItWrites_data();
    void everyLocaleReadsWhatItWrites();
    void unsettledOrder_data();
    void unsettledOrder();
    void ownDigits_data();
    void ownDigits();
    void localeForms_data();
    void localeForms();
    void yearFirstWithinAYear_data();
    void yearFirstWithinAYear();
    void yearDigitsExamples_data();
    void yearDigitsExamples();
    void everyLocaleMeansOneDate_data();
    void everyLocaleMeansOneDate();
    void cleanupTestCase();

private:
    // How the typed forms of everyLocaleMeansOneDate came out, by the family of the locale's
    // short format: read as the date meant, or refused.
    QMap<QString, QPair<int, int>> outcomes;
    QMap<QString, int> localesOf;
};

namespace {

// parseDate's month-and-day form takes its year from today.
const QDate tablesToday(2025, 6, 26);

} // namespace

void TestOvDateField::initTestCase()
{
    setOvToday(tablesToday);
}

void TestOvDateField::cleanup()
{
    QLocale::setDefault(QLocale::c());
    // A test that fixes its own clock gives the system's back; the tables read this day.
    setOvToday(tablesToday);
}

void TestOvDateField::read_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDate>("expected");

    // en_US: M/d/yy
    QTest::newRow("en_US short") << "en_US"
                                 << "3/15/24" << QDate(2024, 3, 15);
    QTest::newRow("en_US four-digit year") << "en_US"
                                           << "03/15/2024" << QDate(2024, 3, 15);
    QTest::newRow("en_US 49 is 2049") << "en_US"
                                      << "1/2/49" << QDate(2049, 1, 2);
    QTest::newRow("en_US 50 is 1950") << "en_US"
                                      << "1/2/50" << QDate(1950, 1, 2);
    QTest::newRow("en_US month and day") << "en_US"
                                         << "3/15" << QDate(2025, 3, 15);
    QTest::newRow("en_US blanks around") << "en_US"
                                         << "  3/15/24 " << QDate(2024, 3, 15);

    // en_GB: dd/MM/yyyy, the day first
    QTest::newRow("en_GB day first") << "en_GB"
                                     << "05/03/2024" << QDate(2024, 3, 5);
    QTest::newRow("en_GB one-digit parts") << "en_GB"
                                           << "5/3/2024" << QDate(2024, 3, 5);
    QTest::newRow("en_GB two-digit year") << "en_GB"
                                          << "05/03/24" << QDate(2024, 3, 5);
    // Every numeric form is read day first: with the month first it is no date.
    QTest::newRow("en_GB month first is no date") << "en_GB"
                                                  << "12/31/2024" << QDate();
    QTest::newRow("en_GB without a year") << "en_GB"
                                          << "5/1" << QDate(2025, 1, 5);
    QTest::newRow("en_GB two digits without a year") << "en_GB"
                                                     << "05/01" << QDate(2025, 1, 5);
    QTest::newRow("en_GB dashes") << "en_GB"
                                  << "5-1-2024" << QDate(2024, 1, 5);
    QTest::newRow("en_GB 31/12") << "en_GB"
                                 << "31/12" << QDate(2025, 12, 31);
    QTest::newRow("fr_FR dashes") << "fr_FR"
                                  << "3-4-2024" << QDate(2024, 4, 3);
    QTest::newRow("en_GB no such date") << "en_GB"
                                        << "31/31/2024" << QDate();
    QTest::newRow("en_GB written month") << "en_GB"
                                         << "5 Mar 2024" << QDate(2024, 3, 5);

    // de_DE: dd.MM.yy
    QTest::newRow("de_DE two-digit year") << "de_DE"
                                          << "15.03.24" << QDate(2024, 3, 15);
    QTest::newRow("de_DE four-digit year") << "de_DE"
                                           << "15.03.1924" << QDate(1924, 3, 15);
    QTest::newRow("de_DE leap day of 2000") << "de_DE"
                                            << "29.02.00" << QDate(2000, 2, 29);
    QTest::newRow("de_DE 31 February") << "de_DE"
                                       << "31.02.24" << QDate();
    QTest::newRow("de_DE slashes, month first") << "de_DE"
                                                << "3/15/2024" << QDate();
    QTest::newRow("de_DE slashes") << "de_DE"
                                   << "1/5/2024" << QDate(2024, 5, 1);
    QTest::newRow("de_DE points, four-digit year") << "de_DE"
                                                   << "1.5.2024" << QDate(2024, 5, 1);
    QTest::newRow("de_DE day and month") << "de_DE"
                                         << "1.5." << QDate(2025, 5, 1);
    QTest::newRow("de_DE as the ledger writes it") << "de_DE"
                                                   << "31.12.24" << QDate(2024, 12, 31);
    QTest::newRow("de_DE ISO") << "de_DE"
                               << "2024/03/15" << QDate(2024, 3, 15);

    QTest::newRow("empty") << "en_GB"
                           << "" << QDate();
    QTest::newRow("blank") << "de_DE"
                           << "   " << QDate();
    QTest::newRow("no date") << "en_US"
                             << "someday" << QDate();
    // A year has two digits or four, and the date lies between 1900 and 2999.
    QTest::newRow("en_US year 202") << "en_US"
                                    << "1/5/202" << QDate();
    QTest::newRow("en_US year 12345") << "en_US"
                                      << "1/5/12345" << QDate();
    QTest::newRow("en_US one-digit year") << "en_US"
                                          << "1/5/7" << QDate(2007, 1, 5);
    QTest::newRow("en_US day first is no date") << "en_US"
                                                << "13/1" << QDate();
    QTest::newRow("en_US year 9999") << "en_US"
                                     << "12/31/9999" << QDate();
    QTest::newRow("en_GB year 150") << "en_GB"
                                    << "5/1/150" << QDate();
    QTest::newRow("de_DE year 1850") << "de_DE"
                                     << "5.1.1850" << QDate();
}

void TestOvDateField::read()
{
    QFETCH(QString, locale);
    QFETCH(QString, text);
    QFETCH(QDate, expected);

    QLocale::setDefault(QLocale(locale));
    QCOMPARE(readDateField(text), expected);
}

void TestOvDateField::writeReadsBack_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("written");

    // A date outside 1950 to 2049 must come back as itself, so the year is written whole.
    QTest::newRow("en_US") << "en_US"
                           << "M/d/yyyy"
                           << "3/5/1930";
    QTest::newRow("en_GB") << "en_GB"
                           << "dd/MM/yyyy"
                           << "05/03/1930";
    QTest::newRow("de_DE") << "de_DE"
                           << "dd.MM.yyyy"
                           << "05.03.1930";
}

void TestOvDateField::writeReadsBack()
{
    QFETCH(QString, locale);
    QFETCH(QString, format);
    QFETCH(QString, written);

    QLocale::setDefault(QLocale(locale));
    QCOMPARE(dateFieldFormat(), format);
    const QDate date(1930, 3, 5);
    QCOMPARE(writeDateField(date), written);
    QCOMPARE(readDateField(writeDateField(date)), date);
    QCOMPARE(readDateField(writeDateField(QDate(2061, 12, 31))), QDate(2061, 12, 31));
    QCOMPARE(writeDateField(QDate()), QString());
}

void TestOvDateField::validatorRewrites_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");

    QTest::newRow("en_GB keeps the day first") << "en_GB"
                                               << "05/03/2024"
                                               << "05/03/2024";
    QTest::newRow("de_DE short year") << "de_DE"
                                      << "15.3.24"
                                      << "15.03.2024";
    QTest::newRow("en_US short year") << "en_US"
                                      << "3/15/24"
                                      << "3/15/2024";
    // Text that reads as no date stays as typed, for the place that commits it to refuse.
    QTest::newRow("en_US no such day") << "en_US"
                                       << "2/30/2024"
                                       << "2/30/2024";
    QTest::newRow("en_US three-digit year") << "en_US"
                                            << "1/5/202"
                                            << "1/5/202";
    QTest::newRow("en_US words") << "en_US"
                                 << "June 10, 2024"
                                 << "June 10, 2024";
    QTest::newRow("en_US empty") << "en_US"
                                 << ""
                                 << "";
}

void TestOvDateField::validatorRewrites()
{
    QFETCH(QString, locale);
    QFETCH(QString, typed);
    QFETCH(QString, shown);

    QLocale::setDefault(QLocale(locale));
    QLineEdit edit;
    edit.setText(typed);
    new OvDateValidator(&edit, dateFieldFormat(), false);
    QCOMPARE(edit.text(), shown);
}

// What every date field and cell commits: a date, a null date for empty text, or nothing
// and the reason.
void TestOvDateField::storableDate_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDate>("expected");
    QTest::addColumn<QString>("refusal");

    // The messages give examples in the locale's format.
    QLocale::setDefault(QLocale(QStringLiteral("en_US")));
    QTest::newRow("2/29/2023") << "2/29/2023" << QDate() << notADateMessage("2/29/2023");
    QTest::newRow("6/31/2024") << "6/31/2024" << QDate() << notADateMessage("6/31/2024");
    QTest::newRow("2/30/2024") << "2/30/2024" << QDate() << notADateMessage("2/30/2024");
    QTest::newRow("June 10, 2024") << "June 10, 2024" << QDate() << notADateMessage("June 10, 2024");
    // Read day first it is a date; it is refused, naming the order the field reads.
    QTest::newRow("13/1/2024") << "13/1/2024" << QDate() << dateOrderMessage("13/1/2024", QDate(2024, 1, 13));
    QTest::newRow("31.12.24") << "31.12.24" << QDate() << dateOrderMessage("31.12.24", QDate(2024, 12, 31));
    QTest::newRow("13/13/2024") << "13/13/2024" << QDate() << notADateMessage("13/13/2024");
    QTest::newRow("1/5/202") << "1/5/202" << QDate() << dateYearDigitsMessage("1/5/202");
    QTest::newRow("1/5/150") << "1/5/150" << QDate() << dateYearDigitsMessage("1/5/150");
    QTest::newRow("1/5/12345") << "1/5/12345" << QDate() << dateYearDigitsMessage("1/5/12345");
    QTest::newRow("1/5/7") << "1/5/7" << QDate(2007, 1, 5) << QString();
    QTest::newRow("ISO year 202") << "202-01-05" << QDate() << dateYearDigitsMessage("202-01-05");
    QTest::newRow("12/31/9999") << "12/31/9999" << QDate() << dateOutOfRangeMessage("12/31/9999");
    QTest::newRow("1/1/1899") << "1/1/1899" << QDate() << dateOutOfRangeMessage("1/1/1899");
    QTest::newRow("1/5/24") << "1/5/24" << QDate(2024, 1, 5) << QString();
    QTest::newRow("1/5/2024") << "1/5/2024" << QDate(2024, 1, 5) << QString();
    QTest::newRow("blanks around") << " 1/5/2024 " << QDate(2024, 1, 5) << QString();
    QTest::newRow("empty") << "" << QDate() << QString();
    QTest::newRow("blank") << "  " << QDate() << QString();
}

// The refusal of a text that reads only the other way round names this field's order
// with an example of it, in each locale's own format.
void TestOvDateField::orderNamed_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("refusal");

    QTest::newRow("en_GB")
        << "en_GB"
        << "12/31/2024"
        << "\"12/31/2024\" is not a date here: dates are typed with the day before the month, "
           "as in 31/12/2024, day first.";
    QTest::newRow("de_DE")
        << "de_DE"
        << "12/31"
        << "\"12/31\" is not a date here: dates are typed with the day before the month, as "
           "in 31.12.2025, day first.";
    QTest::newRow("en_US")
        << "en_US"
        << "31.12.24"
        << "\"31.12.24\" is not a date here: dates are typed with the month before the day, "
           "as in 12/31/2024, month first.";
}

void TestOvDateField::orderNamed()
{
    QFETCH(QString, locale);
    QFETCH(QString, text);
    QFETCH(QString, refusal);
    QLocale::setDefault(QLocale(locale));
    QString refused;
    QVERIFY(!readStorableDate(text, &refused));
    QCOMPARE(refused, refusal);
}

void TestOvDateField::storableDate()
{
    QFETCH(QString, text);
    QFETCH(QDate, expected);
    QFETCH(QString, refusal);

    QLocale::setDefault(QLocale(QStringLiteral("en_US")));
    QString refused;
    const std::optional<QDate> date = readStorableDate(text, &refused);
    QCOMPARE(date.has_value(), refusal.isEmpty());
    if (date)
        QCOMPARE(*date, expected);
    QCOMPARE(refused, refusal);
}

// 29 February without a year: the year inferred from today, else this year when it has the
// day; when neither has it the text is no date, in the locale's order of numbers too.
void TestOvDateField::leapDayWithoutYear_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QDate>("today");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDate>("expected"); // null: refused as no date

    const QDate december2026(2026, 12, 16);
    const QDate december2024(2024, 12, 16);
    const QDate december2027(2027, 12, 16);
    QTest::newRow("en_US 2/29, neither year") << "en_US" << december2026 << "2/29" << QDate();
    QTest::newRow("en_US 2-29, neither year") << "en_US" << december2026 << "2-29" << QDate();
    QTest::newRow("en_GB 29/2, neither year") << "en_GB" << december2026 << "29/2" << QDate();
    QTest::newRow("de_DE 29.2., neither year") << "de_DE" << december2026 << "29.2." << QDate();
    QTest::newRow("en_US 2/29, this year") << "en_US" << december2024 << "2/29" << QDate(2024, 2, 29);
    QTest::newRow("de_DE 29.2., this year") << "de_DE" << december2024 << "29.2." << QDate(2024, 2, 29);
    QTest::newRow("en_GB 29/2, next year") << "en_GB" << december2027 << "29/2" << QDate(2028, 2, 29);
    QTest::newRow("de_DE 29.2., next year") << "de_DE" << december2027 << "29.2." << QDate(2028, 2, 29);
}

void TestOvDateField::leapDayWithoutYear()
{
    QFETCH(QString, locale);
    QFETCH(QDate, today);
    QFETCH(QString, text);
    QFETCH(QDate, expected);

    const testsupport::FixedClock clock(today);
    QLocale::setDefault(QLocale(locale));
    QString refused;
    const std::optional<QDate> date = readStorableDate(text, &refused);
    QCOMPARE(date.has_value(), expected.isValid());
    if (date)
        QCOMPARE(*date, expected);
    QCOMPARE(refused, expected.isValid() ? QString() : notADateMessage(text));
}

// Every text the program writes for a date, read back in every locale Qt knows: a field's
// text, the ledger's and the reports' short form, what the date validator makes of the
// locale's own writing (its digits, its directional marks); and every amount as the
// program writes it.
void TestOvDateField::everyLocaleReadsWhatItWrites_data()
{
    QTest::addColumn<QLocale>("locale");
    for (const QLocale& locale : testsupport::everyLocale())
        QTest::newRow(qPrintable(locale.name() + QLatin1Char(' ') + locale.bcp47Name())) << locale;
}

void TestOvDateField::everyLocaleReadsWhatItWrites()
{
    QFETCH(QLocale, locale);
    QLocale::setDefault(locale);
    QLineEdit edit;
    auto* validator = new OvDateValidator(&edit, dateFieldFormat(), false);
    const auto readsBack = [](const QString& written, const QDate& date) {
        QString refusal;
        const std::optional<QDate> read = readStorableDate(written, &refusal);
        return read && *read == date && refusal.isEmpty();
    };
    for (const QDate& date : testsupport::datesAcrossAYear()) {
        const QString field = writeDateField(date);
        QVERIFY2(readsBack(field, date),
                 qPrintable(field + QLatin1String(" from ") + date.toString(Qt::ISODate)));
        const QString shown = writeShortDate(date);
        QVERIFY2(readsBack(shown, date),
                 qPrintable(shown + QLatin1String(" from ") + date.toString(Qt::ISODate)));
        // No mark that turns the text round in a left-to-right table or file.
        for (const QChar c : field + shown)
            QVERIFY2(c.category() != QChar::Other_Format, qPrintable(field));
        const QString own = locale.toString(date, QLocale::ShortFormat);
        edit.setText(own);
        validator->onEdit();
        QCOMPARE(edit.text(), field);
        QVERIFY2(readsBack(own, date), qPrintable(own));
    }
    for (const qint64 hundredths : {qint64(0), qint64(5), qint64(-123456), qint64(98765432101)}) {
        const QString written = OvMoney::fromRaw(hundredths).formatMoney(Separators);
        const std::optional<OvMoney> read = variantToStorableMoney(written);
        QVERIFY2(read && read->raw() == hundredths, qPrintable(written));
        QLineEdit amount(written);
        new OvMoneyValidator(&amount, Separators);
        QCOMPARE(amount.text(), written);
    }
}

// Where the short format writes the year first, it shows no order of a day and a month
// typed alone. A long format that names the day first settles it (and one that writes year,
// month and day in that order, as localeForms shows); otherwise a point after the day
// ("1.6.") does, and a text that reads both ways is refused, with the reason.
void TestOvDateField::unsettledOrder_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDate>("expected"); // null: refused as naming no order

    const QDate june1(2025, 6, 1);
    const QDate june24(2025, 6, 24);
    const QDate june1Of2024(2024, 6, 1);
    for (const char* dayFirst : {"sv_SE", "fr_CA", "da_DK"}) {
        const QString name = QString::fromLatin1(dayFirst);
        QTest::addRow("%s 1/6", dayFirst) << name << "1/6" << june1;
        QTest::addRow("%s 1.6.", dayFirst) << name << "1.6." << june1;
        QTest::addRow("%s 24/6", dayFirst) << name << "24/6" << june24;
        QTest::addRow("%s 1.6.2024", dayFirst) << name << "1.6.2024" << june1Of2024;
        QTest::addRow("%s 2024-06-01", dayFirst) << name << "2024-06-01" << june1Of2024;
    }
    for (const char* unsettled : {"en_CA"}) {
        const QString name = QString::fromLatin1(unsettled);
        QTest::addRow("%s 1/6", unsettled) << name << "1/6" << QDate();
        QTest::addRow("%s 1-6-2024", unsettled) << name << "1-6-2024" << QDate();
        QTest::addRow("%s 1.6.", unsettled) << name << "1.6." << june1;
        QTest::addRow("%s 24/6", unsettled) << name << "24/6" << june24;
        QTest::addRow("%s 6/24", unsettled) << name << "6/24" << june24;
        QTest::addRow("%s 6/6", unsettled) << name << "6/6" << QDate(2025, 6, 6);
        QTest::addRow("%s 1.6.2024", unsettled) << name << "1.6.2024" << june1Of2024;
        QTest::addRow("%s 2024-06-01", unsettled) << name << "2024-06-01" << june1Of2024;
    }
}

void TestOvDateField::unsettledOrder()
{
    QFETCH(QString, locale);
    QFETCH(QString, text);
    QFETCH(QDate, expected);

    QLocale::setDefault(QLocale(locale));
    QString refused;
    const std::optional<QDate> date = readStorableDate(text, &refused);
    QCOMPARE(date.has_value(), expected.isValid());
    if (date) {
        QCOMPARE(*date, expected);
        QVERIFY(refused.isEmpty());
    } else {
        const QDate dayFirst = parseDate(text, DateOrder::DayFirst);
        QCOMPARE(dayFirst.month(), 6);
        QCOMPARE(refused, dateOrderUnsettledMessage(text, dayFirst, parseDate(text, DateOrder::MonthFirst)));
        // Each example the box gives reads as the day it names.
        QVERIFY(readStorableDate(writeDateField(dayFirst)) == std::optional<QDate>(dayFirst));
        QVERIFY(readStorableDate(QStringLiteral("1.6.%1").arg(dayFirst.year()))
                == std::optional<QDate>(dayFirst));
        QVERIFY(readsOnlyTheOtherWay(text));
    }
}

// Locales whose digits are not 0 to 9: the field reads the locale's own digits, with or
// without its directional marks, and every example the boxes give reads back.
void TestOvDateField::ownDigits_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDate>("expected");

    const QDate newYearsEve(2024, 12, 31);
    for (const char* name : {"ar_EG", "ar_SA", "fa_IR", "bn_BD", "mr_IN", "ne_NP"}) {
        const QLocale locale(QString::fromLatin1(name));
        const QString fullYear = locale.dateFormat(QLocale::ShortFormat)
                                     .replace(QLatin1String("yyyy"), QLatin1String("yy"))
                                     .replace(QLatin1String("yy"), QLatin1String("yyyy"));
        QTest::addRow("%s short", name)
            << locale.name() << locale.toString(newYearsEve, QLocale::ShortFormat) << newYearsEve;
        QTest::addRow("%s field", name)
            << locale.name() << locale.toString(newYearsEve, fullYear) << newYearsEve;
    }
    QTest::newRow("ar_EG plain digits") << "ar_EG"
                                        << "31/12/2024" << newYearsEve;
    QTest::newRow("ar_EG day and month")
        << "ar_EG" << QString::fromUtf8("\u0663\u0661\u200f/\u0661\u0662") << QDate(2024, 12, 31);
    // Digits typed in full width, as a Japanese input method gives them, and a date pasted
    // with the marks a right-to-left page put around it.
    QTest::newRow("ja_JP full-width digits")
        << "ja_JP" << QString::fromUtf8("\uff12\uff10\uff12\uff14/\uff16/\uff11") << QDate(2024, 6, 1);
    QTest::newRow("en_US pasted between marks")
        << "en_US" << QString::fromUtf8("\u200e6/1/2024\u200f") << QDate(2024, 6, 1);
    QTest::newRow("fa_IR own digits, year first")
        << "fa_IR" << QString::fromUtf8("\u06f2\u06f0\u06f2\u06f4/\u06f1/\u06f5") << QDate(2024, 1, 5);
}

void TestOvDateField::ownDigits()
{
    QFETCH(QString, locale);
    QFETCH(QString, text);
    QFETCH(QDate, expected);

    const testsupport::FixedClock clock(QDate(2025, 1, 10));
    QLocale::setDefault(QLocale(locale));
    QString refused;
    const std::optional<QDate> date = readStorableDate(text, &refused);
    QVERIFY2(date, qPrintable(refused));
    QCOMPARE(*date, expected);
    // Every date a refusal gives as its example is today's, and reads back.
    for (const QString& message :
         {notADateMessage(QStringLiteral("x")), dateYearDigitsMessage(QStringLiteral("x"))}) {
        int examples = 0;
        for (QString word : message.split(QLatin1Char(' '))) {
            if (!word.contains(QRegularExpression(QStringLiteral("[0-9]"))))
                continue;
            if (word.endsWith(QLatin1Char('.')))
                word.chop(1);
            QVERIFY2(readStorableDate(word) == std::optional<QDate>(ovToday()), qPrintable(message));
            ++examples;
        }
        QVERIFY(examples > 0);
    }
}

// The forms people of each language write, typed into a field: the locale's order of year,
// month and day, its words for them, its blanks and points and its era. A null date: refused.
void TestOvDateField::localeForms_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDate>("expected");

    // Today is 26 June 2025: a day and month alone are this year's.
    const QDate march1(2025, 3, 1);
    const QDate june1(2025, 6, 1);
    const QDate january3(2025, 1, 3);
    const QDate january6(2025, 1, 6);
    const QString kanji = QString::fromUtf8("3\u67081\u65e5");
    const QString kanjiYear = QString::fromUtf8("2024\u5e743\u67081\u65e5");
    // Year first, the month before the day.
    for (const char* name : {"ja_JP", "zh_CN", "zh_TW", "ko_KR", "hu_HU", "lt_LT"}) {
        const bool han = name[0] == 'j' || name[0] == 'z';
        QTest::addRow("%s 3/1", name) << name << "3/1" << march1;
        QTest::addRow("%s 3-1", name) << name << "3-1" << march1;
        QTest::addRow("%s 3/1/2024", name) << name << "3/1/2024" << QDate(2024, 3, 1);
        QTest::addRow("%s 6.1.", name) << name << "6.1." << june1;
        // A point after the first number settles nothing here: "1.6." is 6 January, also for
        // one who writes the day first.
        QTest::addRow("%s 1.6.", name) << name << "1.6." << QDate(2025, 1, 6);
        QTest::addRow("%s 06. 01.", name) << name << "06. 01." << june1;
        QTest::addRow("%s 12.24.", name) << name << "12.24." << QDate(2025, 12, 24);
        QTest::addRow("%s 24.3.1", name) << name << "24.3.1" << QDate(2024, 3, 1);
        QTest::addRow("%s 24-03-01", name) << name << "24-03-01" << QDate(2024, 3, 1);
        QTest::addRow("%s 24/12/31", name) << name << "24/12/31" << QDate(2024, 12, 31);
        // Year first 2031, more than a year away; year last this December: refused.
        QTest::addRow("%s 31.12.25", name) << name << "31.12.25" << QDate();
        QTest::addRow("%s 24. 3. 1", name) << name << "24. 3. 1" << QDate(2024, 3, 1);
        QTest::addRow("%s 2024. 01. 05.", name) << name << "2024. 01. 05." << QDate(2024, 1, 5);
        QTest::addRow("%s 3月1日", name) << name << kanji << (han ? march1 : QDate());
        QTest::addRow("%s 2024年3月1日", name) << name << kanjiYear << (han ? QDate(2024, 3, 1) : QDate());
        // In the locale's order there is no 24th month: refused, never read the other way.
        QTest::addRow("%s 24/6", name) << name << "24/6" << QDate();
        // A one-digit first number is no year of theirs, nor a month before a two-digit year.
        QTest::addRow("%s 3/1/24", name) << name << "3/1/24" << QDate();
        QTest::addRow("%s 1/6/2567", name) << name << "1/6/2567" << QDate(2567, 1, 6);
    }
    QTest::newRow("ko_KR 3월 1일") << "ko_KR" << QString::fromUtf8("3\uc6d4 1\uc77c") << march1;
    QTest::newRow("ko_KR 2024년 3월 1일")
        << "ko_KR" << QString::fromUtf8("2024\ub144 3\uc6d4 1\uc77c") << QDate(2024, 3, 1);
    // Year first, the day before the month.
    for (const char* name : {"sv_SE", "fr_CA"}) {
        QTest::addRow("%s 3/1", name) << name << "3/1" << january3;
        QTest::addRow("%s 1/6", name) << name << "1/6" << june1;
        QTest::addRow("%s 6.1.", name) << name << "6.1." << january6;
        QTest::addRow("%s 06. 01.", name) << name << "06. 01." << january6;
        QTest::addRow("%s 24.3.1", name) << name << "24.3.1" << QDate(2024, 3, 1);
        QTest::addRow("%s 24/12/31", name) << name << "24/12/31" << QDate(2024, 12, 31);
        QTest::addRow("%s 31.12.25", name) << name << "31.12.25" << QDate();
        QTest::addRow("%s 3月1日", name) << name << kanji << QDate();
        QTest::addRow("%s 1/6/2567", name) << name << "1/6/2567" << QDate(2567, 6, 1);
    }
    // Both habits side by side: a day and month that read both ways are refused.
    QTest::newRow("en_CA 3/1") << "en_CA"
                               << "3/1" << QDate();
    QTest::newRow("en_CA 1/6") << "en_CA"
                               << "1/6" << QDate();
    QTest::newRow("en_CA 6.1.") << "en_CA"
                                << "6.1." << january6;
    QTest::newRow("en_CA 06. 01.") << "en_CA"
                                   << "06. 01." << QDate();
    // Its own form puts a two-digit year first, its habits last: refused with two dates.
    QTest::newRow("en_CA 24.3.1") << "en_CA"
                                  << "24.3.1" << QDate();
    QTest::newRow("en_CA 24/12/31") << "en_CA"
                                    << "24/12/31" << QDate();
    QTest::newRow("en_CA 31/12/24") << "en_CA"
                                    << "31/12/24" << QDate();
    QTest::newRow("en_CA 12/31/24") << "en_CA"
                                    << "12/31/24" << QDate(2024, 12, 31);
    QTest::newRow("en_CA 24-03-01") << "en_CA"
                                    << "24-03-01" << QDate(2024, 3, 1);
    QTest::newRow("en_CA 3月1日") << "en_CA" << kanji << QDate();
    QTest::newRow("en_CA 1/6/2567") << "en_CA"
                                    << "1/6/2567" << QDate();
    // The day first and the year last: a point after the day is theirs.
    for (const char* name : {"de_DE", "da_DK", "th_TH"}) {
        const bool thai = name[0] == 't';
        QTest::addRow("%s 3/1", name) << name << "3/1" << january3;
        QTest::addRow("%s 6.1.", name) << name << "6.1." << january6;
        QTest::addRow("%s 06. 01.", name) << name << "06. 01." << january6;
        QTest::addRow("%s 24.3.1", name) << name << "24.3.1" << QDate(2001, 3, 24);
        QTest::addRow("%s 24/12/31", name) << name << "24/12/31" << QDate(2031, 12, 24);
        QTest::addRow("%s 31.12.25", name) << name << "31.12.25" << QDate(2025, 12, 31);
        QTest::addRow("%s 3月1日", name) << name << kanji << QDate();
        // A Thai year is Buddhist: 2567 is 2024.
        QTest::addRow("%s 1/6/2567", name) << name << "1/6/2567" << QDate(thai ? 2024 : 2567, 6, 1);
    }
    QTest::newRow("th_TH 1/6/2024") << "th_TH"
                                    << "1/6/2024" << QDate(2024, 6, 1);
    QTest::newRow("th_TH 2567-06-01") << "th_TH"
                                      << "2567-06-01" << QDate(2024, 6, 1);
    QTest::newRow("th_TH 1/6/67") << "th_TH"
                                  << "1/6/67" << QDate(1967, 6, 1);
    QTest::newRow("th_TH 1/1/2442") << "th_TH"
                                    << "1/1/2442" << QDate();
}

void TestOvDateField::localeForms()
{
    QFETCH(QString, locale);
    QFETCH(QString, text);
    QFETCH(QDate, expected);

    QLocale::setDefault(QLocale(locale));
    QString refused;
    const std::optional<QDate> date = readStorableDate(text, &refused);
    QVERIFY2(date.has_value() == expected.isValid(),
             qPrintable(date ? date->toString(Qt::ISODate) : QStringLiteral("refused: ") + refused));
    if (date) {
        QCOMPARE(*date, expected);
        QVERIFY(refused.isEmpty());
        // The field writes it in a form that reads back as the same day.
        QCOMPARE(readStorableDate(writeDateField(*date)), date);
        QCOMPARE(readStorableDate(writeShortDate(*date)), date);
    } else {
        QVERIFY(!refused.isEmpty());
    }
}

// Where the locale writes the year first, a two-digit first number among three is the year
// while that reading lies within a year of today or the reading with the year last does not;
// where only the year-last reading does, the text is refused naming both, and the date meant
// is then typed with its four-digit year. Where the locale settles no order (en_CA) both
// readings are refused whatever today is.
void TestOvDateField::yearFirstWithinAYear_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QDate>("today");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDate>("expected");  // null: refused
    QTest::addColumn<QDate>("yearFirst"); // the readings a refusal names
    QTest::addColumn<QDate>("yearLast");

    const QDate june2024(2024, 6, 15);
    const QDate december2026(2026, 12, 17);
    const QDate eve2031(2031, 12, 24);
    const QDate eve2024(2024, 12, 31);
    for (const char* name : {"hu_HU", "sv_SE", "lt_LT", "ja_JP", "ko_KR", "zh_CN"}) {
        QTest::addRow("%s 31.12.24", name) << name << june2024 << "31.12.24" << QDate() << eve2031 << eve2024;
        QTest::addRow("%s 31/12/24", name) << name << june2024 << "31/12/24" << QDate() << eve2031 << eve2024;
        // A year back to the day is within a year; a day more is not.
        QTest::addRow("%s 15.06.24 a year on", name) << name << QDate(2025, 6, 15) << "15.06.24" << QDate()
                                                     << QDate(2015, 6, 24) << QDate(2024, 6, 15);
        QTest::addRow("%s 14.06.24 a year on", name)
            << name << QDate(2025, 6, 15) << "14.06.24" << QDate(2014, 6, 24) << QDate() << QDate();
        // Both readings within a year: the locale's order holds.
        QTest::addRow("%s 25.12.26", name)
            << name << december2026 << "25.12.26" << QDate(2025, 12, 26) << QDate() << QDate();
        // Neither within a year: the locale's order holds.
        QTest::addRow("%s 24.3.1", name)
            << name << december2026 << "24.3.1" << QDate(2024, 3, 1) << QDate() << QDate();
        // The bond that matures in 2031, typed as the refusal asks.
        QTest::addRow("%s 2031-12-24", name)
            << name << june2024 << "2031-12-24" << eve2031 << QDate() << QDate();
        QTest::addRow("%s 2031.12.24", name)
            << name << june2024 << "2031.12.24" << eve2031 << QDate() << QDate();
    }
    // The year-last reading named is the locale's own order of day and month where it gives
    // one within a year.
    QTest::newRow("hu_HU 12.11.24") << "hu_HU" << june2024 << "12.11.24" << QDate() << QDate(2012, 11, 24)
                                    << QDate(2024, 12, 11);
    QTest::newRow("sv_SE 12.11.24") << "sv_SE" << june2024 << "12.11.24" << QDate() << QDate(2012, 11, 24)
                                    << QDate(2024, 11, 12);
    // Korean writes its own short form with a two-digit year and closing points.
    QTest::newRow("ko_KR 31. 12. 24.")
        << "ko_KR" << june2024 << "31. 12. 24." << QDate() << eve2031 << eve2024;
    QTest::newRow("ko_KR 24. 12. 31.")
        << "ko_KR" << june2024 << "24. 12. 31." << eve2024 << QDate() << QDate();
    // Where the year comes last the rule has no say: 31 December 2024 in de_DE, and 24
    // December 2031 where the day comes first and the year last, however far.
    QTest::newRow("de_DE 31.12.24") << "de_DE" << june2024 << "31.12.24" << eve2024 << QDate() << QDate();
    QTest::newRow("de_DE 24.12.31") << "de_DE" << june2024 << "24.12.31" << eve2031 << QDate() << QDate();
    QTest::newRow("en_CA 25.12.26") << "en_CA" << december2026 << "25.12.26" << QDate() << QDate(2025, 12, 26)
                                    << QDate(2026, 12, 25);
}

void TestOvDateField::yearFirstWithinAYear()
{
    QFETCH(QString, locale);
    QFETCH(QDate, today);
    QFETCH(QString, text);
    QFETCH(QDate, expected);
    QFETCH(QDate, yearFirst);
    QFETCH(QDate, yearLast);

    setOvToday(today);
    QLocale::setDefault(QLocale(locale));
    QString refused;
    const std::optional<QDate> date = readStorableDate(text, &refused);
    QVERIFY2(date.has_value() == expected.isValid(),
             qPrintable(date ? date->toString(Qt::ISODate) : QStringLiteral("refused: ") + refused));
    if (date) {
        QCOMPARE(*date, expected);
        QCOMPARE(readDateField(text), expected);
        return;
    }
    QCOMPARE(readDateField(text), QDate());
    QCOMPARE(refused, dateYearPlaceMessage(text, yearFirst, yearLast));
    QVERIFY(readsOnlyTheOtherWay(text));
    // Each example the refusal gives reads as the day it names.
    QCOMPARE(readStorableDate(writeDateField(yearFirst)), std::optional<QDate>(yearFirst));
    QCOMPARE(readStorableDate(writeDateField(yearLast)), std::optional<QDate>(yearLast));
}

namespace {

// The locale's short format with the year's piece taken out, together with the separator
// that joins it on ("yyyy/MM/dd" is "MM/dd", "dd.MM.yy" is "dd.MM", "yy. M. d." is "M. d."),
// with the day and month in the order the field names for them (sv_SE "dd-MM").
QString withoutYear(const QString& format)
{
    static const QRegularExpression yearFirst(QStringLiteral("^y+[^dMy]*"));
    static const QRegularExpression yearLast(QStringLiteral("[^dMy]*y+"));
    static const QRegularExpression dayAndMonth(QStringLiteral("^([^dM]*)(M+)([^dM]+)(d+)(.*)$"));
    QString result = format;
    if (!yearFirst.match(result).hasMatch()) {
        result.remove(yearLast);
        return result;
    }
    result.remove(yearFirst);
    const QRegularExpressionMatch match = dayAndMonth.match(result);
    if (match.hasMatch() && dateOrderText() == QLatin1String("day first"))
        result =
            match.captured(1) + match.captured(4) + match.captured(3) + match.captured(2) + match.captured(5);
    return result;
}

// The text in the locale's digits.
QString inDigitsOf(const QLocale& locale, const QString& text)
{
    QString result;
    for (const QChar c : text)
        result += c >= u'0' && c <= u'9' ? locale.toString(c.digitValue()) : QString(c);
    return result;
}

// The short format's family: the order of its year, month and day, and of a day and
// month alone as the field reads them.
QString familyOf(const QString& format)
{
    QString order;
    for (const QChar c : format)
        if ((c == u'y' || c == u'M' || c == u'd') && !order.contains(c))
            order += c;
    return order + QLatin1Char(' ') + dateOrderText();
}

} // namespace

// Every locale Qt knows, each date typed as its people write it: in the short format, with a
// two-digit year, without a year, without its blanks and closing point, in its own digits.
// Each text is read as the date meant or refused with a reason; never as another date.
void TestOvDateField::everyLocaleMeansOneDate_data()
{
    everyLocaleReadsWhatItWrites_data();
}

void TestOvDateField::everyLocaleMeansOneDate()
{
    QFETCH(QLocale, locale);
    QLocale::setDefault(locale);
    const QString format = locale.dateFormat(QLocale::ShortFormat);
    const QString shortYear = QString(format).replace(QLatin1String("yyyy"), QLatin1String("yy"));
    const QString family = familyOf(format);
    ++localesOf[family];
    for (const QDate& date :
         {QDate(2024, 6, 1), QDate(2024, 3, 1), QDate(2024, 12, 24), QDate(2024, 12, 31)}) {
        const QDate yearless(ovToday().year(), date.month(), date.day());
        QList<QPair<QString, QDate>> typed{
            {locale.toString(date, format), date},
            {locale.toString(date, shortYear), date},
            {locale.toString(date, withoutYear(format)), yearless},
        };
        for (qsizetype k = 0, n = typed.size(); k < n; ++k) {
            const QString text = typed.at(k).first;
            const QDate meant = typed.at(k).second;
            QString bare = text;
            bare.remove(QLatin1Char(' '));
            QString open = text.trimmed();
            if (open.endsWith(QLatin1Char('.')))
                open.chop(1);
            // Points in place of the locale's other separators, as on a receipt.
            const QString pointed = QString(text)
                                        .replace(QLatin1Char('/'), QLatin1Char('.'))
                                        .replace(QLatin1Char('-'), QLatin1Char('.'));
            for (const QString& other : {bare, open, pointed, inDigitsOf(locale, text)})
                if (other != text)
                    typed.append({other, meant});
        }
        for (const auto& [text, meant] : typed) {
            QString refused;
            const std::optional<QDate> read = readStorableDate(text, &refused);
            if (read && *read != meant)
                QFAIL(qPrintable(text + QLatin1String(" read as ") + read->toString(Qt::ISODate)
                                 + QLatin1String(", meant ") + meant.toString(Qt::ISODate)));
            QVERIFY2(read || !refused.isEmpty(), qPrintable(text));
            QPair<int, int>& count = outcomes[family];
            ++(read ? count.first : count.second);
        }
        // The locale's own short form always reads.
        QCOMPARE(readStorableDate(typed.first().first), std::optional<QDate>(date));
    }
}

void TestOvDateField::cleanupTestCase()
{
    for (auto it = outcomes.cbegin(); it != outcomes.cend(); ++it)
        qInfo("%s, %d locales: %d read as meant, %d refused", qPrintable(it.key()), localesOf.value(it.key()),
              it.value().first, it.value().second);
}

// The refusal of a year of three digits shows the year written with two digits and with four,
// each a form the locale reads back as the day it names, also where its short form writes the
// year whole (en_GB, zh_TW, whose era years of three digits land here).
void TestOvDateField::yearDigitsExamples_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("text");
    QTest::newRow("en_US") << "en_US"
                           << "12/31/202";
    QTest::newRow("en_GB") << "en_GB"
                           << "31/12/202";
    QTest::newRow("de_DE") << "de_DE"
                           << "31.12.202";
    QTest::newRow("zh_TW") << "zh_TW"
                           << "113/12/31";
}

void TestOvDateField::yearDigitsExamples()
{
    QFETCH(QString, locale);
    QFETCH(QString, text);
    QLocale::setDefault(QLocale(locale));
    const QDate today(2026, 12, 17);
    const testsupport::FixedClock clock(today);
    QString refused;
    QVERIFY(!readStorableDate(text, &refused).has_value());
    static const QRegularExpression examples(QStringLiteral("as in (.+) or (.+)\\.$"));
    const QRegularExpressionMatch match = examples.match(refused);
    QVERIFY2(match.hasMatch(), qPrintable(refused));
    QVERIFY2(match.captured(1) != match.captured(2), qPrintable(refused));
    QCOMPARE(readDateField(match.captured(1)), today);
    QCOMPARE(readDateField(match.captured(2)), today);
}

QTEST_MAIN(TestOvDateField)
#include "tst_ovdatefield.moc"

#include "foundation/ovdate.h"
#include "foundation/ovdatefield.h"
#include "foundation/ovdatevalidator.h"

#include <QLineEdit>
#include <QLocale>
#include <QTest>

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
};

void TestOvDateField::initTestCase()
{
    // parseDate's month-and-day form takes its year from today.
    setOvToday(QDate(2025, 6, 26));
}

void TestOvDateField::cleanup()
{
    QLocale::setDefault(QLocale::c());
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
    QTest::newRow("en_GB no day 13 of month, month first") << "en_GB"
                                                           << "12/31/2024" << QDate(2024, 12, 31);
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
                                                << "3/15/2024" << QDate(2024, 3, 15);
    QTest::newRow("de_DE ISO") << "de_DE"
                               << "2024/03/15" << QDate(2024, 3, 15);

    QTest::newRow("empty") << "en_GB"
                           << "" << QDate();
    QTest::newRow("blank") << "de_DE"
                           << "   " << QDate();
    QTest::newRow("no date") << "en_US"
                             << "someday" << QDate();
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

QTEST_MAIN(TestOvDateField)
#include "tst_ovdatefield.moc"

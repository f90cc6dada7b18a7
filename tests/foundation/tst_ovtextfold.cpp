#include "foundation/ovtextfold.h"

#include <QLocale>
#include <QTest>

namespace {

// "Café" with "é" as one character, and as "e" followed by the combining acute accent.
const QString cafeOne = QStringLiteral("Caf\u00e9");
const QString cafeTwo = QStringLiteral("Cafe\u0301");

} // namespace

// How names and texts compare: in one Unicode form, and without regard to case as the
// user's locale lowers letters.
class TestOvTextFold : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { QLocale::setDefault(QLocale::c()); }

    void nameForm()
    {
        QCOMPARE(ovNameForm(cafeTwo), cafeOne);
        QCOMPARE(ovNameForm(cafeOne), cafeOne);
        QCOMPARE(ovNameForm(u"Plain"), QStringLiteral("Plain"));
    }

    void contains_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("needle");
        QTest::addColumn<bool>("found");

        QTest::newRow("tr_TR dotted capital I")
            << "tr_TR" << QStringLiteral("\u0130STANBUL MARKET") << "istanbul" << true;
        QTest::newRow("tr_TR dotless capital I") << "tr_TR"
                                                 << "ISPARTA" << QStringLiteral("\u0131sparta") << true;
        QTest::newRow("tr_TR I is not i") << "tr_TR"
                                          << "ISPARTA"
                                          << "isparta" << false;
        QTest::newRow("en_US ASCII any case") << "en_US"
                                              << "Corner Grocer"
                                              << "GROCER" << true;
        QTest::newRow("en_US one form in the other") << "en_US" << cafeTwo + " Central" << cafeOne << true;
        QTest::newRow("en_US the other form in one")
            << "en_US" << cafeOne + " Bar" << cafeTwo.toUpper() << true;
        QTest::newRow("en_US the accent counts") << "en_US" << cafeOne << "cafe" << false;
        QTest::newRow("en_US a base letter is not its accented one") << "en_US" << cafeTwo << "cafe" << false;
        QTest::newRow("de_DE umlaut any case")
            << "de_DE" << QStringLiteral("B\u00c4CKEREI") << QStringLiteral("ba\u0308ckerei") << true;
        QTest::newRow("empty needle") << "en_US"
                                      << "anything"
                                      << "" << true;
    }

    void contains()
    {
        QFETCH(QString, locale);
        QFETCH(QString, text);
        QFETCH(QString, needle);
        QFETCH(bool, found);
        QLocale::setDefault(QLocale(locale));
        QCOMPARE(ovSearchContains(text, ovSearchForm(needle)), found);
        qsizetype length = 0;
        QCOMPARE(ovSearchIndexOf(ovNameForm(text), ovSearchForm(needle), 0, &length) >= 0,
                 found && !needle.isEmpty());
    }

    void equals()
    {
        QLocale::setDefault(QLocale(QStringLiteral("tr_TR")));
        QVERIFY(ovSearchEquals(QStringLiteral("\u0130zmir"), ovSearchForm(u"izmir")));
        QVERIFY(!ovSearchEquals(u"Izmir", ovSearchForm(u"izmir")));
        QLocale::setDefault(QLocale(QStringLiteral("en_US")));
        QVERIFY(ovSearchEquals(cafeTwo, ovSearchForm(cafeOne.toUpper())));
        QVERIFY(!ovSearchEquals(cafeOne + " ", ovSearchForm(cafeOne)));
    }

    void replace_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("find");
        QTest::addColumn<QString>("replacement");
        QTest::addColumn<QString>("result");

        QTest::newRow("tr_TR") << "tr_TR" << QStringLiteral("\u0130STANBUL MARKET") << "istanbul"
                               << "Ankara"
                               << "Ankara MARKET";
        QTest::newRow("the other form, twice") << "en_US" << cafeTwo + " and " + cafeOne << cafeOne << "Tea"
                                               << "Tea and Tea";
        QTest::newRow("any case, the rest kept") << "en_US"
                                                 << "Shop and SHOP"
                                                 << "shop"
                                                 << "Store"
                                                 << "Store and Store";
        QTest::newRow("nothing found keeps the form") << "en_US" << cafeTwo << "Tea"
                                                      << "x" << cafeTwo;
        // The needle lowers to two letters here: the match spans the one it came from.
        QTest::newRow("length changes")
            << "en_US" << QStringLiteral("A\u0130B") << QStringLiteral("\u0130") << "-"
            << "A-B";
    }

    void replace()
    {
        QFETCH(QString, locale);
        QFETCH(QString, text);
        QFETCH(QString, find);
        QFETCH(QString, replacement);
        QFETCH(QString, result);
        QLocale::setDefault(QLocale(locale));
        QCOMPARE(ovSearchReplace(text, find, replacement), result);
    }
};

QTEST_MAIN(TestOvTextFold)
#include "tst_ovtextfold.moc"

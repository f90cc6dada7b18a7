#include "foundation/ovtextfold.h"

#include <QLocale>
#include <QTest>

namespace {

// "Café" with "é" as one character, and as "e" followed by the combining acute accent.
const QString cafeOne = QStringLiteral("Caf\u00e9");
const QString cafeTwo = QStringLiteral("Cafe\u0301");

// Where each whole character of a text in form C begins (a letter and the marks after it),
// and its end.
QList<qsizetype> characterStarts(const QString& text)
{
    QList<qsizetype> starts;
    for (qsizetype i = 0; i < text.size();) {
        starts.append(i);
        i += text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        while (i < text.size()) {
            const bool pair = text.at(i).isHighSurrogate() && i + 1 < text.size();
            const char32_t c =
                pair ? QChar::surrogateToUcs4(text.at(i), text.at(i + 1)) : text.at(i).unicode();
            if (QChar::combiningClass(c) == 0)
                break;
            i += pair ? 2 : 1;
        }
    }
    starts.append(text.size());
    return starts;
}

// What a replace means, worked out the long way: from the left, the first part of whole
// characters, and of those the shortest, whose own search form is the needle's.
QString replacedTheLongWay(const QString& typed, const QString& find, const QString& replacement)
{
    const QString text = ovNameForm(typed);
    const QString needle = ovSearchForm(find);
    const QList<qsizetype> starts = characterStarts(text);
    QString result;
    qsizetype done = 0;
    bool any = false;
    for (qsizetype b = 0; b + 1 < starts.size(); ++b) {
        if (starts.at(b) < done)
            continue;
        for (qsizetype e = b + 1; e < starts.size(); ++e) {
            if (ovSearchForm(QStringView(text).sliced(starts.at(b), starts.at(e) - starts.at(b))) != needle)
                continue;
            result += text.sliced(done, starts.at(b) - done) + replacement;
            done = starts.at(e);
            any = true;
            break;
        }
    }
    return any ? result + text.sliced(done) : typed;
}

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
        QCOMPARE(OvSearchNeedle(find).replacedIn(text, replacement), result);
    }

    // The search reads a text once, folding it a character at a time (ASCII in place): every
    // text, ASCII or not, in every locale, gives what the long way gives, and the needle's
    // other answers agree with it.
    void foldedOnce_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("find");

        const QStringList locales = {"en_US", "tr_TR", "az_AZ", "de_DE", "el_GR", "lt_LT"};
        const QList<QPair<QString, QString>> shapes = {
            {"Corner Grocer", "grocer"},
            {"ISPARTA ISTANBUL", "is"},
            {"ISPARTA ISTANBUL", QStringLiteral("\u0131s")},
            {QStringLiteral("\u0130STANBUL istanbul"), "istanbul"},
            {QStringLiteral("\u0130zmir I\u0307zmir"), QStringLiteral("\u0130zmir")},
            {QStringLiteral("A\u0130B\u0130"), QStringLiteral("\u0130")},
            {QStringLiteral("A\u0130B"), "i"},
            {cafeTwo + " and " + cafeOne, cafeOne.toUpper()},
            {cafeOne + " cafe", "cafe"},
            {QStringLiteral("q\u0301q\u0301q"), QStringLiteral("Q\u0301")},
            {QStringLiteral("q\u0301q"), QStringLiteral("\u0301")},
            {QStringLiteral("\u039f\u0394\u039f\u03a3 \u0391\u03a3"), QStringLiteral("\u03c3")},
            {QStringLiteral("\u03bf\u03b4\u03bf\u03c2"), QStringLiteral("\u039f\u0394\u039f\u03a3")},
            {QStringLiteral("STRA\u00dfE strasse"), QStringLiteral("stra\u00dfe")},
            {QStringLiteral("\u212a and K"), "k"},
            {QStringLiteral("\U00010400\U00010401 x \U00010428"), QStringLiteral("\U00010428")},
            {QStringLiteral("Tea \U0001F600 tea"), QStringLiteral("A \U0001F600 T")},
            {QStringLiteral("\u1100\u1161 \uac00"), QStringLiteral("\uac00")},
            {"aaaa", "aa"},
            {"", "x"},
        };
        for (const QString& locale : locales) {
            for (const auto& [text, find] : shapes)
                QTest::addRow("%s %s / %s", qPrintable(locale), qPrintable(text), qPrintable(find))
                    << locale << text << find;
        }
    }

    void foldedOnce()
    {
        QFETCH(QString, locale);
        QFETCH(QString, text);
        QFETCH(QString, find);
        QLocale::setDefault(QLocale(locale));
        const OvSearchNeedle needle(find);
        QCOMPARE(needle.form(), ovSearchForm(find));
        const QString expected = replacedTheLongWay(text, find, QStringLiteral("<>"));
        QCOMPARE(needle.replacedIn(text, QStringLiteral("<>")), expected);
        QCOMPARE(ovSearchReplace(text, find, QStringLiteral("<>")), expected);
        // Found where the whole fold holds the needle; a match between two parts of one
        // character is none to replace.
        const bool held = ovSearchForm(text).contains(needle.form());
        QCOMPARE(needle.isIn(text), held);
        QCOMPARE(ovSearchContains(text, needle.form()), held);
        if (expected != text)
            QVERIFY(held);
        QCOMPARE(needle.isWhole(text), ovSearchForm(text) == needle.form());
        qsizetype length = 0;
        QCOMPARE(needle.indexIn(ovNameForm(text), 0, &length) >= 0, expected != text);
    }

    // The final sigma is a sigma to a search: a capital at the end of a word lowers to the
    // final form, the same letter inside a word to the other.
    void finalSigma()
    {
        QLocale::setDefault(QLocale(QStringLiteral("el_GR")));
        const QString road = QStringLiteral("\u039f\u0394\u039f\u03a3"); // in capitals
        QVERIFY(OvSearchNeedle(u"\u03c3").isIn(road));
        QVERIFY(ovSearchContains(road, ovSearchForm(u"\u03bf\u03b4\u03bf\u03c3")));
        QCOMPARE(ovSearchReplace(road, QStringLiteral("\u03c3"), QStringLiteral("-")),
                 QStringLiteral("\u039f\u0394\u039f-"));
        QVERIFY(ovSearchEquals(QStringLiteral("\u03bf\u03b4\u03bf\u03c2"), ovSearchForm(road)));
    }
};

QTEST_MAIN(TestOvTextFold)
#include "tst_ovtextfold.moc"

/*
 * Checks the line-edit validators. Each one is created with its QLineEdit as parent. When editing
 * finishes, it rewrites the text into its normal form or, for most kinds, leaves text that reads
 * as no value as typed. Money and float fields evaluate arithmetic formulas, while integer, date,
 * time and list fields normalise their own syntax and have their own fallbacks. Today's date is
 * fixed for the whole run, so a date typed without a year completes to 2025. Later tests call
 * onEdit directly to check that selection and the modified flag survive a rewrite, that
 * construction rewrites existing text, and that a validator is deleted with its edit.
 */
#include "foundation/ovdate.h"
#include "foundation/ovdatevalidator.h"
#include "foundation/ovfloatlistvalidator.h"
#include "foundation/ovfloatvalidator.h"
#include "foundation/ovintlistvalidator.h"
#include "foundation/ovintvalidator.h"
#include "foundation/ovmoneyvalidator.h"
#include "foundation/ovtimevalidator.h"

#include <QLineEdit>
#include <QLocale>
#include <QPointer>
#include <QTest>

#include <limits>

// Types the text and finishes editing, the way a user leaving the field does.
static QString edited(QLineEdit& edit, const QString& text)
{
    // setText does not emit editingFinished, so the signal is emitted by hand to trigger the
    // rewrite.
    edit.setText(text);
    emit edit.editingFinished();
    return edit.text();
}

class TstOvValidators : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void money_data();
    void money();
    void date_data();
    void date();
    void integer_data();
    void integer();
    void floatValue_data();
    void floatValue();
    void time_data();
    void time();
    void lists_data();
    void lists();
    void parseLists();
    void selectionAndModifiedKept_data();
    void selectionAndModifiedKept();
    void rewriteAtConstruction();
    void diesWithLineEdit();
};

void TstOvValidators::initTestCase()
{
    // Fixes today's date, so that "1/5" in date_data completes to 2025-01-05.
    setOvToday(QDate(2025, 6, 26));
}

void TstOvValidators::cleanupTestCase()
{
    // Resets the fixed day with an invalid QDate.
    setOvToday(QDate());
}

void TstOvValidators::money_data()
{
    QTest::addColumn<int>("flags");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    // The =, the $ and the thousands comma are dropped before evaluating: 1200/12 = 100, written
    // with two decimals.
    QTest::newRow("formula with = $ and ,") << 1 << QStringLiteral("=$1,200/12") << QStringLiteral("100.00");
    // Groups of three digits are separated by commas.
    QTest::newRow("thousands") << 1 << QStringLiteral("1234567.89") << QStringLiteral("1,234,567.89");
    // A third decimal is no cent: the text stays as typed, for the commit to refuse.
    QTest::newRow("third decimal kept")
        << 1 << QStringLiteral("1234567.891") << QStringLiteral("1234567.891");
    QTest::newRow("arithmetic") << 1 << QStringLiteral("2*(3+4)-0.5") << QStringLiteral("13.50");
    // Half a cent rounds up to 0.01; with flags 0, the negative half goes to -0.01, away from
    // zero.
    QTest::newRow("half a cent rounds up") << 1 << QStringLiteral("=0.005*1") << QStringLiteral("0.01");
    QTest::newRow("negative half rounds away") << 0 << QStringLiteral("=-0.005*1") << QStringLiteral("-0.01");
    // A comma between function arguments is not read as grouping.
    QTest::newRow("comma between arguments") << 1 << QStringLiteral("=max(10,20)") << QStringLiteral("20.00");
    // Text that reads as no amount stays as typed, for the place that commits it to refuse.
    QTest::newRow("no formula") << 1 << QStringLiteral("lunch") << QStringLiteral("lunch");
    // A comma not followed by three digits is no grouping, so the text is kept.
    QTest::newRow("misplaced comma") << 1 << QStringLiteral("12,50") << QStringLiteral("12,50");
    // 0/0 gives NaN, which is no amount.
    QTest::newRow("not a number") << 1 << QStringLiteral("=0/0") << QStringLiteral("=0/0");
    // An empty field reads as zero.
    QTest::newRow("empty") << 1 << QString() << QStringLiteral("0.00");
    // The largest negative amount accepted, with all thirteen integer digits grouped.
    QTest::newRow("at the bound") << 1 << QStringLiteral("-9999999999999.99")
                                  << QStringLiteral("-9,999,999,999,999.99");
    // What the budget cannot hold stays as typed, for the place that commits it to refuse;
    // written as money it could only read 0.00.
    QTest::newRow("one hundredth past the bound")
        << 1 << QStringLiteral("10,000,000,000,000.00") << QStringLiteral("10,000,000,000,000.00");
    // 1e14 is past the bound even though it fits in 64 bits, and is kept like the larger values
    // below.
    QTest::newRow("past the bound, within 64 bits")
        << 1 << QStringLiteral("=1e14") << QStringLiteral("=1e14");
    QTest::newRow("out of range") << 1 << QStringLiteral("1e30") << QStringLiteral("1e30");
    QTest::newRow("out of range, negative") << 1 << QStringLiteral("=-1e20") << QStringLiteral("=-1e20");
    // Division by zero is no amount either.
    QTest::newRow("division by zero") << 1 << QStringLiteral("1/0") << QStringLiteral("1/0");
    // -1200 shows as (1,200.00) under flags 3, and 5-5 = 0 shows as an empty field under flags 8.
    QTest::newRow("parentheses flag") << 3 << QStringLiteral("-1200") << QStringLiteral("(1,200.00)");
    QTest::newRow("zero empty flag") << 8 << QStringLiteral("5-5") << QString();
}

void TstOvValidators::money()
{
    QFETCH(int, flags);
    QFETCH(QString, text);
    QFETCH(QString, expected);

    QLineEdit edit;
    // The edit is the parent and deletes the validator with itself, as diesWithLineEdit checks.
    new OvMoneyValidator(&edit, flags);
    QCOMPARE(edited(edit, text), expected);
}

void TstOvValidators::date_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<bool>("noneWhenInvalid");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    // The expected text is built with the locale's own short format rather than written out, so
    // the row holds in any locale.
    const QString shortFormat = QLocale().dateFormat(QLocale::ShortFormat);
    QTest::newRow("short form, locale format")
        << shortFormat << false << QStringLiteral("1/5") << QDate(2025, 1, 5).toString(shortFormat);
    QTest::newRow("month and day") << QStringLiteral("yyyy-MM-dd") << false << QStringLiteral("1/5")
                                   << QStringLiteral("2025-01-05");
    // Month-day-year order, with the two-digit year 24 read as 2024.
    QTest::newRow("dashes") << QStringLiteral("yyyy-MM-dd") << false << QStringLiteral("12-31-24")
                            << QStringLiteral("2024-12-31");
    // Text that reads as no date stays as typed, for the commit to refuse; only an emptied
    // field is "none" where that is asked for.
    QTest::newRow("no date") << QStringLiteral("yyyy-MM-dd") << false << QStringLiteral("someday")
                             << QStringLiteral("someday");
    QTest::newRow("no date as none") << QStringLiteral("yyyy-MM-dd") << true << QStringLiteral("13/45")
                                     << QStringLiteral("13/45");
    // Only an emptied field becomes "none" when noneWhenInvalid is set.
    QTest::newRow("empty as none") << QStringLiteral("yyyy-MM-dd") << true << QString()
                                   << QStringLiteral("none");
    QTest::newRow("empty as none") << QStringLiteral("yyyy-MM-dd") << true << QString()
                                   << QStringLiteral("none");
}

void TstOvValidators::date()
{
    QFETCH(QString, format);
    QFETCH(bool, noneWhenInvalid);
    QFETCH(QString, text);
    QFETCH(QString, expected);

    QLineEdit edit;
    new OvDateValidator(&edit, format, noneWhenInvalid);
    QCOMPARE(edited(edit, text), expected);
}

void TstOvValidators::integer_data()
{
    QTest::addColumn<int>("min");
    QTest::addColumn<int>("max");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    QTest::newRow("in range") << 1 << 1000 << QStringLiteral("250") << QStringLiteral("250");
    // Leading zeros vanish because the value is written back from the number.
    QTest::newRow("leading zeros") << 1 << 1000 << QStringLiteral("007") << QStringLiteral("7");
    // Below min is raised to min.
    QTest::newRow("zero raised") << 1 << 1000 << QStringLiteral("0") << QStringLiteral("1");
    // Text that is no number falls back to min, where money would keep the text.
    QTest::newRow("no number") << 1 << 1000 << QStringLiteral("ten") << QStringLiteral("1");
    QTest::newRow("above max") << 1 << 1000 << QStringLiteral("5000") << QStringLiteral("1000");
    // A value too wide for int counts as no number and falls back to min, not max.
    QTest::newRow("outside int range") << 1 << 1000 << QStringLiteral("99999999999") << QStringLiteral("1");
    QTest::newRow("decimal is no integer") << 1 << 1000 << QStringLiteral("2.5") << QStringLiteral("1");
    QTest::newRow("negative") << -5 << 5 << QStringLiteral("-3") << QStringLiteral("-3");
    // With min above max, 7 is brought down to max 5.
    QTest::newRow("min above max") << 10 << 5 << QStringLiteral("7") << QStringLiteral("5");
    // The int minimum is kept as typed, with no overflow at the edge.
    QTest::newRow("full int range") << std::numeric_limits<int>::min() << std::numeric_limits<int>::max()
                                    << QStringLiteral("-2147483648") << QStringLiteral("-2147483648");
}

void TstOvValidators::integer()
{
    QFETCH(int, min);
    QFETCH(int, max);
    QFETCH(QString, text);
    QFETCH(QString, expected);

    QLineEdit edit;
    new OvIntValidator(&edit, min, max);
    QCOMPARE(edited(edit, text), expected);
}

void TstOvValidators::floatValue_data()
{
    QTest::addColumn<double>("min");
    QTest::addColumn<double>("max");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    // Four significant digits in g form: 1/3 gives 0.3333, wrapped in the given prefix and suffix.
    QTest::newRow("formula") << 0.0 << 0.0 << QStringLiteral("1/3") << QStringLiteral("<0.3333>");
    // 123456 needs more than four digits, so it is written with an exponent.
    QTest::newRow("large in g form") << 0.0 << 0.0 << QStringLiteral("123456")
                                     << QStringLiteral("<1.235e+05>");
    // A zero bound means none: min 2 applies, max 0 does not.
    QTest::newRow("below min") << 2.0 << 0.0 << QStringLiteral("1") << QStringLiteral("<2>");
    QTest::newRow("above max") << 0.0 << 10.0 << QStringLiteral("50") << QStringLiteral("<10>");
    QTest::newRow("zero is no bound") << 0.0 << 0.0 << QStringLiteral("-7") << QStringLiteral("<-7>");
    // Unlike money, the comma is not removed, so the formula fails and reads as nan.
    QTest::newRow("not cleaned") << 0.0 << 0.0 << QStringLiteral("1,000") << QStringLiteral("<nan>");
    // A failed read is written as nan, not clamped to the bounds.
    QTest::newRow("no formula stays nan") << 2.0 << 10.0 << QStringLiteral("x") << QStringLiteral("<nan>");
}

void TstOvValidators::floatValue()
{
    QFETCH(double, min);
    QFETCH(double, max);
    QFETCH(QString, text);
    QFETCH(QString, expected);

    QLineEdit edit;
    new OvFloatValidator(&edit, 4, min, max, QStringLiteral("<"), QStringLiteral(">"));
    QCOMPARE(edited(edit, text), expected);
}

void TstOvValidators::time_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    // Hours and minutes are padded to two digits.
    QTest::newRow("short") << QStringLiteral("9:5") << QStringLiteral("09:05");
    QTest::newRow("full") << QStringLiteral("23:59") << QStringLiteral("23:59");
    // A time that is not valid, or empty text, becomes the given "--".
    QTest::newRow("hour out of range") << QStringLiteral("24:00") << QStringLiteral("--");
    QTest::newRow("no time") << QStringLiteral("noon") << QStringLiteral("--");
    QTest::newRow("empty") << QString() << QStringLiteral("--");
}

void TstOvValidators::time()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);

    QLineEdit edit;
    new OvTimeValidator(&edit, QStringLiteral("HH:mm"), QStringLiteral("--"));
    QCOMPARE(edited(edit, text), expected);
}

void TstOvValidators::lists_data()
{
    QTest::addColumn<bool>("floats");
    QTest::addColumn<bool>("allowDuplicates");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    // Parts that are no integer are dropped, and without duplicates only the first 3 stays; int
    // lists are joined with ", ".
    QTest::newRow("ints, no duplicates")
        << false << false << QStringLiteral("3,x,1,3") << QStringLiteral("3, 1");
    QTest::newRow("ints, duplicates")
        << false << true << QStringLiteral("3,x,1,3") << QStringLiteral("3, 1, 3");
    // Empty parts are skipped.
    QTest::newRow("ints, empty parts") << false << false << QStringLiteral(",,-4,,") << QStringLiteral("-4");
    // A value beyond int is kept, since the lists hold qlonglong.
    QTest::newRow("ints, wide") << false << false << QStringLiteral("99999999999")
                                << QStringLiteral("99999999999");
    // 1.5 is no integer and is dropped.
    QTest::newRow("ints, decimals dropped")
        << false << false << QStringLiteral("1.5,2") << QStringLiteral("2");
    // With nothing left, the placeholder text is shown.
    QTest::newRow("ints, none") << false << false << QStringLiteral("a,b") << QStringLiteral("(empty)");
    // Float lists are joined with a bare comma.
    QTest::newRow("floats, no duplicates")
        << true << false << QStringLiteral("3,x,1,3") << QStringLiteral("3,1");
    QTest::newRow("floats, duplicates")
        << true << true << QStringLiteral("3,x,1,3") << QStringLiteral("3,1,3");
    // Six significant digits in g form: 0.1234567 becomes 0.123457, and 1e7 becomes 1e+07.
    QTest::newRow("floats, six digits")
        << true << false << QStringLiteral("0.1234567,2.5,1e7") << QStringLiteral("0.123457,2.5,1e+07");
    QTest::newRow("floats, none") << true << false << QString() << QStringLiteral("(empty)");
}

void TstOvValidators::lists()
{
    QFETCH(bool, floats);
    QFETCH(bool, allowDuplicates);
    QFETCH(QString, text);
    QFETCH(QString, expected);

    QLineEdit edit;
    if (floats)
        new OvFloatListValidator(&edit, allowDuplicates, QStringLiteral("(empty)"));
    else
        new OvIntListValidator(&edit, allowDuplicates, QStringLiteral("(empty)"));
    QCOMPARE(edited(edit, text), expected);
}

void TstOvValidators::parseLists()
{
    // Duplicates are dropped, keeping the first of each in order: 5, 2, 7.
    QCOMPARE(parseIntList(QStringLiteral("5,2,5,x,2,7"), false), (QList<qlonglong>{5, 2, 7}));
    QCOMPARE(parseIntList(QStringLiteral("5,2,5"), true), (QList<qlonglong>{5, 2, 5}));
    QCOMPARE(parseIntList(QString(), false), QList<qlonglong>());
    // The result holds 0.5 once, with no entry for ".5" or "x".
    QCOMPARE(parseFloatList(QStringLiteral("0.5,.5,x,2"), false), (QList<double>{0.5, 2}));
}

void TstOvValidators::selectionAndModifiedKept_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("selectFrom"); // -1: no selection; with selectLength 0: select all
    QTest::addColumn<int>("selectLength");
    QTest::addColumn<bool>("modified");
    QTest::addColumn<QString>("selectedAfter");

    // An empty field counts as all selected, so its rewritten 0.00 ends up selected.
    QTest::newRow("empty counts as selected") << QString() << -1 << 0 << false << QStringLiteral("0.00");
    // A whole selection stays whole over the rewritten text.
    QTest::newRow("all selected, modified")
        << QStringLiteral("4*5") << 0 << 0 << true << QStringLiteral("20.00");
    // A partial selection does not survive the rewrite.
    QTest::newRow("part selected") << QStringLiteral("4*5") << 0 << 1 << true << QString();
    QTest::newRow("nothing selected") << QStringLiteral("4*5") << -1 << 0 << false << QString();
}

void TstOvValidators::selectionAndModifiedKept()
{
    QFETCH(QString, text);
    QFETCH(int, selectFrom);
    QFETCH(int, selectLength);
    QFETCH(bool, modified);
    QFETCH(QString, selectedAfter);

    QLineEdit edit;
    auto* validator = new OvMoneyValidator(&edit, 1);
    edit.setText(text);
    // A start of 0 with length 0 selects everything.
    if (selectFrom >= 0 && selectLength == 0)
        edit.selectAll();
    else if (selectFrom >= 0)
        edit.setSelection(selectFrom, selectLength);
    else
        edit.deselect();
    edit.setModified(modified);

    // Runs the rewrite directly, without the signal, so the selection set above is still in place.
    validator->onEdit();
    QCOMPARE(edit.selectedText(), selectedAfter);
    // The rewrite leaves the modified flag as it was.
    QCOMPARE(edit.isModified(), modified);
}

void TstOvValidators::rewriteAtConstruction()
{
    QLineEdit untouched(QStringLiteral("=$1,200/12"));
    new OvMoneyValidator(&untouched, 1);
    // Existing text is rewritten at construction, and the field stays unmodified.
    QCOMPARE(untouched.text(), QStringLiteral("100.00"));
    QVERIFY(!untouched.isModified());

    QLineEdit touched(QStringLiteral("5000"));
    touched.setModified(true);
    new OvIntValidator(&touched, 1, 1000);
    // Clamped to max at construction, while the modified flag set before stays set.
    QCOMPARE(touched.text(), QStringLiteral("1000"));
    QVERIFY(touched.isModified());

    QLineEdit empty;
    new OvDateValidator(&empty, QStringLiteral("yyyy-MM-dd"), true);
    // An empty date field with noneWhenInvalid shows "none" at once, selected because an empty
    // field counts as selected.
    QCOMPARE(empty.text(), QStringLiteral("none"));
    QCOMPARE(empty.selectedText(), QStringLiteral("none"));
}

void TstOvValidators::diesWithLineEdit()
{
    auto* edit = new QLineEdit;
    QPointer<OvMoneyValidator> validator = new OvMoneyValidator(edit, 1);
    // The edit is the validator's QObject parent.
    QCOMPARE(validator->parent(), edit);
    delete edit;
    // QPointer turns null once deleting the edit takes the validator with it.
    QVERIFY(validator.isNull());
}

QTEST_MAIN(TstOvValidators)
#include "tst_ovvalidators.moc"

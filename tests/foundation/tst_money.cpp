/*
 * Tests the money value and its readers. OvMoney holds a signed 64-bit count of hundredths, which
 * formatMoney writes under flag bits and toMoney makes from a double in currency units. Typed text
 * takes two paths. The strict reader variantToStorableMoney returns an optional amount and fills a
 * refusal text. The lenient chain runs cleanFormulaText, evaluateFormula and toStorableMoney, and
 * storableMoney checks row by row that the two agree. Refusal texts are compared with the
 * program's own message functions, and ownDigits sets a default locale around each read and
 * restores C before any check.
 */
#include "foundation/ovformula.h"
#include "foundation/ovmoney.h"

#include <QLocale>
#include <QMetaType>
#include <QTest>

#include <cmath>
#include <limits>

class TestMoney : public QObject
{
    Q_OBJECT

private slots:
    void formatMoney_data();
    void formatMoney();
    void toMoney_data();
    void toMoney();
    void cleanFormulaText_data();
    void cleanFormulaText();
    void evaluateFormula_data();
    void evaluateFormula();
    void storableMoneyOfValues_data();
    void storableMoneyOfValues();
    void storableMoney_data();
    void storableMoney();
    void formulaResultRounding_data();
    void formulaResultRounding();
    void arithmeticAndMetaType();
    void negatedHundredths_data();
    void negatedHundredths();
    void ownDigits_data();
    void ownDigits();
};

void TestMoney::formatMoney_data()
{
    // Going by the rows' names and results, 0x01 groups thousands with commas, 0x02 brackets a
    // negative and pads other amounts with a blank on each side, 0x04 drops the sign, 0x08 writes
    // zero as empty text and 0x10 cuts the decimals. The bits combine by OR, so 0x03 gives the
    // report form "(1,234.56)".
    QTest::addColumn<qlonglong>("raw");
    QTest::addColumn<int>("flags");
    QTest::addColumn<QString>("text");

    // The extreme counts check the formatter across the whole 64-bit range, including the most
    // negative value, which has no positive counterpart.
    const qlonglong minRaw = std::numeric_limits<qlonglong>::min();
    const qlonglong maxRaw = std::numeric_limits<qlonglong>::max();

    QTest::newRow("zero plain") << 0LL << 0 << "0.00";
    QTest::newRow("zero empty") << 0LL << 0x08 << "";
    QTest::newRow("zero empty with separators") << 0LL << 0x09 << "";
    QTest::newRow("zero parentheses") << 0LL << 0x02 << " 0.00 ";
    // 0x08 empties only zero; a nonzero amount is written as usual.
    QTest::newRow("nonzero with 0x08 still shown") << -5LL << 0x08 << "-0.05";
    QTest::newRow("5") << 5LL << 0 << "0.05";
    QTest::newRow("-5") << -5LL << 0 << "-0.05";
    QTest::newRow("-5 parentheses") << -5LL << 0x02 << "(0.05)";
    QTest::newRow("5 parentheses") << 5LL << 0x02 << " 0.05 ";
    QTest::newRow("-5 unsigned") << -5LL << 0x04 << "0.05";
    QTest::newRow("one unit") << 100LL << 0 << "1.00";
    QTest::newRow("12345 no separator") << 12345LL << 0x01 << "123.45";
    QTest::newRow("123456 separators") << 123456LL << 0x01 << "1,234.56";
    QTest::newRow("-123456 report") << -123456LL << 0x03 << "(1,234.56)";
    QTest::newRow("-123456 editor") << -123456LL << 0x05 << "1,234.56";
    // With 0x04 set the brackets of 0x02 are not applied, and without 0x01 there are no commas,
    // giving "1234.56".
    QTest::newRow("unsigned beats parentheses") << -123456LL << 0x06 << "1234.56";
    QTest::newRow("100000 separators") << 100000LL << 0x01 << "1,000.00";
    QTest::newRow("-100000 separators") << -100000LL << 0x01 << "-1,000.00";
    QTest::newRow("123456789 separators") << 123456789LL << 0x01 << "1,234,567.89";
    QTest::newRow("12345678 separators") << 12345678LL << 0x01 << "123,456.78";
    // Cutting the decimals truncates toward zero and keeps the sign: −5 hundredths is written
    // "-0", and 199 is written "1", not rounded up.
    QTest::newRow("no decimals cuts 99") << 99LL << 0x10 << "0";
    QTest::newRow("no decimals cuts -5") << -5LL << 0x10 << "-0";
    QTest::newRow("no decimals 199") << 199LL << 0x10 << "1";
    QTest::newRow("no decimals report") << -123456LL << 0x13 << "(1,234)";
    QTest::newRow("no decimals parentheses positive") << 123456LL << 0x12 << " 1234 ";
    QTest::newRow("no decimals unsigned") << -123456789LL << 0x15 << "1,234,567";
    // The most negative count, −2^63, is written as its exact decimal, 92233720368547758.08 with a
    // minus.
    QTest::newRow("most negative") << minRaw << 0 << "-92233720368547758.08";
    QTest::newRow("most negative grouped") << minRaw << 0x03 << "(92,233,720,368,547,758.08)";
    QTest::newRow("most positive") << maxRaw << 0x01 << "92,233,720,368,547,758.07";
}

void TestMoney::formatMoney()
{
    QFETCH(qlonglong, raw);
    QFETCH(int, flags);
    QFETCH(QString, text);
    QCOMPARE(OvMoney(raw).formatMoney(flags), text);
}

void TestMoney::toMoney_data()
{
    QTest::addColumn<double>("x");
    QTest::addColumn<qlonglong>("raw");

    const double inf = std::numeric_limits<double>::infinity();
    // Rounding to the cent goes half away from zero: 12.345 gives 1235 hundredths and −0.005 gives
    // −1.
    QTest::newRow("12.345 rounds up") << 12.345 << 1235LL;
    QTest::newRow("0.004") << 0.004 << 0LL;
    QTest::newRow("0.005") << 0.005 << 1LL;
    QTest::newRow("-0.005") << -0.005 << -1LL;
    // The double nearest 1.005 lies just below it, so this rounds down to 100.
    QTest::newRow("1.005 lies below the half") << 1.005 << 100LL;
    QTest::newRow("-12.345") << -12.345 << -1235LL;
    QTest::newRow("zero") << 0.0 << 0LL;
    // Negative zero gives a plain 0 count, as do small negatives that round to nothing.
    QTest::newRow("negative zero") << -0.0 << 0LL;
    QTest::newRow("-0.004") << -0.004 << 0LL;
    QTest::newRow("1234.5") << 1234.5 << 123450LL;
    // NaN, the infinities and values out of range all give a 0 count rather than an error.
    QTest::newRow("NaN") << std::numeric_limits<double>::quiet_NaN() << 0LL;
    QTest::newRow("+infinity") << inf << 0LL;
    QTest::newRow("-infinity") << -inf << 0LL;
    QTest::newRow("1e17 out of range") << 1e17 << 0LL;
    QTest::newRow("-1e17 out of range") << -1e17 << 0LL;
    QTest::newRow("2^63/100 out of range") << 92233720368547758.08 << 0LL;
    // 1e16 units is 1e18 hundredths, inside the 64-bit range that ends near 9.22e18, while 1e17
    // units would be 1e19 and is out.
    QTest::newRow("1e16 in range") << 1e16 << 1000000000000000000LL;
}

void TestMoney::toMoney()
{
    QFETCH(double, x);
    QFETCH(qlonglong, raw);
    QCOMPARE(::toMoney(x).raw(), raw);
}

void TestMoney::cleanFormulaText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("clean");

    // One leading equals sign, dollar signs and commas that group thousands are removed, leaving
    // text still to be evaluated.
    QTest::newRow("dollars and separators") << "=$1,234.50"
                                            << "1234.50";
    QTest::newRow("one equals only") << "==5"
                                     << "=5";
    // Only a leading equals sign is removed; one further in stays, as does the second of "==5".
    QTest::newRow("equals inside kept") << "5=5"
                                        << "5=5";
    QTest::newRow("comma between arguments kept") << "min(1,2)"
                                                  << "min(1,2)";
    // Outside a function "$1,200" loses its comma, while inside max the comma is kept as an
    // argument separator.
    QTest::newRow("thousands in a formula") << "=$1,200/12+max(1,000)"
                                            << "1200/12+max(1,000)";
    // Plain brackets are no function call, so their comma is still taken as grouping.
    QTest::newRow("thousands in brackets") << "(1,234)*2"
                                           << "(1234)*2";
    // "12,50" has no group of three after the comma and is left as typed.
    QTest::newRow("misplaced comma kept") << "12,50"
                                          << "12,50";
    // Blanks are not trimmed first, so a blank before the equals sign keeps it from counting as
    // leading.
    QTest::newRow("blanks kept") << " = 5"
                                 << " = 5";
    QTest::newRow("empty") << ""
                           << "";
}

void TestMoney::cleanFormulaText()
{
    QFETCH(QString, text);
    QFETCH(QString, clean);
    QCOMPARE(::cleanFormulaText(text), clean);
}

void TestMoney::evaluateFormula_data()
{
    QTest::addColumn<QString>("formula");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<double>("value");

    const double inf = std::numeric_limits<double>::infinity();
    // The value column is checked only for valid rows; an invalid formula must evaluate to NaN.
    QTest::newRow("empty") << "" << false << 0.0;
    QTest::newRow("blank") << "   " << false << 0.0;
    QTest::newRow("number") << "12.5" << true << 12.5;
    QTest::newRow("exponent") << "1.5e3" << true << 1500.0;
    QTest::newRow("grouping") << "2*(3+4)" << true << 14.0;
    QTest::newRow("precedence") << "2+3*4-6/2" << true << 11.0;
    QTest::newRow("unary minus") << "-3+1" << true << -2.0;
    QTest::newRow("power") << "2^10" << true << 1024.0;
    QTest::newRow("remainder") << "7%3" << true << 1.0;
    QTest::newRow("remainder of doubles") << "7.5%2" << true << 1.5;
    QTest::newRow("remainder binds like *") << "1+7%3*2" << true << 3.0;
    // Validity concerns the formula's form, not its value: dividing by zero is valid and yields
    // infinity.
    QTest::newRow("division by zero") << "1/0" << true << inf;
    QTest::newRow("comparison true") << "3>2" << true << 1.0;
    QTest::newRow("comparison false") << "3<=2" << true << 0.0;
    QTest::newRow("equality") << "2==2" << true << 1.0;
    QTest::newRow("conditional") << "1>2?10:20" << true << 20.0;
    QTest::newRow("abs") << "abs(-3)" << true << 3.0;
    QTest::newRow("upper-case name") << "ABS(-3)" << true << 3.0;
    QTest::newRow("mixed-case name") << "Round(2.5)" << true << 3.0;
    // round goes half away from zero, so −2.5 gives −3, just as 2.5 gives 3.
    QTest::newRow("round half away from zero") << "round(-2.5)" << true << -3.0;
    QTest::newRow("floor") << "floor(-2.5)" << true << -3.0;
    QTest::newRow("ceil") << "ceil(2.1)" << true << 3.0;
    QTest::newRow("trunc") << "trunc(-2.7)" << true << -2.0;
    QTest::newRow("frac") << "frac(-2.75)" << true << -0.75;
    QTest::newRow("sqrt") << "sqrt(16)" << true << 4.0;
    QTest::newRow("exp") << "exp(0)" << true << 1.0;
    QTest::newRow("log is natural") << "log(exp(2))" << true << 2.0;
    QTest::newRow("log10") << "log10(1000)" << true << 3.0;
    QTest::newRow("log2") << "log2(8)" << true << 3.0;
    QTest::newRow("sgn") << "sgn(-7)" << true << -1.0;
    QTest::newRow("sgn zero") << "sgn(0)" << true << 0.0;
    // clamp takes the low bound, the value and the high bound in that order.
    QTest::newRow("clamp low") << "clamp(0,-5,10)" << true << 0.0;
    QTest::newRow("clamp inside") << "clamp(0,5,10)" << true << 5.0;
    QTest::newRow("clamp high") << "clamp(0,15,10)" << true << 10.0;
    QTest::newRow("min one argument") << "min(12)" << true << 12.0;
    QTest::newRow("min") << "min(4,2,8)" << true << 2.0;
    QTest::newRow("max") << "max(4,2,8)" << true << 8.0;
    QTest::newRow("sum") << "sum(1,2,3)" << true << 6.0;
    QTest::newRow("avg") << "avg(1,2,6)" << true << 3.0;
    // A comma outside any call gives two results, which is refused.
    QTest::newRow("two results") << "1,2" << false << 0.0;
    QTest::newRow("pi unknown") << "pi" << false << 0.0;
    // Constant-like names such as pi, _pi and _e are refused like any other unknown name.
    QTest::newRow("_pi cleared") << "_pi" << false << 0.0;
    QTest::newRow("_e cleared") << "_e*2" << false << 0.0;
    QTest::newRow("variable unknown") << "abc" << false << 0.0;
    // An assignment is refused too, so a formula cannot define a name.
    QTest::newRow("assignment refused") << "a=5" << false << 0.0;
    QTest::newRow("sin") << "sin(0)" << true << 0.0;
    QTest::newRow("cos") << "cos(0)" << true << 1.0;
    QTest::newRow("tan") << "tan(0.5)" << true << std::tan(0.5);
    QTest::newRow("asin") << "asin(1)" << true << std::asin(1.0);
    QTest::newRow("acos") << "acos(0.5)" << true << std::acos(0.5);
    QTest::newRow("atan") << "atan(1)" << true << std::atan(1.0);
    QTest::newRow("sinh") << "sinh(1)" << true << std::sinh(1.0);
    QTest::newRow("cosh") << "cosh(1)" << true << std::cosh(1.0);
    QTest::newRow("tanh") << "tanh(0.5)" << true << std::tanh(0.5);
    QTest::newRow("asinh") << "asinh(1)" << true << std::asinh(1.0);
    QTest::newRow("acosh") << "acosh(2)" << true << std::acosh(2.0);
    QTest::newRow("atanh") << "atanh(0.5)" << true << std::atanh(0.5);
    QTest::newRow("expm1") << "expm1(1e-3)" << true << std::expm1(1e-3);
    QTest::newRow("log1p") << "log1p(1e-3)" << true << std::log1p(1e-3);
    QTest::newRow("erf") << "erf(0.5)" << true << std::erf(0.5);
    QTest::newRow("erfc") << "erfc(0.5)" << true << std::erfc(0.5);
    QTest::newRow("pow") << "pow(2,10)" << true << 1024.0;
    QTest::newRow("hypot") << "hypot(3,4)" << true << 5.0;
    QTest::newRow("atan2 takes y first") << "atan2(1,-1)" << true << std::atan2(1.0, -1.0);
    QTest::newRow("upper-case trigonometry") << "SIN(0)+Cos(0)" << true << 1.0;
    // A function outside its domain is still a valid formula; its value is NaN, which
    // evaluateFormula also returns for refused text.
    QTest::newRow("function outside the domain")
        << "acos(2)" << true << std::numeric_limits<double>::quiet_NaN();
    QTest::newRow("pow with one argument") << "pow(2)" << false << 0.0;
    // Only the names listed above are known: ln, rint and sign are refused, while log, round and
    // sgn are read.
    QTest::newRow("ln is no name of ours") << "ln(1)" << false << 0.0;
    QTest::newRow("rint is no name of ours") << "rint(2.5)" << false << 0.0;
    QTest::newRow("sign is no name of ours") << "sign(-2)" << false << 0.0;
    QTest::newRow("unknown function") << "foo(0)" << false << 0.0;
    QTest::newRow("syntax error") << "2*(3+" << false << 0.0;
    QTest::newRow("dangling operator") << "5+" << false << 0.0;
    QTest::newRow("empty call") << "min()" << false << 0.0;
    QTest::newRow("wrong argument count") << "abs(1,2)" << false << 0.0;
    // The evaluator does not strip a dollar sign itself; cleanFormulaText has to run first.
    QTest::newRow("dollar not cleaned") << "$5" << false << 0.0;
    QTest::newRow("non-ASCII text") << QString::fromUtf8("5\xc3\xa9") << false << 0.0;
}

void TestMoney::evaluateFormula()
{
    QFETCH(QString, formula);
    QFETCH(bool, valid);
    QFETCH(double, value);

    // isValidFormula is asked separately because a NaN result alone cannot tell acos(2) from a
    // refused text.
    QCOMPARE(isValidFormula(formula), valid);
    const double result = ::evaluateFormula(formula);
    // An invalid row must give NaN; an infinite or NaN expectation is compared by kind, and a
    // finite one within 1e-12.
    if (!valid)
        QVERIFY2(std::isnan(result), qPrintable(QString::number(result)));
    else if (std::isinf(value))
        QCOMPARE(result, value);
    else if (std::isnan(value))
        QVERIFY2(std::isnan(result), qPrintable(QString::number(result)));
    else
        QVERIFY2(std::fabs(result - value) < 1e-12, qPrintable(QString::number(result)));
}

// The reader takes a variant of any type through its text: numbers in currency units as
// well as typed text, and no value at all as empty text.
void TestMoney::storableMoneyOfValues_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<qlonglong>("raw");

    QTest::newRow("cleaned text") << QVariant(QStringLiteral("=$1,234.50")) << true << 123450LL;
    QTest::newRow("formula") << QVariant(QStringLiteral("=10/4")) << true << 250LL;
    // Typed text with a third decimal is refused, while a formula whose result has one is rounded:
    // −0.01/2 is −0.005, which gives −1 hundredth.
    QTest::newRow("a third decimal") << QVariant(QStringLiteral("12.345")) << false << 0LL;
    QTest::newRow("a third decimal, negative") << QVariant(QStringLiteral("-0.005")) << false << 0LL;
    QTest::newRow("a formula's result rounds") << QVariant(QStringLiteral("=-0.01/2")) << true << -1LL;
    QTest::newRow("commas separate arguments") << QVariant(QStringLiteral("max(1,2)")) << true << 200LL;
    // Numbers are read in currency units: 19.99 is 1999 hundredths and the int 42 is 4200.
    QTest::newRow("double variant") << QVariant(19.99) << true << 1999LL;
    QTest::newRow("int variant") << QVariant(42) << true << 4200LL;
    QTest::newRow("NaN variant") << QVariant(std::numeric_limits<double>::quiet_NaN()) << false << 0LL;
    QTest::newRow("invalid") << QVariant(QStringLiteral("abc")) << false << 0LL;
    // Empty text and a null variant both read as an accepted 0.
    QTest::newRow("empty") << QVariant(QString()) << true << 0LL;
    QTest::newRow("null variant") << QVariant() << true << 0LL;
    // An infinite result and one at 1e17 are refused, whereas toMoney turns such values into a 0
    // count.
    QTest::newRow("division by zero") << QVariant(QStringLiteral("1/0")) << false << 0LL;
    QTest::newRow("out of range") << QVariant(QStringLiteral("1e17")) << false << 0LL;
}

void TestMoney::storableMoneyOfValues()
{
    QFETCH(QVariant, value);
    QFETCH(bool, accepted);
    QFETCH(qlonglong, raw);

    // Called without a refusal pointer, so only the value is checked here.
    const std::optional<OvMoney> amount = variantToStorableMoney(value);
    QCOMPARE(amount.has_value(), accepted);
    if (amount)
        QCOMPARE(amount->raw(), raw);
}

// Text as every place that stores an amount reads it: empty text is 0, a number or a
// formula its value; what reads as no amount, or as one no record may hold, gives nothing
// and the reason. A value in currency units is read the same way, and there a NaN is no
// amount either.
namespace {
// The order matters: storableMoney leaves every kind from GroupedArgument on out of its lenient
// check, so moving an entry across that point changes which rows are compared.
enum Refusal {
    None,
    NotAnAmount,
    Comma,
    UnknownFunction,
    Bound,
    GroupedArgument,
    Brackets,
    Dollar,
    Decimals
};
}

void TestMoney::storableMoney_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("refusal");
    QTest::addColumn<qlonglong>("raw");

    // "=$1,000/8" is cleaned to 1000/8, which is 125 units or 12500 hundredths.
    QTest::newRow("formula") << "=$1,000/8" << int(None) << 12500LL;
    // The bound is 9,999,999,999,999.99 either way, a count of 999999999999999; one hundredth more
    // is refused as Bound.
    QTest::newRow("at the bound") << "9,999,999,999,999.99" << int(None) << 999999999999999LL;
    QTest::newRow("at the bound, negative") << "-9999999999999.99" << int(None) << -999999999999999LL;
    QTest::newRow("one hundredth past") << "10,000,000,000,000.00" << int(Bound) << 0LL;
    // 1e14 units is 1e16 hundredths, which fits 64 bits yet passes the bound, so it is refused on
    // the bound and not as an overflow.
    QTest::newRow("within 64 bits") << "1e14" << int(Bound) << 0LL;
    QTest::newRow("beyond 64 bits") << "1e20" << int(Bound) << 0LL;
    QTest::newRow("beyond 64 bits, negative") << "-1e20" << int(Bound) << 0LL;
    QTest::newRow("largest double") << "1e300" << int(Bound) << 0LL;

    QTest::newRow("empty") << "" << int(None) << 0LL;
    QTest::newRow("blanks") << "  " << int(None) << 0LL;
    // An infinite or NaN result is no amount, not an amount past the bound.
    QTest::newRow("infinity") << "1/0" << int(NotAnAmount) << 0LL;
    QTest::newRow("negative infinity") << "-1/0" << int(NotAnAmount) << 0LL;
    QTest::newRow("log of zero") << "=log(0)" << int(NotAnAmount) << 0LL;
    QTest::newRow("not a number") << "=0/0" << int(NotAnAmount) << 0LL;
    QTest::newRow("root of a negative") << "=sqrt(-1)" << int(NotAnAmount) << 0LL;
    QTest::newRow("log of a negative") << "=log(-1)" << int(NotAnAmount) << 0LL;
    QTest::newRow("letter in a number") << "12.5o" << int(NotAnAmount) << 0LL;
    QTest::newRow("lone sign") << "-" << int(NotAnAmount) << 0LL;
    QTest::newRow("two signs") << "--5" << int(NotAnAmount) << 0LL;
    QTest::newRow("equals alone") << "=" << int(NotAnAmount) << 0LL;
    QTest::newRow("dollar alone") << "$" << int(NotAnAmount) << 0LL;
    QTest::newRow("letters") << "abc" << int(NotAnAmount) << 0LL;
    QTest::newRow("no formula") << "lunch" << int(NotAnAmount) << 0LL;
    // Only an unknown name gives its own refusal; a known function with the wrong number of
    // arguments is simply no amount.
    QTest::newRow("unknown function") << "=foo(1,2)" << int(UnknownFunction) << 0LL;
    QTest::newRow("known function, wrong arguments") << "=abs(1,2)" << int(NotAnAmount) << 0LL;

    QTest::newRow("thousands") << "1,234.56" << int(None) << 123456LL;
    QTest::newRow("thousands, negative") << "-1,234" << int(None) << -123400LL;
    QTest::newRow("millions") << "$1,234,567" << int(None) << 123456700LL;
    QTest::newRow("thousands in brackets") << "=(1,234)*2" << int(None) << 246800LL;
    QTest::newRow("max") << "=max(10,20)" << int(None) << 2000LL;
    QTest::newRow("min") << "=min(10,20)" << int(None) << 1000LL;
    QTest::newRow("avg") << "=AVG(10, 20)" << int(None) << 1500LL;
    QTest::newRow("arguments or thousands") << "=max(1,234)" << int(GroupedArgument) << 0LL;
    // Inside a nested bracket a comma groups again, so (2,000) is 2000 and max(1,2000) gives
    // 200000 hundredths.
    QTest::newRow("thousands in a nested bracket") << "=max(1,(2,000))" << int(None) << 200000LL;
    // A comma is read as grouping only after a first group of one to three digits and before
    // groups of exactly three; anything else, such as a decimal comma or a comma at either end, is
    // refused as Comma.
    QTest::newRow("decimal comma") << "12,50" << int(Comma) << 0LL;
    QTest::newRow("decimal comma after groups") << "12.345,67" << int(Comma) << 0LL;
    QTest::newRow("groups of one") << "1,2,3" << int(Comma) << 0LL;
    QTest::newRow("first group of four") << "1234,567" << int(Comma) << 0LL;
    QTest::newRow("last group of one") << "1,234,5" << int(Comma) << 0LL;
    QTest::newRow("comma first") << ",5" << int(Comma) << 0LL;
    QTest::newRow("comma last") << "5," << int(Comma) << 0LL;
    // Outside a function "1,2" is neither a grouping nor an argument list.
    QTest::newRow("two numbers") << "=1,2" << int(Comma) << 0LL;
    QTest::newRow("comma in a decimal") << "=2*1.234,5" << int(Comma) << 0LL;

    // Inside a function a comma before three digits may group thousands or separate
    // arguments; outside one it can only group them.
    QTest::newRow("min of a grouped number") << "=min(1,000.00,50)" << int(GroupedArgument) << 0LL;
    QTest::newRow("sum of grouped numbers") << "=sum(1,234.56,99.10)" << int(GroupedArgument) << 0LL;
    QTest::newRow("avg of grouped numbers") << "=avg(1,500,2,500)" << int(GroupedArgument) << 0LL;
    QTest::newRow("max of a thousand") << "=max(1,000)" << int(GroupedArgument) << 0LL;
    QTest::newRow("grouped after a blank") << "=max(10, 1,000)" << int(GroupedArgument) << 0LL;
    // After the commas come 20 and 0.5, not three digits, so they can only separate arguments.
    QTest::newRow("arguments of other widths") << "=max(1000,20,0.5)" << int(None) << 100000LL;
    QTest::newRow("a decimal before three digits") << "=max(0.5,100)" << int(None) << 10000LL;
    // Outside a function the commas group: 1,234.56 + 99.10 is 1333.66, or 133366 hundredths.
    QTest::newRow("grouped outside a function") << "=1,234.56+99.10" << int(None) << 133366LL;
    // 1,000 + max(1,2) is 1002 units; the grouping outside max does not make max's own comma
    // ambiguous.
    QTest::newRow("grouped beside a function") << "=1,000+max(1,2)" << int(None) << 100200LL;

    // Brackets around an amount alone are an accountant's sign, which is not read.
    QTest::newRow("bracketed amount") << "(5.00)" << int(Brackets) << 0LL;
    // Bracketed amounts are refused with or without a sign, dollars or blanks, but after an equals
    // sign brackets are ordinary grouping, and −(5.00) gives −500.
    QTest::newRow("signed bracketed amount") << "-(5.00)" << int(Brackets) << 0LL;
    QTest::newRow("bracketed dollars") << "($1,200.00)" << int(Brackets) << 0LL;
    QTest::newRow("bracketed with blanks") << " ( 5 ) " << int(Brackets) << 0LL;
    QTest::newRow("brackets in a formula") << "=-(5.00)" << int(None) << -500LL;
    QTest::newRow("brackets around a sum") << "=(2+3)*2" << int(None) << 1000LL;

    // A dollar sign stands only at the start of a number.
    QTest::newRow("dollar inside a number") << "5$5" << int(Dollar) << 0LL;
    QTest::newRow("dollar after a number") << "5$" << int(Dollar) << 0LL;
    QTest::newRow("two dollars") << "$$5" << int(Dollar) << 0LL;
    // A dollar sign is allowed only once and only before a number, never before a function name.
    QTest::newRow("dollar before a function") << "=$max(1,2)" << int(Dollar) << 0LL;
    QTest::newRow("dollar") << "$5" << int(None) << 500LL;
    QTest::newRow("minus dollar") << "-$5.00" << int(None) << -500LL;
    // The minus may stand on either side of the dollar.
    QTest::newRow("dollar minus") << "$-5.00" << int(None) << -500LL;
    QTest::newRow("dollars in a formula") << "=$1,200/12" << int(None) << 10000LL;
    QTest::newRow("dollar after an operator") << "=$10-$2.50" << int(None) << 750LL;

    // A third decimal is no cent: refused, never rounded.
    QTest::newRow("1.005") << "1.005" << int(Decimals) << 0LL;
    // A third decimal is refused even after an equals sign and even when it is a trailing zero, as
    // "1.500" shows.
    QTest::newRow("2.675") << "2.675" << int(Decimals) << 0LL;
    QTest::newRow("0.015") << "0.015" << int(Decimals) << 0LL;
    QTest::newRow("1.115") << "1.115" << int(Decimals) << 0LL;
    QTest::newRow("12.345 may be twelve thousand") << "12.345" << int(Decimals) << 0LL;
    QTest::newRow("negative with three decimals") << "-$0.125" << int(Decimals) << 0LL;
    QTest::newRow("a number after equals") << "=2.675" << int(Decimals) << 0LL;
    QTest::newRow("trailing zero decimal") << "1.500" << int(Decimals) << 0LL;
    QTest::newRow("two decimals") << "2.67" << int(None) << 267LL;
    QTest::newRow("one decimal") << "2.5" << int(None) << 250LL;
    // A point with no decimals after it reads as the whole amount: "7." is 700.
    QTest::newRow("point without decimals") << "7." << int(None) << 700LL;
}

void TestMoney::storableMoney()
{
    QFETCH(QString, text);
    QFETCH(int, refusal);
    QFETCH(qlonglong, raw);

    QString refused;
    // The refusal text is compared exactly; on acceptance it must stay empty, since the None case
    // expects an empty QString.
    const std::optional<OvMoney> typed = variantToStorableMoney(text, &refused);
    QCOMPARE(typed.has_value(), refusal == None);
    if (typed)
        QCOMPARE(typed->raw(), raw);
    // The expected text comes from the program's own message functions called with the same text;
    // UnknownFunction rows pass "foo", the name every such row uses.
    const QString expected = refusal == NotAnAmount ? notAnAmountMessage(text)
                             : refusal == Comma     ? misplacedCommaMessage(text)
                             : refusal == UnknownFunction
                                 ? unknownFunctionMessage(text, QStringLiteral("foo"))
                             : refusal == Bound           ? amountBeyondBoundMessage()
                             : refusal == GroupedArgument ? groupedArgumentMessage(text)
                             : refusal == Brackets        ? bracketedAmountMessage(text)
                             : refusal == Dollar          ? misplacedDollarMessage(text)
                             : refusal == Decimals        ? tooManyDecimalsMessage(text)
                                                          : QString();
    QCOMPARE(refused, expected);

    // Texts that some other reading would take: the lenient path is not asked about them.
    if (refusal >= GroupedArgument)
        return;
    // For the rows kept, the lenient chain must accept exactly what the strict reader accepts,
    // except where the cleaned text evaluates to NaN. The empty and blank rows are accepted as 0
    // by the strict reader, but evaluateFormula gives NaN for them, so toStorableMoney gives no
    // value.
    const double units = ::evaluateFormula(::cleanFormulaText(text));
    const std::optional<OvMoney> counted = toStorableMoney(units);
    QCOMPARE(counted.has_value(), typed.has_value() && !std::isnan(units));
    if (counted)
        QCOMPARE(counted->raw(), raw);
}

// A formula's result is rounded to the cent, half away from zero, on the decimal number
// it is, not on the binary double that stands for it.
void TestMoney::formulaResultRounding_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<qlonglong>("raw");

    // 100/3 is 33.333…, giving 3333; 200/3 is 66.666…, giving 6667, and its negative −6667.
    QTest::newRow("a third") << "=100/3" << 3333LL;
    QTest::newRow("two thirds") << "=200/3" << 6667LL;
    QTest::newRow("negative two thirds") << "=-200/3" << -6667LL;
    // The result is rounded as the decimal 1.005, giving 101, where toMoney on the nearest double
    // gives 100.
    QTest::newRow("1.005 as a result") << "=1.005*1" << 101LL;
    QTest::newRow("1.115 as a result") << "=1.115+0" << 112LL;
    QTest::newRow("2.675 as a result") << "=2.675*1" << 268LL;
    QTest::newRow("0.015 as a result") << "=0.015*1" << 2LL;
    QTest::newRow("negative half") << "=-1.005*1" << -101LL;
    QTest::newRow("below the half") << "=1.0049*1" << 100LL;
    // 19.99 × 1.075 is 21.48925, which rounds to 21.49.
    QTest::newRow("a rate") << "=19.99*1.075" << 2149LL;
    QTest::newRow("exponent") << "=1.5e3" << 150000LL;
    // 5e-3 is exactly half a cent and rounds up to 1, while 1e-9 rounds to 0.
    QTest::newRow("small exponent") << "=5e-3" << 1LL;
    QTest::newRow("tiny") << "=1e-9" << 0LL;
    QTest::newRow("at the bound") << "=9999999999999.99*1" << 999999999999999LL;
}

void TestMoney::formulaResultRounding()
{
    QFETCH(QString, text);
    QFETCH(qlonglong, raw);
    QString refused;
    const std::optional<OvMoney> typed = variantToStorableMoney(text, &refused);
    // A refused row shows its refusal text in the failure.
    QVERIFY2(typed, qPrintable(refused));
    QCOMPARE(typed->raw(), raw);
}

void TestMoney::arithmeticAndMetaType()
{
    // Counts are in hundredths: 1050 is 10.50 and −275 is −2.75, so their sum is 7.75 and their
    // difference 13.25.
    const OvMoney a(1050), b(-275);
    QCOMPARE((a + b).raw(), 775LL);
    QCOMPARE((a - b).raw(), 1325LL);
    QCOMPARE((-b).raw(), 275LL);
    QVERIFY(b < a && a > b && a != b && a == OvMoney(1050));
    QCOMPARE(a.toDouble(), 10.5);
    QCOMPARE(OvMoney().raw(), 0LL);
    // The value holds nothing but its 64-bit count.
    QCOMPARE(int(sizeof(OvMoney)), 8);

    // The registered name spells out the template; the lookup by the short name below must find
    // the same meta-type.
    QCOMPARE(QByteArray(QMetaType::fromType<OvMoney>().name()), QByteArray("OvDecimal<qlonglong,100>"));
    // Signal signatures spell the type by its short name.
    QCOMPARE(QMetaType::fromName("OvMoney"), QMetaType::fromType<OvMoney>());
    const QVariant v = QVariant::fromValue(a);
    QCOMPARE(v.value<OvMoney>(), a);
}

// Negation works on the count of hundredths. Within the bound a trip through currency units
// as a double would give the same count; past 2^53 hundredths it would not, and zero has no
// sign to lose.
void TestMoney::negatedHundredths_data()
{
    QTest::addColumn<qlonglong>("raw");
    QTest::addColumn<qlonglong>("negated");
    QTest::addColumn<QString>("text");

    // 2^53 + 1 is the first whole count a double cannot hold exactly, so a trip through a double
    // would change it.
    const qlonglong past53 = (1LL << 53) + 1;
    const qlonglong minRaw = std::numeric_limits<qlonglong>::min();
    const qlonglong maxRaw = std::numeric_limits<qlonglong>::max();
    QTest::newRow("zero") << 0LL << 0LL << "0.00";
    QTest::newRow("a cent") << 1LL << -1LL << "-0.01";
    QTest::newRow("a cent out") << -1LL << 1LL << "0.01";
    QTest::newRow("the bound") << maxStorableHundredths << -maxStorableHundredths << "-9,999,999,999,999.99";
    QTest::newRow("the bound out") << -maxStorableHundredths << maxStorableHundredths
                                   << "9,999,999,999,999.99";
    QTest::newRow("past 2^53") << past53 << -past53 << "-90,071,992,547,409.93";
    // The largest count negates to one above the lowest, and the lowest, −2^63, is left as it is,
    // since no positive count matches it.
    QTest::newRow("largest") << maxRaw << minRaw + 1 << "-92,233,720,368,547,758.07";
    QTest::newRow("lowest stays") << minRaw << minRaw << "-92,233,720,368,547,758.08";
}

void TestMoney::negatedHundredths()
{
    QFETCH(qlonglong, raw);
    QFETCH(qlonglong, negated);
    QFETCH(QString, text);
    QCOMPARE(::negatedHundredths(raw), negated);
    // The negated count is also written with separators, so a wrong sign shows in the text too.
    QCOMPARE(OvMoney(::negatedHundredths(raw)).formatMoney(Separators), text);
}

// An amount typed in the locale's own digits and marks reads as the same amount in 0 to 9,
// with the same refusals, and the one writer's text of it reads back as it.
void TestMoney::ownDigits_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("same");      // the text in 0 to 9
    QTest::addColumn<qint64>("hundredths"); // when it reads

    // The lowest qint64 marks a row that must be refused; no amount that reads can have that
    // count.
    const qint64 refused = std::numeric_limits<qint64>::min();
    QTest::newRow("ar_EG 25.50") << "ar_EG" << QString::fromUtf8("\u0662\u0665\u066b\u0665\u0660") << "25.50"
                                 << qint64(2550);
    QTest::newRow("ar_EG 1,234.50") << "ar_EG"
                                    << QString::fromUtf8("\u0661\u066c\u0662\u0663\u0664\u066b\u0665\u0660")
                                    << "1,234.50" << qint64(123450);
    QTest::newRow("ar_EG minus, marks")
        << "ar_EG" << QString::fromUtf8("\u200f-\u0667\u066b\u0660\u0665") << "-7.05" << qint64(-705);
    QTest::newRow("ar_EG formula") << "ar_EG" << QString::fromUtf8("=\u0662*\u0666\u0660\u066b\u0662\u0665")
                                   << "=2*60.25" << qint64(12050);
    QTest::newRow("fa_IR 25.50") << "fa_IR" << QString::fromUtf8("\u06f2\u06f5\u066b\u06f5\u06f0") << "25.50"
                                 << qint64(2550);
    QTest::newRow("fa_IR 1,234.50") << "fa_IR"
                                    << QString::fromUtf8("\u06f1\u066c\u06f2\u06f3\u06f4\u066b\u06f5\u06f0")
                                    << "1,234.50" << qint64(123450);
    QTest::newRow("hi_IN 25.50") << "hi_IN" << QString::fromUtf8("\u0968\u096b.\u096b\u0966") << "25.50"
                                 << qint64(2550);
    QTest::newRow("bn_BD 1,234.50") << "bn_BD" << QString::fromUtf8("\u09e7,\u09e8\u09e9\u09ea.\u09eb\u09e6")
                                    << "1,234.50" << qint64(123450);
    // de_CH's own grouping mark stands where the comma goes in the same column.
    QTest::newRow("de_CH grouped") << "de_CH" << QString::fromUtf8("1\u2019234.50") << "1,234.50"
                                   << qint64(123450);
    // The refusals stay: a grouping mark out of place, a third decimal, no number.
    QTest::newRow("ar_EG misplaced group")
        << "ar_EG" << QString::fromUtf8("\u0661\u0662\u066c\u0663\u066b\u0665\u0660") << "12,3.50" << refused;
    QTest::newRow("fa_IR third decimal")
        << "fa_IR" << QString::fromUtf8("\u06f1\u066b\u06f2\u06f3\u06f4") << "1.234" << refused;
    // Only the digits are mapped in the same column, so the letter after them stays and the text
    // is no number.
    QTest::newRow("hi_IN no number") << "hi_IN" << QString::fromUtf8("\u0968\u096b\u0915")
                                     << QString::fromUtf8("25\u0915") << refused;
}

void TestMoney::ownDigits()
{
    QFETCH(QString, locale);
    QFETCH(QString, text);
    QFETCH(QString, same);
    QFETCH(qint64, hundredths);

    // Both texts are read under the row's locale, so the 0 to 9 column also shows that plain
    // digits keep reading while such a locale is the default.
    QLocale::setDefault(QLocale(locale));
    QString refusal;
    const std::optional<OvMoney> amount = variantToStorableMoney(text, &refusal);
    QString sameRefusal;
    const std::optional<OvMoney> sameAmount = variantToStorableMoney(same, &sameRefusal);
    // The C locale is restored before any check, because a failing check returns from the slot and
    // this test has no cleanup to restore it.
    QLocale::setDefault(QLocale::c());
    QCOMPARE(amount.has_value(), hundredths != std::numeric_limits<qint64>::min());
    QCOMPARE(sameAmount.has_value(), amount.has_value());
    // The written text comes from formatMoney under the C locale just restored and must read back
    // as the same count; on a refusal, the refusal quotes what was typed, so the 0 to 9 refusal
    // with its quoted text swapped for the typed one must match it.
    if (amount) {
        QCOMPARE(amount->raw(), hundredths);
        QVERIFY(refusal.isEmpty());
        const QString written = amount->formatMoney(Separators);
        const std::optional<OvMoney> back = variantToStorableMoney(written);
        QVERIFY2(back && back->raw() == hundredths, qPrintable(written));
    } else {
        // The same refusal as the text in 0 to 9, quoting what was typed.
        QCOMPARE(refusal, QString(sameRefusal).replace(same, text));
    }
}

// No widget is created here, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(TestMoney)
#include "tst_money.moc"

#include "foundation/ovformula.h"

#include "foundation/fieldtexts.h"

#include <QList>
#include <QLocale>
#include <QRegularExpression>

#include <muParser.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace {

double fAbs(double x)
{
    return std::fabs(x);
}
double fRound(double x)
{
    return std::round(x);
} // half away from zero
double fFloor(double x)
{
    return std::floor(x);
}
double fCeil(double x)
{
    return std::ceil(x);
}
double fTrunc(double x)
{
    return std::trunc(x);
}
double fFrac(double x)
{
    return x - std::trunc(x);
}
double fSqrt(double x)
{
    return std::sqrt(x);
}
double fExp(double x)
{
    return std::exp(x);
}
double fLog(double x)
{
    return std::log(x);
}
double fLog10(double x)
{
    return std::log10(x);
}
double fLog2(double x)
{
    return std::log2(x);
}
double fSgn(double x)
{
    return x > 0 ? 1.0 : (x < 0 ? -1.0 : 0.0);
}
double fClamp(double lo, double x, double hi)
{
    return x < lo ? lo : (x > hi ? hi : x);
}
double fMod(double a, double b)
{
    return std::fmod(a, b);
}

// The standard functions that keep their C names and meaning in the formula language.
double fSin(double x)
{
    return std::sin(x);
}
double fCos(double x)
{
    return std::cos(x);
}
double fTan(double x)
{
    return std::tan(x);
}
double fAsin(double x)
{
    return std::asin(x);
}
double fAcos(double x)
{
    return std::acos(x);
}
double fAtan(double x)
{
    return std::atan(x);
}
double fSinh(double x)
{
    return std::sinh(x);
}
double fCosh(double x)
{
    return std::cosh(x);
}
double fTanh(double x)
{
    return std::tanh(x);
}
double fAsinh(double x)
{
    return std::asinh(x);
}
double fAcosh(double x)
{
    return std::acosh(x);
}
double fAtanh(double x)
{
    return std::atanh(x);
}
double fExpm1(double x)
{
    return std::expm1(x);
}
double fLog1p(double x)
{
    return std::log1p(x);
}
double fErf(double x)
{
    return std::erf(x);
}
double fErfc(double x)
{
    return std::erfc(x);
}
double fPow(double x, double y)
{
    return std::pow(x, y);
}
double fHypot(double x, double y)
{
    return std::hypot(x, y);
}
double fAtan2(double y, double x)
{
    return std::atan2(y, x);
}

// The variadic functions get at least one argument from the parser.
double fSum(const double* v, int n)
{
    double s = 0;
    for (int i = 0; i < n; ++i)
        s += v[i];
    return s;
}

double fAvg(const double* v, int n)
{
    return fSum(v, n) / n;
}

double fMin(const double* v, int n)
{
    double m = v[0];
    for (int i = 1; i < n; ++i)
        if (v[i] < m)
            m = v[i];
    return m;
}

double fMax(const double* v, int n)
{
    double m = v[0];
    for (int i = 1; i < n; ++i)
        if (v[i] > m)
            m = v[i];
    return m;
}

// One parser per call: formulas are evaluated rarely, and a parser of our own keeps
// the helpers reentrant. Names carry neither constants nor variables, only the
// functions below; the separators are left as they are, because that setting is
// shared by every parser of the process.
void setUpParser(mu::Parser& parser)
{
    parser.ClearConst();
    parser.ClearFun();
    parser.DefineFun("abs", fAbs);
    parser.DefineFun("min", fMin);
    parser.DefineFun("max", fMax);
    parser.DefineFun("sum", fSum);
    parser.DefineFun("avg", fAvg);
    parser.DefineFun("round", fRound);
    parser.DefineFun("floor", fFloor);
    parser.DefineFun("ceil", fCeil);
    parser.DefineFun("trunc", fTrunc);
    parser.DefineFun("frac", fFrac);
    parser.DefineFun("sqrt", fSqrt);
    parser.DefineFun("exp", fExp);
    parser.DefineFun("log", fLog);
    parser.DefineFun("log10", fLog10);
    parser.DefineFun("log2", fLog2);
    parser.DefineFun("sgn", fSgn);
    parser.DefineFun("clamp", fClamp);
    parser.DefineFun("sin", fSin);
    parser.DefineFun("cos", fCos);
    parser.DefineFun("tan", fTan);
    parser.DefineFun("asin", fAsin);
    parser.DefineFun("acos", fAcos);
    parser.DefineFun("atan", fAtan);
    parser.DefineFun("sinh", fSinh);
    parser.DefineFun("cosh", fCosh);
    parser.DefineFun("tanh", fTanh);
    parser.DefineFun("asinh", fAsinh);
    parser.DefineFun("acosh", fAcosh);
    parser.DefineFun("atanh", fAtanh);
    parser.DefineFun("expm1", fExpm1);
    parser.DefineFun("log1p", fLog1p);
    parser.DefineFun("erf", fErf);
    parser.DefineFun("erfc", fErfc);
    parser.DefineFun("pow", fPow);
    parser.DefineFun("hypot", fHypot);
    parser.DefineFun("atan2", fAtan2);
    parser.DefineOprt("%", fMod, mu::prMUL_DIV, mu::oaLEFT);
}

// Evaluates the text; false on any error or when it gives other than one result.
bool runFormula(const QString& formula, double* value)
{
    if (formula.isEmpty())
        return false;
    std::string text = formula.toUtf8().toStdString();
    // Function names match without regard to case; nothing else in a valid
    // formula is a letter, so folding the ASCII letters is enough.
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    try {
        mu::Parser parser;
        setUpParser(parser);
        parser.SetExpr(text);
        int count = 0;
        const double* results = parser.Eval(count);
        if (count != 1 || !results)
            return false;
        if (value)
            *value = results[0];
        return true;
    } catch (...) {
        return false;
    }
}

// Whether the name is one of the formula language's functions, in any case.
bool isKnownFunction(const QString& name)
{
    // The table is the same for every parser set up here, so it is made once.
    static const auto functions = []() {
        mu::Parser parser;
        setUpParser(parser);
        return parser.GetFunDef();
    }();
    return functions.count(name.toLower().toStdString()) > 0;
}

bool isNameStart(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_';
}

bool isNameChar(QChar c)
{
    return isNameStart(c) || (c >= u'0' && c <= u'9');
}

bool isNumberChar(QChar c, bool commaSeparates)
{
    return (c >= u'0' && c <= u'9') || c == u'.' || (c == u',' && !commaSeparates);
}

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// What reading a typed amount found that leaves it no single meaning.
struct FormulaDoubts
{
    bool misplacedComma = false;
    bool groupedArgument = false;
    bool misplacedDollar = false;
    QString unknownFunction;
};

// The text without its dollar signs. A dollar sign belongs only at the start of a number,
// signed or not ("$5", "-$5", "$-5"); one anywhere else ("5$5", "$$5", "$max(1)") is noted.
// A dollar sign with nothing after it is left to read as no amount.
QString withoutDollars(const QString& text, FormulaDoubts* doubts)
{
    QString result;
    result.reserve(text.size());
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (c != u'$') {
            result += c;
            continue;
        }
        const QChar before = i > 0 ? text.at(i - 1) : QChar();
        qsizetype next = i + 1;
        while (next < n && text.at(next) == u' ')
            ++next;
        if (next < n && (text.at(next) == u'-' || text.at(next) == u'+'))
            ++next;
        const bool afterNumber = isNameChar(before) || before == u'.' || before == u')' || before == u'$';
        const bool startsNumber = next < n && (isDigit(text.at(next)) || text.at(next) == u'.');
        if (afterNumber || (i + 1 < n && !startsNumber))
            doubts->misplacedDollar = true;
    }
    return result;
}

// Whether the comma at position comma, which separates a function's arguments, stands
// between a number of one to three digits and exactly three digits ("max(1,000)"): such a
// comma could as well group the number's thousands.
bool mayGroupThousands(const QString& source, qsizetype comma)
{
    qsizetype start = comma;
    while (start > 0 && isDigit(source.at(start - 1)))
        --start;
    const qsizetype before = comma - start;
    if (before < 1 || before > 3
        || (start > 0 && (source.at(start - 1) == u'.' || isNameChar(source.at(start - 1)))))
        return false;
    qsizetype end = comma + 1;
    while (end < source.size() && isDigit(source.at(end)))
        ++end;
    return end - comma - 1 == 3;
}

// A typed amount made ready for the formula library: one leading "=" and the dollar signs
// go. A comma inside the parentheses of a function separates its arguments and stays; any
// other comma must group the integer digits of a number in threes ("1,234.56") and goes.
// What leaves the text more than one meaning, or none, is noted in doubts.
QString readyForFormula(const QString& text, FormulaDoubts* doubts)
{
    static const QRegularExpression groupedNumber(QStringLiteral("^[0-9]{1,3}(,[0-9]{3})+(\\.[0-9]*)?$"));
    QString source = text;
    if (source.startsWith(u'='))
        source.remove(0, 1);
    source = withoutDollars(source, doubts);

    QString result;
    result.reserve(source.size());
    // For every open parenthesis: whether it holds a function's arguments.
    QList<bool> calls;
    const qsizetype n = source.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = source.at(i);
        if (isNameStart(c)) {
            qsizetype end = i;
            while (end < n && isNameChar(source.at(end)))
                ++end;
            qsizetype open = end;
            while (open < n && source.at(open) == u' ')
                ++open;
            const QString name = source.mid(i, end - i);
            result += name;
            i = end;
            if (open < n && source.at(open) == u'(') {
                if (doubts->unknownFunction.isEmpty() && !isKnownFunction(name))
                    doubts->unknownFunction = name;
                result += source.mid(end, open - end + 1);
                calls.append(true);
                i = open + 1;
            }
            continue;
        }
        const bool commaSeparates = !calls.isEmpty() && calls.last();
        if (isNumberChar(c, commaSeparates)) {
            qsizetype end = i;
            while (end < n && isNumberChar(source.at(end), commaSeparates))
                ++end;
            QString number = source.mid(i, end - i);
            if (number.contains(u',')) {
                if (groupedNumber.match(number).hasMatch())
                    number.remove(u',');
                else
                    doubts->misplacedComma = true;
            }
            result += number;
            i = end;
            continue;
        }
        if (c == u',' && commaSeparates && mayGroupThousands(source, i))
            doubts->groupedArgument = true;
        if (c == u'(')
            calls.append(false);
        else if (c == u')' && !calls.isEmpty())
            calls.removeLast();
        result += c;
        ++i;
    }
    return result;
}

// An amount alone in accountants' brackets, signed or not, outside a formula: "(5.00)".
bool isBracketedAmount(const QString& text)
{
    static const QRegularExpression bracketed(
        QStringLiteral("^[-+]?\\s*\\$?\\s*\\(\\s*[-+]?\\s*\\$?\\s*[0-9.,]+\\s*\\)$"));
    return bracketed.match(text.trimmed()).hasMatch();
}

// A number alone, with or without "=", sign and dollar sign, that has a third decimal.
bool hasThirdDecimal(const QString& text)
{
    static const QRegularExpression number(
        QStringLiteral("^=?\\s*[-+]?\\s*\\$?\\s*[-+]?\\s*[0-9,]*\\.[0-9]{3,}$"));
    return number.match(text.trimmed()).hasMatch();
}

// A formula's value in cents, rounded half away from zero on the shortest decimal that
// reads back as the same double (33.333333333333336, 1.115), so that a result that shows
// as a half is rounded as one; nothing beyond what a record may hold.
std::optional<OvMoney> roundedToCents(double units)
{
    if (!(std::fabs(units) < 1e15))
        return std::nullopt;
    char digits[400];
    const std::to_chars_result written =
        std::to_chars(digits, digits + sizeof(digits), std::fabs(units), std::chars_format::fixed);
    if (written.ec != std::errc())
        return std::nullopt;
    qint64 cents = 0;
    int decimals = -1;
    bool roundUp = false;
    for (const char* p = digits; p != written.ptr; ++p) {
        if (*p == '.') {
            decimals = 0;
            continue;
        }
        const int digit = *p - '0';
        if (decimals < 0) {
            cents = cents * 10 + digit;
        } else if (decimals < 2) {
            cents = cents * 10 + digit;
            ++decimals;
        } else {
            roundUp = digit >= 5;
            break;
        }
    }
    for (int k = std::max(decimals, 0); k < 2; ++k)
        cents *= 10;
    if (roundUp)
        ++cents;
    const qint64 raw = units < 0 ? -cents : cents;
    if (!isStorableHundredths(raw))
        return std::nullopt;
    return OvMoney::fromRaw(raw);
}

QString quoted(const QString& text)
{
    return fieldText(fieldtexts::quoted).arg(text);
}

// Whether the mark stands for the locale's decimal point or its thousands grouping where
// 0 to 9 write "." and ",": the Arabic decimal and thousands separators, and the locale's own
// marks that are neither a blank nor one of the two ("’" in de_CH).
bool isLocaleMark(QChar c, const QString& localeMark)
{
    return localeMark.size() == 1 && c == localeMark.at(0) && c.unicode() >= 0x80 && !c.isSpace();
}

// A typed amount as the formula reads it: every decimal digit of any script as 0 to 9 (the
// date fields read them too), the locale's decimal point and grouping marks as "." and ",",
// and no directional marks. So "٢٥٫٥٠" is 25.50 and "١٬٢٣٤٫٥٠" 1,234.50, with the same
// checks as those.
QString plainAmountText(const QString& text)
{
    const bool plain = std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x80; });
    if (plain)
        return text;
    const QLocale locale;
    const QString decimalPoint = locale.decimalPoint();
    const QString group = locale.groupSeparator();
    QList<uint> codes;
    for (const uint code : text.toUcs4()) {
        const QChar::Category category = QChar::category(char32_t(code));
        if (category == QChar::Other_Format)
            continue;
        const int digit = category == QChar::Number_DecimalDigit ? QChar::digitValue(char32_t(code)) : -1;
        if (digit >= 0)
            codes.append(uint(u'0' + digit));
        else if (code == 0x066b || (code < 0x10000 && isLocaleMark(QChar(char16_t(code)), decimalPoint)))
            codes.append(uint(u'.'));
        else if (code == 0x066c || (code < 0x10000 && isLocaleMark(QChar(char16_t(code)), group)))
            codes.append(uint(u','));
        else
            codes.append(code);
    }
    return QString::fromUcs4(reinterpret_cast<const char32_t*>(codes.constData()), codes.size());
}

} // namespace

QString cleanFormulaText(const QString& text)
{
    FormulaDoubts doubts;
    return readyForFormula(plainAmountText(text), &doubts);
}

double evaluateFormula(const QString& formula)
{
    double value = 0;
    if (!runFormula(formula, &value))
        return std::numeric_limits<double>::quiet_NaN();
    return value;
}

bool isValidFormula(const QString& formula)
{
    return runFormula(formula, nullptr);
}

QString notAnAmountMessage(const QString& text)
{
    return fieldText(fieldtexts::notAnAmount).arg(quoted(text));
}

QString misplacedCommaMessage(const QString& text)
{
    return fieldText(fieldtexts::misplacedComma).arg(quoted(text));
}

QString unknownFunctionMessage(const QString& text, const QString& name)
{
    return fieldText(fieldtexts::unknownFunction).arg(quoted(text), quoted(name));
}

QString groupedArgumentMessage(const QString& text)
{
    return fieldText(fieldtexts::groupedArgument).arg(quoted(text));
}

QString bracketedAmountMessage(const QString& text)
{
    return fieldText(fieldtexts::bracketedAmount).arg(quoted(text));
}

QString misplacedDollarMessage(const QString& text)
{
    return fieldText(fieldtexts::misplacedDollar).arg(quoted(text));
}

QString tooManyDecimalsMessage(const QString& text)
{
    return fieldText(fieldtexts::tooManyDecimals).arg(quoted(text));
}

std::optional<OvMoney> variantToStorableMoney(const QVariant& value, QString* refusal)
{
    const QString typed = value.toString();
    if (typed.trimmed().isEmpty())
        return OvMoney();
    // The refusals quote the text as typed; the checks read it in 0 to 9.
    const QString text = plainAmountText(typed);
    auto refuse = [refusal](const QString& message) -> std::optional<OvMoney> {
        if (refusal)
            *refusal = message;
        return std::nullopt;
    };
    // Pasted from a bank page, brackets mark money out; read as arithmetic they would turn
    // a payment into a deposit.
    if (isBracketedAmount(text))
        return refuse(bracketedAmountMessage(typed));
    // "12.345" may be twelve thousand written the European way, or a rate; neither is a cent.
    if (hasThirdDecimal(text))
        return refuse(tooManyDecimalsMessage(typed));
    FormulaDoubts doubts;
    const QString formula = readyForFormula(text, &doubts);
    if (doubts.misplacedDollar)
        return refuse(misplacedDollarMessage(typed));
    if (doubts.misplacedComma)
        return refuse(misplacedCommaMessage(typed));
    if (doubts.groupedArgument)
        return refuse(groupedArgumentMessage(typed));
    double units = 0;
    if (!runFormula(formula, &units) || !std::isfinite(units)) {
        if (!doubts.unknownFunction.isEmpty())
            return refuse(unknownFunctionMessage(typed, doubts.unknownFunction));
        return refuse(notAnAmountMessage(typed));
    }
    const std::optional<OvMoney> amount = roundedToCents(units);
    if (!amount)
        return refuse(amountBeyondBoundMessage());
    return amount;
}

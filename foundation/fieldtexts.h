#ifndef FIELDTEXTS_H
#define FIELDTEXTS_H

#include <QCoreApplication>
#include <QString>

// Every refusal of a typed text that reads as no amount or no date, or as an amount beyond the
// bound, and the words they are built from, word for word, each once; %1, %2, ... stand for the
// parts a text names. The builders (notAnAmountMessage, notADateMessage,
// amountBeyondBoundMessage, ...) take their words from these entries alone, so a change of
// words is made here and shows in the tests, which hold the same texts written out.
namespace fieldtexts {

// The typed text as a refusal quotes it.
inline constexpr char quoted[] = QT_TRANSLATE_NOOP("FieldTexts", "\"%1\"");

// Amounts.
inline constexpr char notAnAmount[] = QT_TRANSLATE_NOOP(
    "FieldTexts", "%1 is not an amount. Type a number such as 1234.56, or a formula after an "
                  "equals sign such as =2*60.25.");
inline constexpr char misplacedComma[] = QT_TRANSLATE_NOOP(
    "FieldTexts",
    "%1 is not an amount: a comma may group the thousands of a number in threes, as in 1,234.56, "
    "or separate the arguments of a function, as in =max(10,20), where numbers are written "
    "without grouping commas. Write decimals with a point, as in 12.50.");
inline constexpr char unknownFunction[] =
    QT_TRANSLATE_NOOP("FieldTexts", "%1 is not an amount: Velmora knows no function named %2.");
inline constexpr char groupedArgument[] = QT_TRANSLATE_NOOP(
    "FieldTexts",
    "%1 can be read more than one way: inside a function a comma separates the arguments, so it "
    "cannot also group thousands. Write numbers inside a function without grouping commas, as "
    "in =max(1000,50).");
inline constexpr char bracketedAmount[] = QT_TRANSLATE_NOOP(
    "FieldTexts", "%1 is not an amount: brackets are not read as a sign. Type the amount with a "
                  "minus, as in -5.00, or in the other column.");
inline constexpr char misplacedDollar[] = QT_TRANSLATE_NOOP(
    "FieldTexts", "%1 is not an amount: a dollar sign may only stand at the start of a number, "
                  "as in $5.00 or -$5.00.");
inline constexpr char tooManyDecimals[] = QT_TRANSLATE_NOOP(
    "FieldTexts", "%1 has more than two decimals, and Velmora holds amounts to the cent. Type at most two "
                  "decimals, as in 12.35, and group thousands with commas, as in 12,345.00.");
inline constexpr char amountBeyondBound[] = QT_TRANSLATE_NOOP(
    "FieldTexts", "The amount is too large: Velmora holds amounts of at most %1 either way.");

// Dates.
inline constexpr char notADate[] =
    QT_TRANSLATE_NOOP("FieldTexts", "%1 is not a date. Type a day that exists, as in %2.");
inline constexpr char dateYearDigits[] = QT_TRANSLATE_NOOP(
    "FieldTexts", "%1 is not a date: write the year with two digits or with four, as in %2 or %3.");
inline constexpr char dateOutOfRange[] =
    QT_TRANSLATE_NOOP("FieldTexts", "%1 is outside the dates Velmora holds, which run from %2 to %3.");
inline constexpr char dateOrder[] =
    QT_TRANSLATE_NOOP("FieldTexts", "%1 is not a date here: dates are typed with %2, as in %3, %4.");
inline constexpr char dayBeforeMonth[] = QT_TRANSLATE_NOOP("FieldTexts", "the day before the month");
inline constexpr char monthBeforeDay[] = QT_TRANSLATE_NOOP("FieldTexts", "the month before the day");
inline constexpr char dateOrderUnsettled[] = QT_TRANSLATE_NOOP(
    "FieldTexts",
    "%1 could be either of two dates here, since the day and the month can come in either order: "
    "type it with the year first, as in %2 or %3, or with a point after the day, as in %4.");
inline constexpr char dateYearPlace[] = QT_TRANSLATE_NOOP(
    "FieldTexts", "%1 could be either of two dates here, since the year may come first or last: type "
                  "the year with four digits, as in %2 or %3.");
// The order a date field reads, as dateOrderText names it.
inline constexpr char yearFirst[] = QT_TRANSLATE_NOOP("FieldTexts", "year first");
inline constexpr char dayFirst[] = QT_TRANSLATE_NOOP("FieldTexts", "day first");
inline constexpr char monthFirst[] = QT_TRANSLATE_NOOP("FieldTexts", "month first");

} // namespace fieldtexts

// An entry of the table above, as the user reads it.
inline QString fieldText(const char* text)
{
    return QCoreApplication::translate("FieldTexts", text);
}

#endif // FIELDTEXTS_H

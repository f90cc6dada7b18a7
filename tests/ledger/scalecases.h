#ifndef SCALECASES_H
#define SCALECASES_H

#include <QList>
#include <QString>
#include <QTest>

// Amount fitting of a picked template, shared by the tests of every auto-fill path (the
// routine itself, a ledger row, the editor) so they all hold the same figures. Amounts are
// hundredths; the picked transaction is a split of `lines` adding up to `picked`.
struct ScaleCase
{
    const char* name;
    qint64 current;
    qint64 picked;
    QList<qint64> lines;
    qint64 wantAmount;
    QList<qint64> wantLines;
    // Scaled, a line would go beyond what a record may hold: the fill is refused and the
    // picked amounts and the current row or form stay as they were.
    bool refused = false;
};

inline QList<ScaleCase> scaleCases()
{
    return {
        {"1.5 times", -9000, -6000, {-4000, -2000}, -9000, {-6000, -3000}},
        {"thirds, remainder to the first line",
         -10000,
         -3000,
         {-1000, -1000, -1000},
         -10000,
         {-3334, -3333, -3333}},
        {"deposit", 5000, 2000, {1500, 500}, 5000, {3750, 1250}},
        {"current amount zero keeps the picked amounts", 0, -6000, {-4000, -2000}, -6000, {-4000, -2000}},
        {"picked amount zero puts all on the first line", -5000, 0, {1000, -1000}, -5000, {-5000, 0}},
        // A deposit at the bound over a split of -6.00 and 5.00: the lines would be sixty and
        // fifty thousand billion.
        {"scaled past the bound", 999'999'999'999'999LL, -100, {-600, 500}, -100, {-600, 500}, true},
        // Over a split of -1,000.00 and 999.99 they would leave the 64-bit range itself.
        {"scaled past the 64-bit range",
         999'999'999'999'999LL,
         -1,
         {-100000, 99999},
         -1,
         {-100000, 99999},
         true},
    };
}

// The table of a data-driven test over the cases: current, picked, lines, wantAmount,
// wantLines and refused.
inline void addScaleRows()
{
    QTest::addColumn<qint64>("current");
    QTest::addColumn<qint64>("picked");
    QTest::addColumn<QList<qint64>>("lines");
    QTest::addColumn<qint64>("wantAmount");
    QTest::addColumn<QList<qint64>>("wantLines");
    QTest::addColumn<bool>("refused");
    for (const ScaleCase& c : scaleCases())
        QTest::newRow(c.name) << c.current << c.picked << c.lines << c.wantAmount << c.wantLines << c.refused;
}

#endif // SCALECASES_H

/*
 * Checks that scaleTemplateToAmount sets a template's amount to a new total and spreads the change
 * over its line amounts. The table-driven scales case builds a type-3 template whose lines sit in
 * actKidList, taking its rows from addScaleRows. linesInTheEnvelopeList builds a type-4 template
 * whose lines sit in envKidList.
 */
#include "ledger/xtemplatescale.h"

#include <QTest>

#include "foundation/ovrefusal.h"
#include "model/xtemplate.h"
#include "tests/ledger/scalecases.h"

// Declared so the line amounts and the expected lines can be QTest data columns and QFETCH
// targets.
Q_DECLARE_METATYPE(QList<qint64>)

class TestXTemplateScale : public QObject
{
    Q_OBJECT

private slots:
    void scales_data();
    void scales();
    void linesInTheEnvelopeList();
};

void TestXTemplateScale::scales_data()
{
    addScaleRows();
}

void TestXTemplateScale::scales()
{
    QFETCH(qint64, current);
    QFETCH(qint64, picked);
    QFETCH(QList<qint64>, lines);
    QFETCH(qint64, wantAmount);
    QFETCH(QList<qint64>, wantLines);
    QFETCH(bool, refused);

    XTemplate tmpl;
    tmpl.type = 3;
    tmpl.amount = picked;
    for (qint64 amount : lines) {
        XTemplate line;
        line.amount = amount;
        tmpl.actKidList.append(line);
    }

    QString refusal;
    try {
        scaleTemplateToAmount(tmpl, current);
    } catch (const OvRefusal& thrown) {
        refusal = thrown.text;
    }
    // A refusal must carry exactly the bound message for the requested amount, and rows that
    // expect none must get none. The amounts are compared afterwards either way, so each row also
    // fixes what the template holds after a refusal.
    QCOMPARE(refusal, refused ? scaledPastTheBoundMessage(current) : QString());

    QCOMPARE(tmpl.amount, wantAmount);
    QList<qint64> got;
    for (const XTemplate& line : tmpl.actKidList)
        got.append(line.amount);
    QCOMPARE(got, wantLines);
}

// An envelope multiple keeps its lines in the other list; the remainder goes there.
void TestXTemplateScale::linesInTheEnvelopeList()
{
    XTemplate tmpl;
    tmpl.type = 4;
    tmpl.amount = 300;
    for (int i = 0; i < 3; ++i) {
        XTemplate line;
        line.amount = 100;
        tmpl.envKidList.append(line);
    }
    // Worked: 1000 spread over three lines of 100 gives 333 each with 1 left over. That 1 goes to
    // the first line, which becomes 334.
    scaleTemplateToAmount(tmpl, 1000);
    QCOMPARE(tmpl.amount, qint64(1000));
    QCOMPARE(tmpl.envKidList.at(0).amount, qint64(334));
    QCOMPARE(tmpl.envKidList.at(1).amount, qint64(333));
    QVERIFY(tmpl.actKidList.isEmpty());
}

QTEST_GUILESS_MAIN(TestXTemplateScale)
#include "tst_xtemplatescale.moc"

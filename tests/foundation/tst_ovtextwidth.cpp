#include "foundation/ovtextwidth.h"

#include <QLineEdit>
#include <QTest>

class TestOvTextWidth : public QObject
{
    Q_OBJECT

private slots:
    void showsTextWhole_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("frame");
        QTest::addColumn<bool>("clearButton");
        QTest::addColumn<Qt::Alignment>("alignment");
        QTest::addColumn<int>("pointSize"); // 0: the default font

        const QString formula = QStringLiteral("=1000+2*250.25");
        QTest::newRow("formula, framed, right")
            << formula << true << false << Qt::Alignment(Qt::AlignRight) << 0;
        QTest::newRow("formula, large font")
            << formula << true << false << Qt::Alignment(Qt::AlignRight) << 20;
        QTest::newRow("filter, frameless, clear button")
            << QStringLiteral("Quick Filter") << false << true << Qt::Alignment(Qt::AlignLeft) << 0;
        QTest::newRow("wide letters, clear button") << QStringLiteral("WWWWWWWWWWWWWWWWWWWWWWWW") << true
                                                    << true << Qt::Alignment(Qt::AlignLeft) << 0;
        QTest::newRow("one narrow letter")
            << QStringLiteral("i") << true << false << Qt::Alignment(Qt::AlignLeft) << 0;
    }

    // An edit given the width shows the text from its first character to its last.
    void showsTextWhole()
    {
        QFETCH(QString, text);
        QFETCH(bool, frame);
        QFETCH(bool, clearButton);
        QFETCH(Qt::Alignment, alignment);
        QFETCH(int, pointSize);

        QLineEdit edit;
        edit.setFrame(frame);
        edit.setClearButtonEnabled(clearButton);
        edit.setAlignment(alignment);
        if (pointSize > 0) {
            QFont font = edit.font();
            font.setPointSize(pointSize);
            edit.setFont(font);
        }
        // Measured while still empty, as a form is sized before anything is typed.
        const int width = ovLineEditWidthFor(&edit, text);
        edit.setFixedWidth(width);
        edit.setText(text);
        edit.end(false);
        edit.grab(); // the edit places its text while it paints
        QCOMPARE(edit.cursorPositionAt(QPoint(0, edit.height() / 2)), 0);

        // Two characters less room and the text no longer fits: the width is what it needs.
        edit.setFixedWidth(width - 2 * edit.fontMetrics().horizontalAdvance(text.right(1)));
        edit.end(false);
        edit.grab();
        QVERIFY(edit.cursorPositionAt(QPoint(0, edit.height() / 2)) > 0);
    }
};

QTEST_MAIN(TestOvTextWidth)
#include "tst_ovtextwidth.moc"

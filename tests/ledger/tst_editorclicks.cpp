// The transaction editor under the user's hands: a click on a button while a completion
// list is open, and a split line typed with the keyboard alone.

#include "foundation/ovlineedit.h"
#include "ledger/xitemdialog.h"
#include "ledger/xtemplatemultmodel.h"
#include "ledger/xtemplateform.h"
#include "ledger/xtemplatemultview.h"
#include "model/xtemplate.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include "tests/ledger/ledgerbudget.h"
#include "tests/support/messageboxlog.h"

using testsupport::MessageBoxLog;

namespace {

bool showActive(QDialog& dialog)
{
    dialog.show();
    dialog.activateWindow();
    return QTest::qWaitForWindowActive(&dialog);
}

// The text the split table's cell shows.
QString cellText(XTemplateMultView* view, int row, int key)
{
    return view->QTableView::model()->index(row, XTemplateMultModel::keyColumn(key)).data().toString();
}

// Types the text key by key into whatever holds the focus, as a user's keys go: the first
// key on a cell opens its editor, the rest go into it.
void typeKeys(const QString& text)
{
    for (const QChar c : text)
        QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
}

// The key of the split table's current column.
int cellAt(XTemplateMultView* view)
{
    return XTemplateMultModel::columnKey(view->currentIndex().column());
}

} // namespace

class TestEditorClicks : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { Q_INIT_RESOURCE(velmora); }
    void init() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    void saveWithCompletionOpen_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("stores");
        QTest::newRow("a name of the list") << "Groceries" << true;
        QTest::newRow("no envelope of that name") << "Nowhere" << false;
    }

    // Typed into the Envelope field, the completion list still open: one click on Save &
    // Close closes the list and saves, or says why it cannot.
    void saveWithCompletionOpen()
    {
        QFETCH(QString, typed);
        QFETCH(bool, stores);
        LedgerBudget b;
        XItemDialog d(simpleTemplate(b));
        d.simpleEnvelope->setAutoComplete(false);
        QVERIFY(showActive(d));
        d.simpleEnvelope->setFocus();
        d.simpleEnvelope->selectAll();
        QTest::keyClicks(d.simpleEnvelope, typed.left(2));
        QAbstractItemView* list = d.simpleEnvelope->completer()->popup();
        QTRY_VERIFY(list->isVisible());
        QTest::keyClicks(d.simpleEnvelope, typed.mid(2));
        if (stores)
            QVERIFY(list->isVisible());

        const qint32 before = b.doc.manager.slotCount();
        MessageBoxLog boxes;
        QPushButton* close = d.buttonBox->button(QDialogButtonBox::Close);
        // Through the window system, as a real click comes: the open list sees it first.
        QTest::mouseClick(d.windowHandle(), Qt::LeftButton, Qt::NoModifier,
                          close->mapTo(&d, close->rect().center()));
        QTRY_VERIFY(!list->isVisible());
        if (stores) {
            QTRY_COMPARE(d.result(), int(QDialog::Accepted));
            QVERIFY(!d.isVisible());
            QVERIFY(b.doc.manager.slotCount() > before);
            QCOMPARE(XTemplate(*b.item(d.xid)).envelope, b.groceries);
            QVERIFY(boxes.boxes().isEmpty());
        } else {
            QTRY_COMPARE(boxes.boxes().size(), 1);
            QVERIFY2(boxes.boxes().first().contains(QStringLiteral("\"Nowhere\" is not an envelope")),
                     qPrintable(boxes.boxes().first()));
            QVERIFY(d.isVisible());
            QCOMPARE(b.doc.manager.slotCount(), before);
        }
    }

    // A split line typed with the keys alone: the "+" button starts a line on its first
    // cell, and Tab and Shift+Tab walk its cells in the order they are shown.
    void splitLineByKeys()
    {
        LedgerBudget b;
        XItemDialog d(simpleTemplate(b));
        d.xType->setCurrentIndex(int(XTemplateForm::Kind::AccountMultiple));
        QVERIFY(showActive(d));
        MessageBoxLog boxes;
        XTemplateMultView* lines = d.actMultView;
        QTest::mouseClick(d.btnAddActMultItem, Qt::LeftButton);
        QVERIFY(lines->hasFocus());
        QCOMPARE(cellAt(lines), TemplatePyto);

        typeKeys(QStringLiteral("Lunch"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(cellAt(lines), TemplateEnvelope);
        typeKeys(QStringLiteral("Rent"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(cellAt(lines), TemplatePayment);
        typeKeys(QStringLiteral("12"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(cellAt(lines), TemplateDeposit);
        for (const int key : {TemplatePayment, TemplateEnvelope, TemplatePyto}) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
            QCOMPARE(cellAt(lines), key);
        }
        QCOMPARE(cellText(lines, 0, TemplatePyto), QStringLiteral("Lunch"));
        QCOMPARE(cellText(lines, 0, TemplateEnvelope), QStringLiteral("Rent"));
        QCOMPARE(cellText(lines, 0, TemplatePayment), QStringLiteral("12.00"));

        // A second line starts on its own first cell; Shift+Tab from there goes back to
        // the last cell of the line above, typed into nothing on the way.
        QTest::mouseClick(d.btnAddActMultItem, Qt::LeftButton);
        QCOMPARE(lines->currentIndex().row(), 1);
        QCOMPARE(cellAt(lines), TemplatePyto);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(lines->currentIndex().row(), 0);
        QCOMPARE(cellAt(lines), TemplateDeposit);
        QVERIFY(boxes.boxes().isEmpty());
        d.hide();
    }
};

QTEST_MAIN(TestEditorClicks)
#include "tst_editorclicks.moc"

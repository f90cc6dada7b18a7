// The transaction editor under the user's hands: a click on a button while a completion
// list is open, and a split line typed with the keyboard alone.

#include "foundation/ovlineedit.h"
#include "ledger/xitemdialog.h"
#include "ledger/xtemplatemultmodel.h"
#include "ledger/xtemplateform.h"
#include "ledger/xtemplatemultview.h"
#include "model/settingskeys.h"
#include "model/xtemplate.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QPointer>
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

    void refusedCellKeepsItsPlace_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::newRow("tab") << int(Qt::Key_Tab) << int(Qt::NoModifier);
        QTest::newRow("shift tab") << int(Qt::Key_Backtab) << int(Qt::ShiftModifier);
        QTest::newRow("return") << int(Qt::Key_Return) << int(Qt::NoModifier);
    }

    // An amount typed one cell too far to the left, into the Envelope cell of a line that
    // names an envelope: once the refusal has said why, its editor is still open on that
    // cell with the text as typed and the focus, for the user to correct it.
    void refusedCellKeepsItsPlace()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        LedgerBudget b;
        XItemDialog d(simpleTemplate(b));
        d.xType->setCurrentIndex(int(XTemplateForm::Kind::AccountMultiple));
        QVERIFY(showActive(d));
        XTemplateMultView* lines = d.actMultView;
        startLine(d, d.btnAddActMultItem, QStringLiteral("Rent"));
        QCOMPARE(cellText(lines, 0, TemplateEnvelope), QStringLiteral("Rent"));

        MessageBoxLog boxes;
        QPointer<QLineEdit> kept = typeIntoEnvelopeCell(lines, QStringLiteral("12"));
        QVERIFY(kept);
        QTest::keyClick(kept, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QTRY_COMPARE(boxes.boxes().size(), 1);
        QVERIFY2(boxes.boxes().first().contains(QStringLiteral("\"12\" is not an envelope")),
                 qPrintable(boxes.boxes().first()));
        drainEvents();
        QVERIFY2(kept && kept->isVisible(), "the refused cell's editor closed");
        QCOMPARE(kept->text(), QStringLiteral("12"));
        QCOMPARE(d.focusWidget(), kept.data());
        QCOMPARE(cellAt(lines), TemplateEnvelope);
        QCOMPARE(lines->currentIndex().row(), 0);
        QCOMPARE(cellText(lines, 0, TemplateEnvelope), QStringLiteral("Rent"));
        QCOMPARE(boxes.boxes().size(), 1);
        d.hide();
    }

    void refusalAdviceFollowed_data()
    {
        QTest::addColumn<bool>("accountLine");
        QTest::newRow("envelope line") << false;
        QTest::newRow("account transfer line") << true;
    }

    // The refusal says "press Escape to keep the envelope (account) it has": Escape in the
    // cell puts that name back and leaves the focus on the cell, without reaching the
    // editor's own question; Save & Close then stores the line with its name.
    void refusalAdviceFollowed()
    {
        QFETCH(bool, accountLine);
        LedgerBudget b;
        b.doc.settings.setValue(SettingsScope::Application,
                                QStringLiteral("AccountSettings.enableMultActXfer"), accountLine);
        XItemDialog d(simpleTemplate(b));
        d.xType->setCurrentIndex(int(XTemplateForm::Kind::AccountMultiple));
        QVERIFY(showActive(d));
        XTemplateMultView* lines = d.actMultView;
        const QString name = accountLine ? QStringLiteral("Savings") : QStringLiteral("Rent");
        startLine(d, accountLine ? d.btnAddActMultActItem : d.btnAddActMultItem, name);
        QCOMPARE(cellText(lines, 0, TemplateEnvelope), name);

        MessageBoxLog boxes;
        QPointer<QLineEdit> kept = typeIntoEnvelopeCell(lines, QStringLiteral("12"));
        QVERIFY(kept);
        QTest::keyClick(kept, Qt::Key_Tab);
        QTRY_COMPARE(boxes.boxes().size(), 1);
        QVERIFY2(boxes.boxes().first().contains(accountLine ? QStringLiteral("to keep the account it has")
                                                            : QStringLiteral("to keep the envelope it has")),
                 qPrintable(boxes.boxes().first()));
        drainEvents();
        QVERIFY2(kept && kept->isVisible(), "the refused cell's editor closed");

        // The box has gone; the user is back in the editor's window, typing in the cell.
        QApplication::setActiveWindow(&d);
        QTRY_VERIFY(QApplication::focusWidget() == kept);
        QTest::keyClick(kept, Qt::Key_Escape);
        drainEvents();
        QVERIFY(!kept || !kept->isVisible());
        QVERIFY(d.isVisible());
        QCOMPARE(boxes.boxes().size(), 1);
        QCOMPARE(cellText(lines, 0, TemplateEnvelope), name);
        QCOMPARE(QApplication::focusWidget(), lines);
        QCOMPARE(cellAt(lines), TemplateEnvelope);

        QTest::mouseClick(d.buttonBox->button(QDialogButtonBox::Close), Qt::LeftButton);
        QTRY_COMPARE(d.result(), int(QDialog::Accepted));
        QCOMPARE(boxes.boxes().size(), 1);
        const XTemplate stored(*b.item(d.xid));
        QCOMPARE(stored.actKidList.size(), 1);
        if (accountLine)
            QCOMPARE(stored.actKidList.first().account, b.savings);
        else
            QCOMPARE(stored.actKidList.first().envelope, b.rent);
    }

    // The same advice in the editor's own name fields: after the refusal at Save & Close,
    // Escape in the refused field puts back the name it had, and does not leave the editor
    // (where "save changes?" would refuse again or throw the whole entry away).
    void formAdviceFollowed_data()
    {
        QTest::addColumn<bool>("account");
        QTest::newRow("envelope field") << false;
        QTest::newRow("account field") << true;
    }

    void formAdviceFollowed()
    {
        QFETCH(bool, account);
        LedgerBudget b;
        XItemDialog d(simpleTemplate(b));
        OvLineEdit* field = account ? d.simpleAccount : d.simpleEnvelope;
        field->setAutoComplete(false);
        QVERIFY(showActive(d));
        const QString had = field->text();
        QCOMPARE(had, account ? QStringLiteral("Checking") : QStringLiteral("Food"));
        field->setFocus();
        field->selectAll();
        QTest::keyClicks(field, QStringLiteral("Nowhere"));
        if (QApplication::activePopupWidget())
            QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape);

        MessageBoxLog boxes;
        QTest::mouseClick(d.buttonBox->button(QDialogButtonBox::Close), Qt::LeftButton);
        QTRY_COMPARE(boxes.boxes().size(), 1);
        QVERIFY2(boxes.boxes().first().contains(account ? QStringLiteral("to keep the account it has")
                                                        : QStringLiteral("to keep the envelope it has")),
                 qPrintable(boxes.boxes().first()));
        drainEvents();
        QApplication::setActiveWindow(&d);
        QTRY_VERIFY(QApplication::focusWidget() == field);
        QCOMPARE(field->text(), QStringLiteral("Nowhere"));

        QTest::keyClick(field, Qt::Key_Escape);
        drainEvents();
        QVERIFY2(d.isVisible(), "Escape left the editor");
        QCOMPARE(boxes.boxes().size(), 1);
        QCOMPARE(field->text(), had);
        QCOMPARE(QApplication::focusWidget(), field);

        // Save & Close then stores the transaction with the names it had.
        QTest::mouseClick(d.buttonBox->button(QDialogButtonBox::Close), Qt::LeftButton);
        QTRY_COMPARE(d.result(), int(QDialog::Accepted));
        QCOMPARE(boxes.boxes().size(), 1);
        const XTemplate stored(*b.item(d.xid));
        QCOMPARE(stored.account, b.checking);
        QCOMPARE(stored.envelope, b.food);
    }

private:
    // Adds a line with the button and types its description and its name by the keys, as a
    // user does; the cursor stands on the line's amount afterwards.
    static void startLine(XItemDialog& d, QToolButton* add, const QString& name)
    {
        QTest::mouseClick(add, Qt::LeftButton);
        QCOMPARE(cellAt(d.actMultView), TemplatePyto);
        typeKeys(QStringLiteral("Lunch"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        typeKeys(name);
        // A name list open over the editor takes the first Tab.
        if (QApplication::activePopupWidget())
            QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(cellAt(d.actMultView), TemplatePayment);
    }

    // Goes back to the line's name cell by Shift+Tab and types over its name; answers the
    // open editor.
    static QLineEdit* typeIntoEnvelopeCell(XTemplateMultView* lines, const QString& text)
    {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
        if (cellAt(lines) != TemplateEnvelope)
            return nullptr;
        typeKeys(text);
        if (QApplication::activePopupWidget())
            QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape);
        auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        return editor && editor->text() == text ? editor : nullptr;
    }
};

QTEST_MAIN(TestEditorClicks)
#include "tst_editorclicks.moc"

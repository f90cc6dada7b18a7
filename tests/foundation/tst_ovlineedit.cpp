/*
 * Drives the completing line edit through its completer and through its own key, mouse, focus and
 * show handling. Most tests build the field with an item list, a sort flag and a third flag. They
 * then either call onChanged directly on set text or type into a shown window, and compare the
 * resulting text and cursor. completerSettings and indexOfText inspect the QCompleter the field
 * builds, its model and the lookup by exact text. The pop-up and focus tests show a window and
 * wait for it to be exposed before moving focus or sending keys.
 */
#include "foundation/ovlineedit.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QKeyEvent>
#include <QSignalSpy>
#include <QStringListModel>
#include <QTest>

class TestOvLineEdit : public QObject
{
    Q_OBJECT

private slots:
    void completion_data();
    void completion();
    void typedCompletion();
    void foldedCompletion_data();
    void foldedCompletion();
    void typedNames_data();
    void typedNames();
    void nameListSetUp();
    void emptyListLeavesText();
    void completerSettings();
    void indexOfText();
    void downOpensPopup_data();
    void downOpensPopup();
    void doubleClick_data();
    void doubleClick();
    void popupOnFocus();
    void pendingKeyReplayed();
    void pickingEmitsSignal();
    void noCompleter();
};

namespace {
// Both items start with "G", so "Gr" picks one item and "Ga" picks the other.
const QStringList kItems{QStringLiteral("Groceries"), QStringLiteral("Gas")};
}

void TestOvLineEdit::completion_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("cursor");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("cursorAfter");

    // Completion looks only at the text before the cursor and matches it without regard to case
    // against the start of each item. It fills in the rest of the item and leaves the cursor where
    // typing stopped, with nothing selected: "Gr" with the cursor at 2 becomes "Groceries" with
    // the cursor still at 2.
    QTest::newRow("prefix") << "Gr" << 2 << "Groceries" << 2;
    QTest::newRow("other case") << "gr" << 2 << "Groceries" << 2;
    QTest::newRow("unknown tail kept as typed") << "Grx" << 3 << "Grx" << 3;
    QTest::newRow("exact item unchanged") << "Gas" << 3 << "Gas" << 3;
    // Typed text after the cursor that no item continues stops completion, even though "Ga" alone
    // would give "Gas".
    QTest::newRow("typed text after the cursor kept") << "Gaxyz" << 2 << "Gaxyz" << 2;
    QTest::newRow("nothing matches: kept as typed") << "xyz" << 3 << "xyz" << 3;
    QTest::newRow("nothing before the cursor: kept") << "Gr" << 0 << "Gr" << 0;
    QTest::newRow("empty stays empty") << "" << 0 << "" << 0;
}

void TestOvLineEdit::completion()
{
    QFETCH(QString, typed);
    QFETCH(int, cursor);
    QFETCH(QString, text);
    QFETCH(int, cursorAfter);

    OvLineEdit edit(kItems, false, false);
    edit.setText(typed);
    edit.setCursorPosition(cursor);
    edit.setAutoComplete(true);
    // Calling the handler directly runs completion on the text and cursor set above, without a
    // shown window or typed keys.
    edit.onChanged(edit.text());
    QCOMPARE(edit.text(), text);
    QCOMPARE(edit.cursorPosition(), cursorAfter);
    QVERIFY(!edit.hasSelectedText());
}

// A name completes in one Unicode form and lowered as the user's locale lowers letters.
void TestOvLineEdit::foldedCompletion_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("text");

    QTest::newRow("tr_TR dotted capital I") << "tr_TR"
                                            << "izm" << QStringLiteral("\u0130zmir Rent");
    QTest::newRow("tr_TR I is no i") << "tr_TR"
                                     << "Izm"
                                     << "Izm";
    // The accent typed as a separate combining character must match the item's single accented
    // letter, so both sides are brought to one form before comparing; without the accent, "cafe "
    // matches nothing.
    QTest::newRow("accent as its own character")
        << "en_US" << QStringLiteral("cafe\u0301 ") << QStringLiteral("Caf\u00e9 Fund");
    QTest::newRow("no accent") << "en_US"
                               << "cafe "
                               << "cafe ";
}

void TestOvLineEdit::foldedCompletion()
{
    QFETCH(QString, locale);
    QFETCH(QString, typed);
    QFETCH(QString, text);
    const QLocale before;
    // The default locale is set before the field is built and stays in force through onChanged.
    QLocale::setDefault(QLocale(locale));
    OvLineEdit edit(QStringList{QStringLiteral("\u0130zmir Rent"), QStringLiteral("Caf\u00e9 Fund")}, false,
                    false);
    edit.setText(typed);
    edit.setCursorPosition(int(typed.size()));
    edit.setAutoComplete(true);
    edit.onChanged(edit.text());
    // The locale is restored before QCOMPARE, which returns on failure, so a failing row cannot
    // leave the Turkish default in place for later tests.
    QLocale::setDefault(before);
    QCOMPARE(edit.text(), text);
}

void TestOvLineEdit::typedCompletion()
{
    QWidget window;
    // The third constructor argument is true and setAutoComplete is never called, yet typed keys
    // complete.
    auto* edit = new OvLineEdit(kItems, false, true, &window);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    edit->setFocus();

    QTest::keyClicks(edit, QStringLiteral("Gr"));
    // Typing reaches the same completion as onChanged, and the cursor stays after the two typed
    // letters.
    QCOMPARE(edit->text(), QStringLiteral("Groceries"));
    QCOMPARE(edit->cursorPosition(), 2);
    // Once the typed text begins no item, the field holds exactly what was typed.
    QTest::keyClick(edit, Qt::Key_X);
    QCOMPARE(edit->text(), QStringLiteral("Grx"));
    QCOMPARE(edit->cursorPosition(), 3);
}

// Keys typed as the user would into a list in case-sensitive order ("apple" last), which a
// case-insensitive search by halves misses: the field set up as a name list, and one that
// declares its list sorted case-insensitively.
void TestOvLineEdit::typedNames_data()
{
    QTest::addColumn<bool>("nameList");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("text");

    const struct
    {
        const char* name;
        const char* keys;
        const char* text;
    } cases[] = {
        {"exact name", "Bills", "Bills"},
        {"unique prefix", "Ch", "Checking"},
        {"prefix in another case", "AP", "apple"},
        {"unknown tail kept", "Chx", "Chx"},
        {"shares a prefix with a name", "Chase", "Chase"},
        {"typed past a name, back to its prefix", "Chx\b", "Checking"},
        {"name typed to its end", "Checking", "Checking"},
        {"completed, then erased", "C\b", ""},
        {"unknown name kept", "Nope", "Nope"},
        {"typed, then cleared", "No\b\b", ""},
    };
    // Every case runs twice, once for each way of setting up the list, which gives 20 rows.
    for (const bool nameList : {true, false}) {
        for (const auto& c : cases)
            QTest::addRow("%s, %s", nameList ? "name list" : "declared sorted", c.name)
                << nameList << QString::fromLatin1(c.keys) << QString::fromLatin1(c.text);
    }
}

void TestOvLineEdit::typedNames()
{
    QFETCH(bool, nameList);
    QFETCH(QString, keys);
    QFETCH(QString, text);

    // "Ch" has one match, "Checking", while "C" starts both "Card" and "Checking". keyClicks sends
    // "\b" as Backspace, so "Chx\b" returns to "Ch" and completes again.
    const QStringList names{"Bills", "Card", "Checking", "Savings", "apple"};
    QWidget window;
    // The name-list variant calls setNameList on a bare field. The other variant passes true as
    // the sort flag for a list that is not sorted without regard to case.
    OvLineEdit* edit = nameList ? new OvLineEdit(&window) : new OvLineEdit(names, true, true, &window);
    if (nameList)
        edit->setNameList(names);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    edit->setFocus();

    QTest::keyClicks(edit, keys);
    QCOMPARE(edit->text(), text);
}

// A name list keeps the order it is given and opens as soon as the field takes the focus.
void TestOvLineEdit::nameListSetUp()
{
    const QStringList names{QStringLiteral("Bills"), QStringLiteral("apple")};
    QWidget window;
    // first exists only to hold the focus, so that the later setFocus on edit is a real focus
    // change.
    auto* first = new OvLineEdit(&window);
    auto* edit = new OvLineEdit(&window);
    edit->move(0, 40);
    edit->setNameList(names);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    first->setFocus();

    QCompleter* completer = edit->completer();
    QVERIFY(completer);
    // setNameList keeps the names unsorted and in the given order, and it opens the pop-up on
    // focus without a setPopupOnFocus call.
    QCOMPARE(completer->modelSorting(), QCompleter::UnsortedModel);
    QCOMPARE(qobject_cast<QStringListModel*>(completer->model())->stringList(), names);
    QVERIFY(!completer->popup()->isVisible());
    edit->setFocus();
    QVERIFY(completer->popup()->isVisible());
}

void TestOvLineEdit::emptyListLeavesText()
{
    // With an empty list there is nothing to complete, so the set text and its cursor at the end,
    // 4, stay as they are.
    OvLineEdit edit(QStringList(), false, true);
    edit.setText(QStringLiteral("Rent"));
    QCOMPARE(edit.text(), QStringLiteral("Rent"));
    QCOMPARE(edit.cursorPosition(), 4);
}

void TestOvLineEdit::completerSettings()
{
    OvLineEdit edit(kItems, true, false);
    QCompleter* completer = edit.completer();
    QVERIFY(completer);
    // The field owns the completer and the completer owns its string-list model, so both are
    // destroyed with the field.
    QCOMPARE(completer->parent(), &edit);
    // Unfiltered pop-up mode lists every item whatever the typed text, which downOpensPopup relies
    // on for its two rows.
    QCOMPARE(completer->completionMode(), QCompleter::UnfilteredPopupCompletion);
    QCOMPARE(completer->caseSensitivity(), Qt::CaseInsensitive);
    QCOMPARE(completer->modelSorting(), QCompleter::CaseInsensitivelySortedModel);
    QCOMPARE(completer->popup()->styleSheet(), QStringLiteral("QScrollBar { width: 1.2em; }"));
    QVERIFY(qobject_cast<QStringListModel*>(completer->model()));
    QCOMPARE(completer->model()->parent(), completer);

    OvLineEdit plain;
    QVERIFY(!plain.completer());
    // A field built without a list has no completer until setCompletionList makes one, and false
    // here asks for an unsorted model.
    plain.setCompletionList(kItems, false);
    QVERIFY(plain.completer());
    QCOMPARE(plain.completer()->modelSorting(), QCompleter::UnsortedModel);
    QCOMPARE(plain.indexOfText(QStringLiteral("Gas")), 1);
    // A second call replaces the list instead of adding to it: "Gas" is gone and "Rent" is row 0.
    plain.setCompletionList({QStringLiteral("Rent")}, false);
    QCOMPARE(plain.indexOfText(QStringLiteral("Rent")), 0);
    QCOMPARE(plain.indexOfText(QStringLiteral("Gas")), -1);
}

void TestOvLineEdit::indexOfText()
{
    OvLineEdit edit(kItems, false, false);
    // indexOfText needs an exact, case-sensitive match and gives -1 for no match, for a null
    // string or when there is no completer.
    QCOMPARE(edit.indexOfText(QStringLiteral("Gas")), 1);
    QCOMPARE(edit.indexOfText(QStringLiteral("gas")), -1);
    QCOMPARE(edit.indexOfText(QString()), -1);
    OvLineEdit plain;
    QCOMPARE(plain.indexOfText(QStringLiteral("Gas")), -1);
}

void TestOvLineEdit::downOpensPopup_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("current");

    // The highlighted row is the one equal to the text, so a mere prefix such as "Ga" highlights
    // none.
    QTest::newRow("equal entry highlighted") << "Gas" << 1;
    QTest::newRow("no equal entry") << "Ga" << -1;
}

void TestOvLineEdit::downOpensPopup()
{
    QFETCH(QString, text);
    QFETCH(int, current);

    QWidget window;
    auto* edit = new OvLineEdit(kItems, false, false, &window);
    edit->setText(text);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    edit->setFocus();

    QAbstractItemView* popup = edit->completer()->popup();
    QVERIFY(!popup->isVisible());
    // Down opens the pop-up on the whole list, 2 rows even for "Ga", and leaves the text
    // unchanged.
    QTest::keyClick(edit, Qt::Key_Down);
    QVERIFY(popup->isVisible());
    QCOMPARE(popup->model()->rowCount(), 2);
    QCOMPARE(popup->currentIndex().row(), current);
    QCOMPARE(edit->text(), text);
}

void TestOvLineEdit::doubleClick_data()
{
    QTest::addColumn<bool>("popupOnDoubleClick");
    QTest::newRow("opens the pop-up") << true;
    QTest::newRow("only selects a word") << false;
}

void TestOvLineEdit::doubleClick()
{
    QFETCH(bool, popupOnDoubleClick);

    QWidget window;
    auto* edit = new OvLineEdit(kItems, false, false, &window);
    edit->setText(QStringLiteral("Gas"));
    edit->setPopupOnDoubleClick(popupOnDoubleClick);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    // The double-click lands at x = 5 at mid-height, on the word "Gas", so that word is selected
    // when no pop-up opens.
    QTest::mouseDClick(edit, Qt::LeftButton, Qt::NoModifier, QPoint(5, edit->height() / 2));
    QCOMPARE(edit->completer()->popup()->isVisible(), popupOnDoubleClick);
    if (!popupOnDoubleClick)
        QCOMPARE(edit->selectedText(), QStringLiteral("Gas"));
}

void TestOvLineEdit::popupOnFocus()
{
    QWidget window;
    auto* first = new OvLineEdit(&window);
    auto* edit = new OvLineEdit(kItems, false, false, &window);
    first->move(0, 0);
    edit->move(0, 40);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    first->setFocus();

    edit->setFocus();
    // By default the pop-up stays shut on focus. It is hidden anyway and focus moves back to
    // first, so the next setFocus is a new focus-in.
    QVERIFY(!edit->completer()->popup()->isVisible());
    edit->completer()->popup()->hide();
    first->setFocus();
    edit->setPopupOnFocus(true);
    edit->setFocus();
    QVERIFY(edit->completer()->popup()->isVisible());
}

void TestOvLineEdit::pendingKeyReplayed()
{
    QWidget window;
    auto* edit = new OvLineEdit(kItems, false, false, &window);
    // The field is hidden, so a key sent to it is accepted and held instead of typed.
    edit->hide();
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    QKeyEvent press(QEvent::KeyPress, Qt::Key_R, Qt::NoModifier, QStringLiteral("R"));
    QCoreApplication::sendEvent(edit, &press);
    QVERIFY(press.isAccepted());
    QCOMPARE(edit->text(), QString());

    edit->show();
    // Showing the field replays the held key and gives the field the focus.
    QCOMPARE(edit->text(), QStringLiteral("R"));
    QVERIFY(edit->hasFocus());

    // Shown again with nothing pending, nothing is typed a second time.
    edit->hide();
    edit->show();
    QCOMPARE(edit->text(), QStringLiteral("R"));
}

void TestOvLineEdit::pickingEmitsSignal()
{
    QWidget window;
    auto* edit = new OvLineEdit(kItems, false, false, &window);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    edit->setFocus();
    // onCompleterSelected is a signal of the field, watched here for the pick made in the pop-up.
    QSignalSpy spy(edit, &OvLineEdit::onCompleterSelected);

    QTest::keyClick(edit, Qt::Key_Down);
    QAbstractItemView* popup = edit->completer()->popup();
    QVERIFY(popup->isVisible());
    // Row 1 is "Gas". Return on the pop-up picks it, fills the field and emits the signal once.
    popup->setCurrentIndex(popup->model()->index(1, 0));
    QTest::keyClick(popup, Qt::Key_Return);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(edit->text(), QStringLiteral("Gas"));
}

void TestOvLineEdit::noCompleter()
{
    QWidget window;
    // Every completion entry point runs on a field that never got a completer. Only the typed text
    // is checked, and selectRow(0) is called just to run it.
    auto* edit = new OvLineEdit(&window);
    edit->setAutoComplete(true);
    edit->setPopupOnFocus(true);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    edit->setFocus();
    QTest::keyClicks(edit, QStringLiteral("Gr"));
    QTest::keyClick(edit, Qt::Key_Down);
    QTest::mouseDClick(edit, Qt::LeftButton);
    QCOMPARE(edit->text(), QStringLiteral("Gr"));
    edit->selectRow(0);
}

QTEST_MAIN(TestOvLineEdit)
#include "tst_ovlineedit.moc"

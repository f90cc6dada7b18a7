// What a typed entry means is the same in every place that takes it: an emptied amount field
// is 0 for itself alone, a name of no envelope or account is refused with the reason and
// nothing booked elsewhere, and a pasted tab or line break in a text becomes a space. Each
// case runs through every place it applies to: the ledger cells, the transaction editor,
// the split-line table and search and replace.
#include "foundation/ovformula.h"
#include "foundation/ovmoney.h"
#include "ledger/xitemdialog.h"
#include "ledger/xmodel.h"
#include "ledger/xtableview.h"
#include "ledger/xtemplatemultmodel.h"
#include "ledger/xtemplatemultview.h"
#include "ledger/xviewconfig.h"
#include "model/xmanager.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QtTest>

#include <algorithm>

#include "tests/ledger/ledgerbudget.h"
#include "tests/support/keptrefusal.h"
#include "tests/support/fixedclock.h"
#include "tests/support/messageboxlog.h"

namespace {

// Replaces what the field holds by the text as typed, and leaves the field.
void typeAndLeave(QLineEdit* field, const QString& text)
{
    field->setFocus();
    field->selectAll();
    if (text.isEmpty())
        QTest::keyClick(field, Qt::Key_Backspace);
    else
        QTest::keyClicks(field, text);
    emit field->editingFinished();
}

// Replaces what the field holds by the text through the clipboard, as a paste does.
void pasteInto(QLineEdit* field, const QString& text)
{
    field->setFocus();
    field->selectAll();
    QGuiApplication::clipboard()->setText(text);
    field->paste();
    emit field->editingFinished();
}

// Typed where the keys can type it, else pasted: the test's keys are those of ASCII.
void enterAndLeave(QLineEdit* field, const QString& text)
{
    const bool ascii = std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x80; });
    if (ascii)
        typeAndLeave(field, text);
    else
        pasteInto(field, text);
}

// The editor of a stored transaction, opened from the Checking ledger and shown.
struct Editor
{
    Editor(qint32 xid, Ledger& ledger)
        : dialog(xid, ledger.model.newTemplate, &ledger.view, XDataField::None, &ledger.view)
    {
        dialog.show();
    }
    void save() { dialog.buttonBox->button(QDialogButtonBox::Close)->click(); }

    XItemDialog dialog;
};

int columnOf(int key)
{
    for (int column = 0; column < 8; ++column)
        if (XTemplateMultModel::columnKey(column) == key)
            return column;
    return -1;
}

} // namespace

class TestTypedEntries : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void emptiedAmountIsZeroForItselfAlone_data();
    void emptiedAmountIsZeroForItselfAlone();
    void unknownNameIsRefused_data();
    void unknownNameIsRefused();
    void pastedTextIsOneLine_data();
    void pastedTextIsOneLine();
    void localeDates_data();
    void localeDates();
    void ownDigitAmounts_data();
    void ownDigitAmounts();
};

void TestTypedEntries::init()
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

void TestTypedEntries::cleanup()
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

void TestTypedEntries::emptiedAmountIsZeroForItselfAlone_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("shape"); // "simple" or "transfer" (95.62 from Checking to Savings)
    QTest::addColumn<QString>("typed"); // the field typed into first, "" none
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("emptied"); // the field emptied and left
    QTest::addColumn<qint64>("stored");

    // Amounts are written with a decimal point in every locale; the rule holds in each.
    for (const char* locale : {"en_US", "de_DE"}) {
        const QString fifty = QStringLiteral("50.25");
        QTest::addRow("%s, payment typed, deposit emptied", locale)
            << locale << "simple"
            << "payment" << fifty << "deposit" << qint64(-5025);
        QTest::addRow("%s, deposit typed, payment emptied", locale)
            << locale << "simple"
            << "deposit" << fifty << "payment" << qint64(5025);
        QTest::addRow("%s, transfer, far payment emptied", locale) << locale << "transfer"
                                                                   << ""
                                                                   << ""
                                                                   << "xferPaymentTo" << qint64(-9562);
        QTest::addRow("%s, transfer, payment typed, far payment emptied", locale)
            << locale << "transfer"
            << "payment" << fifty << "xferPaymentTo" << qint64(-5025);
        QTest::addRow("%s, transfer, own deposit emptied", locale) << locale << "transfer"
                                                                   << ""
                                                                   << ""
                                                                   << "deposit" << qint64(-9562);
    }
}

// An amount field left empty is 0 for itself and for the field showing the same amount from
// the other side of a transfer; the amount typed in the other field is what is stored.
void TestTypedEntries::emptiedAmountIsZeroForItselfAlone()
{
    QFETCH(QString, locale);
    QFETCH(QString, shape);
    QFETCH(QString, typed);
    QFETCH(QString, amount);
    QFETCH(QString, emptied);
    QFETCH(qint64, stored);

    QLocale::setDefault(QLocale(locale));
    LedgerBudget b;
    const qint32 xid = shape == QLatin1String("transfer")
                           ? b.transfer(b.checking, b.savings, -1, -1, QDate(2024, 6, 4), 9562, "Move")
                           : b.simple(b.checking, b.food, QDate(2024, 6, 5), -2550, "Mart Big");
    Ledger ledger(LedgerSide::Account, b.checking);
    Editor editor(xid, ledger);
    XItemDialog& d = editor.dialog;
    const testsupport::MessageBoxLog answers;
    if (!typed.isEmpty())
        typeAndLeave(d.findChild<QLineEdit*>(typed), amount);
    typeAndLeave(d.findChild<QLineEdit*>(emptied), QString());
    editor.save();
    drainEvents();
    QCOMPARE(answers.boxes(QStringLiteral("|")), QStringList());
    QCOMPARE(b.data(xid).amount, stored);
}

void TestTypedEntries::unknownNameIsRefused_data()
{
    QTest::addColumn<QString>("place");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("refusal");

    const QString noEnvelope = QStringLiteral(
        "\"%1\" is not an envelope. Pick one from the list, or press Escape to keep the envelope it has.");
    const QString noAccount = QStringLiteral("\"%1\" is not an account that can hold transactions. Pick one "
                                             "from the list, or press Escape to keep the account it has.");
    const QList<QPair<const char*, bool>> places{
        {"Envelope cell", false},        {"Account cell", true},         {"Envelope/Transfer cell", false},
        {"Account/Transfer cell", true}, {"split envelope line", false}, {"split account line", true},
        {"new split line", false},       {"editor envelope", false},     {"editor account", true},
    };
    for (const auto& [place, account] : places) {
        QTest::addRow("%s, unknown", place)
            << place << "Nowhere" << (account ? noAccount : noEnvelope).arg("Nowhere");
        if (account)
            QTest::addRow("%s, a group", place) << place << "Banks" << noAccount.arg("Banks");
    }
}

// A typed name that names no envelope, or no account that can hold transactions, is refused
// with the same reason in every place that takes one, and nothing is stored: the record
// keeps its envelope or account, a new split line is not booked in the root envelope.
void TestTypedEntries::unknownNameIsRefused()
{
    QFETCH(QString, place);
    QFETCH(QString, name);
    QFETCH(QString, refusal);

    LedgerBudget b;
    const qint32 simple = b.simple(b.checking, b.food, QDate(2024, 6, 5), -2550, "Mart Big");
    const qint32 split =
        b.accountMultiple(b.checking, QDate(2024, 6, 3),
                          {{ActMultKid, b.food, -5000}, {ActMultKidXfer, b.savings, -2000}}, "Split Mart");
    const QByteArray before = b.storeBytes();
    const QString expected = QStringLiteral("Transaction Error|") + refusal;

    if (place.endsWith(QLatin1String("cell"))) {
        const bool envelopeLedger = place == QLatin1String("Account/Transfer cell");
        Ledger ledger(envelopeLedger ? LedgerSide::Envelope : LedgerSide::Account,
                      envelopeLedger ? b.food : b.checking);
        const XDataField field = place == QLatin1String("Envelope cell")  ? XDataField::Envelope
                                 : place == QLatin1String("Account cell") ? XDataField::Account
                                                                          : XDataField::OtherSide;
        const testsupport::MessageBoxLog answers;
        QVERIFY(!ledger.model.setData(ledger.cell(simple, field), name));
        drainEvents();
        // The model keeps its refusal for the view that asked to show.
        QCOMPARE(answers.boxes(QStringLiteral("|")), QStringList());
        QCOMPARE(testsupport::keptRefusal(ledger.model),
                 QStringList{QStringLiteral("Transaction Error: ") + refusal});
        QCOMPARE(b.storeBytes(), before);
        return;
    }

    Ledger ledger(LedgerSide::Account, b.checking);
    if (place.startsWith(QLatin1String("editor"))) {
        Editor editor(simple, ledger);
        QLineEdit* field = place == QLatin1String("editor account") ? editor.dialog.simpleAccount
                                                                    : editor.dialog.simpleEnvelope;
        typeAndLeave(field, name);
        const testsupport::MessageBoxLog answers;
        editor.save();
        drainEvents();
        QCOMPARE(answers.boxes(QStringLiteral("|")), QStringList{expected});
        QCOMPARE(field->text(), name);
        QVERIFY(editor.dialog.isVisible());
        QCOMPARE(b.storeBytes(), before);
        editor.dialog.done(QDialog::Rejected);
        return;
    }

    Editor editor(split, ledger);
    XItemDialog& d = editor.dialog;
    XTemplateMultModel* lines = d.actMultView->model;
    int row = -1;
    if (place == QLatin1String("new split line")) {
        d.onAddMultAct();
        row = int(d.actKidList.size()) - 1;
    } else {
        const qint32 wanted = place == QLatin1String("split account line") ? ActMultKidXfer : ActMultKid;
        for (int i = 0; i < d.actKidList.size(); ++i)
            if (d.actKidList.at(i).type == wanted)
                row = i;
    }
    QVERIFY(row >= 0);
    const XTemplate lineBefore = d.actKidList.at(row);
    {
        const testsupport::MessageBoxLog answers;
        QVERIFY(!lines->setData(lines->index(row, columnOf(TemplateEnvelope)), name));
        drainEvents();
        QCOMPARE(answers.boxes(QStringLiteral("|")), QStringList());
        QCOMPARE(testsupport::keptRefusal(*lines),
                 QStringList{QStringLiteral("Transaction Error: ") + refusal});
    }
    QCOMPARE(d.actKidList.at(row).envelope, lineBefore.envelope);
    QCOMPARE(d.actKidList.at(row).account, lineBefore.account);
    d.done(QDialog::Rejected);
    QCOMPARE(b.storeBytes(), before);
}

void TestTypedEntries::pastedTextIsOneLine_data()
{
    QTest::addColumn<QString>("place");
    QTest::addColumn<int>("field");

    for (const auto& [name, field] : QList<QPair<const char*, XDataField>>{
             {"payee", XDataField::Pyto}, {"memo", XDataField::Memo}, {"code", XDataField::Code}}) {
        QTest::addRow("ledger cell, %s", name) << "cell" << int(field);
        QTest::addRow("editor, %s", name) << "editor" << int(field);
        QTest::addRow("search and replace, %s", name) << "replace" << int(field);
    }
}

// A tab or a line break that reaches a single-line text, typed into a cell, pasted into the
// editor or put there by a replacement, is stored as a space.
void TestTypedEntries::pastedTextIsOneLine()
{
    QFETCH(QString, place);
    QFETCH(int, field);

    LedgerBudget b;
    const qint32 xid = b.simple(b.checking, b.food, QDate(2024, 6, 5), -2550, "Mart", "12", "Mart");
    const QString pasted = QStringLiteral("A\tB\nC\r\nD");
    const QString stored = QStringLiteral("A B C  D");
    Ledger ledger(LedgerSide::Account, b.checking);
    const testsupport::MessageBoxLog answers;
    if (place == QLatin1String("cell")) {
        QVERIFY(ledger.model.setData(ledger.cell(xid, XDataField(field)), pasted));
    } else if (place == QLatin1String("editor")) {
        Editor editor(xid, ledger);
        XItemDialog& d = editor.dialog;
        QLineEdit* edit = XDataField(field) == XDataField::Pyto   ? static_cast<QLineEdit*>(d.pyto)
                          : XDataField(field) == XDataField::Memo ? d.memo
                                                                  : d.code;
        pasteInto(edit, pasted);
        editor.save();
    } else {
        XSearchReplaceInfo info;
        info.find = XDataField(field) == XDataField::Code ? QStringLiteral("12") : QStringLiteral("Mart");
        info.replace = pasted;
        info.inCode = XDataField(field) == XDataField::Code;
        info.inMemo = XDataField(field) == XDataField::Memo;
        info.inPyto = XDataField(field) == XDataField::Pyto;
        b.doc.manager.replaceAll(ledger.model.rows, info);
    }
    drainEvents();
    QCOMPARE(answers.boxes(QStringLiteral("|")), QStringList());
    QCOMPARE(b.item(xid)->getField(XDataField(field)).toString(), stored);
}

// A date typed as people of each language write it reads the same in a ledger's Date cell,
// in the editor and in the quick filter: in the locale's order of year, month and day, its
// own signs and blanks and its era, or refused with the reason and nothing stored. Today is
// 26 June 2025.
void TestTypedEntries::localeDates_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("place"); // "cell", "editor" or "quick filter"
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDate>("expected"); // null: refused

    const QString kanji = QString::fromUtf8("3\u67081\u65e5");
    const char* const texts[] = {"3/1", "6.1.", "06. 01.", "24.3.1", "24/12/31", "kanji", "1/6/2567"};
    struct Meant
    {
        const char* locale;
        QDate dates[7];
    };
    const QDate no;
    const QDate march1(2025, 3, 1);
    const QDate june1(2025, 6, 1);
    const QDate january3(2025, 1, 3);
    const QDate january6(2025, 1, 6);
    const QDate ymd1(2024, 3, 1);
    const QDate ymd31(2024, 12, 31);
    const Meant meant[] = {
        {"ja_JP", {march1, june1, june1, ymd1, ymd31, march1, QDate(2567, 1, 6)}},
        {"zh_CN", {march1, june1, june1, ymd1, ymd31, march1, QDate(2567, 1, 6)}},
        {"zh_TW", {march1, june1, june1, ymd1, ymd31, march1, QDate(2567, 1, 6)}},
        {"ko_KR", {march1, june1, june1, ymd1, ymd31, no, QDate(2567, 1, 6)}},
        {"hu_HU", {march1, june1, june1, ymd1, ymd31, no, QDate(2567, 1, 6)}},
        {"lt_LT", {march1, june1, june1, ymd1, ymd31, no, QDate(2567, 1, 6)}},
        {"sv_SE", {january3, january6, january6, ymd1, ymd31, no, QDate(2567, 6, 1)}},
        {"fr_CA", {january3, january6, january6, ymd1, ymd31, no, QDate(2567, 6, 1)}},
        {"en_CA", {no, january6, no, no, no, no, no}},
        {"de_DE",
         {january3, january6, january6, QDate(2001, 3, 24), QDate(2031, 12, 24), no, QDate(2567, 6, 1)}},
        {"da_DK",
         {january3, january6, january6, QDate(2001, 3, 24), QDate(2031, 12, 24), no, QDate(2567, 6, 1)}},
        {"th_TH",
         {january3, january6, january6, QDate(2001, 3, 24), QDate(2031, 12, 24), no, QDate(2024, 6, 1)}},
    };
    for (const Meant& row : meant) {
        for (int k = 0; k < 7; ++k) {
            const QString text = k == 5 ? kanji : QString::fromLatin1(texts[k]);
            for (const char* place : {"cell", "editor", "quick filter"})
                QTest::addRow("%s, %s, %s", row.locale, place, texts[k])
                    << row.locale << place << text << row.dates[k];
        }
    }
}

void TestTypedEntries::localeDates()
{
    QFETCH(QString, locale);
    QFETCH(QString, place);
    QFETCH(QString, text);
    QFETCH(QDate, expected);

    QLocale::setDefault(QLocale(locale));
    LedgerBudget b;
    // After the budget, which sets a day of its own.
    const testsupport::FixedClock clock(QDate(2025, 6, 26));
    const QDate before(2025, 6, 5);
    const qint32 xid = b.simple(b.checking, b.food, before, -2550, "Mart Big");
    Ledger ledger(LedgerSide::Account, b.checking);
    const testsupport::MessageBoxLog answers;
    if (place == QLatin1String("quick filter")) {
        ledger.config.setQuickFilter(text);
        QCOMPARE(ledger.config.filter.quickDay, expected);
        return;
    }
    if (place == QLatin1String("cell")) {
        QCOMPARE(ledger.model.setData(ledger.cell(xid, XDataField::Date), text), expected.isValid());
        drainEvents();
        QCOMPARE(testsupport::keptRefusal(ledger.model).size(), expected.isValid() ? 0 : 1);
    } else {
        Editor editor(xid, ledger);
        enterAndLeave(editor.dialog.date, text);
        editor.save();
        drainEvents();
        QCOMPARE(answers.boxes().size(), expected.isValid() ? 0 : 1);
        if (!expected.isValid())
            editor.dialog.done(QDialog::Rejected);
    }
    QCOMPARE(b.data(xid).date, expected.isValid() ? expected : before);
    // What the cell then shows reads back as the day it holds.
    if (expected.isValid())
        QCOMPARE(ledger.model.setData(ledger.cell(xid, XDataField::Date),
                                      ledger.cell(xid, XDataField::Date).data().toString()),
                 true);
    QCOMPARE(b.data(xid).date, expected.isValid() ? expected : before);
}

// An amount typed in the locale's own digits and marks is stored as it reads in 0 to 9, in
// a ledger cell and in the editor; the one writer's text then reads back as the same amount.
void TestTypedEntries::ownDigitAmounts_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("place"); // "cell" or "editor"
    QTest::addColumn<QString>("typed");
    QTest::addColumn<qint64>("stored"); // the payment, in hundredths

    const QString arabic = QString::fromUtf8("\u0661\u066c\u0662\u0663\u0664\u066b\u0665\u0660");
    const QString persian = QString::fromUtf8("\u06f2\u06f5\u066b\u06f5\u06f0");
    const QString devanagari = QString::fromUtf8("\u0968\u096b.\u096b\u0966");
    const QString bengali = QString::fromUtf8("\u09e7,\u09e8\u09e9\u09ea.\u09eb\u09e6");
    for (const char* place : {"cell", "editor"}) {
        QTest::addRow("ar_EG, %s", place) << "ar_EG" << place << arabic << qint64(-123450);
        QTest::addRow("ar_EG, %s, 25.50", place)
            << "ar_EG" << place << QString::fromUtf8("\u0662\u0665\u066b\u0665\u0660") << qint64(-2550);
        QTest::addRow("fa_IR, %s", place) << "fa_IR" << place << persian << qint64(-2550);
        QTest::addRow("hi_IN, %s", place) << "hi_IN" << place << devanagari << qint64(-2550);
        QTest::addRow("bn_BD, %s", place) << "bn_BD" << place << bengali << qint64(-123450);
    }
}

void TestTypedEntries::ownDigitAmounts()
{
    QFETCH(QString, locale);
    QFETCH(QString, place);
    QFETCH(QString, typed);
    QFETCH(qint64, stored);

    QLocale::setDefault(QLocale(locale));
    LedgerBudget b;
    const qint32 xid = b.simple(b.checking, b.food, QDate(2024, 6, 5), -1000, "Mart Big");
    Ledger ledger(LedgerSide::Account, b.checking);
    const testsupport::MessageBoxLog answers;
    if (place == QLatin1String("cell")) {
        QVERIFY2(ledger.model.setData(ledger.cell(xid, XDataField::Payment), typed),
                 qPrintable(testsupport::keptRefusal(ledger.model).join(QLatin1Char('|'))));
    } else {
        Editor editor(xid, ledger);
        enterAndLeave(editor.dialog.payment, typed);
        // The field shows the amount as the one writer writes it.
        QCOMPARE(editor.dialog.payment->text(), OvMoney::fromRaw(-stored).formatMoney(Separators));
        editor.save();
        drainEvents();
    }
    QCOMPARE(answers.boxes(QStringLiteral("|")), QStringList());
    QCOMPARE(b.data(xid).amount, stored);
    // The cell's text, as the one writer writes it, reads back as the same amount.
    const QString shown = ledger.cell(xid, XDataField::Payment).data().toString();
    QCOMPARE(variantToStorableMoney(shown), std::optional<OvMoney>(OvMoney::fromRaw(-stored)));
    QVERIFY(ledger.model.setData(ledger.cell(xid, XDataField::Payment), shown));
    QCOMPARE(b.data(xid).amount, stored);
}

QTEST_MAIN(TestTypedEntries)
#include "tst_typedentries.moc"

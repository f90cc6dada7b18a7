#include "foundation/ovsafefile.h"
#include "ledger/xmodel.h"
#include "ledger/xtableprint.h"
#include "ledger/xtableview.h"
#include "ledger/xviewconfig.h"
#include "model/xtemplate.h"
#include "panes/accountlistmodel.h"
#include "panes/envelopelistmodel.h"
#include "reports/accountbalancedialog.h"
#include "reports/envelopeactivitydialog.h"
#include "reports/envelopesummarydialog.h"
#include "shell/printpreviewdialog.h"
#include "templates/aplandialog.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPrintDialog>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <functional>
#include <memory>

#include "foundation/ovdate.h"
#include "foundation/ovdatefield.h"
#include "tests/support/answerdialogs.h"
#include "tests/support/budgetfixture.h"
#include "tests/support/testfiles.h"
#include "tests/support/testshell.h"
#include "tests/support/whenmodal.h"

using testsupport::answerFileDialog;
using testsupport::answerPrintDialog;
using testsupport::BudgetFixture;
using testsupport::contentsOf;
using testsupport::whenModal;

namespace {

// Names a spreadsheet would run as formulas, and one that a tab inside would split into a
// cell of its own beginning with "=".
const QStringList formulaNames{
    QStringLiteral("=HYPERLINK(\"x\")"),
    QStringLiteral("+cmd|' /C calc'!A0"),
    QStringLiteral("-2+3"),
    QStringLiteral("@SUM(A1)"),
    QStringLiteral("\tTab"),
    QStringLiteral("\rReturn"),
    QStringLiteral("a\t=1+1"),
};

// What the written field of a name is to be: quoted CSV keeps tabs and returns inside its
// quotes and turns double quotes into apostrophes; the clipboard's tab-separated lines turn
// them into spaces, so no part of a name becomes a cell or a line of its own.
QString guardedField(const QString& name, bool csv)
{
    QString field = name;
    if (csv)
        field.replace(QLatin1Char('"'), QLatin1Char('\''));
    else
        field.replace(QLatin1Char('\t'), QLatin1Char(' ')).replace(QLatin1Char('\r'), QLatin1Char(' '));
    static const QString leading = QStringLiteral("=+-@\t\r");
    return leading.contains(name.at(0)) ? QLatin1Char('\'') + field : field;
}

// The fields of a CSV text (every field quoted, no quote inside) or of tab-separated lines.
QStringList fieldsOf(const QString& text, bool csv)
{
    QStringList fields;
    if (csv) {
        static const QRegularExpression quoted(QStringLiteral("\"([^\"]*)\""));
        for (auto it = quoted.globalMatch(text); it.hasNext();)
            fields << it.next().captured(1);
        return fields;
    }
    for (const QString& line : text.split(QLatin1Char('\n')))
        fields << line.split(QLatin1Char('\t'));
    return fields;
}

// Answers every message box while it lives: the print dialog's question whether to replace an
// existing file with Yes, any other box with OK, recording its title and text.
class BoxAnswers
{
public:
    BoxAnswers()
    {
        QObject::connect(&poll, &QTimer::timeout, [this]() {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible())
                return;
            if (QAbstractButton* yes = box->button(QMessageBox::Yes)) {
                yes->click();
                return;
            }
            shown << box->windowTitle() + QStringLiteral(": ") + box->text();
            plain << (box->textFormat() == Qt::PlainText);
            QAbstractButton* ok = box->button(QMessageBox::Ok);
            (ok ? ok : box->buttons().value(0))->click();
        });
        poll.start(0);
    }
    QStringList shown;
    QList<bool> plain;

private:
    QTimer poll;
};

QAction* planEntry(QObject* parent, int code)
{
    auto* action = new QAction(parent);
    action->setData(code);
    return action;
}

// The reason the safe writer gives for a failure at the step, as it would give it to a user.
QString reasonFor(OvWriteStep step, int errorNumber, const QString& folder)
{
    ovFailSafeWritesAt(step, errorNumber);
    QString reason;
    ovWriteFileSafely(folder + QStringLiteral("/probe.txt"), QByteArrayLiteral("probe"), &reason);
    ovFailSafeWritesAt(step, 0);
    return reason;
}

} // namespace

// Every CSV file and every copy for a spreadsheet that the program writes, over one budget
// whose names a spreadsheet would run, and every export and printed PDF onto a disk that
// fails at each step of the write.
class TestExports : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void formulaNamesStayText_data();
    void formulaNamesStayText();
    void failedWritesKeepTheEarlierFile_data();
    void failedWritesKeepTheEarlierFile();

private:
    // The names the output writes as the budget holds them: the payees as typed, the account
    // and envelope names as their nodes keep them (without white space at their ends).
    QStringList storedNames(const QString& output) const;
    // Runs the output and answers what it wrote: the file's text or the clipboard's.
    QString run(const QString& output, bool csv);
    VelmoraData& doc() { return shell->document; }

    std::unique_ptr<testsupport::TestShell> shell;
    std::unique_ptr<AccountListModel> accountModel;
    std::unique_ptr<EnvelopeListModel> envelopeModel;
    std::unique_ptr<QTemporaryDir> dir;
    qint32 checking = -1;
    QStringList accountNames;
    QStringList envelopeNames;
    QStringList payeeNames;
};

void TestExports::initTestCase()
{
    Q_INIT_RESOURCE(velmora);
}

void TestExports::init()
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    setOvToday(QDate(2024, 6, 15));
    shell = std::make_unique<testsupport::TestShell>();
    doc().settings.appSettings.clear();
    dir = std::make_unique<QTemporaryDir>();
    QVERIFY(dir->isValid());

    // Each name is an account holding -12.50 and an envelope of the plan spent by 12.50 from
    // Checking with that payee.
    checking = BudgetFixture::addAccount(doc(), QStringLiteral("Checking"));
    XTemplate plan;
    plan.name = plan.pyto = QStringLiteral("Pay");
    plan.type = ActMult;
    plan.account = checking;
    plan.inPlan = true;
    plan.count = plan.period = 1;
    plan.span = SpanMonth;
    for (const QString& name : formulaNames) {
        const qint32 account = BudgetFixture::addAccount(doc(), name);
        accountNames << doc().accounts.accountById(account)->name;
        BudgetFixture::addSimple(doc(), account, 0, QDate(2024, 6, 1), -1250, QStringLiteral("Shop"));
        const qint32 envelope = BudgetFixture::addEnvelope(doc(), name);
        envelopeNames << doc().envelopes.envelopeById(envelope)->name;
        doc().envelopes.envelopeById(envelope)->setData(EnvelopeColumn::InPlan, true);
        const qint32 spent =
            BudgetFixture::addSimple(doc(), checking, envelope, QDate(2024, 6, 2), -1250, name);
        // A payee keeps no control character: a tab or return in it is stored as a space.
        payeeNames << XData::text(doc().manager.data(spent).pyto);
        XTemplate line;
        line.type = ActMultKid;
        line.envelope = envelope;
        line.amount = -1250;
        plan.lines().append(line);
        plan.amount += line.amount;
    }
    doc().templates.add(plan);
    accountModel = std::make_unique<AccountListModel>();
    envelopeModel = std::make_unique<EnvelopeListModel>();
}

void TestExports::cleanup()
{
    accountNames.clear();
    envelopeNames.clear();
    payeeNames.clear();
    for (int i = 0; i < 50; ++i)
        QCoreApplication::processEvents();
    ovFailSafeWritesAt(OvWriteStep::Open, 0);
    envelopeModel.reset();
    accountModel.reset();
    shell.reset();
    dir.reset();
    setOvToday(QDate());
    QLocale::setDefault(QLocale::c());
}

QStringList TestExports::storedNames(const QString& output) const
{
    if (output == QLatin1String("ledger"))
        return payeeNames;
    return output == QLatin1String("account balance") ? accountNames : envelopeNames;
}

QString TestExports::run(const QString& output, bool csv)
{
    QApplication::clipboard()->clear();
    const QString path = dir->filePath(output + QLatin1Char(' ') + QLocale().name() + QStringLiteral(".csv"));
    if (csv)
        answerFileDialog(path);
    if (output == QLatin1String("account balance")) {
        AccountBalanceDialog dialog(accountModel.get(), shell.get());
        dialog.onSelectAll();
        csv ? dialog.onExport() : dialog.onCopy();
    } else if (output == QLatin1String("envelope activity")) {
        EnvelopeActivityDialog dialog(envelopeModel.get(), shell.get());
        dialog.onSelectAll();
        dialog.cmbRange->setCurrentIndex(0);
        dialog.editFrom->setText(writeDateField(QDate(2024, 6, 1)));
        dialog.editTo->setText(writeDateField(QDate(2024, 6, 30)));
        csv ? dialog.onExport() : dialog.onCopy();
    } else if (output == QLatin1String("envelope summary")) {
        EnvelopeSummaryDialog dialog(envelopeModel.get(), shell.get());
        dialog.onSelectAll();
        csv ? dialog.onExport() : dialog.onCopy();
    } else if (output == QLatin1String("ledger")) {
        doc().settings.setValue(SettingsScope::Application, QStringLiteral("XActTable.displayBalance"), true);
        XViewConfig config(LedgerSide::Account, checking, XViewFilterMode::ViewAll);
        XModel model(&config, nullptr);
        XTableView view(&model, nullptr);
        model.refresh(true);
        XTablePrint print(view);
        csv ? void(print.exportCsv(nullptr)) : print.copyToClipboard();
    } else if (output == QLatin1String("plan")) {
        APlanDialog dialog(nullptr);
        dialog.doPrintAction(planEntry(&dialog, csv ? 3 : 4));
    }
    return csv ? QString::fromUtf8(contentsOf(path)) : QApplication::clipboard()->text();
}

void TestExports::formulaNamesStayText_data()
{
    QTest::addColumn<QString>("output");
    QTest::addColumn<bool>("csv");
    for (const char* output :
         {"account balance", "envelope activity", "envelope summary", "ledger", "plan"}) {
        QTest::addRow("%s CSV", output) << QString::fromLatin1(output) << true;
        QTest::addRow("%s copy", output) << QString::fromLatin1(output) << false;
    }
}

// Every name a spreadsheet would run is written as text, with an apostrophe before it; the
// amounts, negative ones too, stay plain numbers, in a locale of the decimal point and in
// one of the decimal comma.
void TestExports::formulaNamesStayText()
{
    QFETCH(QString, output);
    QFETCH(bool, csv);

    for (const QLocale& locale :
         {QLocale(QLocale::English, QLocale::UnitedStates), QLocale(QLocale::German)}) {
        QLocale::setDefault(locale);
        const QString text = run(output, csv);
        QVERIFY2(!text.isEmpty(), qPrintable(locale.name()));
        const QStringList fields = fieldsOf(text, csv);
        for (const QString& name : storedNames(output)) {
            const QString guarded = guardedField(name, csv);
            QVERIFY2(fields.contains(guarded), qPrintable(locale.name() + QStringLiteral(": no field ")
                                                          + guarded + QStringLiteral(" in\n") + text));
        }
        // The money formatter writes the same number in every locale.
        const QString negative = QStringLiteral("-12.50");
        QVERIFY2(fields.contains(negative), qPrintable(locale.name() + QStringLiteral(": ") + text));
        static const QRegularExpression number(QStringLiteral("^-\\d[\\d.,]*\\d$"));
        for (const QString& field : fields) {
            const bool leading = !field.isEmpty() && QStringLiteral("=+-@\t\r").contains(field.at(0));
            QVERIFY2(!leading || number.match(field).hasMatch(),
                     qPrintable(locale.name() + QStringLiteral(": field \"") + field
                                + QStringLiteral("\" would run in\n") + text));
        }
    }
}

void TestExports::failedWritesKeepTheEarlierFile_data()
{
    QTest::addColumn<QString>("writer");
    QTest::addColumn<int>("step");
    QTest::addColumn<int>("errorNumber");
    const struct
    {
        const char* name;
        OvWriteStep step;
        int errorNumber;
    } steps[] = {
        {"open", OvWriteStep::Open, EACCES},     {"write", OvWriteStep::Write, ENOSPC},
        {"sync", OvWriteStep::Sync, EIO},        {"close", OvWriteStep::Close, EDQUOT},
        {"rename", OvWriteStep::Rename, ENOSPC},
    };
    for (const char* writer : {"report CSV", "ledger CSV", "print to PDF", "preview to PDF"}) {
        for (const auto& s : steps)
            QTest::addRow("%s, %s", writer, s.name)
                << QString::fromLatin1(writer) << int(s.step) << s.errorNumber;
    }
}

// A write that fails at any of its steps leaves the earlier file as it was and nothing
// beside it, tells the user which file, why and what to do, and claims no success.
void TestExports::failedWritesKeepTheEarlierFile()
{
    QFETCH(QString, writer);
    QFETCH(int, step);
    QFETCH(int, errorNumber);

    QTemporaryDir scratch;
    const QString reason = reasonFor(OvWriteStep(step), errorNumber, scratch.path());
    QVERIFY(!reason.isEmpty());

    const bool pdf = writer.endsWith(QLatin1String("to PDF"));
    const QString name = pdf ? QStringLiteral("report.pdf") : QStringLiteral("report.csv");
    const QString path = dir->filePath(name);
    const QByteArray earlier = QByteArrayLiteral("the earlier export\n");
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(earlier);
    }

    BoxAnswers boxes;
    bool claimed = false;
    ovFailSafeWritesAt(OvWriteStep(step), errorNumber);
    if (writer == QLatin1String("report CSV")) {
        answerFileDialog(path);
        AccountBalanceDialog dialog(accountModel.get(), shell.get());
        dialog.onSelectAll();
        dialog.onExport();
        claimed = !doc()
                       .settings.value(SettingsScope::Application, QStringLiteral("Default.ExportDir"))
                       .toString()
                       .isEmpty();
    } else if (writer == QLatin1String("ledger CSV")) {
        answerFileDialog(path);
        XViewConfig config(LedgerSide::Account, checking, XViewFilterMode::ViewAll);
        XModel model(&config, nullptr);
        XTableView view(&model, nullptr);
        model.refresh(true);
        claimed = XTablePrint(view).exportCsv(nullptr);
    } else if (writer == QLatin1String("print to PDF")) {
        answerPrintDialog(path);
        AccountBalanceDialog dialog(accountModel.get(), shell.get());
        dialog.onSelectAll();
        dialog.onPrint();
    } else {
        // The preview's own print button, which prints onto the preview's printer.
        whenModal<PrintPreviewDialog>([&path](PrintPreviewDialog* preview) {
            answerPrintDialog(path);
            preview->print();
            preview->reject();
        });
        AccountBalanceDialog dialog(accountModel.get(), shell.get());
        dialog.onSelectAll();
        dialog.onPreview();
    }
    ovFailSafeWritesAt(OvWriteStep(step), 0);

    QCOMPARE(contentsOf(path), earlier);
    QCOMPARE(
        QDir(dir->path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
        QStringList{name});
    QVERIFY(!claimed);
    // The box came and was answered inside the command.
    QCOMPARE(boxes.shown.size(), 1);
    const QString box = boxes.shown.first();
    const QString title = pdf ? QStringLiteral("Print to File: ") : QStringLiteral("Export to File: ");
    QVERIFY2(box.startsWith(title), qPrintable(box));
    QVERIFY2(box.contains(QDir::toNativeSeparators(path)), qPrintable(box));
    QVERIFY2(box.contains(reason), qPrintable(box + QStringLiteral(" | ") + reason));
    QVERIFY2(box.contains(QStringLiteral(" again.")), qPrintable(box));
    QVERIFY(boxes.plain.first());
}

QTEST_MAIN(TestExports)
#include "tst_exports.moc"

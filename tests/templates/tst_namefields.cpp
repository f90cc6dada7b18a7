// Every field that names an account or an envelope, typed into as the user would, with the
// name lists in tree order and sorted: a known name or a prefix of one is stored, and any
// other text stays as typed and is refused the way the place refuses an unknown name.
#include "foundation/ovlineedit.h"
#include "ledger/xitemdialog.h"
#include "ledger/xmodel.h"
#include "ledger/xtableview.h"
#include "ledger/xtemplatemultmodel.h"
#include "ledger/xtemplatemultview.h"
#include "ledger/xviewconfig.h"
#include "model/xmanager.h"
#include "templates/xtemplatedialog.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>

#include "tests/ledger/ledgerbudget.h"
#include "tests/support/messageboxlog.h"

namespace {

enum class Place {
    LedgerAccount,
    LedgerEnvelope,
    AccountLedgerDetails,
    EnvelopeLedgerDetails,
    EditorAccount,
    EditorEnvelope,
    SplitEnvelope,
    SplitAccount,
    TemplateAccount,
    TemplateEnvelope
};

// Ledger columns: Account, Envelope, Details.
constexpr int accountColumn = 5;
constexpr int envelopeColumn = 6;
constexpr int detailsColumn = 7;
// The name column of a split line.
constexpr int lineNameColumn = 2;

// What a place shows before the name is committed and holds after.
struct Outcome
{
    QString shown;
    QString held;
    QStringList boxes;
};

// The first key opens the cell's editor, as typing into a cell does; the rest go to it;
// Return ends the edit, which the split-line table finishes once the name list has closed.
// Where a refused text stays in its editor (boxes given), the editor must still hold it
// after the box, and Escape then leaves it, as the box advises.
QString typeIntoCell(QAbstractItemView* view, const QModelIndex& cell, const QString& keys,
                     const testsupport::MessageBoxLog* boxes = nullptr)
{
    view->setCurrentIndex(cell);
    view->setFocus();
    QTest::keyClick(view, keys.at(0).toLatin1());
    auto* editor = qobject_cast<OvLineEdit*>(QApplication::focusWidget());
    if (!editor)
        return QStringLiteral("(no editor)");
    QTest::keyClicks(editor, keys.mid(1));
    const QString shown = editor->text();
    QPointer<OvLineEdit> open = editor;
    QTest::keyClick(editor, Qt::Key_Return);
    const auto closed = [&open]() { return !open || !open->isVisible(); };
    if (boxes && QTest::qWaitFor([&]() { return closed() || !boxes->boxes().isEmpty(); })
        && !boxes->boxes().isEmpty()) {
        QCoreApplication::processEvents();
        if (closed())
            return QStringLiteral("(closed on its refusal)");
        if (open->text() != shown)
            return QStringLiteral("(kept \"%1\")").arg(open->text());
        QTest::keyClick(open, Qt::Key_Escape);
    }
    if (!QTest::qWaitFor(closed))
        return QStringLiteral("(still editing)");
    return shown;
}

// Types over a dialog field's text, as the user would after selecting it.
QString typeIntoField(QWidget& dialog, const char* field, const QString& keys)
{
    auto* edit = dialog.findChild<OvLineEdit*>(QLatin1String(field));
    if (!edit)
        return QStringLiteral("(no field)");
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, keys);
    return edit->text();
}

bool showActive(QWidget& window)
{
    window.show();
    QApplication::setActiveWindow(&window);
    return QTest::qWaitForWindowActive(&window);
}

const Outcome notShown{QStringLiteral("(not shown)"), {}, {}};

} // namespace

class TestNameFields : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<LedgerBudget> budget;
    qint32 apple = -1;
    qint32 bills = -1;

    LedgerBudget& b() { return *budget; }
    QString accountName(qint32 id) { return b().doc.accounts.accountById(id)->name; }
    QString envelopeName(qint32 id) { return b().doc.envelopes.envelopeById(id)->name; }

    // A simple transaction between Savings and Rent, so that every name the table expects
    // differs from the one the place starts with.
    XTemplate startingTemplate()
    {
        XTemplate t;
        t.type = Simple;
        t.name = QStringLiteral("Weekly");
        t.account = b().savings;
        t.envelope = b().rent;
        t.date = LedgerBudget::today();
        t.amount = -1000;
        return t;
    }

    Outcome inLedger(Place place, const QString& keys)
    {
        const bool envelopeLedger = place == Place::LedgerEnvelope || place == Place::EnvelopeLedgerDetails;
        // Each ledger leaves out the column of its own node unless asked for it.
        VelmoraSettings& settings = b().doc.settings;
        settings.setValue(SettingsScope::Application, QStringLiteral("XActTable.displayAccount"), true);
        settings.setValue(SettingsScope::Application, QStringLiteral("XEnvTable.displayEnvelope"), true);
        const qint32 row = b().store(startingTemplate());

        XViewConfig config(envelopeLedger ? LedgerSide::Envelope : LedgerSide::Account,
                           envelopeLedger ? b().rent : b().savings, XViewFilterMode::ViewAll);
        QWidget window;
        auto* model = new XModel(&config, &window);
        model->refresh(true);
        auto* view = new XTableView(model, &window);
        (new QVBoxLayout(&window))->addWidget(view);
        window.resize(1200, 500);
        if (!showActive(window))
            return notShown;

        qint64 at = 0;
        if (!model->rows.find(row, at))
            return {QStringLiteral("(no row)"), {}, {}};
        const int column = place == Place::LedgerAccount    ? accountColumn
                           : place == Place::LedgerEnvelope ? envelopeColumn
                                                            : detailsColumn;
        Outcome out;
        testsupport::MessageBoxLog boxes;
        out.shown = typeIntoCell(view, model->index(int(at), column), keys);
        out.boxes = boxes.boxes(QStringLiteral("|"));
        const bool namesAccount = place == Place::LedgerAccount || place == Place::EnvelopeLedgerDetails;
        out.held = namesAccount ? accountName(b().data(row).account) : envelopeName(b().data(row).envelope);
        return out;
    }

    Outcome inSplitLine(Place place, const QString& keys)
    {
        const bool account = place == Place::SplitAccount;
        XTemplate line;
        line.type = account ? ActMultKidXfer : ActMultKid;
        if (account)
            line.account = b().savings;
        else
            line.envelope = b().rent;
        QList<XTemplate> lines{line};
        XTemplateMultModel model(ActMult, &lines);
        QWidget window;
        auto* view = new XTemplateMultView(&model, ActMult, &window);
        view->setGeometry(0, 0, 600, 300);
        window.resize(640, 300);
        if (!showActive(window))
            return notShown;

        Outcome out;
        testsupport::MessageBoxLog boxes;
        out.shown = typeIntoCell(view, model.index(0, lineNameColumn), keys, &boxes);
        out.boxes = boxes.boxes(QStringLiteral("|"));
        out.held = account ? accountName(lines[0].account) : envelopeName(lines[0].envelope);
        return out;
    }

    // Save & Close; nothing stored holds no name.
    Outcome inEditor(Place place, const QString& keys)
    {
        const bool account = place == Place::EditorAccount;
        XItemDialog dialog(startingTemplate());
        if (!showActive(dialog))
            return notShown;
        const qint32 before = b().doc.manager.slotCount();

        Outcome out;
        testsupport::MessageBoxLog boxes;
        out.shown = typeIntoField(dialog, account ? "simpleAccount" : "simpleEnvelope", keys);
        dialog.buttonBox->button(QDialogButtonBox::Close)->click();
        out.boxes = boxes.boxes(QStringLiteral("|"));
        if (b().doc.manager.slotCount() != before && dialog.xid != -1) {
            const XData& stored = b().data(dialog.xid);
            out.held = account ? accountName(stored.account) : envelopeName(stored.envelope);
        }
        return out;
    }

    // OK; a refused name leaves the template as it was.
    Outcome inTemplateEditor(Place place, const QString& keys)
    {
        const bool account = place == Place::TemplateAccount;
        XTemplate tmpl = startingTemplate();
        XTemplateDialog dialog(&tmpl);
        if (!showActive(dialog))
            return notShown;

        Outcome out;
        testsupport::MessageBoxLog boxes;
        out.shown = typeIntoField(dialog, account ? "simpleAccount" : "simpleEnvelope", keys);
        dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
        out.boxes = boxes.boxes(QStringLiteral("|"));
        out.held = account ? accountName(tmpl.account) : envelopeName(tmpl.envelope);
        return out;
    }

    Outcome enter(Place place, const QString& keys)
    {
        switch (place) {
        case Place::EditorAccount:
        case Place::EditorEnvelope:
            return inEditor(place, keys);
        case Place::SplitEnvelope:
        case Place::SplitAccount:
            return inSplitLine(place, keys);
        case Place::TemplateAccount:
        case Place::TemplateEnvelope:
            return inTemplateEditor(place, keys);
        default:
            return inLedger(place, keys);
        }
    }

private slots:
    void initTestCase() { Q_INIT_RESOURCE(velmora); }

    void init()
    {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        budget = std::make_unique<LedgerBudget>();
        // Sorted case-sensitively, "apple" comes last; without regard to case, first.
        b().addAccount("apple", Checking, 0);
        b().addAccount("Bills", Checking, 0);
        b().addEnvelope("apple", 0);
        b().addEnvelope("Bills", 0);
    }

    void cleanup() { budget.reset(); }

    void typedNames_data()
    {
        QTest::addColumn<int>("place");
        QTest::addColumn<bool>("sorted");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("held");
        QTest::addColumn<QStringList>("boxes");

        // Every place that takes a transaction's account or envelope refuses an unknown name
        // with the same box, naming the text it keeps.
        static const char noAccount[] =
            "Transaction Error|\"%1\" is not an account that can hold transactions. Pick one from "
            "the list, or press Escape to keep the account it has.";
        static const char noEnvelope[] = "Transaction Error|\"%1\" is not an envelope. Pick one from the "
                                         "list, or press Escape to keep the envelope it has.";
        // Each place with the name it keeps when it refuses one (nothing, where nothing
        // was stored) and the message it refuses with.
        const struct
        {
            const char* name;
            Place place;
            bool accounts;
            const char* kept;
            const char* refusal;
        } places[] = {
            {"ledger account cell", Place::LedgerAccount, true, "Savings", noAccount},
            {"ledger envelope cell", Place::LedgerEnvelope, false, "Rent", noEnvelope},
            {"account ledger details cell", Place::AccountLedgerDetails, false, "Rent", noEnvelope},
            {"envelope ledger details cell", Place::EnvelopeLedgerDetails, true, "Savings", noAccount},
            {"editor account", Place::EditorAccount, true, "", noAccount},
            {"editor envelope", Place::EditorEnvelope, false, "", noEnvelope},
            {"split line envelope", Place::SplitEnvelope, false, "Rent", noEnvelope},
            {"split line account", Place::SplitAccount, true, "Savings", noAccount},
            {"template account", Place::TemplateAccount, true, "Savings",
             "Template Error|Bad Account specified."},
            {"template envelope", Place::TemplateEnvelope, false, "Rent",
             "Template Error|Bad Envelope specified."},
        };
        // Keys typed into an account field and into an envelope field, each with the name
        // it is to store; none where the field keeps the text it shows, the keys themselves
        // when that is not given, and is refused.
        const struct
        {
            const char* name;
            const char* accountKeys;
            const char* account;
            const char* envelopeKeys;
            const char* envelope;
            const char* kept;
        } entries[] = {
            {"exact name", "Bills", "Bills", "Bills", "Bills", nullptr},
            {"unique prefix", "Ch", "Checking", "Fo", "Food", nullptr},
            {"prefix in another case", "AP", "apple", "bI", "Bills", nullptr},
            {"unknown name", "Nope", nullptr, "Nope", nullptr, "Nope"},
            {"unknown name sharing a prefix", "Chase", nullptr, "Grape", nullptr, nullptr},
            {"emptied field", "x\b", nullptr, "x\b", nullptr, ""},
        };
        for (const bool sorted : {false, true}) {
            for (const auto& p : places) {
                for (const auto& e : entries) {
                    const QString keys = QString::fromLatin1(p.accounts ? e.accountKeys : e.envelopeKeys);
                    const char* name = p.accounts ? e.account : e.envelope;
                    const bool refused = name == nullptr;
                    const QString shown =
                        refused && !e.kept ? keys : QString::fromLatin1(refused ? e.kept : name);
                    QStringList boxes;
                    if (refused && p.refusal) {
                        const QString refusal = QString::fromLatin1(p.refusal);
                        boxes << (refusal.contains(QLatin1String("%1")) ? refusal.arg(shown) : refusal);
                    }
                    QTest::addRow("%s, %s, %s", p.name, sorted ? "sorted" : "tree order", e.name)
                        << int(p.place) << sorted << keys << shown
                        << QString::fromLatin1(refused ? p.kept : name) << boxes;
                }
            }
        }
    }

    void typedNames()
    {
        QFETCH(int, place);
        QFETCH(bool, sorted);
        QFETCH(QString, keys);
        QFETCH(QString, shown);
        QFETCH(QString, held);
        QFETCH(QStringList, boxes);
        b().doc.settings.setValue(SettingsScope::Application, QStringLiteral("AppSettings.sortAutocompletes"),
                                  sorted);

        const Outcome got = enter(Place(place), keys);
        QCOMPARE(got.shown, shown);
        QCOMPARE(got.boxes, boxes);
        QCOMPARE(got.held, held);
    }
};

QTEST_MAIN(TestNameFields)
#include "tst_namefields.moc"

// Save Transaction as Template through the real main window: the transaction editor hands
// the form to the program's template editor, and only an accepted editor's template is
// stored.
#include "app/mainwindow.h"
#include "ledger/xitemdialog.h"
#include "templates/xtemplatedialog.h"

#include <QAction>
#include <QLineEdit>
#include <QtTest>

#include <memory>

#include "foundation/ovdate.h"
#include "tests/support/whenmodal.h"

using testsupport::whenModal;

// Each test starts with a fresh main window holding one account, one envelope and a template
// already named Rent, so a template made from a Rent transaction collides with that name.
class TestXItemDialogShell : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        // This fixes today's date while the dialogs run; cleanup clears it again with an invalid
        // date.
        setOvToday(QDate(2024, 6, 15));
        window = std::make_unique<MainWindow>();
        window->init();
        VelmoraData& doc = window->document;
        // App settings start empty, so stored preferences cannot change what the dialogs do.
        doc.settings.appSettings.clear();
        checking = doc.accounts.insertAccount(0, Checking, 0);
        doc.accounts.accountById(checking)->setName(QStringLiteral("Checking"));
        rent = doc.envelopes.insertEnvelope(0, 0);
        doc.envelopes.envelopeById(rent)->setName(QStringLiteral("Rent"));
        XTemplate taken;
        taken.type = Simple;
        taken.name = QStringLiteral("Rent");
        taken.account = checking;
        taken.envelope = rent;
        doc.templates.add(taken);
    }

    void cleanup()
    {
        window.reset();
        setOvToday(QDate());
    }

    void saveAsTemplate_data()
    {
        QTest::addColumn<bool>("accept");
        QTest::addColumn<QStringList>("names");
        // When accepted, the new template takes the next free name, Rent (2), because Rent is
        // already taken.
        QTest::newRow("accepted under a taken name") << true << QStringList{"Rent", "Rent (2)"};
        QTest::newRow("cancelled") << false << QStringList{"Rent"};
    }

    void saveAsTemplate()
    {
        QFETCH(bool, accept);
        QFETCH(QStringList, names);
        XTemplate t;
        t.type = Simple;
        t.account = checking;
        t.envelope = rent;
        t.date = QDate(2024, 6, 1);
        t.pyto = QStringLiteral("Rent");
        t.memo = QStringLiteral("June");
        t.amount = -120000;
        XItemDialog d(t, window.get());

        QString shownName;
        QWidget* editorParent = nullptr;
        // When the template editor shows modally, this notes its proposed name and its parent,
        // then closes it by accepting or rejecting.
        whenModal<XTemplateDialog>([&](XTemplateDialog* editor) {
            shownName = editor->findChild<QLineEdit*>(QStringLiteral("name"))->text();
            editorParent = editor->parentWidget();
            if (accept)
                editor->accept();
            else
                editor->reject();
        });
        QAction save(QStringLiteral("Save Transaction as Template"));
        save.setData(123);
        // The menu handler is called directly with the save action, without opening a menu.
        d.onTemplateMenuAction(&save);

        QCOMPARE(shownName, QStringLiteral("Rent"));
        // The editor's parent is the main window, not the transaction dialog.
        QCOMPARE(editorParent, window.get());
        QCOMPARE(window->document.templates.names(false), names);
        if (accept) {
            const XTemplate made = window->document.templates.get(QStringLiteral("Rent (2)"));
            QCOMPARE(made.memo, QStringLiteral("June"));
            QCOMPARE(made.amount, qint64(-120000));
            QCOMPARE(made.envelope, rent);
        }
        // The transaction form keeps its memo and pyto text whichever way the editor was closed.
        QCOMPARE(d.memo->text(), QStringLiteral("June"));
        QCOMPARE(d.pyto->text(), QStringLiteral("Rent"));
    }

private:
    std::unique_ptr<MainWindow> window;
    qint32 checking = -1;
    qint32 rent = -1;
};

QTEST_MAIN(TestXItemDialogShell)
#include "tst_xitemdialogshell.moc"

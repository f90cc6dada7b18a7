// What fills the transaction editor's form from elsewhere: the transaction a payee picked in the
// completion comes from (auto-fill, as it is or scaled), and the template menu, which also saves
// the form as a template.

#include "ledger/xitemdialog.h"

#include "foundation/ovdate.h"
#include "foundation/ovrefusal.h"
#include "foundation/ovrefusalbox.h"
#include "ledger/autofilldialog.h"
#include "ledger/xmodel.h"
#include "ledger/xtemplatescale.h"
#include "ledger/xviewconfig.h"
#include "shell/mainwindowface.h"

#include <QAction>
#include <QMenu>

#include <algorithm>

namespace {

// The data of the menu entry that saves the form as a template; every other entry names one.
constexpr int saveAsTemplate = 123;

} // namespace

void XItemDialog::onTemplateMenu()
{
    if (!finishEditing())
        return;
    QMenu menu;
    QStringList names = document().templates.names(false);
    // QString's own order compares code units: upper-case names come first.
    std::sort(names.begin(), names.end());
    for (const QString& name : names)
        menu.addAction(name);
    menu.addSeparator();
    menu.addAction(tr("Save Transaction as Template"))->setData(saveAsTemplate);
    connect(&menu, &QMenu::triggered, this, &XItemDialog::onTemplateMenuAction);
    menu.exec(buttonTemplateMenu->mapToGlobal(buttonTemplateMenu->rect().bottomRight()));
}

void XItemDialog::moveToForm(XTemplate& t, const XTemplate& form) const
{
    const QDate today = ovToday();
    t.date = form.date.isValid() ? form.date : today;
    t.date2 = form.date2.isValid() ? form.date2 : today;
    if (!form.code.isEmpty())
        t.code = form.code;
    if (!form.code2.isEmpty())
        t.code2 = form.code2;
    if (const XModel* model = ledgerModel()) {
        if (model->config->getSide() == LedgerSide::Account)
            t.account = model->config->getId();
        else if (model->config->getSide() == LedgerSide::Envelope)
            t.envelope = model->config->getId();
    }
}

void XItemDialog::onTemplateMenuAction(QAction* action)
{
    if (action->data().toInt() == saveAsTemplate) {
        XTemplate pattern;
        if (!readForm(pattern))
            return;
        pattern.clearInstance();
        pattern.name = pattern.pyto;
        // Only an accepted template editor hands its template over; the form stays as it is.
        if (gMainWindow->editNewTemplate(pattern, gMainWindow))
            document().templates.add(pattern);
        return;
    }
    if (action->text().isEmpty())
        return;
    XTemplate form;
    if (!readForm(form))
        return;
    XTemplate t = document().templates.get(action->text());
    t.clearInstance();
    moveToForm(t, form);
    fieldHint = XDataField::Code;
    loadTemplate(t);
    filledFromElsewhere = true;
}

void XItemDialog::onCompleterSelected(int from)
{
    VelmoraData& doc = document();
    const AutoFillChoice choice = AutoFillDialog::ask(this);
    if (!copiesDetails(choice)) {
        try {
            pyto->setText(XData::text(doc.manager.data(from).pyto));
        } catch (const OvRefusal&) {
            // The picked record is gone; the typed text stays.
        }
        focusField(payment);
        return;
    }

    XTemplate form;
    if (!readForm(form))
        return;
    XTemplate picked;
    try {
        picked = XTemplate(*doc.manager.item(from));
    } catch (const OvRefusal&) {
        return;
    }
    picked.clearInstance();
    moveToForm(picked, form);
    // With nothing to scale to, the picked amounts are taken as they are.
    if (choice == AutoFillChoice::ScaleAmounts) {
        try {
            scaleTemplateToAmount(picked, form.amount);
        } catch (const OvRefusal& refusal) {
            ovShowRefusal(this, {tr("Transaction Error"), refusal.text});
            focusField(form.amount > 0 ? deposit : payment);
            return;
        }
    }
    // Only the form changes; what the store would do to other accounts and to cleared
    // records is asked when the user saves.
    fieldHint = XDataField::Payment;
    loadTemplate(picked);
    fieldHint = XDataField::Code;
    filledFromElsewhere = true;
}

#ifndef XTEMPLATEDIALOG_H
#define XTEMPLATEDIALOG_H

#include <QDialog>
#include <QList>
#include <QString>

#include <memory>

#include "foundation/ovmoney.h"
#include "ledger/xtemplateform.h"
#include "model/xdata.h"
#include "model/xtemplate.h"
#include "ui_xtemplatedialog.h"

class XTemplateMultView;

// Edits one template of any of the four kinds: its name, the plan flag and frequency of a
// multiple, both sides of a transfer and the split lines of a multiple. The form keeps what
// was typed into every kind's fields while the user switches kinds; OK builds the template
// from the chosen kind's fields, checks it and only then writes it into the caller's
// template. The dialog never stores anything in the template store.
class XTemplateDialog : public QDialog, private Ui::XTemplateDialog
{
    Q_OBJECT

public:
    // The caller keeps *tmpl alive as long as the dialog.
    XTemplateDialog(XTemplate* tmpl, QWidget* parent = nullptr);
    ~XTemplateDialog() override;

    void accept() override;
    // Whether OK wrote a template other than the one the dialog was given.
    bool changedTemplate() const { return changed; }

    // Fills every kind's fields from t.
    void loadTemplate(const XTemplate& t);
    void loadSimple(const XTemplate& t);
    void loadXfer(const XTemplate& t);
    void loadActMult(const XTemplate& t);
    void loadEnvMult(const XTemplate& t);

    // Complete t, a blank template that holds the name, from one kind's fields. A name that
    // names no usable account or envelope throws the message to show.
    void storeSimple(XTemplate& t);
    void storeXfer(XTemplate& t);
    void storeActMult(XTemplate& t);
    void storeEnvMult(XTemplate& t);

    void updateArrows() { sharedForm->updateArrows(); }

    QList<XTemplate> actLines;
    QList<XTemplate> envLines;
    XTemplateMultView* actMultView = nullptr;
    XTemplateMultView* envMultView = nullptr;
    XTemplate* tmpl;
    bool changed = false;

public slots:
    void onHelpRequested();
    void updateMultTotal(XTemplateType viewType, OvMoney amount)
    {
        sharedForm->updateMultTotal(viewType, amount);
    }
    void updatePyto() { sharedForm->updatePyto(); }
    void updatePayment() { sharedForm->updatePayment(); }
    void updateDeposit() { sharedForm->updateDeposit(); }
    void updatePaymentTo() { sharedForm->updatePaymentTo(); }
    void updateDepositTo() { sharedForm->updateDepositTo(); }
    void updateFrequency();
    void onTypeChanged();
    void onAddMultAct() { sharedForm->onAddMultAct(); }
    void onAddMultActXfr() { sharedForm->onAddMultActXfr(); }
    void onAddMultEnvXfr() { sharedForm->onAddMultEnvXfr(); }
    void onCompleterSelected(int xid);

private:
    void init();
    // What both multiples store alike: the kind, the plan flag, the frequency and the texts.
    void storeMultFields(XTemplate& t, XTemplateType type);
    qint32 accountId(const QString& text) const;
    qint32 envelopeId(const QString& text) const;

    std::unique_ptr<XTemplateForm> sharedForm;
};

#endif // XTEMPLATEDIALOG_H

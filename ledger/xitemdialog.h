#ifndef XITEMDIALOG_H
#define XITEMDIALOG_H

#include <QDialog>
#include <QList>

#include "foundation/ovmoney.h"
#include "model/xdata.h"
#include "model/xitem.h"
#include "model/xtemplate.h"
#include "ui_xitemdialog.h"

class QAction;
class QLineEdit;
class XCompleter;
class XTableView;
class XTemplateMultModel;
class XTemplateMultView;

// The editor of one whole transaction of any of the four kinds. The form is filled from a
// template and read back into a copy of the transaction as last loaded or stored
// (itemTemplate); only the frames of the kind chosen when storing are read, so switching
// kinds loses nothing the user typed. Opened from a ready template it has no ledger: it
// then creates one transaction and cannot step, clone or start another one.
class XItemDialog : public QDialog, public Ui::XItemDialog
{
    Q_OBJECT

public:
    XItemDialog(const XTemplate& tmpl, QWidget* parent = nullptr);
    ~XItemDialog() override;

    QList<XTemplate> actKidList;
    QList<XTemplate> envKidList;
    XTemplateMultView* actMultView = nullptr;
    XTemplateMultView* envMultView = nullptr;
    qint32 xid = -1;
    XTemplate baseTemplate;
    XTableView* view = nullptr;
    XDataField fieldHint = 0;
    XTemplate itemTemplate;

    void reloadTemplate();
    void loadTemplate(XTemplate& t);
    // Throws the name lookups' message when a name field names no account or envelope.
    XTemplate toTemplate();
    bool saveChanges(bool withoutAsking, bool cloning);

public slots:
    void onNextCheck();
    void onOk();
    void onClose();
    void onHelpRequested();
    void onReset();
    void updateMultTotal(XTemplateType viewType, OvMoney amount);
    void updatePyto();
    void updatePayment();
    void updateDeposit();
    void updatePaymentTo();
    void updateDepositTo();
    void onTypeChanged();
    void onAddMultAct();
    void onAddMultActXfr();
    void onAddMultEnvXfr();
    void onCalendar();
    void onCalendarXfer();
    void onDateChange();

private:
    void init();
    void loadSimple(const XTemplate& t);
    void loadXfer(const XTemplate& t);
    void loadActMult(const XTemplate& t);
    void loadEnvMult(const XTemplate& t);
    // What both multiples load alike: the two line lists, both totals and the focus.
    void loadMultLines(const XTemplate& t, XTemplateType ownType, QLineEdit* nameField, int nameHint);
    void toSimple(XTemplate& t);
    void toXfer(XTemplate& t);
    void toActMult(XTemplate& t);
    void toEnvMult(XTemplate& t);
    void updateArrows();
    void clearLines();
    void refreshLines();
    void focusField(QLineEdit* field);
    // The whole wanted amount of a split, once a pending edit of Payment or Deposit is applied.
    OvMoney wantedTotal();

    XTemplateMultModel* actMultModel = nullptr;
    XTemplateMultModel* envMultModel = nullptr;
    XCompleter* completer = nullptr;
};

#endif // XITEMDIALOG_H

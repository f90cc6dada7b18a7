#ifndef XITEMDIALOG_H
#define XITEMDIALOG_H

#include <QDialog>
#include <QHash>
#include <QList>
#include <QPointer>

#include <memory>
#include <optional>

#include "foundation/ovmoney.h"
#include "ledger/xtemplateform.h"
#include "model/xdata.h"
#include "model/xitem.h"
#include "model/xtemplate.h"
#include "ui_xitemdialog.h"

class QAction;
class QLineEdit;
class XModel;
class XTableView;
class XTemplateMultView;

// The editor of one whole transaction of any of the four kinds. The form is filled from a
// template and read back into a copy of the transaction as last loaded or stored
// (itemTemplate); only the frames of the kind chosen when storing are read, so switching
// kinds loses nothing the user typed. Opened from a ledger it steps through the ledger's
// rows, starts new transactions, clones and deletes; opened from a ready template it has no
// ledger: it then creates one transaction and cannot step, clone or start another one.
class XItemDialog : public QDialog, public Ui::XItemDialog
{
    Q_OBJECT

public:
    XItemDialog(const XTemplate& tmpl, QWidget* parent = nullptr);
    // A transaction of the ledger shown by ledgerView; itemXid -1 asks for a new one built
    // from tmpl.
    XItemDialog(qint32 itemXid, const XTemplate& tmpl, XTableView* ledgerView, XDataField hint,
                QWidget* parent = nullptr);
    ~XItemDialog() override;

    // Escape, Cancel and the close box: typed changes are offered for storing first.
    void reject() override;

protected:
    // Escape in a name or date field just refused puts back the text it had, as the
    // refusal's advice says, rather than leaving the editor.
    void keyPressEvent(QKeyEvent* event) override;

public:
    QList<XTemplate> actKidList;
    QList<XTemplate> envKidList;
    XTemplateMultView* actMultView = nullptr;
    XTemplateMultView* envMultView = nullptr;
    qint32 xid = -1;
    XTemplate baseTemplate;
    XTableView* view = nullptr;
    XDataField fieldHint = XDataField::None;
    XTemplate itemTemplate;

    void reloadTemplate();
    void loadTemplate(XTemplate& t);
    // Throws the name lookups' message when a name field names no account or envelope.
    XTemplate toTemplate();
    bool saveChanges(bool withoutAsking, bool cloning);

public slots:
    void onPrev();
    void onNext();
    void onNew();
    void onDelete();
    void onClone();
    void onTemplateMenu();
    void onNextCheck();
    void onOk();
    void onClose();
    void onHelpRequested();
    void onReset();
    void onTemplateMenuAction(QAction* action);
    void updateMultTotal(XTemplateType viewType, OvMoney amount)
    {
        sharedForm->updateMultTotal(viewType, amount);
    }
    void updatePyto() { sharedForm->updatePyto(); }
    void updatePayment() { sharedForm->updatePayment(); }
    void updateDeposit() { sharedForm->updateDeposit(); }
    void updatePaymentTo() { sharedForm->updatePaymentTo(); }
    void updateDepositTo() { sharedForm->updateDepositTo(); }
    void onTypeChanged();
    void onAddMultAct() { sharedForm->onAddMultAct(); }
    void onAddMultActXfr() { sharedForm->onAddMultActXfr(); }
    void onAddMultEnvXfr() { sharedForm->onAddMultEnvXfr(); }
    void onCompleterSelected(int from);
    void onCalendar();
    void onCalendarXfer();
    void onDateChange();

private:
    void init();
    // The ledger's model, null without a ledger.
    XModel* ledgerModel() const;
    // Prev and Delete by the transaction on display, while the dialog has a ledger.
    void updateLedgerButtons();
    void selectInLedger(qint32 rowXid);
    // The moves of Prev, Next and New once the form may be left.
    void movePrev();
    void moveNext();
    void startNew();
    // What a new transaction of the dialog starts from: baseTemplate, dated today in a
    // ledger, since the dialog and its ledger may have been open since an earlier day.
    XTemplate newTransaction() const;
    // Whether a live record is one of the transaction the form holds: its own record, a
    // transfer's other side or one of its lines.
    bool isOfFormTransaction(qint32 record) const;
    // After a store took away the record on display: shows what the stored transaction
    // left in the ledger, else the row a delete of the row shownRow would move to.
    void showAfterLostRecord(qint64 shownRow);
    // A template about to fill the form takes the form's dates and codes and the ledger's
    // account or envelope.
    void moveToForm(XTemplate& t, const XTemplate& form) const;
    // Finishes the edit of the field or split-line cell holding the focus before a button
    // acts; false when the edit was refused.
    bool finishEditing();
    // A refusal of the form's reading, checks or store, in the editor's "Transaction Error" box.
    void showError(const QString& message);
    // toTemplate, showing the name lookups' message; false when a name field names nothing.
    bool readForm(XTemplate& into);
    void loadSimple(const XTemplate& t);
    void loadXfer(const XTemplate& t);
    void loadActMult(const XTemplate& t);
    void loadEnvMult(const XTemplate& t);
    void toSimple(XTemplate& t);
    void toXfer(XTemplate& t);
    void toActMult(XTemplate& t);
    void toEnvMult(XTemplate& t);
    // The heading of a kind.
    QString kindTitle(XTemplateForm::Kind kind) const;
    void focusField(QLineEdit* field);
    // Focuses the field that fieldHint names; a null name field or, without amounts, an
    // amount hint falls back to Code.
    void focusByHint(QLineEdit* accountField, QLineEdit* envelopeField, bool amounts);

    // The form now shows itemTemplate: what leaving it later compares with.
    void rememberShownForm();
    // Whether the form differs from what it showed when it was last loaded or stored.
    bool formChanged();

    std::unique_ptr<XTemplateForm> sharedForm;
    // The form as it was read right after it was loaded or stored; empty when it could not
    // be read then.
    std::optional<XTemplate> shownForm;
    // The name and date fields' texts as the form was loaded or stored, and the one of them
    // whose text was refused last.
    QHash<const QLineEdit*, QString> shownTexts;
    QPointer<QLineEdit> refusedField;
    // Set while the form holds what auto-fill or a template put there: a store then names
    // what it does to other accounts, which the user did not type.
    bool filledFromElsewhere = false;
    // Whether a new transaction's other side still follows the first date, and the text it
    // was last given; not once the user dated the other side, nor when it was loaded with a
    // day of its own.
    bool secondDateFollows = false;
    QString followedDate;
};

#endif // XITEMDIALOG_H

#ifndef XTEMPLATEFORM_H
#define XTEMPLATEFORM_H

#include <QList>
#include <QObject>

#include <optional>

#include "foundation/ovmoney.h"
#include "model/xdata.h"
#include "model/xtemplate.h"

class OvLineEdit;
class QCheckBox;
class QComboBox;
class QDialog;
class QFrame;
class QLabel;
class QLineEdit;
class QToolButton;
class QVBoxLayout;
class XCompleter;
class XTemplateMultModel;
class XTemplateMultView;

// What the transaction editor and the template editor do alike with their forms, whose
// shared widgets bear the same names: the money fields' validators, the name and payee
// completion, the split-line tables with their buttons, the frames of the chosen kind, the
// four kinds' fields filled from a template, the amounts mirrored on a transfer's second
// side with its arrows, and new lines aimed at the amount typed. Each editor keeps its
// titles, messages, focus and the fields only it has; its slots of the same names hand
// over to these.
class XTemplateForm : public QObject
{
    Q_OBJECT

public:
    // The widgets of a form already set up in dialog; the line lists are the editor's own.
    template <class Form>
    XTemplateForm(Form* form, QDialog* dialog, QList<XTemplate>* actLines, QList<XTemplate>* envLines);
    ~XTemplateForm() override;

    // Runs once, before the editor's own connections: the money validators connect first,
    // so that every reaction sees the rewritten text.
    void setUp();

    // The kinds in the order of the type combo's entries, each its entry's index. Not the
    // numbers of XTemplateType, where 1, 2 and 3 stand for transfer, simple and account
    // multiple.
    enum class Kind { Simple = 0, Transfer = 1, AccountMultiple = 2, EnvelopeMultiple = 3 };

    // The kind that shows a template of this type.
    static Kind kindOf(qint32 type);
    // The kind the type combo stands at, and putting it there.
    Kind kind() const;
    void setKind(Kind kind);
    static bool isMultiple(Kind kind)
    {
        return kind == Kind::AccountMultiple || kind == Kind::EnvelopeMultiple;
    }

    // Shows only the frames of the kind the type combo stands at, and returns that kind.
    Kind showKind();
    // Payment or deposit shows the amount on its own side without a sign, the other "0.00".
    void loadAmount(const XTemplate& t);
    // Each kind's fields from t; the loader of t's own kind also sets or clears the lines
    // and shows both totals.
    void loadSimple(const XTemplate& t);
    void loadXfer(const XTemplate& t);
    void loadActMult(const XTemplate& t);
    void loadEnvMult(const XTemplate& t);
    // The amount of Payment and Deposit: Deposit less Payment, so a negative payment is
    // money in. Throws the reason for text that reads as no amount or for an amount the
    // budget cannot hold, its field taking the focus back.
    qint64 amount() const;
    void updateArrows();

    XCompleter* completer = nullptr;
    XTemplateMultView* actMultView = nullptr;
    XTemplateMultView* envMultView = nullptr;

public slots:
    void updateMultTotal(XTemplateType viewType, OvMoney amount);
    void updatePyto();
    void updatePayment();
    void updateDeposit();
    void updatePaymentTo();
    void updateDepositTo();
    void onAddMultAct();
    void onAddMultActXfr();
    void onAddMultEnvXfr();

private:
    XTemplateForm(QDialog* dialog, QList<XTemplate>* actLines, QList<XTemplate>* envLines);

    // The edited amount and its partner on the other side take the edited text, the other
    // pair "0.00"; only after a change by the user, so that leaving a field again without
    // a new edit does not undo an edit of another field. An emptied field or a 0 is "0.00"
    // with its partner, and leaves the other pair alone.
    void mirror(QLineEdit* edited, QLineEdit* partner, QLineEdit* otherPayment, QLineEdit* otherDeposit);
    void clearLines();
    // Both kinds' lines of a multiple of type ownType, the other kind's derived from its own.
    void loadLines(const XTemplate& t, XTemplateType ownType);
    // The whole wanted amount of a split, once a pending edit of Payment or Deposit is applied;
    // nothing, after a warning, when the budget cannot hold it.
    std::optional<OvMoney> wantedTotal();

    QDialog* dialog;
    QList<XTemplate>* actLines;
    QList<XTemplate>* envLines;
    XTemplateMultModel* actMultModel = nullptr;
    XTemplateMultModel* envMultModel = nullptr;

    QComboBox* xType = nullptr;
    QLineEdit* code = nullptr;
    OvLineEdit* pyto = nullptr;
    QLineEdit* memo = nullptr;
    QLineEdit* payment = nullptr;
    QLineEdit* deposit = nullptr;
    QFrame* frameSimple = nullptr;
    QFrame* frameXfer = nullptr;
    QFrame* frameXferDetails = nullptr;
    QFrame* frameActMom = nullptr;
    QFrame* frameEnvMom = nullptr;
    OvLineEdit* simpleAccount = nullptr;
    OvLineEdit* simpleEnvelope = nullptr;
    QCheckBox* cbAccountXfer = nullptr;
    OvLineEdit* xferAccountFrom = nullptr;
    OvLineEdit* xferAccountTo = nullptr;
    QCheckBox* cbEnvelopeXfer = nullptr;
    OvLineEdit* xferEnvelopeFrom = nullptr;
    OvLineEdit* xferEnvelopeTo = nullptr;
    QLabel* xferAccountArrow = nullptr;
    QLabel* xferEnvelopeArrow = nullptr;
    QLineEdit* xferCodeTo = nullptr;
    QLineEdit* xferPaytoTo = nullptr;
    QLineEdit* xferMemoTo = nullptr;
    QLineEdit* xferPaymentTo = nullptr;
    QLineEdit* xferDepositTo = nullptr;
    OvLineEdit* actMultAccount = nullptr;
    OvLineEdit* envMultEnvelope = nullptr;
    QLabel* actMultTotal = nullptr;
    QLabel* envMultTotal = nullptr;
    QVBoxLayout* multAccountLayout = nullptr;
    QVBoxLayout* multEnvelopeLayout = nullptr;
    QToolButton* btnAddActMultItem = nullptr;
    QToolButton* btnAddActMultEnvItem = nullptr;
    QToolButton* btnAddActMultActItem = nullptr;
    QToolButton* btnDelActMultItem = nullptr;
    QToolButton* btnAddEnvMultItem = nullptr;
    QToolButton* btnDelEnvMultItem = nullptr;
};

template <class Form>
XTemplateForm::XTemplateForm(Form* form, QDialog* dialog, QList<XTemplate>* actLines,
                             QList<XTemplate>* envLines)
    : XTemplateForm(dialog, actLines, envLines)
{
    xType = form->xType;
    code = form->code;
    pyto = form->pyto;
    memo = form->memo;
    payment = form->payment;
    deposit = form->deposit;
    frameSimple = form->frameSimple;
    frameXfer = form->frameXfer;
    frameXferDetails = form->frameXferDetails;
    frameActMom = form->frameActMom;
    frameEnvMom = form->frameEnvMom;
    simpleAccount = form->simpleAccount;
    simpleEnvelope = form->simpleEnvelope;
    cbAccountXfer = form->cbAccountXfer;
    xferAccountFrom = form->xferAccountFrom;
    xferAccountTo = form->xferAccountTo;
    cbEnvelopeXfer = form->cbEnvelopeXfer;
    xferEnvelopeFrom = form->xferEnvelopeFrom;
    xferEnvelopeTo = form->xferEnvelopeTo;
    xferAccountArrow = form->xferAccountArrow;
    xferEnvelopeArrow = form->xferEnvelopeArrow;
    xferCodeTo = form->xferCodeTo;
    xferPaytoTo = form->xferPaytoTo;
    xferMemoTo = form->xferMemoTo;
    xferPaymentTo = form->xferPaymentTo;
    xferDepositTo = form->xferDepositTo;
    actMultAccount = form->actMultAccount;
    envMultEnvelope = form->envMultEnvelope;
    actMultTotal = form->actMultTotal;
    envMultTotal = form->envMultTotal;
    multAccountLayout = form->multAccountLayout;
    multEnvelopeLayout = form->multEnvelopeLayout;
    btnAddActMultItem = form->btnAddActMultItem;
    btnAddActMultEnvItem = form->btnAddActMultEnvItem;
    btnAddActMultActItem = form->btnAddActMultActItem;
    btnDelActMultItem = form->btnDelActMultItem;
    btnAddEnvMultItem = form->btnAddEnvMultItem;
    btnDelEnvMultItem = form->btnDelEnvMultItem;
}

#endif // XTEMPLATEFORM_H

#include "templates/xtemplatenewdialog.h"

#include "foundation/ovrefusal.h"
#include "foundation/ovrefusalbox.h"
#include "shell/mainwindowface.h"
#include "foundation/ovcommittedmoney.h"
#include "foundation/ovintvalidator.h"
#include "foundation/ovmoney.h"
#include "foundation/ovmoneyvalidator.h"

#include <limits>

namespace {

// A count or period field as a number; anything that is not a 32-bit decimal integer is 0.
qint32 fieldNumber(const QLineEdit* field)
{
    bool ok = false;
    const int value = field->text().toInt(&ok, 10);
    return ok ? value : 0;
}

} // namespace

XTemplateNewDialog::XTemplateNewDialog(const QStringList* existingNames, bool showAmount, QWidget* parent)
    : QDialog(parent)
    , existingNames(existingNames)
{
    setupUi(this);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setWindowFlag(Qt::MSWindowsFixedSizeDialogHint, true);

    name->setText(tr("New Template"));
    new OvIntValidator(editCount, 1, std::numeric_limits<qint32>::max());
    new OvIntValidator(editPeriod, 1, std::numeric_limits<qint32>::max());
    editCount->setText(QStringLiteral("1"));
    editPeriod->setText(QStringLiteral("1"));
    cbSpan->setCurrentIndex(SpanMonth);
    updateFrequency();
    fillAccounts();
    new OvMoneyValidator(editAmount, 1);
    if (!showAmount) {
        labelAmount->hide();
        editAmount->hide();
    }

    // The validators were connected first, so these slots read the rewritten text.
    connect(editCount, SIGNAL(editingFinished()), this, SLOT(updateFrequency()));
    connect(editPeriod, SIGNAL(editingFinished()), this, SLOT(updateFrequency()));
    connect(buttonBox, SIGNAL(helpRequested()), this, SLOT(onHelpRequested()));

    adjustSize();
    // Typing replaces the suggested name.
    name->setFocus();
    name->selectAll();
}

XTemplateNewDialog::~XTemplateNewDialog() = default;

void XTemplateNewDialog::accept()
{
    const QString payer = name->text();
    if (payer.isEmpty()) {
        ovShowRefusal(this, {tr("Template Error"), tr("The Template must have a name.")});
        return;
    }
    if (existingNames && existingNames->contains(payer, Qt::CaseSensitive)) {
        ovShowRefusal(this, {tr("Template Error"), tr("The Template must have a unique name.")});
        return;
    }

    const std::optional<OvMoney> income = ovCommittedFieldMoney(editAmount, tr("Template Error"));
    if (!income)
        return;

    tmpl.clear();
    tmpl.type = xType->currentIndex() == 1 ? EnvMult : ActMult;
    tmpl.name = payer;
    tmpl.pyto = payer;
    tmpl.amount = income->raw();
    tmpl.inPlan = true;
    tmpl.count = fieldNumber(editCount);
    tmpl.period = fieldNumber(editPeriod);
    tmpl.span = cbSpan->currentIndex();
    // The income is booked to the account the dialog shows. A budget without any account
    // leaves the template without one rather than failing the dialog.
    tmpl.account = cbAccount->count() > 0 ? cbAccount->currentData().toInt() : -1;
    // An envelope transfer gives its lines out of the envelope it names, the root until the
    // user picks another; its amount is what that envelope gives, the income negated.
    if (tmpl.type == EnvMult) {
        tmpl.envelope = 0;
        tmpl.amount = -tmpl.amount;
    }

    QDialog::accept();
}

void XTemplateNewDialog::fillAccounts()
{
    // Every account that can hold a transaction, in the tree's order; the one added first is
    // chosen, as it has the lowest id: each new account goes to the top of its group, so
    // the tree's first account is the one added last.
    AccountList& accounts = document().accounts;
    qint32 first = -1;
    for (const QString& accountName : accounts.names(false, false)) {
        const qint32 id = accounts.accountByName(accountName)->id;
        cbAccount->addItem(accountName, id);
        if (first == -1 || id < first)
            first = id;
    }
    cbAccount->setCurrentIndex(cbAccount->findData(first));
}

void XTemplateNewDialog::onHelpRequested()
{
    gMainWindow->openHelpTopic(tr("New_Allocation_Plan_Template"));
}

void XTemplateNewDialog::updateFrequency()
{
    labelFrequency->setText(fieldNumber(editCount) == 1 ? tr("time, every") : tr("times, every"));
    static const char* const singular[] = {QT_TR_NOOP("Day"), QT_TR_NOOP("Week"), QT_TR_NOOP("Month"),
                                           QT_TR_NOOP("Year")};
    static const char* const plural[] = {QT_TR_NOOP("Days"), QT_TR_NOOP("Weeks"), QT_TR_NOOP("Months"),
                                         QT_TR_NOOP("Years")};
    const bool one = fieldNumber(editPeriod) == 1;
    for (int i = 0; i < 4 && i < cbSpan->count(); ++i)
        cbSpan->setItemText(i, tr(one ? singular[i] : plural[i]));
}

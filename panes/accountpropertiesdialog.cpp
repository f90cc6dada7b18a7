#include "panes/accountpropertiesdialog.h"

#include "foundation/ovcommitteddate.h"
#include "foundation/ovcommittedmoney.h"
#include "foundation/ovdate.h"
#include "foundation/ovdatefield.h"
#include "foundation/ovdatevalidator.h"
#include "foundation/ovmoneyvalidator.h"
#include "foundation/ovtextwidth.h"
#include "panes/nodenamecheck.h"
#include "shell/mainwindowface.h"

AccountPropertiesDialog::AccountPropertiesDialog(AccountProperties* p, bool newAccount, QWidget* parent)
    : QDialog(parent)
    , properties(p)
    , isNew(newAccount)
{
    setupUi(this);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setWindowFlag(Qt::MSWindowsFixedSizeDialogHint, true);
    // Room for a formula such as =1000+2*250.25, not only for an amount.
    startBal->setFixedWidth(ovLineEditWidthFor(startBal, QStringLiteral("=1000+2*250.25")));

    name->setText(properties->name);
    const bool group = properties->type == Group;
    if (!isNew || group)
        startInfo->hide();

    if (group) {
        // "Group" alone: a group never becomes an account.
        for (int i = 0; i < 6; ++i)
            type->removeItem(0);
        labelURL->hide();
        editURL->hide();
    } else {
        editURL->setText(properties->url);
        // The six account types alone: an account never becomes a group.
        type->removeItem(Group);
        type->setCurrentIndex(properties->type);
        if (isNew) {
            startBal->setText(QStringLiteral("0.00"));
            startDate->setText(writeDateField(ovToday()));
            startNote->setText(tr("Starting Balance"));
        }
        new OvMoneyValidator(startBal, Separators);
        new OvDateValidator(startDate, dateFieldFormat(), false);
    }

    description->setPlainText(properties->description);
    connect(buttonBox, &QDialogButtonBox::helpRequested, this, &AccountPropertiesDialog::onHelpRequested);
    name->setFocus(Qt::OtherFocusReason);
    name->selectAll();
}

AccountPropertiesDialog::~AccountPropertiesDialog() = default;

void AccountPropertiesDialog::accept()
{
    const NodeNameTexts texts{
        tr("Bad Account Name"), tr("Each Account must have a name. Please enter a non-blank name."),
        tr("There is already an Account or Group with that name. Please enter a unique name.")};
    QString checked;
    if (!checkNodeName(
            this, name->text(), properties->name, isNew,
            [](const QString& n) { return document().accounts.hasName(n); }, texts, &checked))
        return;

    // A starting balance the budget cannot hold is refused where it was typed, rather than
    // rounded to 0 or refused once the account exists.
    std::optional<OvMoney> start;
    std::optional<QDate> startDay;
    if (properties->type != Group && isNew) {
        start = ovCommittedFieldMoney(startBal, tr("Bad Starting Balance"));
        if (!start)
            return;
        startDay = ovCommittedFieldDate(startDate, tr("Bad Starting Balance"));
        if (!startDay)
            return;
    }

    properties->name = checked;
    properties->description = description->toPlainText();
    if (properties->type != Group) {
        properties->type = type->currentIndex();
        properties->url = editURL->text();
        if (isNew) {
            startBalance.note = startNote->text();
            startBalance.amount = *start;
            // Read as the field shows it, in the locale's order of day and month.
            startBalance.date = *startDay;
        }
    }
    QDialog::accept();
}

void AccountPropertiesDialog::onHelpRequested()
{
    gMainWindow->openHelpTopic(tr("Account_Properties"));
}

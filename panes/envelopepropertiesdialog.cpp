/*
 * Shows one envelope's properties for editing and writes them back into the caller's struct only
 * when OK passes the name check and, with the watchdog on, the limit check. The limit field
 * switches between the typed limit and the words "Watchdog Off", with the typed text held in
 * savedLimitText in between, so switching the watchdog off and on again loses nothing.
 */
#include "panes/envelopepropertiesdialog.h"

#include "foundation/ovcommittedmoney.h"
#include "foundation/ovmoney.h"
#include "foundation/ovmoneyvalidator.h"
#include "panes/nodenamecheck.h"
#include "shell/mainwindowface.h"

#include <QSignalBlocker>

EnvelopePropertiesDialog::EnvelopePropertiesDialog(EnvelopeProperties* p, bool newEnvelope, QWidget* parent)
    : QDialog(parent)
    , properties(p)
    , isNew(newEnvelope)
{
    setupUi(this);
    name->setText(properties->name);
    name->selectAll();
    showWatchdog->setChecked(properties->watchdog);
    // This starts as the stored limit, so an envelope opened with its watchdog off still shows its
    // old limit once the watchdog is switched on.
    savedLimitText = OvMoney(properties->limit).formatMoney(Separators);
    limit->setText(savedLimitText);
    new OvMoneyValidator(limit, Separators);
    // This runs after the field is filled, so with the watchdog off it moves that text aside and
    // shows the off label.
    showLimit(properties->watchdog);
    description->setPlainText(properties->description);
    includeInPlan->setChecked(properties->inPlan);
    displayBal->setChecked(properties->displayBalance);
    displayRec->setChecked(properties->displayCleared);
    connect(buttonBox, &QDialogButtonBox::helpRequested, this, &EnvelopePropertiesDialog::onHelpRequested);
    connect(showWatchdog, &QToolButton::clicked, this, &EnvelopePropertiesDialog::doClickWatchdog);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setWindowFlag(Qt::MSWindowsFixedSizeDialogHint, true);
}

EnvelopePropertiesDialog::~EnvelopePropertiesDialog() = default;

void EnvelopePropertiesDialog::showLimit(bool watchdogOn)
{
    // Disabling the field takes its focus away, which finishes its editing: the money
    // validator must not rewrite "Watchdog Off", nor the typed limit before it is kept.
    const QSignalBlocker blocker(limit);
    if (watchdogOn) {
        limit->setText(savedLimitText);
        limit->setEnabled(true);
        limit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    } else {
        // The text is kept before the label replaces it, and it comes back on the next switch on.
        savedLimitText = limit->text();
        limit->setText(tr("Watchdog Off"));
        limit->setEnabled(false);
        limit->setAlignment(Qt::AlignCenter);
    }
}

void EnvelopePropertiesDialog::doClickWatchdog(bool checked)
{
    showLimit(checked);
}

void EnvelopePropertiesDialog::accept()
{
    const NodeNameTexts texts{tr("Bad Envelope Name"),
                              tr("Each Envelope must have a name. Please provide a name."),
                              tr("There is already an Envelope with that name. Please enter a unique name.")};
    QString checked;
    // An existing envelope's own name does not count as taken, and the name that passes comes back
    // trimmed and in one Unicode form.
    if (!checkNodeName(
            this, name->text(), properties->name, isNew,
            [](const QString& n) { return document().envelopes.hasName(n); }, texts, &checked))
        return;

    // With the watchdog off the field holds no limit, and the envelope keeps the one it had.
    const bool watchdog = showWatchdog->isChecked();
    std::optional<OvMoney> typedLimit;
    if (watchdog) {
        typedLimit = ovCommittedFieldMoney(limit, tr("Bad Watchdog Limit"));
        // A limit the field refuses keeps the dialog open with all the user's other edits.
        if (!typedLimit)
            return;
    }

    properties->name = checked;
    properties->watchdog = watchdog;
    if (typedLimit)
        properties->limit = typedLimit->raw();
    properties->description = description->toPlainText();
    properties->inPlan = includeInPlan->checkState() == Qt::Checked;
    properties->displayBalance = displayBal->checkState() == Qt::Checked;
    properties->displayCleared = displayRec->checkState() == Qt::Checked;
    // The dialog closes as accepted only here, after every field has been written.
    QDialog::accept();
}

void EnvelopePropertiesDialog::onHelpRequested()
{
    gMainWindow->openHelpTopic(tr("Envelope_Properties"));
}

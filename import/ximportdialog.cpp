/*
 * Lets the user pick the account that receives a statement and that account's import options, and
 * hands them to the import. Choosing an account runs accountChanged, which loads each option from
 * the data file's settings under a prefix built from the account id, falling back to the defaults
 * in textOptions and tickOptions. accept writes the same options back under the same keys, walking
 * the same two tables. The envelope is stored apart, by id. options() reads the widgets as they
 * stand into one ImportOptions value.
 */
#include "import/ximportdialog.h"

#include "foundation/ovintvalidator.h"
#include "foundation/ovrefusalbox.h"
#include "foundation/ovscreenfit.h"
#include "shell/mainwindowface.h"

#include <QAbstractButton>
#include <QList>

#include <limits>

namespace {

// The options as they are stored, in the order they are read and written. A key is the
// account's prefix followed by the widget's object name.
struct TextOption
{
    // The stored text comes back into this field, so its object name is part of the key.
    QLineEdit* field;
    // Used only when the account has no stored value yet.
    const char* defaultText;
};

struct TickOption
{
    QWidget* box; // a check box, or the checkable "Smart Import" group
    bool defaultOn;
};

// An entry added here is both loaded and stored. Renaming a widget in the form changes its key, so
// an account's stored value for it is no longer found.
QList<TextOption> textOptions(XImportDialog& dialog)
{
    // An account without stored options gets a day limit of "5", unlike the "1" shown before any
    // account is chosen.
    return {{dialog.editThreshold, "5"},     {dialog.editTypePlus, "credit"}, {dialog.editTypeMinus, "debit"},
            {dialog.editMaxCheckNo, "none"}, {dialog.editPayToFilter, ""},    {dialog.editMemoFilter, ""},
            {dialog.editEnvThreshold, "50"}, {dialog.editEnvCutoff, "90"}};
}

QList<TickOption> tickOptions(XImportDialog& dialog)
{
    return {{dialog.checkboxUnclear, true},
            {dialog.groupboxAutomatic, true},
            {dialog.checkboxUniqueChecks, true},
            {dialog.checkboxSwapPaytoMemo, false},
            {dialog.checkboxSwapPaymentDeposit, false},
            {dialog.checkboxDeleteFile, false},
            {dialog.checkboxSetEnvelopes, true},
            {dialog.checkboxReverseDates, false}};
}

// qobject_cast fails for the group box, which is no QAbstractButton, so any other widget is taken
// as a QGroupBox.
bool isTicked(QWidget* box)
{
    if (auto* button = qobject_cast<QAbstractButton*>(box))
        return button->isChecked();
    return static_cast<QGroupBox*>(box)->isChecked();
}

void setTicked(QWidget* box, bool on)
{
    if (auto* button = qobject_cast<QAbstractButton*>(box))
        button->setChecked(on);
    else
        static_cast<QGroupBox*>(box)->setChecked(on);
}

// For account 7 this gives "XImportDialog.7.", and editThreshold is then kept as
// "XImportDialog.7.editThreshold".
QString optionPrefix(qint32 accountId)
{
    return QStringLiteral("XImportDialog.%1.").arg(accountId);
}

// The envelope goes under this fixed name, by its id rather than its text, so that a renamed
// envelope stays chosen.
const QString envelopeOption = QStringLiteral("comboEnv");

} // namespace

XImportDialog::XImportDialog(QWidget* parent)
    : QDialog(parent)
{
    setupUi(this);
    ovFitDialogToScreen(this, buttonBox);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setWindowFlag(Qt::MSWindowsFixedSizeDialogHint, true);
    setWindowFlag(Qt::WindowStaysOnTopHint, true);

    VelmoraData& doc = document();
    // Row 0 is a placeholder: accountChanged, accept and options() all take an index of 0 or less
    // as no account.
    comboAct->addItem(tr("Select Account"));
    comboAct->addItems(doc.accounts.names(false, false));
    comboEnv->addItems(doc.envelopes.names(false));

    // What the fields show until an account is chosen; the account's own options replace it.
    editThreshold->setText(QStringLiteral("1"));
    editEnvThreshold->setText(QStringLiteral("50"));
    editEnvCutoff->setText(QStringLiteral("90"));

    // The day limit may be 0, while both envelope fields must be at least 1.
    const int largest = std::numeric_limits<qint32>::max();
    new OvIntValidator(editThreshold, 0, largest);
    new OvIntValidator(editEnvThreshold, 1, largest);
    new OvIntValidator(editEnvCutoff, 1, largest);

    connect(buttonBox, &QDialogButtonBox::accepted, this, &XImportDialog::accept);
    connect(buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(buttonBox, &QDialogButtonBox::helpRequested, this, &XImportDialog::onHelpRequested);
    connect(comboAct, &QComboBox::currentTextChanged, this, &XImportDialog::accountChanged);
    connect(checkboxUniqueChecks, &QCheckBox::toggled, editMaxCheckNo, &QWidget::setEnabled);

    // Run once by hand so that the dialog opens on the placeholder with the account's widgets
    // disabled.
    accountChanged(comboAct->currentText());
    adjustSize();
}

XImportDialog::~XImportDialog() = default;

void XImportDialog::accountChanged(const QString& text)
{
    // An empty combo gives -1, which counts as no account as well.
    const bool chosen = comboAct->currentIndex() > 0;
    for (QWidget* widget :
         {static_cast<QWidget*>(comboEnv), static_cast<QWidget*>(editTypePlus),
          static_cast<QWidget*>(editTypeMinus), static_cast<QWidget*>(checkboxDeleteFile),
          static_cast<QWidget*>(groupboxAutomatic), static_cast<QWidget*>(groupboxTransform)})
        widget->setEnabled(chosen);
    if (!chosen)
        return;

    VelmoraData& doc = document();
    const QString prefix = optionPrefix(doc.accounts.accountByName(text)->id);
    for (const TextOption& option : textOptions(*this))
        option.field->setText(doc.settings
                                  .value(SettingsScope::File, prefix + option.field->objectName(),
                                         QString::fromLatin1(option.defaultText))
                                  .toString());
    for (const TickOption& option : tickOptions(*this))
        setTicked(option.box,
                  doc.settings.value(SettingsScope::File, prefix + option.box->objectName(), option.defaultOn)
                      .toBool());
    // The field follows its box also when loading left the box as it was.
    editMaxCheckNo->setEnabled(checkboxUniqueChecks->isChecked());

    // An envelope deleted since the options were stored leaves its id behind; the root,
    // the default of an account without options, stands in for it.
    qint32 envelopeId = doc.settings.value(SettingsScope::File, prefix + envelopeOption, 0).toInt();
    if (!doc.envelopes.hasId(envelopeId))
        envelopeId = 0;
    // When the name is not among the rows, the combo keeps the row it had.
    const int row = comboEnv->findText(doc.envelopes.envelopeById(envelopeId)->name,
                                       Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (row >= 0)
        comboEnv->setCurrentIndex(row);
}

void XImportDialog::accept()
{
    // The dialog stays open, and nothing is stored.
    if (comboAct->currentIndex() <= 0) {
        ovShowRefusal(this, {tr("Import Warning"), tr("You must select an account.")});
        return;
    }
    // The widgets outlive the accept, so options() can still be read once exec returns.
    QDialog::accept();

    VelmoraData& doc = document();
    const QString prefix = optionPrefix(doc.accounts.accountByName(comboAct->currentText())->id);
    for (const TextOption& option : textOptions(*this))
        doc.settings.setValue(SettingsScope::File, prefix + option.field->objectName(), option.field->text());
    for (const TickOption& option : tickOptions(*this))
        doc.settings.setValue(SettingsScope::File, prefix + option.box->objectName(), isTicked(option.box));
    // The id is looked up from the envelope's current name.
    doc.settings.setValue(SettingsScope::File, prefix + envelopeOption,
                          doc.envelopes.envelopeByName(comboEnv->currentText())->id);
}

// Reads the widgets, not the settings, so it reflects edits made after loading even when the
// dialog was cancelled.
ImportOptions XImportDialog::options() const
{
    VelmoraData& doc = document();
    ImportOptions options;
    // The placeholder row yields accountId -1, while account still holds the placeholder's text.
    const AccountNode* account =
        comboAct->currentIndex() > 0 ? doc.accounts.accountByName(comboAct->currentText()) : nullptr;
    options.accountId = account ? account->id : -1;
    options.account = comboAct->currentText();
    const EnvelopeNode* envelope = doc.envelopes.envelopeByName(comboEnv->currentText());
    // A name no envelope has gives 0, the same id accountChanged falls back to for the root.
    options.envelopeId = envelope ? envelope->id : 0;
    options.automatic = groupboxAutomatic->isChecked();
    // The fields are read as the import always read them: a text that is no number, such as
    // the check number field's "none", counts as 0.
    options.dayLimit = editThreshold->text().toInt();
    options.uniqueChecks = checkboxUniqueChecks->isChecked();
    // "none", the default, converts to 0.
    options.maxCheck = editMaxCheckNo->text().toLongLong();
    options.unclear = checkboxUnclear->isChecked();
    options.depositCode = editTypePlus->text();
    options.paymentCode = editTypeMinus->text();
    options.payeeFilter = editPayToFilter->text();
    options.memoFilter = editMemoFilter->text();
    options.swapPayeeAndMemo = checkboxSwapPaytoMemo->isChecked();
    options.swapPaymentDeposit = checkboxSwapPaymentDeposit->isChecked();
    options.setEnvelopes = checkboxSetEnvelopes->isChecked();
    options.envelopeThreshold = editEnvThreshold->text().toInt();
    options.envelopeCutoffDays = editEnvCutoff->text().toInt();
    options.deleteFile = checkboxDeleteFile->isChecked();
    options.dayFirst = checkboxReverseDates->isChecked();
    return options;
}

void XImportDialog::onHelpRequested()
{
    // Opens the help page on importing transactions.
    gMainWindow->openHelpTopic(QStringLiteral("Import_Transactions"));
}

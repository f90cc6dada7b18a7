#include "ledger/xtemplatemultdelegate.h"

#include "foundation/ovlineedit.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QLineEdit>
#include "ledger/xtemplatemultmodel.h"
#include "model/settingskeys.h"
#include "shell/mainwindowface.h"

QWidget* XTemplateMultDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                             const QModelIndex& index) const
{
    const auto* model = qobject_cast<const XTemplateMultModel*>(index.model());
    if (!model || index.row() < 0 || index.row() >= model->lines->size())
        return nullptr;
    if (XTemplateMultModel::columnKey(index.column()) != TemplateEnvelope)
        return new OvLineEdit(parent);

    VelmoraData& doc = document();
    const bool sorted = SettingsKeys::value(doc.settings, SettingsKeys::SortAutocompletes).toBool();
    QStringList names;
    switch (model->lines->at(index.row()).type) {
    case ActMultKid:
    case EnvMultKidXfer:
        names = doc.envelopes.names(sorted);
        break;
    case ActMultKidXfer:
        names = doc.accounts.names(sorted, false);
        break;
    default:
        return nullptr;
    }
    auto* editor = new OvLineEdit(parent);
    editor->setNameList(names);
    return editor;
}

void XTemplateMultDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                         const QModelIndex& index) const
{
    bool told = false;
    const bool taken = commit(editor, model, index, &told);
    // The line keeps what it had; the text the box spoke of stays where it was typed, so
    // that the next keys do not land in the cell beside it.
    const auto* field = qobject_cast<const QLineEdit*>(editor);
    const bool keep = !taken && told && field;
    if (keep)
        noteRefused(editor);
    else
        refusedEditor = nullptr;
}

bool XTemplateMultDelegate::refused(const QWidget* editor) const
{
    const auto* field = qobject_cast<const QLineEdit*>(editor);
    return field && field == refusedEditor && field->text() == refusedText;
}

void XTemplateMultDelegate::noteRefused(QWidget* editor) const
{
    const auto* field = qobject_cast<const QLineEdit*>(editor);
    refusedEditor = field ? editor : nullptr;
    refusedText = field ? field->text() : QString();
    // The box asked for a correction or Escape: the names' list does not open over the cell
    // when the focus comes back, where it would take the first Escape for itself. Down or a
    // double-click still opens it.
    if (auto* names = qobject_cast<OvLineEdit*>(editor)) {
        names->setPopupOnFocus(false);
        if (names->completer())
            names->completer()->popup()->hide();
    }
}

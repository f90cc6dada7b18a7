#include "ledger/xtabledelegate.h"

#include "foundation/ovlineedit.h"
#include "ledger/xcompleter.h"
#include "ledger/xmodel.h"
#include "ledger/xtableview.h"
#include "ledger/xviewconfig.h"
#include "model/settingskeys.h"
#include "model/xmanager.h"
#include "shell/mainwindowface.h"

#include <QKeyEvent>

namespace {

// A line edit over a list of names; a pick from its list ends the edit.
OvLineEdit* nameEditor(const QStringList& names, QWidget* parent, XTableView* view)
{
    auto* editor = new OvLineEdit(parent);
    editor->setNameList(names);
    if (view)
        QObject::connect(editor, SIGNAL(onCompleterSelected()), view, SLOT(onCompleterSelected()));
    return editor;
}

} // namespace

QWidget* XTableDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                      const QModelIndex& index) const
{
    const auto* model = qobject_cast<const XModel*>(index.model());
    if (!model || index.row() < 0 || index.row() >= model->rows.size())
        return nullptr;
    auto* view = parent ? qobject_cast<XTableView*>(parent->parentWidget()) : nullptr;

    VelmoraData& doc = document();
    const bool sorted = SettingsKeys::value(doc.settings, SettingsKeys::SortAutocompletes).toBool();
    const bool envelopeLedger = model->config->getSide() == LedgerSide::Envelope;

    switch (XModel::columnField(index.column())) {
    case XDataField::Account:
        return nameEditor(doc.accounts.names(sorted, false), parent, view);
    case XDataField::Envelope:
        return nameEditor(doc.envelopes.names(sorted), parent, view);
    case XDataField::OtherSide: {
        // Only a simple transaction has one other side to name; the cell of any other
        // kind keeps its text.
        if (doc.manager.data(model->rows.at(index.row()).xid).type != Simple)
            return nullptr;
        return nameEditor(envelopeLedger ? doc.accounts.names(sorted, false) : doc.envelopes.names(sorted),
                          parent, view);
    }
    case XDataField::Pyto: {
        auto* completer = new XCompleter(parent);
        completer->reload(envelopeLedger ? 1 : 0, model->config->getId());
        // Queued: answering a pick opens the auto-fill dialog, which ends this edit and so
        // deletes the editor and its completer; the completer must have finished emitting
        // by then.
        if (view)
            QObject::connect(completer, SIGNAL(onSelected(qint32)), view, SLOT(onXCompleterSelected(qint32)),
                             Qt::QueuedConnection);
        auto* editor = new OvLineEdit(completer, false, parent);
        // The completer and its payee list are needed only while this editor is open.
        completer->setParent(editor);
        editor->setPopupOnFocus(true);
        editor->setPopupOnDoubleClick(true);
        return editor;
    }
    default:
        return new OvLineEdit(parent);
    }
}

bool XTableDelegate::eventFilter(QObject* editor, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && mods == Qt::ControlModifier)
            return false;
    }
    return XCellDelegate::eventFilter(editor, event);
}

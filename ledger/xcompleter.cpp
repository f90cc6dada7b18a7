#include "ledger/xcompleter.h"

#include "foundation/ovtextfold.h"
#include "ledger/xcompletermodel.h"

#include <QAbstractItemView>
#include <QItemSelectionModel>
#include <QKeyEvent>

XCompleter::XCompleter(QWidget* parent)
    : QCompleter(parent)
{
    model = new XCompleterModel(this);
    setModel(model);
    // The entries are in code-unit order, which is not the case-insensitive order that a
    // sorted model would promise; left unsorted, the completer searches them all.
    setCompletionMode(QCompleter::UnfilteredPopupCompletion);
    // The entries' search forms are matched with the typed text's.
    setCompletionRole(XCompleterModel::SearchRole);
    setCaseSensitivity(Qt::CaseInsensitive);
    popup()->setStyleSheet(QStringLiteral("QScrollBar { width: 1.2em; }"));
    popupView = popup();
    connect(this, SIGNAL(activated(QString)), this, SLOT(activated(QString)));
}

XCompleter::~XCompleter()
{
    delete model;
}

QStringList XCompleter::splitPath(const QString& path) const
{
    return {ovSearchForm(path)};
}

QString XCompleter::pathFromIndex(const QModelIndex& index) const
{
    return index.data(Qt::DisplayRole).toString();
}

void XCompleter::reload(int mode, qint32 id)
{
    model->reload(mode, id);
}

void XCompleter::select(const QString& item)
{
    const auto found = model->lowerBound(item);
    // A picked item comes from the list; a text that is not there names no record.
    if (found != model->entries.end() && found->text == item)
        emit onSelected(found->xid);
}

void XCompleter::activated(const QString& item)
{
    arrowKeyUsed = false;
    select(item);
}

bool XCompleter::eventFilter(QObject* watched, QEvent* event)
{
    const bool result = QCompleter::eventFilter(watched, event);
    if (watched != popupView || event->type() != QEvent::KeyPress)
        return result;
    switch (static_cast<QKeyEvent*>(event)->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
        arrowKeyUsed = true;
        break;
    case Qt::Key_Escape:
        arrowKeyUsed = false;
        break;
    case Qt::Key_Tab: {
        // Leaving the popup with Tab takes the highlighted entry when the user moved to it;
        // when the completer itself already took it, activated has cleared the flag.
        const QItemSelectionModel* selection = popupView->selectionModel();
        if (selection && selection->currentIndex().isValid() && arrowKeyUsed) {
            const QString text = selection->currentIndex().data(Qt::DisplayRole).toString();
            arrowKeyUsed = false;
            select(text);
        }
        break;
    }
    default:
        break;
    }
    return result;
}

#include "foundation/ovlineedit.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QCoreApplication>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QStringListModel>

OvLineEdit::OvLineEdit(const QStringList& items, bool sortedCaseInsensitive, bool autoComplete,
                       QWidget* parent)
    : QLineEdit(parent)
    , autoComplete(autoComplete)
{
    createCompleter(sortedCaseInsensitive);
    completer()->setModel(new QStringListModel(items, completer()));
    connect(this, &QLineEdit::textChanged, this, &OvLineEdit::onChanged);
}

OvLineEdit::OvLineEdit(QCompleter* completer, bool autoComplete, QWidget* parent)
    : QLineEdit(parent)
    , autoComplete(autoComplete)
{
    if (completer) {
        setCompleter(completer);
        prepareCompleter(completer);
    }
    connect(this, &QLineEdit::textChanged, this, &OvLineEdit::onChanged);
}

OvLineEdit::OvLineEdit(QWidget* parent)
    : QLineEdit(parent)
{
    connect(this, &QLineEdit::textChanged, this, &OvLineEdit::onChanged);
}

OvLineEdit::~OvLineEdit()
{
    delete pendingKey;
}

void OvLineEdit::createCompleter(bool sortedCaseInsensitive)
{
    auto* created = new QCompleter(this);
    created->setCompletionMode(QCompleter::UnfilteredPopupCompletion);
    created->setCaseSensitivity(Qt::CaseInsensitive);
    if (sortedCaseInsensitive)
        created->setModelSorting(QCompleter::CaseInsensitivelySortedModel);
    setCompleter(created);
    prepareCompleter(created);
}

void OvLineEdit::prepareCompleter(QCompleter* completer)
{
    // A thin default scroll bar is hard to hit in a short pop-up.
    completer->popup()->setStyleSheet(QStringLiteral("QScrollBar { width: 1.2em; }"));
    connect(completer, SIGNAL(activated(QModelIndex)), this, SIGNAL(onCompleterSelected()));
}

void OvLineEdit::setCompletionList(const QStringList& items, bool sortedCaseInsensitive)
{
    if (!completer())
        createCompleter(sortedCaseInsensitive);
    // QCompleter deletes the model it replaces when it owns it.
    completer()->setModel(new QStringListModel(items, completer()));
}

void OvLineEdit::setAutoComplete(bool on)
{
    autoComplete = on;
}

void OvLineEdit::setPopupOnFocus(bool on)
{
    popupOnFocus = on;
}

void OvLineEdit::setPopupOnDoubleClick(bool on)
{
    popupOnDoubleClick = on;
}

int OvLineEdit::indexOfText(const QString& text) const
{
    QCompleter* c = completer();
    if (!c || !c->model())
        return -1;
    const QAbstractItemModel* model = c->model();
    const int column = c->completionColumn();
    for (int row = 0; row < model->rowCount(); ++row) {
        if (model->index(row, column).data(Qt::DisplayRole).toString() == text)
            return row;
    }
    return -1;
}

void OvLineEdit::selectRow(int row)
{
    QCompleter* c = completer();
    if (!c)
        return;
    QAbstractItemView* popup = c->popup();
    const QModelIndex index = popup->model() ? popup->model()->index(row, 0) : QModelIndex();
    if (popup->selectionModel())
        popup->selectionModel()->setCurrentIndex(index, QItemSelectionModel::Select);
    c->setCurrentRow(row);
}

bool OvLineEdit::popupHidden() const
{
    return completer() && !completer()->popup()->isVisible();
}

void OvLineEdit::openPopup()
{
    completer()->complete();
    selectRow(indexOfText(text()));
}

void OvLineEdit::focusInEvent(QFocusEvent* event)
{
    if (popupOnFocus && popupHidden())
        openPopup();
    QLineEdit::focusInEvent(event);
}

void OvLineEdit::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (popupOnDoubleClick && popupHidden())
        openPopup();
    QLineEdit::mouseDoubleClickEvent(event);
}

void OvLineEdit::keyPressEvent(QKeyEvent* event)
{
    if (!isVisible() && !pendingKey) {
        pendingKey = new QKeyEvent(event->type(), event->key(), event->modifiers(), event->text(), false, 1);
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_Down && popupHidden()) {
        openPopup();
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void OvLineEdit::setVisible(bool visible)
{
    QLineEdit::setVisible(visible);
    if (visible && pendingKey) {
        setFocus(Qt::OtherFocusReason);
        // Taken first, so a handler that hides the field again starts afresh.
        QKeyEvent* key = pendingKey;
        pendingKey = nullptr;
        QCoreApplication::sendEvent(this, key);
        delete key;
    }
}

void OvLineEdit::onChanged(const QString& text)
{
    QCompleter* c = completer();
    if (!c || inChange || !autoComplete || indexOfText(text) >= 0)
        return;
    inChange = true;
    QString prefix = text.left(cursorPosition());
    while (true) {
        c->setCompletionPrefix(prefix);
        // The empty prefix is the last one to try: with nothing to complete at all the
        // typed text stays as it is.
        if (c->completionCount() > 0 || prefix.isEmpty())
            break;
        prefix.chop(1);
    }
    if (c->completionCount() > 0) {
        setText(c->currentCompletion());
        setCursorPosition(prefix.size());
    }
    inChange = false;
}

#include "foundation/ovlineedit.h"

#include "foundation/ovtextfold.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QCompleter>
#include <QCoreApplication>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QStringListModel>
#include <QTimer>

#include <algorithm>

namespace {

// The role that holds an item in its search form.
constexpr int searchRole = Qt::UserRole;

// A list of names that also answers each one in its search form (ovSearchForm).
class SearchFormListModel : public QStringListModel
{
public:
    using QStringListModel::QStringListModel;

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role == searchRole)
            return ovSearchForm(QStringListModel::data(index, Qt::DisplayRole).toString());
        return QStringListModel::data(index, role);
    }
};

// A press on a button while the completion list is open closes the list and clicks the
// button, so that one click does what the button says; the completer would otherwise spend
// that first click on closing the list.
class ClickThroughPopup : public QObject
{
public:
    explicit ClickThroughPopup(QCompleter* completer)
        : QObject(completer->popup())
        , completer(completer)
    {
        setObjectName(QStringLiteral("ovClickThroughPopup"));
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::MouseButtonPress)
            return false;
        auto* popup = static_cast<QWidget*>(watched);
        const auto* press = static_cast<QMouseEvent*>(event);
        const QPoint global = press->globalPosition().toPoint();
        if (!popup->isVisible() || popup->rect().contains(popup->mapFromGlobal(global)))
            return false;
        const QWidget* field = completer ? completer->widget() : nullptr;
        if (!field)
            return false;
        QWidget* window = field->window();
        QPointer<QAbstractButton> button =
            qobject_cast<QAbstractButton*>(window->childAt(window->mapFromGlobal(global)));
        if (!button || !button->isEnabled())
            return false;
        popup->hide();
        // The window system swallows the release of a press that closed a list, so the
        // click is completed here, once the press has been handled. Where the platform
        // hands the press on to the button itself, the button is down by then and its own
        // release clicks it.
        QTimer::singleShot(0, button, [button]() {
            if (button && button->isEnabled() && button->isVisible() && !button->isDown())
                button->click();
        });
        return true;
    }

private:
    QPointer<QCompleter> completer;
};

// Matches the typed text with the items in one Unicode form and lowered as the user's
// locale lowers letters, and completes to the item as it is written.
class SearchFormCompleter : public QCompleter
{
public:
    explicit SearchFormCompleter(QObject* parent)
        : QCompleter(parent)
    {
        setCompletionRole(searchRole);
        setCaseSensitivity(Qt::CaseInsensitive);
    }

    QStringList splitPath(const QString& path) const override { return {ovSearchForm(path)}; }
    QString pathFromIndex(const QModelIndex& index) const override
    {
        return index.data(Qt::DisplayRole).toString();
    }
};

} // namespace

OvLineEdit::OvLineEdit(const QStringList& items, bool sortedCaseInsensitive, bool autoComplete,
                       QWidget* parent)
    : QLineEdit(parent)
    , autoComplete(autoComplete)
{
    createCompleter(sortedCaseInsensitive);
    installItems(items);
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
    // A list searched by halves is matched as Qt compares without case; any other is
    // matched item by item in the items' search forms.
    QCompleter* created = sortedCaseInsensitive ? new QCompleter(this) : new SearchFormCompleter(this);
    created->setCompletionMode(QCompleter::UnfilteredPopupCompletion);
    if (sortedCaseInsensitive) {
        created->setCaseSensitivity(Qt::CaseInsensitive);
        created->setModelSorting(QCompleter::CaseInsensitivelySortedModel);
    }
    setCompleter(created);
    prepareCompleter(created);
}

void OvLineEdit::prepareCompleter(QCompleter* completer)
{
    // A thin default scroll bar is hard to hit in a short pop-up.
    completer->popup()->setStyleSheet(QStringLiteral("QScrollBar { width: 1.2em; }"));
    passClicksThrough(completer);
    connect(completer, SIGNAL(activated(QModelIndex)), this, SIGNAL(onCompleterSelected()));
}

void OvLineEdit::passClicksThrough(QCompleter* completer)
{
    // The completer puts its own filter in front again whenever it is given a model, and
    // that one spends the press on closing the list; this one must come first.
    QAbstractItemView* popup = completer->popup();
    QObject* filter =
        popup->findChild<QObject*>(QStringLiteral("ovClickThroughPopup"), Qt::FindDirectChildrenOnly);
    if (filter)
        popup->removeEventFilter(filter);
    else
        filter = new ClickThroughPopup(completer);
    popup->installEventFilter(filter);
}

void OvLineEdit::setCompletionList(const QStringList& items, bool sortedCaseInsensitive)
{
    if (!completer())
        createCompleter(sortedCaseInsensitive);
    installItems(items);
}

void OvLineEdit::installItems(QStringList items)
{
    QCompleter* c = completer();
    // A completer told its list is in case-insensitive order searches it by halves, and
    // would miss names of a list in any other order; such a list is put in that order.
    if (c->modelSorting() == QCompleter::CaseInsensitivelySortedModel) {
        std::stable_sort(items.begin(), items.end(), [](const QString& a, const QString& b) {
            return a.compare(b, Qt::CaseInsensitive) < 0;
        });
    }
    // QCompleter deletes the model it replaces when it owns it.
    if (c->completionRole() == searchRole)
        c->setModel(new SearchFormListModel(items, c));
    else
        c->setModel(new QStringListModel(items, c));
    passClicksThrough(c);
}

void OvLineEdit::setNameList(const QStringList& names)
{
    // Name lists come in tree order or sorted case-sensitively, and the completer matches
    // without regard to case, so it must search them one by one: a search by halves would
    // miss every name past a change of case ("apple" after "Bills").
    setCompletionList(names, false);
    setAutoComplete(true);
    setPopupOnFocus(true);
    setPopupOnDoubleClick(true);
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
    if (!c || inChange || !autoComplete)
        return;
    // What the user typed: the text without the tail the last completion added, as long as
    // the change left that tail alone. A change within the tail, or after it, takes the
    // whole text as typed.
    const int cursor = cursorPosition();
    QString typed = text;
    if (!completedTail.isEmpty() && text.endsWith(completedTail)
        && cursor <= text.size() - completedTail.size())
        typed.chop(completedTail.size());
    completedTail.clear();

    // Completion goes on only while the typed text begins some item and the user types at
    // its end. Once it begins none, the field holds exactly what was typed, and whoever
    // reads it refuses an unknown name; swapping in another item that merely shares a
    // prefix would store a name the user never chose. An exact item needs no completion.
    QString shown = typed;
    if (!typed.isEmpty() && cursor == typed.size() && indexOfText(typed) < 0) {
        c->setCompletionPrefix(typed);
        if (c->completionCount() > 0) {
            shown = c->currentCompletion();
            completedTail = shown.mid(typed.size());
        }
    }
    if (shown == text)
        return;
    inChange = true;
    setText(shown);
    setCursorPosition(std::min(cursor, int(typed.size())));
    inChange = false;
}

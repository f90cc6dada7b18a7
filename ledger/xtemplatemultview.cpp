#include "ledger/xtemplatemultview.h"

#include "foundation/ovheaderview.h"
#include "ledger/xcelldelegate.h"
#include "ledger/xtemplatemultdelegate.h"
#include "ledger/xtemplatemultmodel.h"
#include "model/xtemplate.h"
#include "shell/mainwindowface.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QPalette>
#include <QResizeEvent>

#include <algorithm>
#include <cmath>

XTemplateMultView::XTemplateMultView(XTemplateMultModel* model, int viewType, QWidget* parent)
    : QTableView(parent)
    , model(model)
    , viewType(viewType)
{
    OvHeaderView::install(this);
    widthType = storedWeight("colWidthType", 50);
    widthDesc = storedWeight("colWidthDesc", 450);
    widthLabel = storedWeight("colWidthLabel", 200);
    widthMoney = storedWeight("colWidthMoney", 150);

    // The stored sort is shown, not run: the owner's refresh applies it to the lines.
    QHeaderView* header = horizontalHeader();
    header->setSortIndicator(XTemplateMultModel::keyColumn(model->sortField),
                             Qt::SortOrder(model->sortOrder));
    setSortingEnabled(true);
    setModel(model);

    QPalette colours = palette();
    colours.setBrush(QPalette::All, QPalette::Base, QBrush(Qt::white, Qt::SolidPattern));
    colours.setBrush(
        QPalette::All, QPalette::AlternateBase,
        QBrush(viewType == ActMult ? QColor(255, 255, 164) : QColor(128, 255, 128), Qt::SolidPattern));
    setPalette(colours);
    hideColumn(0);

    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setAlternatingRowColors(true);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::AnyKeyPressed);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    header->show();
    header->setStretchLastSection(false);
    header->setCascadingSectionResizes(false);
    verticalHeader()->hide();
    const double h = fontMetrics().height();
    verticalHeader()->setDefaultSectionSize(int(h * (4.0 / h + 1.0)));

    connect(header, SIGNAL(sectionResized(int, int, int)), this, SLOT(sectionResized(int, int, int)));
    connect(model, SIGNAL(resort(int, Qt::SortOrder)), this, SLOT(setSortIndicator(int, Qt::SortOrder)));
    // The selection model forgets its current cell on a model reset after the view's own
    // reset has run, so the first line is made current again once both are done.
    connect(model, &QAbstractItemModel::modelReset, this,
            [this]() { setCurrentIndex(this->model->index(0, 1)); });
    setItemDelegate(new XTemplateMultDelegate(this));
    resizeRowsToContents();
}

XTemplateMultView::~XTemplateMultView() = default;

QString XTemplateMultView::settingsPrefix() const
{
    return viewType == ActMult ? QStringLiteral("XTemplateMultViewAct.")
                               : QStringLiteral("XTemplateMultViewEnv.");
}

double XTemplateMultView::storedWeight(const char* option, double defaultWeight) const
{
    const double weight =
        document()
            .settings.value(SettingsScope::Application, settingsPrefix() + option, defaultWeight)
            .toDouble();
    // A weight read back that is not a positive number would make widths of no size, or
    // none at all; such a weight could never grow back by resizing either.
    return std::isfinite(weight) && weight > 0 ? weight : defaultWeight;
}

void XTemplateMultView::appendLine(XTemplate& line, const OvMoney& total)
{
    // The new line makes up what the others leave, the one being typed in among them.
    if (!XCellDelegate::finishEditing(this))
        return;
    line.amount = (total - model->total()).raw();
    model->lines->append(line);
    // The reset makes row 0 current; the new line's row is made current afterwards.
    model->refresh(true, false);
    setCurrentIndex(model->index(int(model->lines->size()) - 1, 1));
    setFocus(Qt::OtherFocusReason);
}

void XTemplateMultView::addMultItem(const OvMoney& total)
{
    XTemplate line;
    line.type = viewType == ActMult ? ActMultKid : EnvMultKidXfer;
    line.envelope = 0;
    appendLine(line, total);
}

void XTemplateMultView::addMultActXfrItem(const OvMoney& total)
{
    AccountList& accounts = document().accounts;
    const QStringList names = accounts.names(false, false);
    // A budget of groups alone has no account a transfer line could name.
    if (names.isEmpty())
        return;
    XTemplate line;
    line.type = ActMultKidXfer;
    line.account = accounts.accountByName(names.first())->id;
    appendLine(line, total);
}

void XTemplateMultView::onDelMultItem()
{
    if (!XCellDelegate::finishEditing(this))
        return;
    QItemSelectionModel* selection = selectionModel();
    if (selection && selection->hasSelection()) {
        const int row = selection->selectedIndexes().first().row();
        if (row >= 0 && row < model->lines->size()) {
            model->lines->removeAt(row);
            model->refresh(true, false);
            const int count = int(model->lines->size());
            if (count > 0)
                setCurrentIndex(model->index(std::min(row, count - 1), 1));
        }
    }
    setFocus(Qt::OtherFocusReason);
}

QSize XTemplateMultView::sizeHint() const
{
    const int lines = model->lines ? int(model->lines->size()) : 0;
    const int rows = std::clamp(lines + 1, 3, 13);
    QSize hint = QTableView::sizeHint();
    hint.setHeight(horizontalHeader()->sizeHint().height() + rows * verticalHeader()->defaultSectionSize()
                   + 2 * frameWidth());
    return hint;
}

void XTemplateMultView::reset()
{
    QTableView::reset();
    // Lines came or went: the room the table asks for follows them.
    updateGeometry();
    // A blank row is not enabled, so with no lines this leaves no current cell.
    setCurrentIndex(model->index(0, 1));
}

void XTemplateMultView::keyboardSearch(const QString&) {}

void XTemplateMultView::resizeEvent(QResizeEvent* event)
{
    QTableView::resizeEvent(event);
    applyColumnWidths();
    scrollTo(currentIndex(), QAbstractItemView::EnsureVisible);
}

void XTemplateMultView::applyColumnWidths()
{
    const double total = std::max(1.0, widthDesc + widthLabel + 2 * widthMoney);
    const int width = viewport()->width();
    const int minimum = horizontalHeader()->minimumSectionSize();
    resizing = true;
    const int label = int(std::max(width * widthLabel / total, double(minimum)));
    const int money = int(std::max(width * widthMoney / total, double(minimum)));
    setColumnWidth(1, width - label - 2 * money);
    setColumnWidth(2, label);
    setColumnWidth(3, money);
    setColumnWidth(4, money);
    resizing = false;
}

void XTemplateMultView::sectionResized(int column, int oldSize, int newSize)
{
    if (resizing || oldSize == 0 || newSize == 0)
        return;
    const double factor = double(newSize) / double(oldSize);
    switch (XTemplateMultModel::columnKey(column)) {
    case TemplateType:
        widthType *= factor;
        break;
    case TemplatePyto:
        widthDesc *= factor;
        break;
    case TemplateEnvelope:
        widthLabel *= factor;
        break;
    default:
        widthMoney *= factor;
        break;
    }
    applyColumnWidths();
    VelmoraSettings& settings = document().settings;
    const QString prefix = settingsPrefix();
    settings.setValue(SettingsScope::Application, prefix + "colWidthType", widthType);
    settings.setValue(SettingsScope::Application, prefix + "colWidthDesc", widthDesc);
    settings.setValue(SettingsScope::Application, prefix + "colWidthLabel", widthLabel);
    settings.setValue(SettingsScope::Application, prefix + "colWidthMoney", widthMoney);
}

void XTemplateMultView::setSortIndicator(int column, Qt::SortOrder order)
{
    horizontalHeader()->setSortIndicator(column, order);
}

void XTemplateMultView::keyPressEvent(QKeyEvent* event)
{
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (!enter || mods != Qt::NoModifier) {
        QTableView::keyPressEvent(event);
        return;
    }
    // Return belongs to the lines: passed on, it would press the editor's default button
    // and store a split the user is still typing.
    event->accept();
    if (state() == EditingState && !hasFocus()) {
        // From the open editor: the delegate commits and closes it once the editor has seen
        // the key; the cursor moves on after that.
        editorLeftByReturn = indexWidget(currentIndex());
        return;
    }
    const QModelIndex next = moveCursor(MoveNext, Qt::NoModifier);
    if (next.isValid())
        setCurrentIndex(next);
}

void XTemplateMultView::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint)
{
    // A text the line refused ("Fod" for an envelope, an amount typed into the name's
    // cell) stays in its editor as typed, the editor keeping its cell and the focus;
    // Escape puts the line's value back.
    const auto* cells = dynamic_cast<const XTemplateMultDelegate*>(itemDelegate());
    if (cells && cells->refused(editor) && hint != QAbstractItemDelegate::RevertModelCache) {
        editorLeftByReturn.clear();
        editor->setFocus(Qt::OtherFocusReason);
        return;
    }
    const bool leftByReturn = editor && editor == editorLeftByReturn;
    if (leftByReturn)
        editorLeftByReturn.clear();
    if (hint != QAbstractItemDelegate::EditNextItem && hint != QAbstractItemDelegate::EditPreviousItem) {
        const QModelIndex edited = currentIndex();
        QTableView::closeEditor(editor, hint);
        // Giving the focus back may already have walked on, as Tab does.
        if (leftByReturn && currentIndex() == edited) {
            const QModelIndex next = moveCursor(MoveNext, Qt::NoModifier);
            if (next.isValid())
                setCurrentIndex(next);
        }
        return;
    }
    // The editor's text was committed before; the cursor moves on without a new editor.
    QTableView::closeEditor(editor, QAbstractItemDelegate::NoHint);
    const QModelIndex next =
        moveCursor(hint == QAbstractItemDelegate::EditNextItem ? MoveNext : MovePrevious, Qt::NoModifier);
    if (next.isValid())
        setCurrentIndex(next);
}

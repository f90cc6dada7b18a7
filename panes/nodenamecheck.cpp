#include "panes/nodenamecheck.h"

#include "foundation/ovtextfold.h"

#include <QMessageBox>

bool checkNodeName(QWidget* dialog, const QString& typed, const QString& current, bool isNew,
                   const std::function<bool(const QString&)>& isTaken, const NodeNameTexts& texts,
                   QString* name)
{
    // A name is kept in one Unicode form, so that two that look the same are one.
    const QString trimmed = ovNameForm(typed.trimmed());
    if (trimmed.isEmpty()) {
        QMessageBox::warning(dialog, texts.title, texts.emptyText, QMessageBox::Ok);
        return false;
    }
    // A new node left at a proposed name that is taken is refused too, though the user
    // did not change it.
    if ((isNew || trimmed != ovNameForm(current)) && isTaken(trimmed)) {
        QMessageBox::warning(dialog, texts.title, texts.takenText, QMessageBox::Ok);
        return false;
    }
    *name = trimmed;
    return true;
}

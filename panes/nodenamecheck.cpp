#include "panes/nodenamecheck.h"

#include "foundation/ovrefusal.h"
#include "foundation/ovrefusalbox.h"
#include "foundation/ovtextfold.h"

bool checkNodeName(QWidget* dialog, const QString& typed, const QString& current, bool isNew,
                   const std::function<bool(const QString&)>& isTaken, const NodeNameTexts& texts,
                   QString* name)
{
    // A name is kept in one Unicode form, so that two that look the same are one.
    const QString trimmed = ovNameForm(typed.trimmed());
    if (trimmed.isEmpty()) {
        ovShowRefusal(dialog, {texts.title, texts.emptyText});
        return false;
    }
    // A new node left at a proposed name that is taken is refused too, though the user
    // did not change it.
    if ((isNew || trimmed != ovNameForm(current)) && isTaken(trimmed)) {
        ovShowRefusal(dialog, {texts.title, texts.takenText});
        return false;
    }
    *name = trimmed;
    return true;
}

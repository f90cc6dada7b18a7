#ifndef KEPTREFUSAL_H
#define KEPTREFUSAL_H

#include <QAbstractItemModel>
#include <QString>
#include <QStringList>

#include "foundation/ovrefusal.h"

namespace testsupport {

// Takes the refusal an item model kept for its last setData or drop, as "title: text" in a
// list of one, as MessageBoxLog::boxes() gives a box; an empty list when it kept none. The
// view that asked shows it; a model test reads it here.
inline QStringList keptRefusal(const QAbstractItemModel& model)
{
    const auto* keeper = dynamic_cast<const OvRefusalKeeper*>(&model);
    const OvRefusal refusal = keeper ? keeper->takeRefusal() : OvRefusal();
    if (refusal.isEmpty())
        return QStringList();
    return QStringList{refusal.title + QStringLiteral(": ") + refusal.text};
}

} // namespace testsupport

#endif // KEPTREFUSAL_H

#ifndef TEMPLATELINES_H
#define TEMPLATELINES_H

#include <QString>

#include "model/xtemplate.h"

namespace testsupport {

// A line of a multiple: an account transfer's line names the account, every other line the
// envelope.
inline XTemplate lineOf(qint32 type, qint32 id, qint64 amount, const QString& pyto = QString())
{
    XTemplate line;
    line.type = type;
    if (type == ActMultKidXfer)
        line.account = id;
    else
        line.envelope = id;
    line.amount = amount;
    line.pyto = pyto;
    return line;
}

} // namespace testsupport

#endif // TEMPLATELINES_H

#ifndef THROWN_H
#define THROWN_H

#include "foundation/ovrefusal.h"

#include <QString>

#include <functional>

namespace testsupport {

// The words of the refusal the action threw, or an empty text when it threw none. The model
// and the commands throw an OvRefusal; the statement readers and the import's own checks
// throw their messages as QString.
inline QString thrown(const std::function<void()>& action)
{
    try {
        action();
    } catch (const OvRefusal& refusal) {
        return refusal.text;
    } catch (const QString& message) {
        return message;
    }
    return QString();
}

} // namespace testsupport

#endif // THROWN_H

#ifndef THROWN_H
#define THROWN_H

#include "foundation/ovrefusal.h"

#include <QString>

#include <functional>

namespace testsupport {

// The words of the refusal the action threw, or an empty text when it threw none: the store,
// the commands and the statement readers all throw an OvRefusal.
inline QString thrown(const std::function<void()>& action)
{
    try {
        action();
    } catch (const OvRefusal& refusal) {
        return refusal.text;
    }
    return QString();
}

} // namespace testsupport

#endif // THROWN_H

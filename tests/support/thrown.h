#ifndef THROWN_H
#define THROWN_H

#include <QString>

#include <functional>

namespace testsupport {

// The message the action threw, or an empty text when it threw none. The model and the
// commands throw their messages as QString.
inline QString thrown(const std::function<void()>& action)
{
    try {
        action();
    } catch (const QString& message) {
        return message;
    }
    return QString();
}

} // namespace testsupport

#endif // THROWN_H

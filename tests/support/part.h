#ifndef PART_H
#define PART_H

#include <QByteArray>
#include <QObject>
#include <QString>

namespace testsupport {

// A widget or action of a window's form, found by its object name. The forms' members are
// private to their windows; a name that is not there ends the test run with a message
// rather than a crash on a null pointer.
template <typename T>
T* part(const QObject* root, const char* name)
{
    T* found = root ? root->findChild<T*>(QLatin1String(name)) : nullptr;
    if (!found)
        qFatal("no part named %s of the expected class", name);
    return found;
}

} // namespace testsupport

#endif // PART_H

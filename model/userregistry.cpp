/*
 * Removes a key under the current user, with all its subkeys and values, on Windows; elsewhere the
 * call does nothing.
 */
#include "model/userregistry.h"

#ifdef Q_OS_WIN
#include <windows.h>
#ifdef _MSC_VER
#pragma comment(lib, "advapi32")
#endif
#endif

void deleteUserRegistryTree(const QString& path)
{
#ifdef Q_OS_WIN
    const QByteArray key = path.toLocal8Bit();
    HKEY handle = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, key.constData(), 0, KEY_SET_VALUE, &handle) == ERROR_SUCCESS) {
        // The empty subkey name empties the opened key itself; the next call then deletes that
        // key.
        RegDeleteTreeA(handle, "");
        RegDeleteKeyA(handle, "");
        RegCloseKey(handle);
    }
#else
    Q_UNUSED(path);
#endif
}

#ifndef USERREGISTRY_H
#define USERREGISTRY_H

#include <QString>

// Deletes a key and everything below it under HKEY_CURRENT_USER, for example
// "Software\\Brenvale\\Velmora". Failures are ignored: a key that remains is tried
// again later. Does nothing on platforms without a registry.
void deleteUserRegistryTree(const QString& path);

#endif // USERREGISTRY_H

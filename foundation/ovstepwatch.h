#ifndef OVSTEPWATCH_H
#define OVSTEPWATCH_H

#include <QString>

#include <functional>

// Test seam: the steps whose cost grows with a file or the budget (a file opened for reading,
// a query of the store's records) tell a watcher that they run, so that a test can see what
// the window shows meanwhile (the wait cursor). Without a watcher nothing is told.
enum class OvStep { FileRead, StoreQuery };
using OvStepWatcher = std::function<void(OvStep step, const QString& what)>;

// An empty watcher stops the watching.
void ovWatchSteps(OvStepWatcher watcher);
void ovNoteStep(OvStep step, const QString& what = QString());

#endif // OVSTEPWATCH_H

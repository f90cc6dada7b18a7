/*
 * Holds one process-wide watcher, replaced by ovWatchSteps; ovNoteStep calls it only while it is
 * non-empty.
 */
#include "foundation/ovstepwatch.h"

namespace {

OvStepWatcher& watcher()
{
    static OvStepWatcher current;
    return current;
}

} // namespace

void ovWatchSteps(OvStepWatcher newWatcher)
{
    watcher() = std::move(newWatcher);
}

void ovNoteStep(OvStep step, const QString& what)
{
    if (const OvStepWatcher& w = watcher())
        w(step, what);
}

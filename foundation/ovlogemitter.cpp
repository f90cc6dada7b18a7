/*
 * Builds the signal carrier; it keeps no state beyond QObject.
 */
#include "foundation/ovlogemitter.h"

OvLogEmitter::OvLogEmitter(QObject* parent)
    : QObject(parent)
{}

OvLogEmitter::~OvLogEmitter() = default;

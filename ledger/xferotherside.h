#ifndef XFEROTHERSIDE_H
#define XFEROTHERSIDE_H

#include <QtGlobal>

#include "model/xtemplate.h"

class QWidget;

// A record turned into a transfer, or a new transfer, whose other account already holds a
// record booked from that account's statement of the transfer's amount and within a few days:
// the user is asked whether that record is the transfer's other side, so that the account
// does not hold the money twice. On Yes the transfer's side takes the record's statement date,
// payee and mark (so the next download of that statement pairs with it) and takeXid names the
// record, for the caller to delete once the transfer is stored; on No nothing changes. False
// when the user cancelled the save. stored: the form as it was loaded.
bool askImportedOtherSide(QWidget* parent, XTemplate& candidate, const XTemplate& stored, qint32& takeXid);

#endif // XFEROTHERSIDE_H

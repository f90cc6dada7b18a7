#ifndef XDATAFIELD_H
#define XDATAFIELD_H

#include <QtGlobal>

// A field of a transaction record, by the number through which items read and write it and
// the ledger names its columns. The ledger adds the running balance and the other side of a
// transaction, which no record holds; None is the field of no column. Any other number is a
// field too: above OtherSide every item accepts it and nothing changes.
enum class XDataField : qint32 {
    None = 0,
    Type = 1,
    Account = 2,
    Envelope = 3,
    Date = 4,
    ActClr = 5,
    EnvClr = 6,
    Amount = 7,
    Payment = 8,
    Deposit = 9,
    Code = 10,
    Memo = 11,
    Pyto = 12,
    Balance = 13,
    OtherSide = 14
};

#endif // XDATAFIELD_H

#ifndef IMPORTOPTIONS_H
#define IMPORTOPTIONS_H

#include <QString>
#include <QtGlobal>

// The options of one statement import: the account that receives it and how that account
// treats statements. The import dialog fills one from its fields; the booking reads
// nothing else. The values given here are those of an account whose options were never
// stored.
struct ImportOptions
{
    qint32 accountId = -1;
    // The account's name, as questions and notices name it.
    QString account;
    // The envelope of a new transaction whose envelope is not guessed from its payee.
    qint32 envelopeId = 0;

    // "Smart Import": the lines are paired with the account's transactions.
    bool automatic = true;
    // The largest distance in days between a line and the transaction it pairs with.
    qint32 dayLimit = 5;
    // A check number decides a pair alone.
    bool uniqueChecks = true;
    // The largest code taken as a check number; none when 0 or less.
    qint64 maxCheck = 0;
    // Cleared transactions of the statement's days that no line pairs lose their mark.
    bool unclear = true;

    // The code of a new transaction whose line has none, by its sign.
    QString depositCode = QStringLiteral("credit");
    QString paymentCode = QStringLiteral("debit");
    // Patterns whose first group replaces the payee or the memo where they match.
    QString payeeFilter;
    QString memoFilter;
    bool swapPayeeAndMemo = false;
    // "Swap Payment and Deposit", settled against the statement's evidence.
    bool swapPaymentDeposit = false;
    // The envelope of a new transaction is guessed from earlier ones of a payee alike.
    bool setEnvelopes = true;
    // How alike the payees must be (above this score), and how many days back are looked at.
    qint32 envelopeThreshold = 50;
    qint32 envelopeCutoffDays = 90;

    // What becomes of the file and how its dates are read, for the import around the booking.
    bool deleteFile = false;
    bool dayFirst = false;
};

#endif // IMPORTOPTIONS_H

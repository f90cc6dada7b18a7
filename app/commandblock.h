#ifndef COMMANDBLOCK_H
#define COMMANDBLOCK_H

#include "import/statementkinds.h"

#include <QString>

// The block through which a second start of the program hands a statement file to the
// running instance: a file of 2052 bytes, in the machine's byte order a 32-bit command at
// offset 0 (0 none, 4 a "QZV" file, else the command of a kind of statement in the table of
// import/statementkinds.h: 1 QIF, 2 OFX or QFX, 3 CSV), then a 2048-byte area
// holding the path as UTF-16, at most 1023 units followed by zero units. Every read and
// write holds the block's lock file, and waits for it a bounded time only.
//
// The block, its lock and the lock file that decides which process is the first instance
// live in a folder only the user can write: the runtime folder (XDG_RUNTIME_DIR, else the
// one Qt makes), which must belong to the user, be no link and be closed to others. Another
// user can then neither keep the program from starting, nor hold it up, nor hand it files;
// and whatever is found there that is not the user's own is never used. The lock file knows
// a dead owner, so a crashed instance never keeps the program from starting again.
class CommandBlock
{
public:
    // The command at offset 0; the statement commands are those of the table of kinds,
    // which fileTypeOf gives their files too.
    enum Command : qint32 {
        None = 0,
        Qif = statementCommandOf("qif"),
        Ofx = statementCommandOf("ofx"),
        Csv = statementCommandOf("csv"),
        Qzv = 4
    };
    // Whether the command posts a statement file to import: the command of a kind of the table.
    static bool isStatement(qint32 command) { return statementKindOfCommand(command) != nullptr; }

    static constexpr int size = 2052;
    static constexpr int pathOffset = 4;
    static constexpr int pathUnits = 1024;
    static constexpr int maxPathLength = 1023;
    // The longest wait for the block's lock, in milliseconds.
    static constexpr int lockWait = 2000;

    // The user's own folder for the hand-over; empty, with the reason as the end of a
    // sentence, when there is none that only the user can write.
    static QString folder(QString* problem = nullptr);
    // The lock file that the first instance holds, the block and the block's lock, in the
    // folder; empty when there is no such folder.
    static QString instanceLockPath();
    static QString blockPath();
    static QString blockLockPath();

    // What keeps this start from trusting the hand-over: no folder of the user's own, or a
    // lock or block in it that is another user's or a link. Empty when all is the user's.
    // The whole message for the user, who is told that the program cannot start.
    static QString startProblem();

    // For the first instance, which holds the instance lock: whatever block was left (by a
    // killed instance, or put there by anyone) goes, and a new, cleared one of the user's
    // own takes its place. On failure returns false with the reason.
    static bool setUp(QString* reason);

    // Writes the command and the whole path area under the block's lock. Writes nothing
    // when there is no block of the user's own or its lock is held past the wait; returns
    // whether it wrote. A path longer than the area holds is never cut (the running program
    // would take another file, or none): it is refused, with the message for the user in
    // refusal.
    static bool post(qint32 command, const QString& path, QString* refusal = nullptr);
    // The message of a path too long for the block.
    static QString pathTooLongMessage(const QString& path);

    // Reads the block's command and path under its lock; take also sets a command that is
    // not none back to none, so that every command is taken once. False when there is no
    // block of the user's own, it cannot be read or its lock is held past the wait.
    static bool read(qint32* command, QString* path);
    static bool take(qint32* command, QString* path);

    // The 2052 bytes a writer puts into the block.
    static void encode(char* block, qint32 command, const QString& path);
    static qint32 decodeCommand(const char* block);
    // The path up to its first zero unit, and never more than the area's 1024 units.
    static QString decodePath(const char* block);
};

#endif // COMMANDBLOCK_H

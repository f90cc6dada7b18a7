#ifndef COMMANDBLOCK_H
#define COMMANDBLOCK_H

#include <QString>

class QSharedMemory;

// The shared-memory block through which a second start of the program hands a statement
// file to the running instance. Layout, in the machine's byte order: a 32-bit command at
// offset 0 (0 none, 1 QIF, 2 OFX or QFX, 3 CSV, 4 a "QZV" file), then a 2048-byte area
// holding the path as UTF-16, at most 1023 units followed by zero units.
//
// Which process is the first instance is decided by a lock file rather than by who
// created the block: a crashed instance leaves its block behind on this platform, while
// the lock file knows a dead owner. Both the block and the lock belong to one user: their
// names carry the user id, so users sharing a temporary folder never meet.
class CommandBlock
{
public:
    // The command at offset 0; the statement commands share their numbers with the file
    // kinds of fileTypeOf.
    enum Command : qint32 { None = 0, Qif = 1, Ofx = 2, Csv = 3, Qzv = 4 };
    // Whether the command posts a statement file to import.
    static bool isStatement(qint32 command) { return command >= Qif && command <= Csv; }

    // "VELMORA_IPC_BLOCK" with the user id: the block of the user running the program.
    static QString key();
    static QString keyFor(uint userId);
    static constexpr int size = 2052;
    static constexpr int pathOffset = 4;
    static constexpr int pathUnits = 1024;
    static constexpr int maxPathLength = 1023;

    // The lock file that the first instance holds, in the temporary folder.
    static QString instanceLockPath();
    static QString instanceLockPathFor(uint userId);

    // For the first instance, which holds the lock: a block found under the key was left
    // by an instance that was killed, and is dropped; a new one is created and cleared.
    // On failure returns false with the reason.
    static bool setUp(QSharedMemory& block, QString* reason);

    // Attaches to the block, writes the command and the whole path area under the
    // block's lock and detaches. Writes nothing when the block is absent or cannot be
    // locked; returns whether it wrote.
    static bool post(qint32 command, const QString& path);

    // The 2052 bytes a writer puts into the block.
    static void encode(char* block, qint32 command, const QString& path);
    static qint32 decodeCommand(const char* block);
    // The path up to its first zero unit, and never more than the area's 1024 units.
    static QString decodePath(const char* block);
};

#endif // COMMANDBLOCK_H

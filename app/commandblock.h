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
// the lock file knows a dead owner.
class CommandBlock
{
public:
    // The command at offset 0; the statement commands share their numbers with the file
    // kinds of fileTypeOf.
    enum Command : qint32 { None = 0, Qif = 1, Ofx = 2, Csv = 3, Qzv = 4 };
    // Whether the command posts a statement file to import.
    static bool isStatement(qint32 command) { return command >= Qif && command <= Csv; }

    static const char* const key; // "VELMORA_IPC_BLOCK"
    static constexpr int size = 2052;
    static constexpr int pathOffset = 4;
    static constexpr int pathUnits = 1024;
    static constexpr int maxPathLength = 1023;

    // The lock file that the first instance holds, in the temporary folder.
    static QString instanceLockPath();

    // For the first instance: attaches to a block left behind by a crashed instance or
    // creates a new one, then clears it. On failure returns false with the reason.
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

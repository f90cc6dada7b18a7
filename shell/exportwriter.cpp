/*
 * Turns rows of cells into comma-separated text, with every field in double quotes, or into
 * tab-separated text, and either sends it to a device or keeps it for the clipboard. Each addCell
 * appends to the pending row text. Without a device, endRow leaves the row there, so the whole
 * text builds up. With a device, endRow encodes the row as UTF-8 into a block that is written once
 * it reaches 64 KiB. A caller with a device must call flush last, because the final short block is
 * only written then. exportCsv drives the file case through a fill callback and remembers the
 * chosen folder.
 */
#include "shell/exportwriter.h"

#include "foundation/ovrefusalbox.h"
#include "foundation/ovsafefile.h"
#include "model/settingskeys.h"
#include "shell/filedialogfolder.h"
#include "shell/mainwindowface.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

namespace {

QString tr(const char* text)
{
    return QCoreApplication::translate("ExportWriter", text);
}

// True for the starts that get a leading apostrophe: =, +, -, @, a tab or a carriage return. An
// empty text never counts.
bool startsLikeFormula(const QString& text)
{
    if (text.isEmpty())
        return false;
    switch (text.at(0).unicode()) {
    case '=':
    case '+':
    case '-':
    case '@':
    case '\t':
    case '\r':
        return true;
    default:
        return false;
    }
}

void showWriteFailure(QWidget* parent, const QString& path, const QString& reason)
{
    QString text = tr("The file \"%1\" could not be written.")
                       .arg(QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()));
    if (!reason.isEmpty())
        text += QLatin1Char(' ') + reason;
    text += QLatin1Char(' ')
            + tr("Nothing was exported, and an earlier file of that name is unchanged. Make room on the "
                 "disk or choose another folder, and export again.");
    ovShowRefusal(parent, {tr("Export to File"), text});
}

// What the writer hands the device at a time: large enough that each write is worth it, small
// enough to stay in the processor's caches.
constexpr qsizetype blockBytes = 64 * 1024;

} // namespace

ExportWriter::ExportWriter(Format format, QIODevice* device)
    : format(format)
    , device(device)
    , encoder(QStringConverter::Utf8)
{
    // Leaves room for a full block plus the row that carries it past blockBytes. Without a device
    // nothing goes into the block.
    if (device)
        block.reserve(blockBytes + 4096);
}

void ExportWriter::addRow(const QList<Cell>& cells)
{
    for (const Cell& cell : cells)
        addCell(cell.text, cell.kind);
    endRow();
}

void ExportWriter::addTexts(const QStringList& texts)
{
    for (const QString& t : texts)
        addCell(t, Kind::Text);
    endRow();
}

// The same guard putField gives Text cells, returned as a new string: "-5" becomes "'-5".
QString ExportWriter::guarded(const QString& text)
{
    return startsLikeFormula(text) ? QLatin1Char('\'') + text : text;
}

// The field as a cell shows it, a text guarded, an amount as the money formatter wrote it,
// with what the format cannot hold inside a field changed.
void ExportWriter::putField(const QString& text, Kind kind)
{
    // The apostrophe goes in before start, so the replacement below touches only the text itself.
    if (kind == Kind::Text && startsLikeFormula(text))
        written += QLatin1Char('\'');
    const qsizetype start = written.size();
    written += text;
    const auto change = [&](auto isBad, QChar into) {
        QChar* c = written.data() + start;
        QChar* const end = written.data() + written.size();
        for (; c != end; ++c)
            if (isBad(*c))
                *c = into;
    };
    // In CSV a double quote would end the quoted field, so each one becomes an apostrophe: a"b is
    // written as "a'b". In the tab format, tabs and line breaks would split fields or rows, so
    // they become spaces.
    if (format == Format::Csv) {
        if (text.contains(QLatin1Char('"')))
            change([](QChar c) { return c == QLatin1Char('"'); }, QLatin1Char('\''));
    } else if (text.contains(QLatin1Char('\t')) || text.contains(QLatin1Char('\r'))
               || text.contains(QLatin1Char('\n'))) {
        change(
            [](QChar c) {
                return c == QLatin1Char('\t') || c == QLatin1Char('\r') || c == QLatin1Char('\n');
            },
            QLatin1Char(' '));
    }
}

void ExportWriter::addCell(const QString& text, Kind kind)
{
    const bool csv = format == Format::Csv;
    // The separator goes before every cell but the first of a row; endRow clears rowStarted.
    if (rowStarted)
        written += csv ? QLatin1Char(',') : QLatin1Char('\t');
    rowStarted = true;
    if (csv)
        written += QLatin1Char('"');
    putField(text, kind);
    if (csv)
        written += QLatin1Char('"');
}

void ExportWriter::endRow()
{
    written += QLatin1Char('\n');
    rowStarted = false;
    if (!device)
        return;
    // The row goes into the block as UTF-8 and is not kept.
    const qsizetype at = block.size();
    // requiredSpace is an upper bound for the encoded bytes. The block grows by that much, then is
    // cut back to where appendToBuffer stopped.
    block.resize(at + encoder.requiredSpace(written.size()));
    char* end = encoder.appendToBuffer(block.data() + at, written);
    block.resize(end - block.constData());
    written.resize(0);
    // Only full blocks are written here; the rest waits for the caller's flush.
    if (block.size() >= blockBytes)
        flush();
}

bool ExportWriter::flush()
{
    // Once a write comes up short, failed stays set, so later blocks are dropped but still
    // emptied.
    if (device && !failed && !block.isEmpty() && device->write(block) != block.size())
        failed = true;
    block.resize(0);
    return !failed;
}

void ExportWriter::copyToClipboard() const
{
    // This holds the whole text only for a writer built without a device; with one, written holds
    // at most an unfinished row.
    QApplication::clipboard()->setText(written, QClipboard::Clipboard);
}

QString ExportWriter::nameFilter()
{
    return tr("CSV Text (*.csv)");
}

bool ExportWriter::exportCsv(QWidget* parent, const QString& settingsClass, const QString& baseName,
                             const std::function<void(ExportWriter&)>& fill)
{
    VelmoraSettings& settings = document().settings;
    const QString dirKey = QStringLiteral("Default.ExportDir");
    const QString fileKey = settingsClass + QStringLiteral(".ExportFileName");
    const QString exportDir = settings.value(SettingsScope::Application, dirKey, QString()).toString();
    // An empty stored start is no place to start from, nor is an empty export folder.
    QString start = settings.value(SettingsScope::Application, fileKey).toString();
    // With nothing stored, the dialog opens on the export folder, with baseName and the suffix as
    // the file name.
    if (start.isEmpty())
        start = fileDialogFolder(exportDir) + QLatin1Char('/') + baseName + suffix();
    const QString path =
        QFileDialog::getSaveFileName(parent, tr("Open File for Export"), start, nameFilter());
    if (path.isEmpty())
        return false;
    QString reason;
    if (!writeCsvFile(path, fill, &reason)) {
        showWriteFailure(parent, path, reason);
        return false;
    }
    // Runs only after a successful write, so a failed export leaves both stored starts as they
    // were.
    const QString directory = QFileInfo(path).absoluteDir().absolutePath();
    settings.setValue(SettingsScope::Application, dirKey, directory);
    settings.setValue(SettingsScope::Application, fileKey, directory);
    return true;
}

bool ExportWriter::writeCsvFile(const QString& path, const std::function<void(ExportWriter&)>& fill,
                                QString* reason)
{
    // The rows go to the file as they are made: nothing holds the whole text.
    OvSafeFile file(path);
    bool written = file.open();
    if (written) {
        ExportWriter writer(Format::Csv, &file.device());
        fill(writer);
        // The file is committed only when every block reached the device.
        written = writer.flush() && file.commit();
    }
    if (!written && reason)
        *reason = file.errorReason();
    return written;
}

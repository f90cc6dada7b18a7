#ifndef SETTINGSINI_H
#define SETTINGSINI_H

#include <QByteArray>
#include <QString>
#include <QVariant>

// The per-user settings file in the text form the platform's settings class writes on Linux
// and macOS (its INI format), written and looked at by the settings store itself: that class
// checks none of its writing steps, and reads a value cut short as a shorter one without a
// word. Only what the store keeps there is handled: one group of plain keys, each holding
// a number or a value in the class's "@Variant(...)" form.
namespace SettingsIni {

// The whole file: the group and its keys in the order given, as the settings class would
// write them (a number as its digits, any other value as "@Variant(...)" with the stream
// layout of Qt 4.0), so that a file written here reads back the same through it.
QByteArray compose(const QString& group, const QList<QPair<QString, QVariant>>& values);

// What a key of a group holds in the file's bytes.
enum class Stored {
    Absent,
    // value holds it: a number, a text, or what a "@Variant(...)" read to its end made.
    Read,
    // It is there but does not read in full: a value cut short, bytes the writer never
    // leaves as they are, a stored value that ends before its layout does or goes on after,
    // the key or its group written twice.
    Damaged
};
Stored read(const QByteArray& file, const QString& group, const QString& key, QVariant& value);

} // namespace SettingsIni

#endif // SETTINGSINI_H

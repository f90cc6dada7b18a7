#ifndef VERSION_H
#define VERSION_H

#include <QDate>
#include <QString>

// The program's version "major.minor.build" and its build date, as compiled in.
extern const char* const velmoraVersionText;
extern const char* const velmoraBuildDateText;

int versionMajor();
int versionMinor();
int versionBuild();
QDate buildDate();

// One field (0 major, 1 minor, 2 build) of a version text split at "."; the build field
// ends at its first "-". A field that is missing, not a number or too big for an int is 0.
int versionField(const QString& versionText, int field);

// A "yyyy-MM-dd" date text split at "-"; fields that are not numbers count as 0.
QDate dateOfText(const QString& dateText);

#endif // VERSION_H

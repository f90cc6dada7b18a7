#ifndef SITEADDRESS_H
#define SITEADDRESS_H

#include <QString>
#include <QUrl>

// The program's web site: the help pages lie under "wiki/" and the update description is
// "updates.xml" below it. The address is fixed when the program is built; the environment
// variable VELMORA_SITE_URL replaces it at run time, so that tests can point it at a
// loopback stub. The result always ends with "/".
QString siteBaseAddress();

// The help page of a topic: the base, "wiki/" and the topic appended unchanged, parsed
// tolerantly.
QUrl helpTopicUrl(const QString& topic);

// The update description the update check asks for, before its query.
QUrl updateDescriptionUrl();

#endif // SITEADDRESS_H

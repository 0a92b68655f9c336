#pragma once

#include <QString>

namespace tavrel::ui {

// What a database that did not open means for the user, in the active language, from the
// driver's own text (libpq's or SQLite's, English and technical): a server that does not
// answer, one that cannot be found, a refused login, a missing database, a file that is no
// database. A text it does not know gives a general sentence; the driver's text itself stays
// for a details line.
QString DatabaseFailureText(const QString& driverText);

} // namespace tavrel::ui

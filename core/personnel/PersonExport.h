#pragma once

#include "Person.h"
#include "app/DatabaseConnection.h"
#include "records/ExportSettings.h"

#include <QString>
#include <vector>

namespace tavrel::personnel {

struct PersonExportResult {
    QString error; // empty when the file was written
    int persons = 0;
    bool ok() const { return error.isEmpty(); }
};

// Writes the persons to a CSV file (in the export code page) or a spreadsheet, chosen by the
// extension, under the headings the import reads: a file exported and imported again
// changes nothing. An earlier file of the name stays until the new one is complete.
PersonExportResult ExportPersons(const app::DatabaseConnection& db,
                                 const std::vector<Person>& persons, const QString& fileName,
                                 records::ExportEncoding encoding);

} // namespace tavrel::personnel

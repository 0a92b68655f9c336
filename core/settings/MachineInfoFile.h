#pragma once

#include "BellSchedule.h"
#include "DoorAccess.h"
#include "TerminalParameters.h"

#include <QList>
#include <QString>
#include <functional>
#include <vector>

namespace tavrel::app {
class IniFile;
}

namespace tavrel::settings {

// The terminal settings file in the program folder.
QString MachineInfoPath(const QString& programFolder);

// The bell schedule as last written, and where it ended: the first slot after it (31 when
// all 30 slots were used), so that a shorter schedule can empty the slots the old one used.
struct SavedBellSchedule {
    std::vector<BellEntry> entries;
    int previousEnd = kBellSlotCount + 1;
};

// The last settings written successfully to a terminal, which fill the dialogs when no
// terminal can be read. Missing keys give the defaults. Each write replaces the file as a
// whole with the old content and every key of the write, so a crash never leaves half a
// parameter set behind.
class MachineInfoFile {
public:
    explicit MachineInfoFile(QString path) : m_path(std::move(path)) {}

    const QString& path() const { return m_path; }

    TerminalParameters readParameters() const;
    bool writeParameters(const TerminalParameters& parameters);

    SavedBellSchedule readBellSchedule() const;
    // Slots beyond the entries are written empty, so a shorter schedule reads back as such.
    bool writeBellSchedule(const std::vector<BellEntry>& entries);

    // The zone's spans as saved; a day never saved is 00:00 to 00:00, and a value that is no
    // time keeps what `shown` has for it.
    DoorTimeZone readDoorTimeZone(int zone, const DoorTimeZone& shown = {}) const;
    bool writeDoorTimeZone(const DoorTimeZone& zone);
    // The days (1 Monday to 7 Sunday) whose span of the zone the file does not hold: never
    // saved, or not a time. Nobody can say what a terminal holds for them.
    QList<int> unsavedDoorDays(int zone) const;
    DoorGroup readDoorGroup(int group) const;
    bool writeDoorGroup(const DoorGroup& group);

private:
    // Applies the edits to a copy of the file and puts the copy in its place only when all
    // of them succeeded.
    bool edit(const std::function<bool(app::IniFile&)>& edits);

    QString m_path;
};

} // namespace tavrel::settings

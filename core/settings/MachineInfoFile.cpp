/*
 * Keeps terminal parameters, the bell schedule, door time zones and door groups in an INI file
 * read and written through app::IniFile. Each read opens the file afresh and falls back to
 * defaults, or to the caller's values, for keys that are missing or unreadable. Every write goes
 * through edit(), which applies the changes to a temporary copy and replaces the file with that
 * copy only when all the key writes succeeded.
 */
#include "MachineInfoFile.h"

#include "app/IniFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryFile>
#include <QTime>

namespace tavrel::settings {
namespace {

const QString kParameterSection = QStringLiteral("TCParam");
const QString kBellSection = QStringLiteral("RingTime");
const QString kTimeFormat = QStringLiteral("HH:mm:ss");

QString NumberText(const std::optional<int>& value) {
    return value ? QString::number(*value) : QString();
}

// An edit's text: empty stays empty, anything that is no number gives the default.
std::optional<int> ReadNumber(const app::IniFile& file, const QString& key,
                              const std::optional<int>& defaultValue) {
    // The default goes in as text, so a missing key reads as the default, or as empty when there
    // is no default. Example: "" or "  " gives nothing, and "abc" gives the default when
    // app::ParseProfileInt gives nothing for it.
    const QString text = file.readString(kParameterSection, key, NumberText(defaultValue));
    if (text.trimmed().isEmpty())
        return std::nullopt;
    const auto value = app::ParseProfileInt(text);
    return value ? value : defaultValue;
}

QString ZoneSection(int zone) {
    return QStringLiteral("DoorTime%1").arg(zone);
}

QString GroupSection(int group) {
    return QStringLiteral("DoorGroup%1").arg(group);
}

// A time of the door sections; nothing for an empty value or one that is no time.
std::optional<QTime> SavedTime(const app::IniFile& file, int zone, const QString& key) {
    // Blank text matches none of the formats and gives nothing.
    const QString text = file.readString(ZoneSection(zone), key).trimmed();
    // Hand-edited files write "8:05" as often as "08:05:00".
    for (const QString& format : {kTimeFormat, QStringLiteral("H:mm:ss"), QStringLiteral("HH:mm"),
                                  QStringLiteral("H:mm")}) {
        // Formats are tried in order, starting with the one writeDoorTimeZone saves; a value
        // without seconds such as "8:05" is read by one of the last two.
        if (const QTime time = QTime::fromString(text, format); time.isValid())
            return time;
    }
    return std::nullopt;
}

QString StartKey(int day) {
    return QStringLiteral("StartTime%1").arg(day);
}

QString EndKey(int day) {
    return QStringLiteral("EndTime%1").arg(day);
}

} // namespace

QString MachineInfoPath(const QString& programFolder) {
    return QDir(programFolder).filePath(QStringLiteral("MachineInfo.dat"));
}

TerminalParameters MachineInfoFile::readParameters() const {
    const app::IniFile file(m_path);
    const TerminalParameters d = FileDefaultParameters();
    // Settings chosen from a list go through readInt with the default, while settings typed into
    // an edit box use ReadNumber so that an empty value stays empty.
    const auto index = [&file](const char* key, int defaultValue) {
        return file.readInt(kParameterSection, QString::fromLatin1(key), defaultValue);
    };
    TerminalParameters p;
    p.password = file.readString(kParameterSection, QStringLiteral("CommPassword"), d.password);
    p.sleepMinutes = ReadNumber(file, QStringLiteral("SleepTime"), d.sleepMinutes);
    p.volume = ReadNumber(file, QStringLiteral("Volume"), d.volume);
    p.dateFormat = index("DTFormat", d.dateFormat);
    p.timeFormat = index("TTFormat", d.timeFormat);
    p.precision = index("VerPrecision", d.precision);
    p.recordAlarm = ReadNumber(file, QStringLiteral("RecordAlarm"), d.recordAlarm);
    p.repeatMinutes = ReadNumber(file, QStringLiteral("RepeatAtt"), d.repeatMinutes);
    p.workCode = index("WorkCode", d.workCode);
    p.realTime = index("RealTime", d.realTime);
    p.bell = index("Ring", d.bell);
    p.templateUpdate = index("UpdateFP", d.templateUpdate);
    p.wiegandMode = index("WiegandMode", d.wiegandMode);
    p.wiegandArea = ReadNumber(file, QStringLiteral("WiegandHead"), d.wiegandArea);
    p.lockSeconds = ReadNumber(file, QStringLiteral("LockTime"), d.lockSeconds);
    return p;
}

bool MachineInfoFile::writeParameters(const TerminalParameters& p) {
    return edit([&p](app::IniFile& file) {
        const std::pair<const char*, QString> values[] = {
            {"CommPassword", p.password},
            {"SleepTime", NumberText(p.sleepMinutes)},
            {"Volume", NumberText(p.volume)},
            {"Language", QString::number(p.language)},
            {"DTFormat", QString::number(p.dateFormat)},
            {"TTFormat", QString::number(p.timeFormat)},
            {"VerPrecision", QString::number(p.precision)},
            {"RecordAlarm", NumberText(p.recordAlarm)},
            {"RepeatAtt", NumberText(p.repeatMinutes)},
            {"WorkCode", QString::number(p.workCode)},
            {"RealTime", QString::number(p.realTime)},
            {"Ring", QString::number(p.bell)},
            {"UpdateFP", QString::number(p.templateUpdate)},
            {"WiegandMode", QString::number(p.wiegandMode)},
            {"WiegandHead", NumberText(p.wiegandArea)},
            {"LockTime", NumberText(p.lockSeconds)},
        };
        for (const auto& [key, value] : values) {
            if (!file.writeString(kParameterSection, QString::fromLatin1(key), value))
                return false;
        }
        return true;
    });
}

SavedBellSchedule MachineInfoFile::readBellSchedule() const {
    const app::IniFile file(m_path);
    SavedBellSchedule saved;
    // The schedule ends at the first slot with no time or no weekday. previousEnd records that
    // slot number and stays at 31 when all 30 slots hold a ring.
    for (int n = 1; n <= kBellSlotCount; ++n) {
        const QString time = file.readString(kBellSection, QStringLiteral("RingTime%1").arg(n));
        const int weekdays = file.readInt(kBellSection, QStringLiteral("RingWeek%1").arg(n), 0);
        if (time.isEmpty() || weekdays == 0) {
            saved.previousEnd = n;
            break;
        }
        saved.entries.push_back({time, weekdays});
    }
    return saved;
}

bool MachineInfoFile::writeBellSchedule(const std::vector<BellEntry>& entries) {
    return edit([&entries](app::IniFile& file) {
        for (int n = 1; n <= kBellSlotCount; ++n) {
            const BellEntry entry =
                size_t(n) <= entries.size() ? entries[size_t(n - 1)] : BellEntry{};
            if (!file.writeString(kBellSection, QStringLiteral("RingTime%1").arg(n), entry.time) ||
                !file.writeInt(kBellSection, QStringLiteral("RingWeek%1").arg(n), entry.weekdays))
                return false;
        }
        return true;
    });
}

DoorTimeZone MachineInfoFile::readDoorTimeZone(int zone, const DoorTimeZone& shown) const {
    const app::IniFile file(m_path);
    // Starts from `shown` so that an unreadable value keeps the caller's time; the zone number
    // always comes from the argument.
    DoorTimeZone read = shown;
    read.zone = zone;
    const auto timeOf = [&](const QString& key, QTime current) {
        // A missing or blank key means the day was never saved, so it reads as 00:00 before any
        // format is tried.
        if (file.readString(ZoneSection(zone), key).trimmed().isEmpty())
            return QTime(0, 0);
        return SavedTime(file, zone, key).value_or(current);
    };
    for (int d = 1; d <= kDaysPerWeek; ++d) {
        DaySpan& day = read.days[size_t(d - 1)];
        day.start = timeOf(StartKey(d), day.start);
        day.end = timeOf(EndKey(d), day.end);
    }
    return read;
}

QList<int> MachineInfoFile::unsavedDoorDays(int zone) const {
    const app::IniFile file(m_path);
    QList<int> unsaved;
    for (int d = 1; d <= kDaysPerWeek; ++d) {
        // A day counts as unsaved when either its start or its end is missing or not a time.
        if (!SavedTime(file, zone, StartKey(d)) || !SavedTime(file, zone, EndKey(d)))
            unsaved << d;
    }
    return unsaved;
}

bool MachineInfoFile::writeDoorTimeZone(const DoorTimeZone& zone) {
    return edit([&zone](app::IniFile& file) {
        for (int d = 1; d <= kDaysPerWeek; ++d) {
            const DaySpan& day = zone.days[size_t(d - 1)];
            // Times are written with seconds as HH:mm:ss, the first format SavedTime tries.
            if (!file.writeString(ZoneSection(zone.zone), StartKey(d),
                                  day.start.toString(kTimeFormat)) ||
                !file.writeString(ZoneSection(zone.zone), EndKey(d), day.end.toString(kTimeFormat)))
                return false;
        }
        return true;
    });
}

DoorGroup MachineInfoFile::readDoorGroup(int group) const {
    const app::IniFile file(m_path);
    DoorGroup read;
    read.group = group;
    for (int k = 1; k <= kZonesPerGroup; ++k) {
        const QString text =
            file.readString(GroupSection(group), QStringLiteral("DoorTimeID%1").arg(k));
        const auto zone = app::ParseProfileInt(text);
        // Whatever app::ParseProfileInt makes of the text, a value outside 1 to 32 reads as 0, so
        // the empty text writeDoorGroup stores for 0 reads back as 0.
        read.zones[size_t(k - 1)] = zone && *zone >= 1 && *zone <= kDoorTimeZoneCount ? *zone : 0;
    }
    return read;
}

bool MachineInfoFile::writeDoorGroup(const DoorGroup& group) {
    return edit([&group](app::IniFile& file) {
        for (int k = 1; k <= kZonesPerGroup; ++k) {
            const int zone = group.zones[size_t(k - 1)];
            if (!file.writeString(GroupSection(group.group), QStringLiteral("DoorTimeID%1").arg(k),
                                  zone == 0 ? QString() : QString::number(zone)))
                return false;
        }
        return true;
    });
}

bool MachineInfoFile::edit(const std::function<bool(app::IniFile&)>& edits) {
    QFile original(m_path);
    QByteArray content;
    // A missing file counts as empty content, so the first write creates it. An existing file that
    // cannot be read stops the write before anything changes.
    if (original.exists()) {
        if (!original.open(QIODevice::ReadOnly))
            return false;
        content = original.readAll();
        original.close();
    }
    // The copy lies beside the file under a unique name, and QTemporaryFile removes it when this
    // function returns, whether or not the edits succeeded.
    QTemporaryFile copy(m_path + QStringLiteral(".XXXXXX"));
    if (!copy.open() || copy.write(content) != content.size() || !copy.flush())
        return false;
    // Closed so that app::IniFile can open the copy by its name.
    copy.close();
    {
        // The IniFile lives only inside this block, so its work on the copy is over before the
        // copy is read back.
        app::IniFile file(copy.fileName());
        // Any failing key write returns here and leaves the original file untouched.
        if (!edits(file))
            return false;
    }
    QFile edited(copy.fileName());
    if (!edited.open(QIODevice::ReadOnly))
        return false;
    const QByteArray result = edited.readAll();
    // QSaveFile writes to a separate file and puts it in place only on commit(), so a failed write
    // leaves the old settings whole.
    QSaveFile target(m_path);
    return target.open(QIODevice::WriteOnly) && target.write(result) == result.size() &&
           target.commit();
}

} // namespace tavrel::settings

#include "FrameLogSetting.h"

#include "IniFile.h"
#include "ProgramFolder.h"
#include "SystemSettings.h"

#include <algorithm>

namespace tavrel::app {

int FrameLogDays(const QString& programFolder) {
    const IniFile file(SettingsFilePath(programFolder));
    return std::max(file.readInt(QStringLiteral("System"), QStringLiteral("FrameLogDays"),
                                 kDefaultFrameLogDays),
                    0);
}

std::shared_ptr<link::FrameLog> OpenFrameLog(const QString& programFolder) {
    auto log = std::make_shared<link::FrameLog>(LogFolder(programFolder));
    log->keepDays(FrameLogDays(programFolder));
    return log;
}

} // namespace tavrel::app

// Settings and language files come from disk in whatever state an editor or a crash left
// them. Reading any content must not crash, and writing one key must change that key only.
#include "app/IniFile.h"

#include <QDir>
#include <QFile>
#include <cstdlib>
#include <unistd.h>

using tavrel::app::IniFile;

namespace {

QString scratchFile() {
    static const QString path =
        QDir::temp().filePath(QStringLiteral("fuzz_ini_%1.ini").arg(::getpid()));
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    {
        QFile file(scratchFile());
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        file.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    const QByteArray encoding = (size % 2) ? QByteArrayLiteral("GBK") : QByteArrayLiteral("UTF-8");
    IniFile ini(scratchFile(), encoding);

    // Everything readable before the write, except the key written.
    QList<std::tuple<QString, QString, QString>> before;
    for (const QString& section : ini.sections()) {
        for (const QString& key : ini.keys(section))
            before.append({section, key, ini.readString(section, key)});
    }
    const QString section = QStringLiteral("System");
    const QString key = QStringLiteral("Language");
    if (!ini.writeString(section, key, QStringLiteral("English")))
        return 0; // refused (unreadable file, unknown code page): nothing to compare
    if (ini.readString(section, key) != QLatin1String("English"))
        std::abort();
    for (const auto& [s, k, value] : before) {
        if (s.compare(section, Qt::CaseInsensitive) == 0 &&
            k.compare(key, Qt::CaseInsensitive) == 0)
            continue;
        if (ini.readString(s, k) != value)
            std::abort();
    }
    return 0;
}

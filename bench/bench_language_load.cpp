// Time to load a language file of 1,000, 10,000 and 40,000 keys, and the cost per key of the
// larger files against the 1,000-key baseline: a load that reads the file once costs about
// the same per key at every size.
#include "app/LanguageTexts.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

using namespace tavrel;

namespace {

constexpr int kKeysPerSection = 500;

QString WriteLanguageFile(const QTemporaryDir& dir, int keys) {
    const QString path = dir.filePath(QStringLiteral("Lang%1.ini").arg(keys));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    QByteArray content = "[LanguageOptions]\r\nPageCode=936\r\nFontName=SimSun\r\n";
    for (int key = 0; key < keys; ++key) {
        if (key % kKeysPerSection == 0)
            content += "[Frm" + QByteArray::number(key / kKeysPerSection) + "]\r\n";
        content += "S_Button" + QByteArray::number(key) + ".Caption=Caption number " +
                   QByteArray::number(key) + "\r\n";
    }
    file.write(content);
    return path;
}

// Seconds of one load; negative when the file was refused.
double LoadSeconds(const QString& path) {
    QElapsedTimer clock;
    clock.start();
    const app::LanguageLoad loaded = app::LanguageTexts::load(path);
    const double seconds = double(clock.nsecsElapsed()) / 1e9;
    return loaded.texts ? seconds : -1;
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication application(argc, argv);
    QTextStream out(stdout);
    QTemporaryDir dir;
    double baselinePerKey = 0;
    for (const int keys : {1000, 10000, 40000}) {
        const QString path = WriteLanguageFile(dir, keys);
        const double seconds = LoadSeconds(path);
        if (path.isEmpty() || seconds < 0) {
            out << "language file of " << keys << " keys not loaded\n";
            return 1;
        }
        const double perKey = seconds / keys;
        if (baselinePerKey == 0)
            baselinePerKey = perKey;
        out << keys << " keys: " << QString::number(seconds, 'f', 3) << " s, per key "
            << QString::number(perKey / baselinePerKey, 'f', 1) << " x the 1,000-key file\n";
    }
    return 0;
}

#include "TemplateFileBatch.h"

#include "TemplateFile.h"

#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_LINUX
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>
#endif

namespace tavrel::personnel {

TemplateFileBatch::~TemplateFileBatch() {
    flush();
}

#ifdef Q_OS_LINUX

bool TemplateFileBatch::write(const QString& path, QByteArrayView firstHalf,
                              QByteArrayView secondHalf) {
    const QString partial = path + QStringLiteral(".part");
    QFile file(partial);
    const QByteArray bytes = EncodeTemplateFile(firstHalf, secondHalf);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(bytes) != bytes.size() || !file.flush()) {
        file.remove();
        return false;
    }
    file.close();
    // rename() replaces the old file in one step: a reader sees the old one or the new one.
    if (std::rename(QFile::encodeName(partial).constData(), QFile::encodeName(path).constData()) !=
        0) {
        QFile::remove(partial);
        return false;
    }
    m_pendingFolder = QFileInfo(path).absolutePath();
    return true;
}

bool TemplateFileBatch::flush() {
    if (m_pendingFolder.isEmpty())
        return true;
    const int folder =
        ::open(QFile::encodeName(m_pendingFolder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0)
        return false;
    // One flush of the file system holds the files' contents and the renames alike.
    const bool synced = ::syncfs(folder) == 0;
    ::close(folder);
    if (synced)
        m_pendingFolder.clear();
    return synced;
}

#else

bool TemplateFileBatch::write(const QString& path, QByteArrayView firstHalf,
                              QByteArrayView secondHalf) {
    return WriteTemplateFile(path, firstHalf, secondHalf);
}

bool TemplateFileBatch::flush() {
    return true;
}

#endif

} // namespace tavrel::personnel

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
    // Plain system calls: a backup writes thousands of these files, and the file class's own
    // checks around opening and closing cost more than the writing.
    const QByteArray target = QFile::encodeName(path);
    const QByteArray partial = target + QByteArrayLiteral(".part");
    const QByteArray bytes = EncodeTemplateFile(firstHalf, secondHalf);
    const int file = ::open(partial.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (file < 0)
        return false;
    const bool written =
        ::write(file, bytes.constData(), std::size_t(bytes.size())) == bytes.size();
    // rename() replaces the old file in one step: a reader sees the old one or the new one.
    if (::close(file) != 0 || !written ||
        std::rename(partial.constData(), target.constData()) != 0) {
        ::unlink(partial.constData());
        return false;
    }
    // The files of a batch share the template folder, and flush() syncs its whole file system.
    if (m_pendingFolder.isEmpty())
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

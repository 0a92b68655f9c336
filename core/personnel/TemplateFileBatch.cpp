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
    if (!m_writer.joinable())
        return;
    {
        const std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_changed.notify_all();
    m_writer.join();
}

bool TemplateFileBatch::waitFor(std::unique_lock<std::mutex>& lock,
                                const std::function<bool()>& condition) {
    return m_changed.wait_for(lock, kFileWriterAnswerLimit, condition);
}

#ifdef Q_OS_LINUX

bool TemplateFileBatch::write(const QString& path, QByteArrayView firstHalf,
                              QByteArrayView secondHalf) {
    // A folder that cannot take files fails the write at once; it is looked at once a batch.
    const QString folder = QFileInfo(path).absolutePath();
    if (folder != m_pendingFolder) {
        if (!QFileInfo(folder).isDir())
            return false;
        m_pendingFolder = folder;
    }
    PendingFile file{{}, QFile::encodeName(path), EncodeTemplateFile(firstHalf, secondHalf)};
    file.partial = file.target + QByteArrayLiteral(".part");
    std::unique_lock lock(m_mutex);
    if (!m_writer.joinable())
        m_writer = std::thread(&TemplateFileBatch::run, this);
    if (!waitFor(lock, [this] { return m_queue.size() < kMostQueuedTemplateFiles; }))
        return false;
    m_queue.push_back(std::move(file));
    lock.unlock();
    m_changed.notify_all();
    return true;
}

void TemplateFileBatch::run() {
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_changed.wait(lock, [this] { return m_stopping || !m_queue.empty(); });
        if (m_queue.empty())
            return;
        PendingFile file = std::move(m_queue.front());
        m_queue.pop_front();
        m_writing = true;
        lock.unlock();
        m_changed.notify_all();
        // Plain system calls: a backup writes thousands of these files, and the file class's
        // own checks around opening and closing cost more than the writing.
        const int descriptor =
            ::open(file.partial.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        const bool written =
            descriptor >= 0 && ::write(descriptor, file.bytes.constData(),
                                       std::size_t(file.bytes.size())) == file.bytes.size();
        // rename() replaces the old file in one step: a reader sees the old one or the new one.
        const bool complete = descriptor >= 0 && ::close(descriptor) == 0 && written &&
                              std::rename(file.partial.constData(), file.target.constData()) == 0;
        if (!complete)
            ::unlink(file.partial.constData());
        lock.lock();
        m_writing = false;
        m_failed = m_failed || !complete;
        m_changed.notify_all();
    }
}

bool TemplateFileBatch::flush() {
    if (m_pendingFolder.isEmpty())
        return true;
    {
        std::unique_lock lock(m_mutex);
        const bool drained = waitFor(lock, [this] { return m_queue.empty() && !m_writing; });
        const bool failed = m_failed || !drained;
        m_failed = false;
        if (failed)
            return false;
    }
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

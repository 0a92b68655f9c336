#pragma once

#include <QByteArrayView>
#include <QString>

namespace tavrel::personnel {

// Template files written in a run of many (a backup, a template download): each is written
// whole to a temporary file and renamed into place, so none is ever half-written, but the
// disk is asked to make them durable once, by flush(), rather than once per file. A
// thousand users' fingerprints then cost one wait for the disk instead of two thousand.
// Where the system offers no flush of a whole file system, each file is synced as it is
// written and flush() has nothing left to do.
class TemplateFileBatch {
public:
    TemplateFileBatch() = default;
    ~TemplateFileBatch(); // flushes what is still pending
    TemplateFileBatch(const TemplateFileBatch&) = delete;
    TemplateFileBatch& operator=(const TemplateFileBatch&) = delete;

    bool write(const QString& path, QByteArrayView firstHalf, QByteArrayView secondHalf);
    // Makes every file written since the last flush durable; false when the disk refused.
    bool flush();

private:
    QString m_pendingFolder; // a folder on the file system that holds unflushed files
};

} // namespace tavrel::personnel

#pragma once

#include "Scanner.h"

#include <QByteArray>
#include <QMutex>
#include <QStringList>
#include <atomic>
#include <functional>
#include <optional>

namespace tavrel::enrolment {

inline constexpr int kTemplateCacheCapacity = 10000;

// The features of every enrolled finger with the personnel number each belongs to, so that a
// new finger is checked against all of them in one scanner call instead of reading every
// template file again. One per program run: it is loaded once and only ever grows.
class TemplateCache {
public:
    // progress: entries loaded so far; called on the loading thread.
    using Progress = std::function<void(int count)>;

    // The cache every editor of this run shares.
    static TemplateCache& Shared();

    // Reads every "Template/*.qorv" of the program folder, up to the capacity. A file the
    // scanner cannot unpack is deleted; a file too large to be a template file is skipped.
    // When running turns false the load gives up with nothing loaded. True once loaded.
    bool load(const QString& programFolder, Scanner& scanner, const std::atomic<bool>& running,
              const Progress& progress = {});

    bool isLoaded() const;
    int count() const;
    // Adds an enrolled feature unless the cache is full. False when it is.
    bool append(const QByteArray& feature, const QString& number);
    // The personnel number of an entry that matches the feature.
    std::optional<QString> owner(Scanner& scanner, const QByteArray& feature) const;

private:
    mutable QMutex m_mutex;
    QByteArray m_table; // count features of kFeatureBytes each
    QStringList m_numbers;
    bool m_loaded = false;
};

} // namespace tavrel::enrolment

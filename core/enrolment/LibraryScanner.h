#pragma once

#include "Scanner.h"

#include <QLibrary>

namespace tavrel::enrolment {

// The maker's scanner library, loaded at run time from the path the settings name. A library
// that is missing, or lacks any of the nine functions the program calls, leaves a scanner
// that is never found; nothing of it is called then.
class LibraryScanner : public Scanner {
public:
    explicit LibraryScanner(const QString& path);
    ~LibraryScanner() override;

    bool find() override;
    bool open(quintptr windowHandle) override;
    void close() override;
    std::optional<QByteArray> captureImage() override;
    std::optional<QByteArray> extractFeature(const QByteArray& image) override;
    QImage toImage(const QByteArray& image) override;
    bool match(const QByteArray& featureA, const QByteArray& featureB) override;
    int matchMany(const QByteArray& feature, const QByteArray& table, int count) override;
    std::optional<QByteArray> unpackFeature(const QByteArray& templateFile) override;
    QString problem() const override { return m_problem; }

    struct Functions;

private:
    QLibrary m_library;
    std::unique_ptr<Functions> m_functions; // null when the library cannot be used
    QString m_problem;
    bool m_open = false;
};

} // namespace tavrel::enrolment

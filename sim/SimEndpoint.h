#pragma once

#include <QObject>
#include <QString>

namespace tavrel::sim {

// Where one terminal can be reached. Lives and works on the simulator's thread.
class SimEndpoint : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Starts listening; false with a readable reason otherwise.
    virtual bool open(QString* error) = 0;
    // "127.0.0.1:5010" or "/dev/pts/7": what the program under test is given.
    virtual QString address() const = 0;
};

} // namespace tavrel::sim

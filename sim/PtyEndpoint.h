#pragma once

#include "SimEndpoint.h"

#include <QByteArray>
#include <QList>
#include <memory>

class QSocketNotifier;

namespace tavrel::sim {

class SimSession;
class SimTerminal;

// Terminals on a pseudo-terminal, which the program under test opens like a serial port
// by its slave path. Usually one terminal; several make a bus on which every terminal hears
// every request and answers its own. The simulator keeps its own descriptor of the slave side open:
// when the last user of the slave closes it, the master reports a hang-up on every poll and its
// notifier would spin.
class PtyEndpoint : public SimEndpoint {
    Q_OBJECT
public:
    explicit PtyEndpoint(QList<SimTerminal*> terminals, QObject* parent = nullptr);
    ~PtyEndpoint() override;

    bool open(QString* error) override;
    QString address() const override { return m_slavePath; }

private:
    void readMaster();
    void write(const QByteArray& bytes);
    void flushPending();

    QString name() const;

    const QList<SimTerminal*> m_terminals;
    int m_masterFd = -1;
    int m_slaveFd = -1;
    QString m_slavePath;
    QSocketNotifier* m_readNotifier = nullptr;
    QSocketNotifier* m_writeNotifier = nullptr;
    QList<SimSession*> m_sessions;
    // Bytes the pty could not take yet (its buffer is full while nobody reads the slave).
    QByteArray m_pendingOutput;
};

} // namespace tavrel::sim

#pragma once

#include "app/SystemSettings.h"
#include "monitoring/MonitorSession.h"
#include "voice/PendingVoiceText.h"

#include <QObject>
#include <QTimer>
#include <deque>

namespace tavrel::ui {

class TPopUp;

// The notices of real-time monitoring: for each newly stored record of a small poll, a pop-up
// with the person's photo and details and, when speech is on, the person to speak. A poll that
// brought 5 or more records (a terminal that collected them while nobody watched) fills the
// grid without notices: a stack of pop-ups and a queue of names would only lag behind.
class RecordNotices : public QObject {
    Q_OBJECT
public:
    // The largest block size asked for that still raises notices.
    static constexpr int kLargestNoticedBlock = 4;
    static constexpr int kWidth = 250;
    static constexpr int kHeight = 150;
    // Notices still to open: their records arrived but each waits for a turn of its own.
    int waitingNotices() const { return int(m_waiting.size()); }

    // "NoPhoto.bmp" is read from `programFolder` first (NoPhotoPicture); `settings` says whether
    // speech is on when a record arrives.
    RecordNotices(QString programFolder, const app::SystemSettings& settings,
                  voice::PendingVoiceText& voiceText, QObject* parent = nullptr);

    // The four lines of a notice: number, name, department and duty after their captions.
    static QString NoticeText(const monitoring::MonitorRow& row);
    // The spoken text: department, a space, the name.
    static QString VoiceText(const monitoring::MonitorRow& row);

public slots:
    // A record newly stored while monitoring, from a poll that asked for `blockSizeAsked`
    // records.
    void recordArrived(const tavrel::monitoring::MonitorRow& row, int blockSizeAsked);

signals:
    // A notifier made for one record, before its notice shows.
    void notifierMade(tavrel::ui::TPopUp* notifier);

private:
    QImage photoOf(const monitoring::MonitorRow& row) const;
    void openNext();

    QString m_folder;
    const app::SystemSettings& m_settings;
    voice::PendingVoiceText& m_voiceText;
    // Making a notice's window takes several milliseconds: the records of one poll open theirs
    // one per turn of the window's loop, so the window never stops for all of them at once.
    // Each with its text as it read when the record arrived.
    struct Waiting {
        monitoring::MonitorRow row;
        QString text;
    };
    std::deque<Waiting> m_waiting;
    QTimer m_opener;
};

} // namespace tavrel::ui

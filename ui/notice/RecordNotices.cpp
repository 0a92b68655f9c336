/*
 * Turns each newly stored monitoring record into a pop-up notice and, when speech is on, a spoken
 * text. recordArrived drops records whose poll asked for more than kLargestNoticedBlock, queues
 * the rest with their notice text and arms a zero-interval single-shot timer. openNext takes one
 * queued record per timeout and re-arms the timer while more wait, so notices open one per
 * event-loop turn. Each record gets a TPopUp of its own, announced through notifierMade before it
 * shows and deleted when its notices all close or when it fails to show.
 */
#include "RecordNotices.h"

#include "NoPhoto.h"
#include "PopupNotifier.h"
#include "app/ActiveLanguage.h"

#include <QLoggingCategory>

namespace tavrel::ui {
namespace {

Q_LOGGING_CATEGORY(lcNotices, "tavrel.ui.notices")

QString Caption(const char* key, const char* defaultText) {
    // Looks the caption up under the "Resource" section by key, and falls back to the given
    // default text.
    return app::LangText(QStringLiteral("Resource"), QString::fromLatin1(key),
                         QString::fromUtf8(defaultText));
}

} // namespace

RecordNotices::RecordNotices(QString programFolder, const app::SystemSettings& settings,
                             voice::PendingVoiceText& voiceText, QObject* parent)
    : QObject(parent), m_folder(std::move(programFolder)), m_settings(settings),
      m_voiceText(voiceText) {
    // Single-shot with zero interval: the timeout comes on a later turn of the event loop, so
    // several records arriving in one go still leave the window free in between.
    m_opener.setObjectName(QStringLiteral("noticeOpener"));
    m_opener.setSingleShot(true);
    m_opener.setInterval(0);
    connect(&m_opener, &QTimer::timeout, this, &RecordNotices::openNext);
}

QString RecordNotices::NoticeText(const monitoring::MonitorRow& row) {
    // Caption and value are joined without a separator, and the four lines are joined with CRLF; a
    // row with userid 7 starts with the StaffID caption followed directly by 7.
    return QStringList{
        Caption("StaffID", "编号：") + row.userid, Caption("StaffName", "姓名：") + row.name,
        Caption("StaffDept", "部门：") + row.department, Caption("StaffDuty", "职务：") + row.duty}
        .join(QStringLiteral("\r\n"));
}

QString RecordNotices::VoiceText(const monitoring::MonitorRow& row) {
    // The spoken form, such as a department "Sales" and name "Li" giving "Sales Li".
    return row.department + QLatin1Char(' ') + row.name;
}

QImage RecordNotices::photoOf(const monitoring::MonitorRow& row) const {
    // The stored photo is read from memory; nothing else needs it as a file.
    if (!row.picture.isEmpty()) {
        // A picture that fails to decode still comes back, as a null image after the warning; only
        // an empty picture gets the no-photo image.
        QImage photo = QImage::fromData(row.picture);
        if (photo.isNull())
            qCWarning(lcNotices) << "the photo of" << row.userid << "cannot be read";
        return photo;
    }
    return NoPhotoPicture(m_folder);
}

void RecordNotices::recordArrived(const monitoring::MonitorRow& row, int blockSizeAsked) {
    // A poll of 4 still gets notices; 5 or more only fill the grid.
    if (blockSizeAsked > kLargestNoticedBlock)
        return;
    m_waiting.push_back({row, NoticeText(row)});
    // The voice text is queued now, when the record arrives, not when its notice opens.
    if (m_settings.EnableTTS)
        m_voiceText.put(VoiceText(row));
    m_opener.start();
}

void RecordNotices::openNext() {
    if (m_waiting.empty())
        return;
    // Moved out before the pop, while the front is still valid.
    const Waiting next = std::move(m_waiting.front());
    m_waiting.pop_front();
    // Re-armed before this window is built, so the next record waits for a later turn.
    if (!m_waiting.empty())
        m_opener.start();
    // One notifier per record: the notices of one poll open at the same place, each over the
    // one before.
    auto* notifier = new TPopUp(this);
    notifier->settings.textAlignment = Qt::AlignLeft;
    notifier->settings.title.clear();
    notifier->settings.width = kWidth;
    notifier->settings.height = kHeight;
    notifier->settings.text = next.text;
    notifier->settings.iconBitmap = photoOf(next.row);
    // The notifier lives until all its notices have closed; it is still a child of this object
    // until then.
    connect(notifier, &TPopUp::allClosed, notifier, &QObject::deleteLater);
    emit notifierMade(notifier);
    // When nothing could be shown the notifier is freed here, as no allClosed will come.
    if (!notifier->showPopUp())
        notifier->deleteLater();
}

} // namespace tavrel::ui

#pragma once

#include "app/Notice.h"
#include "app/SystemSettings.h"

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace tavrel::ui {

// The base settings dialog (form `FrmBaseSet`): communication time-outs and three switches.
// The settings change only when the file took them, so the running program and the next
// start agree.
class BaseSettingsDialog : public QDialog {
    Q_OBJECT

public:
    BaseSettingsDialog(app::SystemSettings& settings, QString programFolder,
                       NoticeFunction notice = {}, QWidget* parent = nullptr);

signals:
    // The voice switch changed: the owner starts a fresh voice thread or stops the running one.
    void speechSwitched(bool on);
    // The network time-out changed: the owner gives the TCP link the new read time-out.
    void netTimeoutChanged(quint32 seconds);

private slots:
    void S_OKClick();

private:
    app::SystemSettings& m_settings;
    QString m_programFolder;
    NoticeFunction m_notice;
    QLineEdit* m_comTimeout = nullptr;
    QLineEdit* m_netTimeout = nullptr;
    QCheckBox* m_autoDisconnect = nullptr;
    QCheckBox* m_speech = nullptr;
    QCheckBox* m_autoDelete = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_exit = nullptr;
};

} // namespace tavrel::ui

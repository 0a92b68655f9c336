#pragma once

#include "app/Notice.h"
#include "app/SystemSettings.h"

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace tavrel::ui {

// The password dialog (form `FrmSetPwd`): replaces the administrator password after the old
// one and a repeated new one. An empty new password removes the login.
class SetPasswordDialog : public QDialog {
    Q_OBJECT

public:
    static constexpr int kMaxPasswordLength = 50;

    SetPasswordDialog(app::SystemSettings& settings, QString programFolder,
                      NoticeFunction notice = {}, QWidget* parent = nullptr);

private slots:
    void S_OKClick();

private:
    app::SystemSettings& m_settings;
    QString m_programFolder;
    NoticeFunction m_notice;
    QLineEdit* m_oldPassword = nullptr;
    QLineEdit* m_newPassword = nullptr;
    QLineEdit* m_repeated = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_exit = nullptr;
};

} // namespace tavrel::ui

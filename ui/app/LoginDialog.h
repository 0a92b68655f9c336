#pragma once

#include "app/Notice.h"
#include "app/SystemSettings.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace tavrel::ui {

// The administrator login (form `FrmLogin`), shown at start-up when a password is set. It
// accepts the exact password; the third wrong entry, Cancel, Escape or closing it ends with
// a rejection, and the program must not go on.
class LoginDialog : public QDialog {
    Q_OBJECT

public:
    static constexpr int kAllowedAttempts = 3;

    explicit LoginDialog(QString adminPwd, NoticeFunction notice = {}, QWidget* parent = nullptr);

    // The background and the text colours follow the main window's colour scheme.
    void setStyle(app::RibbonStyle style);

    bool succeeded() const { return m_succeeded; }
    int failedAttempts() const { return m_failedAttempts; }

private slots:
    void SP_OKClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void startMove();

    QString m_adminPwd;
    NoticeFunction m_notice;
    int m_failedAttempts = 0;
    bool m_succeeded = false;
    QLabel* m_title = nullptr;
    QLineEdit* m_password = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_exit = nullptr;
};

} // namespace tavrel::ui

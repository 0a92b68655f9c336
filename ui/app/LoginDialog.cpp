/*
 * The frameless administrator login builds its title, password field and two buttons, relabels
 * them from the active language, and then enlarges the title. OK compares the entry with the
 * stored password. A match accepts the dialog. A miss is counted and either tells the user how
 * many chances remain or, at kAllowedAttempts, announces the end and rejects. Without a frame, a
 * press on the title label or in the top strip starts the platform's window move.
 */
#include "app/LoginDialog.h"

#include "ColourScheme.h"
#include "app/ActiveLanguage.h"
#include "app/FormTexts.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWindow>

namespace tavrel::ui {

namespace {

constexpr char kFormName[] = "FrmLogin";
// The window has no frame; a press this close to its top edge drags it like a caption.
constexpr int kDragStripHeight = 30;
constexpr int kTitlePointSizeIncrease = 4;

// Error texts live in the language's "Resource" section; the built-in Chinese text is the default
// when a language lacks the key.
QString ResourceText(const char* key, const QString& defaultText) {
    return app::LangText(QStringLiteral("Resource"), QString::fromLatin1(key), defaultText);
}

} // namespace

LoginDialog::LoginDialog(QString adminPwd, NoticeFunction notice, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), m_adminPwd(std::move(adminPwd)),
      m_notice(NoticeOrDefault(std::move(notice))) {
    setObjectName(QString::fromLatin1(kFormName));
    setWindowTitle(QStringLiteral("系统登录..."));

    m_title = new QLabel(QStringLiteral("系统登录"), this);
    m_title->setObjectName(QStringLiteral("Label2"));
    m_title->setAlignment(Qt::AlignHCenter);
    m_title->installEventFilter(this);
    auto* prompt = new QLabel(QStringLiteral("管理密码："), this);
    prompt->setObjectName(QStringLiteral("Label1"));
    m_password = new QLineEdit(this);
    m_password->setObjectName(QStringLiteral("U_Pass"));
    m_password->setEchoMode(QLineEdit::Password);
    prompt->setBuddy(m_password);

    m_ok = new QPushButton(QStringLiteral("确定(&O)"), this);
    m_ok->setObjectName(QStringLiteral("SP_OK"));
    m_ok->setFlat(true);
    m_ok->setDefault(true);
    m_exit = new QPushButton(QStringLiteral("取消(&C)"), this);
    m_exit->setObjectName(QStringLiteral("SP_Exit"));
    m_exit->setFlat(true);

    auto* entry = new QHBoxLayout;
    entry->addWidget(prompt);
    entry->addWidget(m_password);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(m_exit);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_title);
    layout->addLayout(entry);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(m_ok, &QPushButton::clicked, this, &LoginDialog::SP_OKClick);
    connect(m_exit, &QPushButton::clicked, this, &QDialog::reject);

    // The title font is derived after the language has set the dialog's font, so it grows from
    // that font; a 9-point language font gives a 13-point bold title.
    ApplyFormTexts(this, QString::fromLatin1(kFormName));
    QFont titleFont = font();
    titleFont.setPointSize(titleFont.pointSize() + kTitlePointSizeIncrease);
    titleFont.setBold(true);
    m_title->setFont(titleFont);
}

void LoginDialog::setStyle(app::RibbonStyle style) {
    const ColourScheme colours = SchemeColours(style);
    setStyleSheet(QStringLiteral("QDialog { background: qlineargradient(x1:0, y1:0, x2:0, y2:1,"
                                 " stop:0 %1, stop:1 %2); }"
                                 "QLabel, QPushButton { color: %3; }")
                      .arg(colours.ribbonBackground.name(), colours.groupBackground.name(),
                           colours.ribbonText.name()));
}

void LoginDialog::SP_OKClick() {
    if (m_password->text() == m_adminPwd) {
        m_succeeded = true;
        accept();
        return;
    }
    ++m_failedAttempts;
    // With three allowed attempts, the first miss reports 2 chances, the second 1, and the third
    // rejects without another try; m_succeeded stays false.
    if (m_failedAttempts >= kAllowedAttempts) {
        m_notice(this, ResourceText("AutoExitSystem",
                                    QStringLiteral("管理员密码输入错误，系统终止运行！")));
        reject();
        return;
    }
    QString text = ResourceText(
        "ErrorPwd", QStringLiteral("管理员密码输入错误，还有 %d 次机会，\n请重新输入您的密码！"));
    // The placeholder is replaced literally, so a language's ErrorPwd text must keep "%d" for the
    // count to appear.
    text.replace(QStringLiteral("%d"), QString::number(kAllowedAttempts - m_failedAttempts));
    m_notice(this, text);
    m_password->selectAll();
    m_password->setFocus();
}

void LoginDialog::startMove() {
    // A window without a native handle yet does not move.
    if (QWindow* window = windowHandle())
        window->startSystemMove();
}

bool LoginDialog::eventFilter(QObject* watched, QEvent* event) {
    // The whole title label drags the window, even below the top strip; returning true keeps the
    // press from reaching the label.
    if (watched == m_title && event->type() == QEvent::MouseButtonPress) {
        startMove();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void LoginDialog::mousePressEvent(QMouseEvent* event) {
    // The position is relative to the dialog; presses below the strip go on to normal handling.
    if (event->position().y() < kDragStripHeight) {
        startMove();
        return;
    }
    QDialog::mousePressEvent(event);
}

} // namespace tavrel::ui

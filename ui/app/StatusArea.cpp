#include "StatusArea.h"

#include "CommandIcons.h"
#include "FormTexts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <algorithm>

namespace tavrel::ui {
namespace {
constexpr int kTextPanelWidth = 250;
constexpr int kStopPanelMargin = 3;
} // namespace

StatusArea::StatusArea(QWidget* parent)
    : QStatusBar(parent), m_text(new QLabel(this)), m_progress(new QProgressBar(this)),
      m_stop(new QPushButton(QStringLiteral("停止"), this)) {
    setObjectName(QStringLiteral("SB_"));
    setSizeGripEnabled(false);
    m_text->setObjectName(QStringLiteral("SB_Panel0"));
    m_text->setProperty(kNoLanguageTexts, true);
    // At least the panel's width, and as wide as the text where the idle bar leaves room: an
    // operation's end may count the terminals that failed.
    m_text->setMinimumWidth(kTextPanelWidth);
    m_progress->setObjectName(QStringLiteral("PB_"));
    m_progress->setTextVisible(false);
    m_progress->setRange(0, 1);
    m_progress->setValue(0);

    auto* stopPanel = new QWidget(this);
    stopPanel->setObjectName(QStringLiteral("Panel3"));
    // The panel's colour follows the scheme and shows as a frame around the button.
    stopPanel->setAttribute(Qt::WA_StyledBackground);
    auto* stopLayout = new QHBoxLayout(stopPanel);
    stopLayout->setContentsMargins(kStopPanelMargin, kStopPanelMargin, kStopPanelMargin,
                                   kStopPanelMargin);
    stopLayout->addWidget(m_stop);
    m_stop->setObjectName(QStringLiteral("SP_Stop"));
    m_stop->setIcon(CommandIcon(m_stop->objectName()));
    m_stop->setEnabled(false);
    connect(m_stop, &QPushButton::clicked, this, &StatusArea::stopClicked);

    addWidget(m_text);
    addWidget(m_progress, 1);
    addPermanentWidget(stopPanel);
    // Shown only while a command runs.
    m_progress->hide();
}

void StatusArea::setText(const QString& text) {
    m_text->setText(text);
    emit textShown(text);
}

QString StatusArea::text() const {
    return m_text->text();
}

void StatusArea::setProgress(int position, int maximum) {
    // Without a count (a maximum of 0) the bar moves on its own until the operation sets one.
    // A bar given a new value repaints at once, and with it whatever else of the window waits
    // to be painted (a grid that took rows): it waits for the window's next paint instead.
    m_progress->setUpdatesEnabled(false);
    m_progress->setRange(0, std::max(maximum, 0));
    m_progress->setValue(maximum > 0 ? position : 0);
    m_progress->setUpdatesEnabled(true);
}

void StatusArea::showRunning(bool running) {
    if (running) {
        // Until the command counts anything, the bar says that it runs.
        if (m_progress->isHidden())
            setProgress(0, 0);
        m_progress->show();
        return;
    }
    m_progress->hide();
    // What was counted stays readable; a bar that never got a count stops moving.
    if (m_progress->maximum() == 0)
        m_progress->setRange(0, 1);
}

void StatusArea::setStopEnabled(bool enabled) {
    m_stop->setEnabled(enabled);
}

} // namespace tavrel::ui

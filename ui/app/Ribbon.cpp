#include "Ribbon.h"

#include "CommandIcons.h"
#include "MainTexts.h"
#include "QuickAccessBar.h"

#include <QFontMetrics>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QMenu>
#include <QStackedWidget>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace tavrel::ui {
namespace {

// A large ribbon button: its icon over a caption of at most two lines, as wide as the caption
// needs, so that every language keeps its captions whole.
constexpr int kIconSize = 32;
constexpr int kButtonPadding = 6; // at either side of the caption
constexpr int kMinButtonWidth = 48;
constexpr int kButtonMargin = 4; // above the icon and below the caption
constexpr int kIconTextGap = 2;
// A caption wider than this is broken onto two lines.
constexpr int kOneLineWidth = 2 * kIconSize;

bool IsWide(QChar character) {
    // Han, kana and full-width forms may be broken between any two characters.
    return character.unicode() >= 0x2E80;
}

// The caption on one line again: a break between two wide characters goes, any other becomes
// a blank, so that a caption broken before is broken afresh for another font.
QString Unbroken(const QString& caption) {
    QString text;
    for (qsizetype at = 0; at < caption.size(); ++at) {
        if (caption[at] != QLatin1Char('\n'))
            text += caption[at];
        else if (!(at > 0 && at + 1 < caption.size() && IsWide(caption[at - 1]) &&
                   IsWide(caption[at + 1])))
            text += QLatin1Char(' ');
    }
    return text.simplified();
}

// Where a caption may be broken: at a blank or after a slash (soft), or between two wide
// (Chinese) characters; `at` is the index of the first character of the second line.
enum class BreakKind { None, Soft, Wide };
BreakKind BreakBefore(const QString& text, qsizetype at) {
    const QChar before = text[at - 1];
    const QChar after = text[at];
    if (after == QLatin1Char(' ') || before == QLatin1Char('/'))
        return BreakKind::Soft;
    return IsWide(before) && IsWide(after) ? BreakKind::Wide : BreakKind::None;
}

// The caption broken onto two lines where its longer line is shortest, at a blank or a slash
// when it has one, else between two wide characters (the longer line first); unbroken when it
// fits on one line.
QString FitCaption(const QString& caption, const QFontMetrics& metrics) {
    const QString text = Unbroken(caption);
    if (metrics.horizontalAdvance(text) <= kOneLineWidth)
        return text;
    bool soft = false;
    for (qsizetype at = 1; at < text.size() && !soft; ++at)
        soft = BreakBefore(text, at) == BreakKind::Soft;
    QString best = text;
    int bestWidth = metrics.horizontalAdvance(text);
    for (qsizetype at = 1; at < text.size(); ++at) {
        const BreakKind kind = BreakBefore(text, at);
        if (kind == BreakKind::None || (soft && kind != BreakKind::Soft))
            continue;
        const QString first = text.left(at);
        const QString second = text.mid(text[at] == QLatin1Char(' ') ? at + 1 : at);
        const int width =
            std::max(metrics.horizontalAdvance(first), metrics.horizontalAdvance(second));
        if (width <= bestWidth) {
            bestWidth = width;
            best = first + QLatin1Char('\n') + second;
        }
    }
    return best;
}

int CaptionWidth(const QString& caption, const QFontMetrics& metrics) {
    int widest = 0;
    for (const QString& line : caption.split(QLatin1Char('\n')))
        widest = std::max(widest, metrics.horizontalAdvance(line));
    return widest;
}

// Sizes a large button for its caption as shown: the same height for all, two lines high.
void FitButton(QToolButton* button, const QString& shown) {
    const QFontMetrics metrics = button->fontMetrics();
    button->setFixedSize(
        std::max(kMinButtonWidth, CaptionWidth(shown, metrics) + 2 * kButtonPadding),
        kButtonMargin + kIconSize + kIconTextGap + 2 * metrics.lineSpacing() + kButtonMargin);
}

struct NamedCaption {
    const char* name;
    const char* caption;
};
constexpr NamedCaption kMenuEntries[] = {
    {"S_BaseSet", "基本参数设置"}, {"S_State", "设置考勤状态"}, {"S_AutoDown", "定时下载记录"},
    {"S_OP", "设置管理密码"},      {"S_DB", "设置数据库连接"},  {"S_Exit", "退出系统"}};

} // namespace

Ribbon::Ribbon(QWidget* parent)
    : QWidget(parent), m_tabs(new QTabBar(this)), m_pages(new QStackedWidget(this)),
      m_applicationButton(new QToolButton(this)), m_applicationMenu(new QMenu(this)),
      m_quickAccess(new QuickAccessBar(this)) {
    setObjectName(QStringLiteral("dxRibbon1"));
    setAttribute(Qt::WA_StyledBackground);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* tabRow = new QHBoxLayout;
    tabRow->addWidget(m_applicationButton);
    // The tabs keep their full captions; a longer language widens them instead of scrolling.
    m_tabs->setUsesScrollButtons(false);
    m_tabs->setElideMode(Qt::ElideNone);
    m_tabs->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    tabRow->addWidget(m_tabs);
    tabRow->addStretch(1);
    tabRow->addWidget(m_quickAccess);
    layout->addLayout(tabRow);
    layout->addWidget(m_pages);
    // A narrow window cuts the groups off at the right rather than growing past the screen.
    m_pages->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    buildApplicationMenu();

    QWidget* terminals = addPage("dxRibbon1Tab1", "考勤机管理");
    addGroup(terminals, "dxBarManager1Bar1", "终端管理",
             {{"S_AddC", "增加终端"}, {"S_ModifyC", "修改终端"}, {"S_DelC", "删除终端"}});
    addGroup(terminals, "dxBarManager1Bar2", "考勤机管理",
             {{"S_SyncTime", "同步时间"},
              {"S_Init", "初始化设备"},
              {"S_Set", "考勤机参数"},
              {"S_SetRing", "打铃设置"},
              {"S_SetGroup", "时段/组 设置"},
              {"S_ReadNewRec", "读取  新记录"},
              {"S_ReadRec", "读取   全部记录"},
              {"S_DelRec", "清除记录"},
              {"S_Backup", "备份人员"},
              {"S_Restore", "恢复人员"}});
    QWidget* realTime = addPage("dxRibbon1Tab2", "实时监控");
    addGroup(realTime, "dxBarManager1Bar3", "实时管理",
             {{"S_Start", "启用实时"}, {"S_End", "禁用实时"}});
    addGroup(realTime, "dxBarManager1Bar4", "实时监控记录信息", {});
    QWidget* personnel = addPage("dxRibbon1Tab3", "人员管理");
    addGroup(personnel, "dxBarManager1Bar5", "数据库人员管理",
             {{"S_AddU", "增加人员"},
              {"S_ModifyU", "修改人员"},
              {"S_DelU", "删除人员"},
              {"S_Move", "调动部门"},
              {"S_SetPower", "设置权限"},
              {"S_Copypower", "复制权限"}});
    addGroup(
        personnel, "dxBarManager1Bar6", "人员通讯管理",
        {{"S_DownFP", "下载指纹"}, {"S_UpFP", "上传人员及指纹"}, {"S_DelU2", "从设备删除人员"}});
    addGroup(personnel, "dxBarManager1Bar7", "人员查询", {{"S_SearchU", "查询人员"}});
    addGroup(personnel, "PersonFilesGroup", "人员文件",
             {{"S_ImportU", "导入人员"}, {"S_ExportU", "导出人员"}});
    QWidget* records = addPage("dxRibbon1Tab4", "记录管理");
    addGroup(records, "dxBarManager1Bar8", "记录查询", {{"S_Search", "查询记录"}});
    addGroup(records, "dxBarManager1Bar9", "导出记录", {{"S_Export", "导出记录"}});
    QWidget* timecard = addPage("dxRibbon1Tab5", "报表");
    addGroup(timecard, "TimecardQueryGroup", "报表查询", {{"T_Report", "生成报表"}});
    addGroup(timecard, "TimecardExportGroup", "导出报表", {{"T_Export", "导出报表"}});
    addGroup(timecard, "TimecardChartGroup", "图表",
             {{"T_Arrivals", "到达分布"}, {"T_Presence", "出勤比例"}});
    addGroup(timecard, "TimecardShiftGroup", "班次", {{"T_Shifts", "班次与假日"}});

    connect(m_tabs, &QTabBar::currentChanged, this, [this](int tab) {
        m_pages->setCurrentIndex(tab);
        emit tabChanged(tab);
    });
}

QWidget* Ribbon::addPage(const char* tabName, const char* tabCaption) {
    auto* page = new QWidget(m_pages);
    page->setObjectName(QString::fromLatin1(tabName) + QStringLiteral("Page"));
    auto* layout = new QHBoxLayout(page);
    layout->setContentsMargins(4, 2, 4, 2);
    layout->addStretch(1);
    m_pages->addWidget(page);
    m_tabs->addTab(QString::fromUtf8(tabCaption));
    m_tabCaptions.append(qMakePair(tabName, tabCaption));
    return page;
}

QWidget* Ribbon::addGroup(QWidget* page, const char* name, const char* groupCaption,
                          const QList<QPair<const char*, const char*>>& commands) {
    auto* group = new QGroupBox(QString::fromUtf8(groupCaption), page);
    group->setObjectName(QString::fromLatin1(name));
    auto* row = new QHBoxLayout(group);
    row->setContentsMargins(2, 2, 2, 2);
    for (const auto& [commandName, commandCaption] : commands) {
        auto* button = new QToolButton(group);
        const QString objectName = QString::fromLatin1(commandName);
        button->setObjectName(objectName);
        button->setText(QString::fromUtf8(commandCaption));
        button->setIcon(CommandIcon(objectName));
        button->setIconSize(QSize(kIconSize, kIconSize));
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        button->setAutoRaise(true);
        button->setEnabled(false);
        // The caption itself is broken when the texts are applied: the built-in text that the
        // language lookup remembers stays as written.
        FitButton(button, FitCaption(button->text(), button->fontMetrics()));
        row->addWidget(button);
    }
    if (!commands.isEmpty())
        m_commandGroups.append(group);
    auto* pageLayout = static_cast<QHBoxLayout*>(page->layout());
    // Groups go before the stretch that keeps them at the left.
    pageLayout->insertWidget(pageLayout->count() - 1, group);
    return group;
}

void Ribbon::buildApplicationMenu() {
    m_applicationButton->setObjectName(QStringLiteral("dxRibbon1ApplicationButton"));
    m_applicationMenu->setObjectName(QStringLiteral("dxRibbon1ApplicationMenu"));
    m_applicationButton->setIcon(CommandIcon(m_applicationButton->objectName()));
    m_applicationButton->setToolButtonStyle(Qt::ToolButtonIconOnly);
    m_applicationButton->setPopupMode(QToolButton::InstantPopup);
    m_applicationButton->setMenu(m_applicationMenu);
    for (const NamedCaption& entry : kMenuEntries) {
        QAction* action = m_applicationMenu->addAction(CommandIcon(QString::fromLatin1(entry.name)),
                                                       QString::fromUtf8(entry.caption));
        action->setObjectName(QString::fromLatin1(entry.name));
        action->setEnabled(false);
    }
}

void Ribbon::applyTexts() {
    for (int tab = 0; tab < m_tabCaptions.size(); ++tab)
        m_tabs->setTabText(tab, MainCaption(QString::fromLatin1(m_tabCaptions[tab].first),
                                            m_tabCaptions[tab].second));
    for (const NamedCaption& entry : kMenuEntries)
        menuEntry(QString::fromLatin1(entry.name))
            ->setText(MainCaption(QString::fromLatin1(entry.name), entry.caption));
    // A large button's hint repeats its caption unless the language has one of its own.
    for (QToolButton* command : m_pages->findChildren<QToolButton*>()) {
        const QString caption = command->text();
        command->setText(FitCaption(caption, command->fontMetrics()));
        FitButton(command, command->text());
        if (!command->objectName().isEmpty())
            command->setToolTip(app::LangText(QStringLiteral("FrmMain"),
                                              command->objectName() + QStringLiteral(".Hint"),
                                              Unbroken(caption)));
    }
}

void Ribbon::setCommandsEnabled(bool enabled) {
    for (QGroupBox* group : std::as_const(m_commandGroups))
        group->setEnabled(enabled);
    m_tabs->setEnabled(enabled);
    m_applicationButton->setEnabled(enabled);
}

QToolButton* Ribbon::button(const QString& name) const {
    return findChild<QToolButton*>(name);
}

QAction* Ribbon::menuEntry(const QString& name) const {
    return m_applicationMenu->findChild<QAction*>(name);
}

QGroupBox* Ribbon::group(const QString& name) const {
    return findChild<QGroupBox*>(name);
}

QToolButton* Ribbon::wire(const QString& name) {
    QToolButton* found = button(name);
    if (found)
        found->setEnabled(true);
    return found;
}

} // namespace tavrel::ui

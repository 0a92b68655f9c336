/*
 * Builds the quick-access bar: an exclusive group of three scheme buttons whose group ids are the
 * RibbonStyle values, and a labelled language combo box. A user click on a button emits
 * styleChosen, and a non-empty text change in the combo box emits languageChosen. showStyle and
 * setLanguages change the widgets with signals blocked, so the window can show a state without
 * being told of it again; selectLanguage is how code picks a language.
 */
#include "QuickAccessBar.h"

#include "MainTexts.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QToolButton>

namespace tavrel::ui {
namespace {

constexpr int kSelectorWidth = 110;

struct StyleButton {
    app::RibbonStyle style;
    const char* name;
    const char* caption;
};
constexpr StyleButton kStyleButtons[] = {{app::RibbonStyle::Blue, "S_blue", "Blue"},
                                         {app::RibbonStyle::Black, "S_Black", "Black"},
                                         {app::RibbonStyle::Silver, "S_Silver", "Silver"}};

} // namespace

QuickAccessBar::QuickAccessBar(QWidget* parent)
    : QWidget(parent), m_styles(new QButtonGroup(this)), m_languageLabel(new QLabel(this)),
      m_language(new QComboBox(this)) {
    setObjectName(QStringLiteral("dxRibbon1QuickAccessToolbar"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 0, 4, 0);
    m_styles->setExclusive(true);
    for (const StyleButton& entry : kStyleButtons) {
        auto* button = new QToolButton(this);
        button->setObjectName(QString::fromLatin1(entry.name));
        button->setText(QString::fromLatin1(entry.caption));
        button->setCheckable(true);
        // The id is the style's value, so idClicked, button() and checkedId() convert back and
        // forth with a plain cast.
        m_styles->addButton(button, int(entry.style));
        layout->addWidget(button);
    }
    // Blue is pressed at start, so checkedId() has a scheme before any click; setChecked does not
    // emit idClicked.
    m_styles->button(int(app::RibbonStyle::Blue))->setChecked(true);
    connect(m_styles, &QButtonGroup::idClicked, this,
            [this](int id) { emit styleChosen(app::RibbonStyle(id)); });

    m_languageLabel->setObjectName(QStringLiteral("C_Language"));
    m_languageLabel->setText(QStringLiteral("语言"));
    m_languageLabel->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    // The selector itself has no caption of its own; its label carries "C_Language.Caption"
    // and the list "C_Language.Hint".
    m_language->setObjectName(QStringLiteral("C_LanguageList"));
    m_language->setMinimumWidth(kSelectorWidth);
    layout->addSpacing(8);
    layout->addWidget(m_languageLabel);
    layout->addWidget(m_language);
    connect(m_language, &QComboBox::currentTextChanged, this, [this](const QString& name) {
        // An empty text comes from clearing the list or selecting no entry, which is not a choice.
        if (!name.isEmpty())
            emit languageChosen(name);
    });
}

void QuickAccessBar::showStyle(app::RibbonStyle style) {
    const QSignalBlocker blocker(m_styles);
    m_styles->button(int(style))->setChecked(true);
}

app::RibbonStyle QuickAccessBar::style() const {
    return app::RibbonStyle(m_styles->checkedId());
}

QToolButton* QuickAccessBar::styleButton(app::RibbonStyle style) const {
    return static_cast<QToolButton*>(m_styles->button(int(style)));
}

void QuickAccessBar::setLanguages(const QStringList& names) {
    const QSignalBlocker blocker(m_language);
    m_language->clear();
    m_language->addItems(names);
    // Index -1 leaves nothing selected, so the next selectLanguage always changes the index and
    // emits.
    m_language->setCurrentIndex(-1);
}

bool QuickAccessBar::selectLanguage(const QString& name) {
    const int index = m_language->findText(name, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index < 0)
        return false;
    // Selecting the entry already current would emit nothing, so the signal is sent directly;
    // either way the caller gets languageChosen once.
    if (index == m_language->currentIndex())
        emit languageChosen(name);
    else
        m_language->setCurrentIndex(index);
    return true;
}

QString QuickAccessBar::language() const {
    return m_language->currentText();
}

} // namespace tavrel::ui

#pragma once

#include "app/SystemSettings.h"

#include <QWidget>

class QButtonGroup;
class QComboBox;
class QLabel;
class QToolButton;

namespace tavrel::ui {

// The quick-access toolbar: the three colour-scheme buttons `S_blue`, `S_Black`, `S_Silver`
// (one pressed at a time) and the language selector `C_Language`.
class QuickAccessBar : public QWidget {
    Q_OBJECT
public:
    explicit QuickAccessBar(QWidget* parent = nullptr);

    // Shows the scheme's button pressed, without emitting styleChosen.
    void showStyle(app::RibbonStyle style);
    app::RibbonStyle style() const;

    // Fills the selector; nothing is selected until selectLanguage.
    void setLanguages(const QStringList& names);
    // Selects the entry equal to `name` (case-sensitive), emitting languageChosen; false and
    // nothing selected when there is no such entry.
    bool selectLanguage(const QString& name);
    QString language() const;
    QComboBox* languageSelector() const { return m_language; }
    QToolButton* styleButton(app::RibbonStyle style) const;

signals:
    void styleChosen(app::RibbonStyle style);
    void languageChosen(const QString& name);

private:
    QButtonGroup* m_styles;
    QLabel* m_languageLabel;
    QComboBox* m_language;
};

} // namespace tavrel::ui

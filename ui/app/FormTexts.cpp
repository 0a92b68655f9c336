#include "app/FormTexts.h"

#include "app/ActiveLanguage.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QFont>
#include <QGroupBox>
#include <QLabel>
#include <QRegularExpression>
#include <QWidget>

namespace tavrel::ui {

namespace {

constexpr char kCaptionSuffix[] = ".Caption";
constexpr char kItemsSuffix[] = ".Items.Text";

constexpr char kBuiltInTextProperty[] = "tavrelBuiltInText";

QString CaptionKey(const QString& name) {
    return name + QLatin1String(kCaptionSuffix);
}

// The text a control was built with is the default of every later lookup, so that a language
// lacking a key shows the built-in text and not what the language before it showed.
QString BuiltInText(QObject* object, const QString& current) {
    const QVariant stored = object->property(kBuiltInTextProperty);
    if (stored.isValid())
        return stored.toString();
    object->setProperty(kBuiltInTextProperty, current);
    return current;
}

// A list keeps its selection by position: the items of every language are in the same order.
void ApplyItems(QComboBox* list, const QString& section) {
    QStringList current;
    for (int i = 0; i < list->count(); ++i)
        current << list->itemText(i);
    const QString text = app::LangText(section, list->objectName() + QLatin1String(kItemsSuffix),
                                       BuiltInText(list, current.join(QLatin1Char('\n'))));
    static const QRegularExpression lineBreak(QStringLiteral("\r?\n"));
    const QStringList items = text.split(lineBreak);
    if (items == current)
        return;
    const int selected = list->currentIndex();
    list->clear();
    list->addItems(items);
    list->setCurrentIndex(selected < list->count() ? selected : -1);
}

void ApplyWidgetText(QWidget* widget, const QString& section) {
    const QString name = widget->objectName();
    if (auto* label = qobject_cast<QLabel*>(widget))
        label->setText(app::LangText(section, CaptionKey(name), BuiltInText(label, label->text())));
    else if (auto* button = qobject_cast<QAbstractButton*>(widget))
        button->setText(
            app::LangText(section, CaptionKey(name), BuiltInText(button, button->text())));
    else if (auto* group = qobject_cast<QGroupBox*>(widget))
        group->setTitle(
            app::LangText(section, CaptionKey(name), BuiltInText(group, group->title())));
    else if (auto* list = qobject_cast<QComboBox*>(widget))
        ApplyItems(list, section);
}

} // namespace

void ApplyFormTexts(QWidget* form, const QString& section) {
    const app::LanguageFont& font = app::ActiveLanguage()->font();
    if (!font.name.isEmpty() && font.pointSize > 0)
        form->setFont(QFont(font.name, font.pointSize));
    form->setWindowTitle(
        app::LangText(section, CaptionKey(section), BuiltInText(form, form->windowTitle())));
    // Qt's own helper widgets (a combo box's view, a spin box's edit) carry names starting
    // with "qt_"; only the window's own named controls have language keys.
    for (QWidget* widget : form->findChildren<QWidget*>()) {
        const QString name = widget->objectName();
        if (name.isEmpty() || name.startsWith(QLatin1String("qt_")) ||
            widget->property(kNoLanguageTexts).toBool())
            continue;
        ApplyWidgetText(widget, section);
    }
}

} // namespace tavrel::ui

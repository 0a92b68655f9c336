#pragma once

// What a picture of a window is for: every caption it shows is there to be read whole, and
// nothing it shows is cut off by the window's edge. The screenshot helpers save the picture
// and then fail on what it shows wrong.
#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QDebug>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStringList>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTextDocument>
#include <QWidget>
#include <algorithm>
#include <optional>

namespace tavrel::test {

inline constexpr int kIconGap = 4; // between a button's icon and its caption

// The caption as drawn: without the mnemonic marks.
inline QString ShownCaption(QString text) {
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    text.remove(u'&');
    text.replace(u'\x01', u'&');
    return text;
}

// The width the widest line of a caption needs in this widget's font.
inline int CaptionWidth(const QWidget* widget, const QString& caption) {
    int widest = 0;
    for (const QString& line : ShownCaption(caption).split(u'\n'))
        widest = std::max(widest, widget->fontMetrics().horizontalAdvance(line));
    return widest;
}

// Where a button of the kinds that show their caption beside nothing else draws it.
inline std::optional<QStyle::SubElement> ButtonContents(const QWidget* widget) {
    if (qobject_cast<const QPushButton*>(widget))
        return QStyle::SE_PushButtonContents;
    if (qobject_cast<const QCheckBox*>(widget))
        return QStyle::SE_CheckBoxContents;
    if (qobject_cast<const QRadioButton*>(widget))
        return QStyle::SE_RadioButtonContents;
    return std::nullopt;
}

// Whether the widget lies in a list, table or scrolled page, which shows part of its content
// by design.
inline bool InScrolledContent(const QWidget* widget, const QWidget* window) {
    for (const QWidget* up = widget->parentWidget(); up && up != window; up = up->parentWidget())
        if (const auto* area = qobject_cast<const QAbstractScrollArea*>(up->parentWidget()))
            if (area->viewport() == up)
                return true;
    return false;
}

// Each caption cut short and each widget reaching past the window's edge, by object name
// (or class) and caption; empty when the picture shows everything whole.
inline QStringList PictureProblems(QWidget* window) {
    QStringList problems;
    const QRect frame = window->rect();
    const auto name = [](const QWidget* widget, const QString& caption) {
        return (widget->objectName().isEmpty()
                    ? QString::fromLatin1(widget->metaObject()->className())
                    : widget->objectName()) +
               QStringLiteral(" \"") + ShownCaption(caption) + u'"';
    };
    for (QWidget* widget : window->findChildren<QWidget*>()) {
        if (!widget->isVisibleTo(window) || widget->isWindow() || InScrolledContent(widget, window))
            continue;
        const QRect at(widget->mapTo(window, QPoint(0, 0)), widget->size());
        QString caption;
        int needed = 0;
        int room = 0;
        if (const auto* label = qobject_cast<const QLabel*>(widget)) {
            caption = label->text();
            const bool rich = label->textFormat() == Qt::RichText ||
                              (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(caption));
            if (!label->wordWrap() && !rich && label->pixmap().isNull()) {
                needed = CaptionWidth(label, caption);
                room = label->contentsRect().width() - 2 * std::max(label->margin(), 0);
            }
        } else if (const auto element = ButtonContents(widget)) {
            const auto* button = static_cast<const QAbstractButton*>(widget);
            caption = button->text();
            QStyleOptionButton option;
            option.initFrom(button);
            needed = CaptionWidth(button, caption) +
                     (button->icon().isNull() ? 0 : button->iconSize().width() + kIconGap);
            room = button->style()->subElementRect(*element, &option, button).width();
        } else if (const auto* group = qobject_cast<const QGroupBox*>(widget)) {
            caption = group->title();
            needed = CaptionWidth(group, caption);
            room = group->width();
        }
        if (!ShownCaption(caption).trimmed().isEmpty() && needed > room)
            problems << name(widget, caption) +
                            QStringLiteral(" cut: %1 of %2 pixels").arg(room).arg(needed);
        // What is there to be used must be reachable; a label may overhang where it is blank.
        const bool control =
            qobject_cast<const QAbstractButton*>(widget) ||
            qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QComboBox*>(widget) ||
            qobject_cast<const QAbstractSpinBox*>(widget) || qobject_cast<const QGroupBox*>(widget);
        if (control && at.width() > 0 && at.height() > 0 && !frame.contains(at))
            problems << name(widget, caption) + QStringLiteral(" past the window's edge");
    }
    return problems;
}

// Keeps a picture of the widget under the screenshot folder, then checks what it shows;
// false when it could not be saved or shows a problem (said in a warning).
inline bool SavePicture(QWidget* widget, const QString& name) {
    const QString folder = QStringLiteral(TAVREL_SCREENSHOT_DIR);
    if (!QDir().mkpath(folder) ||
        !widget->grab().save(QDir(folder).filePath(name + QStringLiteral(".png"))))
        return false;
    const QStringList problems = PictureProblems(widget);
    if (!problems.isEmpty())
        qWarning().noquote() << name << "shows:" << problems.join(QStringLiteral("; "));
    return problems.isEmpty();
}

} // namespace tavrel::test

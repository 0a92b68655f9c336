#pragma once

#include "app/ActiveLanguage.h"

namespace tavrel::ui {

// Texts of the main window's own elements that are no widgets (tabs, tree nodes, menu
// entries, list columns); widgets take theirs through ApplyFormTexts.
inline QString MainText(const QString& key, const char* defaultText) {
    return app::LangText(QStringLiteral("FrmMain"), key, QString::fromUtf8(defaultText));
}

inline QString MainCaption(const QString& name, const char* defaultText) {
    return MainText(name + QStringLiteral(".Caption"), defaultText);
}

} // namespace tavrel::ui

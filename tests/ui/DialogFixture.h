#pragma once

// Small helpers shared by the dialog tests: a registry in a temporary SQLite file, a notice
// recorder standing in for message boxes, and screenshots for a look at the rendering.
#include "PictureCheck.h"
#include "app/ActiveLanguage.h"
#include "app/DatabaseConnection.h"
#include "app/Notice.h"
#include "app/SchemaUpgrade.h"

#include <QAbstractButton>
#include <QDir>
#include <QLineEdit>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>
#include <memory>

namespace tavrel::test {

// A dialog's control by its name, its text set, a button clicked.
template <typename T>
T* Control(QWidget* dialog, const char* name) {
    return dialog->findChild<T*>(QString::fromLatin1(name));
}

inline void SetText(QWidget* dialog, const char* name, const QString& text) {
    auto* field = Control<QLineEdit>(dialog, name);
    QVERIFY(field);
    field->setText(text);
}

inline void Click(QWidget* dialog, const char* name) {
    auto* button = Control<QAbstractButton>(dialog, name);
    QVERIFY(button);
    QTest::mouseClick(button, Qt::LeftButton);
}

// An upgraded empty SQLite database in a folder of its own that also serves as the program
// folder (settings file, language files).
class TemporaryProgramFolder {
public:
    TemporaryProgramFolder() {
        if (!m_dir.isValid())
            return;
        auto opened = app::OpenDatabase(QStringLiteral("sqlite:Viz2003.db"), folder());
        if (!opened.ok()) {
            qWarning() << opened.error;
            return;
        }
        m_db = std::move(opened.connection);
        app::PrepareSchema(*m_db);
    }
    QString folder() const { return m_dir.path() + QLatin1Char('/'); }
    app::DatabaseConnection* db() const { return m_db.get(); }

private:
    QTemporaryDir m_dir;
    std::unique_ptr<app::DatabaseConnection> m_db;
};

class NoticeRecorder {
public:
    ui::NoticeFunction function() {
        return [this](QWidget*, const QString& text) { m_texts << text; };
    }
    QStringList texts() const { return m_texts; }
    void clear() { m_texts.clear(); }

private:
    QStringList m_texts;
};

// Lays the window out as it would show, keeps a picture of it and checks what it shows.
inline bool SaveScreenshot(QWidget* window, const QString& name) {
    window->show();
    if (!QTest::qWaitForWindowExposed(window))
        return false;
    return SavePicture(window, name);
}

// Puts the built-in texts back after a test that switched the language.
struct BuiltInLanguageGuard {
    ~BuiltInLanguageGuard() { app::SetActiveLanguage(std::make_shared<app::LanguageTexts>()); }
};

} // namespace tavrel::test

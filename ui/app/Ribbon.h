#pragma once

#include <QWidget>

class QGroupBox;
class QMenu;
class QStackedWidget;
class QTabBar;
class QToolButton;

namespace tavrel::ui {
class QuickAccessBar;
}

namespace tavrel::ui {

// The ribbon `dxRibbon1`: a tab bar over pages of tool groups, and the application menu.
// Every command is a button (or menu entry) named after its handler's control; a command
// that nothing is wired to stays disabled.
class Ribbon : public QWidget {
    Q_OBJECT
public:
    enum Tab { TerminalsTab, RealTimeTab, PersonnelTab, RecordsTab, TimecardTab };

    explicit Ribbon(QWidget* parent = nullptr);

    QToolButton* button(const QString& name) const;
    QAction* menuEntry(const QString& name) const;
    // A tool group by name, for the work areas that put their own fields in it.
    QGroupBox* group(const QString& name) const;
    // Enables the named command, which is disabled until something handles it.
    QToolButton* wire(const QString& name);
    QTabBar* tabs() const { return m_tabs; }
    QuickAccessBar& quickAccess() const { return *m_quickAccess; }
    // While a job runs nothing of the ribbon can start another: the groups that hold commands,
    // the tabs (leaving a tab ends its work) and the application menu are disabled. Groups
    // that only show fields and the quick-access bar (language and colours, which a job
    // follows) keep their look, so that a job repaints no more than it locks. A command that
    // its area enables meanwhile (a selection changed) stays disabled with its group until
    // the job has ended.
    void setCommandsEnabled(bool enabled);
    // Relabels the tabs, the application menu and the buttons' hints from the active language;
    // the buttons' and groups' captions go by name with the rest of the window.
    void applyTexts();

signals:
    void tabChanged(int tab);

private:
    QWidget* addPage(const char* tabName, const char* caption);
    QWidget* addGroup(QWidget* page, const char* name, const char* caption,
                      const QList<QPair<const char*, const char*>>& commands);
    void buildApplicationMenu();

    QTabBar* m_tabs;
    QStackedWidget* m_pages;
    QToolButton* m_applicationButton;
    QMenu* m_applicationMenu;
    QuickAccessBar* m_quickAccess;
    QList<QPair<const char*, const char*>> m_tabCaptions; // tab name, built-in caption
    QList<QGroupBox*> m_commandGroups;
};

} // namespace tavrel::ui

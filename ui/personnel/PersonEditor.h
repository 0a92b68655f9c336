#pragma once

#include "app/DatabaseConnection.h"
#include "app/SystemSettings.h"
#include "personnel/Person.h"

#include <QDialog>
#include <QImage>
#include <QStringList>
#include <optional>

class QPushButton;
class QTabWidget;

namespace tavrel::ui {

class EnrolmentPage;
class PersonFieldsPage;
class Prompter;

// What the editor works on besides the person.
struct PersonEditorSetup {
    QString programFolder;
    app::SystemSettings settings; // device type, duplicate check, scanner
    // The checked terminals of the main window: a new person is paired with them.
    QStringList terminals;
    // The department chosen in the main window's tree: a new person's first choice.
    std::optional<int> department;
};

// The person editor (form `FrmEditUser`): the page "基本资料" with every field of the
// person, the page "指纹登记" with fingerprint enrolment, and the buttons `S_OK` (save),
// `S_Exit` (leave) and the hidden `S_New` (the next new person). It adds persons in adding
// mode and changes the stored person in editing mode; adding turns into editing once the
// person is stored.
class TFrmEditUser : public QDialog {
    Q_OBJECT
public:
    enum EditMode { Adding = 0, Editing = 1 };

    TFrmEditUser(const app::DatabaseConnection& db, PersonEditorSetup setup, Prompter& prompter,
                 QWidget* parent = nullptr);
    ~TFrmEditUser() override;

    // Adding mode, for a new person in the setup's department.
    void startAdding();
    // Editing mode for the stored person with this number; false, reported, when there is
    // none to edit.
    bool startEditing(const QString& userid);

    EditMode editMode() const { return m_editMode; }
    PersonFieldsPage& fields() const { return *m_fields; }
    EnrolmentPage* enrolmentPage() const { return m_enrolment; } // none for device type 1
    QTabWidget* pages() const { return m_pages; }

public slots:
    void S_OKClick();
    void S_NewClick();
    void S_ExitClick();
    // What a photo dialog gives back: the new photo for `Img_P`, or nothing when the dialog
    // was left without one.
    void applyPhoto(const std::optional<QImage>& photo);

signals:
    // A person was stored (the grid lists them again).
    void saved(const QString& userid);
    // For the main window's status panel and progress bar (maximum 100).
    void statusText(const QString& text);
    void progress(int position);

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    void buildButtons();
    void applyTexts();
    void L_bhExit();
    void L_khExit();
    void enrolRequested(int slot);
    void captureRunning(bool running);
    void showFingerprints();
    void showFirstPage(QWidget* focus);

    const app::DatabaseConnection& m_db;
    PersonEditorSetup m_setup;
    Prompter& m_prompter;
    EditMode m_editMode = Adding;
    personnel::Person m_person; // as read for editing: what the page does not show
    QTabWidget* m_pages = nullptr;
    PersonFieldsPage* m_fields = nullptr;
    EnrolmentPage* m_enrolment = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_exit = nullptr;
    QPushButton* m_new = nullptr;
    bool m_shown = false;
};

} // namespace tavrel::ui

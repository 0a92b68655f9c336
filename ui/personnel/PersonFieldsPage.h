#pragma once

#include "personnel/DepartmentTree.h"
#include "personnel/Person.h"

#include <QImage>
#include <QWidget>
#include <optional>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLayout;
class QLineEdit;
class QToolButton;

namespace tavrel::ui {

// A date that may be left out: the check box says whether it is given.
class CheckedDateEdit : public QWidget {
    Q_OBJECT
public:
    explicit CheckedDateEdit(const QString& name, QWidget* parent = nullptr);
    // Null when not given.
    QDate date() const;
    // A null date leaves the date out and offers today.
    void setDate(const QDate& date);
    QCheckBox* check() const { return m_check; }
    QDateEdit* edit() const { return m_edit; }

private:
    QCheckBox* m_check;
    QDateEdit* m_edit;
};

// The page "基本资料" of the person editor: every `Userinfo` field the editor writes, the
// department list `U_Dept` and the photo box `Img_P` with its buttons.
class PersonFieldsPage : public QWidget {
    Q_OBJECT
public:
    // `programFolder` holds the picture shown for a person without a photo.
    explicit PersonFieldsPage(QString programFolder, QWidget* parent = nullptr);

    // The department list in tree order, each name indented by its depth.
    void setDepartments(const personnel::DepartmentTree& tree);
    // The first department with this id, else the first of the list.
    void chooseDepartment(std::optional<int> id);

    // The fields over `base`, which keeps what the editor does not show (the password).
    personnel::Person person(personnel::Person base) const;
    void showPerson(const personnel::Person& person);
    // `S_NewClick`'s share: everything empty or at its first choice; the department stays.
    void clear();

    // The texts of section "FrmEditUser" the form lookup does not cover: the sex and political
    // lists begin with an empty item whatever the language says.
    void applyTexts(const QString& section);
    // Turns a device profile into disabled fields: 1 leaves out the verify mode, 3 the group.
    void applyDeviceType(int deviceType);

    // The photo, or nothing.
    const QImage& photo() const { return m_photo; }
    void setPhoto(const QImage& photo);

    QLineEdit* number() const { return m_number; }
    QLineEdit* card() const { return m_card; }
    QLineEdit* name() const { return m_name; }
    QComboBox* departments() const { return m_departments; }
    // `SpeedButton1` (edit the photo or load one from a file) and `SpeedButton2` (take one
    // with a camera).
    QToolButton* editPhotoButton() const { return m_editPhoto; }
    QToolButton* takePhotoButton() const { return m_takePhoto; }

signals:
    // `SpeedButton3Click`.
    void photoCleared();

private:
    QLineEdit* addEdit(const char* name);
    QComboBox* addList(const char* name, const QStringList& items, bool editable);
    QLayout* buildPhoto();

    QLineEdit* m_number;
    QLineEdit* m_card;
    QLineEdit* m_name;
    QComboBox* m_sex;
    QComboBox* m_departments;
    QComboBox* m_group;
    QComboBox* m_userType;
    QComboBox* m_verifyMode;
    QLineEdit* m_idCard;
    CheckedDateEdit* m_birthday;
    QComboBox* m_nation;
    CheckedDateEdit* m_employDate;
    QComboBox* m_duty;
    QComboBox* m_polity;
    QComboBox* m_educated;
    QComboBox* m_specialty;
    QLineEdit* m_telephone;
    QLineEdit* m_mobile;
    QLineEdit* m_nativePlace;
    QLineEdit* m_address;
    QLabel* m_photoBox = nullptr;
    QToolButton* m_editPhoto = nullptr;
    QToolButton* m_takePhoto = nullptr;
    QString m_programFolder;
    QImage m_photo;
};

} // namespace tavrel::ui

// The person editor opened from the real main window's personnel tab over a real SQLite
// program folder: the checks on the number, adding with pairings to the checked terminals,
// editing, leaving, and fingerprint enrolment on the simulated scanner up to an upload to a
// simulated terminal over TCP.
#include "DialogFixture.h"
#include "LinkFixture.h"
#include "PersonnelRig.h"
#include "Simulator.h"
#include "WindowSession.h"
#include "app/IniFile.h"
#include "app/ProgramFolder.h"
#include "app/SchemaUpgrade.h"
#include "app/StatusArea.h"
#include "app/SystemSettings.h"
#include "app/TerminalRegistry.h"
#include "personnel/DepartmentTree.h"
#include "personnel/DepartmentTreeWidget.h"
#include "personnel/EnrolmentPage.h"
#include "personnel/PersonDeletion.h"
#include "personnel/PersonEditor.h"
#include "personnel/PersonFieldsPage.h"
#include "personnel/PersonGridModel.h"
#include "personnel/PersonSearch.h"
#include "personnel/PersonStore.h"
#include "personnel/PersonnelArea.h"
#include "personnel/TemplateFile.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QtTest>

using namespace tavrel;
using ui::TFrmEditUser;

namespace {

constexpr int kWaitMs = 20000;
constexpr int kSimSerial = test::PersonnelRig::kSimSerial;
const QColor kBlue(0, 0, 255);
const QColor kRed(255, 0, 0);
const QSize kNoPhotoSize(100, 120); // the photo box, filled by the no-photo picture

const QString kMsg83 = QStringLiteral("notice:人员编号不能为空，请输入！");
const QString kMsg84 = QStringLiteral("notice:输入的人员编号已经存在，请重新输入！");
const QString kMsg100 = QStringLiteral("confirm:ok:保存人员成功，是否继续添加人员！");
const QString kMsg160 = QStringLiteral("notice:输入的卡号已经存在，请重新输入！");
const QString kMsg159 = QStringLiteral("notice:人员编号首位不能是0，请重新输入！");

TFrmEditUser* WaitForEditor() {
    TFrmEditUser* editor = nullptr;
    const bool shown = QTest::qWaitFor(
        [&] {
            editor = qobject_cast<TFrmEditUser*>(QApplication::activeModalWidget());
            return editor && editor->isVisible();
        },
        kWaitMs);
    return shown ? editor : nullptr;
}

// Clicks a command that opens the editor and runs `body` on the editor while it is shown;
// an editor still open afterwards is closed, so that a failing check cannot leave the test
// waiting. True when the editor opened.
template <typename Body>
bool InEditor(QAbstractButton* command, Body body) {
    bool opened = false;
    QTimer::singleShot(0, [&] {
        TFrmEditUser* editor = WaitForEditor();
        if (!editor)
            return;
        opened = true;
        body(editor);
        if (editor->isVisible())
            editor->reject();
    });
    QTest::mouseClick(command, Qt::LeftButton);
    return opened;
}

// Clicks `button` in the editor and runs `body` on the modal dialog named `name` that it
// opens; a dialog still open afterwards is closed. True when the dialog opened.
template <typename Body>
bool InPhotoDialog(QAbstractButton* button, const char* name, Body body) {
    bool opened = false;
    QTimer::singleShot(0, [&] {
        QDialog* dialog = nullptr;
        const bool shown = QTest::qWaitFor(
            [&] {
                dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
                return dialog && dialog->isVisible() && !qobject_cast<TFrmEditUser*>(dialog);
            },
            kWaitMs);
        if (!shown)
            return;
        opened = dialog->objectName() == QLatin1String(name);
        if (opened)
            body(dialog);
        if (dialog->isVisible())
            dialog->reject();
    });
    QTest::mouseClick(button, Qt::LeftButton);
    return opened;
}

template <typename T>
T* Find(QWidget* editor, const char* name) {
    T* found = editor->findChild<T*>(QString::fromLatin1(name));
    if (!found)
        qWarning() << "no control" << name;
    return found;
}

void Type(QWidget* editor, const char* name, const QString& text) {
    auto* edit = Find<QLineEdit>(editor, name);
    QVERIFY(edit);
    edit->clear();
    QTest::keyClicks(edit, text);
}

// Leaves a field the way the administrator does, with the tab key.
void Leave(QWidget* editor, const char* name) {
    auto* field = Find<QLineEdit>(editor, name);
    QVERIFY(field);
    QApplication::setActiveWindow(editor);
    QVERIFY(QTest::qWaitForWindowActive(editor));
    field->setFocus();
    QTest::keyClick(field, Qt::Key_Tab);
}

void ClickIn(QWidget* editor, const char* name) {
    auto* button = Find<QAbstractButton>(editor, name);
    QVERIFY(button);
    QVERIFY2(button->isEnabled(), name);
    button->click();
}

} // namespace

class TestPersonEditor : public QObject {
    Q_OBJECT

    test::PersonnelRig m_rig;
    int m_sales = 0;

    static ui::PersonnelArea& area(const test::Session& session) { return test::AreaOf(session); }
    static void showTab(const test::Session& session) { QVERIFY(test::ShowPersonnelTab(session)); }
    static QStringList listed(const test::Session& session) { return test::ListedUserids(session); }
    static void selectPerson(const test::Session& session, const QString& userid) {
        const int row = int(listed(session).indexOf(userid));
        QVERIFY2(row >= 0, qPrintable(userid));
        QTableView* grid = area(session).grid();
        grid->clearSelection();
        grid->selectionModel()->select(grid->model()->index(row, 0),
                                       QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    std::optional<personnel::Person> stored(const QString& userid) const {
        return personnel::ReadPerson(*m_rig.db, userid).person;
    }
    QStringList pairedTerminals(const QString& userid) const {
        QSqlQuery query(m_rig.db->database());
        query.prepare(QStringLiteral("SELECT ClientNumber, PowerFlag FROM UserPower WHERE Userid = "
                                     "? ORDER BY ClientNumber"));
        query.addBindValue(userid);
        QStringList terminals;
        if (!query.exec())
            return {query.lastError().text()};
        while (query.next())
            terminals << query.value(0).toString() + u'/' + query.value(1).toString();
        return terminals;
    }
    QString templatePath(std::uint32_t number, int slot) const {
        return personnel::TemplateFilePath(m_rig.folder, number, slot);
    }
    void writeTemplate(std::uint32_t number, int slot) const {
        QVERIFY(personnel::WriteTemplateFile(templatePath(number, slot), QByteArray(169, 'a'),
                                             QByteArray(169, 'b')));
    }
    void setSetting(const char* key, const QString& value) const {
        app::IniFile settings(app::SettingsFilePath(m_rig.folder));
        QVERIFY(settings.writeString(QStringLiteral("System"), QString::fromLatin1(key), value));
    }
    void store(const char* userid, int deptid, const QString& card = {}) {
        personnel::Person person;
        person.userid = QString::fromLatin1(userid);
        person.cardnum = card;
        person.name = QStringLiteral("P") + person.userid;
        person.deptid = deptid;
        const auto saved = personnel::SavePerson(*m_rig.db, person, personnel::SaveMode::Add);
        QVERIFY2(saved.ok(), qPrintable(personnel::PersonSaveMessage(saved)));
    }

private slots:
    void initTestCase() {
        const QString problem = m_rig.start();
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        m_sales = personnel::AddDepartment(*m_rig.db, QStringLiteral("Sales"), m_rig.head).id;
        QVERIFY(m_sales > 0);
        store("7", m_rig.head);
        store("12", m_sales, QStringLiteral("555"));
        writeTemplate(7, 0);

        // As the demo does: the simulated scanner makes its finger images in a new folder.
        setSetting("ScannerLibrary", QStringLiteral("simulated:fingers"));
    }

    // What the number field takes and what saving it says: only digits are typed, a leading
    // zero and an empty number are refused, and nothing is stored for either.
    void numberChecks_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QStringList>("asked");
        QTest::newRow("leading zero") << "0123"
                                      << "0123" << QStringList{kMsg159, kMsg159};
        QTest::newRow("empty") << ""
                               << "" << QStringList{kMsg83};
        QTest::newRow("letters are not typed") << "4a5"
                                               << "45" << QStringList{kMsg100};
    }
    void numberChecks() {
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(QStringList, asked);
        test::Session session(m_rig.folder);
        showTab(session);
        session.prompter.answer = false; // No to "Msg100": the editor closes
        bool stillOpen = false;
        QVERIFY(InEditor(session.button("S_AddU"), [&](TFrmEditUser* editor) {
            QCOMPARE(editor->editMode(), TFrmEditUser::Adding);
            Type(editor, "L_bh", typed);
            QCOMPARE(Find<QLineEdit>(editor, "L_bh")->text(), shown);
            Leave(editor, "L_bh");
            ClickIn(editor, "S_OK");
            stillOpen = editor->isVisible();
        }));
        QCOMPARE(session.prompter.asked, asked);
        QCOMPARE(stillOpen, asked != QStringList{kMsg100});
        QCOMPARE(stored(shown).has_value(), asked == QStringList{kMsg100});
        QCOMPARE(stored(QStringLiteral("123")).has_value(), false);
        if (stored(shown))
            QVERIFY(personnel::DeletePersonData(*m_rig.db, m_rig.folder, shown).ok);
    }

    // The number of a stored person is refused on leaving the field and again on saving; the
    // editor stays in adding mode and the stored person is untouched. Another person's card is
    // refused on leaving its field.
    void takenNumberAndCard() {
        test::Session session(m_rig.folder);
        showTab(session);
        QVERIFY(InEditor(session.button("S_AddU"), [&](TFrmEditUser* editor) {
            Type(editor, "L_bh", QStringLiteral("7"));
            Type(editor, "L_xm", QStringLiteral("Intruder"));
            Leave(editor, "L_bh");
            QCOMPARE(session.prompter.asked, QStringList{kMsg84});
            ClickIn(editor, "S_OK");
            QCOMPARE(session.prompter.asked, (QStringList{kMsg84, kMsg84}));
            QVERIFY(editor->isVisible());
            QCOMPARE(editor->editMode(), TFrmEditUser::Adding);
            QVERIFY(Find<QLineEdit>(editor, "L_bh")->isEnabled());
            Type(editor, "L_bh", QStringLiteral("41"));
            Type(editor, "L_kh", QStringLiteral("555"));
            Leave(editor, "L_kh");
            QCOMPARE(session.prompter.asked, (QStringList{kMsg84, kMsg84, kMsg160}));
        }));
        QCOMPARE(stored(QStringLiteral("7"))->name, QStringLiteral("P7"));
        QVERIFY(!stored(QStringLiteral("41")));
    }

    // A new person is stored with the fields, in the department chosen in the tree, paired with
    // both checked terminals; Yes to "Msg100" empties the editor for the next person in the
    // same department, and the grid lists the new person at once.
    void addPersonsOneAfterAnother() {
        test::Session session(m_rig.folder);
        showTab(session);
        ui::DepartmentTreeWidget& tree = area(session).tree();
        tree.setCurrentItem(tree.itemOf(m_sales));
        area(session).cxTreeView1Click();
        QCOMPARE(listed(session), QStringList{"12"});
        session.prompter.answer = true;
        QVERIFY(InEditor(session.button("S_AddU"), [&](TFrmEditUser* editor) {
            auto* department = Find<QComboBox>(editor, "U_Dept");
            QCOMPARE(department->currentData().toInt(), m_sales);
            Type(editor, "L_bh", QStringLiteral("40"));
            Type(editor, "L_xm", QStringLiteral("O'Neil"));
            Type(editor, "L_kh", QStringLiteral("123456"));
            Find<QComboBox>(editor, "L_yhlx")->setCurrentIndex(1);
            Find<QComboBox>(editor, "L_bdfs")->setCurrentIndex(2);
            Find<QComboBox>(editor, "L_zh")->setCurrentIndex(5);
            Find<QComboBox>(editor, "L_xb")->setCurrentIndex(2);
            auto* birthday = editor->findChild<ui::CheckedDateEdit*>(QStringLiteral("L_csrq"));
            birthday->setDate(QDate(1990, 4, 1));
            ClickIn(editor, "S_OK");
            QCOMPARE(session.prompter.asked, QStringList{kMsg100});
            QVERIFY(editor->isVisible());
            QCOMPARE(editor->editMode(), TFrmEditUser::Adding);
            QCOMPARE(Find<QLineEdit>(editor, "L_bh")->text(), QString());
            QVERIFY(Find<QLineEdit>(editor, "L_bh")->isEnabled());
            QCOMPARE(Find<QLineEdit>(editor, "L_xm")->text(), QString());
            QCOMPARE(Find<QComboBox>(editor, "L_zh")->currentIndex(), 1);
            QCOMPARE(department->currentData().toInt(), m_sales);
            QCOMPARE(listed(session), (QStringList{"12", "40"}));
            ClickIn(editor, "S_Exit");
        }));
        const auto person = stored(QStringLiteral("40"));
        QVERIFY(person);
        QCOMPARE(person->name, QStringLiteral("O'Neil"));
        QCOMPARE(person->cardnum, QStringLiteral("123456"));
        QCOMPARE(person->deptid, m_sales);
        QCOMPARE(person->mgFlag, 3);
        QCOMPARE(person->userFlag, 2);
        QCOMPARE(person->groupid, 5);
        QCOMPARE(person->sex, QStringLiteral("女"));
        QCOMPARE(person->birthday, QDate(1990, 4, 1));
        QVERIFY(!person->employDate.isValid());
        QCOMPARE(pairedTerminals(QStringLiteral("40")), (QStringList{"1/0", "10/0"}));
        QVERIFY(personnel::DeletePersonData(*m_rig.db, m_rig.folder, QStringLiteral("40")).ok);
    }

    // Blanks are part of what is typed: a padded name and a phone of blanks are stored as
    // they stand, as `person add` and the import store them.
    void blanksKeptAsTyped() {
        test::Session session(m_rig.folder);
        showTab(session);
        session.prompter.answer = true;
        QVERIFY(InEditor(session.button("S_AddU"), [&](TFrmEditUser* editor) {
            Type(editor, "L_bh", QStringLiteral("41"));
            Type(editor, "L_xm", QStringLiteral(" padded "));
            Type(editor, "L_lxdh", QStringLiteral("   "));
            ClickIn(editor, "S_OK");
            QCOMPARE(session.prompter.asked, QStringList{kMsg100});
            ClickIn(editor, "S_Exit");
        }));
        const auto person = stored(QStringLiteral("41"));
        QVERIFY(person);
        QCOMPARE(person->name, QStringLiteral(" padded "));
        QCOMPARE(person->telephone, QStringLiteral("   "));
        QVERIFY(personnel::DeletePersonData(*m_rig.db, m_rig.folder, QStringLiteral("41")).ok);
    }

    // Editing shows the stored person with the number locked; a change is stored and the
    // editor closes. A database refusal is reported and leaves the editor as it was, ready to
    // try again.
    void editStoredPerson() {
        QSqlQuery trigger(m_rig.db->database());
        QVERIFY2(trigger.exec(QStringLiteral(
                     "CREATE TRIGGER RefuseName BEFORE UPDATE ON Userinfo WHEN NEW.Name = "
                     "'Refused' BEGIN SELECT RAISE(ABORT, 'name refused'); END")),
                 qPrintable(trigger.lastError().text()));
        test::Session session(m_rig.folder);
        showTab(session);
        selectPerson(session, QStringLiteral("12"));
        bool refusedStayed = false;
        QVERIFY(InEditor(session.button("S_ModifyU"), [&](TFrmEditUser* editor) {
            QCOMPARE(editor->editMode(), TFrmEditUser::Editing);
            QCOMPARE(Find<QLineEdit>(editor, "L_bh")->text(), QStringLiteral("12"));
            QVERIFY(!Find<QLineEdit>(editor, "L_bh")->isEnabled());
            QCOMPARE(Find<QLineEdit>(editor, "L_xm")->text(), QStringLiteral("P12"));
            QCOMPARE(Find<QComboBox>(editor, "U_Dept")->currentData().toInt(), m_sales);
            Type(editor, "L_xm", QStringLiteral("Refused"));
            ClickIn(editor, "S_OK");
            refusedStayed = editor->isVisible();
            QCOMPARE(session.prompter.asked.size(), 1);
            QVERIFY2(session.prompter.asked.front().contains(QStringLiteral("name refused")),
                     qPrintable(session.prompter.asked.front()));
            QCOMPARE(editor->editMode(), TFrmEditUser::Editing);
            QCOMPARE(Find<QLineEdit>(editor, "L_xm")->text(), QStringLiteral("Refused"));
            Type(editor, "L_xm", QStringLiteral("Renamed"));
            ClickIn(editor, "S_OK");
            QVERIFY(!editor->isVisible());
        }));
        QVERIFY(refusedStayed);
        QVERIFY(trigger.exec(QStringLiteral("DROP TRIGGER RefuseName")));
        QCOMPARE(stored(QStringLiteral("12"))->name, QStringLiteral("Renamed"));
        const auto nameListed = [&] {
            const int row = int(listed(session).indexOf(QStringLiteral("12")));
            const ui::PersonGridModel& model = area(session).model();
            // Read in full once its page comes.
            return row < 0 ? QString()
                           : model.index(row, ui::PersonGridModel::NameColumn).data().toString();
        };
        QTRY_COMPARE(nameListed(), QStringLiteral("Renamed"));
    }

    // The photo saved in the picture dialog is stored as a bitmap; a dialog left without saving
    // changes nothing; cleared, the person has no photo. Without a camera the camera dialog
    // opens with nothing to take.
    void photoStoredAsBitmap() {
        test::Session session(m_rig.folder);
        showTab(session);
        QImage photo(100, 120, QImage::Format_RGB32);
        photo.fill(Qt::darkCyan);
        selectPerson(session, QStringLiteral("7"));
        QVERIFY(InEditor(session.button("S_ModifyU"), [&](TFrmEditUser* editor) {
            // The check boxes tell which template files the person has.
            QVERIFY(Find<QCheckBox>(editor, "CB_Finger1")->isChecked());
            QVERIFY(!Find<QCheckBox>(editor, "CB_Finger2")->isChecked());
            QVERIFY(InPhotoDialog(
                Find<QAbstractButton>(editor, "SpeedButton2"), "FrmPhoto", [](QDialog* camera) {
                    QVERIFY(!Find<QAbstractButton>(camera, "S_Take")->isEnabled());
                }));
            QCOMPARE(Find<QLabel>(editor, "Img_P")->pixmap().toImage().size(), kNoPhotoSize);
            editor->applyPhoto(photo);
            // The picture dialog starts from the current photo, which is already 100 wide.
            QVERIFY(InPhotoDialog(Find<QAbstractButton>(editor, "SpeedButton1"), "FrmPicture",
                                  [](QDialog* picture) { ClickIn(picture, "S_Save"); }));
            QVERIFY(!Find<QLabel>(editor, "Img_P")->pixmap().isNull());
            ClickIn(editor, "S_OK");
        }));
        const QByteArray picture = stored(QStringLiteral("7"))->picture;
        QVERIFY(picture.startsWith("BM"));
        QCOMPARE(QImage::fromData(picture, "BMP").size(), photo.size());
        selectPerson(session, QStringLiteral("7"));
        QVERIFY(InEditor(session.button("S_ModifyU"), [&](TFrmEditUser* editor) {
            QCOMPARE(Find<QLabel>(editor, "Img_P")->pixmap().toImage().pixelColor(50, 60),
                     QColor(Qt::darkCyan));
            ClickIn(editor, "SpeedButton3");
            // Cleared: the box shows that there is no photo.
            QCOMPARE(Find<QLabel>(editor, "Img_P")->pixmap().toImage().size(), kNoPhotoSize);
            ClickIn(editor, "S_OK");
        }));
        QVERIFY(stored(QStringLiteral("7"))->picture.isEmpty());
    }

    // A person without a photo shows the program's no-photo picture in the photo box, in
    // either language, and is saved without one.
    void noPhotoPictureShown_data() {
        QTest::addColumn<QString>("language");
        QTest::newRow("Chinese") << "Chinese";
        QTest::newRow("English") << "English";
    }
    void noPhotoPictureShown() {
        QFETCH(QString, language);
        // The folder has no copy of its own: the picture comes with the program.
        QVERIFY(!QFileInfo::exists(QDir(m_rig.folder).filePath(QStringLiteral("NoPhoto.bmp"))));
        test::BuiltInLanguageGuard guard;
        const QString file = QDir(m_rig.folder).filePath(QStringLiteral("English.ini"));
        QVERIFY(QFile::exists(file) ||
                QFile::copy(QStringLiteral(TAVREL_LANG_DIR "/English.ini"), file));
        test::Session session(m_rig.folder);
        session.window->resize(1024, 768);
        if (language == QLatin1String("English"))
            session.window->changeLanguage(language);
        showTab(session);
        selectPerson(session, QStringLiteral("7"));
        const QImage shipped = QImage(QStringLiteral(TAVREL_NO_PHOTO))
                                   .scaled(kNoPhotoSize, Qt::KeepAspectRatio)
                                   .convertToFormat(QImage::Format_RGB32);
        QVERIFY(InEditor(session.button("S_ModifyU"), [&](TFrmEditUser* editor) {
            const auto* box = Find<QLabel>(editor, "Img_P");
            QVERIFY(box->isVisible());
            QCOMPARE(box->pixmap().toImage().convertToFormat(QImage::Format_RGB32), shipped);
            QVERIFY(test::SaveShot(editor, QStringLiteral("person-editor-no-photo-") + language));
            ClickIn(editor, "S_OK");
        }));
        QVERIFY(stored(QStringLiteral("7"))->picture.isEmpty());
        session.window->changeLanguage(QString());
    }

    // A terminal family without fingerprints has no enrolment page and no verify mode; one
    // without groups has no group.
    void deviceProfile_data() {
        QTest::addColumn<int>("deviceType");
        QTest::addColumn<int>("pages");
        QTest::addColumn<QString>("disabled");
        QTest::newRow("no fingerprints") << 1 << 1 << "L_bdfs";
        QTest::newRow("no groups") << 3 << 2 << "L_zh";
    }
    void deviceProfile() {
        QFETCH(int, deviceType);
        QFETCH(int, pages);
        QFETCH(QString, disabled);
        setSetting("DeviceType", QString::number(deviceType));
        test::Session session(m_rig.folder);
        showTab(session);
        QVERIFY(InEditor(session.button("S_AddU"), [&](TFrmEditUser* editor) {
            int shown = 0;
            for (int page = 0; page < editor->pages()->count(); ++page)
                shown += editor->pages()->isTabVisible(page) ? 1 : 0;
            QCOMPARE(shown, pages);
            QCOMPARE(editor->findChild<ui::EnrolmentPage*>() != nullptr, pages == 2);
            for (const QString& name : {disabled, QStringLiteral("Lbl_") + disabled}) {
                auto* control = editor->findChild<QWidget*>(name);
                QVERIFY2(control && !control->isEnabled(), qPrintable(name));
            }
        }));
        setSetting("DeviceType", QStringLiteral("0"));
    }

    // Leaving a new person unsaved takes the templates enrolled for the typed number, but never
    // those of a stored person whose number was typed.
    void exitDiscardsUnsavedTemplates_data() {
        QTest::addColumn<QString>("number");
        QTest::addColumn<bool>("kept");
        QTest::newRow("never stored") << "88" << false;
        QTest::newRow("a stored person's") << "7" << true;
    }
    void exitDiscardsUnsavedTemplates() {
        QFETCH(QString, number);
        QFETCH(bool, kept);
        writeTemplate(number.toUInt(), 0);
        writeTemplate(number.toUInt(), 1);
        test::Session session(m_rig.folder);
        showTab(session);
        QVERIFY(InEditor(session.button("S_AddU"), [&](TFrmEditUser* editor) {
            Type(editor, "L_bh", number);
            ClickIn(editor, "S_Exit");
            QVERIFY(!editor->isVisible());
        }));
        QCOMPARE(QFile::exists(templatePath(number.toUInt(), 0)), kept);
        QCOMPARE(QFile::exists(templatePath(number.toUInt(), 1)), kept);
        if (number == QLatin1String("7"))
            QVERIFY(QFile::remove(templatePath(7, 1)));
    }

    // Two presses of one finger on the simulated scanner enrol fingerprint 1 of a new person:
    // the pictures come from memory, the template file is written at once, and once the person
    // is saved the upload takes it to the terminal.
    void enrolAndUpload() {
        test::Session session(m_rig.folder);
        showTab(session);
        session.prompter.answer = false; // No to "Msg100"
        QVERIFY(InEditor(session.button("S_AddU"), [&](TFrmEditUser* editor) {
            auto* page = editor->findChild<ui::EnrolmentPage*>();
            QVERIFY(page);
            QLabel* info = page->info();
            QTRY_COMPARE_WITH_TIMEOUT(info->text(), QStringLiteral("指纹仪连接正常"), kWaitMs);
            QCOMPARE(info->palette().color(QPalette::WindowText), kBlue);
            // Without a number there are no files to enrol into: the buttons wait for one.
            for (const char* enrol : {"S_Enroll1", "S_Enroll2"})
                QVERIFY2(!Find<QPushButton>(editor, enrol)->isEnabled(), enrol);
            editor->pages()->setCurrentWidget(page);
            QVERIFY(test::SaveScreenshot(editor, QStringLiteral("person-editor-no-number-zh")));
            editor->pages()->setCurrentIndex(0);
            Type(editor, "L_bh", QStringLiteral("60"));
            for (const char* enrol : {"S_Enroll1", "S_Enroll2"})
                QVERIFY2(Find<QPushButton>(editor, enrol)->isEnabled(), enrol);
            Type(editor, "L_xm", QStringLiteral("Finger"));
            QVERIFY(test::SaveScreenshot(editor, QStringLiteral("person-editor-basic-zh")));
            editor->pages()->setCurrentWidget(page);
            ClickIn(editor, "S_SimSame");
            ClickIn(editor, "S_Enroll1");
            // Neither saved nor left for the other page while the finger is awaited.
            QVERIFY(!Find<QPushButton>(editor, "S_OK")->isEnabled());
            QVERIFY(!editor->pages()->tabBar()->isEnabled());
            QTRY_COMPARE_WITH_TIMEOUT(info->text(), QStringLiteral("登记成功！"), kWaitMs);
            QCOMPARE(info->palette().color(QPalette::WindowText), kBlue);
            QVERIFY(Find<QCheckBox>(editor, "CB_Finger1")->isChecked());
            QVERIFY(!Find<QCheckBox>(editor, "CB_Finger2")->isChecked());
            for (const char* image : {"Image2", "Image3"})
                QVERIFY2(!Find<QLabel>(editor, image)->pixmap().isNull(), image);
            QVERIFY(Find<QPushButton>(editor, "S_OK")->isEnabled());
            QVERIFY(editor->pages()->tabBar()->isEnabled());
            QVERIFY(QFile::exists(templatePath(60, 0)));
            QVERIFY(test::SaveScreenshot(editor, QStringLiteral("person-editor-enrolment-zh")));
            ClickIn(editor, "S_OK");
        }));
        for (const QString& folder : {QDir::currentPath(), m_rig.folder})
            QVERIFY2(!QFile::exists(QDir(folder).filePath(QStringLiteral("Finger.bmp"))),
                     qPrintable(folder));
        const auto file = personnel::ReadTemplateFile(templatePath(60, 0));
        QVERIFY(file);

        m_rig.sim->updateState(kSimSerial, [](sim::SimTerminalState& state) {
            state.userList.users.clear();
            state.userList.kept = true;
        });
        auto& terminals = session.window->terminalArea().model();
        QVERIFY(terminals.setData(terminals.index(1, 0), Qt::Unchecked, Qt::CheckStateRole));
        selectPerson(session, QStringLiteral("60"));
        session.prompter.answer = true;
        QTest::mouseClick(session.button("S_UpFP"), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!session.window->operationBusy(), kWaitMs);
        const auto state = m_rig.sim->state(kSimSerial);
        QVERIFY(state);
        QCOMPARE(state->userList.users.size(), 1);
        QCOMPARE(state->userList.users.front().number(), 60u);
        QCOMPARE(state->userList.users.front().templates[0], *file);
        QVERIFY(personnel::DeletePersonData(*m_rig.db, m_rig.folder, QStringLiteral("60")).ok);
    }

    // Attempts that end without a file: two different fingers, and no finger within the press
    // time-out (shortened here); the editor can be saved again once a capture has ended.
    void enrolmentWithoutFile_data() {
        QTest::addColumn<QString>("presentation");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QColor>("colour");
        QTest::addColumn<bool>("ended");
        QTest::newRow("two fingers") << "S_SimOther"
                                     << "两次手指比对失败，需要重新登记！" << kRed << false;
        QTest::newRow("no finger") << "S_SimNone"
                                   << "登记超时！" << kBlue << true;
    }
    void enrolmentWithoutFile() {
        QFETCH(QString, presentation);
        QFETCH(QString, text);
        QFETCH(QColor, colour);
        QFETCH(bool, ended);
        test::Session session(m_rig.folder);
        showTab(session);
        QVERIFY(InEditor(session.button("S_AddU"), [&](TFrmEditUser* editor) {
            auto* page = editor->findChild<ui::EnrolmentPage*>();
            QLabel* info = page->info();
            QTRY_COMPARE_WITH_TIMEOUT(info->text(), QStringLiteral("指纹仪连接正常"), kWaitMs);
            page->enrolment().setPressTimeout(std::chrono::milliseconds(300));
            Type(editor, "L_bh", QStringLiteral("61"));
            editor->pages()->setCurrentWidget(page);
            ClickIn(editor, qPrintable(presentation));
            ClickIn(editor, "S_Enroll2");
            QTRY_COMPARE_WITH_TIMEOUT(info->text(), text, kWaitMs);
            QCOMPARE(info->palette().color(QPalette::WindowText), colour);
            QCOMPARE(Find<QPushButton>(editor, "S_OK")->isEnabled(), ended);
            QVERIFY(!Find<QCheckBox>(editor, "CB_Finger2")->isChecked());
            ClickIn(editor, "S_Exit");
            QVERIFY(!editor->isVisible());
        }));
        QVERIFY(!QFile::exists(templatePath(61, 1)));
    }

    // With the duplicate check on, the template cache loads when the editor opens (reported in
    // the status bar), and a finger enrolled for one number is refused for another.
    void duplicateFingerRefused() {
        setSetting("Enable1N", QStringLiteral("1"));
        test::Session session(m_rig.folder);
        showTab(session);
        QVERIFY(InEditor(session.button("S_AddU"), [&](TFrmEditUser* editor) {
            QTRY_COMPARE_WITH_TIMEOUT(session.window->statusArea().text(),
                                      QStringLiteral("加载指纹模板完成"), kWaitMs);
            QCOMPARE(session.window->statusArea().progressBar()->value(), 100);
            auto* page = editor->findChild<ui::EnrolmentPage*>();
            QLabel* info = page->info();
            editor->pages()->setCurrentWidget(page);
            Type(editor, "L_bh", QStringLiteral("70"));
            // The cache lives as long as the program and knows the fingers other tests
            // enrolled: past the first two fingers the scanner offers comes one nobody has.
            ClickIn(editor, "S_SimOther");
            ClickIn(editor, "S_SimSame");
            ClickIn(editor, "S_Enroll1");
            QTRY_COMPARE_WITH_TIMEOUT(info->text(), QStringLiteral("登记成功！"), kWaitMs);
            Type(editor, "L_bh", QStringLiteral("71"));
            ClickIn(editor, "S_SimEnrolled");
            ClickIn(editor, "S_Enroll1");
            QTRY_COMPARE_WITH_TIMEOUT(info->text(), QStringLiteral("指纹重复，需要重新登记！"),
                                      kWaitMs);
            QCOMPARE(info->palette().color(QPalette::WindowText), kRed);
            ClickIn(editor, "S_Exit");
        }));
        setSetting("Enable1N", QStringLiteral("0"));
        QVERIFY(!QFile::exists(templatePath(71, 0)));
    }

    // A scanner that cannot be used says so in red on the page; the enrol buttons stay off and
    // the rest of the editor works.
    void scannerMissing_data() {
        QTest::addColumn<QString>("library");
        QTest::newRow("no library") << "missing-scanner.so";
        QTest::newRow("a function missing") << FAKE_SCANNER_WITHOUT_MATCHN;
    }
    void scannerMissing() {
        QFETCH(QString, library);
        setSetting("ScannerLibrary", library);
        test::Session session(m_rig.folder);
        showTab(session);
        session.prompter.answer = false;
        QVERIFY(InEditor(session.button("S_AddU"), [&](TFrmEditUser* editor) {
            auto* page = editor->findChild<ui::EnrolmentPage*>();
            QLabel* info = page->info();
            QTRY_COMPARE_WITH_TIMEOUT(info->text(), QStringLiteral("指纹仪未连接！"), kWaitMs);
            QCOMPARE(info->palette().color(QPalette::WindowText), kRed);
            QVERIFY(!Find<QGroupBox>(editor, "GroupBox1")->isEnabled());
            QVERIFY(!editor->findChild<QWidget*>(QStringLiteral("GB_SimScanner")));
            Type(editor, "L_bh", QStringLiteral("62"));
            ClickIn(editor, "S_OK");
            QVERIFY(!editor->isVisible());
        }));
        setSetting("ScannerLibrary", QStringLiteral("simulated:fingers"));
        QVERIFY(stored(QStringLiteral("62")));
        QVERIFY(personnel::DeletePersonData(*m_rig.db, m_rig.folder, QStringLiteral("62")).ok);
    }

    // The texts of section "FrmEditUser" in English, the sex list still beginning empty.
    void englishTexts() {
        test::BuiltInLanguageGuard guard;
        const QString file = QDir(m_rig.folder).filePath(QStringLiteral("English.ini"));
        QVERIFY(QFile::exists(file) ||
                QFile::copy(QStringLiteral(TAVREL_LANG_DIR "/English.ini"), file));
        test::Session session(m_rig.folder);
        session.window->changeLanguage(QStringLiteral("English"));
        showTab(session);
        QVERIFY(InEditor(session.button("S_AddU"), [&](TFrmEditUser* editor) {
            QCOMPARE(editor->windowTitle(), QStringLiteral("Add/Edit Person"));
            QCOMPARE(editor->pages()->tabText(0), QStringLiteral("Basic Information"));
            QCOMPARE(editor->pages()->tabText(1), QStringLiteral("Fingerprint Enrollment"));
            QCOMPARE(Find<QLabel>(editor, "Lbl_L_bh")->text(), QStringLiteral("No.:"));
            QCOMPARE(Find<QPushButton>(editor, "S_OK")->text(), QStringLiteral("&Save"));
            auto* sex = Find<QComboBox>(editor, "L_xb");
            QCOMPARE(sex->count(), 3);
            QCOMPARE(sex->itemText(0), QString());
            QCOMPARE(sex->itemText(2), QStringLiteral("Female"));
            QCOMPARE(Find<QComboBox>(editor, "L_yhlx")->itemText(1),
                     QStringLiteral("Administrator"));
            QVERIFY(test::SaveScreenshot(editor, QStringLiteral("person-editor-basic-en")));
            editor->pages()->setCurrentIndex(1);
            QTRY_COMPARE_WITH_TIMEOUT(editor->findChild<ui::EnrolmentPage*>()->info()->text(),
                                      QStringLiteral("Fingerprint scanner connected"), kWaitMs);
            // Pictured without a number: the enrol buttons are disabled.
            QVERIFY(!Find<QPushButton>(editor, "S_Enroll1")->isEnabled());
            QVERIFY(test::SaveScreenshot(editor, QStringLiteral("person-editor-enrolment-en")));
        }));
        session.window->changeLanguage(QString());
    }
};

QTEST_MAIN(TestPersonEditor)
#include "test_person_editor.moc"

/*
 * Runs the person editor dialog: a fields page, an enrolment page for every device type but 1, and
 * a hidden third page, with captions taken from the language file. Adding and editing share one
 * save path through `SavePerson`; a refusal keeps what was typed and focuses the faulty field, a
 * success emits `saved` and either closes or, after adding, offers the next new person. The
 * scanner is opened on the first show and closed in `done`, and while a capture runs the tabs and
 * the save button are locked.
 */
#include "personnel/PersonEditor.h"

#include "app/ActiveLanguage.h"
#include "app/FormTexts.h"
#include "app/Notice.h"
#include "app/Prompter.h"
#include "personnel/DepartmentTree.h"
#include "personnel/EnrolmentPage.h"
#include "personnel/PersonDeletion.h"
#include "personnel/PersonFieldsPage.h"
#include "personnel/PersonSearch.h"
#include "personnel/PersonStore.h"
#include "personnel/PersonTemplates.h"

#include <QDialogButtonBox>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

namespace tavrel::ui {
namespace {

// Category for the editor's warnings, such as an unreadable department list.
Q_LOGGING_CATEGORY(lcEditor, "tavrel.ui.personnel.editor")

const QString kSection = QStringLiteral("FrmEditUser");

// Pairs a page's object name with the caption used when the language file has none.
struct Page {
    const char* name;
    const char* caption;
};
// Matched to the tabs by object name, not by position.
const Page kPages[] = {
    {"TabSheet1", "基本资料"}, {"TabSheet2", "指纹登记"}, {"TabSheet3", "其它资料"}};

// The problems that belong to the number field, so that a failed save puts the cursor back in it.
bool IsNumberProblem(personnel::PersonProblem problem) {
    using personnel::PersonProblem;
    switch (problem) {
    case PersonProblem::NumberEmpty:
    case PersonProblem::NumberLeadingZero:
    case PersonProblem::NumberNotDigits:
    case PersonProblem::NumberTooLong:
    case PersonProblem::NumberExists:
        return true;
    default:
        return false;
    }
}

// The text of a bare problem, with no further detail.
QString ProblemText(personnel::PersonProblem problem) {
    return personnel::PersonProblemText({problem, {}});
}

} // namespace

TFrmEditUser::TFrmEditUser(const app::DatabaseConnection& db, PersonEditorSetup setup,
                           Prompter& prompter, QWidget* parent)
    : QDialog(parent), m_db(db), m_setup(std::move(setup)), m_prompter(prompter) {
    setObjectName(kSection);
    setWindowTitle(QStringLiteral("增加/修改人员信息"));

    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("PageControl1"));
    m_fields = new PersonFieldsPage(m_setup.programFolder, m_pages);
    m_pages->addTab(m_fields, QString());
    // Device type 1 gets no enrolment page: `m_enrolment` stays null and every later use checks
    // for that.
    if (m_setup.settings.DeviceType != 1) {
        m_enrolment = new EnrolmentPage(m_setup.programFolder, m_setup.settings, m_pages);
        m_pages->addTab(m_enrolment, QString());
        connect(m_enrolment, &EnrolmentPage::enrolRequested, this, &TFrmEditUser::enrolRequested);
        connect(m_enrolment, &EnrolmentPage::capturing, this, &TFrmEditUser::captureRunning);
        connect(m_enrolment, &EnrolmentPage::statusText, this, &TFrmEditUser::statusText);
        connect(m_enrolment, &EnrolmentPage::progress, this, &TFrmEditUser::progress);
        // The templates are filed under the personnel number: none, nothing to enrol.
        connect(
            m_fields->number(), &QLineEdit::textChanged, m_enrolment,
            [this](const QString& text) { m_enrolment->setPersonnelNumberGiven(!text.isEmpty()); });
    }
    auto* other = new QWidget(m_pages);
    other->setObjectName(QString::fromLatin1(kPages[2].name));
    // The third page exists only to be hidden; its caption is still looked up in `applyTexts`.
    m_pages->setTabVisible(m_pages->addTab(other, QString()), false);

    // Without departments the list stays empty and the editor still opens; the person then carries
    // no department.
    if (const auto tree = personnel::LoadDepartmentTree(m_db))
        m_fields->setDepartments(*tree);
    else
        qCWarning(lcEditor) << "the departments cannot be read";
    // Disables the verify mode for device type 1 and the group for device type 3.
    m_fields->applyDeviceType(m_setup.settings.DeviceType);
    // Number and card are checked as soon as the user leaves the field, before any save.
    connect(m_fields->number(), &QLineEdit::editingFinished, this, &TFrmEditUser::L_bhExit);
    connect(m_fields->card(), &QLineEdit::editingFinished, this, &TFrmEditUser::L_khExit);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pages, 1);
    buildButtons();
    applyTexts();
}

TFrmEditUser::~TFrmEditUser() = default;

void TFrmEditUser::buildButtons() {
    auto* box = new QDialogButtonBox(this);
    const auto add = [&](const char* name, const char* text, QDialogButtonBox::ButtonRole role) {
        QPushButton* button = box->addButton(QString::fromUtf8(text), role);
        button->setObjectName(QString::fromLatin1(name));
        // Without this, Enter in a line edit would click a default button and save or close the
        // dialog.
        button->setAutoDefault(false);
        return button;
    };
    m_new = add("S_New", "新增人员(&A)", QDialogButtonBox::ActionRole);
    m_ok = add("S_OK", "保存(&S)", QDialogButtonBox::AcceptRole);
    m_exit = add("S_Exit", "退出(&C)", QDialogButtonBox::RejectRole);
    // Clicked by the program only, after "Msg100".
    m_new->setVisible(false);
    // The box's own accept and reject are not wired: each button runs its handler.
    connect(m_new, &QPushButton::clicked, this, &TFrmEditUser::S_NewClick);
    connect(m_ok, &QPushButton::clicked, this, &TFrmEditUser::S_OKClick);
    connect(m_exit, &QPushButton::clicked, this, &TFrmEditUser::S_ExitClick);
    // `layout()` is the vertical layout made in the constructor, so the box lands under the pages;
    // this must run after that layout exists.
    layout()->addWidget(box);
}

void TFrmEditUser::applyTexts() {
    ApplyFormTexts(this, kSection);
    for (int index = 0; index < m_pages->count(); ++index) {
        const QString name = m_pages->widget(index)->objectName();
        // A page is found by its object name, so a tab whose name is not listed keeps the empty
        // text it was added with.
        const auto page = std::find_if(std::begin(kPages), std::end(kPages), [&](const Page& p) {
            return name == QLatin1String(p.name);
        });
        if (page != std::end(kPages))
            m_pages->setTabText(index, app::LangText(kSection, name + QStringLiteral(".Caption"),
                                                     QString::fromUtf8(page->caption)));
    }
    m_fields->applyTexts(kSection);
}

void TFrmEditUser::startAdding() {
    m_editMode = Adding;
    // Cleared so that the save starts from an empty person and carries nothing over from an
    // earlier one.
    m_person = {};
    m_fields->clear();
    m_fields->number()->setEnabled(true);
    m_fields->chooseDepartment(m_setup.department);
    showFingerprints();
    showFirstPage(m_fields->number());
}

bool TFrmEditUser::startEditing(const QString& userid) {
    const personnel::PersonRead read = personnel::ReadPerson(m_db, userid);
    // A failed read and a missing person give different notices: the database message when `ok` is
    // false, the not-found text when no person came back.
    if (!read.ok || !read.person) {
        m_prompter.notice(read.ok ? ProblemText(personnel::PersonProblem::NotFound)
                                  : app::LangText(QStringLiteral("Message"),
                                                  QStringLiteral("PersonNotRead"),
                                                  QStringLiteral("读取人员信息失败！")));
        return false;
    }
    m_editMode = Editing;
    // Kept so that the fields the page does not show survive the save, since `person(m_person)`
    // starts from this copy.
    m_person = *read.person;
    m_fields->showPerson(m_person);
    // The stored number cannot be changed while editing, because it names the person's record and
    // template files.
    m_fields->number()->setEnabled(false);
    // Must follow `showPerson`, since the template files are looked up by the number now in the
    // edit.
    showFingerprints();
    showFirstPage(m_fields->name());
    return true;
}

void TFrmEditUser::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Qt calls this on every show; the scanner is opened only on the first one.
    if (m_shown)
        return;
    m_shown = true;
    if (m_enrolment)
        m_enrolment->openScanner();
}

void TFrmEditUser::done(int result) {
    // `FormClose`: the scanner is let go however the editor closes.
    if (m_enrolment)
        m_enrolment->closeScanner();
    QDialog::done(result);
}

void TFrmEditUser::showFirstPage(QWidget* focus) {
    m_pages->setCurrentIndex(0);
    focus->setFocus();
}

void TFrmEditUser::showFingerprints() {
    if (!m_enrolment)
        return;
    const QString number = m_fields->number()->text();
    // The template files are numbered 1 and 2, while the page's enrol slots are 0 and 1.
    m_enrolment->showFingerprints(personnel::HasFingerprint(m_setup.programFolder, number, 1),
                                  personnel::HasFingerprint(m_setup.programFolder, number, 2));
}

void TFrmEditUser::L_bhExit() {
    QLineEdit* number = m_fields->number();
    // Only a new person's number is checked here; in editing mode the number is locked, and an
    // empty one is left to the save's own check.
    if (m_editMode != Adding || number->text().isEmpty())
        return;
    personnel::Person typed;
    typed.userid = number->text();
    QString problem;
    // A leading zero is refused without a database query, for example "0123".
    if (typed.userid.startsWith(u'0')) {
        problem = ProblemText(personnel::PersonProblem::NumberLeadingZero);
    } else if (const auto facts = personnel::ReadPersonFacts(m_db, typed);
               facts && facts->numberStored) {
        problem = ProblemText(personnel::PersonProblem::NumberExists);
    }
    if (problem.isEmpty())
        return;
    m_prompter.notice(problem);
    number->setFocus();
}

void TFrmEditUser::L_khExit() {
    if (m_fields->card()->text().isEmpty())
        return;
    // The whole typed person, built on the stored one, is passed so that the card check also sees
    // the person's number.
    const personnel::Person typed = m_fields->person(m_person);
    if (const auto facts = personnel::ReadPersonFacts(m_db, typed); facts && facts->cardTaken) {
        m_prompter.notice(ProblemText(personnel::PersonProblem::CardExists));
        m_fields->card()->setFocus();
    }
}

void TFrmEditUser::S_OKClick() {
    const bool adding = m_editMode == Adding;
    const personnel::Person person = m_fields->person(m_person);
    // Only an added person is paired with the checked terminals; a change passes no terminal list.
    const personnel::PersonSaveResult result = personnel::SavePerson(
        m_db, person, adding ? personnel::SaveMode::Add : personnel::SaveMode::Change,
        adding ? std::optional<QStringList>(m_setup.terminals) : std::nullopt);
    // A refusal in either mode is reported and leaves everything typed as it is, to be
    // corrected and saved again.
    if (!result.ok()) {
        m_prompter.notice(personnel::PersonSaveMessage(result));
        if (IsNumberProblem(result.check.problem))
            m_fields->number()->setFocus();
        else if (result.check.problem == personnel::PersonProblem::CardExists)
            m_fields->card()->setFocus();
        return;
    }
    // A later save in the same dialog then starts from what was just stored.
    m_person = person;
    emit saved(person.userid);
    // After the first store the same person must be changed, not added a second time, so the mode
    // and the locked number switch to editing.
    if (adding) {
        m_editMode = Editing;
        m_fields->number()->setEnabled(false);
    }
    showFirstPage(m_fields->name());
    if (!adding) {
        accept();
        return;
    }
    // Yes clears the page for the next new person in the same dialog; no closes the editor.
    if (m_prompter.askYesNo(
            MessageText("Msg100", QStringLiteral("保存人员成功，是否继续添加人员！"))))
        S_NewClick();
    else
        accept();
}

void TFrmEditUser::S_NewClick() {
    m_editMode = Adding;
    m_person = {};
    m_fields->clear(); // the department stays: the next person is often a colleague
    m_fields->number()->setEnabled(true);
    showFingerprints();
    m_new->setEnabled(false);
    showFirstPage(m_fields->number());
}

void TFrmEditUser::S_ExitClick() {
    // Cancelled first so that no capture writes a template after the unsaved ones are discarded.
    if (m_enrolment)
        m_enrolment->cancelCapture();
    // Templates enrolled for a person never saved go; a stored person's number typed by
    // mistake keeps that person's templates.
    const QString number = m_fields->number()->text();
    if (m_editMode == Adding && !number.isEmpty())
        personnel::DiscardUnsavedTemplates(m_db, m_setup.programFolder, number);
    reject();
}

void TFrmEditUser::applyPhoto(const std::optional<QImage>& photo) {
    // No photo from the dialog leaves the current one in place.
    if (photo)
        m_fields->setPhoto(*photo);
}

void TFrmEditUser::enrolRequested(int slot) {
    const QString number = m_fields->number()->text();
    // Without a number there is nothing to name the template files by, so no capture starts.
    if (number.isEmpty() || !m_enrolment)
        return;
    m_enrolment->enrol(number, slot);
}

void TFrmEditUser::captureRunning(bool running) {
    // Neither saved nor left for the other page while a finger is awaited.
    m_pages->tabBar()->setEnabled(!running);
    m_ok->setEnabled(!running);
}

} // namespace tavrel::ui

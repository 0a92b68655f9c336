/*
 * Builds the editor page that holds every field of a person and the photo, and converts between
 * its widgets and `personnel::Person` in both directions. Fields are created by object name and
 * laid out from `kLabels` in two label-and-field columns, each label found again by the name
 * "Lbl_" plus its field's name. The chosen photo is kept in `m_photo` apart from what the box
 * displays, so the no-photo picture is never stored. `CheckedDateEdit` pairs a check box with a
 * date so that a date can be left out, and the sex and polity lists are re-translated while their
 * choice is kept.
 */
#include "personnel/PersonFieldsPage.h"

#include "app/ActiveLanguage.h"
#include "app/FormTexts.h"
#include "notice/NoPhoto.h"
#include "personnel/UserRecord.h"
#include "photos/Photos.h"
#include "photos/PictureBlob.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QToolButton>
#include <QVBoxLayout>

namespace tavrel::ui {
namespace {

// The photo box is fixed at 100 by 120 pixels; pictures are scaled into it.
constexpr int kPhotoWidth = 100;
constexpr int kPhotoHeight = 120;
constexpr int kFieldWidth = 150;
// The group list's items are 0 to `kMaxGroup`, so index 1 is group 1.
constexpr int kFirstGroup = 1; // the group a new person starts in
// The position of "管理员" in `kUserTypeItems`.
constexpr int kAdministratorItem = 1;
constexpr char kDateFormat[] = "yyyy-MM-dd";

struct Label {
    const char* name;
    const char* text;
};
// The label texts by control, in the order the fields are laid out.
const Label kLabels[] = {
    {"L_bh", "编号:"},       {"L_kh", "卡号:"},       {"L_xm", "姓名:"},
    {"L_xb", "性别:"},       {"U_Dept", "部门:"},     {"L_zh", "组号:"},
    {"L_yhlx", "用户类型:"}, {"L_bdfs", "比对方式:"}, {"L_sfzh", "身份证号:"},
    {"L_csrq", "出生日期:"}, {"L_mz", "民族:"},       {"L_pyrq", "聘用日期:"},
    {"L_gzzw", "工作职务:"}, {"L_zzmm", "政治面貌:"}, {"L_xl", "学历:"},
    {"L_zy", "专业:"},       {"L_lxdh", "联系电话:"}, {"L_sj", "手机:"},
    {"L_jg", "籍贯:"},       {"L_lxdz", "联系地址:"},
};

// A leading empty item stands for "not given"; `applyTexts` puts it back after translating.
const QStringList kSexItems{QString(), QStringLiteral("男"), QStringLiteral("女")};
const QStringList kPolityItems{QString(), QStringLiteral("团员"), QStringLiteral("党员")};
const QStringList kUserTypeItems{QStringLiteral("普通用户"), QStringLiteral("管理员")};
const QStringList kVerifyModeItems{QStringLiteral("独立"), QStringLiteral("卡+指纹"),
                                   QStringLiteral("密码+指纹"), QStringLiteral("卡+密码")};

// Item index and group number agree: item 0 is "0", item 1 is "1", up to `kMaxGroup`.
QStringList GroupItems() {
    QStringList items;
    for (int group = 0; group <= personnel::kMaxGroup; ++group)
        items << QString::number(group);
    return items;
}

// Lists whose items are data or typed by the administrator: the form lookup leaves them.
void KeepItems(QComboBox* list) {
    // The form text lookup skips widgets carrying this property.
    list->setProperty(kNoLanguageTexts, true);
}

// A matching item is selected first; `setCurrentText` then lets an editable list show a value that
// is not among its items, such as a nation typed earlier.
void SetEditText(QComboBox* list, const QString& text) {
    const int index = list->findText(text);
    if (index >= 0)
        list->setCurrentIndex(index);
    list->setCurrentText(text);
}

// A value outside 0 to `last`, such as -1, shows item 0 rather than leaving the list without a
// choice.
int ItemIndex(int value, int last) {
    return value >= 0 && value <= last ? value : 0;
}

} // namespace

CheckedDateEdit::CheckedDateEdit(const QString& name, QWidget* parent)
    : QWidget(parent), m_check(new QCheckBox(this)), m_edit(new QDateEdit(this)) {
    setObjectName(name);
    m_check->setObjectName(name + QStringLiteral("Given"));
    m_check->setProperty(kNoLanguageTexts, true);
    m_edit->setDisplayFormat(QString::fromLatin1(kDateFormat));
    m_edit->setCalendarPopup(true);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_check);
    layout->addWidget(m_edit, 1);
    // An unchecked box greys the date out, and `date()` then returns no date.
    connect(m_check, &QCheckBox::toggled, m_edit, &QWidget::setEnabled);
    // A new field starts unchecked, with no date given.
    setDate({});
}

QDate CheckedDateEdit::date() const {
    // Unchecked gives a null date whatever the edit shows, which is how a missing birthday or
    // employ date is stored.
    return m_check->isChecked() ? m_edit->date() : QDate();
}

void CheckedDateEdit::setDate(const QDate& date) {
    // With no date the edit shows today, so ticking the box starts from a sensible day.
    m_edit->setDate(date.isValid() ? date : QDate::currentDate());
    m_check->setChecked(date.isValid());
    m_edit->setEnabled(date.isValid());
}

PersonFieldsPage::PersonFieldsPage(QString programFolder, QWidget* parent)
    : QWidget(parent), m_programFolder(std::move(programFolder)) {
    setObjectName(QStringLiteral("TabSheet1"));
    m_number = addEdit("L_bh");
    // The number's length is capped at `kMaxUseridLength` characters.
    m_number->setMaxLength(int(personnel::kMaxUseridLength));
    // Terminals take the number as a decimal number: nothing else can be typed.
    m_number->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), m_number));
    m_card = addEdit("L_kh");
    m_name = addEdit("L_xm");
    m_sex = addList("L_xb", kSexItems, true);
    // Filled later by `setDepartments`, once the department tree has been read.
    m_departments = addList("U_Dept", {}, false);
    m_group = addList("L_zh", GroupItems(), false);
    m_userType = addList("L_yhlx", kUserTypeItems, false);
    m_verifyMode = addList("L_bdfs", kVerifyModeItems, false);
    m_idCard = addEdit("L_sfzh");
    m_birthday = new CheckedDateEdit(QStringLiteral("L_csrq"), this);
    m_nation = addList("L_mz", {}, true);
    m_employDate = new CheckedDateEdit(QStringLiteral("L_pyrq"), this);
    m_duty = addList("L_gzzw", {}, true);
    m_polity = addList("L_zzmm", kPolityItems, true);
    m_educated = addList("L_xl", {}, true);
    m_specialty = addList("L_zy", {}, true);
    m_telephone = addEdit("L_lxdh");
    m_mobile = addEdit("L_sj");
    m_nativePlace = addEdit("L_jg");
    m_address = addEdit("L_lxdz");
    for (QComboBox* list :
         {m_sex, m_departments, m_nation, m_duty, m_polity, m_educated, m_specialty})
        KeepItems(list);

    auto* grid = new QGridLayout;
    int at = 0;
    for (const Label& entry : kLabels) {
        // Each label's field is found by the entry's name; the two date fields set theirs in
        // `CheckedDateEdit`.
        QWidget* field = findChild<QWidget*>(QString::fromLatin1(entry.name));
        auto* label = new QLabel(QString::fromUtf8(entry.text), this);
        // `applyDeviceType` finds a field's label by this name to grey it out with its field.
        label->setObjectName(QStringLiteral("Lbl_") + field->objectName());
        label->setBuddy(field);
        const bool wide = field == m_address;
        // The address is the 20th entry: after 19 fields `at` is 19, odd, so it moves to 20, row
        // 10, column 0, spanning columns 1 to 3.
        if (wide && at % 2 != 0) // a row of its own
            ++at;
        const int row = at / 2;
        // Other fields alternate: even `at` goes to columns 0 and 1, odd to 2 and 3; "姓名" at `at`
        // 2 lands in row 1, column 0.
        const int column = wide ? 0 : (at % 2) * 2;
        grid->addWidget(label, row, column);
        grid->addWidget(field, row, column + 1, 1, wide ? 3 : 1);
        at += wide ? 2 : 1;
    }
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(grid, 1);
    layout->addLayout(buildPhoto());
    // Sets the starting state, including group 1 and the no-photo picture.
    clear();
}

QLineEdit* PersonFieldsPage::addEdit(const char* name) {
    auto* edit = new QLineEdit(this);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setMinimumWidth(kFieldWidth);
    return edit;
}

QComboBox* PersonFieldsPage::addList(const char* name, const QStringList& items, bool editable) {
    auto* list = new QComboBox(this);
    list->setObjectName(QString::fromLatin1(name));
    list->setEditable(editable);
    list->addItems(items);
    list->setMinimumWidth(kFieldWidth);
    return list;
}

QLayout* PersonFieldsPage::buildPhoto() {
    m_photoBox = new QLabel(this);
    m_photoBox->setObjectName(QStringLiteral("Img_P"));
    m_photoBox->setProperty(kNoLanguageTexts, true);
    m_photoBox->setFixedSize(kPhotoWidth, kPhotoHeight);
    m_photoBox->setFrameShape(QFrame::Box);
    m_photoBox->setAlignment(Qt::AlignCenter);
    const auto button = [this](const char* name, const char* text) {
        auto* made = new QToolButton(this);
        made->setObjectName(QString::fromLatin1(name));
        made->setText(QString::fromUtf8(text));
        return made;
    };
    m_editPhoto = button("SpeedButton1", "照片处理");
    m_takePhoto = button("SpeedButton2", "照片拍摄");
    QToolButton* clearPhoto = button("SpeedButton3", "清除照片");
    connect(m_editPhoto, &QToolButton::clicked, this, [this] {
        // The current photo is handed to the picker; leaving it without a result keeps the photo.
        if (const std::optional<QImage> photo = PickPicture(this, m_photo)) {
            setPhoto(*photo);
        }
    });
    connect(m_takePhoto, &QToolButton::clicked, this, [this] {
        if (const std::optional<QImage> photo = TakePhoto(this)) {
            setPhoto(*photo);
        }
    });
    connect(clearPhoto, &QToolButton::clicked, this, [this] {
        setPhoto({});
        // Only this button announces a cleared photo; `setPhoto` with no image from elsewhere does
        // not.
        emit photoCleared();
    });
    auto* column = new QVBoxLayout;
    column->addWidget(m_photoBox);
    auto* buttons = new QHBoxLayout;
    for (QToolButton* photoButton : {m_editPhoto, m_takePhoto, clearPhoto})
        buttons->addWidget(photoButton);
    column->addLayout(buttons);
    column->addStretch(1);
    return column;
}

void PersonFieldsPage::setDepartments(const personnel::DepartmentTree& tree) {
    m_departments->clear();
    for (const personnel::DepartmentNode& node : tree.nodes())
        m_departments->addItem(QString(node.depth * 2, u' ') + node.name, node.id);
}

void PersonFieldsPage::chooseDepartment(std::optional<int> id) {
    // A missing or unknown id falls back to the first department, or to no choice when the list is
    // empty.
    const int found = id ? m_departments->findData(*id) : -1;
    m_departments->setCurrentIndex(found >= 0 ? found : (m_departments->count() > 0 ? 0 : -1));
}

// `base` carries what the page does not show; every field shown here overwrites it.
personnel::Person PersonFieldsPage::person(personnel::Person base) const {
    base.userid = m_number->text();
    base.cardnum = m_card->text();
    base.name = m_name->text();
    base.sex = m_sex->currentText();
    const QVariant department = m_departments->currentData();
    // No department chosen gives none rather than id 0.
    base.deptid = department.isValid() ? std::optional<int>(department.toInt()) : std::nullopt;
    // `currentIndex` is -1 when nothing is chosen; `max` turns that into group 0, and likewise for
    // the verify mode below.
    base.groupid = std::max(m_group->currentIndex(), 0);
    // Only the "管理员" item gives the administrator flag; any other choice stores a normal user.
    base.mgFlag = m_userType->currentIndex() == kAdministratorItem ? personnel::kAdministratorFlag
                                                                   : personnel::kNormalUserFlag;
    base.userFlag = std::max(m_verifyMode->currentIndex(), 0);
    base.idCard = m_idCard->text();
    base.birthday = m_birthday->date();
    base.nation = m_nation->currentText();
    base.employDate = m_employDate->date();
    base.duty = m_duty->currentText();
    base.polity = m_polity->currentText();
    base.educated = m_educated->currentText();
    base.specialty = m_specialty->currentText();
    base.telephone = m_telephone->text();
    base.mobile = m_mobile->text();
    base.nativePlace = m_nativePlace->text();
    base.address = m_address->text();
    // Encoded from `m_photo`, so a person without a photo stores no picture rather than the
    // no-photo image.
    base.picture = photos::EncodePicture(m_photo);
    return base;
}

void PersonFieldsPage::showPerson(const personnel::Person& person) {
    m_number->setText(person.userid);
    m_card->setText(person.cardnum);
    m_name->setText(person.name);
    SetEditText(m_sex, person.sex);
    chooseDepartment(person.deptid);
    // Out-of-range stored values show the first item; see `ItemIndex`.
    m_group->setCurrentIndex(ItemIndex(person.groupid, personnel::kMaxGroup));
    // Any flag other than the administrator one shows as a normal user.
    m_userType->setCurrentIndex(person.mgFlag == personnel::kAdministratorFlag ? kAdministratorItem
                                                                               : 0);
    m_verifyMode->setCurrentIndex(ItemIndex(person.userFlag, personnel::kMaxVerifyMode));
    m_idCard->setText(person.idCard);
    m_birthday->setDate(person.birthday);
    SetEditText(m_nation, person.nation);
    m_employDate->setDate(person.employDate);
    SetEditText(m_duty, person.duty);
    SetEditText(m_polity, person.polity);
    SetEditText(m_educated, person.educated);
    SetEditText(m_specialty, person.specialty);
    m_telephone->setText(person.telephone);
    m_mobile->setText(person.mobile);
    m_nativePlace->setText(person.nativePlace);
    m_address->setText(person.address);
    // A damaged or foreign picture shows as none rather than as garbage.
    setPhoto(photos::DecodePicture(person.picture).value_or(QImage()));
}

void PersonFieldsPage::clear() {
    for (QLineEdit* edit :
         {m_number, m_card, m_name, m_idCard, m_telephone, m_mobile, m_nativePlace, m_address})
        edit->clear();
    // These lists are editable, so their typed text is emptied; polity then selects its empty
    // first item.
    for (QComboBox* list : {m_nation, m_duty, m_educated, m_specialty, m_polity})
        list->setCurrentText(QString());
    m_polity->setCurrentIndex(0);
    m_sex->setCurrentIndex(0);
    // A new person starts in group 1, not 0.
    m_group->setCurrentIndex(kFirstGroup);
    m_userType->setCurrentIndex(0);
    m_verifyMode->setCurrentIndex(0);
    m_birthday->setDate({});
    m_employDate->setDate({});
    setPhoto({});
}

void PersonFieldsPage::applyTexts(const QString& section) {
    // Language texts may hold Windows or Unix line ends.
    static const QRegularExpression lineBreak(QStringLiteral("\r?\n"));
    for (const auto& [list, items] :
         {std::pair{m_sex, kSexItems}, std::pair{m_polity, kPolityItems}}) {
        // The key is, for example, "L_xb.Items.Text"; the fallback is the built-in items without
        // the empty first one, one per line.
        const QString text = app::LangText(
            section, list->objectName() + QStringLiteral(".Items.Text"), items.mid(1).join(u'\n'));
        // Kept so that translating does not lose the shown choice; a value missing from the new
        // items stays as typed text.
        const QString typed = list->currentText();
        list->clear();
        // The empty "not given" item goes back in front of the translated ones.
        list->addItems(QStringList{QString()} + text.split(lineBreak));
        SetEditText(list, typed);
    }
}

void PersonFieldsPage::applyDeviceType(int deviceType) {
    const auto disable = [this](QWidget* field) {
        field->setEnabled(false);
        if (auto* label = findChild<QLabel*>(QStringLiteral("Lbl_") + field->objectName()))
            label->setEnabled(false);
    };
    // Device type 1 greys out the verify mode, type 3 the group; other types leave both enabled,
    // each with its label.
    if (deviceType == 1)
        disable(m_verifyMode);
    if (deviceType == 3)
        disable(m_group);
}

void PersonFieldsPage::setPhoto(const QImage& photo) {
    // `m_photo` holds the real photo; a null image means the person has none.
    m_photo = photo;
    // Without a photo the box says so with the no-photo picture; the person keeps none.
    const QImage shown = photo.isNull() ? NoPhotoPicture(m_programFolder) : photo;
    // Scaled into the box keeping its aspect ratio, so a 200 by 200 picture shows at 100 by 100; a
    // null picture clears the box.
    m_photoBox->setPixmap(
        shown.isNull() ? QPixmap()
                       : QPixmap::fromImage(shown.scaled(m_photoBox->size(), Qt::KeepAspectRatio,
                                                         Qt::SmoothTransformation)));
}

} // namespace tavrel::ui

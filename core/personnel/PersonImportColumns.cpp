#include "PersonImportColumns.h"

#include "PersonColumnCaptions.h"

#include <QRegularExpression>
#include <QTime>
#include <algorithm>
#include <cmath>

namespace tavrel::personnel {
namespace {

struct ColumnName {
    PersonColumn column;
    const char* heading;
    std::initializer_list<const char*> others; // already folded
};

const ColumnName kColumns[] = {
    {PersonColumn::Number,
     "number",
     {"userid", "personnelnumber", "personnelno", "employeenumber", "employeeid", "id", "no"}},
    {PersonColumn::Name, "name", {"fullname", "employeename"}},
    {PersonColumn::Card, "card", {"cardnum", "cardnumber", "cardno"}},
    {PersonColumn::Password, "password", {"pwd", "pin"}},
    {PersonColumn::Department, "department path", {"department", "dept", "deptpath"}},
    {PersonColumn::Group, "group", {"groupid"}},
    {PersonColumn::VerifyMode, "verify mode", {"mode", "userflag", "verification"}},
    {PersonColumn::Authority, "authority", {"mgflag", "privilege", "role"}},
    {PersonColumn::Sex, "sex", {"gender"}},
    {PersonColumn::Phone, "phone", {"telephone", "tel"}},
    {PersonColumn::Mobile, "mobile", {"mobilephone", "cellphone"}},
    {PersonColumn::IdCard, "id card", {"idcardnumber", "identitycard", "nationalid"}},
    {PersonColumn::Nation, "nation", {"nationality", "ethnicity"}},
    {PersonColumn::Polity, "polity", {"political"}},
    {PersonColumn::Duty, "duty", {"position", "title", "jobtitle"}},
    {PersonColumn::Education, "education", {"educated"}},
    {PersonColumn::Specialty, "specialty", {"speciality", "major"}},
    {PersonColumn::NativePlace, "native place", {"nativeplace", "birthplace", "hometown"}},
    {PersonColumn::Address, "address", {}},
    {PersonColumn::Birthday, "birthday", {"birthdate", "dateofbirth"}},
    {PersonColumn::EmployDate, "employ date", {"employed", "hiredate", "startdate"}},
    {PersonColumn::Terminals, "terminals", {"terminal"}},
};

// A label's colon, ASCII or full-width, is no part of the name either.
QString fold(QString heading) {
    QString folded;
    for (const QChar c : heading.trimmed().toCaseFolded()) {
        if (!c.isSpace() && c != u'_' && c != u'-' && c != u'.' && c != u':' && c != QChar(0xFF1A))
            folded += c;
    }
    return folded;
}

QString Person::*textField(PersonColumn column) {
    switch (column) {
    case PersonColumn::Name:
        return &Person::name;
    case PersonColumn::Card:
        return &Person::cardnum;
    case PersonColumn::Password:
        return &Person::pwd;
    case PersonColumn::Sex:
        return &Person::sex;
    case PersonColumn::Phone:
        return &Person::telephone;
    case PersonColumn::Mobile:
        return &Person::mobile;
    case PersonColumn::IdCard:
        return &Person::idCard;
    case PersonColumn::Nation:
        return &Person::nation;
    case PersonColumn::Polity:
        return &Person::polity;
    case PersonColumn::Duty:
        return &Person::duty;
    case PersonColumn::Education:
        return &Person::educated;
    case PersonColumn::Specialty:
        return &Person::specialty;
    case PersonColumn::NativePlace:
        return &Person::nativePlace;
    case PersonColumn::Address:
        return &Person::address;
    default:
        return nullptr;
    }
}

int* wholeField(Person& person, PersonColumn column) {
    switch (column) {
    case PersonColumn::Group:
        return &person.groupid;
    case PersonColumn::VerifyMode:
        return &person.userFlag;
    case PersonColumn::Authority:
        return &person.mgFlag;
    default:
        return nullptr;
    }
}

QDate Person::*dateField(PersonColumn column) {
    if (column == PersonColumn::Birthday)
        return &Person::birthday;
    return column == PersonColumn::EmployDate ? &Person::employDate : nullptr;
}

// A spreadsheet's day number counts from 30 December 1899; its last day is 31 December 9999.
constexpr qint64 kLastSpreadsheetDay = 2958465;

// A time of day after a date: "08:30", "8:30:15", "08:30:15.250".
bool isTimeOfDay(const QString& text) {
    for (const char* format : {"H:mm", "H:mm:ss", "H:mm:ss.zzz"}) {
        if (QTime::fromString(text, QString::fromLatin1(format)).isValid())
            return true;
    }
    return false;
}

// A date as a spreadsheet or a person writes it. A date-time (a spreadsheet's day number with
// a fraction, or a date followed by a time of day) gives its date: the columns hold days.
std::optional<QDate> dateOf(const QString& cell) {
    bool number = false;
    const double day = cell.toDouble(&number);
    if (number && std::isfinite(day) && day >= 1 && day < double(kLastSpreadsheetDay + 1))
        return QDate(1899, 12, 30).addDays(qint64(std::floor(day)));
    static const QRegularExpression dateAndTime(QStringLiteral("^([^T ]+)(?:[T ]+(.+))?$"));
    const QRegularExpressionMatch parts = dateAndTime.match(cell);
    if (!parts.hasMatch() || (parts.hasCaptured(2) && !isTimeOfDay(parts.captured(2))))
        return std::nullopt;
    for (const char* format : {"yyyy-MM-dd", "yyyy/M/d", "yyyy-M-d", "yyyy.M.d", "yyyyMMdd"}) {
        const QDate date = QDate::fromString(parts.captured(1), QString::fromLatin1(format));
        if (date.isValid())
            return date;
    }
    return std::nullopt;
}

// "/" separates the names of a path; a name's own "/" and "\" are written "\/" and "\\", so
// that a department named "A/B" keeps its place in the tree.
QString escapedName(const QString& name) {
    QString escaped = name;
    escaped.replace(u'\\', QStringLiteral("\\\\"));
    escaped.replace(u'/', QStringLiteral("\\/"));
    return escaped;
}

// The names of a path. A backslash before anything but "/" or "\" is a name's own, as in a
// path written before names were escaped.
QStringList pathNames(const QString& path) {
    QStringList names{QString()};
    for (qsizetype i = 0; i < path.size(); ++i) {
        const QChar c = path[i];
        if (c == u'\\' && i + 1 < path.size() && (path[i + 1] == u'/' || path[i + 1] == u'\\')) {
            names.back() += path[++i];
        } else if (c == u'/') {
            names << QString();
        } else {
            names.back() += c;
        }
    }
    return names;
}

const DepartmentNode* departmentNamed(const DepartmentTree& tree, const QString& name,
                                      std::optional<int> parent = std::nullopt,
                                      std::optional<int> depth = std::nullopt) {
    const auto found =
        std::find_if(tree.nodes().begin(), tree.nodes().end(), [&](const DepartmentNode& node) {
            return (!parent || node.parentId == *parent) && (!depth || node.depth == *depth) &&
                   node.name.trimmed() == name.trimmed();
        });
    return found == tree.nodes().end() ? nullptr : &*found;
}

} // namespace

QString PersonColumnHeading(PersonColumn column) {
    return PersonColumnCaption(column);
}

std::optional<PersonColumn> PersonColumnOfHeading(const QString& heading) {
    const QString folded = fold(heading);
    for (const ColumnName& name : kColumns) {
        if (folded == fold(QString::fromLatin1(name.heading)))
            return name.column;
        for (const char* other : name.others) {
            if (folded == QLatin1String(other))
                return name.column;
        }
    }
    return PersonColumnOfCaption(folded, &fold);
}

const std::vector<PersonColumn>& ExportedPersonColumns() {
    static const std::vector<PersonColumn> columns = [] {
        std::vector<PersonColumn> all;
        for (const ColumnName& name : kColumns) {
            if (name.column != PersonColumn::Password)
                all.push_back(name.column);
        }
        return all;
    }();
    return columns;
}

QString DepartmentPath(const DepartmentTree& tree, std::optional<int> id) {
    QStringList names;
    const DepartmentNode* node = id ? tree.find(*id) : nullptr;
    // The tree holds no cycles; the depth bounds the walk all the same.
    const int depth = node ? node->depth : 0;
    for (int steps = 0; node && steps <= depth; ++steps) {
        names.prepend(escapedName(node->name));
        node = node->parentId == 0 ? nullptr : tree.find(node->parentId);
    }
    return names.join(u'/');
}

std::optional<int> DepartmentOfPath(const DepartmentTree& tree, const QString& path) {
    const QStringList names = pathNames(path);
    // Department names are unique: a name alone finds its department at any depth.
    if (names.size() == 1) {
        const DepartmentNode* node = departmentNamed(tree, names.front());
        return node ? std::optional(node->id) : std::nullopt;
    }
    int parent = 0;
    for (qsizetype depth = 0; depth < names.size(); ++depth) {
        const DepartmentNode* node = departmentNamed(tree, names[depth], parent, int(depth));
        if (!node) {
            // A name typed as it stands ("A/B") rather than as a path; or a path from a
            // database whose head office has another name (the one of its language): its last
            // name is unique all the same.
            const DepartmentNode* named = departmentNamed(tree, path);
            if (!named)
                named = departmentNamed(tree, names.back());
            return named ? std::optional(named->id) : std::nullopt;
        }
        parent = node->id;
    }
    return parent;
}

QString PersonCell(const Person& person, PersonColumn column, const DepartmentTree& tree,
                   const QStringList& terminals) {
    if (QString Person::*field = textField(column))
        return person.*field;
    if (QDate Person::*date = dateField(column))
        return (person.*date).isValid() ? (person.*date).toString(Qt::ISODate) : QString();
    switch (column) {
    case PersonColumn::Number:
        return person.userid;
    case PersonColumn::Department:
        return DepartmentPath(tree, person.deptid);
    case PersonColumn::Group:
        return QString::number(person.groupid);
    case PersonColumn::VerifyMode:
        return QString::number(person.userFlag);
    case PersonColumn::Authority:
        return QString::number(person.mgFlag);
    case PersonColumn::Terminals:
        return terminals.join(u' ');
    default:
        return {};
    }
}

CellProblem ApplyPersonCell(Person& person, QStringList& terminals, PersonColumn column,
                            const QString& cell, const DepartmentTree& tree) {
    // Texts are taken as they stand, blanks included, as the editor and `person add` take
    // them; the checks refuse what a text field cannot hold. Blanks around a number or a date
    // are only where it sits in the cell.
    if (QString Person::*field = textField(column)) {
        person.*field = cell;
        return CellProblem::None;
    }
    const QString value = cell.trimmed();
    if (QDate Person::*date = dateField(column)) {
        const auto parsed = value.isEmpty() ? std::optional<QDate>(QDate()) : dateOf(value);
        if (!parsed)
            return CellProblem::DateInvalid;
        person.*date = *parsed;
        return CellProblem::None;
    }
    if (int* whole = wholeField(person, column)) {
        if (value.isEmpty())
            return CellProblem::None;
        bool ok = false;
        const int number = value.toInt(&ok);
        if (!ok)
            return CellProblem::NotWholeNumber;
        *whole = number;
        return CellProblem::None;
    }
    switch (column) {
    case PersonColumn::Number:
        person.userid = cell;
        break;
    case PersonColumn::Department:
        if (!value.isEmpty()) {
            const auto id = DepartmentOfPath(tree, value);
            if (!id)
                return CellProblem::DepartmentUnknown;
            person.deptid = *id;
        }
        break;
    case PersonColumn::Terminals: {
        static const QRegularExpression separators(QStringLiteral("[\\s,;]+"));
        terminals = value.split(separators, Qt::SkipEmptyParts);
        break;
    }
    default:
        break;
    }
    return CellProblem::None;
}

} // namespace tavrel::personnel

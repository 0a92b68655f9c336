/*
 * Maps personnel-file headings to columns and back, using the captions the program shows in its
 * grid and person editor. `kCaptions` lists, per column, the caption keys with their built-in
 * texts, the first entry being the one the export writes. `PersonColumnCaption` looks that first
 * entry up in the active language. `PersonColumnOfCaption` tries every caption of every column in
 * each shipped language file, then the built-in texts, then the active language, comparing after
 * the caller's folding. Language files are loaded once and shared between calls.
 */
#include "PersonColumnCaptions.h"

#include "app/ActiveLanguage.h"

#include <QDir>
#include <memory>
#include <vector>

namespace tavrel::personnel {
namespace {

struct Caption {
    const char* section;
    const char* key;
    // Used when the language has no text for the key, so every column always has a caption to
    // match.
    const char* text; // the built-in text
};

const char kGrid[] = "FrmMain";
const char kEditor[] = "FrmEditUser";

// Per column, the caption the export writes first.
struct ColumnCaptions {
    PersonColumn column;
    std::initializer_list<Caption> captions;
};

// Order matters twice: within a column, the first caption is the one shown and exported; across
// columns, the first column whose caption matches wins in `PersonColumnOfCaption`.
const ColumnCaptions kCaptions[] = {
    {PersonColumn::Number,
     {{kGrid, "cxGrid2DBTableView1Column1.Caption", "编号"},
      {kEditor, "Lbl_L_bh.Caption", "编号:"}}},
    {PersonColumn::Name,
     {{kGrid, "cxGrid2DBTableView1Column3.Caption", "姓名"},
      {kEditor, "Lbl_L_xm.Caption", "姓名:"}}},
    {PersonColumn::Card,
     {{kGrid, "cxGrid2DBTableView1Column2.Caption", "卡号"},
      {kEditor, "Lbl_L_kh.Caption", "卡号:"}}},
    {PersonColumn::Password, {{kGrid, "cxGrid2DBTableView1Column5.Caption", "密码"}}},
    {PersonColumn::Department, {{kEditor, "Lbl_U_Dept.Caption", "部门:"}}},
    // The grid keeps group, verify mode and authority hidden; the editor shows them.
    {PersonColumn::Group,
     {{kEditor, "Lbl_L_zh.Caption", "组号:"},
      {kGrid, "cxGrid2DBTableView1Column16.Caption", "组号"}}},
    {PersonColumn::VerifyMode,
     {{kEditor, "Lbl_L_bdfs.Caption", "比对方式:"},
      {kGrid, "cxGrid2DBTableView1Column17.Caption", "比对方式"}}},
    {PersonColumn::Authority,
     {{kEditor, "Lbl_L_yhlx.Caption", "用户类型:"},
      {kGrid, "cxGrid2DBTableView1Column6.Caption", "验证方式"}}},
    {PersonColumn::Sex,
     {{kGrid, "cxGrid2DBTableView1Column4.Caption", "性别"},
      {kEditor, "Lbl_L_xb.Caption", "性别:"}}},
    {PersonColumn::Phone,
     {{kGrid, "cxGrid2DBTableView1Column10.Caption", "联系电话"},
      {kEditor, "Lbl_L_lxdh.Caption", "联系电话:"}}},
    {PersonColumn::Mobile, {{kEditor, "Lbl_L_sj.Caption", "手机:"}}},
    {PersonColumn::IdCard, {{kEditor, "Lbl_L_sfzh.Caption", "身份证号:"}}},
    {PersonColumn::Nation, {{kEditor, "Lbl_L_mz.Caption", "民族:"}}},
    {PersonColumn::Polity, {{kEditor, "Lbl_L_zzmm.Caption", "政治面貌:"}}},
    {PersonColumn::Duty,
     {{kGrid, "cxGrid2DBTableView1Column7.Caption", "职务"},
      {kEditor, "Lbl_L_gzzw.Caption", "工作职务:"}}},
    {PersonColumn::Education, {{kEditor, "Lbl_L_xl.Caption", "学历:"}}},
    {PersonColumn::Specialty, {{kEditor, "Lbl_L_zy.Caption", "专业:"}}},
    {PersonColumn::NativePlace, {{kEditor, "Lbl_L_jg.Caption", "籍贯:"}}},
    {PersonColumn::Address,
     {{kGrid, "cxGrid2DBTableView1Column11.Caption", "联系地址"},
      {kEditor, "Lbl_L_lxdz.Caption", "联系地址:"}}},
    {PersonColumn::Birthday,
     {{kGrid, "cxGrid2DBTableView1Column8.Caption", "出生日期"},
      {kEditor, "Lbl_L_csrq.Caption", "出生日期:"}}},
    {PersonColumn::EmployDate,
     {{kGrid, "cxGrid2DBTableView1Column9.Caption", "聘用日期"},
      {kEditor, "Lbl_L_pyrq.Caption", "聘用日期:"}}},
    {PersonColumn::Terminals, {{kGrid, "cxGrid2DBTableView1Column14.Caption", "机器"}}},
};

// A label's text without the colon that ends it.
QString withoutColon(QString text) {
    // Both the ASCII colon and the full-width colon (U+FF1A) are removed, repeatedly and with the
    // spaces around them, so "Name: :" and "Name:" both give "Name". A grid caption without a
    // colon passes through unchanged.
    text = text.trimmed();
    while (text.endsWith(u':') || text.endsWith(QChar(0xFF1A)))
        text.chop(1);
    return text.trimmed();
}

QString textIn(const app::LanguageTexts& language, const Caption& caption) {
    // The built-in text is the fallback for a section or key the language does not define.
    return withoutColon(language.text(QString::fromLatin1(caption.section),
                                      QString::fromLatin1(caption.key),
                                      QString::fromUtf8(caption.text)));
}

// The language files built into the program from its `lang` folder, read once: whatever
// language a file's headings were written in, and whichever the program folder holds.
const std::vector<std::shared_ptr<const app::LanguageTexts>>& shippedLanguages() {
    // A function-local static is initialised once, on the first call, and C++ makes that
    // initialisation thread-safe. Files that fail to load are skipped rather than failing the
    // lookup.
    static const auto languages = [] {
        std::vector<std::shared_ptr<const app::LanguageTexts>> loaded;
        const QDir folder(QStringLiteral(":/tavrel/languages"));
        for (const QString& name : folder.entryList({QStringLiteral("*.ini")}, QDir::Files)) {
            const app::LanguageLoad load = app::LanguageTexts::load(folder.filePath(name));
            if (load.texts)
                loaded.push_back(load.texts);
        }
        return loaded;
    }();
    return languages;
}

} // namespace

QString PersonColumnCaption(PersonColumn column) {
    for (const ColumnCaptions& each : kCaptions) {
        if (each.column == column)
            return textIn(*app::ActiveLanguage(), *each.captions.begin());
    }
    // An empty string for a column `kCaptions` does not list.
    return {};
}

std::optional<PersonColumn> PersonColumnOfCaption(const QString& folded,
                                                  const std::function<QString(QString)>& fold) {
    // A copy, so the two languages appended below do not change the shared list.
    std::vector<std::shared_ptr<const app::LanguageTexts>> languages = shippedLanguages();
    languages.push_back(std::make_shared<const app::LanguageTexts>()); // the built-in texts
    languages.push_back(app::ActiveLanguage());
    // Shipped files come first, then the built-in texts, then the active language; the first match
    // returns. A language that matches nothing costs one comparison per caption.
    for (const auto& language : languages) {
        for (const ColumnCaptions& each : kCaptions) {
            for (const Caption& caption : each.captions) {
                if (fold(textIn(*language, caption)) == folded)
                    return each.column;
            }
        }
    }
    return std::nullopt;
}

} // namespace tavrel::personnel

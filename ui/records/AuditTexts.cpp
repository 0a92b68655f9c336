/*
 * Translates stored audit words into the active language. An operation is compared with a table of
 * handler names and command-line phrases. The first name that is a whole-word prefix gives a
 * command caption, and the arguments after the name are kept. A result is split at "; ", and each
 * part is matched in turn against fixed words, "failed: " reasons, record counts and terminal
 * state suffixes. The parts are then joined again. Anything that matches nothing is returned as
 * stored.
 */
#include "AuditTexts.h"

#include "app/ActiveLanguage.h"
#include "fleet/ReadOnlyTable.h"

#include <QRegularExpression>
#include <QStringList>

namespace tavrel::ui {
namespace {

// A stored operation and the caption of the command that does it.
struct CommandCaption {
    // The prefix compared with the stored operation.
    const char* stored;
    // Section and key locate the caption in the language texts; caption is the built-in fallback
    // when no text is found.
    const char* section;
    const char* key;
    const char* caption;
};

constexpr char kMain[] = "FrmMain";
constexpr char kDoors[] = "FrmSetGroup";

// Window handlers first, then the phrases the database changes and the command line write
// (followed by their arguments, which are kept).
constexpr CommandCaption kCommands[] = {
    {"S_SyncTimeClick", kMain, "S_SyncTime.Caption", "同步时间"},
    {"S_InitClick", kMain, "S_Init.Caption", "初始化设备"},
    {"S_OpenDoorClick", kMain, "S_OpenDoor.Caption", "软件开门"},
    {"S_ClearMGClick", kMain, "S_ClearMG.Caption", "清除管理员"},
    {"S_ReadNewRecClick", kMain, "S_ReadNewRec.Caption", "读取  新记录"},
    {"S_ReadRecClick", kMain, "S_ReadRec.Caption", "读取   全部记录"},
    {"S_DelRecClick", kMain, "S_DelRec.Caption", "清除记录"},
    {"S_BackupClick", kMain, "S_Backup.Caption", "备份人员"},
    {"S_RestoreClick", kMain, "S_Restore.Caption", "恢复人员"},
    {"S_UpFPClick", kMain, "S_UpFP.Caption", "上传人员及指纹"},
    {"S_DownFPClick", kMain, "S_DownFP.Caption", "下载指纹"},
    {"S_DelU2Click", kMain, "S_DelU2.Caption", "从设备删除人员"},
    {"S_OKClick", kMain, "S_Set.Caption", "考勤机参数"},
    {"S_SetClick", kMain, "S_State.Caption", "设置考勤状态"},
    {"S_SetRing", kMain, "S_SetRing.Caption", "打铃设置"},
    {"S_ApplySect", kDoors, "GroupBox1.Caption", "开门时间段设置"},
    {"S_ApplyGrp", kDoors, "GroupBox2.Caption", "组设置"},
    {"Timer1Timer", kMain, "dxRibbon1Tab2.Caption", "实时监控"},
    {"Timer3Timer", kMain, "S_AutoDown.Caption", "定时下载记录"},
    {"terminal add", kMain, "S_AddC.Caption", "增加终端"},
    {"terminal change", kMain, "S_ModifyC.Caption", "修改终端"},
    {"terminal delete", kMain, "S_DelC.Caption", "删除终端"},
    {"person add", kMain, "S_AddU.Caption", "增加人员"},
    {"person change", kMain, "S_ModifyU.Caption", "修改人员"},
    {"person delete", kMain, "S_DelU.Caption", "删除人员"},
    {"person pair", kMain, "S_SetPower.Caption", "设置权限"},
    {"person copy-power", kMain, "S_Copypower.Caption", "复制权限"},
    {"person import", kMain, "S_ImportU.Caption", "导入人员"},
    {"database connection", kMain, "S_DB.Caption", "设置数据库连接"},
    {"schedule times", kMain, "S_AutoDown.Caption", "定时下载记录"},
};

// A terminal's state at the end of a result part, and its text.
struct TurnState {
    // The suffix compared with the end of a result part; key and text give its language text and
    // built-in fallback.
    const char* stored;
    const char* key;
    const char* text;
};
// Checked in order; the first suffix a part ends with wins.
constexpr TurnState kTurnStates[] = {
    {" unreachable", "AuditUnreachable", "连接不到机器"},
    {" in use elsewhere", "AuditInUse", "被其他程序占用"},
    {" stopped", "AuditStopped", "已停止"},
    {" failed", "AuditTurnFailed", "失败"},
};

// Checks run from exact words to suffixes. "5 records" gives the record text with %d replaced by
// "5". "2[Ghost] unreachable" loses " unreachable" and becomes "2[Ghost]", a space, then the
// translated state.
QString ResultPart(const QString& part) {
    if (part == QLatin1String("done"))
        return FleetText("AuditDone", "完成");
    if (part == QLatin1String("failed"))
        return FleetText("AuditFailed", "失败");
    // The reason after the prefix is kept verbatim.
    static const QLatin1String failedBecause("failed: ");
    if (part.startsWith(failedBecause))
        return FleetText("AuditFailedBecause", "失败：") + part.mid(failedBecause.size());
    // The whole part must be digits, a space, then "records"; the digits are captured.
    static const QRegularExpression records(QStringLiteral("^(\\d+) records$"));
    if (const QRegularExpressionMatch match = records.match(part); match.hasMatch())
        return FleetText("AuditRecords", "%d 条记录")
            .replace(QLatin1String("%d"), match.captured(1));
    for (const TurnState& state : kTurnStates) {
        const QLatin1String suffix(state.stored);
        if (part.endsWith(suffix))
            return part.chopped(suffix.size()) + u' ' + FleetText(state.key, state.text);
    }
    // Unknown parts are returned as stored.
    return part;
}

} // namespace

QString AuditOperationText(const QString& stored) {
    // Table order decides which entry wins when several names could match.
    for (const CommandCaption& command : kCommands) {
        const QLatin1String name(command.stored);
        if (!stored.startsWith(name))
            continue;
        const QString rest = stored.mid(name.size());
        // The name must end at a word boundary. "terminal add 9" leaves " 9" and matches;
        // "S_OKClick: x" matches through ':'. A longer word that only starts with the name is
        // skipped.
        if (!rest.isEmpty() && !rest.startsWith(u' ') && !rest.startsWith(u':'))
            continue;
        // Ribbon captions are spaced to break over two lines; one line here.
        return app::LangText(QString::fromLatin1(command.section), QString::fromLatin1(command.key),
                             QString::fromUtf8(command.caption))
                   .simplified() +
               rest;
    }
    // No table entry matched: shown as stored.
    return stored;
}

QString AuditResultText(const QString& stored) {
    static const QString separator = QStringLiteral("; ");
    // Split only at the exact "; ", so "a;b" stays one part. The same separator joins the parts
    // back, so their count is kept.
    QStringList parts = stored.split(separator);
    for (QString& part : parts)
        part = ResultPart(part);
    return parts.join(separator);
}

} // namespace tavrel::ui

/*
 * Checks a terminal's operating parameters against their ranges and converts them to and from the
 * two parameter blocks the terminal reads and writes. Every write passes CheckParameters first,
 * and a single failure blocks the whole block. Only in-range values get narrowed to bytes, so no
 * value is silently cut down. The table kRules ties each ParameterField to its range and to the
 * dialog label that names it in a refusal. Empty optional fields travel as 0xFF in both
 * directions. Block 1 carries the password, sleep time, volume and the date and time formats.
 * Block 2 carries the rest. Language is range-checked, but neither encoder writes it.
 */
#include "TerminalParameters.h"

#include "app/ActiveLanguage.h"

#include <algorithm>
#include <array>

namespace tavrel::settings {
namespace {

// Stands for an empty field and also fills the bytes between the read size and the write size of
// each block.
constexpr char kEmpty = '\xFF';
constexpr int kMaxPasswordDigits = 6;

struct FieldRule {
    ParameterField field;
    int minimum;
    int maximum;
    const char* labelKey; // the dialog label that names the field
    const char* label;    // its built-in text
};

// Holds one rule for each of the sixteen ParameterField values, in the dialog's order. RuleOf
// dereferences its search result without a check, so a new field needs a row here.
constexpr std::array kRules{
    FieldRule{ParameterField::Password, 0, 999999, "Lbl_E_pass.Caption", "通讯密码(0-999999)："},
    FieldRule{ParameterField::SleepTime, 0, 250, "Lbl_E_Sleep.Caption", "休眠时间(0-250 分钟)："},
    FieldRule{ParameterField::Volume, 0, 5, "Lbl_E_vol.Caption", "音量(0-5)："},
    FieldRule{ParameterField::Language, 0, 5, "Lbl_E_language.Caption", "语言："},
    FieldRule{ParameterField::DateFormat, 0, 2, "Lbl_E_DTFormat.Caption", "日期显示格式："},
    FieldRule{ParameterField::TimeFormat, 0, 1, "Lbl_E_TTFormat.Caption", "时间显示格式："},
    FieldRule{ParameterField::Precision, 0, 2, "Lbl_E_ver.Caption", "比对精度："},
    FieldRule{ParameterField::RecordAlarm, 0, 5000, "Lbl_E_Record.Caption",
              "记录报警阈值(0-5000)："},
    FieldRule{ParameterField::RepeatInterval, 0, 250, "Lbl_E_Space.Caption",
              "重复考勤的时间间隔(0-250 分钟)："},
    FieldRule{ParameterField::WorkCode, 0, 1, "Lbl_E_Workcode.Caption",
              "工种码提示(适用于MK700)："},
    FieldRule{ParameterField::RealTime, 0, 1, "Lbl_E_RealTime.Caption", "实时监控："},
    FieldRule{ParameterField::Bell, 0, 1, "Lbl_E_Ring.Caption", "打铃功能(适用于MK700)："},
    FieldRule{ParameterField::TemplateUpdate, 0, 1, "Lbl_E_Update.Caption", "智能更新指纹模板："},
    FieldRule{ParameterField::WiegandMode, 0, 2, "Lbl_E_Wiegand.Caption", "韦根模式："},
    FieldRule{ParameterField::WiegandArea, 0, 254, "Lbl_E_wghead.Caption", "固定韦根区号(0-254)："},
    FieldRule{ParameterField::LockDelay, 0, 15, "Lbl_E_Locktime.Caption", "锁控延时(0-15 秒)："},
};

const FieldRule& RuleOf(ParameterField field) {
    return *std::find_if(kRules.begin(), kRules.end(),
                         [field](const FieldRule& rule) { return rule.field == field; });
}

bool InRange(ParameterField field, int value) {
    const FieldRule& rule = RuleOf(field);
    return value >= rule.minimum && value <= rule.maximum;
}

// An empty field passes, because it is sent as 0xFF and the terminal keeps its own value.
bool InRange(ParameterField field, const std::optional<int>& value) {
    return !value || InRange(field, *value);
}

char Byte(int value) {
    return static_cast<char>(value & 0xFF);
}

char ByteOrEmpty(const std::optional<int>& value) {
    return value ? Byte(*value) : kEmpty;
}

int ByteAt(QByteArrayView bytes, int offset) {
    return static_cast<std::uint8_t>(bytes[offset]);
}

// Makes 0xFF read back as an empty field, so an optional value round-trips through encode and
// decode.
std::optional<int> NumberOrEmpty(QByteArrayView bytes, int offset) {
    const int value = ByteAt(bytes, offset);
    return value == 0xFF ? std::nullopt : std::optional(value);
}

} // namespace

TerminalParameters FileDefaultParameters() {
    TerminalParameters p;
    p.sleepMinutes = 10;
    p.volume = 3;
    p.recordAlarm = 1000;
    p.repeatMinutes = 5;
    p.lockSeconds = 5;
    return p;
}

// Starts from the file defaults so that the two sets differ only in the repeat interval and the
// Wiegand mode.
TerminalParameters ButtonDefaultParameters() {
    TerminalParameters p = FileDefaultParameters();
    p.repeatMinutes = 0;
    p.wiegandMode = 1;
    return p;
}

std::optional<ParameterRefusal> CheckParameters(const TerminalParameters& p) {
    // The password is checked by EncodePassword, which accepts at most six ASCII digits, rather
    // than by its rule's range. The array's order sets which refusal comes first.
    const std::pair<ParameterField, bool> checks[] = {
        {ParameterField::Password, EncodePassword(p.password).has_value()},
        {ParameterField::SleepTime, InRange(ParameterField::SleepTime, p.sleepMinutes)},
        {ParameterField::Volume, InRange(ParameterField::Volume, p.volume)},
        {ParameterField::Language, InRange(ParameterField::Language, p.language)},
        {ParameterField::DateFormat, InRange(ParameterField::DateFormat, p.dateFormat)},
        {ParameterField::TimeFormat, InRange(ParameterField::TimeFormat, p.timeFormat)},
        {ParameterField::Precision, InRange(ParameterField::Precision, p.precision)},
        {ParameterField::RecordAlarm, InRange(ParameterField::RecordAlarm, p.recordAlarm)},
        {ParameterField::RepeatInterval, InRange(ParameterField::RepeatInterval, p.repeatMinutes)},
        {ParameterField::WorkCode, InRange(ParameterField::WorkCode, p.workCode)},
        {ParameterField::RealTime, InRange(ParameterField::RealTime, p.realTime)},
        {ParameterField::Bell, InRange(ParameterField::Bell, p.bell)},
        {ParameterField::TemplateUpdate, InRange(ParameterField::TemplateUpdate, p.templateUpdate)},
        {ParameterField::WiegandMode, InRange(ParameterField::WiegandMode, p.wiegandMode)},
        {ParameterField::WiegandArea, InRange(ParameterField::WiegandArea, p.wiegandArea)},
        {ParameterField::LockDelay, InRange(ParameterField::LockDelay, p.lockSeconds)},
    };
    for (const auto& [field, ok] : checks) {
        if (!ok)
            return ParameterRefusal{field};
    }
    return std::nullopt;
}

QString ParameterRefusalText(ParameterRefusal refusal) {
    const FieldRule& rule = RuleOf(refusal.field);
    // The label is trimmed and its trailing colons are cut, whether full-width or ASCII, because
    // the appended reason begins with its own colon. "音量(0-5)：" becomes "音量(0-5)" followed by the
    // reason.
    QString label = app::LangText(QStringLiteral("FrmSet"), QString::fromLatin1(rule.labelKey),
                                  QString::fromUtf8(rule.label))
                        .trimmed();
    while (label.endsWith(u'：') || label.endsWith(u':'))
        label.chop(1);
    return label + app::LangText(QStringLiteral("Message"), QStringLiteral("ParameterRefused"),
                                 QStringLiteral("：值超出范围，参数未发送"));
}

std::optional<QByteArray> EncodePassword(const QString& digits) {
    if (digits.size() > kMaxPasswordDigits ||
        !std::all_of(digits.begin(), digits.end(), [](QChar c) { return c >= u'0' && c <= u'9'; }))
        return std::nullopt;
    // An empty string encodes as value 0 with a digit count of 0, giving bytes 00 00 00, which
    // DecodePassword turns back into an empty string.
    const int value = digits.isEmpty() ? 0 : digits.toInt();
    QByteArray bytes;
    // The count goes in the high nibble and the value's top four bits in the low nibble. Six
    // digits give at most 999999 = 0xF423F, which fits in 20 bits. "0042" gives 0x40 0x00 0x2A.
    bytes.append(Byte(int(digits.size()) << 4 | value >> 16));
    bytes.append(Byte(value >> 8));
    bytes.append(Byte(value));
    return bytes;
}

QString DecodePassword(QByteArrayView threeBytes) {
    const int digits = ByteAt(threeBytes, 0) >> 4;
    const int value =
        (ByteAt(threeBytes, 0) & 0x0F) << 16 | ByteAt(threeBytes, 1) << 8 | ByteAt(threeBytes, 2);
    // Padding to the stored digit count brings back leading zeros: count 4 with value 42 gives
    // "0042".
    return digits == 0 ? QString() : QStringLiteral("%1").arg(value, digits, 10, QChar(u'0'));
}

std::variant<QByteArray, ParameterRefusal> EncodeParameterBlock1(const TerminalParameters& p) {
    if (const auto refusal = CheckParameters(p))
        return *refusal;
    // This holds a value because CheckParameters has already accepted the password. Bytes 0 to 2
    // are the password, 3 is sleep time, 4 is volume, 6 holds the date format in its high nibble
    // and the time format in its low nibble. Bytes 5 and 7 stay empty.
    QByteArray data = *EncodePassword(p.password);
    data.append(ByteOrEmpty(p.sleepMinutes));
    data.append(ByteOrEmpty(p.volume));
    data.append(kEmpty);
    // Date format is at most 2 and time format at most 1, so each fits its nibble.
    data.append(Byte(p.dateFormat << 4 | p.timeFormat));
    data.append(kEmpty);
    data.append(QByteArray(kWriteParameterBlock1Size - kParameterBlock1Size, kEmpty));
    return data;
}

std::variant<QByteArray, ParameterRefusal> EncodeParameterBlock2(const TerminalParameters& p) {
    if (const auto refusal = CheckParameters(p))
        return *refusal;
    QByteArray data;
    // Byte 0 is precision, 1 the Wiegand area, 2 to 6 the five index values in the order
    // DecodeParameters reads them, and 7 the lock delay. Bytes 8 to 10 hold the alarm threshold
    // and byte 11 the repeat interval.
    data.append(Byte(p.precision));
    data.append(ByteOrEmpty(p.wiegandArea));
    for (const int index : {p.wiegandMode, p.workCode, p.realTime, p.templateUpdate, p.bell})
        data.append(Byte(index));
    data.append(ByteOrEmpty(p.lockSeconds));
    if (p.recordAlarm) {
        // The threshold is at most 5000 and is written big-endian in three bytes: 1000 becomes 00
        // 03 E8. An empty threshold is written as FF FF FF.
        data.append(Byte(*p.recordAlarm >> 16));
        data.append(Byte(*p.recordAlarm >> 8));
        data.append(Byte(*p.recordAlarm));
    } else {
        data.append(QByteArray(3, kEmpty));
    }
    data.append(ByteOrEmpty(p.repeatMinutes));
    data.append(QByteArray(kWriteParameterBlock2Size - kParameterBlock2Size, kEmpty));
    return data;
}

std::optional<TerminalParameters> DecodeParameters(QByteArrayView block1, QByteArrayView block2) {
    // Only the read sizes of 8 and 12 bytes are needed, not the larger write sizes.
    if (block1.size() < kParameterBlock1Size || block2.size() < kParameterBlock2Size)
        return std::nullopt;
    TerminalParameters p;
    p.password = DecodePassword(block1);
    p.sleepMinutes = NumberOrEmpty(block1, 3);
    p.volume = NumberOrEmpty(block1, 4);
    p.dateFormat = ByteAt(block1, 6) >> 4;
    p.timeFormat = ByteAt(block1, 6) & 0x0F;

    p.precision = ByteAt(block2, 0);
    p.wiegandArea = NumberOrEmpty(block2, 1);
    p.wiegandMode = ByteAt(block2, 2);
    p.workCode = ByteAt(block2, 3);
    p.realTime = ByteAt(block2, 4);
    p.templateUpdate = ByteAt(block2, 5);
    p.bell = ByteAt(block2, 6);
    p.lockSeconds = NumberOrEmpty(block2, 7);
    const int alarm = ByteAt(block2, 8) << 16 | ByteAt(block2, 9) << 8 | ByteAt(block2, 10);
    p.recordAlarm = alarm == 0xFFFFFF ? std::nullopt : std::optional(alarm);
    p.repeatMinutes = NumberOrEmpty(block2, 11);
    return p;
}

} // namespace tavrel::settings

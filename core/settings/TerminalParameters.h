#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <optional>
#include <variant>

namespace tavrel::settings {

// A terminal's operating parameters as the parameters dialog holds them. A numeric field
// left empty is nothing here and travels as 0xFF, which the terminal takes as "keep yours".
struct TerminalParameters {
    QString password; // communication password: up to 6 digits, empty for none
    std::optional<int> sleepMinutes;
    std::optional<int> volume;
    int language = 0; // kept in the settings file only; the terminal never sees it
    int dateFormat = 0;
    int timeFormat = 0;
    int precision = 1;
    std::optional<int> recordAlarm;
    std::optional<int> repeatMinutes;
    int workCode = 0;
    int realTime = 0;
    int bell = 0;
    int templateUpdate = 1;
    int wiegandMode = 0;
    std::optional<int> wiegandArea;
    std::optional<int> lockSeconds;

    friend bool operator==(const TerminalParameters&, const TerminalParameters&) = default;
};

// What the settings file yields for keys it does not hold.
TerminalParameters FileDefaultParameters();
// What the dialog's defaults button shows: the file's defaults but for the repeat interval
// and the Wiegand mode.
TerminalParameters ButtonDefaultParameters();

enum class ParameterField {
    Password,
    SleepTime,
    Volume,
    Language,
    DateFormat,
    TimeFormat,
    Precision,
    RecordAlarm,
    RepeatInterval,
    WorkCode,
    RealTime,
    Bell,
    TemplateUpdate,
    WiegandMode,
    WiegandArea,
    LockDelay,
};

// A value the terminal cannot hold. Such a set of parameters is never sent, not even in
// part: a value cut to a byte would set something nobody asked for.
struct ParameterRefusal {
    ParameterField field;
    friend bool operator==(const ParameterRefusal&, const ParameterRefusal&) = default;
};

// The first value out of its range, in the order of the dialog.
std::optional<ParameterRefusal> CheckParameters(const TerminalParameters& parameters);
// The reason in the active language, naming the field by its label in the dialog.
QString ParameterRefusalText(ParameterRefusal refusal);

inline constexpr int kParameterBlock1Size = 8;
inline constexpr int kParameterBlock2Size = 12;
inline constexpr int kWriteParameterBlock1Size = 10;
inline constexpr int kWriteParameterBlock2Size = 15;
// Where the first block sits in the terminal-information block.
inline constexpr int kParameterBlock1Offset = 8;

// The data of the two write commands (10 and 15 bytes), or the first value out of range.
std::variant<QByteArray, ParameterRefusal> EncodeParameterBlock1(const TerminalParameters& p);
std::variant<QByteArray, ParameterRefusal> EncodeParameterBlock2(const TerminalParameters& p);

// The parameters a terminal reports: the first block (8 bytes) and the second (12 bytes). Nothing
// when either is short. Values are taken as they come, so a terminal that reports one out of range
// shows it and gets it refused rather than silently changed. The password is decoded as well; 0xFF
// stands for an empty field.
std::optional<TerminalParameters> DecodeParameters(QByteArrayView block1, QByteArrayView block2);

// The password's three bytes: digit count in the high nibble of the first, then the value.
std::optional<QByteArray> EncodePassword(const QString& digits);
QString DecodePassword(QByteArrayView threeBytes);

} // namespace tavrel::settings

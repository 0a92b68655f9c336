/*
 * Implements the `export` command. It reads a date range and export settings from the command
 * line, opens the program context and counts the records in the range. It then asks before
 * replacing the output file and writes the records, printing rate-limited progress to standard
 * error. readRange and readSettings each return an empty string on success or an error text, which
 * runExport passes to usageError. The settings start from the encoding stored in the program
 * folder, so the options only override what they name. While ExportRecords runs, a SIGINT handler
 * sets a shared atomic flag that the export is given, and the default handler is restored once it
 * returns.
 */
#include "ExportCommand.h"

#include "CliContext.h"
#include "CommandOptions.h"
#include "Confirmation.h"
#include "ExitCode.h"
#include "StandardStreams.h"
#include "records/ExportEncodingSetting.h"
#include "records/ExportFields.h"
#include "records/ExportMessages.h"
#include "records/RecordExport.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTextStream>
#include <csignal>

namespace tavrel::cli {
namespace {

// Progress lines come at most this often, so that a large export is not slowed by them.
constexpr int kProgressIntervalMs = 500;
// --from and --to must match this pattern exactly; QDate::fromString gives an invalid date for
// other shapes, such as a one-digit month, and readRange turns that into a usage error.
const QString kDateFormat = QStringLiteral("yyyy-MM-dd");

// Ctrl-C stops the export between records, as the stop button does.
std::atomic<bool> g_stop{false};

// The handler only sets the flag; runExport passes a pointer to it into ExportRecords, which is
// where the stop takes effect.
extern "C" void onExportInterrupt(int) {
    g_stop = true;
}

// These names are shared by the option table in ExportCommand and the lookups in readRange,
// readSettings and runExport, so a rename must reach both.
const QString kFrom = QStringLiteral("from");
const QString kTo = QStringLiteral("to");
const QString kFormat = QStringLiteral("format");
const QString kOutput = QStringLiteral("output");
const QString kFields = QStringLiteral("fields");
const QString kDatePattern = QStringLiteral("date-format");
const QString kIdWidth = QStringLiteral("id-width");
const QString kSeparator = QStringLiteral("separator");
const QString kSeparatorCount = QStringLiteral("separator-count");
const QString kEncoding = QStringLiteral("encoding");

// The number edits take digits only; empty counts as 0.
std::optional<int> digits(const QString& text, qsizetype maxDigits) {
    // Static, so the pattern is compiled once per process rather than on each call.
    static const QRegularExpression onlyDigits(QStringLiteral("^[0-9]*$"));
    if (text.size() > maxDigits || !onlyDigits.match(text).hasMatch())
        return std::nullopt;
    // Callers pass at most two digits, so toInt cannot overflow here.
    return text.isEmpty() ? 0 : text.toInt();
}

// The settings the options give; an error text for a malformed one.
QString readSettings(const ParsedOptions& options, records::ExportSettings& settings) {
    const auto format = records::ExportFormatFromName(options.value(kFormat));
    if (!format)
        return QStringLiteral("--format takes txt, csv or xlsx");
    settings.format = *format;
    if (options.isSet(kFields)) {
        // The option table limits the mask to 0 through kAllExportFields. Zero passes that range
        // check so that it can be refused here with the records tab's own message.
        const auto mask = uint(options.integer(kFields));
        if (mask == 0)
            return records::NoFieldsMessage();
        settings.fieldMask = mask;
    }
    if (options.isSet(kDatePattern))
        settings.datePattern = options.value(kDatePattern);
    if (options.isSet(kIdWidth)) {
        const auto width = digits(options.value(kIdWidth), 2);
        if (!width)
            return QStringLiteral("--id-width takes at most two digits");
        settings.idWidth = *width;
    }
    // This check follows the format, so `--format csv --separator ,` is refused even though the
    // separator name is valid.
    const bool textOnly = options.isSet(kSeparator) || options.isSet(kSeparatorCount);
    if (textOnly && settings.format != records::ExportFormat::Text)
        return QStringLiteral("--separator and --separator-count apply to --format txt only");
    if (options.isSet(kSeparator)) {
        const auto separator = records::SeparatorCharacter(options.value(kSeparator));
        if (!separator)
            return QStringLiteral("--separator takes one of %1")
                .arg(records::OfferedSeparatorNames().join(u' '));
        settings.separator = *separator;
    }
    if (options.isSet(kSeparatorCount)) {
        const auto count = digits(options.value(kSeparatorCount), 1);
        if (!count)
            return QStringLiteral("--separator-count takes one digit");
        settings.separatorCount = *count;
    }
    if (options.isSet(kEncoding)) {
        // A valid encoding name is still refused for xlsx; the format check comes before the name
        // is parsed.
        if (settings.format == records::ExportFormat::Xlsx)
            return QStringLiteral("--encoding applies to --format txt and csv only");
        const auto encoding = records::ExportEncodingFromName(options.value(kEncoding));
        if (!encoding)
            return QStringLiteral("--encoding takes gbk or utf8");
        settings.encoding = *encoding;
    }
    return {};
}

// Both dates are parsed before either is checked. Equal dates pass and give a one-day range.
QString readRange(const ParsedOptions& options, records::RecordRange& range) {
    range.from = QDate::fromString(options.value(kFrom), kDateFormat);
    range.to = QDate::fromString(options.value(kTo), kDateFormat);
    if (!range.from.isValid() || !range.to.isValid())
        return QStringLiteral("dates are written YYYY-MM-DD");
    if (range.from > range.to)
        return QStringLiteral("--from is after --to");
    return {};
}

// The order of steps matters. Command-line problems are reported before the folder is opened where
// possible, the record count comes before the replacement question, and the signal handler is
// installed only around the export itself.
int runExport(const ParsedOptions& options) {
    records::RecordRange range;
    if (const QString problem = readRange(options, range); !problem.isEmpty())
        return options.usageError(problem);
    // Checked before the context is opened, so a missing file name is a usage error even when the
    // folder cannot be opened.
    if (options.value(kOutput).isEmpty())
        return options.usageError(QStringLiteral("--output needs a file name"));

    // The language decides the heading texts, and the settings file the code page, so they
    // come first.
    auto context = OpenCliContext(options.home());
    if (!context)
        return ExitFailure;
    records::ExportSettings settings;
    // The stored code page is loaded before readSettings so that --encoding, when given, overrides
    // it.
    settings.encoding = records::LoadExportEncoding(context->folder);
    if (const QString problem = readSettings(options, settings); !problem.isEmpty())
        return options.usageError(problem);

    // Counted first, so that nothing is asked about a file an empty range would not replace.
    const std::optional<qint64> total = records::CountRecords(*context->database, range);
    // nullopt means the count query failed, which is kept apart from a range that simply holds no
    // records.
    if (!total) {
        err() << "the records cannot be read\n";
        return ExitFailure;
    }
    // An empty range exits 1 before any file is named or replaced.
    if (*total == 0) {
        err() << records::NoRecordsMessage() << "\n";
        return ExitFailure;
    }

    // The name comes from ExportFileName applied to --output and the format, then made absolute so
    // that the question and the messages show the full path.
    const QString fileName =
        QFileInfo(records::ExportFileName(options.value(kOutput), settings.format))
            .absoluteFilePath();
    // Declining the replacement exits 2 rather than 1. --yes is passed through to
    // ConfirmReplacing.
    if (!ConfirmReplacing(fileName, options.isSet(QStringLiteral("yes"))))
        return ExitUsage;
    err() << "exporting " << *total << " records to " << fileName << "\n";
    // Flushed so that this line appears before a possibly long export begins.
    err().flush();

    // The timer first expires 500 ms after this point. With callbacks at 100 ms and 600 ms, only
    // the second prints, and the next line can come no sooner than 1100 ms.
    QDeadlineTimer nextReport(kProgressIntervalMs);
    // Captures total and nextReport by reference, which holds because ExportRecords calls it only
    // within this function's scope.
    const auto progress = [&](qint64 written) {
        if (!nextReport.hasExpired())
            return;
        err() << written << "/" << *total << "\n";
        err().flush();
        nextReport.setRemainingTime(kProgressIntervalMs);
    };
    std::signal(SIGINT, onExportInterrupt);
    const records::ExportResult result =
        records::ExportRecords(*context->database, range, settings, fileName, &g_stop, progress);
    // With the default restored, a Ctrl-C after the export ends the process as usual instead of
    // setting the flag.
    std::signal(SIGINT, SIG_DFL);
    if (!result.ok) {
        err() << result.error << "\n";
        return ExitFailure;
    }
    // The count and the stop note go to standard error; standard output gets only the
    // ExportedMessage line.
    err() << result.records << " records written" << (result.stopped ? ", stopped" : "") << "\n";
    QTextStream(stdout) << records::ExportedMessage(fileName) << "\n";
    // A stopped export exits 1 even though the records before the stop were written.
    return result.stopped ? ExitFailure : ExitSuccess;
}

// Builds an option that takes a value; optional unless required is passed as true.
Option valueOption(const QString& name, const QString& valueName, const QString& description,
                   bool required = false) {
    return {.name = name, .valueName = valueName, .description = description, .required = required};
}

} // namespace

// The command is built once on first call, and the returned reference stays valid for the process.
const Command& ExportCommand() {
    static const Command command{
        .name = QStringLiteral("export"),
        .summary = QStringLiteral("write the records of a date range to a file"),
        .options =
            {valueOption(kFrom, QStringLiteral("YYYY-MM-DD"), QStringLiteral("First day."), true),
             valueOption(kTo, QStringLiteral("YYYY-MM-DD"), QStringLiteral("Last day."), true),
             valueOption(kFormat, QStringLiteral("txt|csv|xlsx"), QStringLiteral("File format."),
                         true),
             valueOption(kOutput, QStringLiteral("FILE"), QStringLiteral("File to write."), true),
             {.name = kFields,
              .valueName = QStringLiteral("MASK"),
              .description = QStringLiteral("Field mask, 1 to %1.").arg(records::kAllExportFields),
              .range = IntegerRange{0, records::kAllExportFields}},
             valueOption(kDatePattern, QStringLiteral("PATTERN"), QStringLiteral("Date pattern.")),
             valueOption(kIdWidth, QStringLiteral("N"),
                         QStringLiteral("Personnel-number width, 0 to 99.")),
             valueOption(kSeparator, QStringLiteral("C|Tab|Space"),
                         QStringLiteral("Text separator: , ; _ / - Tab Space.")),
             valueOption(kSeparatorCount, QStringLiteral("N"),
                         QStringLiteral("Separators between fields, 0 to 9.")),
             valueOption(kEncoding, QStringLiteral("gbk|utf8"),
                         QStringLiteral("Code page of text and CSV files.")),
             ReplaceOption()},
        .run = runExport};
    return command;
}

} // namespace tavrel::cli

#include "ExportCommand.h"

#include "CliContext.h"
#include "Confirmation.h"
#include "ExitCode.h"
#include "records/ExportEncodingSetting.h"
#include "records/ExportFields.h"
#include "records/ExportMessages.h"
#include "records/RecordExport.h"

#include <QCommandLineParser>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTextStream>
#include <csignal>

namespace tavrel::cli {
namespace {

// Progress lines come at most this often, so that a large export is not slowed by them.
constexpr int kProgressIntervalMs = 500;
const QString kDateFormat = QStringLiteral("yyyy-MM-dd");

// Ctrl-C stops the export between records, as the stop button does.
std::atomic<bool> g_stop{false};

extern "C" void onExportInterrupt(int) {
    g_stop = true;
}

QTextStream& err() {
    static QTextStream stream(stderr);
    return stream;
}

int usage(const QString& message) {
    err() << "tavrel-cli export: " << message << "\n"
          << "usage: tavrel-cli [--home DIR] export --from YYYY-MM-DD --to YYYY-MM-DD "
             "--format txt|csv|xlsx --output FILE [--fields MASK] [--date-format PATTERN] "
             "[--id-width N] [--separator C|Tab|Space] [--separator-count N] "
             "[--encoding gbk|utf8] [--yes]\n";
    err().flush();
    return ExitUsage;
}

struct ExportOptions {
    QCommandLineOption home{QStringLiteral("home"), QStringLiteral("Program folder."),
                            QStringLiteral("DIR")};
    QCommandLineOption from{QStringLiteral("from"), QStringLiteral("First day."),
                            QStringLiteral("YYYY-MM-DD")};
    QCommandLineOption to{QStringLiteral("to"), QStringLiteral("Last day."),
                          QStringLiteral("YYYY-MM-DD")};
    QCommandLineOption format{QStringLiteral("format"), QStringLiteral("txt, csv or xlsx."),
                              QStringLiteral("FORMAT")};
    QCommandLineOption output{QStringLiteral("output"), QStringLiteral("File to write."),
                              QStringLiteral("FILE")};
    QCommandLineOption fields{QStringLiteral("fields"), QStringLiteral("Field mask, 1 to 511."),
                              QStringLiteral("MASK")};
    QCommandLineOption datePattern{QStringLiteral("date-format"), QStringLiteral("Date pattern."),
                                   QStringLiteral("PATTERN")};
    QCommandLineOption idWidth{QStringLiteral("id-width"),
                               QStringLiteral("Personnel-number width, 0 to 99."),
                               QStringLiteral("N")};
    QCommandLineOption separator{QStringLiteral("separator"),
                                 QStringLiteral("Text separator: , ; _ / - Tab Space."),
                                 QStringLiteral("C")};
    QCommandLineOption separatorCount{QStringLiteral("separator-count"),
                                      QStringLiteral("Separators between fields, 0 to 9."),
                                      QStringLiteral("N")};
    QCommandLineOption encoding{QStringLiteral("encoding"),
                                QStringLiteral("Code page of text and CSV files: gbk or utf8."),
                                QStringLiteral("NAME")};
    QCommandLineOption yes{QStringLiteral("yes"), QStringLiteral("Replace an existing file.")};
};

// The number edits take digits only; empty counts as 0.
std::optional<int> digits(const QString& text, qsizetype maxDigits) {
    static const QRegularExpression onlyDigits(QStringLiteral("^[0-9]*$"));
    if (text.size() > maxDigits || !onlyDigits.match(text).hasMatch())
        return std::nullopt;
    return text.isEmpty() ? 0 : text.toInt();
}

// The settings the options give; an error text for a malformed one.
QString readSettings(const QCommandLineParser& parser, const ExportOptions& options,
                     records::ExportSettings& settings) {
    const auto format = records::ExportFormatFromName(parser.value(options.format));
    if (!format)
        return QStringLiteral("--format takes txt, csv or xlsx");
    settings.format = *format;
    if (parser.isSet(options.fields)) {
        bool ok = false;
        const uint mask = parser.value(options.fields).toUInt(&ok);
        if (!ok || mask > records::kAllExportFields)
            return QStringLiteral("--fields takes a mask from 1 to %1")
                .arg(records::kAllExportFields);
        if (mask == 0)
            return records::NoFieldsMessage();
        settings.fieldMask = mask;
    }
    if (parser.isSet(options.datePattern))
        settings.datePattern = parser.value(options.datePattern);
    if (parser.isSet(options.idWidth)) {
        const auto width = digits(parser.value(options.idWidth), 2);
        if (!width)
            return QStringLiteral("--id-width takes at most two digits");
        settings.idWidth = *width;
    }
    const bool textOnly = parser.isSet(options.separator) || parser.isSet(options.separatorCount);
    if (textOnly && settings.format != records::ExportFormat::Text)
        return QStringLiteral("--separator and --separator-count apply to --format txt only");
    if (parser.isSet(options.separator)) {
        const auto separator = records::SeparatorCharacter(parser.value(options.separator));
        if (!separator)
            return QStringLiteral("--separator takes one of %1")
                .arg(records::OfferedSeparatorNames().join(u' '));
        settings.separator = *separator;
    }
    if (parser.isSet(options.separatorCount)) {
        const auto count = digits(parser.value(options.separatorCount), 1);
        if (!count)
            return QStringLiteral("--separator-count takes one digit");
        settings.separatorCount = *count;
    }
    if (parser.isSet(options.encoding)) {
        if (settings.format == records::ExportFormat::Xlsx)
            return QStringLiteral("--encoding applies to --format txt and csv only");
        const auto encoding = records::ExportEncodingFromName(parser.value(options.encoding));
        if (!encoding)
            return QStringLiteral("--encoding takes gbk or utf8");
        settings.encoding = *encoding;
    }
    return {};
}

QString readRange(const QCommandLineParser& parser, const ExportOptions& options,
                  records::RecordRange& range) {
    if (!parser.isSet(options.from) || !parser.isSet(options.to))
        return QStringLiteral("--from and --to are needed");
    range.from = QDate::fromString(parser.value(options.from), kDateFormat);
    range.to = QDate::fromString(parser.value(options.to), kDateFormat);
    if (!range.from.isValid() || !range.to.isValid())
        return QStringLiteral("dates are written YYYY-MM-DD");
    if (range.from > range.to)
        return QStringLiteral("--from is after --to");
    return {};
}

} // namespace

int RunExportCommand(const QStringList& arguments) {
    QCommandLineParser parser;
    const ExportOptions options;
    parser.addOptions({options.home, options.from, options.to, options.format, options.output,
                       options.fields, options.datePattern, options.idWidth, options.separator,
                       options.separatorCount, options.encoding, options.yes});
    if (!parser.parse(arguments))
        return usage(parser.errorText());
    if (!parser.positionalArguments().isEmpty())
        return usage(
            QStringLiteral("unexpected \"%1\"").arg(parser.positionalArguments().join(u' ')));
    records::RecordRange range;
    if (const QString problem = readRange(parser, options, range); !problem.isEmpty())
        return usage(problem);
    if (!parser.isSet(options.format) || parser.value(options.output).isEmpty())
        return usage(QStringLiteral("--format and --output are needed"));

    // The language decides the heading texts, and the settings file the code page, so they
    // come first.
    auto context = OpenCliContext(parser.value(options.home));
    if (!context)
        return ExitFailure;
    records::ExportSettings settings;
    settings.encoding = records::LoadExportEncoding(context->folder);
    if (const QString problem = readSettings(parser, options, settings); !problem.isEmpty())
        return usage(problem);

    // Counted first, so that nothing is asked about a file an empty range would not replace.
    const std::optional<qint64> total = records::CountRecords(*context->database, range);
    if (!total) {
        err() << "the records cannot be read\n";
        return ExitFailure;
    }
    if (*total == 0) {
        err() << records::NoRecordsMessage() << "\n";
        return ExitFailure;
    }

    const QString fileName =
        QFileInfo(records::ExportFileName(parser.value(options.output), settings.format))
            .absoluteFilePath();
    if (QFileInfo::exists(fileName) &&
        !Confirm(records::FileExistsQuestion(QFileInfo(fileName).fileName()),
                 parser.isSet(options.yes)))
        return ExitUsage;
    err() << "exporting " << *total << " records to " << fileName << "\n";
    err().flush();

    QDeadlineTimer nextReport(kProgressIntervalMs);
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
    std::signal(SIGINT, SIG_DFL);
    if (!result.ok) {
        err() << result.error << "\n";
        return ExitFailure;
    }
    err() << result.records << " records written" << (result.stopped ? ", stopped" : "") << "\n";
    QTextStream(stdout) << records::ExportedMessage(fileName) << "\n";
    return result.stopped ? ExitFailure : ExitSuccess;
}

} // namespace tavrel::cli

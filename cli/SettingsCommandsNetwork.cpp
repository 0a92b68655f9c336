/*
 * Reads and changes the network block of one terminal. kAddressOptions drives both the options of
 * network set and their parsing, and each entry points at the NetworkChanges field it fills.
 * Setting reads the whole block from the terminal and writes it back with the changes. A new IP
 * address is then also registered with the database.
 */
#include "ExitCode.h"
#include "SettingsCommandRun.h"
#include "SettingsCommands.h"
#include "engine/Handlers.h"
#include "settings/SettingsOperations.h"
#include "settings/SettingsStorage.h"

namespace tavrel::cli {
namespace {

using settings::NetworkField;

struct AddressOption {
    const char* name;
    const char* description;
    NetworkField field;
    // Pointer to the field of NetworkChanges that this option fills; runSet assigns through it
    // with .*.
    std::optional<QString> settings::NetworkChanges::*change;
};

// In the order the addresses are judged.
constexpr AddressOption kAddressOptions[] = {
    {"ip", "New IP address of the terminal.", NetworkField::IpAddress,
     &settings::NetworkChanges::ipAddress},
    {"gateway", "New default gateway.", NetworkField::Gateway, &settings::NetworkChanges::gateway},
    {"mask", "New subnet mask.", NetworkField::SubnetMask, &settings::NetworkChanges::subnetMask},
};

int runShow(const ParsedOptions& options) {
    return ReadNamedTerminal<settings::NetworkBlock>(
        options, "network show", settings::ReadNetwork,
        [](const settings::NetworkBlock& read, TerminalRun&) {
            // mac is printed although network set cannot change it.
            PrintKeyValues({{QStringLiteral("ip"), read.ipAddress()},
                            {QStringLiteral("gateway"), read.gateway()},
                            {QStringLiteral("mask"), read.subnetMask()},
                            {QStringLiteral("mac"), read.macAddress()}});
        });
}

int runSet(const ParsedOptions& options) {
    settings::NetworkChanges changes;
    for (const AddressOption& option : kAddressOptions) {
        const QString name = QString::fromLatin1(option.name);
        if (!options.isSet(name))
            continue;
        // Each given address must parse as dotted. The first bad one in table order ends the
        // command, and the refusal names its field.
        if (!settings::ParseDottedAddress(options.value(name)))
            return options.usageError(settings::NetworkRefusalText({option.field}));
        // The text is stored as typed, not in its parsed form.
        changes.*option.change = options.value(name);
    }
    // None of the three options is required by itself, so the need for at least one is checked
    // here.
    if (!changes.ipAddress && !changes.gateway && !changes.subnetMask)
        return options.usageError(QStringLiteral("give --ip, --gateway or --mask"));

    int exitCode = ExitFailure;
    const auto run = TerminalRun::Open(options, &exitCode);
    if (!run)
        return exitCode;
    const app::DatabaseConnection& db = *run->context().database;
    const engine::SelectedHandler handler{
        "network set", std::nullopt, [&](terminal::TerminalSession& session) {
            // The block goes back whole, so it is read first.
            const auto read = settings::ReadNetwork(session);
            if (!read || !settings::WriteNetwork(session, *read, changes))
                return false;
            // A failed registration only adds a notice: the terminal was written, so the handler
            // still reports success.
            if (changes.ipAddress &&
                !settings::RegisterNetworkAddress(session, db, *changes.ipAddress))
                run->view().showNotice(QStringLiteral("the terminal list keeps the old address"));
            return true;
        }};
    exitCode = RunOnNamedTerminal(*run, options, handler);
    // The notice is shown whatever the exit code; any code other than ExitSuccess gets the failure
    // text.
    const engine::MessageRef outcome =
        exitCode == ExitSuccess
            ? engine::MessageRef{"Msg58", "设置网络参数成功，需要重新启动考勤机！"}
            : engine::MessageRef{"Msg57", "设置网络参数失败！"};
    run->view().showNotice(outcome.text());
    return exitCode;
}

} // namespace

Command NetworkCommand() {
    Command set{.name = QStringLiteral("set"),
                .summary = QStringLiteral("change the network settings of one terminal; the "
                                          "terminal needs a restart to take them"),
                .options = {OneTerminalOption()},
                .run = runSet};
    // The address options follow the terminal option, in table order, and none is required.
    for (const AddressOption& option : kAddressOptions)
        set.options.append({.name = QString::fromLatin1(option.name),
                            .valueName = QStringLiteral("A.B.C.D"),
                            .description = QString::fromLatin1(option.description)});
    return {.name = QStringLiteral("network"),
            .summary = QStringLiteral("read or change the network settings of a terminal"),
            .subCommands = {{.name = QStringLiteral("show"),
                             .summary = QStringLiteral("print the network settings of one "
                                                       "terminal"),
                             .options = {OneTerminalOption()},
                             .run = runShow},
                            std::move(set)}};
}

} // namespace tavrel::cli

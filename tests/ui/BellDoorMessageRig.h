#pragma once

// Simulated terminals registered in a program folder of their own, for the bell schedule,
// door access and message dialogs opened from the main window: two terminals of a model with
// bell, door and messages, one of a model without them.
#include "LinkFixture.h"
#include "Simulator.h"
#include "WindowSession.h"
#include "app/ProgramFolder.h"
#include "app/SchemaUpgrade.h"
#include "app/SystemSettings.h"
#include "app/TerminalRegistry.h"
#include "settings/BellDoorCommands.h"

#include <QAbstractButton>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>

namespace tavrel::test {

inline constexpr int kDialogJobTimeoutMs = 20000;
inline constexpr std::uint32_t kHall = 301;  // "1[Hall]", extended model
inline constexpr std::uint32_t kGate = 302;  // "2[Gate]", extended model
inline constexpr std::uint32_t kPlain = 303; // "3[Plain]", a model without bell and door

struct BellDoorMessageRig {
    QTemporaryDir home;
    QString folder;
    std::unique_ptr<sim::Simulator> simulator;

    // Empty when all is set up, else what failed.
    QString start() {
        folder = app::ResolveProgramFolder(home.path());
        QList<sim::TerminalConfig> configs;
        for (const std::uint32_t serial : {kHall, kGate, kPlain})
            configs << simTerminal(serial, sim::Transport::Tcp);
        configs.last().model = QStringLiteral("A300");
        simulator = std::make_unique<sim::Simulator>(configs);
        QString error;
        if (!simulator->start(&error))
            return error;
        const auto endpoints = simulator->endpoints();
        auto opened = app::OpenDatabase(app::LoadSystemSettings(folder).DBConnection, folder);
        if (!opened.ok())
            return opened.error;
        app::PrepareSchema(*opened.connection);
        const QList<app::TerminalInput> terminals{
            {"1", "301", "Hall", 0, 0, app::kLinkModeNetwork, endpoints[0].address, 1},
            {"2", "302", "Gate", 0, 0, app::kLinkModeNetwork, endpoints[1].address, 1},
            {"3", "303", "Plain", 0, 0, app::kLinkModeNetwork, endpoints[2].address, 1}};
        for (const app::TerminalInput& input : terminals) {
            const auto result = app::AddTerminal(*opened.connection, input);
            if (!result.ok())
                return app::RegistryMessage(result);
        }
        for (const char* language : {"English.ini", "Chinese.ini"})
            if (!QFile::copy(QDir(QStringLiteral(TAVREL_LANG_DIR)).filePath(language),
                             home.filePath(QString::fromLatin1(language))))
                return QStringLiteral("cannot copy ") + QString::fromLatin1(language);
        return {};
    }

    sim::SimTerminalState state(std::uint32_t serial) const {
        return simulator->state(serial).value_or(sim::SimTerminalState{});
    }
    // How many requests with this command code the terminal heard.
    int heard(std::uint32_t serial, std::uint8_t command) const {
        int count = 0;
        for (const protocol::Request& request : state(serial).receivedCommands)
            count += request.command == command ? 1 : 0;
        return count;
    }
    void forgetCommands() {
        for (const std::uint32_t serial : {kHall, kGate, kPlain})
            simulator->updateState(serial,
                                   [](sim::SimTerminalState& s) { s.receivedCommands.clear(); });
    }
    QString machineInfoPath() const {
        return QDir(folder).filePath(QStringLiteral("MachineInfo.dat"));
    }
};

// The labels and buttons of a dialog whose caption does not fit the width they were given.
inline QStringList CutCaptions(QWidget* dialog) {
    QStringList cut;
    for (QLabel* label : dialog->findChildren<QLabel*>())
        if (label->isVisible() &&
            label->fontMetrics().horizontalAdvance(label->text()) > label->contentsRect().width())
            cut << label->objectName();
    for (QAbstractButton* button : dialog->findChildren<QAbstractButton*>()) {
        const QString text = QString(button->text()).remove(QLatin1Char('&'));
        if (button->isVisible() && !text.isEmpty() &&
            button->fontMetrics().horizontalAdvance(text) > button->width())
            cut << button->objectName();
    }
    return cut;
}

// Shows the dialog as it comes up, keeps a picture of it and notes the captions that do not
// fit, each with the name of the picture.
inline bool Shoot(QDialog& dialog, const QString& name, QStringList* cut) {
    dialog.show();
    if (!QTest::qWaitForWindowExposed(&dialog))
        return false;
    for (const QString& faulty : CutCaptions(&dialog))
        *cut << name + QLatin1Char(':') + faulty;
    return SaveShot(&dialog, name);
}

using DialogDrive = std::function<void(QDialog&)>;

// Lets `drive` work the dialog a command shows, while it is shown.
inline ui::DialogRunner ShowingRunner(const DialogDrive& drive) {
    return [drive](QDialog& dialog) {
        dialog.show();
        if (QTest::qWaitForWindowExposed(&dialog))
            drive(dialog);
        return dialog.result();
    };
}

// Opens the bell schedule or door access dialog with its ribbon button.
inline void OpenWithRibbonButton(Session& session, const char* button, const DialogDrive& drive) {
    session.window->bellDoorCommands()->setDialogRunner(ShowingRunner(drive));
    QTest::mouseClick(session.button(button), Qt::LeftButton);
}

// The rows of a screenshot test: the language and the dialog's caption in it.
inline void LanguageRows(const QString& chineseCaption, const QString& englishCaption) {
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("caption");
    QTest::newRow("Chinese") << QStringLiteral("Chinese") << chineseCaption;
    QTest::newRow("English") << QStringLiteral("English") << englishCaption;
}

// What a dialog showed in one language.
struct LanguageShot {
    QString caption;
    bool shot = false; // its picture was kept
    QStringList cut;   // captions that did not fit
};
// Switches the window to the language, opens the dialog with `open` and, after `prepare`,
// keeps its picture as "dialog-<name>-<language>".
inline LanguageShot ShootInLanguage(Session& session, const QString& language, const QString& name,
                                    const std::function<void(const DialogDrive&)>& open,
                                    const DialogDrive& prepare) {
    session.window->changeLanguage(language);
    LanguageShot result;
    open([&](QDialog& dialog) {
        prepare(dialog);
        result.caption = dialog.windowTitle();
        result.shot =
            Shoot(dialog, QStringLiteral("dialog-%1-%2").arg(name, language), &result.cut);
    });
    return result;
}

// What is wrong with a dialog's shot: no picture, another caption, captions cut; empty when
// nothing is.
inline QString ShotFaults(const LanguageShot& shown, const QString& caption) {
    QStringList faults = shown.cut;
    if (!shown.shot)
        faults << QStringLiteral("no picture");
    if (shown.caption != caption)
        faults << QStringLiteral("caption ") + shown.caption;
    return faults.join(QLatin1Char(' '));
}

} // namespace tavrel::test

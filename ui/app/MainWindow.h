#pragma once

#include "CommandEngine.h"
#include "ProgramStart.h"
#include "RegistryCommands.h"
#include "WindowOperationView.h"
#include "voice/PendingVoiceText.h"
#include "voice/VoiceThread.h"

#include <QMainWindow>
#include <memory>
#include <optional>

class QSplitter;

namespace tavrel::ui {

class AuditDock;
class BellDoorCommands;
class FleetDock;
class InfoPane;
class NetworkCommand;
class ParametersCommand;
class MessagesCommand;
class MonitoringWorkArea;
class PersonnelArea;
class PersonnelCommands;
class RecordNotices;
class ScheduleCommands;
class RecordsWorkArea;
class Ribbon;
class SettingsCommands;
class StatusArea;
class StatusListCommand;
class TerminalArea;
class TimecardArea;
class UnitInfoCommand;
class WorkAreas;

// The main window `TFrmMain`: the ribbon over the terminal area and the work areas, the status
// bar at the bottom. It wires commands to the engine and keeps no work area's logic itself.
class TFrmMain : public QMainWindow {
    Q_OBJECT
public:
    static constexpr int kDesignWidth = 1024;
    static constexpr int kDesignHeight = 754;
    static constexpr int kTerminalAreaHeight = 200;
    static constexpr int kTerminalAreaWidth = 420; // docked at the left
    static constexpr char kVersionSuffix[] = " V1.69";

    TFrmMain(ProgramContext& context, Prompter& prompter, QWidget* parent = nullptr);
    ~TFrmMain() override;

    Ribbon& ribbon() const { return *m_ribbon; }
    TerminalArea& terminalArea() const { return *m_terminals; }
    InfoPane& infoPane() const;
    WorkAreas& workAreas() const { return *m_workAreas; }
    StatusArea& statusArea() const { return *m_status; }
    // Nothing without a database.
    RegistryCommands* registryCommands() const { return m_registry; }
    SettingsCommands* settingsCommands() const { return m_settingsCommands; }
    UnitInfoCommand* unitInfoCommand() const { return m_unitInfo; }
    ParametersCommand* parametersCommand() const { return m_parameters; }
    NetworkCommand* networkCommand() const { return m_network; }
    // Nothing without a database.
    StatusListCommand* statusListCommand() const { return m_statusList; }
    BellDoorCommands* bellDoorCommands() const { return m_bellDoor; }
    // Nothing without a database.
    MessagesCommand* messagesCommand() const { return m_messages; }
    CommandEngine* commandEngine() const { return m_engine.get(); }
    RecordsWorkArea& recordsArea() const { return *m_records; }
    PersonnelArea& personnelArea() const { return *m_personnel; }
    TimecardArea& timecardArea() const { return *m_timecard; }
    MonitoringWorkArea& monitoringArea() const { return *m_monitoring; }
    // The notices of newly stored records while monitoring; nothing without a database.
    RecordNotices* recordNotices() const { return m_notices; }
    // `TVoiceThread`, running while speech is on.
    const voice::VoiceThread& voiceThread() const { return m_voice; }
    // Scheduled download; nothing without a database.
    ScheduleCommands* scheduleCommands() const { return m_schedule; }
    FleetDock& fleetDock() const { return *m_fleet; }
    AuditDock& auditDock() const { return *m_audit; }
    // Whether a job is on the engine thread.
    bool operationBusy() const { return m_engine && m_engine->busy(); }
    // The close found a job that did not end within CommandEngine::kCloseWaitMs: the engine
    // was left as it was, still in use by its thread, and the process must end without
    // destroying anything (std::_Exit).
    bool engineLeftRunning() const { return m_engineLeftRunning; }

    // `C_LanguageChange`: takes the named language file and relabels the window; a file that
    // cannot be used is reported and the language before it stays.
    void changeLanguage(const QString& name);
    // `S_blueClick`, `S_BlackClick`, `S_SilverClick`.
    void changeStyle(app::RibbonStyle style);
    // `S_UPClick` (true) and `S_LeftClick` (false).
    void dockTerminalList(bool top);
    bool terminalListAtTop() const;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildLayout();
    void buildDocks();
    void showDocksForTab(int tab);
    void wireCommands();
    void wireApplicationMenu();
    void wireSettingsDialogs();
    void wireNoticesAndSchedule();
    void applyStartSettings();
    void applyDeviceProfile();
    // `ApplyMainWindowTexts`.
    void applyTexts();
    void setControlsEnabled(engine::Controls controls, bool enabled);
    // Reads the fleet's health again now if its dock is on the tab in front, else when that
    // tab comes to front.
    void refreshFleet();
    void runBatch(const engine::BatchHandler& handler);
    void runRecords(CommandEngine::RecordCommand command);
    void runSelected(const engine::SelectedHandler& handler, int row);
    void showFloor(std::optional<int> floor);
    void tabChanged(int tab);
    bool saveShutdownState();
    // Stops the running job, shows that it is stopping and waits for the engine thread to end
    // it (the window is painted meanwhile), then destroys the engine.
    void endEngine();

    ProgramContext& m_context;
    Prompter& m_prompter;
    Ribbon* m_ribbon = nullptr;
    TerminalArea* m_terminals = nullptr;
    QSplitter* m_splitter = nullptr;
    WorkAreas* m_workAreas = nullptr;
    StatusArea* m_status = nullptr;
    RegistryCommands* m_registry = nullptr;
    SettingsCommands* m_settingsCommands = nullptr;
    UnitInfoCommand* m_unitInfo = nullptr;
    ParametersCommand* m_parameters = nullptr;
    NetworkCommand* m_network = nullptr;
    StatusListCommand* m_statusList = nullptr;
    BellDoorCommands* m_bellDoor = nullptr;
    MessagesCommand* m_messages = nullptr;
    RecordsWorkArea* m_records = nullptr;
    PersonnelArea* m_personnel = nullptr;
    TimecardArea* m_timecard = nullptr;
    PersonnelCommands* m_personnelCommands = nullptr;
    MonitoringWorkArea* m_monitoring = nullptr;
    FleetDock* m_fleet = nullptr;
    AuditDock* m_audit = nullptr;
    std::unique_ptr<WindowOperationView> m_view;
    std::unique_ptr<CommandEngine> m_engine; // after m_view: it reports through it
    voice::PendingVoiceText m_voiceText;     // outlives the voice thread
    voice::VoiceThread m_voice;
    RecordNotices* m_notices = nullptr;
    ScheduleCommands* m_schedule = nullptr;
    // What running jobs hold disabled now; a job and the engine around it ask for some of it
    // twice, and only a change is shown.
    engine::Controls m_disabledControls;
    // The fleet dock missed the end of a job while another tab was in front.
    bool m_fleetStale = false;
    bool m_closing = false;
    bool m_engineLeftRunning = false;
};

} // namespace tavrel::ui

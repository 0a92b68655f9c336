/*
 * Holds a link to the terminal at the given row through the engine and, once the terminal is
 * reached, runs the information dialog while the link is held. When the dialog closes, it releases
 * the link and emits finished. An unreachable terminal gets finished without a dialog. Each
 * reading the dialog asks for is posted to the held link, and its result comes back through a
 * queued call on this object.
 */
#include "terminal/UnitInfoCommand.h"

#include "app/TerminalListModel.h"
#include "terminal/UnitInfoDialog.h"

#include <QPointer>

namespace tavrel::ui {

UnitInfoCommand::UnitInfoCommand(CommandEngine& engine, TerminalListModel& terminals,
                                 Prompter& prompter, qint32 deviceType, QWidget* window)
    : QObject(window), m_engine(engine), m_terminals(terminals), m_prompter(prompter),
      m_deviceType(deviceType), m_window(window),
      m_runDialog([](QDialog& dialog) { return dialog.exec(); }) {}

bool UnitInfoCommand::start(int row) {
    // A negative row means that no terminal is highlighted.
    if (row < 0)
        return false;
    return m_engine.startHeld(m_terminals.items(), row, this, [this](bool reached) {
        if (reached)
            showDialog();
        else
            emit finished();
    });
}

void UnitInfoCommand::showDialog() {
    // The dialog's reads run where the link lives and come back to the dialog's thread; a
    // reading that ends after the dialog has gone is dropped.
    auto reader = [this](UnitInfoDialog::UnitInfoResult done) {
        const bool posted = m_engine.postToHeld([this, done](terminal::TerminalSession& session) {
            const std::optional<terminal::UnitInfo> info = terminal::ReadUnitInfo(session);
            QMetaObject::invokeMethod(
                this,
                [this, done, info] {
                    // m_dialog goes null once the dialog is destroyed, so a reading that comes
                    // back later is dropped instead of reaching a dialog that no longer exists.
                    if (m_dialog)
                        done(info);
                },
                Qt::QueuedConnection);
        });
        // When posting fails, done gets nothing at once, so the dialog enables Get again and shows
        // its failure notice.
        if (!posted)
            done(std::nullopt);
    };
    {
        UnitInfoDialog dialog(
            reader, m_deviceType,
            [this](QWidget*, const QString& text) { m_prompter.notice(text); }, m_window);
        m_dialog = &dialog;
        m_runDialog(dialog);
    }
    // The link stays held for the whole life of the dialog and is released only after it has been
    // destroyed.
    m_engine.releaseHeld();
    emit finished();
}

} // namespace tavrel::ui

#pragma once

// The program folder the personnel window tests start from: a real SQLite database, terminal 1
// a simulated terminal over TCP, terminal 10 one that never answers, and the top-level
// department; with the helpers that show the personnel tab and read what its grid lists.
#include "LinkFixture.h"
#include "Simulator.h"
#include "WindowSession.h"
#include "app/ProgramFolder.h"
#include "app/SchemaUpgrade.h"
#include "app/SystemSettings.h"
#include "app/TerminalRegistry.h"
#include "personnel/DepartmentTree.h"
#include "personnel/PersonGridModel.h"
#include "personnel/PersonnelArea.h"

#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>

namespace tavrel::test {

inline constexpr int kPersonnelWaitMs = 20000;

struct PersonnelRig {
    static constexpr int kSimSerial = 301;

    QTemporaryDir home;
    QString folder;
    std::unique_ptr<sim::Simulator> sim;
    std::unique_ptr<app::DatabaseConnection> db;
    int head = 0; // the top-level department

    // What went wrong; empty when the folder is ready.
    QString start() {
        folder = app::ResolveProgramFolder(home.path());
        sim = std::make_unique<sim::Simulator>(
            QList<sim::TerminalConfig>{simTerminal(kSimSerial, sim::Transport::Tcp)});
        QString error;
        if (!sim->start(&error))
            return error;
        auto opened = app::OpenDatabase(app::LoadSystemSettings(folder).DBConnection, folder);
        if (!opened.ok())
            return opened.error;
        db = std::move(opened.connection);
        app::PrepareSchema(*db);
        if (!app::EnsureProgramFolders(folder))
            return QStringLiteral("no program folders");
        const QList<app::TerminalInput> terminals{
            {"1", "301", "Gate", 0, 0, app::kLinkModeNetwork, sim->endpoints()[0].address, 1},
            {"10", "310", "Far", 0, 0, app::kLinkModeNetwork,
             QStringLiteral("127.0.0.1:%1").arg(closedPort()), 1}};
        for (const app::TerminalInput& input : terminals) {
            const auto result = app::AddTerminal(*db, input);
            if (!result.ok())
                return app::RegistryMessage(result);
        }
        const auto tree = personnel::LoadDepartmentTree(*db);
        if (!tree || !tree->defaultDepartment())
            return QStringLiteral("no top-level department");
        head = *tree->defaultDepartment();
        return {};
    }
};

inline ui::PersonnelArea& AreaOf(const Session& session) {
    return session.window->personnelArea();
}

// Brings the personnel tab to front; true once its first query is listed.
inline bool ShowPersonnelTab(const Session& session) {
    session.window->ribbon().tabs()->setCurrentIndex(ui::Ribbon::PersonnelTab);
    return QTest::qWaitFor([&] { return !AreaOf(session).listing(); }, kPersonnelWaitMs);
}

// The persons listed once the last query has been read.
inline QStringList ListedUserids(const Session& session) {
    if (!QTest::qWaitFor([&] { return !AreaOf(session).listing(); }, kPersonnelWaitMs))
        return {QStringLiteral("still listing")};
    return AreaOf(session).model().userids();
}

} // namespace tavrel::test

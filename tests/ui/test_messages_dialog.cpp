// The message dialog opened with the terminal list's pop-up entry of the main window, over a
// link held to a simulated terminal while it is shown; names come from the program's database.
#include "BellDoorMessageRig.h"
#include "app/InfoPane.h"
#include "protocol/CommandCodes.h"
#include "settings/MessagesCommand.h"

#include <QComboBox>
#include <QDateEdit>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTableWidget>
#include <QTreeView>
#include <QtTest>

using namespace tavrel;
using settings::TerminalMessage;
using test::kHall;

namespace {

using Rows = QList<QStringList>;

// Builds the bytes a simulated terminal keeps in one message slot by encoding person, dates and
// text. It takes the QByteArray alternative with std::get, which throws std::bad_variant_access if
// the encoder returns its other alternative, so the values given here must be ones the encoder
// accepts.
QByteArray Stored(std::uint64_t person, QDate start, QDate end, const QString& text) {
    return std::get<QByteArray>(settings::EncodeMessage({person, start, end, text}));
}

// Looks the table up by object name and returns null if there is none; no caller checks for null.
QTableWidget* Grid(QDialog& dialog) {
    return dialog.findChild<QTableWidget*>(QStringLiteral("cxGrid1"));
}

// Copies every cell's text, row by row and column by column in the grid's own order, so the result
// can be compared with the kPublic-style rows below. It calls item()->text() on every cell, so
// every cell must hold an item.
Rows Listed(QDialog& dialog) {
    Rows rows;
    QTableWidget* grid = Grid(dialog);
    for (int row = 0; row < grid->rowCount(); ++row) {
        QStringList cells;
        for (int column = 0; column < grid->columnCount(); ++column)
            cells << grid->item(row, column)->text();
        rows << cells;
    }
    return rows;
}

QPushButton* Button(QDialog& dialog, const char* name) {
    return dialog.findChild<QPushButton*>(QString::fromLatin1(name));
}

// Presses a button and waits until its exchange with the terminal is over.
bool Press(QDialog& dialog, const char* name) {
    QPushButton* button = Button(dialog, name);
    QTest::mouseClick(button, Qt::LeftButton);
    // Success means the button is enabled again before the timeout. If the dialog never disabled
    // it, the wait ends at once. If it stays disabled, the result is false and the callers stop
    // driving the dialog.
    return QTest::qWaitFor([&] { return button->isEnabled(); }, test::kDialogJobTimeoutMs);
}

// The kind is a combo index: as readAddDeleteOnTerminal expects, index 0 adds a private message
// (私人消息) and index 1 a public one (公共消息) whose number shows 0.
void Fill(QDialog& dialog, int kind, const QString& person, const QString& text) {
    dialog.findChild<QComboBox*>(QStringLiteral("E_Flag"))->setCurrentIndex(kind);
    auto* number = dialog.findChild<QLineEdit*>(QStringLiteral("E_Userid"));
    // The number is typed only while the field is enabled; for a public message the dialog
    // disables it, so the given person is ignored.
    if (number->isEnabled()) {
        number->clear();
        QTest::keyClicks(number, person);
    }
    // The fixed dates 2025-01-06 to 2025-01-31 are the ones the added rows in
    // readAddDeleteOnTerminal are expected to show.
    dialog.findChild<QDateEdit*>(QStringLiteral("S_Date"))->setDate(QDate(2025, 1, 6));
    dialog.findChild<QDateEdit*>(QStringLiteral("E_Date"))->setDate(QDate(2025, 1, 31));
    auto* field = dialog.findChild<QLineEdit*>(QStringLiteral("E_Text"));
    field->clear();
    // Typed key by key, Chinese too, so that whatever limits the edit applies to typing holds.
    for (const QChar character : text)
        QTest::sendKeyEvent(QTest::Click, field, Qt::Key_unknown, QString(character),
                            Qt::NoModifier);
}

// Selects the listed rows of these slots, as a click with Ctrl held would.
void SelectSlots(QDialog& dialog, const QStringList& slotNumbers) {
    QTableWidget* grid = Grid(dialog);
    // Clearing first keeps rows selected by an earlier step out of the new selection; rows are
    // matched by the slot number in column 0.
    grid->clearSelection();
    for (int row = 0; row < grid->rowCount(); ++row)
        if (slotNumbers.contains(grid->item(row, 0)->text()))
            grid->selectionModel()->select(grid->model()->index(row, 0),
                                           QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

// The expected grid rows for the three slots that init() seeds, in column order: slot, kind,
// person number, name, start, end, text. The name is blank for a public message and for person 77,
// who is not in the database. 张三 comes from the Userinfo row that initTestCase inserts for 123.
const QStringList kPublic{"0", "公共消息", "0", "", "2024-03-05", "2024-03-31", "Hello all"};
const QStringList kPrivate{"2", "私人消息", "123", "张三", "2024-04-01", "2024-04-30", "你好"};
const QStringList kStranger{"4", "私人消息", "77", "", "2024-05-01", "2024-05-02", "Gone"};

} // namespace

// One rig serves every test; init() reseeds the terminal's slots and forgets its commands, but it
// does not clear fault plans.
class TestMessagesDialog : public QObject {
    Q_OBJECT

    test::BellDoorMessageRig m_rig;

    // Highlights the terminal's row and chooses the pop-up entry; `drive` works the dialog while
    // it is shown. True when the command ended and gave the link back.
    bool openWithPopUp(test::Session& session, int row, const test::DialogDrive& drive) {
        ui::MessagesCommand* command = session.window->messagesCommand();
        // Without a messages command there is nothing to open, which fails the caller's QVERIFY.
        if (!command)
            return false;
        // The runner is installed before the entry is triggered, so the given steps run while the
        // dialog is shown.
        command->setDialogRunner(test::ShowingRunner(drive));
        // The spy exists before the trigger, so a finished signal emitted during trigger() is
        // kept; that is why isEmpty is checked before waiting below.
        QSignalSpy finished(command, &ui::MessagesCommand::finished);
        QTreeView* list = session.window->terminalArea().list();
        // The row chooses the terminal: row 0 is the Hall terminal the tests seed, and row 2 is
        // the model without messages.
        list->setCurrentIndex(list->model()->index(row, 0));
        // The context-menu signal is invoked at a fixed point instead of a real right-click, so
        // that the pop-up entries are updated for the current row.
        QMetaObject::invokeMethod(list, "customContextMenuRequested", Q_ARG(QPoint, QPoint(5, 5)));
        QMenu* popUp = session.window->terminalArea().popUpMenu();
        QAction* entry = popUp->findChild<QAction*>(QStringLiteral("S_Message"));
        const bool offered = entry->isEnabled() && entry->isVisible();
        // The menu is only inspected, so it is hidden again before the entry is triggered
        // directly.
        popUp->hide();
        if (!offered)
            return false;
        entry->trigger();
        // True only when the command has finished and the engine has become idle, each within the
        // timeout.
        return (!finished.isEmpty() || finished.wait(test::kDialogJobTimeoutMs)) &&
               session.window->commandEngine()->waitIdle(test::kDialogJobTimeoutMs);
    }

private slots:
    void initTestCase() {
        // The rig reports failure as error text; empty text means it started.
        const QString error = m_rig.start();
        QVERIFY2(error.isEmpty(), qPrintable(error));
        auto opened =
            app::OpenDatabase(app::LoadSystemSettings(m_rig.folder).DBConnection, m_rig.folder);
        QVERIFY2(opened.ok(), qPrintable(opened.error));
        QSqlQuery query(opened.connection->database());
        // A department and person 123 named 张三 are added so that the name column can resolve that
        // number. The department id is read back because the insert does not give it.
        QVERIFY(query.exec(
            QStringLiteral("Insert into Dept(DeptName, SupDeptid) values('人事部', 0)")));
        QVERIFY(query.exec(QStringLiteral("Select Deptid from Dept where DeptName='人事部'")) &&
                query.next());
        const QString dept = query.value(0).toString();
        QVERIFY(query.exec(
            QStringLiteral("Insert into Userinfo(Userid, Name, Deptid) values('123', '张三', %1)")
                .arg(dept)));
    }
    void init() {
        // Forgetting commands keeps the heard counts to the current test. Slots 0, 2 and 4 are
        // filled and 1 and 3 stay free, which is where the added messages are expected.
        m_rig.forgetCommands();
        m_rig.simulator->updateState(kHall, [](sim::SimTerminalState& state) {
            // Every slot is emptied before seeding, so messages added or deleted by an earlier
            // test do not remain.
            state.settings.messages = {};
            state.settings.messages[0] =
                Stored(0, QDate(2024, 3, 5), QDate(2024, 3, 31), QStringLiteral("Hello all"));
            state.settings.messages[2] =
                Stored(123, QDate(2024, 4, 1), QDate(2024, 4, 30), QStringLiteral("你好"));
            state.settings.messages[4] =
                Stored(77, QDate(2024, 5, 1), QDate(2024, 5, 2), QStringLiteral("Gone"));
        });
    }

    // Read, add a private and a public message, read again, delete two, delete all: each
    // step shows what the terminal holds then.
    void readAddDeleteOnTerminal() {
        test::Session session(m_rig.folder);
        Rows first;
        Rows afterAdding;
        Rows afterDeleting;
        Rows afterAll;
        QString publicNumber;
        bool numberEnabled = true;
        // A step that does not finish returns early, leaving the later Rows empty so that the
        // comparisons below fail instead of waiting.
        QVERIFY(openWithPopUp(session, 0, [&](QDialog& dialog) {
            if (!Press(dialog, "S_Read"))
                return;
            first = Listed(dialog);
            Fill(dialog, 0, QStringLiteral("123"), QStringLiteral("Meeting at 9"));
            if (!Press(dialog, "S_Add"))
                return;
            Fill(dialog, 1, QString(), QStringLiteral("Closed Monday"));
            // Read after kind 1 is chosen, to check that a public message forces number 0 in a
            // disabled field.
            publicNumber = dialog.findChild<QLineEdit*>(QStringLiteral("E_Userid"))->text();
            numberEnabled = dialog.findChild<QLineEdit*>(QStringLiteral("E_Userid"))->isEnabled();
            if (!Press(dialog, "S_Add") || !Press(dialog, "S_Read"))
                return;
            afterAdding = Listed(dialog);
            // Slots 0 and 4 are the first and last rows, so the deletion spans the whole list.
            SelectSlots(dialog, {QStringLiteral("0"), QStringLiteral("4")});
            if (!Press(dialog, "S_Delsel"))
                return;
            afterDeleting = Listed(dialog);
            if (!Press(dialog, "S_Delall"))
                return;
            afterAll = Listed(dialog);
        }));
        QCOMPARE(first, (Rows{kPublic, kPrivate, kStranger}));
        QCOMPARE(publicNumber, QStringLiteral("0"));
        QVERIFY(!numberEnabled);
        // The terminal put the new messages into its first free slots.
        const QStringList added{"1",          "私人消息",   "123",         "张三",
                                "2025-01-06", "2025-01-31", "Meeting at 9"};
        const QStringList addedPublic{"3",          "公共消息",     "0", "", "2025-01-06",
                                      "2025-01-31", "Closed Monday"};
        QCOMPARE(afterAdding, (Rows{kPublic, added, kPrivate, addedPublic, kStranger}));
        // Taken right after deleting without another read, so the dialog itself removes the rows
        // it deleted; compare refusedDelete, where a failed delete leaves the rows in place.
        QCOMPARE(afterDeleting, (Rows{added, kPrivate, addedPublic}));
        QCOMPARE(afterAll, Rows{});

        // The prompter records each prompt as kind:text, and confirmations are answered ok, so
        // both deletions go ahead.
        QCOMPARE(session.prompter.asked,
                 (QStringList{"notice:增加消息成功！", "notice:增加消息成功！",
                              "confirm:ok: 确定要删除选中的消息吗？", "notice:删除消息完成！",
                              "confirm:ok: 确定要删除所有的消息吗？", "notice:删除消息完成！"}));
        const sim::SimTerminalState state = m_rig.state(kHall);
        // Every slot on the terminal must be empty after the delete-all.
        for (const auto& slot : state.settings.messages)
            QVERIFY(!slot);
        QStringList deletes;
        for (const protocol::Request& request : state.receivedCommands)
            if (request.command == protocol::Command::DeleteMessage)
                deletes << QString::number(quint8(request.data.isEmpty() ? 0 : request.data[0]));
        QCOMPARE(deletes, (QStringList{"0", "4", "255"}));
        const QStringList lines = session.paneLines();
        // Two reads: the first press of S_Read and the one after adding.
        QCOMPARE(lines.count(QStringLiteral("1[Hall]读取消息索引完成")), 2);
        QCOMPARE(lines.count(QStringLiteral("1[Hall]增加消息成功")), 2);
        QVERIFY(!session.window->operationBusy());
        QCOMPARE(session.reachedColumn().value(0), QStringLiteral("1"));
    }

    // What the dialog refuses is never sent.
    void refusedMessage_data() {
        QTest::addColumn<QString>("person");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("notice");
        // Kind 0 is private, so an empty number is incomplete input.
        QTest::newRow("no number") << QString() << "Hi"
                                   << "消息资料输入不完整！";
        QTest::newRow("no text") << "123" << QString() << "消息资料输入不完整！";
        // No person 999 exists in the database.
        QTest::newRow("unknown person") << "999"
                                        << "Hi"
                                        << "输入的人员编号不存在，请检查！";
        // 25 Chinese characters of two bytes each: the terminal would lose the last one.
        QTest::newRow("text over 48 bytes") << "123" << QString(25, QChar(0x6D88))
                                            << "消息内容占 50 字节，终端最多只能保存 48 字节！";
        // The notice names the character that GBK cannot hold.
        QTest::newRow("character GBK lacks")
            << "123" << QStringLiteral("Nguy\u1EC5n")
            << "消息内容中的字符“\u1EC5”终端无法保存(只能用GBK字符)！";
    }

    // The count below the text says how many of the terminal's 48 bytes the text takes, as it
    // is typed, and stands out once the text does not fit.
    void byteCountAsTyped_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("count");
        QTest::addColumn<bool>("fits");
        QTest::newRow("empty") << QString() << "0/48 字节" << true;
        QTest::newRow("letters") << "Hi all"
                                 << "6/48 字节" << true;
        // 24 characters × 2 bytes = 48, which fits exactly; the 25 below make 50.
        QTest::newRow("24 Chinese characters")
            << QString(24, QChar(0x6D88)) << "48/48 字节" << true;
        QTest::newRow("25 Chinese characters")
            << QString(25, QChar(0x6D88)) << "50/48 字节" << false;
        // The count still says 6 for the six characters, but the text does not fit because one
        // character is outside GBK, so fitting is not judged by bytes alone.
        QTest::newRow("character GBK lacks")
            << QStringLiteral("Nguy\u1EC5n") << "6/48 字节" << false;
    }
    void byteCountAsTyped() {
        QFETCH(QString, text);
        QFETCH(QString, count);
        QFETCH(bool, fits);
        test::Session session(m_rig.folder);
        QString shown;
        bool visible = false;
        QColor colour;
        QColor normal;
        QVERIFY(openWithPopUp(session, 0, [&](QDialog& dialog) {
            auto* label = dialog.findChild<QLabel*>(QStringLiteral("L_TextBytes"));
            if (!label)
                return;
            // The colour is read before anything is typed, so it is the label's normal colour to
            // compare with afterwards.
            normal = label->palette().color(QPalette::WindowText);
            Fill(dialog, 0, QStringLiteral("123"), text);
            shown = label->text();
            visible = label->isVisible();
            colour = label->palette().color(QPalette::WindowText);
        }));
        QCOMPARE(shown, count);
        QVERIFY(visible);
        // The colour must differ exactly when the text does not fit.
        QCOMPARE(colour != normal, !fits);
    }
    void refusedMessage() {
        QFETCH(QString, person);
        QFETCH(QString, text);
        QFETCH(QString, notice);
        test::Session session(m_rig.folder);
        QVERIFY(openWithPopUp(session, 0, [&](QDialog& dialog) {
            Fill(dialog, 0, person, text);
            // The press result is ignored, because the outcome is judged by the single notice, by
            // no AddMessage being heard and by slot 1 staying empty.
            Press(dialog, "S_Add");
        }));
        QCOMPARE(session.prompter.asked, QStringList{QStringLiteral("notice:") + notice});
        QCOMPARE(m_rig.heard(kHall, protocol::Command::AddMessage), 0);
        // Slot 1 is the first free slot after init(), where an add would have landed.
        QVERIFY(m_rig.state(kHall).settings.messages[1] == std::nullopt);
    }

    // A terminal that refuses to delete one message of a selection stops the deleting there;
    // the list keeps its rows until read again.
    void refusedDelete() {
        sim::FaultPlan refuse;
        refuse.refusedCommand = protocol::Command::DeleteMessage;
        m_rig.simulator->setFaults(kHall, refuse);
        test::Session session(m_rig.folder);
        Rows after;
        QVERIFY(openWithPopUp(session, 0, [&](QDialog& dialog) {
            if (!Press(dialog, "S_Read"))
                return;
            SelectSlots(dialog, {QStringLiteral("2"), QStringLiteral("4")});
            // The rows are only listed if the delete exchange ended in time.
            if (Press(dialog, "S_Delsel"))
                after = Listed(dialog);
        }));
        // The fault is cleared here because init() does not reset fault plans and the rig is
        // shared with later tests.
        m_rig.simulator->setFaults(kHall, {});
        QCOMPARE(after, (Rows{kPublic, kPrivate, kStranger}));
        // The first prompt, the confirmation, is skipped.
        QCOMPARE(session.prompter.asked.mid(1), QStringList{"notice:删除消息失败！"});
        // Only the request for slot 2 was sent; the refusal stopped slot 4's request.
        QCOMPARE(m_rig.heard(kHall, protocol::Command::DeleteMessage), 1);
    }

    // A model without messages gets its line and no dialog; the link is given back.
    void modelWithoutMessages() {
        test::Session session(m_rig.folder);
        bool shown = false;
        // The command still has to finish and give the link back, even though no dialog appears.
        QVERIFY(openWithPopUp(session, 2, [&](QDialog&) { shown = true; }));
        QVERIFY(!shown);
        // Retried until the timeout, because the pane line may come after the command finishes.
        QTRY_VERIFY_WITH_TIMEOUT(
            session.paneLines().contains(QStringLiteral("3[Plain]该机型无此功能A300")),
            test::kDialogJobTimeoutMs);
        QVERIFY(!session.window->operationBusy());
    }

    void screenshots_data() {
        // One data row per language, each with the caption the screenshot must carry.
        test::LanguageRows(QStringLiteral("消息管理(适应于MK700)"),
                           QStringLiteral("Messages (MK700)"));
    }
    void screenshots() {
        QFETCH(QString, language);
        QFETCH(QString, caption);
        test::Session session(m_rig.folder);
        bool released = false;
        QStringList kinds;
        QString count;
        const test::LanguageShot shown = test::ShootInLanguage(
            session, language, QStringLiteral("messages"),
            [&](const test::DialogDrive& drive) { released = openWithPopUp(session, 0, drive); },
            [&](QDialog& dialog) {
                if (Press(dialog, "S_Read"))
                    for (const QStringList& row : Listed(dialog))
                        kinds << row.value(1);
                // Meeting at 9 is 12 ASCII bytes, hence 12/48 in either language.
                Fill(dialog, 0, QStringLiteral("123"), QStringLiteral("Meeting at 9"));
                if (auto* label = dialog.findChild<QLabel*>(QStringLiteral("L_TextBytes")))
                    count = label->text();
            });
        QVERIFY(released);
        const QStringList expected =
            language == QStringLiteral("English")
                ? QStringList{"Public Message", "Private Message", "Private Message"}
                : QStringList{"公共消息", "私人消息", "私人消息"};
        QCOMPARE(kinds, expected);
        QCOMPARE(count, language == QStringLiteral("English") ? QStringLiteral("12/48 bytes")
                                                              : QStringLiteral("12/48 字节"));
        // Empty when the screenshot shows nothing wrong for this caption.
        const QString faults = test::ShotFaults(shown, caption);
        QVERIFY2(faults.isEmpty(), qPrintable(faults));
    }
};

// QTEST_MAIN because the test shows widgets.
QTEST_MAIN(TestMessagesDialog)
#include "test_messages_dialog.moc"

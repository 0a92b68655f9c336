// The main window's own settings and looks: login at start-up, language and colour scheme,
// docking of the terminal list, the feature profile, and the terminal-information command
// over a held link to a simulated terminal.
#include "../records/RecordFixture.h"
#include "LinkFixture.h"
#include "Simulator.h"
#include "WindowSession.h"
#include "app/ActiveLanguage.h"
#include "app/ColourScheme.h"
#include "app/IniFile.h"
#include "app/ProgramFolder.h"
#include "app/QtTranslations.h"
#include "app/QuickAccessBar.h"
#include "app/SchemaUpgrade.h"
#include "app/SettingsCommands.h"
#include "app/StatusArea.h"
#include "app/TerminalRegistry.h"
#include "app/WorkAreas.h"
#include "records/RecordGridModel.h"
#include "records/RecordsWorkArea.h"
#include "terminal/UnitInfoCommand.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QStackedWidget>
#include <QTabBar>
#include <QTableView>
#include <QToolButton>
#include <QTreeView>
#include <QTreeWidget>
#include <QtTest>

using namespace tavrel;

namespace {

// Upper bound for every wait on a background job in this file: signal spies, QTRY loops and the
// command engine's waitIdle.
constexpr int kJobTimeoutMs = 20000;

// An unreadable or missing file gives an empty array, so a later contains() check fails with the
// empty text as its message instead of stopping the test.
QByteArray ReadFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Succeeds only if the file opened for truncation and the whole byte array was written; used to
// seed the settings file before a session starts and to write a language file.
bool WriteFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size();
}

// The stop button's panel shows as a frame around the button.
QColor PanelFrameColour(QWidget* panel) {
    // Reads the pixel one step in from the panel's top-left corner of a fresh grab, which
    // colourSchemes compares against the colour listed for each scheme.
    return panel->grab().toImage().pixelColor(1, 1);
}

// Every line of a caption fits the width its widget gives it.
bool CaptionFits(const QString& caption, const QFontMetrics& metrics, int width) {
    // Captions may span lines joined by '\n'; each line is measured on its own, so "Sync\nTime"
    // fits if the wider of its two lines fits.
    for (const QString& line : caption.split(u'\n'))
        if (metrics.horizontalAdvance(line) > width)
            return false;
    return true;
}

// The failures of one area of the ribbon at the window's width: captions cut, widgets that
// run into each other or past the window's right edge.
QStringList RibbonFaults(QWidget* window, QWidget* page) {
    // Faults are collected as text rather than failing at once, so one run reports every cut
    // caption and overlap on the page.
    QStringList faults;
    // Window width in window coordinates; QRect::right() is x + width - 1, so at width 1024 a
    // group at x 900 that is 124 wide ends at 1023 and passes, while one 125 wide ends at 1024 and
    // is reported.
    const int right = window->width();
    QList<QGroupBox*> groups;
    // Hidden groups are neither checked nor used as neighbours in the overlap test below.
    for (QGroupBox* group : page->findChildren<QGroupBox*>())
        if (group->isVisible())
            groups << group;
    for (QGroupBox* group : groups) {
        // Groups may have different parents, so each rectangle is mapped into the window's
        // coordinates before they are compared.
        const QRect box(group->mapTo(window, QPoint(0, 0)), group->size());
        if (box.right() >= right)
            faults << group->objectName() + QStringLiteral(" runs past the window");
        // The title must fit in the group's width less 4 pixels.
        if (!CaptionFits(group->title(), group->fontMetrics(), group->width() - 4))
            faults << group->objectName() + QStringLiteral(" title cut");
        // Every ordered pair is tested, so two overlapping groups are reported twice, once from
        // each side.
        for (QGroupBox* other : groups)
            if (other != group &&
                box.intersects(QRect(other->mapTo(window, QPoint(0, 0)), other->size())))
                faults << group->objectName() + QStringLiteral(" overlaps ") + other->objectName();
        // The group's buttons, and the fields of the containers it holds.
        QList<QWidget*> parts;
        // Looks only at direct children: a tool button is a part itself, and any other visible
        // child is treated as a container whose direct visible children become parts, one level
        // down and no deeper.
        for (QWidget* child : group->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (!child->isVisible())
                continue;
            if (qobject_cast<QToolButton*>(child)) {
                parts << child;
                continue;
            }
            for (QWidget* field : child->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
                if (field->isVisible())
                    parts << field;
        }
        for (QWidget* part : parts) {
            // A part can be a grandchild of the group, so it is mapped into the group's
            // coordinates before the containment test.
            const QRect area(part->mapTo(group, QPoint(0, 0)), part->size());
            // Unnamed widgets are named by class and text, e.g. "QLabel:From"; a widget without a
            // text property gives an empty string after the colon.
            const QString name = part->objectName().isEmpty()
                                     ? part->metaObject()->className() + QStringLiteral(":") +
                                           part->property("text").toString()
                                     : part->objectName();
            // The part must lie wholly inside the group's own rectangle.
            if (!group->rect().contains(area))
                faults << name + QStringLiteral(" outside its group");
            if (auto* button = qobject_cast<QToolButton*>(part)) {
                const QFontMetrics metrics = button->fontMetrics();
                // Same 4-pixel allowance as for group titles.
                if (!CaptionFits(button->text(), metrics, button->width() - 4))
                    faults << name + QStringLiteral(" caption cut: ") + button->text();
                // Lines are counted as newlines plus one; with a 32-pixel icon, a line spacing of
                // 17 and two lines the caption needs 66 pixels, so a 60-pixel button is reported.
                const int lines = int(button->text().count(u'\n')) + 1;
                if (button->iconSize().height() + lines * metrics.lineSpacing() > button->height())
                    faults << name + QStringLiteral(" caption too tall");
            }
            // Labels are measured against their full width, without the 4-pixel allowance.
            if (auto* label = qobject_cast<QLabel*>(part))
                if (!CaptionFits(label->text(), label->fontMetrics(), label->width()))
                    faults << name + QStringLiteral(" caption cut");
            // Overlap is only tested between parts with the same parent, using positions in that
            // parent; parts in different containers are never compared, and each overlapping pair
            // is reported twice.
            for (QWidget* other : parts)
                if (other != part && other->parentWidget() == part->parentWidget() &&
                    QRect(part->pos(), part->size()).intersects(QRect(other->pos(), other->size())))
                    faults << name + QStringLiteral(" overlaps ") + other->objectName();
        }
    }
    return faults;
}

// Header captions and cells of a grid that are cut (elided) at its column widths.
QStringList GridFaults(QAbstractItemView* view, QHeaderView* header) {
    // A visible column is reported twice at most: once if the header is narrower than its own
    // caption's hint, once if narrower than the widest cell the view measures for it.
    QStringList faults;
    for (int column = 0; column < header->count(); ++column) {
        // Hidden columns take no room on screen, so their widths are not checked.
        if (header->isSectionHidden(column))
            continue;
        const QString caption =
            view->model()->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
        if (header->sectionSize(column) < header->sectionSizeHint(column))
            faults << caption + QStringLiteral(" heading cut");
        if (header->sectionSize(column) < view->sizeHintForColumn(column))
            faults << caption + QStringLiteral(" cells cut");
    }
    return faults;
}

} // namespace

// The cases share one program folder in a temporary directory, a simulator with one TCP terminal,
// and a database holding two terminals, "Hall" reachable through the simulator and "Gone" at a
// closed port; init removes the settings file, so each case starts from defaults unless it writes
// its own.
class TestWindowSettings : public QObject {
    Q_OBJECT

    std::unique_ptr<sim::Simulator> m_sim;
    // Holds the program folder, the language files and the settings file; QTemporaryDir removes it
    // when the test object is destroyed.
    QTemporaryDir m_home;
    QString m_folder;
    // Built from test::closedPort(), so any link to it fails to connect; unitInformation and its
    // message check rely on that.
    QString m_goneAddress; // where nobody answers

    // The settings file that init deletes, that cases seed with WriteFile and that they read back
    // after closing the window.
    QString settingsPath() const { return m_home.filePath(QStringLiteral("RIRuzuz.dat")); }

private slots:
    void initTestCase() {
        m_folder = app::ResolveProgramFolder(m_home.path());
        sim::TerminalConfig config = test::simTerminal(201, sim::Transport::Tcp);
        // These counts and firmware are what unitInformation expects to see in the dialog's
        // fields, in the same order.
        config.counts = {12, 34, 5, 6};
        config.firmware = QStringLiteral("V1.53 80");
        m_sim = std::make_unique<sim::Simulator>(QList<sim::TerminalConfig>{config});
        QString error;
        QVERIFY2(m_sim->start(&error), qPrintable(error));

        auto opened = app::OpenDatabase(app::LoadSystemSettings(m_folder).DBConnection, m_folder);
        QVERIFY2(opened.ok(), qPrintable(opened.error));
        // Prepares the schema so that the terminals below can be added.
        app::PrepareSchema(*opened.connection);
        // initTestCase runs once, so the address is chosen once and the expected failure message
        // later matches the stored terminal.
        if (m_goneAddress.isEmpty())
            m_goneAddress = QStringLiteral("127.0.0.1:%1").arg(test::closedPort());
        // Registry order matters: UnitInfoCommand::start(0) reaches "Hall" and start(1) reaches
        // "Gone".
        const QList<app::TerminalInput> terminals{
            {"1", "201", "Hall", 0, 0, app::kLinkModeNetwork, m_sim->endpoints()[0].address, 1},
            {"2", "202", "Gone", 0, 0, app::kLinkModeNetwork, m_goneAddress, 1}};
        // The registry's own message is shown on failure, so a rejected input says why.
        for (const app::TerminalInput& input : terminals) {
            const auto result = app::AddTerminal(*opened.connection, input);
            QVERIFY2(result.ok(), qPrintable(app::RegistryMessage(result)));
        }
        // Both language files go next to the settings; languageSwitch expects exactly these two in
        // the selector.
        for (const char* language : {"English.ini", "Chinese.ini"})
            QVERIFY(QFile::copy(QDir(QStringLiteral(TAVREL_LANG_DIR)).filePath(language),
                                m_home.filePath(QString::fromLatin1(language))));
    }
    // Every case starts without saved settings: default language, scheme, size and docking.
    void init() { QFile::remove(settingsPath()); }

    // The login is asked only with a password set, and a failed one ends start-up before the
    // database is opened.
    void loginAtStart_data() {
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("given");
        QTest::addColumn<int>("asked");
        QTest::addColumn<bool>("started");
        // No password: no login asked, and the program starts with both terminals.
        QTest::newRow("no password") << QString() << false << 0 << true;
        // Password set and login given: asked once with that password.
        QTest::newRow("password given") << QStringLiteral("s3cret") << true << 1 << true;
        // Password set but login refused: asked once, and start-up stops.
        QTest::newRow("login failed") << QStringLiteral("s3cret") << false << 1 << false;
    }
    void loginAtStart() {
        QFETCH(QString, password);
        QFETCH(bool, given);
        QFETCH(int, asked);
        QFETCH(bool, started);
        // Only rows with a password save one; the empty row relies on init having removed the
        // settings file.
        if (!password.isEmpty())
            QVERIFY(app::SavePassword(m_folder, password));
        test::RecordingPrompter prompter;
        int logins = 0;
        QString seen;
        // The login callback counts its calls, records the password it is handed and answers with
        // the row's "given".
        auto context = ui::StartProgram(m_folder, test::kScreen, prompter,
                                        [&](const QString& adminPwd, app::RibbonStyle) {
                                            ++logins;
                                            seen = adminPwd;
                                            return given;
                                        });
        // With no password the callback is never called, so "seen" stays empty and matches the
        // empty row value.
        QCOMPARE(logins, asked);
        QCOMPARE(seen, password);
        // A refused login leaves no database and no terminals loaded; a start loads the two
        // terminals added in initTestCase.
        QCOMPARE(context->loginFailed, !started);
        QCOMPARE(context->database != nullptr, started);
        QCOMPARE(context->terminals.size(), started ? std::size_t(2) : std::size_t(0));
    }

    // Switching the language relabels the window at once, and a dialog opened afterwards;
    // switching back to the built-in language brings every built-in text back.
    void languageSwitch() {
        // Starts in the built-in language, which the Chinese first-tab caption confirms.
        test::Session session(m_folder);
        ui::TFrmMain& window = *session.window;
        ui::QuickAccessBar& quickAccess = window.ribbon().quickAccess();
        // The two language files copied in initTestCase.
        QCOMPARE(quickAccess.languageSelector()->count(), 2);
        QCOMPARE(window.ribbon().tabs()->tabText(0), QStringLiteral("考勤机管理"));

        // Setting the selector's text is enough to switch: the language changes through the combo
        // box's own signal.
        quickAccess.languageSelector()->setCurrentText(QStringLiteral("English"));
        QCOMPARE(window.windowTitle(), QStringLiteral("Tavrel Communication Software V1.69"));
        QCOMPARE(window.ribbon().tabs()->tabText(0), QStringLiteral("Terminals"));
        // Compared with the active language file rather than a literal, so the check follows
        // English.ini; the next line guards against the built-in Chinese text coming back.
        QCOMPARE(session.button("S_SyncTime")->text(),
                 app::ActiveLanguage()->text(QStringLiteral("FrmMain"),
                                             QStringLiteral("S_SyncTime.Caption"), {}));
        QVERIFY(session.button("S_SyncTime")->text() != QStringLiteral("同步时间"));
        QCOMPARE(window.terminalArea().floorTree()->topLevelItem(0)->text(0),
                 app::LangText(QStringLiteral("FrmMain"),
                               QStringLiteral("cxTreeView2.Items[0].Text"), {}));
        QVERIFY(window.terminalArea().floorTree()->topLevelItem(0)->text(0) !=
                QStringLiteral("所有组"));
        // The terminal list's header is relabelled as well, not only the ribbon.
        QVERIFY(window.terminalArea()
                    .model()
                    .headerData(0, Qt::Horizontal, Qt::DisplayRole)
                    .toString() != QStringLiteral("机器编号及名称"));
        QVERIFY(session.screenshot(QStringLiteral("english")));

        // A dialog opened now comes up in English.
        QString dialogTitle;
        // The runner replaces the modal run: it shows the dialog, records its title and rejects
        // it, so the base settings are left unchanged.
        window.settingsCommands()->setDialogRunner([&](QDialog& dialog) {
            dialog.show();
            dialogTitle = dialog.windowTitle();
            return int(QDialog::Rejected);
        });
        window.settingsCommands()->S_BaseSetClick();
        QCOMPARE(dialogTitle, app::LangText(QStringLiteral("FrmBaseSet"),
                                            QStringLiteral("FrmBaseSet.Caption"), {}));
        // Guards against an empty title on both sides passing the comparison above.
        QVERIFY(!dialogTitle.isEmpty());

        // Switching back restores the built-in texts: title, tab, button, group title and tree
        // root are all checked against Chinese literals.
        quickAccess.languageSelector()->setCurrentText(QStringLiteral("Chinese"));
        QCOMPARE(window.windowTitle(), QStringLiteral("Tavrel 通讯软件 V1.69"));
        QCOMPARE(window.ribbon().tabs()->tabText(3), QStringLiteral("记录管理"));
        QCOMPARE(session.button("S_SyncTime")->text(), QStringLiteral("同步时间"));
        QCOMPARE(window.ribbon().group(QStringLiteral("dxBarManager1Bar1"))->title(),
                 QStringLiteral("终端管理"));
        QCOMPARE(window.terminalArea().floorTree()->topLevelItem(0)->text(0),
                 QStringLiteral("所有组"));

        // The prompter answers yes to whatever closing the window asks, so close() goes through
        // and writes the settings file.
        session.prompter.answer = true;
        QVERIFY(window.close());
        // The file's contents are the failure message, so a wrong Language= entry shows at once.
        QVERIFY2(ReadFile(settingsPath()).contains("Language=Chinese"),
                 ReadFile(settingsPath()).constData());
    }

    // The program's message boxes speak the active language, buttons included.
    void messageBoxButtonsFollowTheLanguage_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QStringList>("buttons");
        QTest::newRow("Chinese") << "Chinese" << QStringList{"确定", "取消"};
        QTest::newRow("English") << "English" << QStringList{"OK", "Cancel"};
    }
    void messageBoxButtonsFollowTheLanguage() {
        QFETCH(QString, language);
        QFETCH(QStringList, buttons);
        test::Session session(m_folder);
        // From the other language, so that the choice changes something.
        QComboBox* selector = session.window->ribbon().quickAccess().languageSelector();
        // The other language is chosen first, so that selecting the row's language is a real
        // change and relabels the message boxes.
        selector->setCurrentText(language == QStringLiteral("English") ? QStringLiteral("Chinese")
                                                                       : QStringLiteral("English"));
        selector->setCurrentText(language);
        ui::MessageBoxPrompter prompter(session.window.get());
        QStringList shown;
        // A zero-length timer fires once confirm's modal box runs its event loop; it reads the OK
        // and Cancel captions, drops '&' mnemonic markers and rejects the box.
        QTimer::singleShot(0, this, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            // With no modal box open, "shown" stays empty and the comparison below fails.
            if (!box)
                return;
            for (QMessageBox::StandardButton which : {QMessageBox::Ok, QMessageBox::Cancel})
                if (QAbstractButton* button = box->button(which))
                    shown << button->text().remove(u'&');
            box->reject();
        });
        // The box was rejected, so confirm must answer false.
        QVERIFY(!prompter.confirm(QStringLiteral("?"), engine::DefaultButton::Ok));
        QCOMPARE(shown, buttons);
    }

    // At the design width of 1024 pixels, in Chinese and in English, every ribbon caption fits
    // its button without running into its neighbours, and the grids show whole headings and
    // cells.
    void captionsFitAt1024_data() {
        QTest::addColumn<QString>("language");
        QTest::newRow("Chinese") << "Chinese";
        QTest::newRow("English") << "English";
    }
    void captionsFitAt1024() {
        QFETCH(QString, language);
        // A separate folder keeps the extra terminal and record below out of the shared folder,
        // where loginAtStart expects exactly two terminals.
        QTemporaryDir home;
        const QString folder = app::ResolveProgramFolder(home.path());
        // The language files come from the shared home, where initTestCase placed them.
        for (const char* file : {"English.ini", "Chinese.ini"})
            QVERIFY(QFile::copy(m_home.filePath(QString::fromLatin1(file)),
                                home.filePath(QString::fromLatin1(file))));
        {
            auto opened = app::OpenDatabase(app::LoadSystemSettings(folder).DBConnection, folder);
            QVERIFY2(opened.ok(), qPrintable(opened.error));
            QVERIFY(test::PrepareRecordWorld(*opened.connection));
            QVERIFY(test::StoreRecord(*opened.connection, test::kPlainUser,
                                      QDateTime(QDate(2024, 3, 5), QTime(8, 7, 9))));
            // A long serial and name widen the terminal list's cells for the GridFaults check.
            const auto added =
                app::AddTerminal(*opened.connection,
                                 {"7", "4000000001", "Reception desk", 0, 0, app::kLinkModeNetwork,
                                  QStringLiteral("192.168.100.200:5010"), 1});
            QVERIFY2(added.ok(), qPrintable(app::RegistryMessage(added)));
        }
        test::Session session(folder);
        ui::TFrmMain& window = *session.window;
        window.ribbon().quickAccess().languageSelector()->setCurrentText(language);
        // Resized after the language switch, so the layout at the design width is measured in the
        // chosen language.
        window.resize(1024, 754);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);

        QStringList faults;
        QTabBar* tabs = window.ribbon().tabs();
        QWidget* quickAccess = &window.ribbon().quickAccess();
        // The tab bar and the quick-access bar share the ribbon's top row, so they are checked
        // against each other as well as the page groups.
        if (QRect(tabs->mapTo(&window, QPoint(0, 0)), tabs->size())
                .intersects(QRect(quickAccess->mapTo(&window, QPoint(0, 0)), quickAccess->size())))
            faults << QStringLiteral("tabs overlap the quick-access bar");
        for (int tab = 0; tab < tabs->count(); ++tab) {
            tabs->setCurrentIndex(tab);
            // On the records tab a March query lists the one stored record, so the records grid
            // has cells for GridFaults to measure.
            if (tab == ui::Ribbon::RecordsTab) {
                window.recordsArea().fromEdit()->setDate(QDate(2024, 3, 1));
                window.recordsArea().toEdit()->setDate(QDate(2024, 3, 31));
                session.button("S_Search")->click();
                QCOMPARE(window.recordsArea().model().rowCount(), 1);
            }
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            // The ribbon page shown for the current tab; RibbonFaults checks only that page's
            // visible groups.
            QWidget* page = window.ribbon().findChild<QStackedWidget*>()->currentWidget();
            faults << RibbonFaults(&window, page);
            // One picture per tab, named for example "1024-English-tab1".
            QVERIFY(session.screenshot(QStringLiteral("1024-%1-tab%2").arg(language).arg(tab + 1)));
        }
        // Both grids are checked once all tabs have been shown, with the records grid still
        // holding its queried row.
        faults << GridFaults(window.terminalArea().list(), window.terminalArea().list()->header());
        QTableView* grid = window.recordsArea().grid();
        faults << GridFaults(grid, grid->horizontalHeader());
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("; "))));
    }

    // Which of Qt's translations a language takes: by its name, in English or in itself, else
    // by its code page; the built-in texts are Chinese.
    void qtLocaleOfALanguage_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("pageCode");
        QTest::addColumn<bool>("builtIn");
        // An empty locale stands for no translation, i.e. Qt's own English.
        QTest::addColumn<QString>("locale"); // empty: none, Qt's own English
        QTest::newRow("English") << "English" << 65001 << false << "en_US";
        QTest::newRow("own name") << "Deutsch" << 1252 << false << "de_DE";
        QTest::newRow("Chinese file") << "Chinese" << 936 << false << "zh_CN";
        QTest::newRow("code page only") << "Taipei" << 950 << false << "zh_TW";
        QTest::newRow("nothing tells") << "Office" << 1252 << false << "";
        // With the built-in texts, the Chinese locale is chosen whatever the name, even with page
        // code 0.
        QTest::newRow("built-in texts") << "Office" << 0 << true << "zh_CN";
    }
    void qtLocaleOfALanguage() {
        QFETCH(QString, name);
        QFETCH(int, pageCode);
        QFETCH(bool, builtIn);
        QFETCH(QString, locale);
        const std::optional<QLocale> found = ui::QtLocaleFor(name, pageCode, builtIn);
        // An empty optional becomes an empty string, so it compares equal to the "" rows.
        QCOMPARE(found ? found->name() : QString(), locale);
    }

    // A language file that cannot be used is reported, and the language before it stays.
    void unusableLanguageFile() {
        // A language file whose FontSize is not a number, next to the two good ones.
        const QString broken = m_home.filePath(QStringLiteral("Broken.ini"));
        QVERIFY(WriteFile(broken, "[LanguageOptions]\r\nFontSize=large\r\n"
                                  "[FrmMain]\r\nFrmMain.Caption=Broken\r\n"));
        test::Session session(m_folder);
        QComboBox* selector = session.window->ribbon().quickAccess().languageSelector();
        // English is chosen first, so there is a known title to compare with after the failed
        // switch.
        selector->setCurrentText(QStringLiteral("English"));
        const QString english = session.window->windowTitle();
        selector->setCurrentText(QStringLiteral("Broken"));
        // Exactly one notice is raised for the file.
        QCOMPARE(session.prompter.asked.size(), 1);
        QVERIFY(session.prompter.asked.first().startsWith(QStringLiteral("notice:")));
        QCOMPARE(session.window->windowTitle(), english);
        // The active language is still the English file, not the broken one.
        QCOMPARE(app::LangText(QStringLiteral("FrmMain"), QStringLiteral("FrmMain.Caption"), {}),
                 QStringLiteral("Tavrel Communication Software"));
        // The file is removed so that later sessions see only the two good languages, as
        // languageSwitch expects.
        QVERIFY(QFile::remove(broken));
    }

    // Each scheme colours the stop button's panel and is what shutdown saves; the next start
    // comes up in it with its button pressed.
    void colourSchemes_data() {
        QTest::addColumn<int>("style");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QColor>("panel");
        // Expected panel frame colour for each scheme, read at pixel (1, 1) by PanelFrameColour.
        QTest::newRow("Black") << int(app::RibbonStyle::Black) << "Black" << QColor(51, 50, 52);
        QTest::newRow("Silver") << int(app::RibbonStyle::Silver) << "Silver"
                                << QColor(181, 186, 190);
        QTest::newRow("Blue") << int(app::RibbonStyle::Blue) << "Blue" << QColor(194, 217, 251);
    }
    void colourSchemes() {
        QFETCH(int, style);
        QFETCH(QString, name);
        QFETCH(QColor, panel);
        const auto scheme = app::RibbonStyle(style);
        {
            test::Session session(m_folder);
            ui::QuickAccessBar& quickAccess = session.window->ribbon().quickAccess();
            // Start from another scheme, so that the click changes something.
            const auto other = scheme == app::RibbonStyle::Blue ? app::RibbonStyle::Silver
                                                                : app::RibbonStyle::Blue;
            // Clicking another scheme first makes the second click a change, and the checks below
            // show the buttons act as one exclusive choice.
            quickAccess.styleButton(other)->click();
            quickAccess.styleButton(scheme)->click();
            QVERIFY(quickAccess.styleButton(scheme)->isChecked());
            QVERIFY(!quickAccess.styleButton(other)->isChecked());
            // Found by object name anywhere under the window.
            QWidget* stopPanel = session.window->findChild<QWidget*>(QStringLiteral("Panel3"));
            QCOMPARE(PanelFrameColour(stopPanel), panel);
            // In every scheme a working command looks enabled and a disabled one not (deleting
            // persons waits for a selection).
            QVERIFY(test::LooksEnabled(session.window.get(), session.button("S_SyncTime")));
            // S_DelU sits on tab 2 and stays disabled while no person is selected; tab 0 is
            // brought back for the picture.
            session.window->ribbon().tabs()->setCurrentIndex(2);
            QVERIFY(!test::LooksEnabled(session.window.get(), session.button("S_DelU")));
            session.window->ribbon().tabs()->setCurrentIndex(0);
            QVERIFY(session.screenshot(QStringLiteral("scheme-") + name));
            // Closing the window is what writes the scheme to the settings file.
            QVERIFY(session.window->close());
        }
        // The name saved is the row's name, e.g. "Style=Black".
        QVERIFY(ReadFile(settingsPath()).contains(QByteArray("Style=") + name.toLatin1()));
        // A new session over the same settings file starts in the saved scheme.
        test::Session again(m_folder);
        QVERIFY(again.window->ribbon().quickAccess().styleButton(scheme)->isChecked());
    }

    // The window starts at the top-left corner of the screen at the stored size, cut to the
    // screen the start-up was given.
    void windowStartsAtTheTopLeft_data() {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<QSize>("size");
        // The stored size is used as it is.
        QTest::newRow("stored size")
            << QByteArray("FormWidth=700\r\nFormHeight=500\r\n") << QSize(700, 500);
        // A stored width larger than the screen is cut to the screen width; the height is kept.
        QTest::newRow("wider than the screen") << QByteArray("FormWidth=5000\r\nFormHeight=400\r\n")
                                               << QSize(test::kScreen.width(), 400);
    }
    void windowStartsAtTheTopLeft() {
        QFETCH(QByteArray, stored);
        QFETCH(QSize, size);
        // The size goes under the [System] section before the session reads the settings.
        QVERIFY(WriteFile(settingsPath(), "[System]\r\n" + stored));
        test::Session session(m_folder);
        // Geometry is read only once the window is exposed, so the sizes are final.
        QVERIFY(QTest::qWaitForWindowExposed(session.window.get()));
        QCOMPARE(session.window->size(), size);
        // A window without a position of its own is placed by the platform: centred by Qt's
        // desktop back-ends (the offscreen one used here leaves it at the origin).
        QVERIFY(session.window->testAttribute(Qt::WA_Moved));
        QCOMPARE(session.window->frameGeometry().topLeft(),
                 session.window->screen()->availableGeometry().topLeft());
    }

    // The list docked at the left is saved as "alLeft" with its width, and the next start
    // docks it there again.
    void dockingSavedAndRestored() {
        {
            test::Session session(m_folder);
            QMenu* menu = session.window->terminalArea().popUpMenu();
            // Triggering the pop-up's S_Left action docks the list at the left; S_Left is then
            // checked and S_UP not.
            menu->findChild<QAction*>(QStringLiteral("S_Left"))->trigger();
            QVERIFY(!session.window->terminalListAtTop());
            QVERIFY(menu->findChild<QAction*>(QStringLiteral("S_Left"))->isChecked());
            QVERIFY(!menu->findChild<QAction*>(QStringLiteral("S_UP"))->isChecked());
            QVERIFY(session.screenshot(QStringLiteral("docked-left")));
            // The width is taken before closing, since the saved ViewLength must equal it.
            const int width = session.window->terminalArea().width();
            QVERIFY(width > 0);
            QVERIFY(session.window->close());
            const QByteArray text = ReadFile(settingsPath());
            QVERIFY2(text.contains("ViewAlign=alLeft") &&
                         text.contains("ViewLength=" + QByteArray::number(width)),
                     text.constData());
        }
        test::Session again(m_folder);
        // The next start reads ViewAlign and docks the list at the left again.
        QVERIFY(!again.window->terminalListAtTop());
        QVERIFY(again.window->terminalArea()
                    .popUpMenu()
                    ->findChild<QAction*>(QStringLiteral("S_Left"))
                    ->isChecked());
    }

    // The feature profile hides what a family of terminals lacks.
    void deviceProfile_data() {
        QTest::addColumn<int>("deviceType");
        QTest::addColumn<QStringList>("hidden");
        QTest::addColumn<QStringList>("shown");
        // Rows by device type: the names in "hidden" must be invisible and those in "shown"
        // visible; any name in neither list is not checked.
        QTest::newRow("0") << 0 << QStringList{}
                           << QStringList{"S_SetRing", "S_SetGroup", "S_Message", "S_OpenDoor",
                                          "S_DownFP"};
        QTest::newRow("1") << 1 << QStringList{"S_DownFP"}
                           << QStringList{"S_SetRing", "S_Message", "S_OpenDoor"};
        QTest::newRow("2") << 2 << QStringList{"S_SetRing", "S_SetGroup", "S_Message"}
                           << QStringList{"S_OpenDoor", "S_DownFP"};
        QTest::newRow("3") << 3 << QStringList{"S_SetRing", "S_SetGroup", "S_Message", "S_OpenDoor"}
                           << QStringList{"S_DownFP"};
    }
    void deviceProfile() {
        QFETCH(int, deviceType);
        QFETCH(QStringList, hidden);
        QFETCH(QStringList, shown);
        // The device type goes into the [System] section before the session reads it.
        QVERIFY(
            WriteFile(settingsPath(),
                      QStringLiteral("[System]\r\nDeviceType=%1\r\n").arg(deviceType).toLatin1()));
        test::Session session(m_folder);
        QMenu* menu = session.window->terminalArea().popUpMenu();
        QTreeView* list = session.window->terminalArea().list();
        // Without a door, a double click on a terminal does nothing.
        if (deviceType == 3) {
            const QRect row = list->visualRect(list->model()->index(0, 0));
            QTest::mousePress(list->viewport(), Qt::LeftButton, {}, row.center());
            QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, row.center());
            QVERIFY(!session.window->operationBusy());
            // Waiting for the engine to go idle and then flushing events lets any queued pane
            // lines arrive; an empty pane proves no job ran.
            QVERIFY(session.window->commandEngine()->waitIdle(kJobTimeoutMs));
            // A job would have queued its lines by now; let them arrive.
            QCoreApplication::processEvents();
            QVERIFY(session.paneLines().isEmpty());
        }
        // A current row is needed before the pop-up opens.
        list->setCurrentIndex(list->model()->index(0, 0));
        // The pop-up decides the door entry's visibility when it opens.
        QMetaObject::invokeMethod(list, "customContextMenuRequested", Q_ARG(QPoint, QPoint(5, 5)));
        menu->hide();
        // Ribbon buttons are tested with isHidden, which reflects explicit hiding even when the
        // button's tab is not shown; names not on the ribbon are looked up as pop-up actions.
        const auto visible = [&](const QString& name) {
            if (QToolButton* button = session.window->ribbon().button(name))
                return !button->isHidden();
            return menu->findChild<QAction*>(name)->isVisible();
        };
        for (const QString& name : hidden)
            QVERIFY2(!visible(name), qPrintable(name));
        for (const QString& name : shown)
            QVERIFY2(visible(name), qPrintable(name));
    }

    // The information command holds the link while its dialog reads; an unreachable terminal
    // gets its line and no dialog.
    void unitInformation() {
        test::Session session(m_folder);
        ui::UnitInfoCommand* command = session.window->unitInfoCommand();
        QStringList shownCounts;
        // The dialog's fields fill in while the held link reads the terminal; the runner waits for
        // the firmware field and rejects on timeout, leaving "shownCounts" short so the comparison
        // fails.
        command->setDialogRunner([&](QDialog& dialog) {
            dialog.show();
            auto* firmware = dialog.findChild<QLineEdit*>(QStringLiteral("E_Firmware"));
            if (!QTest::qWaitFor([&] { return !firmware->text().isEmpty(); }, kJobTimeoutMs))
                return int(QDialog::Rejected);
            for (const char* name : {"E_Users", "E_Fingers", "E_Passwords", "E_Cards"})
                shownCounts << dialog.findChild<QLineEdit*>(QString::fromLatin1(name))->text();
            shownCounts << firmware->text();
            const QString folder = QStringLiteral(TAVREL_SCREENSHOT_DIR);
            QDir().mkpath(folder);
            // A picture of the dialog with the values the held link read.
            dialog.grab().save(QDir(folder).filePath(QStringLiteral("dialog-unit-info-held.png")));
            return int(QDialog::Accepted);
        });
        QSignalSpy finished(command, &ui::UnitInfoCommand::finished);
        // Index 0 is "Hall", the simulated terminal.
        QVERIFY(command->start(0));
        QVERIFY(finished.wait(kJobTimeoutMs));
        // Users, fingers, passwords, cards and firmware, as configured for the simulator in
        // initTestCase.
        QCOMPARE(shownCounts, (QStringList{"12", "34", "5", "6", "V1.53 80"}));
        QTRY_VERIFY(!session.window->operationBusy());
        // The reached column shows "1" and "0" for the two terminals after the held-link job.
        QCOMPARE(session.reachedColumn(), (QStringList{"1", "0"}));
        // The link was given back: a batch command after it reaches the terminal again.
        QVERIFY(session.window->commandEngine()->waitIdle(kJobTimeoutMs));

        bool dialogShown = false;
        // For the unreachable terminal the runner only records whether a dialog appeared.
        command->setDialogRunner([&](QDialog&) {
            dialogShown = true;
            return int(QDialog::Rejected);
        });
        // Index 1 is "Gone" at the closed port: the command finishes without running the dialog.
        QVERIFY(command->start(1));
        QVERIFY(finished.wait(kJobTimeoutMs));
        QVERIFY(!dialogShown);
        // The first pane line names the terminal and the address that could not be reached.
        QCOMPARE(session.paneLines().value(0),
                 QStringLiteral("2[Gone]连接不到机器（请检查地址 %1、网线和终端电源）")
                     .arg(m_goneAddress));
        // The failed attempt leaves the reached column as it was.
        QCOMPARE(session.reachedColumn(), (QStringList{"1", "0"}));
    }

    // The database command: a new database that opens ends the program without the exit
    // question; one that does not open is kept for the next start and the program goes on.
    void databaseCommand_data() {
        QTest::addColumn<bool>("opens");
        QTest::newRow("opens") << true;
        QTest::newRow("does not open") << false;
    }
    void databaseCommand() {
        QFETCH(bool, opens);
        // A SQLite file that opens, or a PostgreSQL address at a closed port that cannot.
        const QString connection =
            opens
                ? QStringLiteral("sqlite:other.db")
                : QStringLiteral("postgresql://tavrel@127.0.0.1:%1/tavrel").arg(test::closedPort());
        test::Session session(m_folder);
        ui::SettingsCommands* commands = session.window->settingsCommands();
        // The editor returns the row's connection string without showing a dialog.
        commands->setConnectionEditor([&](const QString&) { return connection; });
        // The spy is connected before the window's slot is removed, so it still records
        // endProgram.
        QSignalSpy ended(commands, &ui::SettingsCommands::endProgram);
        // The window would end the test's own process; the spy stands in for it.
        QObject::disconnect(commands, &ui::SettingsCommands::endProgram, session.window.get(),
                            nullptr);
        commands->S_DBClick();
        // Only a database that opens ends the program; either way one notice is raised and the
        // string is saved.
        QCOMPARE(ended.size(), opens ? 1 : 0);
        QCOMPARE(session.prompter.asked,
                 QStringList{opens ? QStringLiteral("notice:数据库设置成功，需要重新登录软件！")
                                   : QStringLiteral("notice:数据库连接失败，请重新配置数据库！")});
        QVERIFY(ReadFile(settingsPath()).contains("DBConnection=" + connection.toUtf8()));
        QCOMPARE(app::LoadSystemSettings(m_folder).DBConnection, connection);
        // Choosing the same string again changes nothing.
        session.prompter.asked.clear();
        // A second click with the same string raises no notice and emits no further endProgram.
        commands->S_DBClick();
        QVERIFY(session.prompter.asked.isEmpty());
        QCOMPARE(ended.size(), opens ? 1 : 0);
    }

    // New time-outs from the base settings reach the link before its next command.
    void baseSettingsReachTheLink() {
        test::Session session(m_folder);
        ui::TFrmMain& window = *session.window;
        // The runner types 9 into the network time-out, clicks OK and returns the dialog's result,
        // as a real modal run would.
        window.settingsCommands()->setDialogRunner([](QDialog& dialog) {
            dialog.show();
            dialog.findChild<QLineEdit*>(QStringLiteral("E_NetOut"))->setText(QStringLiteral("9"));
            dialog.findChild<QPushButton*>(QStringLiteral("S_OK"))->click();
            return dialog.result();
        });
        window.settingsCommands()->S_BaseSetClick();
        // The engine still holds 5000 ms right after the dialog; the new time-out is not applied
        // yet.
        QCOMPARE(window.commandEngine()->linkSettings().netReadTimeout, link::Milliseconds(5000));
        // A time sync is a command over the link; two pane lines and a free window mark it done.
        session.button("S_SyncTime")->click();
        QTRY_VERIFY_WITH_TIMEOUT(!window.operationBusy() && session.paneLines().size() >= 2,
                                 kJobTimeoutMs);
        QVERIFY(window.commandEngine()->waitIdle(kJobTimeoutMs));
        // Once the command has run the link holds the new value: 9 seconds typed becomes 9000 ms.
        QCOMPARE(window.commandEngine()->linkSettings().netReadTimeout, link::Milliseconds(9000));
        // The settings keep the value in seconds, as typed.
        QCOMPARE(app::LoadSystemSettings(m_folder).NET_RespTimeout, 9u);
    }

    // The records tab in the whole window: a query lists the stored records, the export writes
    // them, and another tab in front closes the query.
    void recordsTabEndToEnd() {
        // A separate folder keeps these three records out of the shared database.
        QTemporaryDir home;
        const QString folder = app::ResolveProgramFolder(home.path());
        {
            auto opened = app::OpenDatabase(app::LoadSystemSettings(folder).DBConnection, folder);
            QVERIFY2(opened.ok(), qPrintable(opened.error));
            QVERIFY(test::PrepareRecordWorld(*opened.connection));
            // Three records on one day, at 08:07:09, 12:07:09 and 17:07:09, all inside the March
            // range queried below.
            for (int hour : {8, 12, 17})
                QVERIFY(test::StoreRecord(*opened.connection, test::kPlainUser,
                                          QDateTime(QDate(2024, 3, 5), QTime(hour, 7, 9))));
        }
        test::Session session(folder);
        ui::TFrmMain& window = *session.window;
        ui::RecordsWorkArea& records = window.recordsArea();
        window.ribbon().tabs()->setCurrentIndex(ui::Ribbon::RecordsTab);
        QCOMPARE(window.workAreas().currentWidget(), &records);
        records.fromEdit()->setDate(QDate(2024, 3, 1));
        records.toEdit()->setDate(QDate(2024, 3, 31));
        session.button("S_Search")->click();
        QCOMPARE(records.model().rowCount(), 3);
        QVERIFY(session.button("S_Export")->isEnabled());
        // The commands enabled while idle, compared again after the export to show it gave them
        // back.
        const QStringList idle = session.enabledCommands();
        QVERIFY(session.screenshot(QStringLiteral("records-listed")));

        const QString file = QDir(home.path()).filePath(QStringLiteral("march.txt"));
        // The save chooser returns a file in the temporary folder instead of asking.
        records.setSaveFileChooser([&](QWidget*, const QString&, const QString&) { return file; });
        QSignalSpy finished(&records, &ui::RecordsWorkArea::exportFinished);
        session.button("S_Export")->click();
        QVERIFY(finished.wait(kJobTimeoutMs));
        // One line per record in time order: tab-separated fields starting with the user id and
        // the timestamp, ended by CR LF.
        QCOMPARE(ReadFile(file), QByteArray("000123\t2024-03-05 08:07:09\t1\tI\r\n"
                                            "000123\t2024-03-05 12:07:09\t1\tI\r\n"
                                            "000123\t2024-03-05 17:07:09\t1\tI\r\n"));
        // QTRY because the commands are re-enabled after exportFinished.
        QTRY_COMPARE(session.enabledCommands(), idle);

        // Bringing another tab to the front closes the query: the grid empties and export is
        // disabled.
        window.ribbon().tabs()->setCurrentIndex(ui::Ribbon::TerminalsTab);
        QCOMPARE(records.model().rowCount(), 0);
        QVERIFY(!session.button("S_Export")->isEnabled());
    }

    // Each tab brings its own work area to front.
    void workAreasFollowTabs() {
        test::Session session(m_folder);
        QStackedWidget& areas = session.window->workAreas();
        QCOMPARE(areas.currentWidget()->objectName(), QStringLiteral("cx_info"));
        // Object names of the work areas for tabs 0, 1 and 2; tab 0's area is also the one shown
        // at start.
        const QStringList expected{"cx_info", "cxGrid1", "Panel2"};
        for (int tab = 0; tab < 3; ++tab) {
            session.window->ribbon().tabs()->setCurrentIndex(tab);
            QCOMPARE(areas.currentWidget()->objectName(), expected[tab]);
        }
    }
};

// QTEST_MAIN creates the application object and runs the private slots in order, with init before
// each case.
QTEST_MAIN(TestWindowSettings)
#include "test_window_settings.moc"

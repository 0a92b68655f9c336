// The terminal-information dialog with a reader standing in for the engine: what it shows,
// when it asks, and how it reports a failed reading.
#include "DialogFixture.h"
#include "terminal/UnitInfoDialog.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace tavrel;
using ui::UnitInfoDialog;

namespace {

const QString kReadFailed = QStringLiteral("获取终端信息失败！");
// The notice text expected after a reading that brings back no information; the tests compare it
// whole against what the recorder caught.
const char* const kFields[] = {"E_Users",      "E_Fingers",    "E_Passwords", "E_Cards",
                               "E_NewRecords", "E_AllRecords", "E_Firmware"};

// Fills every count with a distinct value, so that a field showing the wrong count fails the
// comparison with kSampleTexts.
terminal::UnitInfo SampleInfo() {
    terminal::UnitInfo info;
    info.counts.UserCount = 120;
    info.counts.FingerprintCount = 215;
    info.counts.PasswordCount = 7;
    info.counts.CardCount = 33;
    info.counts.RecordCount = 40000;
    info.counts.NewRecordCount = 25;
    info.firmware = QStringLiteral("V1.53 80");
    return info;
}

// Answers every reading with the same result, at once, and counts the readings.
struct ImmediateReader {
    // An empty optional makes every later reading a failed one; a test resets it between two
    // readings to switch from success to failure.
    std::optional<terminal::UnitInfo> answer;
    int readings = 0;
    // The lambda captures this, so the reader must outlive the dialog; each test declares the
    // reader before the dialog, so the reader is destroyed after it.
    UnitInfoDialog::UnitInfoReader function() {
        return [this](const UnitInfoDialog::UnitInfoResult& done) {
            ++readings;
            // Calls back before returning, so the dialog has its answer within the same show or
            // click that asked for it.
            done(answer);
        };
    }
};

QString Field(QWidget* dialog, const char* name) {
    auto* field = dialog->findChild<QLineEdit*>(QString::fromLatin1(name));
    // A missing field yields "<missing>" instead of a null dereference, so a renamed control fails
    // the comparison rather than crashing the test.
    return field ? field->text() : QStringLiteral("<missing>");
}

QStringList Fields(QWidget* dialog) {
    QStringList texts;
    for (const char* name : kFields)
        texts << Field(dialog, name);
    return texts;
}

// Expected texts in kFields order: plain decimal counts, with new records (25) before all records
// (40000), and the firmware text verbatim.
const QStringList kSampleTexts{"120", "215", "7", "33", "25", "40000", "V1.53 80"};

} // namespace

class TestUnitInfoDialog : public QObject {
    Q_OBJECT

private slots:
    // The check behind every screenshot of the window tests sees what a picture would show
    // wrong: a caption cut short and a control past the window's edge; a whole one passes.
    void pictureCheckSeesCutCaptions() {
        QDialog dialog;
        dialog.resize(200, 100);
        auto* cut = new QLabel(QStringLiteral("A caption far too long"), &dialog);
        cut->setObjectName(QStringLiteral("cut"));
        // A 30 px wide label cannot hold its long caption, so the check reports it as cut.
        cut->setGeometry(0, 0, 30, 20);
        auto* narrow = new QPushButton(QStringLiteral("Close the window"), &dialog);
        narrow->setObjectName(QStringLiteral("narrow"));
        // The button's caption is wider than its 40 px, so it is reported as cut too.
        narrow->setGeometry(0, 30, 40, 25);
        auto* outside = new QPushButton(QStringLiteral("OK"), &dialog);
        outside->setObjectName(QStringLiteral("outside"));
        // It spans 180 to 240 on a 200 px wide dialog, so it is reported as past the edge, not as
        // cut.
        outside->setGeometry(180, 60, 60, 25);
        auto* whole = new QLabel(QStringLiteral("Whole"), &dialog);
        // It spans 100 to 190, inside the 200 px width, and has no object name; it must produce no
        // problem.
        whole->setGeometry(100, 0, 90, 20);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        const QStringList problems = test::PictureProblems(&dialog);
        // Exactly three, in creation order, which proves that the whole label passed.
        QCOMPARE(problems.size(), 3);
        QVERIFY(problems[0].startsWith(QStringLiteral("cut \"A caption far too long\" cut")));
        QVERIFY(problems[1].startsWith(QStringLiteral("narrow \"Close the window\" cut")));
        QCOMPARE(problems[2], QStringLiteral("outside \"OK\" past the window's edge"));
    }

    void showingReadsAndFillsFields() {
        ImmediateReader reader{SampleInfo()};
        test::NoticeRecorder notices;
        UnitInfoDialog dialog(reader.function(), 0, notices.function());
        // Constructing the dialog does not read yet; the reading waits until the dialog is shown.
        QCOMPARE(reader.readings, 0);
        QVERIFY(test::SaveScreenshot(&dialog, QStringLiteral("UnitInfoDialog")));
        // Showing for the screenshot caused exactly one reading.
        QCOMPARE(reader.readings, 1);
        QCOMPARE(Fields(&dialog), kSampleTexts);
        QVERIFY(notices.texts().isEmpty());
        for (const char* name : kFields)
            QVERIFY(dialog.findChild<QLineEdit*>(QString::fromLatin1(name))->isReadOnly());
    }

    void failedReadingShowsNoticeAndEmptyFields() {
        ImmediateReader reader{SampleInfo()};
        test::NoticeRecorder notices;
        UnitInfoDialog dialog(reader.function(), 0, notices.function());
        dialog.show();
        QCOMPARE(Fields(&dialog), kSampleTexts);
        // The reading at show already filled the fields; from here on, each reading fails.
        reader.answer.reset();
        QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("S_Get")), Qt::LeftButton);
        // One reading at show plus one from the click.
        QCOMPARE(reader.readings, 2);
        QCOMPARE(notices.texts(), QStringList{kReadFailed});
        // A failed reading clears all seven fields instead of leaving the old values, and it keeps
        // the dialog open.
        QCOMPARE(Fields(&dialog), QStringList(std::size(kFields), QString()));
        QVERIFY(dialog.isVisible());
    }

    // Among these rows only type 1 lacks fingerprints; types 0 and 3 keep that field.
    void profileWithoutFingerprintsDisablesThatField_data() {
        QTest::addColumn<int>("deviceType");
        QTest::addColumn<bool>("fingerprints");
        QTest::newRow("all features") << 0 << true;
        QTest::newRow("no fingerprints") << 1 << false;
        QTest::newRow("no door commands") << 3 << true;
    }
    void profileWithoutFingerprintsDisablesThatField() {
        QFETCH(int, deviceType);
        QFETCH(bool, fingerprints);
        ImmediateReader reader{SampleInfo()};
        UnitInfoDialog dialog(reader.function(), deviceType, test::NoticeRecorder().function());
        dialog.show();
        // The field and its label follow the profile together, while the other fields stay
        // enabled.
        QCOMPARE(dialog.findChild<QLineEdit*>(QStringLiteral("E_Fingers"))->isEnabled(),
                 fingerprints);
        QCOMPARE(dialog.findChild<QLabel*>(QStringLiteral("Lbl_E_Fingers"))->isEnabled(),
                 fingerprints);
        QVERIFY(dialog.findChild<QLineEdit*>(QStringLiteral("E_Users"))->isEnabled());
        // A disabled fingerprint field still shows its count.
        QCOMPARE(Fields(&dialog), kSampleTexts);
    }

    // The engine answers later; a second reading cannot start meanwhile, and an answer that
    // arrives after the dialog closed goes nowhere.
    void answerArrivingLater() {
        // Holds the dialog's callback, so the test decides when the answer arrives.
        UnitInfoDialog::UnitInfoResult pending;
        int readings = 0;
        const auto reader = [&](UnitInfoDialog::UnitInfoResult done) {
            ++readings;
            pending = std::move(done);
        };
        auto dialog =
            std::make_unique<UnitInfoDialog>(reader, 0, test::NoticeRecorder().function());
        dialog->show();
        auto* get = dialog->findChild<QPushButton*>(QStringLiteral("S_Get"));
        // The reading started at show is still outstanding, so Get is disabled.
        QVERIFY(!get->isEnabled());
        QTest::mouseClick(get, Qt::LeftButton);
        // Clicking the disabled button started no second reading.
        QCOMPARE(readings, 1);
        QVERIFY(pending);
        pending(SampleInfo());
        // Delivering the answer enables Get again and fills the fields.
        QVERIFY(get->isEnabled());
        QCOMPARE(Fields(dialog.get()), kSampleTexts);

        QTest::mouseClick(get, Qt::LeftButton);
        QCOMPARE(readings, 2);
        // A new reading clears the fields while it waits.
        QCOMPARE(Field(dialog.get(), "E_Users"), QString());
        dialog.reset();
        // Answering after the dialog is destroyed must touch nothing; the test passes if this call
        // does not crash.
        pending(SampleInfo());
    }
};

QTEST_MAIN(TestUnitInfoDialog)
#include "test_unit_info_dialog.moc"

// The voice thread and its one-text hand-over, with a speaker that records what it is given
// and can hold the thread inside a text as a slow synthesizer would.
#include "voice/EspeakSpeaker.h"
#include "voice/VoiceThread.h"

#include <QMutex>
#include <QStringList>
#include <QWaitCondition>
#include <QtTest>
#include <thread>

using namespace tavrel;

namespace {

constexpr int kWaitMs = 5000;

// What the speakers of one test were given, shared across the restarts of the thread.
struct Spoken {
    QMutex mutex;
    QWaitCondition changed;
    QStringList texts;
    int speakersMade = 0;
    bool madeOnCallerThread = false;
    // While set, speak does not return: the thread is busy with a text.
    bool hold = false;

    QStringList snapshot() {
        const QMutexLocker lock(&mutex);
        return texts;
    }
    // Waits until `count` texts have been handed to a speaker.
    bool waitFor(qsizetype count) {
        QMutexLocker lock(&mutex);
        QDeadlineTimer deadline(kWaitMs);
        while (texts.size() < count) {
            if (!changed.wait(&mutex, deadline))
                return false;
        }
        return true;
    }
    void release() {
        const QMutexLocker lock(&mutex);
        hold = false;
        changed.wakeAll();
    }
};

class RecordingSpeaker : public voice::Speaker {
public:
    explicit RecordingSpeaker(Spoken& spoken) : m_spoken(spoken) {}
    void speak(const QString& text) override {
        QMutexLocker lock(&m_spoken.mutex);
        m_spoken.texts << text;
        m_spoken.changed.wakeAll();
        QDeadlineTimer deadline(kWaitMs);
        while (m_spoken.hold && m_spoken.changed.wait(&m_spoken.mutex, deadline)) {
        }
    }

private:
    Spoken& m_spoken;
};

voice::SpeakerFactory RecordingFactory(Spoken& spoken, std::thread::id caller) {
    return [&spoken, caller] {
        const QMutexLocker lock(&spoken.mutex);
        ++spoken.speakersMade;
        spoken.madeOnCallerThread =
            spoken.madeOnCallerThread || std::this_thread::get_id() == caller;
        return std::make_unique<RecordingSpeaker>(spoken);
    };
}

} // namespace

class TestVoice : public QObject {
    Q_OBJECT

private slots:
    void slotKeepsTheLatestText() {
        voice::PendingVoiceText pending;
        QCOMPARE(pending.take(), QString());
        pending.put(QStringLiteral("销售部 张三"));
        pending.put(QStringLiteral("研发部 李四"));
        QCOMPARE(pending.take(), QStringLiteral("研发部 李四"));
        QCOMPARE(pending.take(), QString()); // taking empties it
        pending.put(QStringLiteral("a"));
        pending.clear();
        QCOMPARE(pending.take(), QString());
    }

    // Two records arriving while the thread is busy with a text: only the second is spoken.
    void busyThreadSpeaksOnlyTheLatest() {
        voice::PendingVoiceText pending;
        Spoken spoken;
        spoken.hold = true;
        voice::VoiceThread thread(pending, RecordingFactory(spoken, std::this_thread::get_id()));
        thread.start();
        pending.put(QStringLiteral("first"));
        QVERIFY(spoken.waitFor(1));
        pending.put(QStringLiteral("second"));
        pending.put(QStringLiteral("third"));
        spoken.release();
        QVERIFY(spoken.waitFor(2));
        thread.stop();
        QCOMPARE(spoken.snapshot(), QStringList({"first", "third"}));
        QVERIFY(!spoken.madeOnCallerThread); // the synthesizer belongs to the voice thread
    }

    void stoppedThreadSpeaksNothingMoreAndRestarts() {
        voice::PendingVoiceText pending;
        Spoken spoken;
        voice::VoiceThread thread(pending, RecordingFactory(spoken, std::this_thread::get_id()));
        thread.start();
        QVERIFY(thread.running());
        pending.put(QStringLiteral("before"));
        QVERIFY(spoken.waitFor(1));
        thread.stop();
        QVERIFY(!thread.running());
        pending.put(QStringLiteral("while off"));
        QTest::qWait(100);
        // Nobody took it: the slot outlives the thread.
        QCOMPARE(pending.take(), QStringLiteral("while off"));
        thread.start();
        pending.put(QStringLiteral("after"));
        QVERIFY(spoken.waitFor(2));
        thread.stop();
        QCOMPARE(spoken.snapshot(), QStringList({"before", "after"}));
        QCOMPARE(spoken.speakersMade, 2); // a fresh synthesizer for the fresh thread
    }

    // Without sound the speaker says so once, however often it is made and used, and never
    // fails the caller.
    void withoutAudioOneLogLine() {
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("no audio output")));
        QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));
        for (int start = 0; start < 2; ++start) {
            const auto speaker = voice::MakeEspeakSpeaker([] { return false; });
            QVERIFY(speaker);
            speaker->speak(QStringLiteral("销售部 张三"));
            speaker->speak(QStringLiteral("Sales Ann"));
        }
    }
};

QTEST_GUILESS_MAIN(TestVoice)
#include "test_voice.moc"

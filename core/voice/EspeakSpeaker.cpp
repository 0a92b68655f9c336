#include "EspeakSpeaker.h"

#include <QByteArray>
#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <atomic>
#include <espeak-ng/speak_lib.h>

namespace tavrel::voice {
namespace {

Q_LOGGING_CATEGORY(lcVoice, "tavrel.voice")

constexpr char kChineseVoice[] = "cmn";
constexpr char kOtherVoice[] = "en";

bool HasChinese(const QString& text) {
    static const QRegularExpression han(QStringLiteral("\\p{Han}"));
    return text.contains(han);
}

class SilentSpeaker : public Speaker {
public:
    void speak(const QString&) override {}
};

class EspeakSpeaker : public Speaker {
public:
    EspeakSpeaker() = default;
    ~EspeakSpeaker() override {
        // A stopped voice says nothing more, not even the rest of its queue.
        espeak_Cancel();
        espeak_Terminate();
    }
    EspeakSpeaker(const EspeakSpeaker&) = delete;
    EspeakSpeaker& operator=(const EspeakSpeaker&) = delete;

    void speak(const QString& text) override {
        const char* voice = HasChinese(text) ? kChineseVoice : kOtherVoice;
        if (voice != m_voice) {
            espeak_VOICE properties{};
            properties.languages = voice;
            if (espeak_SetVoiceByProperties(&properties) == EE_OK)
                m_voice = voice;
        }
        const QByteArray utf8 = text.toUtf8();
        // Errors of the synthesizer are not the administrator's business; one line suffices.
        if (espeak_Synth(utf8.constData(), std::size_t(utf8.size()) + 1, 0, POS_CHARACTER, 0,
                         espeakCHARS_UTF8, nullptr, nullptr) != EE_OK &&
            !m_failureLogged) {
            m_failureLogged = true;
            qCWarning(lcVoice) << "the synthesizer refused a text; speech may be incomplete";
        }
    }

private:
    const char* m_voice = nullptr;
    bool m_failureLogged = false;
};

} // namespace

bool SystemHasAudioOutput() {
#ifdef Q_OS_LINUX
    const QDir devices(QStringLiteral("/dev/snd"));
    // ALSA names playback devices pcmC<card>D<device>p.
    if (!devices.entryList({QStringLiteral("pcmC*p")}, QDir::System).isEmpty())
        return true;
    if (!qEnvironmentVariableIsEmpty("PULSE_SERVER"))
        return true;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (runtime.isEmpty())
        return false;
    for (const char* socket : {"pulse/native", "pipewire-0"}) {
        if (QFileInfo::exists(QDir(runtime).filePath(QString::fromLatin1(socket))))
            return true;
    }
    return false;
#else
    // Elsewhere the synthesizer's own start is the only test there is.
    return true;
#endif
}

std::unique_ptr<Speaker> MakeEspeakSpeaker(const AudioProbe& hasAudio) {
    if (hasAudio && !hasAudio()) {
        // Once per program, however often speech is switched on again.
        static std::atomic<bool> said{false};
        if (!said.exchange(true))
            qCWarning(lcVoice) << "no audio output on this machine: notices are not spoken";
        return std::make_unique<SilentSpeaker>();
    }
    // Without DONT_EXIT a missing voice data folder would end the whole program.
    if (espeak_Initialize(AUDIO_OUTPUT_PLAYBACK, 0, nullptr, espeakINITIALIZE_DONT_EXIT) < 0) {
        qCWarning(lcVoice) << "the speech synthesizer did not start: notices are not spoken";
        return std::make_unique<SilentSpeaker>();
    }
    return std::make_unique<EspeakSpeaker>();
}

} // namespace tavrel::voice

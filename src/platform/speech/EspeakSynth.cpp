/*
 * Drives the one espeak-ng instance of the process. initialize() loads the library and its voices
 * once and starts one worker thread; submit() queues utterances, and run() synthesises them one at
 * a time. While espeak_Synth runs, the library calls onSynth on the worker thread. onSynth finds
 * the current utterance through a thread-local context, maps word events back to the caller's
 * UTF-16 text and converts each block of samples to the utterance's format before adding it. The
 * destructor cancels queued and in-progress work, then joins the worker.
 */
#include "platform/speech/EspeakSynth.h"

#include "platform/speech/PcmConverter.h"
#include "platform/speech/Utterance.h"

#include <espeak-ng/espeak_ng.h>
#include <espeak-ng/speak_lib.h>

#include <cmath>
#include <optional>
#include <vector>

namespace platform::speech {

namespace {

// What one code point of the text handed to espeak-ng stands for in the
// caller's text, as UTF-16 indexes [begin, end).
struct SourceSpan {
    int begin;
    int end;
};

// Per-utterance state that the synthesis callback can reach. It is built fresh for each utterance,
// so resampling starts from zero every time.
struct SynthContext {
    Utterance* utterance = nullptr;
    std::optional<PcmConverter> converter;
    std::vector<SourceSpan> spans;
    // Replaced by the library's rate in synthesize(). It turns sample counts into microseconds.
    int sampleRate = 22050;
};

// Set only around espeak_Synth on the worker thread. A callback that arrives with no context does
// nothing.
thread_local SynthContext* t_context = nullptr;

int onSynth(short* wav, int count, espeak_EVENT* events)
{
    SynthContext* ctx = t_context;
    if (!ctx)
        return 0;
    if (ctx->utterance->cancelled.load())
        return 1; // stop synthesising
    QList<WordMark> words;
    for (espeak_EVENT* e = events; e && e->type != espeakEVENT_LIST_TERMINATED; ++e) {
        if (e->type != espeakEVENT_WORD || ctx->spans.empty())
            continue;
        const int n = int(ctx->spans.size());
        // With POS_CHARACTER, text_position counts code points from 1, and there is one span per
        // code point, hence the minus one. Example: a word at position 3 with length 2 takes spans
        // 2 and 3, so its mark runs from spans[2].begin to spans[3].end. Clamping keeps stray
        // positions inside the span list.
        const int first = qBound(0, e->text_position - 1, n - 1);
        const int last = qBound(first, e->text_position - 1 + qMax(1, e->length) - 1, n - 1);
        WordMark w;
        // Example: sample 11025 at 22050 Hz gives 500000 microseconds.
        w.usecs = qMax<qint64>(0, qint64(e->sample) * 1000000 / ctx->sampleRate);
        w.position = ctx->spans[size_t(first)].begin;
        w.length = qMax(0, ctx->spans[size_t(last)].end - w.position);
        words.append(w);
    }
    QByteArray pcm;
    // A callback may carry events without sound. An empty block is still passed on, so its words
    // arrive.
    if (wav && count > 0)
        pcm = ctx->converter->convert(wav, count);
    ctx->utterance->addSound(std::move(pcm), std::move(words));
    return 0;
}

// Builds the text for espeak-ng and where each of its code points came from.
// With markup on, the caller's text is escaped so that it is read as text.
QByteArray prepareText(const QString& text, bool asMarkup, std::vector<SourceSpan>& spans)
{
    QString out;
    out.reserve(text.size());
    // Adds one span per code point. Low surrogates are skipped, so a surrogate pair counts once.
    // Every character of an escape maps to the one source character: "a&b" with markup becomes
    // "a&amp;b", with spans [0,1), five of [1,2), then [2,3).
    auto add = [&](const QString& piece, int begin, int end) {
        out += piece;
        for (int k = 0; k < piece.size(); ++k) {
            if (piece.at(k).isLowSurrogate())
                continue;
            spans.push_back({begin, end});
        }
    };
    for (int i = 0; i < text.size();) {
        const bool pair = text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate();
        const int width = pair ? 2 : 1;
        const QChar c = text.at(i);
        QString piece = text.mid(i, width);
        // espeak_Synth reads the text as NUL-terminated, so a NUL is turned into a space of the
        // same width. An unpaired surrogate becomes U+FFFD, so the UTF-8 output stays well formed.
        if (c == QChar(0))
            piece = QStringLiteral(" ");
        else if (asMarkup && c == u'&')
            piece = QStringLiteral("&amp;");
        else if (asMarkup && c == u'<')
            piece = QStringLiteral("&lt;");
        else if (asMarkup && c == u'>')
            piece = QStringLiteral("&gt;");
        else if (!pair && (c.isHighSurrogate() || c.isLowSurrogate()))
            piece = QString(QChar::ReplacementCharacter);
        add(piece, i, i + width);
        i += width;
    }
    return out.toUtf8();
}

} // namespace

int espeakRateForRate(int rate)
{
    // Each step multiplies the rate by the tenth root of 3. Rate 10 gives three times
    // espeakRATE_NORMAL, -10 gives a third of it, and 5 gives about 1.73 times. The result is
    // rounded and clamped to the library's limits.
    const double wpm = espeakRATE_NORMAL * std::pow(3.0, qBound(-10, rate, 10) / 10.0);
    return qBound(espeakRATE_MINIMUM, int(std::lround(wpm)), espeakRATE_MAXIMUM);
}

EspeakSynth& EspeakSynth::instance()
{
    // A function-local static: built on first use and destroyed at exit, when its destructor joins
    // the worker.
    static EspeakSynth synth;
    return synth;
}

EspeakSynth::~EspeakSynth()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
        // Cancelling makes onSynth abort the text in progress, so join() need not wait for a long
        // text to end.
        for (auto& u : m_queue)
            u->cancelled = true;
        if (m_inProgress)
            m_inProgress->cancelled = true;
    }
    m_wake.notify_all();
    if (m_worker.joinable())
        m_worker.join();
}

bool EspeakSynth::initialize(QString* error)
{
    std::lock_guard lock(m_mutex);
    // Later calls go straight to the stored result, whether success or error.
    if (!m_initTried) {
        m_initTried = true;
        espeak_ng_InitializePath(nullptr);
        espeak_ng_ERROR_CONTEXT context = nullptr;
        espeak_ng_STATUS status = espeak_ng_Initialize(&context);
        if (status == ENS_OK)
            status = espeak_ng_InitializeOutput(ENOUTPUT_MODE_SYNCHRONOUS, 20, nullptr);
        if (status != ENS_OK) {
            char message[512] = {};
            espeak_ng_GetStatusCodeMessage(status, message, sizeof message);
            m_initError =
                QStringLiteral("The speech synthesiser could not be started: %1").arg(QString::fromUtf8(message));
            if (context)
                espeak_ng_ClearErrorContext(&context);
        } else {
            m_sampleRate = espeak_ng_GetSampleRate();
            // The callback is global to the library; it finds which utterance it serves through
            // t_context.
            espeak_SetSynthCallback(onSynth);
            for (const espeak_VOICE** v = espeak_ListVoices(nullptr); v && *v; ++v) {
                SpeechVoice voice;
                voice.description = QString::fromUtf8((*v)->name);
                // The languages field begins with a priority byte, which the +1 skips.
                voice.language = (*v)->languages ? QString::fromUtf8((*v)->languages + 1) : QString();
                voice.id = QString::fromUtf8((*v)->identifier);
                m_voices.append(voice);
            }
            if (m_voices.isEmpty())
                m_initError = QStringLiteral("The speech synthesiser has no voices installed.");
            else
                m_initOk = true;
        }
        // The worker starts only on success, so otherwise there is no thread to join.
        if (m_initOk)
            m_worker = std::thread([this] { run(); });
    }
    if (!m_initOk && error)
        *error = m_initError;
    return m_initOk;
}

QList<SpeechVoice> EspeakSynth::voices() const
{
    std::lock_guard lock(m_mutex);
    return m_voices;
}

void EspeakSynth::submit(std::shared_ptr<Utterance> utterance)
{
    {
        std::lock_guard lock(m_mutex);
        // Marks synthesis done at once, so the player still ends the stream instead of waiting for
        // sound.
        if (!m_initOk || m_stopping) {
            utterance->finishSynthesis(false);
            return;
        }
        m_queue.push_back(std::move(utterance));
    }
    m_wake.notify_one();
}

void EspeakSynth::run()
{
    while (true) {
        std::shared_ptr<Utterance> next;
        {
            std::unique_lock lock(m_mutex);
            // Stopping takes precedence over queued work: the loop returns at once and leaves any
            // remaining utterances in the queue.
            m_wake.wait(lock, [this] { return m_stopping || !m_queue.empty(); });
            if (m_stopping)
                return;
            next = std::move(m_queue.front());
            m_queue.pop_front();
            // Kept so the destructor can cancel the utterance being synthesised.
            m_inProgress = next;
        }
        // An utterance purged before its turn is marked done without synthesis, so the player can
        // finish it.
        if (next->cancelled.load())
            next->finishSynthesis(false);
        else
            synthesize(*next);
        std::lock_guard lock(m_mutex);
        m_inProgress.reset();
    }
}

void EspeakSynth::synthesize(Utterance& u)
{
    SynthContext ctx;
    ctx.utterance = &u;
    ctx.sampleRate = m_sampleRate;
    // Converts from the library's sample rate to the format chosen when the text was spoken.
    ctx.converter.emplace(m_sampleRate, u.format);
    const bool markup = (u.flags & SpeakIsXml) != 0;
    const QByteArray text = prepareText(u.text, markup, ctx.spans);

    // The library's voice and parameters are global, so each utterance sets all of them again
    // before it is synthesised.
    espeak_SetVoiceByName(u.voiceId.toUtf8().constData());
    espeak_SetParameter(espeakRATE, espeakRateForRate(u.rate), 0);
    espeak_SetParameter(espeakVOLUME, qBound(0, u.volume, 100), 0);
    espeak_SetParameter(espeakPUNCTUATION, (u.flags & SpeakPunctuation) ? espeakPUNCT_ALL : espeakPUNCT_NONE, 0);

    unsigned int id = 0;
    t_context = &ctx;
    // The length includes the terminating NUL. POS_CHARACTER makes word positions count
    // characters, matching the spans.
    const espeak_ERROR result = espeak_Synth(text.constData(), size_t(text.size()) + 1, 0, POS_CHARACTER, 0,
                                             espeakCHARS_UTF8 | (markup ? espeakSSML : 0), &id, nullptr);
    t_context = nullptr;
    // Called on success, failure or abort alike, so the player learns that no more sound will
    // come.
    u.finishSynthesis(result == EE_OK);
}

} // namespace platform::speech

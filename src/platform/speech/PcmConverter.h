#pragma once

#include "platform/speech/AudioFormatType.h"

#include <QByteArray>
#include <QtGlobal>

// Turns a stream of 16-bit mono samples into another rate, width and channel
// count. Chunks may be of any size: the resampling position carries over, so
// the output is the same however the input was cut.
namespace platform::speech {

class PcmConverter {
public:
    PcmConverter(int inputRate, const PcmFormat& output);

    QByteArray convert(const qint16* samples, qsizetype count);
    const PcmFormat& outputFormat() const { return m_out; }

private:
    void append(QByteArray& out, int sample) const;

    PcmFormat m_out;
    qint64 m_inRate;
    qint64 m_outIndex = 0; // output samples made so far
    qint64 m_inBase = 0;   // input samples taken before the current chunk
    qint16 m_last = 0;     // last input sample of the previous chunk
};

// Reads PCM of the given format back into 16-bit mono samples (channels are
// averaged). Used when a sound device cannot take the chosen format.
QByteArray decodeToMono16(const QByteArray& pcm, const PcmFormat& format);

} // namespace platform::speech

#include "platform/speech/PcmConverter.h"

#include <cmath>
#include <cstring>

namespace platform::speech {

PcmConverter::PcmConverter(int inputRate, const PcmFormat& output) : m_out(output), m_inRate(inputRate) {}

void PcmConverter::append(QByteArray& out, int sample) const
{
    sample = qBound(-32768, sample, 32767);
    for (int c = 0; c < m_out.channels; ++c) {
        if (m_out.bits == 8) {
            out.append(char(quint8((sample >> 8) + 128)));
        } else {
            out.append(char(sample & 0xff));
            out.append(char((sample >> 8) & 0xff));
        }
    }
}

QByteArray PcmConverter::convert(const qint16* samples, qsizetype count)
{
    QByteArray out;
    if (count <= 0)
        return out;
    out.reserve(qsizetype(double(count) * m_out.sampleRate / double(m_inRate) + 2) * m_out.bytesPerFrame());
    // Output sample n sits at input position n * inRate / outRate, counted in
    // whole numbers so that the result does not depend on how the input was
    // cut. Index -1 is the last sample of the previous chunk.
    auto at = [&](qint64 i) -> qint64 { return i < 0 ? m_last : samples[i]; };
    const qint64 outRate = m_out.sampleRate;
    while (true) {
        const qint64 num = m_outIndex * m_inRate;
        const qint64 i = num / outRate - m_inBase;
        if (i >= count - 1)
            break;
        const qint64 rem = num % outRate;
        const qint64 a = at(i);
        const qint64 diff = at(i + 1) - a;
        // a + diff * rem / outRate, rounded half away from zero
        const qint64 scaled = diff * rem;
        const qint64 delta = (scaled >= 0 ? scaled + outRate / 2 : scaled - outRate / 2) / outRate;
        append(out, int(a + delta));
        ++m_outIndex;
    }
    m_inBase += count;
    m_last = samples[count - 1];
    return out;
}

QByteArray decodeToMono16(const QByteArray& pcm, const PcmFormat& format)
{
    const int frameBytes = format.bytesPerFrame();
    const qsizetype frames = pcm.size() / frameBytes;
    QByteArray out(frames * 2, Qt::Uninitialized);
    const auto* in = reinterpret_cast<const quint8*>(pcm.constData());
    for (qsizetype f = 0; f < frames; ++f) {
        int sum = 0;
        for (int c = 0; c < format.channels; ++c) {
            const quint8* p = in + f * frameBytes + qsizetype(c) * (format.bits / 8);
            sum += format.bits == 8 ? (int(p[0]) - 128) << 8 : int(qint16(quint16(p[0]) | quint16(p[1]) << 8));
        }
        const qint16 s = qint16(sum / format.channels);
        std::memcpy(out.data() + f * 2, &s, 2);
    }
    return out;
}

} // namespace platform::speech

/*
 * Tests the speech output conversion. pcmFormatForType maps a numeric format type to a PCM format,
 * or to nothing outside 4 to 39. PcmConverter takes 16-bit mono samples at 22050 Hz to the chosen
 * format. A tone must keep its length and peak, and must give the same bytes whether fed at once
 * or in pieces. Stereo output carries each sample on both channels.
 */
#include "platform/speech/AudioFormatType.h"
#include "platform/speech/PcmConverter.h"
#include "support/QtTestMain.h"

#include <QTest>
#include <cmath>
#include <vector>

using namespace platform::speech;

namespace {

// Builds rate × seconds samples of a sine, rounded to the nearest integer; for example, 22050 ×
// 1.0 gives 22050 samples.
std::vector<qint16> sine(int rate, double hz, double seconds, double amplitude)
{
    std::vector<qint16> s(size_t(rate * seconds));
    for (size_t i = 0; i < s.size(); ++i)
        s[i] = qint16(std::lround(amplitude * std::sin(2 * M_PI * hz * double(i) / rate)));
    return s;
}

} // namespace

class PcmConverterTest : public QObject {
    Q_OBJECT
private slots:
    void formatTypes_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<int>("rate");
        QTest::addColumn<int>("bits");
        QTest::addColumn<int>("channels");
        // Types 3 and 40 bound the accepted range from outside; the other rows give sample points
        // inside it.
        QTest::newRow("below") << 3 << false << 0 << 0 << 0;
        QTest::newRow("8kHz8BitMono") << 4 << true << 8000 << 8 << 1;
        QTest::newRow("8kHz8BitStereo") << 5 << true << 8000 << 8 << 2;
        QTest::newRow("8kHz16BitMono") << 6 << true << 8000 << 16 << 1;
        QTest::newRow("11kHz8BitMono") << 8 << true << 11025 << 8 << 1;
        QTest::newRow("12kHzHz16BitMono") << 14 << true << 12000 << 16 << 1;
        QTest::newRow("22kHz16BitStereo") << 23 << true << 22050 << 16 << 2;
        QTest::newRow("44kHz16BitStereo") << 35 << true << 44100 << 16 << 2;
        QTest::newRow("48kHz16BitStereo") << 39 << true << 48000 << 16 << 2;
        QTest::newRow("above") << 40 << false << 0 << 0 << 0;
    }

    void formatTypes()
    {
        QFETCH(int, type);
        QFETCH(bool, valid);
        // An empty optional marks a refused type; rate, bits and channels are only read for valid
        // rows.
        const auto f = pcmFormatForType(type);
        QCOMPARE(f.has_value(), valid);
        if (!valid)
            return;
        QFETCH(int, rate);
        QFETCH(int, bits);
        QFETCH(int, channels);
        QCOMPARE(*f, (PcmFormat{rate, bits, channels}));
    }

    void convertsRateWidthAndChannels_data()
    {
        QTest::addColumn<int>("type");
        for (int type : {4, 7, 14, 22, 35, 39})
            QTest::newRow(qPrintable(QString::number(type))) << type;
    }

    // A tone keeps its length and loudness through the conversion, whether
    // it is converted at once or in uneven pieces.
    void convertsRateWidthAndChannels()
    {
        QFETCH(int, type);
        const PcmFormat out = *pcmFormatForType(type);
        const auto in = sine(22050, 440, 1.0, 20000);

        PcmConverter whole(22050, out);
        const QByteArray a = whole.convert(in.data(), qsizetype(in.size()));

        PcmConverter pieces(22050, out);
        QByteArray b;
        size_t at = 0;
        // Piece sizes run 1, 4, 13, 40, 121, 364, 1093, 1046 and so on, and the last piece is
        // clipped to what remains. This tests state held across uneven calls.
        for (size_t step = 1; at < in.size(); step = step * 3 % 1117 + 1) {
            const size_t n = std::min(step, in.size() - at);
            b += pieces.convert(in.data() + at, qsizetype(n));
            at += n;
        }
        // Byte-for-byte equal output shows the converter keeps its resampling state across calls.
        QCOMPARE(b, a);

        const double frames = double(a.size()) / out.bytesPerFrame();
        // One second of input must give one second of output frames, within two frames.
        QVERIFY(qAbs(frames - out.sampleRate) <= 2);
        const QByteArray mono = decodeToMono16(a, out);
        int peak = 0;
        for (qsizetype i = 0; i + 1 < mono.size(); i += 2)
            peak = qMax(peak, qAbs(int(qint16(quint8(mono[i]) | quint8(mono[i + 1]) << 8))));
        // After decoding to mono 16-bit, the peak must stay close to the input amplitude of 20000.
        QVERIFY2(peak > 18000 && peak < 20300, qPrintable(QString::number(peak)));
    }

    void stereoCarriesTheSameSampleOnBothChannels()
    {
        const PcmFormat out{22050, 16, 2};
        PcmConverter c(22050, out);
        const qint16 in[] = {100, -200, 300, 400};
        const QByteArray pcm = c.convert(in, 4);
        const auto* s = reinterpret_cast<const qint16*>(pcm.constData());
        // Four input samples give three stereo frames of 2 × 2 bytes, 12 bytes in all.
        QCOMPARE(pcm.size(), 3 * 4); // the last sample waits for its successor
        for (int i = 0; i < 3; ++i) {
            // At the same rate each output frame repeats the input sample on the left and right
            // channels unchanged.
            QCOMPARE(s[2 * i], in[i]);
            QCOMPARE(s[2 * i + 1], in[i]);
        }
    }
};

int main(int argc, char** argv)
{
    return testsupport::runQtTest<PcmConverterTest>(argc, argv);
}
#include "pcm_converter_test.moc"

// The program's "Download" of stroke animations run alone in a process of its
// own, so that its memory is the download's: the character database and the
// settings record of a program folder, and one AnimationDownload::download
// from the service at the host given, as the window runs it; or, given
// "list", the "Connect to server" before it (AnimationDownload::list); or,
// given "words", the missing-words window's "Connect to server", the list of
// new words (NewWordsDownload::list) over the folder's word dictionary, made
// empty when it is missing; or, given "download-words", the "Download" after
// it (NewWordsDownload::download) into that dictionary, again while more are
// waiting. Prints one line of
// figures (KiB and seconds) for bench_slow_link_download.
//
//   slow_link_client <host:port> <program folder> [list|words|download-words]
#include "ProcessMemory.h"

#include "dictionary/Schemas.h"
#include "exchange/AnimationDownload.h"
#include "exchange/Bookkeeping.h"
#include "exchange/NewWordsDownload.h"
#include "platform/Database.h"
#include "webservice/SOAPSender.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTextStream>

#include <algorithm>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    const bool listOnly = argc == 4 && QByteArrayView(argv[3]) == "list";
    const bool wordsDownload = argc == 4 && QByteArrayView(argv[3]) == "download-words";
    const bool newWords = (argc == 4 && QByteArrayView(argv[3]) == "words") || wordsDownload;
    if (argc != 3 && !listOnly && !newWords) {
        out << "usage: slow_link_client <host:port> <program folder> [list|words|download-words]\n";
        return 2;
    }
    const QString host = QString::fromLocal8Bit(argv[1]);
    const QString folder = QString::fromLocal8Bit(argv[2]);
    QString error;
    const auto characters =
        platform::Database::open(QDir(folder).filePath(QStringLiteral("Zozazad.era")), nullptr, &error);
    const std::optional<QString> lastpost2 =
        exchange::Bookkeeping::readText(folder, QStringLiteral("lastpost2"), &error);
    const platform::Schema wordSchema = dictionary::wordDictionarySchema();
    const auto words = newWords ? platform::Database::open(QDir(folder).filePath(QStringLiteral("kinesiskBIG5kod.mdb")),
                                                           &wordSchema, &error)
                                : nullptr;
    if (!characters || !lastpost2 || (newWords && !words)
        || (newWords
            && !exchange::Bookkeeping::writeText(folder, QStringLiteral("lastpost"),
                                                 QStringLiteral("2000-01-01 00:00:00"), &error))) {
        out << "error=" << error << "\n";
        return 1;
    }
    // The figures from here on are the download's.
    const double setupPeakKiB = statusKb("VmHWM:");
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    const bool reset = clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
    clear.close();
    const double idleKiB = statusKb("VmRSS:");

    qint64 answerBytes = 0;
    QElapsedTimer clock;
    clock.start();
    webservice::SOAPSender sender;
    if (wordsDownload) {
        // As a learner would: again while more are waiting.
        exchange::NewWordsReceived got;
        qint64 added = 0;
        qint64 passedOver = 0;
        int downloads = 0;
        do {
            got = exchange::NewWordsDownload::download(sender, host, folder, *words);
            added += got.added;
            passedOver += got.passedOver.count;
        } while (got.ok && got.more && ++downloads < 50);
        out << "ok=" << (got.ok ? 1 : 0) << " added=" << added << " passed_over=" << passedOver
            << " downloads=" << downloads + 1 << " seconds=" << double(clock.elapsed()) / 1000.0
            << " idle_kib=" << idleKiB << " peak_kib=" << (reset ? statusKb("VmHWM:") : 0)
            << " process_peak_kib=" << std::max(setupPeakKiB, statusKb("VmHWM:"))
            << " error=" << QString(got.error).replace(' ', '_') << "\n";
        return got.ok ? 0 : 1;
    }
    if (newWords) {
        const exchange::NewWordList listed = exchange::NewWordsDownload::list(sender, host, folder, *words);
        out << "ok=" << (listed.ok ? 1 : 0) << " listed=" << listed.words.size() << " more=" << (listed.more ? 1 : 0)
            << " seconds=" << double(clock.elapsed()) / 1000.0 << " idle_kib=" << idleKiB
            << " peak_kib=" << (reset ? statusKb("VmHWM:") : 0)
            << " process_peak_kib=" << std::max(setupPeakKiB, statusKb("VmHWM:"))
            << " error=" << QString(listed.error).replace(' ', '_') << "\n";
        return listed.ok ? 0 : 1;
    }
    if (listOnly) {
        const exchange::AnimationList listed = exchange::AnimationDownload::list(
            sender, host, folder, [&answerBytes](qint64 bytes, qint64) { answerBytes = bytes; });
        out << "ok=" << (listed.ok ? 1 : 0) << " listed=" << listed.numbers.size() << " answer_bytes=" << answerBytes
            << " seconds=" << double(clock.elapsed()) / 1000.0 << " idle_kib=" << idleKiB
            << " peak_kib=" << (reset ? statusKb("VmHWM:") : 0)
            << " process_peak_kib=" << std::max(setupPeakKiB, statusKb("VmHWM:"))
            << " error=" << QString(listed.error).replace(' ', '_') << "\n";
        return listed.ok ? 0 : 1;
    }
    const exchange::AnimationsReceived got = exchange::AnimationDownload::download(
        sender, host, folder, *lastpost2, *characters, [&answerBytes](qint64 bytes, qint64) { answerBytes = bytes; });
    const double seconds = double(clock.elapsed()) / 1000.0;
    const double peakKiB = statusKb("VmHWM:");

    out << "ok=" << (got.ok ? 1 : 0) << " received=" << got.received << " stored=" << got.stored
        << " unreadable=" << got.unreadable << " unknown=" << got.unknown << " answer_bytes=" << answerBytes
        << " seconds=" << seconds << " idle_kib=" << idleKiB << " peak_kib=" << (reset ? peakKiB : 0)
        << " process_peak_kib=" << std::max(setupPeakKiB, peakKiB)
        << " lastpost2=" << QString(got.lastpost2).replace(' ', 'T')
        << " error=" << QString(got.error).replace(' ', '_') << "\n";
    return got.ok ? 0 : 1;
}

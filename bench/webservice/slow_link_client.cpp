// The program's "Download" of stroke animations run alone in a process of its
// own, so that its memory is the download's: the character database and the
// settings record of a program folder, and one AnimationDownload::download
// from the service at the host given, as the window runs it; or, given
// "list", the "Connect to server" before it (AnimationDownload::list); or,
// given "words", the missing-words window's "Connect to server", the list of
// new words (NewWordsDownload::list) over the folder's word dictionary, made
// empty when it is missing; given "download", the missing-words window's
// "Download" over it (NewWordsDownload::download), or with "download-words"
// again while more are waiting, as a learner would; given "ranking", the
// statistics window's figures (ContributionStats::fetch); given "pieces", a
// reading in pieces that keeps none of its rows (RemoteQuery with RowPieces,
// of the missing-words queue's statement). Prints one line of figures (KiB
// and seconds) for bench_slow_link_download.
//
//   slow_link_client <host:port> <program folder> [list|words|download|download-words|ranking|pieces]
#include "ProcessMemory.h"

#include "dictionary/Schemas.h"
#include "exchange/AnimationDownload.h"
#include "exchange/Bookkeeping.h"
#include "exchange/ContributionStats.h"
#include "exchange/NewWordsDownload.h"
#include "platform/Database.h"
#include "webservice/RemoteQuery.h"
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
    const QByteArrayView mode = argc == 4 ? QByteArrayView(argv[3]) : QByteArrayView();
    const bool listOnly = mode == "list";
    const bool newWords = mode == "words" || mode == "download" || mode == "download-words";
    if (argc > 4 || (argc == 4 && !listOnly && !newWords && mode != "ranking" && mode != "pieces") || argc < 3) {
        out << "usage: slow_link_client <host:port> <program folder> "
               "[list|words|download|download-words|ranking|pieces]\n";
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
    // The line of a reading that is no animation download: how many it read.
    const auto report = [&](bool ok, qint64 listed, const QString& why) {
        out << "ok=" << (ok ? 1 : 0) << " listed=" << listed << " answer_bytes=" << answerBytes
            << " seconds=" << double(clock.elapsed()) / 1000.0 << " idle_kib=" << idleKiB
            << " peak_kib=" << (reset ? statusKb("VmHWM:") : 0)
            << " process_peak_kib=" << std::max(setupPeakKiB, statusKb("VmHWM:"))
            << " error=" << QString(why).replace(' ', '_') << "\n";
        return ok ? 0 : 1;
    };
    const auto counted = [&answerBytes](qint64 bytes, qint64) { answerBytes = bytes; };
    if (mode == "words") {
        const exchange::NewWordList listed = exchange::NewWordsDownload::list(sender, host, folder, *words, counted);
        return report(listed.ok, listed.words.size(), listed.error);
    }
    if (mode == "download-words") {
        exchange::NewWordsReceived got;
        qint64 added = 0;
        qint64 passedOver = 0;
        int downloads = 0;
        do {
            got = exchange::NewWordsDownload::download(sender, host, folder, *words, counted);
            added += got.added;
            passedOver += got.passedOver.count;
        } while (got.ok && got.more && ++downloads < 50);
        out << "added=" << added << " passed_over=" << passedOver << " downloads=" << downloads + 1 << " ";
        return report(got.ok, added, got.error);
    }
    if (mode == "download") {
        const exchange::NewWordsReceived got =
            exchange::NewWordsDownload::download(sender, host, folder, *words, counted);
        return report(got.ok, got.added, got.error);
    }
    if (mode == "ranking") {
        const exchange::ContributionFigures figures = exchange::ContributionStats::fetch(sender, host, counted);
        return report(figures.ok, figures.ranking.size(), figures.error);
    }
    if (mode == "pieces") {
        qint64 rows = 0;
        webservice::RowPieces pieces;
        pieces.progress = counted;
        pieces.take = [&rows](const webservice::Recordset& piece, QString*) {
            rows += piece.rowCount();
            return true;
        };
        const webservice::QueryAnswer answer = webservice::RemoteQuery(
            sender, host, *webservice::serviceStatement(webservice::Shape::MissingWords, {}), pieces);
        return report(answer.ok, rows, answer.error);
    }
    if (listOnly) {
        const exchange::AnimationList listed =
            exchange::AnimationDownload::list(sender, host, folder, *characters, counted);
        return report(listed.ok, listed.numbers.size(), listed.error);
    }
    const exchange::AnimationsReceived got =
        exchange::AnimationDownload::download(sender, host, folder, *lastpost2, *characters, counted);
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

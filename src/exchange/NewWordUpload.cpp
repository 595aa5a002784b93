/*
 * Uploads a new word, then each of its ';'-separated translations, then deletes the missing word
 * that prompted it. m_left remembers a word the service accepted but whose upload did not finish.
 * Sending again with the same codes and pinyin reuses its id: partsThere reads the translations
 * already stored and only the missing ones are sent. NewWordSent's reachedText and message turn
 * the result's counters and flags into the text shown to the user.
 */
#include "exchange/NewWordUpload.h"

#include "exchange/NewWordsDownload.h"
#include "webservice/RemoteQuery.h"

#include <QHash>

namespace exchange {

using webservice::QueryAnswer;
using webservice::QueryRead;
using webservice::RemoteQuery;
using webservice::RowPieces;
using webservice::Shape;
using webservice::SOAPSender;

namespace {

// Added to the failure message only when a word id is known, since only then can a repeat resume.
const QString kAgain =
    QStringLiteral("Press \"Upload\" again, with the characters and pinyin as they are, to send only "
                   "what the service lacks: the word is not added a second time.");

// Of `parts`, those the service does not hold yet for word `id`: each
// translation stored there stands for one part of the same text. Read as the
// download reads a word's translations, a piece at a time within its bounds;
// past them, the parts not seen are taken as missing.
struct Found {
    // The parts not found on the service, in the order of the parts given.
    QStringList missing;
    // How many of the parts given are already stored.
    int there = 0;
};

std::optional<Found> partsThere(SOAPSender& sender, const QString& serviceHost, qint64 id, const QStringList& parts,
                                QString* error)
{
    const std::optional<webservice::ServiceStatement> statement =
        webservice::serviceStatement(Shape::NewWordTranslations, {id}, error);
    if (!statement)
        return std::nullopt;
    // The parts are counted as a multiset. With parts {a, a, b} and stored rows a and c, one a is
    // matched and a and b stay missing, so there is 1.
    QHash<QString, int> unmatched; // of each text, the parts no stored translation stands for yet
    for (const QString& part : parts)
        ++unmatched[part];
    QHash<QString, int> held; // of each text, the parts one does
    const NewWordsBounds bounds;
    RowPieces pieces;
    // Uses the download's piece size and bounds, so reading a word's translations here costs the
    // same as in the download.
    pieces.rowsPerPiece = NewWordsDownload::kPieceRows;
    pieces.mostRows = bounds.mostTranslations;
    pieces.mostBytes = bounds.answerBytes;
    // Never refuses a piece. Column 0 is compared exactly, and rows matching no part or one
    // already used up are ignored.
    pieces.take = [&](const webservice::Recordset& piece, QString*) {
        for (qsizetype r = 0; r < piece.rowCount(); ++r) {
            const auto it = unmatched.find(piece.text(r, 0));
            if (it != unmatched.end() && *it > 0) {
                --*it;
                ++held[it.key()];
            }
        }
        return true;
    };
    const QueryAnswer answer = RemoteQuery(sender, serviceHost, *statement, pieces);
    if (!answer.ok) {
        *error = answer.error;
        return std::nullopt;
    }
    Found found;
    for (const QString& part : parts) {
        // operator[] inserts zero for a part never matched, which makes that part missing.
        int& stored = held[part];
        if (stored > 0) {
            --stored;
            ++found.there;
        } else {
            found.missing << part;
        }
    }
    return found;
}

} // namespace

QString NewWordSent::reachedText() const
{
    // No id means the word insert itself failed or its answer was lost.
    if (!wordId)
        return answerLost ? QStringLiteral("The word may have reached the service, but its answer was lost.")
                          : QStringLiteral("Nothing reached the service.");
    if (translationsUnread)
        return QStringLiteral("The word is on the service from your last upload, but the translations it holds "
                              "there could not be read, so nothing was sent.");
    QString text = QStringLiteral("The word reached the service with %1 of its %2 translations")
                       .arg(translationsSent)
                       .arg(translations);
    // The upload stopped inside the translation loop.
    if (translationsSent < translations)
        return text
               + (answerLost ? QStringLiteral(" (and perhaps the next, whose answer was lost).") : QStringLiteral("."));
    if (missingWordDeleted)
        return text + QStringLiteral("; the missing word was deleted.");
    return text
           + (answerLost ? QStringLiteral("; the missing word may have been deleted, but the answer was lost.")
                         : QStringLiteral("; the missing word was not deleted."));
}

QString NewWordSent::message() const
{
    // Without ok, the message reports how far the upload got plus the service's fault.
    if (!ok) {
        QString text = QStringLiteral(" Something went wrong \n\n") + reachedText() + QStringLiteral("\n") + error;
        // The word is remembered once it is on the service.
        return wordId ? text + QStringLiteral("\n\n") + kAgain : text;
    }
    QString sent = QStringLiteral("Your words has been send");
    // A fresh upload that fully succeeded needs no counts.
    if (!completed)
        return sent;
    // Only a resumed upload has translationsThere. For 3 parts with 2 already stored, missing is 1
    // and the message reads "the missing one was".
    const int missing = translations - translationsThere;
    if (missing == 0)
        return sent
               + QStringLiteral("\n\nThe word and all %1 of its translations were already on the service from your "
                                "last upload, so none of them was sent again.")
                     .arg(translations);
    return sent
           + QStringLiteral("\n\nThe word was already on the service from your last upload, with %1 of its %2 "
                            "translations, so it was not sent again: only %3 sent now.")
                 .arg(translationsThere)
                 .arg(translations)
                 .arg(missing == 1 ? QStringLiteral("the missing one was")
                                   : QStringLiteral("the %1 missing ones were").arg(missing));
}

NewWordSent NewWordUpload::send(SOAPSender& sender, const QString& serviceHost, const QString& codes,
                                const QString& pinyin, const QString& translationText, qint64 missingWordId)
{
    NewWordSent result;
    // Any blank field sends nothing and leaves m_left as it was.
    if (codes.trimmed().isEmpty() || pinyin.trimmed().isEmpty() || translationText.trimmed().isEmpty()) {
        result.nothingToSend = true;
        return result;
    }
    // split keeps empty parts, so "a;;b" gives three parts, including an empty one that is sent
    // too.
    const QStringList parts = translationText.split(QLatin1Char(';'));
    result.translations = int(parts.size());

    QStringList toSend = parts;
    // A resume needs codes and pinyin identical to the unfinished word's. Anything else is a new
    // word.
    if (m_left && m_left->codes == codes && m_left->pinyin == pinyin) {
        result.completed = true;
        result.wordId = m_left->id;
        // If the stored translations cannot be read, wordId is already set and m_left stays, so
        // another press tries again.
        const std::optional<Found> found = partsThere(sender, serviceHost, m_left->id, parts, &result.error);
        if (!found) {
            result.translationsUnread = true;
            return result;
        }
        toSend = found->missing;
        result.translationsThere = found->there;
        // translationsSent starts at the parts already stored, so it counts every part held on the
        // service.
        result.translationsSent = found->there;
    } else {
        // Dropped before the insert, so a failed insert of a different word leaves nothing to
        // resume.
        m_left.reset();
        const QueryAnswer word =
            RemoteQuery(sender, serviceHost, Shape::NewWordInsert, {codes, pinyin}, QueryRead::FirstRow);
        if (!word.ok) {
            result.error = word.error;
            result.answerLost = word.answerLost;
            return result;
        }
        bool idOk = false;
        // Only an answer of exactly one row with at least one column yields an id.
        const qint64 id =
            word.rows.rowCount() == 1 && word.rows.columnCount() >= 1 ? word.rows.value(0, 0).toLongLong(&idOk) : 0;
        if (!idOk) {
            // The word may be on the service, but without its id no
            // translation can be linked to it.
            result.error = QStringLiteral("The service did not give the new word's id.");
            return result;
        }
        result.wordId = id;
        // Remembered as soon as the id is known, so any later failure lets the next send resume
        // without inserting the word again.
        m_left = WordLeft{id, codes, pinyin};
    }
    // Stops at the first failed translation. The ones sent before it are on the service, and a
    // resume finds them.
    for (const QString& part : toSend) {
        const QueryAnswer sent =
            RemoteQuery(sender, serviceHost, Shape::NewTranslationInsert, {part, *result.wordId}, QueryRead::FirstRow);
        if (!sent.ok) {
            result.error = sent.error;
            result.answerLost = sent.answerLost;
            return result;
        }
        ++result.translationsSent;
    }
    const QueryAnswer deleted =
        RemoteQuery(sender, serviceHost, Shape::MissingWordDelete, {missingWordId}, QueryRead::FirstRow);
    if (!deleted.ok) {
        result.error = deleted.error;
        result.answerLost = deleted.answerLost;
        return result;
    }
    result.missingWordDeleted = true;
    result.ok = true;
    // Cleared only after the missing word is deleted, so the next send inserts a new word.
    m_left.reset();
    return result;
}

} // namespace exchange

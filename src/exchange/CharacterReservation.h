#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <optional>

namespace webservice {
class SOAPSender;
}

// The stroke editor's two exchanges with the service: reserving the next free
// character, and delivering its animation. The service changes a character
// only while it is free (reservation) or has no animation yet (upload) and
// says so when another contributor came first.
namespace exchange {

struct ReservedCharacter {
    bool ok = false;
    bool noneFree = false; // the service has no free character left
    QString error;
    int takenMeanwhile = 0; // characters offered but reserved by someone else first
    qint64 nummer = 0;      // the key the upload delivers under
    qint64 chineseid = 0;
    QString translation; // empty when the row has none
    QString pinyin;
    QString radical; // kinesisktradikal: radical number, ".", further strokes
};

struct AnimationDelivery {
    bool ok = false;
    bool alreadyAnimated = false; // someone delivered this character first
    QString error;
};

// The radical shapes of a radical text "12.3": traditional and simplified.
// Nothing when the text has no "."; empty shapes for a number outside 1 to 214.
struct RadicalShapes {
    QString traditional;
    QString simplified;
};

class CharacterReservation {
public:
    // How often a character taken meanwhile is followed by the next one.
    static constexpr int kMaxAttempts = 5;

    // Asks for the free character with the fewest strokes and reserves it
    // under `today`; one that another contributor reserved first is followed
    // by the next. Nothing is reserved when no free character came back.
    static ReservedCharacter reserveNext(webservice::SOAPSender& sender, const QString& serviceHost,
                                         const QDate& today);

    // Stores the animation page of `strokeData` under `nummer` with the
    // contributor's name.
    static AnimationDelivery deliver(webservice::SOAPSender& sender, const QString& serviceHost, qint64 nummer,
                                     const QString& contributor, const QString& strokeData, const QDateTime& now);

    static std::optional<RadicalShapes> radicalShapes(const QString& radicalText);

    // The fault the service answers when the change found no row it may change.
    static bool isNoRowChanged(const QString& error);
};

} // namespace exchange

#pragma once

#include "chat/client/BoardWait.h"
#include "chat/client/ClientView.h"
#include "chat/client/CommandParser.h"
#include "chat/client/ConnectionEvents.h"
#include "chat/client/PeerLink.h"
#include "chat/protocol/Catalogue.h"
#include "chat/protocol/FramedSocket.h"
#include "chat/protocol/Limits.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <optional>

namespace chat::client {

struct ClientOptions {
    quint16 serverPort = 2400;
    int connectTimeoutMs = 10000;                             // connecting gives up after this
    int closeTimeoutMs = 3000;                                // a close that does not finish is cut off
    int stateIntervalMs = 100;                                // the state label's refresh
    int quietMs = protocol::FramedSocket::kDefaultQuietMs;    // until an older peer's open last message counts as whole
    qsizetype messageLimit = protocol::Framer::kDefaultLimit; // a longer message is passed over
    qsizetype boardLimit = protocol::kMaxBoardMessageBytes;   // the same for the board's rows
    PeerLinkOptions peer;
};

// The student's chat client without its window: the one connection to the
// teacher's server with its Connect/Close button, the state label, the
// nickname and its renames, the user list requests, every message a student
// sends, the command parser for what the server sends, and the peer link.
// The window shows what it reports through its ClientView, passes the
// nickname and host boxes in, and calls the senders.
//
// A nickname counts as joined once the server's join line names it. Until
// then a "nonick" is a refused log-in and closes the connection; afterwards
// it refuses a rename, and the last accepted nickname comes back.
class ChatClient : public QObject, private ConnectionEvents {
    Q_OBJECT
public:
    ChatClient(ClientView& view, const ClientOptions& options = {}, QObject* parent = nullptr);
    ~ChatClient() override;

    CommandParser& parser() { return m_parser; }
    PeerLink& peerLink() { return m_peer; }

    // The nickname and remote host boxes.
    void setNickname(const QString& nick) { m_nickname = nick; }
    const QString& nickname() const { return m_nickname; }
    void setRemoteHost(const QString& host) { m_remoteHost = host; }
    const QString& remoteHost() const { return m_remoteHost; }

    // The Connect/Close button: connects while it reads "Connect", leaves
    // while it reads "Close"; it is disabled while a connection is being
    // made or closed, and reads "Connect" again only once the socket is
    // closed.
    void pressConnectButton();
    QString connectCaption() const;
    bool connectEnabled() const;

    // The socket state as a number 0 to 9 and as the state label's text.
    qint16 stateNumber() const;
    QString stateText() const;
    bool isConnected() const;
    bool hasJoined() const { return m_joined; }
    const QString& acceptedNickname() const { return m_accepted; }
    const QString& requestedNickname() const { return m_requested; }
    // The address of the latest "NameIP" reply.
    const QString& peerAddress() const { return m_peerAddress; }

    // Enter in the nickname box: asks the server for the new name.
    void confirmNickname();
    // A click on user-list entry position: asks the server for its address
    // and, with the peer link on, links to it.
    void chooseUser(int position);
    // "Refresh list".
    void refreshUserList();
    // The window closes: a connected student says goodbye first.
    void leave();

    // The chat sends. A line goes out only while connected and when it fits
    // what one chat line may hold (protocol::chatTextFits); then the own
    // pane shows it. False (and a status message) when it was not sent.
    bool sendChat(const QString& text);
    bool sendChineseChat(const QString& code, const QString& shown);
    bool sendPinyinChat(const QString& code, const QString& shown);
    bool sendMultiChat(const QString& code, const QString& shown);

    // The drawing pad: sent while connected, false otherwise.
    bool sendDraw(int x1, int y1, int x2, int y2);
    bool sendPenColor(qint32 rgb);
    // The width box's text as typed, when it gives a pen width.
    bool sendPenWidth(const QString& text);
    bool sendClearOwn();
    // The pen width a width box text gives: its leading number rounded
    // (halves to even), when that is at least 1 and fits 16 bits.
    static std::optional<int> penWidthOf(const QString& text);

    // The classroom's messages.
    bool sendStudentId(const QString& id);
    bool sendNewStudent(const QString& id, const QString& name, const QString& country, const QString& className);
    // kind: TestsvarPinyin, TestsvarChinese (a CodeString) or TestsvarTranslation.
    // Sent only while connected and when it fits the room of a chat line
    // (protocol::chatTextFits); false otherwise.
    bool sendAnswer(protocol::MessageId kind, const QString& answer);
    bool sendBoardSubject(const QString& heading, const QString& message);
    bool sendBoardReply(const QString& subjectId, const QString& heading, const QString& message);
    // "Refresh Message Board": false when nothing was sent. A request that
    // went out puts up the board tab's sign until the board comes or the
    // connection ends (BoardWait).
    bool requestBoard();
    const BoardWait& boardWait() const { return m_boardWait; }

private:
    enum class Phase { Idle, Connecting, Open, Closing };

    // ConnectionEvents
    bool nickRefused() override;
    void nickAnnounced(const QString& text) override;
    void userJoined(const QString& nick) override;
    void addressNamed(const QString& address) override;

    void connectToServer();
    void connected();
    void connectFailed(const QString& text);
    void closeConnection();
    void closed();
    void serverGone();
    void dropSocket();
    void setPhase(Phase phase);
    bool send(const QByteArray& message);
    void boardRequested();
    // A message from the server: a board message is counted for the sign.
    void received(const protocol::Message& message);
    // Bytes came: the sign notes when a board's first bytes came, the
    // latest it can have left the server.
    void bytesCame();
    // Shows the sign as it reads now, when it changed.
    void showBoardWait();
    bool sendLine(const QByteArray& message, QStringView text, Pane pane, const QString& echo);

    ClientView& m_view;
    ClientOptions m_options;
    CommandParser m_parser;
    PeerLink m_peer;
    protocol::FramedSocket* m_link = nullptr;
    Phase m_phase = Phase::Idle;
    QTimer m_connectTimer;
    QTimer m_closeTimer;
    QTimer m_stateTimer;

    QString m_nickname;
    QString m_remoteHost;
    QString m_requested;
    QString m_joinNick; // the nickname the connection announced
    QString m_accepted; // the nickname the server last accepted
    bool m_joined = false;
    QString m_peerAddress;
    std::optional<QString> m_askedAbout; // the user whose address was asked for last
    BoardWait m_boardWait;
    QString m_boardWaitShown;
};

} // namespace chat::client

/*
 * Runs the student's one connection to the teacher's server through four phases, Idle, Connecting,
 * Open and Closing, which set the Connect/Close button. Each connect makes a fresh socket and
 * framed link; a failure, a close or the server's loss drops it. Messages from the link go to the
 * command parser, which calls back here for nickname refusals, renames, joins and addresses. Board
 * messages are also counted by BoardWait, whose sign is redrawn on every state tick. Every send
 * goes through send(), which needs the Open phase and a connected link.
 */
#include "chat/client/ChatClient.h"

#include "chat/client/ClientLog.h"
#include "chat/protocol/AddressText.h"
#include "chat/protocol/Arguments.h"
#include "chat/protocol/Builders.h"
#include "chat/protocol/ChatLine.h"
#include "chat/protocol/PaneLine.h"
#include "platform/SocketStateText.h"

#include <QTcpSocket>

namespace chat::client {

namespace p = protocol;
using M = protocol::MessageId;

namespace {
const QString kConnect = QStringLiteral("Connect");
const QString kClose = QStringLiteral("Close");
const QString kCrLf = QStringLiteral("\r\n");
const QString kCollision = QStringLiteral("Nick Colission Detected.") + kCrLf;
const QString kRefused = QStringLiteral("Your nickname is invalid. Please choose onother one...");
const QString kNotSent = QStringLiteral("Not connected: the message was not sent.");
const QString kTooLong = QStringLiteral("The line is longer than one chat line may be: it was not sent.");
const QString kWinsockError = QStringLiteral("Winsock Error");

// A nickname as it travels and as the server names it back.
QString asSent(const QString& nick)
{
    // This is the same shaping the Nick message gets, so userJoined can compare it with the name
    // the server's join line gives back.
    return p::cleanArgument(p::shapeOf(M::Nick), nick).trimmed();
}
} // namespace

ChatClient::ChatClient(ClientView& view, const ClientOptions& options, QObject* parent)
    : QObject(parent)
    , m_view(view)
    , m_options(options)
    , m_parser(view, *this)
    , m_peer(m_parser, options.peer)
{
    m_connectTimer.setSingleShot(true);
    m_connectTimer.setInterval(m_options.connectTimeoutMs);
    connect(&m_connectTimer, &QTimer::timeout, this, [this] {
        // The phase check ignores a timeout that fires after the connection opened or had already
        // failed. With the default of 10000 ms the text reads "10 seconds".
        if (m_phase == Phase::Connecting)
            connectFailed(QStringLiteral("Error in connecting! %1 did not answer within %2 seconds.")
                              .arg(m_remoteHost.trimmed())
                              .arg(m_options.connectTimeoutMs / 1000.0));
    });
    m_closeTimer.setSingleShot(true);
    m_closeTimer.setInterval(m_options.closeTimeoutMs);
    connect(&m_closeTimer, &QTimer::timeout, this, [this] {
        // Forces the close to finish when the socket has not reported it within closeTimeoutMs
        // (3000 ms by default).
        if (m_phase == Phase::Closing)
            closed();
    });
    m_stateTimer.setInterval(m_options.stateIntervalMs);
    // The sign's time counts down with the state label.
    connect(&m_stateTimer, &QTimer::timeout, this, [this] {
        m_view.setStateText(stateText());
        showBoardWait();
    });
    // It runs for this object's whole life, including while Idle.
    m_stateTimer.start();
}

ChatClient::~ChatClient()
{
    if (m_link)
        m_link->shutDown();
}

QString ChatClient::connectCaption() const
{
    // Closing still reads "Close" but is disabled (see connectEnabled); Idle and Connecting read
    // "Connect".
    return m_phase == Phase::Open || m_phase == Phase::Closing ? kClose : kConnect;
}

bool ChatClient::connectEnabled() const
{
    return m_phase == Phase::Idle || m_phase == Phase::Open;
}

void ChatClient::setPhase(Phase phase)
{
    m_phase = phase;
    m_view.setConnectButton(connectCaption(), connectEnabled());
}

qint16 ChatClient::stateNumber() const
{
    if (!m_link)
        return 0;
    // Socket states map to fixed numbers, and any other state gives 0.
    switch (m_link->socket()->state()) {
    case QAbstractSocket::UnconnectedState: return 0;
    case QAbstractSocket::BoundState: return 1;
    case QAbstractSocket::ListeningState: return 2;
    case QAbstractSocket::HostLookupState: return 4;
    case QAbstractSocket::ConnectingState: return 6;
    case QAbstractSocket::ConnectedState: return 7;
    case QAbstractSocket::ClosingState: return 8;
    }
    return 0;
}

QString ChatClient::stateText() const
{
    return platform::SocketStateText(stateNumber());
}

bool ChatClient::isConnected() const
{
    // The phase check is needed too: nothing goes out while connecting or closing, even when the
    // socket itself is connected.
    return m_phase == Phase::Open && m_link && m_link->isConnected();
}

void ChatClient::pressConnectButton()
{
    if (m_phase == Phase::Idle)
        connectToServer();
    else if (m_phase == Phase::Open)
        closeConnection();
    // While connecting or closing the button is disabled.
}

void ChatClient::connectToServer()
{
    // The phase is set first so the button disables at once; missing input puts it back to Idle.
    // When both boxes are empty, only the nickname is reported.
    setPhase(Phase::Connecting);
    if (m_nickname.isEmpty() || m_remoteHost.trimmed().isEmpty()) {
        setPhase(Phase::Idle);
        m_view.reportError(QStringLiteral("Unable to complete"),
                           m_nickname.isEmpty() ? QStringLiteral("You need to type in a nickname first!")
                                                : QStringLiteral("You need to type in remotehost first!"));
        return;
    }
    // State from an earlier connection is cleared so a stale join, accepted name or pending
    // question cannot carry over.
    m_joined = false;
    m_accepted.clear();
    m_askedAbout.reset();
    m_peer.forgetAddresses();

    p::FramedSocket::Limits limits;
    limits.message = m_options.messageLimit;
    limits.board = m_options.boardLimit;
    limits.quietMs = m_options.quietMs;
    auto* socket = new QTcpSocket;
    m_link = new p::FramedSocket(socket, limits, this);
    connect(socket, &QTcpSocket::connected, this, &ChatClient::connected);
    // Only the current socket's errors while connecting count; a late error from a dropped socket
    // is ignored.
    connect(socket, &QTcpSocket::errorOccurred, this, [this, socket] {
        if (m_phase == Phase::Connecting && m_link && m_link->socket() == socket) {
            qCWarning(lcChatClient) << "cannot connect to" << m_remoteHost << ":" << socket->errorString();
            connectFailed(QStringLiteral("Error in connecting!"));
        }
    });
    connect(m_link, &p::FramedSocket::messageReceived, this, &ChatClient::received);
    // After the link's own reading, which comes first.
    connect(socket, &QTcpSocket::readyRead, this, [this, socket] {
        if (m_link && m_link->socket() == socket)
            bytesCame();
    });
    connect(m_link, &p::FramedSocket::gone, this, &ChatClient::serverGone);
    m_connectTimer.start();
    // The host is trimmed here as it is in the check above.
    socket->connectToHost(m_remoteHost.trimmed(), m_options.serverPort);
}

void ChatClient::connected()
{
    if (m_phase != Phase::Connecting)
        return;
    // Stopped first so the timeout handler cannot fail a connection that has just opened.
    m_connectTimer.stop();
    setPhase(Phase::Open);
    // Recorded as it travels, so the join line that names it can be matched. The nickname, then
    // the local address, then a board request go out in that order.
    m_joinNick = asSent(m_nickname);
    send(p::nickMessage(m_nickname));
    send(p::ipMessage(p::addressText(m_link->socket()->localAddress())));
    m_view.setStateText(stateText());
    // The sign's state is reset before the first request is counted against it.
    m_boardWait.opened();
    if (send(p::build(M::MsgBoardFyll)))
        boardRequested();
}

void ChatClient::connectFailed(const QString& text)
{
    m_connectTimer.stop();
    dropSocket();
    setPhase(Phase::Idle);
    m_view.reportError(kWinsockError, text);
}

void ChatClient::dropSocket()
{
    if (!m_link)
        return;
    // Calling this twice is harmless, because m_link is checked and cleared. deleteLater is used
    // because this can run from inside the link's own signals.
    m_link->shutDown();
    m_link->deleteLater();
    m_link = nullptr;
    // No board can come any more, so the sign comes down.
    m_boardWait.ended();
    showBoardWait();
}

void ChatClient::closeConnection()
{
    // Both go out while the phase is still Open, because send() refuses anything in Closing.
    send(p::chatMessage(m_nickname, u"Has left the building"));
    send(p::build(M::Closed));
    setPhase(Phase::Closing);
    m_closeTimer.start();
    // What was written still goes out before the connection closes; the
    // socket reports its close through gone(), maybe at once.
    QTcpSocket* socket = m_link->socket();
    socket->flush();
    socket->disconnectFromHost();
    // The phase check stops a second close when gone() already ran serverGone, which calls
    // closed().
    if (m_phase == Phase::Closing && socket->state() == QAbstractSocket::UnconnectedState)
        closed();
}

void ChatClient::closed()
{
    m_closeTimer.stop();
    dropSocket();
    m_joined = false;
    setPhase(Phase::Idle);
    m_view.setStateText(stateText());
}

void ChatClient::serverGone()
{
    // A close this client started ends quietly; anything else means the server dropped the
    // connection, and the pane says so.
    if (m_phase == Phase::Closing) {
        closed();
        return;
    }
    dropSocket();
    m_joined = false;
    setPhase(Phase::Idle);
    m_view.setStateText(QStringLiteral("Idle"));
    m_view.appendToPane(Pane::Chat, QStringLiteral("Your connections is closed.") + kCrLf);
}

void ChatClient::leave()
{
    if (m_phase == Phase::Open)
        closeConnection();
}

bool ChatClient::nickRefused()
{
    m_view.appendToPane(Pane::Chat, kCollision);
    // Before the join line, a refusal is a refused log-in; true tells the caller the connection
    // ended.
    if (!m_joined) {
        // The log-in was refused: the connection ends here.
        dropSocket();
        setPhase(Phase::Idle);
        m_view.setStateText(kRefused);
        m_view.focusNickname();
        return true;
    }
    // A rename was refused: the name the server knows comes back.
    m_nickname = m_accepted;
    m_view.showNickname(m_accepted);
    m_view.setStateText(kRefused);
    m_view.focusNickname();
    return false;
}

void ChatClient::nickAnnounced(const QString& text)
{
    // An empty notice, or one equal to our own name in any letter case (so "Anna" matches "anna"),
    // is a collision and is answered with ClientNoNick.
    if (text.isEmpty() || text.toLower() == m_nickname.toLower()) {
        m_view.appendToPane(Pane::Chat, kCollision);
        send(p::build(M::ClientNoNick));
        return;
    }
    // The server's notice ends in "..." already; the teacher's own rename
    // carries only the new name.
    const QString dots = QStringLiteral("...");
    m_view.appendToPane(Pane::Chat, p::renameLine(text));
    // The notice names the renamed student by the name the server knew, and
    // names are unique there: one that names ours is our rename.
    const QString ours = m_accepted + QStringLiteral(" Is now known as ");
    // With m_accepted "Li", ours is 19 characters; for "Li Is now known as Mei..." (25
    // characters), mid(19, 25-19-3) gives "Mei".
    if (m_joined && text.startsWith(ours) && text.endsWith(dots))
        m_accepted = text.mid(ours.size(), text.size() - ours.size() - dots.size());
}

void ChatClient::userJoined(const QString& nick)
{
    // Only the first join line after connecting that names our sent nickname counts.
    if (m_joined || m_phase != Phase::Open || nick.trimmed() != m_joinNick)
        return;
    m_joined = true;
    m_accepted = nick;
}

void ChatClient::addressNamed(const QString& address)
{
    m_peerAddress = address;
    // m_peerAddress keeps even a reply that gives no address text, but only a valid address
    // reaches the peer link.
    if (p::addressText(address).isEmpty())
        return;
    m_peer.nameAddress(address, m_askedAbout.value_or(QString()));
    // Only the answer to this student's own question opens a link.
    if (m_askedAbout) {
        m_askedAbout.reset();
        m_peer.openTo(address);
    }
}

void ChatClient::confirmNickname()
{
    // Recorded even before joining; the rename itself goes out only after the join.
    m_requested = m_nickname;
    // The server takes renames only from a student who has joined.
    if (m_joined)
        send(p::build(M::ChNick, m_nickname));
}

void ChatClient::chooseUser(int position)
{
    const QStringList& users = m_parser.users();
    // Guards against a click on a position the parser's list no longer has.
    if (position < 0 || position >= users.size())
        return;
    // Any outgoing peer link closes first, and the user counts as asked about only when the
    // request actually went out.
    m_peer.closeOutgoing();
    if (send(p::whoUserMessage(position)))
        m_askedAbout = users.at(position);
}

void ChatClient::refreshUserList()
{
    // Emptied first, so the reply to Relist rebuilds the list from nothing.
    m_parser.clearUsers();
    send(p::build(M::Relist));
}

bool ChatClient::send(const QByteArray& message)
{
    return isConnected() && m_link->send(message);
}

bool ChatClient::sendLine(const QByteArray& message, QStringView text, Pane pane, const QString& echo)
{
    // The server would drop a longer line, and the student with it.
    if (!p::chatTextFits(text) || message.size() > p::kMaxLineBytes) {
        m_view.setStatusMessage(kTooLong);
        return false;
    }
    if (!send(message)) {
        m_view.setStatusMessage(kNotSent);
        return false;
    }
    // Our own pane shows the line only after it went out.
    m_view.appendToPane(pane, echo);
    return true;
}

bool ChatClient::sendChat(const QString& text)
{
    return sendLine(p::chatMessage(m_nickname, text), text, Pane::Chat, p::paneLine(m_nickname, u" - ", text));
}

bool ChatClient::sendChineseChat(const QString& code, const QString& shown)
{
    return sendLine(p::chinaChatMessage(m_nickname, code), code, Pane::Chinese,
                    p::paneLine(m_nickname, u":", shown, u"\r"));
}

bool ChatClient::sendPinyinChat(const QString& code, const QString& shown)
{
    return sendLine(p::pinyinMessage(m_nickname, code), code, Pane::Pinyin, p::paneLine(m_nickname, u" :", shown));
}

bool ChatClient::sendMultiChat(const QString& code, const QString& shown)
{
    return sendLine(p::multiChatMessage(m_nickname, code), code, Pane::Multi, p::paneLine(m_nickname, u": ", shown));
}

bool ChatClient::sendDraw(int x1, int y1, int x2, int y2)
{
    return send(p::drawMessage(M::Draw, x1, y1, x2, y2));
}

bool ChatClient::sendPenColor(qint32 rgb)
{
    return send(p::build(M::Color, QString::number(rgb)));
}

std::optional<int> ChatClient::penWidthOf(const QString& text)
{
    const double n = p::leadingNumber(text);
    // "7" gives 7. "-3" fails the n > 0 test, and "0.3" rounds below 1, so both give no width.
    const auto w = n > 0 ? p::roundToInt16(n) : std::nullopt;
    if (!w || *w < 1)
        return std::nullopt;
    return *w;
}

bool ChatClient::sendPenWidth(const QString& text)
{
    // The typed text goes out as it was typed, not the parsed width.
    return penWidthOf(text) && send(p::build(M::Width, text));
}

bool ChatClient::sendClearOwn()
{
    return send(p::build(M::Clear));
}

bool ChatClient::sendStudentId(const QString& id)
{
    return send(p::build(M::StudentId, id));
}

bool ChatClient::sendNewStudent(const QString& id, const QString& name, const QString& country,
                                const QString& className)
{
    return send(p::newStudentIdMessage(id, name, country, className));
}

bool ChatClient::sendAnswer(M kind, const QString& answer)
{
    // Any other kind is refused without sending.
    if (kind != M::TestsvarPinyin && kind != M::TestsvarChinese && kind != M::TestsvarTranslation)
        return false;
    // As a chat line: the server would drop a longer one, and the student with it.
    const QByteArray message = p::build(kind, answer);
    if (!p::chatTextFits(answer) || message.size() > p::kMaxLineBytes)
        return false;
    return send(message);
}

bool ChatClient::sendBoardSubject(const QString& heading, const QString& message)
{
    // A subject travels as two messages; the body goes only when the heading went out.
    return send(p::build(M::MsgBoardHeading, heading)) && send(p::build(M::MsgBoardMessage, message));
}

bool ChatClient::sendBoardReply(const QString& subjectId, const QString& heading, const QString& message)
{
    return send(p::valtSubjectMessage(subjectId, heading, message));
}

bool ChatClient::requestBoard()
{
    if (!send(p::build(M::MsgBoardFyll)))
        return false;
    boardRequested();
    return true;
}

void ChatClient::boardRequested()
{
    // partlyIn is true when the link's unfinished bytes already begin a board message, which the
    // server sent before it heard this request.
    m_boardWait.requested(p::Framer::startsBoard(m_link->unfinished()));
    showBoardWait();
}

void ChatClient::received(const p::Message& message)
{
    m_parser.dispatch(message);
    const auto board = CommandParser::boardWordOf(message);
    if (!board)
        return;
    // As it travelled: its terminator too.
    const qint64 bytes = message.text.size() + 1;
    if (*board == M::MsgArray1)
        m_boardWait.subjectsCame(bytes);
    else
        m_boardWait.repliesCame(bytes);
    showBoardWait();
}

void ChatClient::bytesCame()
{
    // Marks the earliest moment a board's bytes were seen; boardBegan keeps only the first such
    // time.
    if (p::Framer::startsBoard(m_link->unfinished()))
        m_boardWait.boardBegan();
}

void ChatClient::showBoardWait()
{
    const QString text = m_boardWait.text();
    // This runs on every state tick, so the view is touched only when the wording changes.
    if (text == m_boardWaitShown)
        return;
    m_boardWaitShown = text;
    m_view.showBoardWait(text);
}

} // namespace chat::client

#include "chat/client/ChatClient.h"

#include "chat/client/AddressText.h"
#include "chat/client/ClientLog.h"
#include "chat/protocol/Arguments.h"
#include "chat/protocol/Builders.h"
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
const QString kWinsockError = QStringLiteral("Winsock Error");

// A nickname as it travels and as the server names it back.
QString asSent(const QString& nick)
{
    return p::cleanArgument(p::shapeOf(M::Nick), nick).trimmed();
}
} // namespace

ChatClient::ChatClient(ClientView& view, ClientOptions options, QObject* parent)
    : QObject(parent)
    , view_(view)
    , options_(options)
    , parser_(view, *this)
    , peer_(parser_, options.peer)
{
    connectTimer_.setSingleShot(true);
    connectTimer_.setInterval(options_.connectTimeoutMs);
    connect(&connectTimer_, &QTimer::timeout, this, [this] {
        if (phase_ == Phase::Connecting)
            connectFailed(QStringLiteral("Error in connecting! %1 did not answer within %2 seconds.")
                              .arg(remoteHost_.trimmed())
                              .arg(options_.connectTimeoutMs / 1000.0));
    });
    closeTimer_.setSingleShot(true);
    closeTimer_.setInterval(options_.closeTimeoutMs);
    connect(&closeTimer_, &QTimer::timeout, this, [this] {
        if (phase_ == Phase::Closing)
            closed();
    });
    stateTimer_.setInterval(options_.stateIntervalMs);
    connect(&stateTimer_, &QTimer::timeout, this, [this] { view_.setStateText(stateText()); });
    stateTimer_.start();
}

ChatClient::~ChatClient()
{
    if (link_)
        link_->shutDown();
}

QString ChatClient::connectCaption() const
{
    return phase_ == Phase::Open || phase_ == Phase::Closing ? kClose : kConnect;
}

bool ChatClient::connectEnabled() const
{
    return phase_ == Phase::Idle || phase_ == Phase::Open;
}

void ChatClient::setPhase(Phase phase)
{
    phase_ = phase;
    view_.setConnectButton(connectCaption(), connectEnabled());
}

qint16 ChatClient::stateNumber() const
{
    if (!link_)
        return 0;
    switch (link_->socket()->state()) {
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
    return phase_ == Phase::Open && link_ && link_->isConnected();
}

void ChatClient::pressConnectButton()
{
    if (phase_ == Phase::Idle)
        connectToServer();
    else if (phase_ == Phase::Open)
        closeConnection();
    // While connecting or closing the button is disabled.
}

void ChatClient::connectToServer()
{
    setPhase(Phase::Connecting);
    if (nickname_.isEmpty() || remoteHost_.trimmed().isEmpty()) {
        setPhase(Phase::Idle);
        view_.reportError(QStringLiteral("Unable to complete"),
                          nickname_.isEmpty() ? QStringLiteral("You need to type in a nickname first!")
                                              : QStringLiteral("You need to type in remotehost first!"));
        return;
    }
    joined_ = false;
    accepted_.clear();
    askedAbout_.reset();
    peer_.forgetAddresses();

    FramedSocket::Limits limits;
    limits.message = options_.messageLimit;
    limits.board = options_.boardLimit;
    limits.quietMs = options_.quietMs;
    auto* socket = new QTcpSocket;
    link_ = new FramedSocket(socket, limits, this);
    connect(socket, &QTcpSocket::connected, this, &ChatClient::connected);
    connect(socket, &QTcpSocket::errorOccurred, this, [this, socket] {
        if (phase_ == Phase::Connecting && link_ && link_->socket() == socket) {
            qCWarning(lcChatClient) << "cannot connect to" << remoteHost_ << ":" << socket->errorString();
            connectFailed(QStringLiteral("Error in connecting!"));
        }
    });
    connect(link_, &FramedSocket::messageReceived, this, [this](const p::Message& m) { parser_.dispatch(m); });
    connect(link_, &FramedSocket::gone, this, &ChatClient::serverGone);
    connectTimer_.start();
    socket->connectToHost(remoteHost_.trimmed(), options_.serverPort);
}

void ChatClient::connected()
{
    if (phase_ != Phase::Connecting)
        return;
    connectTimer_.stop();
    setPhase(Phase::Open);
    joinNick_ = asSent(nickname_);
    send(p::nickMessage(nickname_));
    send(p::ipMessage(addressText(link_->socket()->localAddress())));
    view_.setStateText(stateText());
    send(p::build(M::MsgBoardFyll));
}

void ChatClient::connectFailed(const QString& text)
{
    connectTimer_.stop();
    dropSocket();
    setPhase(Phase::Idle);
    view_.reportError(kWinsockError, text);
}

void ChatClient::dropSocket()
{
    if (!link_)
        return;
    link_->shutDown();
    link_->deleteLater();
    link_ = nullptr;
}

void ChatClient::closeConnection()
{
    send(p::chatMessage(nickname_, u"Has left the building"));
    send(p::build(M::Closed));
    setPhase(Phase::Closing);
    closeTimer_.start();
    // What was written still goes out before the connection closes; the
    // socket reports its close through gone(), maybe at once.
    QTcpSocket* socket = link_->socket();
    socket->flush();
    socket->disconnectFromHost();
    if (phase_ == Phase::Closing && socket->state() == QAbstractSocket::UnconnectedState)
        closed();
}

void ChatClient::closed()
{
    closeTimer_.stop();
    dropSocket();
    joined_ = false;
    setPhase(Phase::Idle);
    view_.setStateText(stateText());
}

void ChatClient::serverGone()
{
    if (phase_ == Phase::Closing) {
        closed();
        return;
    }
    dropSocket();
    joined_ = false;
    setPhase(Phase::Idle);
    view_.setStateText(QStringLiteral("Idle"));
    view_.appendToPane(Pane::Chat, QStringLiteral("Your connections is closed.") + kCrLf);
}

void ChatClient::leave()
{
    if (phase_ == Phase::Open)
        closeConnection();
}

bool ChatClient::nickRefused()
{
    view_.appendToPane(Pane::Chat, kCollision);
    if (!joined_) {
        // The log-in was refused: the connection ends here.
        dropSocket();
        setPhase(Phase::Idle);
        view_.setStateText(kRefused);
        view_.focusNickname();
        return true;
    }
    // A rename was refused: the name the server knows comes back.
    nickname_ = accepted_;
    view_.showNickname(accepted_);
    view_.setStateText(kRefused);
    view_.focusNickname();
    return false;
}

void ChatClient::nickAnnounced(const QString& text)
{
    if (text.isEmpty() || text.toLower() == nickname_.toLower()) {
        view_.appendToPane(Pane::Chat, kCollision);
        send(p::build(M::ClientNoNick));
        return;
    }
    // The server's notice ends in "..." already; the teacher's own rename
    // carries only the new name.
    const QString dots = QStringLiteral("...");
    view_.appendToPane(Pane::Chat, text + (text.endsWith(dots) ? QString() : dots) + kCrLf);
    // The notice names the renamed student by the name the server knew, and
    // names are unique there: one that names ours is our rename.
    const QString ours = accepted_ + QStringLiteral(" Is now known as ");
    if (joined_ && text.startsWith(ours) && text.endsWith(dots))
        accepted_ = text.mid(ours.size(), text.size() - ours.size() - dots.size());
}

void ChatClient::userJoined(const QString& nick)
{
    if (joined_ || phase_ != Phase::Open || nick.trimmed() != joinNick_)
        return;
    joined_ = true;
    accepted_ = nick;
}

void ChatClient::addressNamed(const QString& address)
{
    peerAddress_ = address;
    if (addressText(address).isEmpty())
        return;
    peer_.nameAddress(address, askedAbout_.value_or(QString()));
    // Only the answer to this student's own question opens a link.
    if (askedAbout_) {
        askedAbout_.reset();
        peer_.openTo(address);
    }
}

void ChatClient::confirmNickname()
{
    requested_ = nickname_;
    // The server takes renames only from a student who has joined.
    if (joined_)
        send(p::build(M::ChNick, nickname_));
}

void ChatClient::chooseUser(int position)
{
    const QStringList& users = parser_.users();
    if (position < 0 || position >= users.size())
        return;
    peer_.closeOutgoing();
    if (send(p::whoUserMessage(position)))
        askedAbout_ = users.at(position);
}

void ChatClient::refreshUserList()
{
    parser_.clearUsers();
    send(p::build(M::Relist));
}

bool ChatClient::send(const QByteArray& message)
{
    return isConnected() && link_->send(message);
}

bool ChatClient::sendLine(const QByteArray& message, Pane pane, const QString& echo)
{
    if (!send(message)) {
        view_.setStatusMessage(kNotSent);
        return false;
    }
    view_.appendToPane(pane, echo);
    return true;
}

bool ChatClient::sendChat(const QString& text)
{
    return sendLine(p::chatMessage(nickname_, text), Pane::Chat, nickname_ + QStringLiteral(" - ") + text + kCrLf);
}

bool ChatClient::sendChineseChat(const QString& code, const QString& shown)
{
    return sendLine(p::chinaChatMessage(nickname_, code), Pane::Chinese, nickname_ + u':' + shown + u'\r');
}

bool ChatClient::sendPinyinChat(const QString& code, const QString& shown)
{
    return sendLine(p::pinyinMessage(nickname_, code), Pane::Pinyin, nickname_ + QStringLiteral(" :") + shown + kCrLf);
}

bool ChatClient::sendMultiChat(const QString& code, const QString& shown)
{
    return sendLine(p::multiChatMessage(nickname_, code), Pane::Multi, nickname_ + QStringLiteral(": ") + shown + kCrLf);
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
    const auto w = n > 0 ? p::roundToInt16(n) : std::nullopt;
    if (!w || *w < 1)
        return std::nullopt;
    return *w;
}

bool ChatClient::sendPenWidth(const QString& text)
{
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
    if (kind != M::TestsvarPinyin && kind != M::TestsvarChinese && kind != M::TestsvarTranslation)
        return false;
    return send(p::build(kind, answer));
}

bool ChatClient::sendBoardSubject(const QString& heading, const QString& message)
{
    return send(p::build(M::MsgBoardHeading, heading)) && send(p::build(M::MsgBoardMessage, message));
}

bool ChatClient::sendBoardReply(const QString& subjectId, const QString& heading, const QString& message)
{
    return send(p::valtSubjectMessage(subjectId, heading, message));
}

bool ChatClient::requestBoard()
{
    return send(p::build(M::MsgBoardFyll));
}

} // namespace chat::client

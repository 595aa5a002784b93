// How fast the student's own chat window reads what the teacher's server
// relays: one shown window (frmMain2) joined to a feeder on loopback that
// writes relayed lines of one kind as fast as the window takes them, the
// tab of that kind's pane in front and the pane kept at its line bound.
// Reports the bytes the window reads per second (bytes_per_second): the
// figure the server's relay budget is set well below
// (protocol::kRelayBytesPerSecond).
#include "chat/client/ui/frmMain2.h"
#include "chat/protocol/Builders.h"
#include "chat/protocol/CodeItems.h"
#include "chat/protocol/Limits.h"
#include "support/BareWindowContext.h"
#include "support/Controls.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

using namespace chat::protocol;

namespace {

// The teacher's side, on a thread of its own so the window has the GUI
// thread to itself: accepts one student, answers its "Nick" with the user
// list that names it, then writes each batch it is given, blocking while the
// window's socket is full.
class Feeder {
public:
    Feeder()
    {
        m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in at{};
        at.sin_family = AF_INET;
        at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof at;
        ::bind(m_listener, reinterpret_cast<sockaddr*>(&at), len);
        ::listen(m_listener, 1);
        ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&at), &len);
        m_port = ntohs(at.sin_port);
        m_thread = std::thread([this] { run(); });
    }
    ~Feeder()
    {
        {
            std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_wake.notify_all();
        ::shutdown(m_listener, SHUT_RDWR);
        if (m_peer >= 0)
            ::shutdown(m_peer, SHUT_RDWR);
        m_thread.join();
        ::close(m_listener);
        if (m_peer >= 0)
            ::close(m_peer);
    }
    quint16 port() const { return m_port; }
    void write(QByteArray batch)
    {
        {
            std::lock_guard lock(m_mutex);
            m_batches.push_back(std::move(batch));
        }
        m_wake.notify_all();
    }

private:
    void run()
    {
        m_peer = ::accept(m_listener, nullptr, nullptr);
        if (m_peer < 0)
            return;
        QByteArray nick;
        char c = 0;
        while (::read(m_peer, &c, 1) == 1 && c != '\r')
            nick += c;
        nick = nick.mid(nick.indexOf(';') + 1);
        const QString name = QString::fromUtf8(nick);
        writeAll(build(MessageId::ClearList) + userListMessage({QStringLiteral("Teacher"), name}) + joinMessage(name));
        for (;;) {
            QByteArray batch;
            {
                std::unique_lock lock(m_mutex);
                m_wake.wait(lock, [this] { return m_stop || !m_batches.empty(); });
                if (m_stop)
                    return;
                batch = std::move(m_batches.front());
                m_batches.pop_front();
            }
            if (!writeAll(batch))
                return;
        }
    }
    bool writeAll(const QByteArray& bytes)
    {
        for (qsizetype at = 0; at < bytes.size();) {
            const ssize_t n = ::write(m_peer, bytes.constData() + at, std::size_t(bytes.size() - at));
            if (n <= 0)
                return false;
            at += n;
        }
        return true;
    }

    int m_listener = -1;
    int m_peer = -1;
    quint16 m_port = 0;
    std::thread m_thread;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<QByteArray> m_batches;
    bool m_stop = false;
};

// The window, told when the last line of a batch is in its pane.
class Window : public chat::client::frmMain2 {
public:
    using frmMain2::frmMain2;
    void appendToPane(chat::client::Pane pane, const QString& text) override
    {
        frmMain2::appendToPane(pane, text);
        if (text.contains(QLatin1String("#end")))
            ++batchesShown;
    }
    int batchesShown = 0;
};

QString peerLine(const QString& text)
{
    return spokenBy(u"Peer", text);
}

// 200 characters, as a student types them, cycling through common ones.
QString chineseCode()
{
    const char16_t chars[] = u"你好我们学习中文今天天气很好";
    QString code;
    for (int i = 0; i < 200; ++i)
        code += code::codeItem(chars[i % 14]);
    return code;
}

struct Kind {
    const char* pane; // the pane the lines go to
    QByteArray line;
};

Kind kindOf(int id)
{
    switch (id) {
    case 0: return {"txtChat", build(MessageId::ChatToStudents, peerLine(QString(80, u'a')))};
    case 1: return {"txtChat", build(MessageId::ChatToStudents, peerLine(QString(60 * 1000, u'a')))};
    case 2: return {"txtChinaChat", build(MessageId::ChinaChatRelay, peerLine(chineseCode()))};
    case 3: {
        QString pinyin;
        for (int i = 0; i < 40; ++i)
            pinyin += code::letterItem(u'n') + code::letterItem(u'i') + code::toneItem(u'3') + code::letterItem(u' ');
        return {"Txtpinyin", build(MessageId::PinyinToStudents, peerLine(pinyin))};
    }
    default:
        return {"TextBox7", build(MessageId::MultiChatRelay,
                                  peerLine(chineseCode().left(700) + code::wordItem(u"and some English words")))};
    }
}

void BM_WindowReadsRelayedLines(benchmark::State& state)
{
    const Kind kind = kindOf(int(state.range(0)));
    testsupport::BareWindowContext bare;
    platform::AppContext& context = bare.context;
    Feeder feeder;
    chat::client::ClientOptions options;
    options.serverPort = feeder.port();
    options.peer.listenPort = 0;
    {
        Window window(context, options);
        window.onLoad();
        window.show();
        testsupport::control<QLineEdit>(window, "txtNick")->setText(QStringLiteral("Reader"));
        testsupport::control<QLineEdit>(window, "TxtRemoteHost")->setText(QStringLiteral("127.0.0.1"));
        testsupport::control<QPushButton>(window, "cmdConnect")->click();
        while (!window.client().hasJoined())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        auto* tabs = testsupport::control<QTabWidget>(window, "SSTab1");
        const QWidget* pane = testsupport::control<QWidget>(window, kind.pane);
        for (int i = 0; i < tabs->count(); ++i)
            if (tabs->widget(i)->isAncestorOf(pane))
                tabs->setCurrentIndex(i);

        // About 2 MB a batch, ended by a chat line the window looks for.
        const qsizetype lines = std::max<qsizetype>(8, 2 * 1000 * 1000 / kind.line.size());
        const QByteArray batch =
            kind.line.repeated(lines) + build(MessageId::ChatToStudents, peerLine(QStringLiteral("#end")));
        // The pane fills to its bound (of lines or of characters) first.
        const qsizetype toBound =
            std::min<qsizetype>(kMaxPaneLines, kMaxPaneCharacters / kind.line.size() + 1) + 1 - lines;
        feeder.write(kind.line.repeated(std::max<qsizetype>(0, toBound)) + batch);
        while (window.batchesShown < 1)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        qint64 bytes = 0;
        for (auto _ : state) {
            const int shown = window.batchesShown;
            feeder.write(batch);
            while (window.batchesShown == shown)
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
            bytes += batch.size();
        }
        state.SetBytesProcessed(bytes);
        window.client().leave();
    }
    bare.registry.unloadAll();
}

BENCHMARK(BM_WindowReadsRelayedLines)
    ->ArgName("kind")
    ->Arg(0) // chat, lines of 80 letters
    ->Arg(1) // chat, lines of 60,000 letters
    ->Arg(2) // Chinese chat, lines of 200 characters
    ->Arg(3) // pinyin chat, lines of 40 syllables
    ->Arg(4) // multi chat, 100 characters and an English word item
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

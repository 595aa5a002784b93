#pragma once

// A teacher's server engine with the classroom on loopback, for the tests
// of the student's test tab: a short list, a voice that records what the
// teacher's computer says, and a count of the answers that reach the server.
#include "ClassroomTestSupport.h"
#include "ClientWindowSupport.h"

#include "chat/classroom/Classroom.h"
#include "chat/classroom/TestView.h"
#include "chat/protocol/Limits.h"
#include "chat/server/AnswerHandler.h"
#include "platform/Database.h"
#include "support/FakeSpeechEngine.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace chattest {

// The teacher's test panel: the word of a sound question is spoken by the
// speech panel's voice.
class SpeakingPanel : public chat::classroom::TestView {
public:
    void speak(const QString& word) override
    {
        voice.speak(word, 11, nullptr);
        Probe::instance().poke();
    }
    void slotChanged(int) override { Probe::instance().poke(); }
    testsupport::FakeSpeechEngine voice;
};

// Every answer that reaches the server, handed on to the scoring.
class CountedAnswers : public chat::server::AnswerHandler {
public:
    void answer(int socket, Kind kind, const QString& text) override
    {
        got.push_back({kind, text});
        if (next)
            next->answer(socket, kind, text);
        Probe::instance().poke();
    }
    struct Answer {
        Kind kind;
        QString text;
    };
    std::vector<Answer> got;
    chat::server::AnswerHandler* next = nullptr;
};

class ClassroomServer : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        chat::server::ChatServerOptions options;
        options.address = QHostAddress::LocalHost;
        options.port = 0;
        m_server = std::make_unique<chat::server::ChatServer>(m_view, "Teacher", options);
        QString error;
        m_classroom = chat::classroom::Classroom::open(QDir(m_dir.path()), *m_server, m_panel, &error);
        ASSERT_TRUE(m_classroom) << error.toStdString();
        m_view.classroom = m_classroom.get();
        m_answers.next = &m_classroom->engine();
        m_server->dispatcher().setAnswerHandler(&m_answers);
        m_server->pressServerButton();
        ASSERT_TRUE(m_server->isListening());

        auto list = platform::Database::open(m_classroom->lists().path(), nullptr);
        ASSERT_TRUE(list);
        ASSERT_TRUE(list->run("DELETE FROM List1", {}).isActive());
        const char* words[][3] = {{"20320:22909:", "nǐ hǎo", "hello; hi"}, {"22823:", "dà", "big"}};
        for (auto& w : words)
            ASSERT_TRUE(
                list->run("INSERT INTO List1 (Chinese, Pinyin, Translations) VALUES (?, ?, ?)", {w[0], w[1], w[2]})
                    .isActive());
        engine().setListTable("List1");
        engine().setStepInterval(60 * 60 * 1000); // the question stays open
    }

    void TearDown() override
    {
        m_server->dispatcher().setAnswerHandler(nullptr);
        m_view.classroom = nullptr;
    }

    chat::classroom::TestEngine& engine() { return m_classroom->engine(); }
    quint16 port() const { return m_server->serverPort(); }

    // The panel row of the student logged in under this nickname, or -1.
    int slotOf(const QString& nick) const
    {
        for (int k = 0; k < chat::protocol::kPlaces; ++k)
            if (m_classroom->panel().at(k).name == nick)
                return k;
        return -1;
    }

    QTemporaryDir m_dir;
    classroomtest::ClassView m_view;
    SpeakingPanel m_panel;
    CountedAnswers m_answers;
    std::unique_ptr<chat::server::ChatServer> m_server;
    std::unique_ptr<chat::classroom::Classroom> m_classroom;
};

} // namespace chattest

#pragma once

// The teacher's window with a test list of six words and a class of
// scripted students who have registered and logged in.
#include "ServerWindowSupport.h"

#include "chat/classroom/Classroom.h"
#include "platform/Database.h"

#include <QListWidget>

#include <initializer_list>
#include <memory>
#include <vector>

namespace testtab {

struct Word {
    const char* chinese;
    const char* pinyin;
    const char* translations;
};

inline const Word kWords[] = {{"20320:22909:", "nǐ hǎo", "hello; hi"},
                              {"35874:35874:", "xièxie", "thanks, thank you"},
                              {"20877:35265:", "zàijiàn", "goodbye; bye"},
                              {"21507:", "chī", "to eat"},
                              {"22909:", "hǎo", "good; well"},
                              {"22823:", "dà", "big"}};

// Appends the words to "List1" of the window's list file.
template <std::size_t N>
bool fillList(chat::classroom::frmMain& window, const Word (&words)[N])
{
    if (!window.room().classroom())
        return false;
    auto writer = platform::Database::open(window.room().classroom()->lists().path(), nullptr);
    if (!writer)
        return false;
    for (const Word& w : words)
        if (!writer
                 ->run("INSERT INTO List1 (Chinese, Pinyin, Translations) VALUES (?, ?, ?)",
                       {QString::fromUtf8(w.chinese), QString::fromUtf8(w.pinyin), QString::fromUtf8(w.translations)})
                 .isActive())
            return false;
    return true;
}

// Each nick joins (one at a time, in order), registers and logs in with the
// id it was given; what they received on the way is forgotten.
inline bool joinAndLogIn(chattest::TeacherMachine& teacher, std::initializer_list<const char*> nicks,
                         std::vector<std::unique_ptr<chattest::Client>>& students)
{
    using namespace chat::protocol;
    auto& window = *teacher.window;
    for (const char* nick : nicks) {
        students.push_back(std::make_unique<chattest::Client>(teacher.port()));
        const int n = int(students.size());
        if (!chattest::waitUntil([&] { return window.room().server().studentCount() == n; }))
            return false;
        students.back()->send(nickMessage(QString::fromUtf8(nick)));
        if (!chattest::waitUntil(
                [&] { return testsupport::control<QListWidget>(window, "lstUsers")->count() == n + 1; }))
            return false;
    }
    for (auto& s : students) {
        s->take();
        s->send(newStudentIdMessage(u"", u"Name", u"Country", u"N/A"));
        if (!s->waitForText("\x01yourid;"))
            return false;
        const QByteArray reply = s->take();
        s->send(build(MessageId::StudentId, QString::fromUtf8(reply.mid(reply.indexOf("yourid;") + 7))));
        if (!s->waitForText("\x01green;"))
            return false;
        s->take();
    }
    return true;
}

} // namespace testtab

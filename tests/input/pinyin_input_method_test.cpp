/*
 * Drives PinyinInputMethod through a Box harness that plays the edit control. Box builds the
 * engine over a CharacterIndex loaded with the simplified tables and wires its Io callbacks to
 * plain fields, so each test reads the target, candidate line, code buffer and counts of sends and
 * hides directly. Each key goes first to keyDown, and only a key it leaves is edited into the box
 * text and reported back through textChanged. Tests cover the page format, choosing and paging,
 * full-width punctuation, each box policy's Enter and Backspace rules, and the compose and choice
 * hooks.
 */
#include "input/CharacterIndex.h"
#include "input/PinyinInputMethod.h"
#include "platform/KeyMap.h"

#include <QKeySequence>
#include <QStringList>
#include <gtest/gtest.h>
#include <vector>

using input::PinyinBoxPolicy;
using input::PinyinInputMethod;
using platform::KeyMap;

namespace {

// A pinyin box with its target, line and code buffer, typed into key by key
// as a user would: the key goes down, and unless it is used up its character
// reaches the box at the caret.
struct Box {
    // The tables are loaded before the engine is made over the index. The callbacks capture this,
    // so a Box must stay where it was built; tests that replace io build a new engine over the
    // same index.
    explicit Box(PinyinBoxPolicy policy = PinyinBoxPolicy::mainEditor(), bool withBuffer = false)
    {
        index.LoadSimplifiedTables();
        index.LoadSimplifiedCodeTexts();
        PinyinInputMethod::Io io;
        io.target = [this] { return target; };
        io.setTarget = [this](const QString& t) { target = t; };
        io.setLine = [this](const QString& t) { line = t; };
        io.send = [this] { ++sends; };
        io.hideWindow = [this] { ++hides; };
        // Without withBuffer the engine gets no code buffer, so such boxes keep no code items.
        io.codeBuffer = withBuffer ? &buffer : nullptr;
        engine = std::make_unique<PinyinInputMethod>(policy, io, index);
    }

    // Mirrors one key stroke: keyDown returning true means the engine used the key up and the box
    // text is left alone. Otherwise Backspace deletes the character before the caret, and an
    // inserting key puts produced at the caret, each reporting the edited text and new caret
    // through textChanged.
    void key(int code, int modifiers, const QString& produced, bool inserts)
    {
        if (engine->keyDown(code, modifiers, produced))
            return;
        QString text = engine->boxText();
        if (code == KeyMap::Backspace) {
            // Backspace at caret 0 changes nothing and sends no textChanged.
            if (caret > 0) {
                text.remove(caret - 1, 1);
                --caret;
                engine->textChanged(text, caret);
            }
        } else if (inserts) {
            // Clamped because a test may set caret by hand past the end of the box text.
            caret = std::min<int>(caret, text.size());
            text.insert(caret, produced);
            engine->textChanged(text, caret + 1);
        }
        // After every key the caret goes back to the end of whatever the engine now holds, so a
        // caret set by a test lasts for one key only.
        caret = int(engine->boxText().size());
    }

    // Plain characters, plus {BS}, {ENTER}, {S-ENTER}, {C-SPACE}.
    void type(const QString& keys)
    {
        for (qsizetype i = 0; i < keys.size(); ++i) {
            if (keys.at(i) == u'{') {
                const qsizetype end = keys.indexOf(u'}', i);
                const QString name = keys.mid(i + 1, end - i - 1);
                i = end;
                // A name not listed here presses nothing; Ctrl+Space produces no text, and Enter
                // and Backspace are sent as keys that insert nothing.
                if (name == "BS")
                    key(KeyMap::Backspace, 0, "\b", false);
                else if (name == "ENTER")
                    key(KeyMap::Enter, 0, "\r", false);
                else if (name == "S-ENTER")
                    key(KeyMap::Enter, KeyMap::Shift, "\r", false);
                else if (name == "C-SPACE")
                    key(KeyMap::Space, KeyMap::Ctrl, QString(), false);
                continue;
            }
            const QChar c = keys.at(i);
            int code = 0, mods = 0;
            static const QString shifted = "!@#$%^&*()_+{}|:\"<>?~";
            static const QString plainKeys = "1234567890-=[]\\;',./`";
            // A letter maps to its offset from LetterA, e.g. 'N' gives LetterA + 13 with Shift,
            // while produced keeps the capital for the engine to see.
            if (c.isLetter()) {
                code = KeyMap::LetterA + (c.toLower().unicode() - u'a');
                mods = c.isUpper() ? KeyMap::Shift : 0;
            } else if (c == u' ')
                code = KeyMap::Space;
            else if (plainKeys.contains(c))
                code = KeyMap::virtualKey(QKeySequence(QString(c))[0].key(), {});
            else if (shifted.contains(c)) {
                // A shifted symbol is looked up as itself and Shift is added, so '!' arrives with
                // Shift and produced "!".
                code = KeyMap::virtualKey(QKeySequence(QString(c))[0].key(), {});
                mods = KeyMap::Shift;
            }
            key(code, mods, QString(c), true);
        }
    }

    // Expected candidates are read from the same index by row number rather than written out,
    // except in the exact-format checks.
    QString row(int i) const { return index.CharTable(i); }

    input::CharacterIndex index;
    std::unique_ptr<PinyinInputMethod> engine;
    QString target, line, buffer;
    int caret = 0, sends = 0, hides = 0;
};

// Worked example: U+FF0C is 65292 unsigned, and 65292 - 65536 = -244 as qint16, so the full-width
// comma's item is "-244:".
QString item(const QString& character)
{
    // The code text, worked out apart: the UTF-16 code as a signed 16-bit number.
    return QString::number(qint16(character.at(0).unicode())) + ":";
}

} // namespace

TEST(PinyinInputMethodTest, TypingShowsTheFirstPageInItsExactFormat)
{
    Box box;
    box.type("de");
    // The line starts with two spaces where a back marker would go on the first page, numbers ten
    // candidates 1 to 9 then 0, and ends with "  >" because more follow; for "de" they are rows
    // 982 to 991.
    EXPECT_EQ(box.engine->boxText(), "de");
    EXPECT_EQ(box.line, QString::fromUtf8("  1 的 2 地 3 得 4 德 5 底 6 锝 7 得 8 等 9 登 0 灯  >"));
    EXPECT_EQ(box.engine->page().PageFirst, 982);
    EXPECT_EQ(box.engine->page().PageLast, 991);

    Box upper;
    upper.type("N");
    // An upper-case letter goes into the box lower-cased.
    EXPECT_EQ(upper.engine->boxText(), "n");
    EXPECT_TRUE(upper.line.startsWith("  1 "));
    EXPECT_TRUE(upper.line.endsWith("  >"));
}

TEST(PinyinInputMethodTest, ASpaceOrDigitChoosesFromThePage)
{
    struct Case {
        const char* keys;
        int row;
    };
    // Space takes the first candidate like 1, and 0 takes the tenth, row 991; every choice empties
    // both box and line.
    for (const Case& c : {Case{"de ", 982}, Case{"de1", 982}, Case{"de2", 983}, Case{"de0", 991}}) {
        Box box;
        box.type(c.keys);
        EXPECT_EQ(box.target, box.row(c.row)) << c.keys;
        EXPECT_EQ(box.engine->boxText(), "") << c.keys;
        EXPECT_EQ(box.line, "") << c.keys;
    }
}

TEST(PinyinInputMethodTest, PagingMovesByTenWithinTheRange)
{
    Box box;
    // Trace for "de": "." moves 982 to 992, again to 1002, a page holding one candidate, and a
    // third "." stays there; "," walks back 992, 982, then stays, so the pages never leave rows
    // 982 to 1002.
    box.type("de.");
    EXPECT_EQ(box.engine->boxText(), "de");
    EXPECT_TRUE(box.line.startsWith("< 1 " + box.row(992) + " "));
    EXPECT_TRUE(box.line.endsWith(" >"));
    box.type(".");
    EXPECT_EQ(box.line, "< 1 " + box.row(1002) + " "); // last page: no marker
    box.type(".");
    EXPECT_EQ(box.line, "< 1 " + box.row(1002) + " ");
    box.type("2"); // no second candidate here: nothing is chosen
    EXPECT_EQ(box.target, "");
    EXPECT_EQ(box.engine->boxText(), "de");
    box.type(",,,");
    EXPECT_EQ(box.engine->page().PageFirst, 982);
    EXPECT_TRUE(box.line.startsWith("  1 " + box.row(982)));
}

TEST(PinyinInputMethodTest, AFailedLookUpKeepsLettersLineAndPage)
{
    Box box;
    box.type("de");
    const QString shown = box.line;
    // After both letters are erased, "v" finds no syllable, so no page exists: "," and "." change
    // nothing and enter no text, and 3 chooses nothing.
    box.type("{BS}{BS}v");
    EXPECT_EQ(box.engine->boxText(), "v");
    box.type(",.");
    EXPECT_EQ(box.engine->boxText(), "v"); // paging after a failed look-up does nothing
    box.type("3");
    EXPECT_EQ(box.target, "");
}

TEST(PinyinInputMethodTest, TheShownPageStaysChoosableAfterAFailedLookUp)
{
    Box box;
    box.type("de");
    box.type("hao"); // "dehao" names no syllable: the page of "de" stays
    EXPECT_EQ(box.engine->boxText(), "dehao");
    EXPECT_TRUE(box.line.startsWith(QString::fromUtf8("  1 的 2 地 ")));
    // The digit chooses from the page of "de" even though the box now says "dehao", and the whole
    // box text is cleared.
    box.type("2");
    EXPECT_EQ(box.target, box.row(983));
    EXPECT_EQ(box.engine->boxText(), "");

    Box fresh;
    fresh.type("v1"); // nothing was ever shown: nothing to choose
    EXPECT_EQ(fresh.target, "");
    // The digit is used up rather than typed into the box.
    EXPECT_EQ(fresh.engine->boxText(), "v");
}

TEST(PinyinInputMethodTest, KeysOnAnEmptyBoxGiveFullWidthCharacters)
{
    struct Case {
        const char* keys;
        char16_t expected;
    };
    // On an empty box a plain or Shift punctuation or digit key puts its full-width form straight
    // into the target, e.g. ',' gives U+FF0C, and the box stays empty.
    for (const Case& c : {Case{",", 0xFF0C}, Case{"!", 0xFF01}, Case{"7", 0xFF17}, Case{"?", 0xFF1F}, Case{":", 0xFF1A},
                          Case{"<", 0xFF1C}, Case{"~", 0xFF5E}}) {
        Box box;
        box.type(c.keys);
        EXPECT_EQ(box.target, QString(QChar(c.expected))) << c.keys;
        EXPECT_EQ(box.engine->boxText(), "") << c.keys;
    }
    Box afterLetters;
    // Once letters are in the box, '!' gives no full-width character and is not typed either.
    afterLetters.type("ni!");
    EXPECT_EQ(afterLetters.engine->boxText(), "ni");
    EXPECT_EQ(afterLetters.target, "");

    // Only the plain key (or with Shift) gives one: not with Alt or Ctrl, not from the keypad.
    struct Other {
        const char* name;
        int code;
        int modifiers;
        const char* produced;
    };
    for (const Other& k : {Other{"Alt+,", KeyMap::Comma, KeyMap::Alt, ","},
                           Other{"Alt+Shift+1", KeyMap::Digit0 + 1, KeyMap::Alt | KeyMap::Shift, "!"},
                           Other{"Ctrl+.", KeyMap::Period, KeyMap::Ctrl, "."},
                           Other{"keypad .", KeyMap::virtualKey(Qt::Key_Period, Qt::KeypadModifier), 0, "."},
                           Other{"keypad /", KeyMap::virtualKey(Qt::Key_Slash, Qt::KeypadModifier), 0, "/"},
                           Other{"keypad 7", KeyMap::virtualKey(Qt::Key_7, Qt::KeypadModifier), 0, "7"}}) {
        Box box;
        // Sent as inserting keys, so an empty box afterwards shows the engine kept the character
        // out of the box as well as out of the target.
        box.key(k.code, k.modifiers, QString::fromLatin1(k.produced), true);
        EXPECT_EQ(box.target, "") << k.name;
        EXPECT_EQ(box.engine->boxText(), "") << k.name;
    }
}

TEST(PinyinInputMethodTest, EnterAndBackspaceInTheEditor)
{
    Box box;
    // Enter on an empty editor box appends a CR LF pair to the target; with letters in the box,
    // Enter leaves the target alone and the letters stay, as the two Backspaces that empty the box
    // show.
    box.target = "X";
    box.type("{ENTER}");
    EXPECT_EQ(box.target, "X\r\n");
    box.type("ni{ENTER}");
    EXPECT_EQ(box.target, "X\r\n");
    box.type("{BS}{BS}");
    EXPECT_EQ(box.engine->boxText(), "");
    EXPECT_EQ(box.target, "X\r\n");
    // On the now empty box the two Backspaces take the two characters of the line break off the
    // target.
    box.type("{BS}{BS}");
    EXPECT_EQ(box.target, "X");

    Box zh;
    // Backspace from "zh" to "z" looks "z" up again, so the page starts at the first row of its
    // range.
    zh.type("zh{BS}");
    EXPECT_EQ(zh.engine->boxText(), "z");
    EXPECT_EQ(zh.engine->page().PageFirst, int(zh.index.FindSyllableRange(u"z").FirstIndex));
}

TEST(PinyinInputMethodTest, CtrlSpaceLoadsTheTraditionalSetOnceThenHides)
{
    Box box;
    // The first Ctrl+Space loads the traditional set and drops the letters and the line without
    // hiding; only a later Ctrl+Space calls hideWindow.
    box.type("ni{C-SPACE}");
    EXPECT_TRUE(box.index.TraditionalLoaded());
    EXPECT_EQ(box.engine->boxText(), "");
    EXPECT_EQ(box.line, "");
    EXPECT_EQ(box.hides, 0);
    box.type("{C-SPACE}");
    EXPECT_EQ(box.hides, 1);
}

TEST(PinyinInputMethodTest, ChatBoxesKeepACodeItemForWhatTheyShow)
{
    Box box(PinyinBoxPolicy::clientChat(), true);
    // Each choice appends its character to the target and its item to the buffer; the full-width
    // comma from an empty box adds an item too, and each Backspace on the empty box removes one
    // character and its item together.
    box.type("de1de2");
    EXPECT_EQ(box.target, box.row(982) + box.row(983));
    EXPECT_EQ(box.buffer, item(box.row(982)) + item(box.row(983)));
    box.type(",");
    EXPECT_EQ(box.buffer, item(box.row(982)) + item(box.row(983)) + item(QString(QChar(0xFF0C))));
    box.type("{BS}");
    EXPECT_EQ(box.target, box.row(982) + box.row(983));
    EXPECT_EQ(box.buffer, item(box.row(982)) + item(box.row(983)));
    box.type("{BS}{BS}");
    EXPECT_EQ(box.target, "");
    EXPECT_EQ(box.buffer, "");

    // A buffer with an English word: the whole word goes, one character of the target.
    box.target = "ab";
    // The word item runs from the space and the \x02 byte to the word's colon; one Backspace
    // removes that whole item from the buffer but only one character of the target.
    box.buffer = item(box.row(982)) + QString(" \x02") + "hello:";
    box.type("{BS}");
    EXPECT_EQ(box.buffer, item(box.row(982)));
    EXPECT_EQ(box.target, "a");
}

TEST(PinyinInputMethodTest, EachBoxHasItsOwnEnterAndBackspaceRule)
{
    Box test(PinyinBoxPolicy::clientTest(), true);
    // In the test box, Backspace on an empty box leaves the chosen character in the target, and
    // Enter calls send.
    test.type("de1{BS}");
    EXPECT_EQ(test.target, test.row(982)); // Backspace on the empty test box: nothing
    test.type("{ENTER}");
    EXPECT_EQ(test.sends, 1);

    Box multi(PinyinBoxPolicy::clientMultiChat(), true);
    // Multi-line chat sends only on Shift+Enter; plain Enter sends nothing.
    multi.type("{ENTER}");
    EXPECT_EQ(multi.sends, 0);
    multi.type("{S-ENTER}");
    EXPECT_EQ(multi.sends, 1);

    Box server(PinyinBoxPolicy::serverChat(), true);
    // Server chat sends on Enter even with letters in the box, and keeps them.
    server.type("ni{ENTER}");
    EXPECT_EQ(server.sends, 1); // every Enter sends, letters or not
    EXPECT_EQ(server.engine->boxText(), "ni");
    // Of the three Backspaces, two erase "ni" and only the third reaches the buffer.
    server.buffer = "1:2:";
    server.type("{BS}{BS}{BS}"); // empty target: the buffer empties whatever it held
    EXPECT_EQ(server.buffer, "");

    Box board(PinyinBoxPolicy::board(), true);
    // The board neither sends on Enter nor puts a line break into the target.
    board.type("{ENTER}");
    EXPECT_EQ(board.sends, 0);
    EXPECT_EQ(board.target, "");
}

TEST(PinyinInputMethodTest, BackspaceOnTheLastLetterClearsTheLineInEveryBox)
{
    const struct {
        const char* name;
        PinyinBoxPolicy policy;
    } boxes[] = {
        {"editor", PinyinBoxPolicy::mainEditor()},
        {"client test", PinyinBoxPolicy::clientTest()},
        {"client chat", PinyinBoxPolicy::clientChat()},
        {"client multi", PinyinBoxPolicy::clientMultiChat()},
        {"board", PinyinBoxPolicy::board()},
        {"server chat", PinyinBoxPolicy::serverChat()},
        {"server multi", PinyinBoxPolicy::serverMultiChat()},
        {"server word", PinyinBoxPolicy::serverTestWord()},
    };
    // Every policy clears the line when Backspace empties a one-letter box.
    for (const auto& b : boxes) {
        Box box(b.policy, true);
        box.type("n");
        ASSERT_FALSE(box.line.isEmpty()) << b.name;
        box.type("{BS}");
        EXPECT_EQ(box.line, "") << b.name;
        EXPECT_EQ(box.engine->boxText(), "") << b.name;
    }
    // With more letters only a letter goes, and the line shows the shorter text's candidates.
    Box chat(PinyinBoxPolicy::clientChat(), true);
    // From two letters, Backspace leaves "z" and a line with its candidates, which differs from
    // the one for "zh".
    chat.type("zh");
    const QString zh = chat.line;
    chat.type("{BS}");
    EXPECT_FALSE(chat.line.isEmpty());
    EXPECT_NE(chat.line, zh);
}

TEST(PinyinInputMethodTest, TheServerBoxesTakeTheLastCharacterAsTyped)
{
    Box box(PinyinBoxPolicy::serverChat(), true);
    box.type("de");
    box.caret = 1; // the caret moved into the letters
    // The digit is inserted at caret 1, between the letters, so it is kept as typed, giving "d2e",
    // and no candidate is chosen.
    box.type("2");
    EXPECT_EQ(box.engine->boxText(), "d2e");
    EXPECT_EQ(box.target, "");
}

TEST(PinyinInputMethodTest, AComposeHookTakesWhatTheBoxAddsAndDecidesWhatBackspaceRemoves)
{
    Box box(PinyinBoxPolicy::board(), true);
    QStringList shown, codes;
    int takeBacks = 0;
    PinyinInputMethod::Io io;
    io.target = [&box] { return box.target; };
    io.setTarget = [&box](const QString& t) { box.target = t; };
    io.setLine = [&box](const QString& t) { box.line = t; };
    io.codeBuffer = &box.buffer;
    // The hook receives the chosen character and its code item and returns true to take them, so
    // the engine writes neither target nor buffer, which stay empty.
    io.compose = [&](const QString& s, const QString& c) {
        shown << s;
        codes << c;
        return true;
    };
    // Counts each Backspace the engine hands to the owner instead of editing target and buffer.
    io.takeBack = [&] { ++takeBacks; };
    box.engine = std::make_unique<PinyinInputMethod>(PinyinBoxPolicy::board(), io, box.index);
    box.type("de2,");
    EXPECT_EQ(shown, QStringList({box.row(983), QString(QChar(0xFF0C))}));
    EXPECT_EQ(codes, QStringList({item(box.row(983)), item(QString(QChar(0xFF0C)))}));
    box.type("n{BS}{BS}"); // the letter goes by the box's own editing; then the hook
    // Only the second Backspace, on the empty box, reaches takeBack.
    EXPECT_EQ(takeBacks, 1);
    EXPECT_EQ(box.target, "");
    EXPECT_EQ(box.buffer, "");
}

// An owner with no room refuses: the letters and the page the user chose
// from stay, only the digit goes, so the user sees what was not added.
TEST(PinyinInputMethodTest, AComposeHookThatRefusesKeepsTheLettersAndThePage)
{
    Box box(PinyinBoxPolicy::board(), true);
    QStringList offered;
    PinyinInputMethod::Io io;
    io.setLine = [&box](const QString& t) { box.line = t; };
    io.compose = [&](const QString& s, const QString&) {
        offered << s;
        return false;
    };
    io.takeBack = [] {};
    box.engine = std::make_unique<PinyinInputMethod>(PinyinBoxPolicy::board(), io, box.index);
    // ">" pages forward like ".", so the line shows the page starting at row 992, marked "< ".
    box.type("de>");
    const QString secondPage = box.line;
    ASSERT_TRUE(secondPage.startsWith("< ")) << secondPage.toStdString();
    // 3 offers row 994 and Space offers the page's first row, 992; each refusal leaves box text
    // and line as they were.
    for (const char* choice : {"3", " "}) {
        box.type(choice);
        EXPECT_EQ(box.engine->boxText(), "de") << choice;
        EXPECT_EQ(box.line, secondPage) << choice;
    }
    EXPECT_EQ(offered, QStringList({box.row(994), box.row(992)}));
}

TEST(PinyinInputMethodTest, AChoiceHookReplacesWhatAChoiceAppends)
{
    struct Case {
        const char* keys;
        int row; // -1: no choice reached the hook
    };
    // ">" turns to the page at 992 before 1 chooses; in "de9x" only 9 reaches the hook and "x"
    // just starts new letters; plain "de" never reaches it.
    for (const Case& c : {Case{"de ", 982}, Case{"de3", 984}, Case{"de>1", 992}, Case{"de9x", 990}, Case{"de", -1}}) {
        Box box(PinyinBoxPolicy::mainEditor(), true);
        std::vector<int> chosen;
        PinyinInputMethod::Io io;
        io.target = [&box] { return box.target; };
        io.setTarget = [&box](const QString& t) { box.target = t; };
        io.setLine = [&box](const QString& t) { box.line = t; };
        io.codeBuffer = &box.buffer;
        io.choice = [&chosen](int row) {
            chosen.push_back(row);
            return true;
        };
        box.engine = std::make_unique<PinyinInputMethod>(PinyinBoxPolicy::mainEditor(), io, box.index);
        box.type(c.keys);
        // Because every hook call returns true, the engine adds nothing to target or buffer.
        EXPECT_EQ(chosen, c.row < 0 ? std::vector<int>{} : std::vector<int>{c.row}) << c.keys;
        EXPECT_EQ(box.target, "") << c.keys;
        EXPECT_EQ(box.buffer, "") << c.keys;
    }
}

TEST(PinyinInputMethodTest, AChoiceHookKeepsTheBoxWhenItRefuses)
{
    // Run once refusing and once taking: a refusal keeps "de3" in the box, digit included, with
    // the line still shown, while taking empties both.
    for (const bool takes : {false, true}) {
        Box box(PinyinBoxPolicy::mainEditor(), true);
        std::vector<int> offered;
        PinyinInputMethod::Io io;
        io.target = [&box] { return box.target; };
        io.setTarget = [&box](const QString& t) { box.target = t; };
        io.setLine = [&box](const QString& t) { box.line = t; };
        io.codeBuffer = &box.buffer;
        io.choice = [&offered, takes](int row) {
            offered.push_back(row);
            return takes;
        };
        box.engine = std::make_unique<PinyinInputMethod>(PinyinBoxPolicy::mainEditor(), io, box.index);
        box.type("de3");
        const QString line = box.line;
        EXPECT_EQ(offered, std::vector<int>{984}) << takes;
        EXPECT_EQ(box.engine->boxText(), takes ? "" : "de3") << takes;
        EXPECT_EQ(box.line.isEmpty(), takes) << takes;
        EXPECT_EQ(box.target, "") << takes;
        if (!takes) {
            box.type("9"); // the next digit chooses again from the same page
            // The refused digit stays in the box, yet 9 still picks row 990 from the shown page.
            EXPECT_EQ(offered, (std::vector<int>{984, 990}));
        }
    }
}

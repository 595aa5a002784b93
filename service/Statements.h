#pragma once

#include "StatementRunner.h"
#include "webservice/ServiceStatements.h"

#include <QtGlobal>

#include <string>
#include <vector>

// The service's own statement for each shape of the program's statements:
// the SQL it runs in the database's own dialect, and how StatementRunner
// binds, bounds and reads it.
namespace service {

// What a change stamps its row as (see sql::stamp).
enum class Stamped { Nothing, Word, Animation };

// What each shape runs here. In `binds`, one letter per value of the shape:
// T text, N number, D a date and time compared or stored as text, X a value
// the service does not take (it stamps the time with its own clock, so a
// contributor whose clock runs behind is still offered to everyone).
// A reading that may run long is in the order of a key unique to each row,
// carried in `hidden` columns at the end of the row that are not sent, and
// `after` goes on after a row from that row's key (see ReadingStatement).
// A reading without `after` gives one row at most.
// A change marked `mustChange` that finds no row answers a fault, so the
// sender learns that another contributor came first; `owner`, when given,
// names who holds the row, so the fault can say so. `page` is the place in
// `binds` of a value that is stored as an animation page: one that does not
// play is refused before anything runs, since a character that holds it
// would count as done and take no real animation any more.
// An empty SQL text is none.
struct Statement {
    webservice::Shape shape;
    std::string sql;
    const char* binds;
    std::string after{};
    int hidden = 0;
    // A reading that passes over the stored rows the program could not read
    // whole, or stamped at the horizon: what it reads, for the log. Its column
    // before the hidden ones says why (sql::passedOver).
    const char* passesOver = nullptr;
    bool mustChange = false;
    int page = -1;
    std::string owner{};
    // Asked, with every value but the first, when a change finds no row: a
    // row it finds means the same change was stored before (a sender that
    // posts again after a lost answer), which is answered as done. A sender
    // without a name cannot be told from another, so it is never asked.
    std::string stored{};
    // The most UTF-16 units of each text value (0: any).
    qsizetype longest = 0;
    // The place in `binds` of a word's characters as the new-word window
    // makes them: code groups, "&H" and four hexadecimal digits each, each
    // the code of a character. So a word's row, escaped as the rowset writes
    // it, stays within what the program reads as one row, whatever its
    // pinyin holds.
    int codes = -1;
    // Every text value holds something, as the window sends it.
    bool filled = false;
    // What the change is bound by, its bounds bound after its values; one
    // that would pass them makes no row and is refused, saying why (asking
    // `boundSql`, when given, with its values and bounds).
    ChangeBound bound = ChangeBound::None;
    std::string boundSql{};
    // A change that stamps its row: its second's bound and the clock's time
    // are bound after its bounds.
    Stamped stamped = Stamped::Nothing;
    // The most characters its text values take together in the row a reading
    // serves them in, as the program's row reader counts them (0: any), and
    // what they are with the verb, for the refusal ("A missing word takes"):
    // a row past it would not be served. `rowFixed`: what the change stores
    // there beside its values (the bulk upload's name).
    qsizetype rowChars = 0;
    const char* rowTexts = nullptr;
    qsizetype rowFixed = 0;
    // A reading whose last value is the most bytes of an animations' second.
    bool animationSecond = false;
};

// Every shape's statement, made once; its texts live as long as the program.
const std::vector<Statement>& statements();

} // namespace service

/*
 * Holds the one table of statement patterns and builds statements from it. serviceStatement()
 * finds a shape's row through shapeText() and checks the values against that row's kind letters,
 * one T or N per '?'. It then hands the pattern and values to ServiceSql::build for quoting, and
 * only after that makes a ServiceStatement. shapeReads() decides from the pattern's first word
 * whether a shape only reads.
 */
#include "webservice/ServiceStatements.h"

#include <array>

namespace webservice {

namespace {

// Written as the windows send them, with "?" where a value goes.
constexpr std::array<ShapeText, 21> kShapes{{
    {Shape::MissingWordInsert, "insert into missingwords(word) values(?)", "T"},
    {Shape::NewWordList, "SELECT chinese from newchinese where datum >?", "T"},
    {Shape::NewWords, "SELECT * from newchinese where datum >?", "T"},
    {Shape::NewWordTranslations, "SELECT transls from newtransl where chinaid =?", "N"},
    {Shape::NewAnimationList, "SELECT count(*),nummer from chinese where uploaded >? group by nummer", "T"},
    {Shape::NewAnimations, "SELECT * from chinese where uploaded >? order by uploaded", "T"},
    {Shape::AnimationTotal, "SELECT count(*) from chinese where madeby <> ''", ""},
    {Shape::AnimationRanking,
     "SELECT count(*)as antal,madeby from chinese where madeby <> '' group by madeby order by antal desc", ""},
    {Shape::MissingWords, "SELECT * from missingwords", ""},
    {Shape::MissingWordsAfter, "SELECT * from missingwords where id >?", "N"},
    {Shape::NewWordInsert, "insert into newchinese (chinese,pinyin) values(?,?)", "TT"},
    {Shape::NewWordLastId, "SELECT top 1 id from newchinese order by id desc", ""},
    {Shape::NewTranslationInsert, "insert into newtransl (transls,chinaid) values(?,?)", "TN"},
    {Shape::MissingWordDelete, "delete from missingwords where [id] =?", "N"},
    {Shape::BulkAnimationUpdate,
     "update chinese set taken =?,madeby ='Penwright', uploaded =getdate(),strokes=? where nummer =?", "TTN"},
    {Shape::FreeCharacter,
     "SELECT top 1 * from chinese,transl,pinyin where chinese.summa>0 and chinese.taken is null and "
     "chinese.chineseid=pinyin.chineseid and transl.chineseid=chinese.chineseid order by chinese.summa",
     ""},
    {Shape::CharacterReserve, "update chinese set taken =? where chineseid=?", "TN"},
    {Shape::AnimationUpload, "update chinese set taken =?, madeby =?, uploaded =? ,strokes=? where nummer =?", "TTTTN"},
    {Shape::CharacterByNumber, "SELECT * from chinese where nummer=?", "N"},
    {Shape::CharacterInfo,
     "SELECT  top 1 * from chinese,transl,pinyin where chinese.chineseid=pinyin.chineseid and "
     "transl.chineseid=chinese.chineseid and chinese.nummer =?",
     "N"},
    {Shape::CharacterRow, "SELECT  top 1 * from chinese where nummer =?", "N"},
}};

} // namespace

// A view over the static table, valid for the program's whole life.
std::span<const ShapeText> serviceShapes()
{
    return kShapes;
}

// A linear search over the table's 21 rows by shape; a row's values string has one letter per '?',
// for example AnimationUpload's "TTTTN" for its five.
const ShapeText& shapeText(Shape shape)
{
    for (const ShapeText& s : kShapes) {
        if (s.shape == shape)
            return s;
    }
    return kShapes.front(); // not reached: every Shape has a row
}

bool shapeReads(Shape shape)
{
    // Told by the statement's own first word, so a shape added later cannot
    // be taken for a reading by mistake: only a select is one.
    const QString text = QString::fromLatin1(shapeText(shape).pattern).trimmed();
    // Case is ignored, and the word must end where "select" ends, so "SELECT  top 1 ..." reads
    // while "selected" or "insert ..." would not.
    const QLatin1String select("select");
    return text.startsWith(select, Qt::CaseInsensitive)
           && (text.size() == select.size() || !text.at(select.size()).isLetterOrNumber());
}

std::optional<ServiceStatement> serviceStatement(Shape shape, const QList<ServiceSql::Value>& values, QString* error)
{
    const ShapeText& text = shapeText(shape);
    const QString kinds = QString::fromLatin1(text.values);
    // The count is checked against the kind letters first; for example NewWordInsert ("TT") given
    // one value fails with "the statement takes 2 values, not 1".
    if (kinds.size() != values.size()) {
        if (error)
            *error = QStringLiteral("the statement takes %1 values, not %2").arg(kinds.size()).arg(values.size());
        return std::nullopt;
    }
    for (qsizetype i = 0; i < kinds.size(); ++i) {
        // Any letter other than N counts as text; a qint64 where T stands, or a QString where N
        // stands, fails with its 1-based position.
        const bool wantsNumber = kinds[i] == QLatin1Char('N');
        if (wantsNumber != std::holds_alternative<qint64>(values[i])) {
            if (error)
                *error = QStringLiteral("value %1 of the statement has the wrong kind").arg(i + 1);
            return std::nullopt;
        }
    }
    // build() may still refuse a text value for a control or broken character, leaving its own
    // reason in error.
    std::optional<QString> built = ServiceSql::build(QString::fromLatin1(text.pattern), values, error);
    if (!built)
        return std::nullopt;
    return ServiceStatement(shape, std::move(*built));
}

} // namespace webservice

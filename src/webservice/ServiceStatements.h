#pragma once

#include "webservice/ServiceSql.h"

#include <QString>
#include <optional>
#include <span>

// The statements the program sends to the exchange service, one per shape.
// The service accepts exactly these shapes, read from the same table, so the
// two sides cannot drift apart. In a pattern each "?" stands for one value:
// the matching letter of `values` says whether it is text (T) or a number (N).
namespace webservice {

enum class Shape {
    MissingWordInsert,
    NewWordList,
    NewWords,
    NewWordTranslations,
    NewAnimationList,
    NewAnimations,
    AnimationTotal,
    AnimationRanking,
    MissingWords,
    MissingWordsAfter,
    NewWordInsert,
    NewWordLastId,
    NewTranslationInsert,
    MissingWordDelete,
    BulkAnimationUpdate,
    FreeCharacter,
    CharacterReserve,
    AnimationUpload,
    CharacterByNumber,
    CharacterInfo,
    CharacterRow,
};

struct ShapeText {
    Shape shape;
    const char* pattern;
    const char* values;
};

std::span<const ShapeText> serviceShapes();
const ShapeText& shapeText(Shape shape);
// Whether statements of the shape only read: a select. Any other (insert,
// update, delete) changes data and must never run twice.
bool shapeReads(Shape shape);

// A statement of one of the shapes, with its values quoted. Only
// serviceStatement() makes one, so whatever is posted went through quoting.
class ServiceStatement {
public:
    const QString& text() const { return m_text; }
    Shape shape() const { return m_shape; }
    bool reads() const { return shapeReads(m_shape); }

private:
    ServiceStatement(Shape shape, QString text) : m_shape(shape), m_text(std::move(text)) {}
    friend std::optional<ServiceStatement> serviceStatement(Shape, const QList<ServiceSql::Value>&, QString*);
    Shape m_shape;
    QString m_text;
};

// Builds one statement of a shape; nothing when a value is refused.
std::optional<ServiceStatement> serviceStatement(Shape shape, const QList<ServiceSql::Value>& values,
                                                 QString* error = nullptr);

} // namespace webservice

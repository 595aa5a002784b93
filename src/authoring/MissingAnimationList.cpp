/*
 * Finds the characters that still lack an animation and writes them out as HTML. Both scans return
 * ListedCharacter entries whose key is a character number. The study-list scan reads a study-list
 * table and looks each item up in the character database. The other scan follows traditional forms
 * of animated rows. write builds one list page from pageHead and an entry per character, then
 * writes an empty link page per key into the work folder. All pages are encoded by pageBytes as
 * UTF-16LE with a byte-order mark, matching the charset the head declares.
 */
#include "authoring/MissingAnimationList.h"

#include "authoring/CharacterKey.h"
#include "authoring/Log.h"
#include "authoring/WorkFolder.h"
#include "dictionary/CharacterDatabase.h"
#include "platform/Database.h"

#include <QDir>
#include <QSaveFile>
#include <QSqlQuery>
#include <QStringEncoder>

namespace authoring {

namespace {

QString textOf(const QVariant& value)
{
    // A Null column becomes an empty text rather than whatever toString would give for it.
    return value.isNull() ? QString() : value.toString();
}

bool hasNoAnimation(const QVariant& animation)
{
    // Both a Null and an empty animation count as missing.
    return animation.isNull() || animation.toString().isEmpty();
}

// A link's address: the folder as the system gives it, with the few
// characters that would end or redirect an address percent-encoded.
QString addressOf(const QString& programFolder, const QString& key)
{
    // Percent-encoding: '?' is 0x3F, arg gives "%3f", and toUpper makes it "%3F".
    QString address;
    for (const QChar c : programFolder) {
        if (c == u'%' || c == u'#' || c == u'?')
            address += QStringLiteral("%%1").arg(c.unicode(), 2, 16, QLatin1Char('0')).toUpper();
        else
            address += c;
    }
    // The address is the folder path as written, with no scheme added.
    return address + QStringLiteral("/inkorg/") + key + QStringLiteral(".html");
}

bool writeWhole(const QString& path, const QByteArray& bytes, QString* error)
{
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves any earlier page in place.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path), file.errorString());
        return false;
    }
    return true;
}

} // namespace

QString htmlEscaped(QStringView text)
{
    QString out;
    // Reserving the input length covers the common case with no escapes; each escape then grows
    // the text.
    out.reserve(text.size());
    for (const QChar c : text) {
        switch (c.unicode()) {
        case u'<': out += QStringLiteral("&lt;"); break;
        case u'>': out += QStringLiteral("&gt;"); break;
        case u'&': out += QStringLiteral("&amp;"); break;
        case u'"': out += QStringLiteral("&quot;"); break;
        // The single quote is escaped because entry puts the address inside a single-quoted href.
        case u'\'': out += QStringLiteral("&#39;"); break;
        default: out += c;
        }
    }
    return out;
}

ListScan MissingAnimationList::studyList(const platform::Database* lists, const platform::Database* characters,
                                         const QString& table)
{
    ListScan scan;
    if (!lists || !characters) {
        scan.error = QStringLiteral("The study lists or the character database could not be opened.");
        return scan;
    }
    // A table name cannot be bound as a parameter, so it is checked and quoted before it goes into
    // the SQL text.
    if (!platform::Database::isSafeTableName(table) || !lists->hasTable(table)) {
        scan.error = QStringLiteral("There is no study list named \"%1\".").arg(table);
        return scan;
    }
    QString error;
    // SELECT * is read by column position: 1 holds the items, 2 the pinyin and 3 the translation.
    QSqlQuery rows = lists->run(QStringLiteral("SELECT * FROM ") + platform::Database::quoteTable(table), {}, &error);
    if (!rows.isActive()) {
        scan.error = QStringLiteral("The study list \"%1\" could not be read: %2").arg(table, error);
        return scan;
    }
    const dictionary::CharacterDatabase look(*characters);
    while (rows.next()) {
        const QString chinese = textOf(rows.value(1));
        // Items are colon-separated keys such as "20013:-24679". Any piece that is no key is
        // skipped, including an empty one between two colons.
        for (const QString& item : chinese.split(QLatin1Char(':'))) {
            const std::optional<qint64> number = parseCharacterKey(item);
            if (!number)
                continue;
            QString lookError;
            const std::optional<dictionary::CharacterRow> row = look.byNumber(*number, &lookError);
            // A failed lookup is only logged; with no row the item is skipped and the scan goes
            // on.
            if (!lookError.isEmpty())
                qCWarning(lcAuthoring) << "study-list item" << item << "not looked up:" << lookError;
            if (row && hasNoAnimation(row->strokeanimation))
                scan.listed.push_back({item, textOf(rows.value(2)), textOf(rows.value(3))});
        }
    }
    return scan;
}

ListScan MissingAnimationList::traditionalForms(const platform::Database* characters)
{
    ListScan scan;
    if (!characters) {
        scan.error = QStringLiteral("The character database could not be opened.");
        return scan;
    }
    QString error;
    const dictionary::CharacterDatabase look(*characters);
    const std::vector<dictionary::CharacterRow> animated = look.withTraditionalFormAndAnimation(&error);
    if (!error.isEmpty()) {
        scan.error = QStringLiteral("The character database could not be read: ") + error;
        return scan;
    }
    for (const dictionary::CharacterRow& row : animated) {
        // A row with an empty traditional form is not looked up.
        if (row.traditionellform.isEmpty())
            continue;
        QString lookError;
        const std::optional<dictionary::CharacterRow> form = look.byCode(row.traditionellform, &lookError);
        if (!lookError.isEmpty())
            qCWarning(lcAuthoring) << "traditional form" << row.traditionellform << "not looked up:" << lookError;
        // Here only a Null animation counts as missing; an empty text counts as present.
        if (form && form->strokeanimation.isNull())
            scan.listed.push_back({QString::number(form->nummer), {}, {}});
    }
    return scan;
}

QString MissingAnimationList::pageHead()
{
    // The meta charset says utf-16, matching the bytes pageBytes gives.
    return QStringLiteral("<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\" "
                          "\"http://www.w3.org/TR/html4/loose.dtd\">"
                          "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html;charset=utf-16\">"
                          "</head><body><font size =+3>");
}

QString MissingAnimationList::entry(ListKind kind, const QString& programFolder, const ListedCharacter& character)
{
    const std::optional<qint64> number = parseCharacterKey(character.key);
    // A key that is no number gets an empty link text, though its link is still written.
    const QString shown = number ? QString(characterOfKey(*number)) : QString();
    QString text = QStringLiteral("<a href='") + htmlEscaped(addressOf(programFolder, character.key))
                   + QStringLiteral("'>") + htmlEscaped(shown) + QStringLiteral("</a>");
    // Only study-list entries carry the pinyin and translation after "|" separators.
    if (kind == ListKind::StudyList)
        text +=
            QLatin1Char('|') + htmlEscaped(character.pinyin) + QLatin1Char('|') + htmlEscaped(character.translation);
    return text + QStringLiteral("<br>");
}

QByteArray MissingAnimationList::pageBytes(const QString& text)
{
    QStringEncoder encoder(QStringConverter::Utf16LE, QStringConverter::Flag::WriteBom);
    QByteArray bytes = encoder.encode(text);
    // Empty text is given the byte-order mark alone, so each link page is exactly the two bytes FF
    // FE.
    if (text.isEmpty())
        bytes = QByteArray("\xFF\xFE", 2);
    return bytes;
}

QString MissingAnimationList::listPageName(const QString& table)
{
    return platform::Database::isSafeTableName(table) ? table + QStringLiteral(".html") : QString();
}

ListPageWrite MissingAnimationList::write(ListKind kind, const QString& programFolder, const QString& table,
                                          const std::vector<ListedCharacter>& listed)
{
    ListPageWrite result;
    const QString pageName = listPageName(table);
    if (pageName.isEmpty()) {
        result.error = QStringLiteral("\"%1\" is no list name a page can be named after.").arg(table);
        return result;
    }
    // When the folder cannot be made, its error is already in result.error and nothing is written.
    const std::optional<QString> folder = ensureWorkFolder(programFolder, &result.error);
    if (!folder)
        return result;
    QString page = pageHead();
    for (const ListedCharacter& c : listed)
        page += entry(kind, programFolder, c);
    // The path is set before writing, so on failure result.path names the page that could not be
    // written.
    result.path = QDir(*folder).filePath(pageName);
    // The list page comes first; when it fails, no link page is written.
    if (!writeWhole(result.path, pageBytes(page), &result.error))
        return result;
    for (const ListedCharacter& c : listed) {
        // Keys come from the scans, which take only numbers; checked again
        // here since the key names a file.
        QString error;
        // A key that fails to parse is logged with an empty error text. Failed link pages never
        // change result.ok.
        if (!parseCharacterKey(c.key)
            || !writeWhole(QDir(*folder).filePath(c.key + QStringLiteral(".html")), pageBytes({}), &error))
            qCWarning(lcAuthoring) << "link page for" << c.key << "not written:" << error;
    }
    result.ok = true;
    return result;
}

void MissingAnimationList::deletePages(const QString& programFolder)
{
    // Only files matching "*.html" directly in the work folder are removed, list pages and link
    // pages alike; the results of remove are not checked.
    QDir folder(QDir(programFolder).filePath(workFolderName()));
    for (const QString& name : folder.entryList({QStringLiteral("*.html")}, QDir::Files))
        folder.remove(name);
}

} // namespace authoring

/*
 * Keeps a word index in a file beside its dictionary. save writes a header, a record of the
 * sources and the image in one commit. load maps the file, checks the header, the record and the
 * checksum, and then reads the image in place. loadOrMake makes the record first, tries load, and
 * otherwise builds the index and saves it. The mapping is shared with the index it yields, so the
 * mapped bytes stay valid as long as that index does.
 */
#include "translator/WordIndexFile.h"

#include "platform/Database.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <algorithm>
#include <bit>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

namespace translator {

namespace {

// The file: this header, the source record padded to 8 bytes, the image.
struct Header {
    char magic[8];
    quint32 format;
    quint32 byteOrder; // kByteOrder as this machine writes it
    quint64 checksum;  // of the image
    quint32 sourceSize;
    quint32 reserved;
};
// The header is written and read as raw bytes, so its size fixes where the source record begins.
static_assert(sizeof(Header) == 32);

constexpr char kMagic[8] = {'V', 'E', 'L', 'W', 'I', 'D', 'X', '\n'};
// 2: the character database is recorded by its simplified forms.
constexpr quint32 kFormat = 2;
// The image is read in place, so a file written with the other byte order shows a different value
// here and is refused.
constexpr quint32 kByteOrder = 0x01020304;
// SQLite's header, which holds the file change counter.
constexpr qint64 kDatabaseHeader = 100;

// Rounds up to a multiple of 8 (13 gives 16, 16 stays 16), so the image after the source record
// stays 8-aligned.
qint64 padded(qint64 size)
{
    return (size + 7) / 8 * 8;
}

// Mixes whole groups of 8 bytes, seeded with the length, so equal leading bytes of different
// lengths still differ; the image and the padded forms bytes are whole groups.
quint64 checksumOf(std::span<const char> bytes)
{
    quint64 h = 0x9E3779B97F4A7C15ull ^ bytes.size();
    for (size_t at = 0; at + 8 <= bytes.size(); at += 8) {
        quint64 word = 0;
        std::memcpy(&word, bytes.data() + at, 8);
        h = std::rotl(h ^ (word * 0x87C37B91114253D5ull), 31) * 0x4CF5AD432745937Full;
    }
    return h;
}

// The stamp is the size, the change time in milliseconds and the hex of the first kDatabaseHeader
// bytes, each ended by ';'. An empty path or a non-file gives "none;", and a file that will not
// open leaves the hex part empty.
QByteArray stampOf(const QString& path)
{
    const QFileInfo info(path);
    if (path.isEmpty() || !info.isFile())
        return QByteArrayLiteral("none;");
    QByteArray stamp =
        QByteArray::number(info.size()) + ';' + QByteArray::number(info.lastModified().toMSecsSinceEpoch()) + ';';
    QFile file(path);
    if (file.open(QIODevice::ReadOnly))
        stamp += file.read(kDatabaseHeader).toHex();
    return stamp + ';';
}

// The simplified forms as the file records them: how many, and a checksum of
// the pairs in their order, whatever order the database reads them in.
QByteArray formsStamp(const WordIndex::SimplifiedForms* forms)
{
    if (!forms)
        return QByteArrayLiteral("forms:none;");
    // Sorting the copied pairs makes the stamp independent of the hash map's iteration order.
    std::vector<std::pair<char16_t, char16_t>> pairs(forms->begin(), forms->end());
    std::sort(pairs.begin(), pairs.end());
    std::vector<char> bytes;
    bytes.reserve(pairs.size() * 4 + 8);
    for (const auto& [unit, simplified] : pairs)
        for (const char16_t u : {unit, simplified}) {
            // Each unit is written low byte first, so the bytes are the same on any machine.
            bytes.push_back(char(u & 0xFF));
            bytes.push_back(char(u >> 8));
        }
    // Padding to 8 lets checksumOf take in the last pair too.
    bytes.resize((bytes.size() + 7) / 8 * 8, '\0');
    return "forms:" + QByteArray::number(qulonglong(pairs.size())) + ':' + QByteArray::number(checksumOf(bytes), 16)
           + ';';
}

QByteArray recordOf(const QString& wordDictionary, const WordIndex::SimplifiedForms* forms)
{
    return stampOf(wordDictionary) + formsStamp(forms);
}

void setText(QString* out, const QString& text)
{
    if (out)
        *out = text;
}

// Keeps a file's mapping for as long as an index reads it.
struct Mapping {
    QFile file;
    uchar* data = nullptr;
};

} // namespace

// A dictionary "dir/words.db" gives "dir/words.wordindex"; completeBaseName drops only the last
// suffix.
QString WordIndexFile::pathOf(const QString& wordDictionary)
{
    const QFileInfo info(wordDictionary);
    return info.dir().filePath(info.completeBaseName() + QStringLiteral(".wordindex"));
}

// Forms that fail to read count as none here, as in loadOrMake, so both give the same record for
// the same databases.
QByteArray WordIndexFile::sourceOf(const platform::Database& words, const platform::Database* characters)
{
    QString error;
    const WordIndex::SimplifiedForms forms =
        characters ? WordIndex::readSimplifiedForms(*characters, &error) : WordIndex::SimplifiedForms{};
    return recordOf(words.path(), characters && error.isEmpty() ? &forms : nullptr);
}

std::optional<WordIndex> WordIndexFile::load(const QString& path, const QByteArray& source, QString* why)
{
    // Shared so that the index's owner keeps the file open and mapped until the last copy of the
    // index is gone.
    auto mapping = std::make_shared<Mapping>();
    mapping->file.setFileName(path);
    if (!mapping->file.open(QIODevice::ReadOnly)) {
        setText(why, QStringLiteral("no index file"));
        return std::nullopt;
    }
    const qint64 size = mapping->file.size();
    if (size < qint64(sizeof(Header))) {
        setText(why, QStringLiteral("the index file is cut short"));
        return std::nullopt;
    }
    mapping->data = mapping->file.map(0, size);
    if (!mapping->data) {
        setText(why, QStringLiteral("the index file cannot be mapped: ") + mapping->file.errorString());
        return std::nullopt;
    }
    const char* bytes = reinterpret_cast<const char*>(mapping->data);
    Header header;
    // Copying the header out reads it without relying on the mapping's alignment.
    std::memcpy(&header, bytes, sizeof header);
    if (std::memcmp(header.magic, kMagic, sizeof kMagic) != 0 || header.format != kFormat
        || header.byteOrder != kByteOrder) {
        setText(why, QStringLiteral("the index file is of another kind"));
        return std::nullopt;
    }
    // A 45-byte record puts the image at 32 + 48 = 80.
    const qint64 imageAt = qint64(sizeof header) + padded(header.sourceSize);
    if (imageAt > size) {
        setText(why, QStringLiteral("the index file is cut short"));
        return std::nullopt;
    }
    // A record of any other length or content means the file was made from other sources and is
    // stale.
    if (QByteArrayView(bytes + sizeof header, header.sourceSize) != source) {
        setText(why, QStringLiteral("the index file was made from another dictionary"));
        return std::nullopt;
    }
    const std::span<const char> image(bytes + imageAt, size_t(size - imageAt));
    if (checksumOf(image) != header.checksum) {
        setText(why, QStringLiteral("the index file is damaged"));
        return std::nullopt;
    }
    // fromImage refuses an image whose parts point outside it, so a file with a valid checksum can
    // still be refused here.
    std::optional<WordIndex> index = WordIndex::fromImage(mapping, image);
    if (!index)
        setText(why, QStringLiteral("the index file is damaged"));
    return index;
}

bool WordIndexFile::save(const QString& path, const WordIndex& index, const QByteArray& source, QString* error)
{
    const std::span<const char> image = index.image();
    Header header{};
    std::memcpy(header.magic, kMagic, sizeof kMagic);
    header.format = kFormat;
    header.byteOrder = kByteOrder;
    header.checksum = checksumOf(image);
    header.sourceSize = quint32(source.size());
    QByteArray head(reinterpret_cast<const char*>(&header), sizeof header);
    head += source;
    // Zero padding puts the image 8 bytes after a multiple of 8, matching imageAt in load.
    head.append(padded(source.size()) - source.size(), '\0');
    // QSaveFile replaces the file only on commit, so a failed write leaves any earlier file as it
    // was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(head) != head.size()
        || file.write(image.data(), qint64(image.size())) != qint64(image.size()) || !file.commit()) {
        setText(error, file.errorString());
        return false;
    }
    return true;
}

WordIndex WordIndexFile::loadOrMake(const platform::Database& words, const platform::Database* characters, Made* made,
                                    QString* error)
{
    const QString path = pathOf(words.path());
    // Read before the words are, so a change made meanwhile shows next time.
    QString why;
    const WordIndex::SimplifiedForms forms =
        characters ? WordIndex::readSimplifiedForms(*characters, &why) : WordIndex::SimplifiedForms{};
    const QByteArray source = recordOf(words.path(), characters && why.isEmpty() ? &forms : nullptr);
    // If the forms could not be read, no file is loaded; the index is built and, as why is set,
    // not saved.
    if (why.isEmpty()) {
        if (std::optional<WordIndex> mapped = load(path, source)) {
            if (made)
                *made = Made::Mapped;
            return std::move(*mapped);
        }
    }
    WordIndex built = WordIndex::build(words, forms, &why);
    // An index made from databases that could not be read whole is not kept.
    const bool saved = why.isEmpty() && save(path, built, source, &why);
    if (made)
        *made = saved ? Made::BuiltAndSaved : Made::Built;
    // Set only on the build path; an index mapped from its file returns without touching error.
    setText(error, why);
    return built;
}

} // namespace translator

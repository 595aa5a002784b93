#include "translator/PageTranslator.h"

#include "dictionary/CharacterCode.h"
#include "dictionary/CharacterDatabase.h"
#include "dictionary/DictionaryFiles.h"
#include "dictionary/StudyList.h"
#include "platform/SpeechEngine.h"
#include "translator/LazyWordIndex.h"
#include "translator/PasteParser.h"

#include <QHash>

namespace translator {

namespace {

// Never more than the tiles of one step's reach are spoken: the item and up
// to ten tiles after its start.
constexpr int kWindow = 10;

} // namespace

PageTranslator::PageTranslator(TranslatorVariant variant, platform::SpeechEngine& voice, TranslatorData data,
                               QObject* parent)
    : QObject(parent)
    , m_variant(variant)
    , m_voice(voice)
    , m_data(data)
    , m_lookup(data.index, data.words, data.characters)
    , m_wait(voice)
    , m_listTable(dictionary::defaultListTable())
{
    connect(&m_wait, &SpeechWait::finished, this, [this] { speechDone(); });
    connect(&voice, &platform::SpeechEngine::startStream, this, [this] { setSpeaking(true); });
    connect(&voice, &platform::SpeechEngine::endStream, this, &PageTranslator::onEndStream);
    connect(&voice, &platform::SpeechEngine::word, this,
            [this](int stream, int position, int) { onWord(stream, position); });
}

PageTranslator::~PageTranslator() = default;

std::unique_ptr<LazyWordIndex> PageTranslator::useDictionaries(const platform::Database* words,
                                                               const platform::Database* characters)
{
    if (isBusy())
        return nullptr;
    auto index = std::make_unique<LazyWordIndex>(words, characters);
    m_data.index = nullptr;
    m_data.words = words;
    m_data.characters = characters;
    m_data.lazyIndex = index.get();
    m_lookup = WordLookup(nullptr, words, characters);
    return index;
}

void PageTranslator::setSpeechLimit(std::chrono::milliseconds base, std::chrono::milliseconds perCharacter)
{
    m_wait.setLimit(base, perCharacter);
}

// ---- Paste -----------------------------------------------------------------

TileCodes PageTranslator::codesOfNumber(qint16 number) const
{
    TileCodes codes;
    // A character the database lacks still has its own number, so Save never
    // stores an empty item for it.
    codes.nummer = QString::number(number);
    if (!m_data.characters)
        return codes;
    const auto row = dictionary::CharacterDatabase(*m_data.characters).byNumber(number);
    if (!row)
        return codes;
    const QString simplified = row->forenklaform.trimmed();
    const QString traditional = row->traditionellform.trimmed();
    codes.simplified = simplified.isEmpty() ? row->teckenkod : simplified;
    codes.traditional = traditional.isEmpty() ? row->teckenkod : traditional;
    codes.nummer = QString::number(row->nummer);
    return codes;
}

PasteResult PageTranslator::paste(const QByteArray& rtf)
{
    // The paste runs to its end without yielding, so no second paste (and
    // no reader) can start inside it and find tiles without their codes.
    PasteResult result;
    const ParsedPage parsed = PasteParser::parse(rtf, TilePage::kMaxTiles);
    m_page.clear();
    m_page.reserve(static_cast<int>(parsed.characters.size()));
    // A page repeats its characters; each is looked up once, and its tiles
    // share the codes.
    QHash<qint16, TileCodes> known;
    for (const PageCharacter& c : parsed.characters) {
        CharacterTile tile;
        tile.caption = QChar(c.unit);
        if (c.number) {
            auto at = known.find(*c.number);
            if (at == known.end())
                at = known.insert(*c.number, codesOfNumber(*c.number));
            tile.codes = *at;
        } else {
            // Plain text: no word holds "0", so words end before it; its
            // other codes are its own, never another tile's.
            tile.codes = {QStringLiteral("0"), dictionary::codeOf(c.unit),
                          QString::number(dictionary::numberOf(c.unit))};
        }
        m_page.append(std::move(tile));
    }
    result.truncated = parsed.truncated;
    result.tiles = m_page.size();
    emit pageChanged();
    return result;
}

PasteResult PageTranslator::pasteClipboard(const platform::ClipboardRichText& text)
{
    PasteResult result = paste(text.rtf);
    result.truncated = result.truncated || text.cut;
    return result;
}

// ---- Flows -----------------------------------------------------------------

const WordLookup& PageTranslator::lookup()
{
    // Asked at every step and click: the index follows the dictionary as it
    // changes. Only this translator asks its lazy index, so the one the
    // look-ups hold stays valid until the next ask.
    if (!m_data.index && m_data.lazyIndex)
        m_lookup = WordLookup(m_data.lazyIndex->get(), m_data.words, m_data.characters);
    return m_lookup;
}

bool PageTranslator::begin(Flow flow)
{
    if (isBusy())
        return false;
    lookup();
    m_flow = flow;
    emit busyChanged(true);
    return true;
}

void PageTranslator::finish()
{
    m_flow = Flow::None;
    emit busyChanged(false);
}

bool PageTranslator::start()
{
    if (!begin(Flow::Step))
        return false;
    emit scrollToTile(0);
    m_readingPosition = 0;
    if (!findNextWord())
        speechDone();
    return true;
}

bool PageTranslator::forward()
{
    if (!begin(Flow::Step))
        return false;
    if (!findNextWord())
        speechDone();
    return true;
}

bool PageTranslator::backward()
{
    if (!m_variant.stepsBack || !begin(Flow::Step))
        return false;
    // One tile before the first tile of the word that ends at the reading
    // position (not the start of the word before it).
    for (int i = m_readingPosition - 1; i >= 0 && m_page.isMarked(i); --i)
        m_readingPosition = i == 0 ? 0 : i - 1;
    if (!findNextWord())
        speechDone();
    return true;
}

void PageTranslator::stop()
{
    m_stopRequested = true;
    speak(QString(), platform::SpeakPurgeBeforeSpeak);
    setSpeaking(false);
    whiten();
    if (m_variant.stopClearsLines)
        setLines({}, {});
    // The item being spoken was the last: the step or walk ends now.
    m_wait.cancel();
}

bool PageTranslator::findNextWord()
{
    m_speakAllMode = false;
    whiten();
    if (m_page.isEmpty())
        return false;
    setLines({}, {});
    int position = m_readingPosition;
    const Lookup found = nextItem(position, m_page.size());
    if (found.length == 0)
        return false;
    m_readingPosition = position;
    show(found, position);
    return speakMarked(m_readingPosition);
}

Lookup PageTranslator::nextItem(int& position, int end) const
{
    // A tile with no entry (punctuation, a digit, a character neither
    // dictionary has) is stepped over unmarked and unspoken, so a reading
    // goes on to the page's end.
    for (; position < end; ++position) {
        Lookup found = m_lookup.item(m_page, position, m_simplified);
        if (found.length > 0)
            return found;
    }
    return {};
}

bool PageTranslator::speakMarked(int from)
{
    const int size = m_page.size();
    const int last = size - from > kWindow ? from + kWindow : size - 1;
    QString text;
    for (int i = std::max(0, from); i <= last; ++i) {
        if (!m_page.isMarked(i))
            continue;
        m_readingPosition = i + 1;
        text += spokenCharacter(i);
    }
    const int stream = speak(text, m_speakFlags);
    if (stream == 0)
        return false; // the voice refused: nothing to wait for
    setSpeaking(true);
    if (text.isEmpty())
        return false; // an empty text has no stream events: the voice is done at once
    m_wait.begin(stream, static_cast<int>(text.size()));
    return true;
}

void PageTranslator::speechDone()
{
    if (m_flow == Flow::Walk) {
        if (itemSpoken())
            runWalk();
        else
            finish();
        return;
    }
    if (m_variant.unmarkAfterSpeaking)
        whiten();
    if (m_flow == Flow::Step)
        finish();
}

bool PageTranslator::itemSpoken()
{
    if (m_variant.unmarkAfterSpeaking)
        whiten();
    if (m_stopRequested)
        return false;
    m_walkPosition += m_itemLength;
    return true;
}

bool PageTranslator::speakWithTranslation()
{
    if (!begin(Flow::Walk))
        return false;
    m_readingPosition = 0;
    emit scrollToTile(0);
    m_stopRequested = false;
    m_speakAllMode = false;
    m_walkPosition = 0;
    m_walkLast = m_page.size();
    runWalk();
    return true;
}

void PageTranslator::runWalk()
{
    // A loop, not a call per turn: turns that speak nothing (an empty text,
    // a voice that refuses) follow each other without waiting.
    for (;;) {
        switch (walkTurn()) {
        case Turn::Waiting: return;
        case Turn::Ended: finish(); return;
        case Turn::Spoken:
            if (!itemSpoken()) {
                finish();
                return;
            }
            break;
        }
    }
}

PageTranslator::Turn PageTranslator::walkTurn()
{
    // The walk never goes past the page it started on; a page pasted since
    // then is read as far as both reach.
    // Whitened first, so however the walk ends nothing stays marked.
    m_speakAllMode = false;
    whiten();
    if (m_walkPosition > m_walkLast || m_page.isEmpty())
        return Turn::Ended;
    setLines({}, {});
    const Lookup found = nextItem(m_walkPosition, std::min(m_walkLast, m_page.size()));
    if (found.length == 0) {
        m_readingPosition = m_walkPosition;
        return Turn::Ended;
    }
    show(found, m_walkPosition);
    m_itemLength = found.length;
    m_readingPosition = m_walkPosition;
    return speakMarked(m_walkPosition) ? Turn::Waiting : Turn::Spoken;
}

// ---- Speak all, tile click, Save ---------------------------------------------

bool PageTranslator::speakAll()
{
    if (isBusy())
        return false;
    if (m_variant.speakAllClearsLines)
        setLines({}, {});
    emit scrollToTile(0);
    m_stopRequested = false;
    // One unit per tile, so the voice's character positions are tile indexes.
    QString text;
    text.reserve(m_page.size());
    for (int i = 0; i < m_page.size(); ++i)
        text += spokenCharacter(i);
    whiten();
    if (m_page.isEmpty())
        return true;
    m_speakAllMode = true;
    const int stream = speak(text, m_speakFlags);
    if (stream == 0) {
        setSpeaking(false);
        return true;
    }
    m_speakAllStream = stream;
    setSpeaking(true);
    return true;
}

bool PageTranslator::clickTile(int index)
{
    if (isBusy() || index < 0 || index > m_page.size())
        return false;
    lookup();
    // A second click on the same tile (other than the first) speaks again
    // whatever is marked, without looking anything up.
    if (index != m_lastClickedTile || index == 0) {
        m_speakAllMode = false;
        m_lastClickedTile = index;
        whiten();
        if (m_page.isEmpty())
            return true;
        setLines({}, {});
        const Lookup found = m_lookup.word(m_page, index, m_simplified);
        if (found.length > 0) {
            show(found, index);
        } else {
            const CharacterClick click = m_lookup.clickedCharacter(m_page, index);
            setLines(click.pinyin, click.translations);
            if (click.inWordDictionary) {
                m_page.setMark(index, TileMark::Marked);
                emit marksChanged();
            }
        }
    }
    const int size = m_page.size();
    const int last = size - index > kWindow ? index + kWindow : size;
    QString text;
    for (int i = index; i <= last; ++i) {
        if (!m_page.isMarked(i))
            continue;
        text += spokenCharacter(i);
        m_readingPosition = i + 1;
    }
    if (m_page.isEmpty())
        return true;
    setSpeaking(speak(text, m_speakFlags) != 0);
    return true;
}

SaveResult PageTranslator::save()
{
    QStringList items;
    for (const int i : m_page.marked())
        items.append(m_page.codesAt(i).nummer);
    SaveResult result;
    if (items.isEmpty()) {
        if (m_variant.saveReports)
            result.message = nothingSelectedMessage();
        return result;
    }
    const dictionary::StudyListSave written = dictionary::StudyList::addRow(items.join(QLatin1Char(':')), m_pinyin,
                                                                            m_translations, m_data.lists, m_listTable);
    result.stored = written.stored;
    if (!written.stored)
        result.message = QStringLiteral("Nothing saved: %1").arg(written.error);
    else if (m_variant.saveReports)
        result.message = savedMessage();
    return result;
}

// ---- Helpers -----------------------------------------------------------------

void PageTranslator::show(const Lookup& found, int position)
{
    setLines(found.pinyin, found.translations);
    for (int i = position; i < position + found.length; ++i)
        m_page.setMark(i, TileMark::Marked);
    emit marksChanged();
}

void PageTranslator::setLines(const QString& pinyin, const QString& translations)
{
    if (pinyin == m_pinyin && translations == m_translations)
        return;
    m_pinyin = pinyin;
    m_translations = translations;
    emit linesChanged();
}

void PageTranslator::whiten()
{
    m_page.whitenAll();
    emit marksChanged();
}

QChar PageTranslator::spokenCharacter(int index) const
{
    // A tile of plain text ("0") or one the database lacks ("") speaks its own character.
    const auto unit = dictionary::unitOfCode(m_page.codesAt(index).simplified);
    return unit ? QChar(*unit) : m_page.captionAt(index);
}

int PageTranslator::speak(const QString& text, int flags)
{
    return m_voice.speak(text, flags);
}

void PageTranslator::setSpeaking(bool speaking)
{
    if (m_speaking == speaking)
        return;
    m_speaking = speaking;
    emit speakingChanged(speaking);
}

void PageTranslator::onWord(int stream, int position)
{
    if (!marksWordsOf(stream) || !m_page.tile(position))
        return;
    // Only the word's first tile; earlier marks stay, so they add up along the page.
    m_page.setMark(position, TileMark::Marked);
    emit marksChanged();
    emit scrollToTile(position);
}

void PageTranslator::onEndStream(int stream)
{
    setSpeaking(false);
    if (m_variant.speakAllEndsWithSpeech && m_speakAllMode && stream >= m_speakAllStream)
        m_speakAllMode = false;
}

} // namespace translator

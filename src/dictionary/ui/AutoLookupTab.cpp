/*
 * Builds the tab around one plain text box and hands every text the clipboard poll delivers to
 * search. search builds a CedictSearch query from the copied text, its word forms and the file's
 * longest line, then runs it against the dictionary file while a callback repaints the box with
 * each progress view. Afterwards it writes the final box text and title and empties the clipboard.
 * The poll is rebuilt whenever the clipboard changes, and it keeps its on or off state across the
 * change. Text reaches the box only after its CR LF and lone CR are turned into LF.
 */
#include "dictionary/ui/AutoLookupTab.h"

#include "dictionary/CedictSearch.h"
#include "dictionary/WordForms.h"
#include "dictionary/ui/AutoLookupTabControls.h"
#include "platform/Clipboard.h"
#include "platform/ClipboardConsumer.h"
#include "platform/OutsideText.h"
#include "widgets/ColorApply.h"

#include <QTextEdit>
#include <QVBoxLayout>

namespace dictionary {

namespace {

// The box breaks lines on LF alone; the file's lines end in CR LF.
QString shown(const QString& text)
{
    // CR LF is replaced first so a pair becomes one LF and not two: "a\r\nb\rc" becomes "a\nb\nc".
    QString copy = text;
    return copy.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
}

} // namespace

AutoLookupTab::AutoLookupTab(QWidget* parent) : QWidget(parent), m_ui(std::make_unique<Controls>())
{
    setObjectName(QStringLiteral("autoLookupTab"));
    m_ui->TxtSoka = new QTextEdit(this);
    // A rich text box: the colour sweep passes it over; showColors colours it.
    m_ui->TxtSoka->setProperty("velmoraRichText", true);
    m_ui->TxtSoka->setObjectName(QStringLiteral("TxtSoka"));
    m_ui->TxtSoka->setAcceptRichText(false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(m_ui->TxtSoka);
}

AutoLookupTab::~AutoLookupTab() = default;

void AutoLookupTab::setClipboard(platform::Clipboard* clipboard)
{
    // The state is read before the old consumer is destroyed, so a new clipboard keeps the poll as
    // it was. A null clipboard leaves no poll, and isPollOn then reports false.
    const bool wasOn = isPollOn();
    m_poll.reset();
    if (!clipboard)
        return;
    m_poll = std::make_unique<platform::ClipboardConsumer>(*clipboard, std::chrono::milliseconds(kPollMilliseconds));
    connect(m_poll.get(), &platform::ClipboardConsumer::textArrived, this,
            [this](const platform::ClipboardContent& content) { search(content.text); });
    // A first clipboard starts with the poll off, because wasOn was false without a consumer.
    m_poll->setEnabled(wasOn);
}

void AutoLookupTab::setPollOn(bool on)
{
    // Before setClipboard there is nothing to switch, and the request is lost: setClipboard then
    // starts the poll off.
    if (m_poll)
        m_poll->setEnabled(on);
}

bool AutoLookupTab::isPollOn() const
{
    return m_poll && m_poll->isEnabled();
}

void AutoLookupTab::setTitle(const QString& title)
{
    QWidget* top = window();
    // The title quotes the copied text, shown as copied.
    top->setWindowTitle(platform::plainTitle(title));
    // The search runs on the window's thread, so the title is painted now rather than when the
    // event loop next runs.
    top->repaint();
}

void AutoLookupTab::search(const QString& copied)
{
    // The sources are fetched again at each search. Without a callback, the search runs with empty
    // SearchSources.
    const SearchSources sources = m_sources ? m_sources() : SearchSources{};
    const WordForms forms(sources.words, sources.characters);
    const CedictQuery query = CedictSearch::query(copied, &forms, m_longestLine.of(m_file));
    // An over-long query gets no "searching" title; the outcome's title at the end still replaces
    // the old one.
    if (!query.tooLong)
        setTitle(CedictSearch::searchingTitle(query.shownText));
    // Each progress view is repainted at once, for the same reason as the title.
    const CedictOutcome outcome = CedictSearch::run(m_file, query, [this](const QString& view) {
        m_ui->TxtSoka->setPlainText(shown(view));
        m_ui->TxtSoka->repaint();
    });
    SearchText = outcome.searchText;
    m_ui->TxtSoka->setPlainText(shown(outcome.box));
    setTitle(outcome.title);
    m_ui->TxtSoka->selectAll();
    // The box is left with its cursor at the start, showing the top of the results.
    m_ui->TxtSoka->moveCursor(QTextCursor::Start);
    // A search made without a clipboard poll leaves the clipboard untouched.
    if (m_poll)
        m_poll->emptyClipboard();
}

void AutoLookupTab::startFresh()
{
    LookupLineBreak = QStringLiteral("\r\n");
    m_ui->TxtSoka->clear();
    LookupDisplayMode = QStringLiteral("pyOnly");
}

void AutoLookupTab::showColors(const std::optional<QColor>& back, const std::optional<QColor>& fore)
{
    // Each colour is optional; a missing one leaves that side of the box as it was.
    if (back)
        widgets::setBackColor(m_ui->TxtSoka, *back);
    if (fore)
        m_ui->TxtSoka->setTextColor(*fore);
    // Its text takes the colour of its format, not of its palette.
    widgets::fitSelection(m_ui->TxtSoka, m_ui->TxtSoka->palette().color(QPalette::Base), m_ui->TxtSoka->textColor());
}

} // namespace dictionary

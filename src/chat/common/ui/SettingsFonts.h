#pragma once

#include "chat/common/ui/ChatSettingsTab.h"

#include <QList>

// The settings tab's fonts in a chat window's settings record
// (chat::server::ServerSettings, chat::client::ClientSettings): both keep a
// font in four fields, in StoredFont's order, and name the lists alike.
namespace chat::common {

template <typename Settings>
const QList<typename Settings::Field>& fontFields(ChatSettingsTab::FontList list)
{
    return list == ChatSettingsTab::FontList::Chinese ? Settings::chineseFontFields() : Settings::otherFontFields();
}

// Shows the record's fonts on the tab; a field the record lacks has the
// design's value.
template <typename Settings>
void showStoredFonts(ChatSettingsTab& tab, const typename Settings::Record& record)
{
    const typename Settings::Record design = Settings::defaults();
    const auto read = [&](ChatSettingsTab::FontList list) {
        const QList<typename Settings::Field>& fields = fontFields<Settings>(list);
        StoredFont font;
        for (std::size_t i = 0; i < font.size(); ++i) {
            const auto field = fields[qsizetype(i)];
            font[i] = record[field].isNull() ? design[field] : record[field];
        }
        return font;
    };
    tab.showStoredFonts(read(ChatSettingsTab::FontList::Chinese), read(ChatSettingsTab::FontList::Other));
}

// Puts a chosen font into the record and returns the fields to save.
template <typename Settings>
const QList<typename Settings::Field>& storeFont(typename Settings::Record& record, ChatSettingsTab::FontList list,
                                                 const StoredFont& font)
{
    const QList<typename Settings::Field>& fields = fontFields<Settings>(list);
    for (std::size_t i = 0; i < font.size(); ++i)
        record[fields[qsizetype(i)]] = font[i];
    return fields;
}

} // namespace chat::common
